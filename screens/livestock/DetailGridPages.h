#pragma once
// What the detail grid pages of the Livestock screen differ in, one row per page: the
// grid and its table, the key field, the layout file and section, the print link and
// its title, the button names of the page's bar and the columns.

#include "screens/livestock/DetailPageRules.h"
#include "screens/livestock/GridButtonBar.h"

#include "database/pQuickEntry.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// How a cell of a column is edited; plain cells are edited by their field's type.
enum class DetailColumnKind { Plain, List, PickList, Check };

struct DetailColumn {
    const char* field;
    const char* caption = nullptr; // the field name when not given
    bool hidden = false;           // a column the user may show
    const char* name = nullptr;    // after the grid's name; the field without blanks when not given
    DetailColumnKind kind = DetailColumnKind::Plain;
    bool readOnly = false;
    const char* displayFormat = nullptr; // "$,0.00##;-$,0.00##"
    QStringList picks = {};              // PickList: the fixed choice
    // List: the data module's grid layout of the drop-down ("dxDBGrLayoutMedRec").
    const char* layout = nullptr;
    // List: "Medicine" in "The Medicine list is empty."; nullptr for no empty-list check.
    const char* emptyListText = nullptr;
    const char* listButton = nullptr; // List: the button that edits the list
    bool textMayBeDeleted = false;    // List: an emptied cell clears the value
    ListCloseUp closeUp = ListCloseUp::None;
};

// The New, Save, Delete and Quick Entry buttons of a page and what they differ in. The
// hints and the delete texts come from the bar's record noun ("medical record").
struct DetailPageCommands {
    const char* newButton = nullptr; // nullptr: the page has no such buttons
    const char* saveButton = nullptr;
    const char* deleteButton = nullptr;
    DetailSaveRule save = DetailSaveRule::Post;
    // The grid reloads its rows and opens every group after a delete.
    bool reloadAfterDelete = true;
    std::optional<QuickEntryKind> quickEntryKind = std::nullopt; // none: no Quick Entry button
    const char* quickEntryButton = nullptr;
    const char* quickEntryHint = nullptr;
    // Feed: the days fed worked out when the focused column changes.
    bool daysFedOnColumnChange = false;
    // Breeding: the bred-to sire list reloaded on entering the grid, the due date after
    // every edited cell, New and Save for females only.
    bool breeding = false;
};

struct DetailGridPageInfo {
    const char* pageWidget; // objectName of the TDetailGridPage on the form
    const char* grid;
    const char* dataSet; // table of DM_Livestock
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
    const char* countField; // the column whose footer counts the rows ("Count is 0")
    GridButtonNames buttons;
    QList<DetailColumn> columns;
    // The Filter button: it filters this page's own table.
    const char* filterButton = nullptr;
    const char* filterHint = nullptr; // "Filter the <record noun>s" when not given
    DetailPageCommands commands = {};
    // The data navigator on the page's table (cancel, bookmarks, locate); nullptr where the
    // page carries its own. Its locate dialog is set up by the screen's locate table.
    const char* navigator = nullptr;
};

// In the order the screen loads their layouts.
const QList<DetailGridPageInfo>& DetailGridPages();

// The report title of a page's preview for the animal with this tag number.
QString DetailPreviewTitle(const DetailGridPageInfo& info, const QString& tagNo);
