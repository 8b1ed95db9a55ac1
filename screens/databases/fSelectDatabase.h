#pragma once
// The Open Database dialog: one herd database chosen by its description. The herd
// database asks it when it is told to open a database without a description or folder
// (the main window's combo with a text it does not know). Created once, hidden between
// uses.

#include <QDialog>
#include <QPointer>

#include <memory>

namespace Ui {
class TfrmSelectDatabase;
}

class TfrmSelectDatabase : public QDialog {
    Q_OBJECT
public:
    explicit TfrmSelectDatabase(QWidget* parent = nullptr);
    ~TfrmSelectDatabase() override;

    // The combo on the databases table at the settings' current database.
    void Prepare();

private:
    void sbDatabaseListClick();

    std::unique_ptr<Ui::TfrmSelectDatabase> ui;
};

extern QPointer<TfrmSelectDatabase> frmSelectDatabase;

// Runs the dialog; the out values are the "Description" and "Database Path" of the
// databases table's current row afterwards (also after Cancel); true when OK was pressed.
bool SelectDatabase(QString& description, QString& path);

// Lets the herd database ask through the dialog; Uninstall also frees the dialog.
void InstallSelectDatabaseDialog();
void UninstallSelectDatabaseDialog();
