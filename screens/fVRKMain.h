#pragma once
// The main window: the MDI frame with the menus that reach every command, the toolbar
// that switches between the Livestock, Pasture and Views screens and the herd-database
// combo. Its creation runs the start-up steps (engine check, settings, splash, window
// geometry, resolution advice); StartUp() runs the data step and fills the combo;
// closing posts pending edits; ShutDown() frees the data modules (which save the
// settings and close the herd database).
#include <QComboBox>
#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>

class QAction;
class QButtonGroup;
class QLabel;
class QMdiArea;
class QMenu;
class QToolBar;
class QToolButton;
class TDM_Livestock;
class TDM_VRKLists;

namespace Platform {
class FontDialog;
}

// The herd-database combo: tells when its list drops down and when it closes up with
// a choice (an item picked, or Enter pressed on typed text).
class TDatabaseCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TDatabaseCombo(QWidget* parent = nullptr);
    void showPopup() override;

signals:
    void dropDown();
    void closeUp(bool chosen);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool m_dropped = false;
};

class TfrmVRKMain : public QMainWindow {
    Q_OBJECT
public:
    explicit TfrmVRKMain(QWidget* parent = nullptr);
    ~TfrmVRKMain() override;

    // False when the table engine failed its check (the message was shown); the
    // program then ends without going on.
    bool EngineFailed() const { return m_engineFailed; }
    // The start-up data step and the filling of the combo. Returns InitializeData's result.
    bool StartUp();
    // Frees the data modules in the program's order; safe to call more than once.
    void ShutDown();

    bool InitializeData();
    // The advice is due when the screen is narrower than 800 and lower than 600 pixels.
    static bool ResolutionAdviceDue(const QSize& screen);
    static QString ResolutionAdviceText();
    // Shows the resolution advice when the screen is too small (remembered answer).
    void AdviseOnScreenResolution(const QSize& screen);

    // Where the file dialogs are answered; tests put their own here.
    // Save: (start folder) -> chosen file or empty; Open: (start folder) -> file or empty.
    std::function<QString(const QString&)> SaveDialogExecute;
    std::function<QString(const QString&)> OpenDialogExecute;
    // The font dialog run by Set Grid Font: true on OK.
    std::function<bool(Platform::FontDialog&)> FontDialogExecute;

    // Components of the window (object names as given).
    QMdiArea* MDIClient = nullptr;
    QToolBar* tbMainToolBar = nullptr;
    QToolButton* sbExit = nullptr;
    QToolButton* sbReports = nullptr;
    QToolButton* sbViews = nullptr;
    QToolButton* spLivestock = nullptr;
    QToolButton* spPasture = nullptr;
    QToolButton* sbCalculator = nullptr;
    QLabel* Label1 = nullptr;
    TDatabaseCombo* dbcDatabaseName = nullptr;
    Platform::FontDialog* FontDialog = nullptr;

    // Fills the combo with the herd databases' descriptions (sorted) and shows one.
    void FillDatabaseCombo();
    void SetComboText(const QString& text);

    // The menu item of this object name (nullptr when there is none).
    QAction* menuItem(const QString& name) const;

public slots:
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
    void dbcDatabaseNameDropDown();
    void dbcDatabaseNameCloseUp(bool chosen);

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void FormCreate();
    void FormClose();
    void CreateComponents();
    void CreateMenus();
    void CreateToolBar();
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint = {},
                     const QKeySequence& shortcut = {});
    // A command of a screen or operation that is not in the program yet.
    void later(QAction* item);
    void ApplyGridFont();
    void ViewTextFile(const QString& path, const QString& failureText, const QString& missingText);
    void addResetItem(QMenu* menu, const QString& name, const QString& caption,
                      std::function<QString()> layoutFile, const QString& captionText, bool tree);
    bool PostLivestockTables();

    bool m_engineFailed = false;
    bool m_shutDown = false;
    QString FDropDownText;
    std::unique_ptr<TDM_Livestock> m_livestock;
    std::unique_ptr<TDM_VRKLists> m_lists;
};

// The main window while it exists.
extern TfrmVRKMain* frmVRKMain;
