#pragma once
// The Report Manager: a modal dialog over the report list "ReportsList.db" of the
// common database (one row per report: its unique name and the path of its ".SRW"
// file). Reports are added, created in the reports folder, renamed, removed from the
// list (their files stay), opened in the report designer, previewed and printed.
//
//   ShowReportManager({GetDatabaseFolder(), GetDatabaseDescription(), SavedSettings.ReportsPath,
//                      DM_VRKLists->tblReportsList});

#include <QDialog>
#include <QPointer>
#include <QString>

#include <memory>

namespace Ui {
class TfrmReportManager;
}
namespace Platform {
class DataSetRowSource;
class DataSource;
namespace TableStore {
class Table;
}
namespace Reports {
class TSRW;
}
} // namespace Platform

struct recReportParams {
    QString DatabaseFolder;
    QString DatabaseDescription;
    QString ReportsFolder;
    Platform::TableStore::Table* ReportsList = nullptr;
};

class TfrmReportManager : public QDialog {
    Q_OBJECT
public:
    explicit TfrmReportManager(QWidget* parent = nullptr);
    ~TfrmReportManager() override;

    // Keeps the parameters, binds the grid to the report list and opens it.
    void SetParams(const recReportParams& params);
    Platform::Reports::TSRW* SRW_Reports() const { return m_srw; }

protected:
    void done(int result) override;

private:
    void bitbtnAddClick();
    void bitbtnRemoveClick();
    void bitbtnCreateClick();
    void bitbtnEditReportClick();
    void bitbtnEditNameClick();
    void bitbtnPreviewClick();
    void bitbtnPrintClick();
    // The path combo's button: choose the file, then post the row.
    void wwDBComboDlg1CustomDlg();

    Platform::TableStore::Table* table() const;
    bool OpenReportsList();
    // The file dialog in the reports folder; on OK the row takes the file (and, while it
    // has no name, the file's name). Whether a file was chosen.
    bool ChooseReportFile();
    // The name prompt for the current row; posts or cancels the row's changes.
    void EditName();
    void CancelChanges();
    QString CurrentPath() const;
    // Opens the current row's report in the designer (Edit, Preview, Print).
    bool OpenCurrentReport(bool needPath);
    void ShowCurrentPath();

    std::unique_ptr<Ui::TfrmReportManager> ui;
    recReportParams m_params;
    Platform::DataSource* m_dataSource = nullptr;
    Platform::DataSetRowSource* m_rows = nullptr;
    Platform::Reports::TSRW* m_srw = nullptr;
};

// The Report Manager while it is shown.
extern QPointer<TfrmReportManager> frmReportManager;

// Runs the Report Manager modally; false (reported) when it cannot be shown.
bool ShowReportManager(const recReportParams& params);
