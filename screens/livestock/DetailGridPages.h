#pragma once
// What the detail grid pages of the Livestock screen differ in, one row per page: the
// grid and its table, the key field, the layout file and section, the print link and
// its title, the button names of the page's bar and the columns.

#include "GridButtonBar.h"

#include <QList>
#include <QString>

struct DetailColumn {
    const char* field;
    const char* caption = nullptr; // the field name when not given
    bool hidden = false;           // a column the user may show
    const char* name = nullptr;    // after the grid's name; the field without blanks when not given
};

struct DetailGridPageInfo {
    const char* pageWidget;    // objectName of the TDetailGridPage on the form
    const char* grid;
    const char* dataSet;       // table of DM_Livestock
    const char* keyField;
    QString (*layoutFile)();
    const char* layoutSection; // nullptr: the grid's own name
    const char* printLink;
    // The preview's report title: the text, then the current animal's "Tag No" when
    // titleWithTagNo.
    const char* printTitle;
    bool titleWithTagNo;
    bool readOnly;
    // The filter stored in the layout file stays in force when the layout is loaded.
    bool keepsStoredFilter;
    const char* countField;    // the column whose footer counts the rows ("Count is 0")
    GridButtonNames buttons;
    QList<DetailColumn> columns;
    // The Filter button: it filters this page's own table.
    const char* filterButton = nullptr;
    const char* filterHint = nullptr; // "Filter the <record noun>s" when not given
};

// In the order the screen loads their layouts.
const QList<DetailGridPageInfo>& DetailGridPages();
const DetailGridPageInfo* DetailGridPageOfGrid(const QString& gridName);

// The report title of a page's preview for the animal with this tag number.
QString DetailPreviewTitle(const DetailGridPageInfo& info, const QString& tagNo);
