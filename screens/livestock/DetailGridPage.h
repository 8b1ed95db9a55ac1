#pragma once
// One detail grid page of the Livestock screen: its button bar over its grid, bound to one
// table of the herd data module. What the pages differ in is a row of DetailGridPages().

#include "DetailGridPages.h"

#include <QWidget>

#include <memory>

namespace Ui {
class TDetailGridPage;
}
namespace Platform {
class ComponentPrinter;
class DataSource;
class FilterDialog;
class DataGrid;
class DataSetRowSource;
class GridPrintLink;
namespace TableStore {
class DataSet;
}
}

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

signals:
    void previewRequested(TDetailGridPage* page);

private:
    std::unique_ptr<Ui::TDetailGridPage> ui;
    const DetailGridPageInfo* m_info = nullptr;
    Platform::DataSetRowSource* m_source = nullptr;
    Platform::GridPrintLink* m_link = nullptr;
    Platform::DataSource* m_dataSource = nullptr;
    Platform::FilterDialog* m_filterDialog = nullptr;
};
