#pragma once
// The Database List Editor: a modal dialog over "Databases.db" (DM_Livestock's
// tblDatabases) with a list page (create, edit, remove, open a database) and an edit page
// for one row's description.
//
//   ShowDatabaseListEditor();   // File > Open Database, Edit > Database List
//   CreateNewDatabase(false);   // File > New Database: straight to an empty edit page
//
// Both run the editor modally and free it when it closes.

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmDatabaseListEditor;
}
namespace Platform {
class DataSetRowSource;
class DataSource;
class SearchDialog;
} // namespace Platform

class TfrmDatabaseListEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmDatabaseListEditor(QWidget* parent = nullptr);
    ~TfrmDatabaseListEditor() override;

    // The databases table opened when closed, then the list page, or with newDatabase
    // the edit page with empty fields; closeAfterSave ends the dialog after Save or Cancel.
    void Prepare(bool newDatabase, bool closeAfterSave);
    int currentPage() const;

    // Every way out posts a pending change of the list.
    void done(int result) override;
    void reject() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void bitbtnCreateClick();
    void bitbtnEditClick();
    void bitbtnSaveClick();
    void bitbtnCancelClick();
    void bitbtnRemoveClick();
    void bitbtnOpenDatabaseClick();

    void ShowListPage();
    void ShowEditPage();
    // Reopens the databases table when an operation closed it and lets the grid follow.
    void ReopenList();
    void RemoveRow();

    std::unique_ptr<Ui::TfrmDatabaseListEditor> ui;
    Platform::DataSource* m_datDatabases = nullptr;
    Platform::DataSetRowSource* m_rows = nullptr;
    Platform::SearchDialog* m_search = nullptr;
    bool m_closeAfterSave = false;
};

// The editor while it is shown.
extern QPointer<TfrmDatabaseListEditor> frmDatabaseListEditor;

bool ShowDatabaseListEditor();
bool CreateNewDatabase(bool closeAfterSave);
