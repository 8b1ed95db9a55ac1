#pragma once
// The Search screen: a modal window showing any dataset in a grid where the user
// sorts, groups, types to search, filters, previews, prints and exports, and may
// choose one row with "Go to Record". Made once, hidden between uses.
//
//   recSearchParams p;
//   p.DataSet = DM_Livestock->tblLivestockDataSearch;   // reopened by the screen
//   p.SourceDataSet = DM_Livestock->tblLivestockData;    // posted by the caller first
//   p.KeyField = "Animal ID"; p.DisplayField = "Tag No"; p.Title = "Livestock Records";
//   p.FontDialog = gridFontDialog;                        // may be nullptr
//   if (ShowSearchScreen(p)) locate p.DataSet's "Animal ID" in the caller's table
//
// On True the dataset stands on the chosen row.

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class TfrmSearch;
}
namespace Platform {
class ComponentPrinter;
class DataSource;
class DataSetRowSource;
class FilterDialog;
class FontDialog;
class GridPrintLink;
class LocateDialog;
namespace TableStore {
class DataSet;
}
} // namespace Platform
enum class GridExportKind;
class QMenu;

struct recSearchParams {
    Platform::TableStore::DataSet* DataSet = nullptr;
    Platform::TableStore::DataSet* SourceDataSet = nullptr;
    QString KeyField;
    QString DisplayField;
    QString Title;
    QString LayoutFile;
    const Platform::FontDialog* FontDialog = nullptr;
};

class TfrmSearch : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSearch(QWidget* parent = nullptr);
    ~TfrmSearch() override;

    // Steps 3 to 7 of ShowSearchScreen: the dataset reopened and shown, the display
    // column sorted and counted, the window sized, the layout file loaded.
    void Prepare(const recSearchParams& params);

    void SizeSearchScreen();

    // The last parameters passed in, which the handlers read (the display field for
    // locate and filter, the title for the preview, the layout file on closing).
    recSearchParams SearchParams;
    // The screen's result: closed with "Go to Record" (or a double click on a row).
    bool GoToRecord = false;

protected:
    void showEvent(QShowEvent* event) override;
    void done(int result) override;

private:
    void exportGrid(GridExportKind kind);
    void filterSearch();
    void reloadGroupList();

    std::unique_ptr<Ui::TfrmSearch> ui;
    bool m_bestFitPending = false;
    Platform::DataSource* m_datSearch;
    Platform::DataSetRowSource* m_rows;
    Platform::FilterDialog* m_fltdlgSearch;
    Platform::ComponentPrinter* m_printer;
    Platform::GridPrintLink* m_printLink;
    QMenu* m_exportMenu;
};

// The one Search screen (nullptr until first shown).
extern QPointer<TfrmSearch> frmSearch;

bool ShowSearchScreen(const recSearchParams& params);
