#pragma once
// One detail grid page of the Livestock screen: its button bar over its grid, bound to one
// table of the herd data module. What the pages differ in is a row of DetailGridPages().

#include "screens/livestock/DetailGridPages.h"

#include <QWidget>

#include <memory>

class QAbstractButton;

namespace Ui {
class TDetailGridPage;
}
namespace Platform {
class ComponentPrinter;
class DataSource;
class DBNavigator;
class FilterDialog;
class DataGrid;
class DataSetRowSource;
class GridColumn;
class GridPrintLink;
struct GridCellEditor;
namespace TableStore {
class DataSet;
}
} // namespace Platform

class TDetailGridPage : public QWidget {
    Q_OBJECT
public:
    explicit TDetailGridPage(QWidget* parent = nullptr);
    ~TDetailGridPage() override;

    // Names the grid and the buttons after the row, makes the columns, binds the grid to the
    // table and adds the page's print link to the printer.
    void setup(const DetailGridPageInfo& info, Platform::TableStore::DataSet* dataSet,
               Platform::ComponentPrinter* printer);

    const DetailGridPageInfo* info() const { return m_info; }
    Platform::DataGrid* grid() const;
    TGridButtonBar* buttonBar() const;
    Platform::GridPrintLink* printLink() const { return m_link; }

    // The standard look, then the layout file (the stored filter cleared unless the page
    // keeps it).
    void initializeLayout();
    // Runs the filter dialog over the page's table; true when the user confirmed.
    bool filter();
    Platform::FilterDialog* filterDialog() const { return m_filterDialog; }
    // The data navigator on the page's table; nullptr where the page has none of its own.
    Platform::DBNavigator* navigator() const;

    Platform::TableStore::DataSet* dataSet() const { return m_dataSet; }
    // The page's New, Save, Delete and Quick Entry buttons; nullptr where it has none.
    QAbstractButton* newButton() const;
    QAbstractButton* saveButton() const;
    QAbstractButton* deleteButton() const;
    QAbstractButton* quickEntryButton() const;

    // ---- the commands (the buttons' handlers)
    // Appends a row (refused by the data module while the herd has no animal), brings the
    // page to the front and puts the focus on the grid.
    void newRecord();
    void saveRecord();
    // The information box when the animal has no rows, else the question (No is the
    // default), the delete and, for most pages, the grid reloaded with its groups open.
    void deleteRecord();
    // The Quick Entry wizard of the page's kind; afterwards the rows are read again.
    void quickEntry();
    // A row of the current animal's fields between the buttons and the grid.
    void addAnimalBar(QWidget* bar);
    // Shows this page: every page control above it turns to it.
    void bringToFront();
    // Ends the editing of the cell being edited, taking its text.
    void finishCellEditing();
    // The list columns over this list read it again (after it was edited).
    void refreshListColumns(Platform::TableStore::DataSet* list);

signals:
    void previewRequested(TDetailGridPage* page);

private:
    std::unique_ptr<Ui::TDetailGridPage> ui;
    const DetailGridPageInfo* m_info = nullptr;
    Platform::DataSetRowSource* m_source = nullptr;
    Platform::GridPrintLink* m_link = nullptr;
    Platform::DataSource* m_dataSource = nullptr;
    Platform::FilterDialog* m_filterDialog = nullptr;
    Platform::TableStore::DataSet* m_dataSet = nullptr;

    void setupCommands();
    void setupNavigator();
    void setupEditors();
    Platform::GridCellEditor cellEditorOf(const DetailColumn& column) const;
    void listChosen(Platform::GridColumn* column);
    void cellEdited();
    void focusedColumnChanged();
    void gridEntered();
};

// After a pick list was edited: the list columns over it on the screen's detail pages read it
// again.
void RefreshDetailListColumns(QWidget* screen, Platform::TableStore::DataSet* list);
