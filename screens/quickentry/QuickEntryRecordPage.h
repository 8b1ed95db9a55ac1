#pragma once
// One record page of the Quick Entry wizard (medical, feed, test, expense records): its
// instructions, the button panel (list buttons, New, Delete, first/prior/next/last, the
// navigator, Save) over an editable grid of the kind's temporary table. What the four
// pages differ in is a row of QuickEntryRecordPages().

#include "database/pQuickEntry.h"

#include <QStringList>
#include <QWidget>

#include <memory>
#include <vector>

namespace Ui {
class QuickEntryRecordPage;
}
namespace Platform {
class DataGrid;
class DataSetRowSource;
class GridColumn;
class DataSource;
namespace TableStore {
class DataSet;
class Table;
} // namespace TableStore
} // namespace Platform
class QToolButton;

// A lookup column: its pick list and the button that edits that list.
struct RecordLookupColumn {
    const char* field;
    Platform::TableStore::Table* (*list)(); // the pick-list table of DM_VRKLists
    const char* listField;
    const char* listText; // in "The <listText> list is empty."
};

struct RecordListButton {
    const char* name;    // sbMedicineList
    const char* caption; // "TD" on the test page, else empty (an icon)
    const char* hint;
    const char* table; // the pick list's table name for the List Editor
};

struct RecordColumn {
    const char* field;
    const char* caption; // empty: the field name
    bool readOnly;
    QStringList items; // a fixed choice ("Amount Units")
    bool hidden = false;
};

struct QuickEntryRecordPageInfo {
    QuickEntryKind kind;
    const char* pageName; // the notebook page's object name
    const char* gridName; // dxDBGridMedRec
    const char* keyField;
    const char *newButton, *deleteButton, *saveButton;
    const char* navPrefix; // rxsbMedRecGoto + First/Prev/Next/Last
    const char* priorName; // "Prev" or "Prior"
    const char* navigator; // dbnMedicalRecords
    const char* deleteQuestion;
    const char* locateField;
    QString (*layoutFile)(); // nullptr: the design layout
    std::vector<RecordColumn> columns;
    std::vector<RecordLookupColumn> lookups;
    std::vector<RecordListButton> listButtons;
    QStringList instructions;
};

// The rows of the medical, feed, test and expense pages, in that order.
const std::vector<QuickEntryRecordPageInfo>& QuickEntryRecordPages();
const QuickEntryRecordPageInfo* QuickEntryRecordPageOf(QuickEntryKind kind);

class QuickEntryRecordPage : public QWidget {
    Q_OBJECT
public:
    explicit QuickEntryRecordPage(const QuickEntryRecordPageInfo& info, QWidget* parent = nullptr);
    ~QuickEntryRecordPage() override;

    const QuickEntryRecordPageInfo& info() const { return m_info; }
    Platform::DataGrid* grid() const;
    // Binds the grid to the kind's temporary table and makes its columns (once).
    void bind(Platform::TableStore::Table* temp);
    // The standard editable look, the layout file with its column filter cleared.
    void initializeGrid();

    void newRecord();
    void saveRecords();
    void deleteRecord();

private:
    void editList(const char* table);
    QToolButton* listButtonFor(const RecordLookupColumn& lookup) const;
    // A pick-list column's new value fills the record's defaults from the list row holding it.
    void fillPickListDefaults(Platform::GridColumn* column);

    std::unique_ptr<Ui::QuickEntryRecordPage> ui;
    const QuickEntryRecordPageInfo& m_info;
    Platform::TableStore::Table* m_temp = nullptr;
    Platform::DataSetRowSource* m_rows = nullptr;
    Platform::DataSource* m_source = nullptr;
    std::vector<QToolButton*> m_listButtons;
};
