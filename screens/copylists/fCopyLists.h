#pragma once
// The Copy Lists screen: chosen pick lists of one herd database merged into another's
// (by description), after the destination has been upgraded. The lists are the rows of
// "ListDescriptions.DB" of the common database; its "Selected" flags are the ticks.
//
//   ShowCopyListsScreen();   // Database > Copy Lists to Another Database...

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmCopyLists;
}
namespace Platform {
class DataSetRowSource;
class DataSource;
class FilterDialog;
class GridColumn;
namespace TableStore {
class Query;
class Table;
} // namespace TableStore
} // namespace Platform

class TfrmCopyLists : public QDialog {
    Q_OBJECT
public:
    explicit TfrmCopyLists(QWidget* parent = nullptr);
    ~TfrmCopyLists() override;

    // Steps 3 and 4 of ShowCopyListsScreen: the lists opened, every list selected, the
    // database combos filled.
    void Prepare();

    Platform::TableStore::Table* tblListDescriptions() const { return m_listDescriptions.get(); }

    // Esc and the title bar's close button: asked as Cancel.
    void reject() override;

protected:
    void done(int result) override;

private:
    void SetAllListsSelected(bool selected);
    void bitbtnOKClick();
    void bitbtnCancelClick();
    // One click on a row's check box (the grid's row) ticks or clears it.
    void ToggleSelected(int sourceRow);

    void dbgListsColEnter(Platform::GridColumn* column);
    bool CopySelectedLists(const QString& source, const QString& destination, const QString& sourceFolder,
                           const QString& destinationFolder);

    std::unique_ptr<Ui::TfrmCopyLists> ui;
    std::unique_ptr<Platform::TableStore::Table> m_listDescriptions;
    std::unique_ptr<Platform::TableStore::Query> m_selectedLists;
    std::unique_ptr<Platform::TableStore::Table> m_source;
    std::unique_ptr<Platform::TableStore::Table> m_dest;
    Platform::DataSource* m_datListDescriptions = nullptr;
    Platform::DataSetRowSource* m_rows = nullptr;
    Platform::FilterDialog* m_filter = nullptr;
    Platform::GridColumn* m_selectedColumn = nullptr;
    bool m_confirmedClose = false;
};

// The screen while it is shown.
extern QPointer<TfrmCopyLists> frmCopyLists;

// Posts the herd tables, then shows the screen modally; false when it could not be shown.
bool ShowCopyListsScreen();
