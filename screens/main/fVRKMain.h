#pragma once
// The main window: the MDI frame with the menus that reach every command, the toolbar
// that switches between the Livestock, Pasture and Views screens and the herd-database
// combo. The form (menus, every command with its caption, short cut and hint, the
// toolbar) is fVRKMain.ui; the commands' flows are the plain functions of
// pMainCommands.h. Its creation runs the start-up steps (program folder and engine
// checks, settings, splash, window geometry, resolution advice); StartUp() runs the data
// step and fills the combo; closing posts pending edits and ends the program;
// ShutDown() frees the data modules (which save the settings and close the herd
// database).
//
// Tests reach the widgets and commands by their object names (the component names).
#include "screens/pasture/fPastureRecords.h"

#include <QMainWindow>

#include <memory>

class QAction;
class QMdiArea;
class QToolButton;
class TDatabaseCombo;
class TDM_Livestock;
class TDM_VRKLists;
class TDM_Views;
struct MdiScreenCommand;

namespace Platform {
class FontDialog;
}
namespace Ui {
class TfrmVRKMain;
}

class TfrmVRKMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVRKMain(QWidget* parent = nullptr);
    ~TfrmVRKMain() override;

    // True when the program must not go on (its folder cannot be written, or the table
    // engine failed its check): the one message has been shown and the program ends.
    bool CannotStart() const { return m_cannotStart; }
    // The start-up data step and the filling of the combo. Returns InitializeData's result.
    bool StartUp();
    // Frees the data modules in the program's order; safe to call more than once.
    void ShutDown();

    // Fills the combo with the herd databases' descriptions (sorted), shows the current
    // database's description and enables the commands that need an open database.
    void RefreshDatabaseCombo();

    // The area the Livestock, Pasture and Views screens open in.
    QMdiArea* mdiArea() const;

    // Shows the resolution advice when the screen is too small (remembered answer).
    void AdviseOnScreenResolution(const QSize& screen);

signals:
    // The main window was closed: the program ends.
    void closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool InitializeData();
    void FormCreate();
    void FormClose();
    void ConnectCommands();
    void SetIcons();
    // Connects a menu item or toolbar command; items never connected stay disabled.
    template <typename Slot>
    void wire(QAction* item, Slot slot);
    void UpdateCommandStates();
    QAction* item(const char* name) const;

    void Exit1Click();
    void About1Click();
    void sbCalculatorClick();
    void mnuiSaveClick();
    void mnuiBackupDatabaseClick();
    void mnuiRestoreDatabaseClick();
    void mnuiOptimizeDatabaseClick();
    void mnuiSetGridFontClick();
    void FontDialogApply();
    void mnuiFastInsertsClick();
    void pmnuiUpdateMostRecentWeightsForAllAnimalsClick();
    void ShowMdiScreen(const MdiScreenCommand& screen);
    // Find First (true) and Find Next on the list of the screen in front.
    void FindRecord(bool findFirst);
    void mnuiViewRefreshClick();
    void mnuiReportManagerClick();
    void dbcDatabaseNameDropDown();
    void dbcDatabaseNameCloseUp(bool chosen);
    void SetComboText(const QString& text);
    void FillDatabaseCombo();
    void ShowLivestockScreenWhenNoneShows();
    bool PostLivestockTables();

    std::unique_ptr<Ui::TfrmVRKMain> ui;
    TDatabaseCombo* dbcDatabaseName = nullptr;
    Platform::FontDialog* FontDialog = nullptr;
    QList<QAction*> m_wired;
    QList<QAction*> m_needDatabase;
    bool m_cannotStart = false;
    bool m_shutDown = false;
    QString m_missingHerdFolder;
    // What Find First and Find Next last searched, on the animals and on each list of the
    // Pasture screen.
    FindMemory m_livestockFind;
    PastureFindMemory m_pastureFind;
    QString FDropDownText;
    std::unique_ptr<TDM_Livestock> m_livestock;
    std::unique_ptr<TDM_VRKLists> m_lists;
    std::unique_ptr<TDM_Views> m_views;
};

// The main window while it exists.
extern TfrmVRKMain* frmVRKMain;
