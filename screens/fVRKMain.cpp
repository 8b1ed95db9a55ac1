/*
 * Builds the main MDI window: menus and tool bar made in code, the database combo, and the
 * commands that save, back up, restore and optimize the herd database. The constructor checks the
 * table engine first and stops there on failure; otherwise it installs an input hook, creates the
 * widgets and runs FormCreate, which loads the settings and shows the splash. StartUp is called
 * separately: it makes the two data modules, connects, upgrades and opens the herd database, and
 * fills the combo. Choosing a description in the combo opens that herd database through the
 * databases table. Backup and optimize close the herd database and reopen it afterwards. Many menu
 * items are made disabled and have no handler.
 */
#include "fVRKMain.h"

#include "fAbout.h"
#include "pStartup.h"

#include "dLivestock.h"
#include "dVRKLists.h"
#include "pBackupRestore.h"
#include "pCommon.h"
#include "pCommonDB.h"
#include "pDevExpress.h"
#include "pEngineCheck.h"
#include "pHerdDatabase.h"
#include "pMostRecentWeights.h"
#include "pOptimize.h"
#include "pUpdateVRK.h"
#include "pVRKCommon.h"
#include "ScreenHooks.h"


#include "core/AppFolder.h"
#include "core/Cursor.h"
#include "core/Messages.h"
#include "core/TextFileViewer.h"
#include "dataaware/CalculatorDialog.h"
#include "dataaware/FontDialog.h"
#include "tablestore/TableStore.h"
#include "widgets/FontAndColor.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenuBar>
#include <QScreen>
#include <QStatusBar>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>

TfrmVRKMain* frmVRKMain = nullptr;

namespace {

// Message texts in this file join their lines with CR LF.
const QString CRLF = QStringLiteral("\r\n");

// The one-line input box the herd database asks through (a restore without a description).
class TInputQueryBox : public InputQueryHook {
public:
    // Asks over the active window; the caller's value is replaced only on OK, and Cancel returns
    // false with the text kept.
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        bool ok = false;
        const QString text = QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    }
};
TInputQueryBox g_inputQueryBox;

// Wraps a menu caption in double quotes for the messages that name it.
QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

// ---- the database combo ---------------------------------------------------------------

TDatabaseCombo::TDatabaseCombo(QWidget* parent)
    : QComboBox(parent)
{
    // Editable so a description can be typed; NoInsert keeps typed text out of the item list.
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    setMaxVisibleItems(15);
    // Picking an item from the list counts as a choice, and closeUp(true) lets the window open
    // that database.
    connect(this, qOverload<int>(&QComboBox::activated), this, [this](int) { emit closeUp(true); });
    // Typing drops down the descriptions that match what is typed so far.
    completer()->setCompletionMode(QCompleter::PopupCompletion);
    completer()->setCaseSensitivity(Qt::CaseInsensitive);
    // A completion picked from the popup is written into the edit and handled as a choice, just
    // like an item picked from the list.
    connect(completer(), qOverload<const QString&>(&QCompleter::activated), this, [this](const QString& text) {
        setEditText(text);
        emit closeUp(true);
    });
}

void TDatabaseCombo::showPopup()
{
    // dropDown is emitted before the popup opens, so the window can record the text shown before
    // the user chooses.
    emit dropDown();
    QComboBox::showPopup();
}

void TDatabaseCombo::keyPressEvent(QKeyEvent* event)
{
    // Enter confirms typed text as a choice and is not passed on, so QComboBox's own Enter
    // handling does not run.
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit closeUp(true);
        return;
    }
    QComboBox::keyPressEvent(event);
}

// ---- creation -------------------------------------------------------------------------

TfrmVRKMain::TfrmVRKMain(QWidget* parent)
    : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmVRKMain"));
    frmVRKMain = this;
    // Backup, restore and the grid font command go through these stored runners rather than the
    // dialogs directly; the file runners return an empty string on cancel.
    SaveDialogExecute = [this](const QString& folder) {
        return QFileDialog::getSaveFileName(this, QString(), folder, QStringLiteral("Zip Files (*.zip);;All Files (*)"));
    };
    OpenDialogExecute = [this](const QString& folder) {
        return QFileDialog::getOpenFileName(this, QString(), folder, QStringLiteral("All Files (*)"));
    };
    FontDialogExecute = [](Platform::FontDialog& dialog) { return dialog.exec() == QDialog::Accepted; };

    // The engine is checked while the window's parts are made, before anything else.
    const TableEngineReport engine = CheckTableEngine();
    // On failure the window keeps no menus, tool bar or data; m_engineFailed records this for the
    // code that created it.
    if (!engine.ok) {
        m_engineFailed = true;
        Platform::messages().showError(TableEngineMissingMessage(GetApplicationFolder(), engine.failure));
        return;
    }
    // The input box is installed only when no other hook is set, and the destructor removes it
    // only if it is still this one.
    if (!InputQuery())
        SetInputQuery(&g_inputQueryBox);
    // This order is required: FormCreate uses the font dialog, the fast-inserts action and the
    // tool bar buttons that CreateComponents makes.
    CreateComponents();
    FormCreate();
}

TfrmVRKMain::~TfrmVRKMain()
{
    // Does nothing if ShutDown already ran, thanks to m_shutDown.
    ShutDown();
    if (InputQuery() == &g_inputQueryBox)
        SetInputQuery(nullptr);
    if (frmVRKMain == this)
        frmVRKMain = nullptr;
}

void TfrmVRKMain::CreateComponents()
{
    setWindowTitle(QStringLiteral("Pastorin (VRK)"));
    setWindowIcon(style()->standardIcon(QStyle::SP_DesktopIcon));
    resize(766, 480);
    MDIClient = new QMdiArea(this);
    MDIClient->setObjectName(QStringLiteral("MDIClient"));
    // The MDI area's background uses the palette's dark brush.
    MDIClient->setBackground(palette().brush(QPalette::Dark));
    setCentralWidget(MDIClient);
    statusBar()->setObjectName(QStringLiteral("StatusBar"));

    FontDialog = new Platform::FontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    FontDialog->setSizeRange(8, 20);
    // Apply in the font dialog stores the grid font at once, as OK does through
    // mnuiSetGridFontClick.
    connect(FontDialog, &Platform::FontDialog::applied, this, [this](const QFont&, const QColor&) { FontDialogApply(); });

    CreateMenus();
    CreateToolBar();
}

// Each action gets an object name so menuItem can find it later; a hint serves as both tool and
// status tip, and an empty shortcut leaves none.
QAction* TfrmVRKMain::addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint,
                              const QKeySequence& shortcut)
{
    auto* item = menu->addAction(caption);
    item->setObjectName(name);
    if (!hint.isEmpty()) {
        item->setToolTip(hint);
        item->setStatusTip(hint);
    }
    if (!shortcut.isEmpty())
        item->setShortcut(shortcut);
    return item;
}

// The item is shown greyed out; callers of this give it no triggered handler either.
void TfrmVRKMain::later(QAction* item)
{
    item->setEnabled(false);
}

QAction* TfrmVRKMain::menuItem(const QString& name) const
{
    // Searches all descendants by object name and returns null when no action has that name.
    return findChild<QAction*>(name);
}

void TfrmVRKMain::CreateMenus()
{
    QMenuBar* bar = menuBar();
    bar->setObjectName(QStringLiteral("mmVRKMainMenu"));
    // The submenu's QMenu is named with a "Menu" suffix and its menu action gets the plain name,
    // so each can be found on its own.
    auto subMenu = [](QMenu* parent, const QString& name, const QString& caption) {
        QMenu* menu = parent->addMenu(caption);
        menu->setObjectName(name + QStringLiteral("Menu"));
        menu->menuAction()->setObjectName(name);
        return menu;
    };
    auto topMenu = [bar](const QString& name, const QString& caption) {
        QMenu* menu = bar->addMenu(caption);
        menu->setObjectName(name);
        return menu;
    };

    // File
    QMenu* file = topMenu(QStringLiteral("File1"), QStringLiteral("&File"));
    // New and Open Database stay disabled here, although the Database List Editor and the Open
    // Database dialog exist.
    later(addItem(file, QStringLiteral("mnuiNewDatabase"), QStringLiteral("New Database...")));
    later(addItem(file, QStringLiteral("mnuiOpenDatabase"), QStringLiteral("&Open Database...")));
    file->addSeparator();
    QMenu* exportMenu = subMenu(file, QStringLiteral("mnuiExportGridView"), QStringLiteral("Export Grid View"));
    later(addItem(exportMenu, QStringLiteral("mnuiExportToMicrosoftExcel"), QStringLiteral("To Microsoft Excel...")));
    later(addItem(exportMenu, QStringLiteral("mnuiExportToTextcsv"), QStringLiteral("To Text (csv)...")));
    later(addItem(exportMenu, QStringLiteral("mnuiExportToTextTab"), QStringLiteral("To Text (tab delimited)...")));
    later(addItem(exportMenu, QStringLiteral("mnuiExportToHTML"), QStringLiteral("To HTML...")));
    file->addSeparator();
    QMenu* printing = subMenu(file, QStringLiteral("mnuiGridViewPrinting"), QStringLiteral("&Print/Preview"));
    later(addItem(printing, QStringLiteral("mnuiPreviewGrid"), QStringLiteral("&Preview Livestock Grid View...")));
    later(addItem(printing, QStringLiteral("mnuiPreviewPedigree"), QStringLiteral("&Preview Livestock Pedigree...")));
    later(addItem(printing, QStringLiteral("mnuiGridViewPageSetup"), QStringLiteral("Page Setup...")));
    later(addItem(printing, QStringLiteral("mnuiGridReportDesigner"), QStringLiteral("Express Report Designer...")));
    file->addSeparator();
    // Exit and the tool bar's Exit button both call close, which runs closeEvent and posts pending
    // edits.
    connect(addItem(file, QStringLiteral("Exit1"), QStringLiteral("E&xit")), &QAction::triggered, this,
            &TfrmVRKMain::Exit1Click);

    // Edit
    QMenu* edit = topMenu(QStringLiteral("Edit1"), QStringLiteral("&Edit"));
    later(addItem(edit, QStringLiteral("mnuiLivestockData"), QStringLiteral("&Livestock Data")));
    later(addItem(edit, QStringLiteral("mnuiPastureData"), QStringLiteral("&Pasture Data")));
    edit->addSeparator();
    QMenu* calculate = subMenu(edit, QStringLiteral("Calculate1"), QStringLiteral("&Calculate / Update"));
    later(addItem(calculate, QStringLiteral("pmnuiRecalculateAdjustedWeightsAll"),
                  QStringLiteral("&Calculate Adjusted Wts. for all animals"),
                  QStringLiteral("Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for all animals")));
    later(addItem(calculate, QStringLiteral("pmnuiRecalculateAverageDailyGainAll"),
                  QStringLiteral("&Re-calculate Average Daily Gain for all animals")));
    later(addItem(calculate, QStringLiteral("pmnuiReCalculateAdjustedWtsforallanimals"),
                  QStringLiteral("Re-calculate &Weight Ratios for all animals")));
    connect(addItem(calculate, QStringLiteral("pmnuiUpdateMostRecentWeightsForAllAnimals"),
                    QStringLiteral("Update &Most Recent Weights For All Animals")),
            &QAction::triggered, this, &TfrmVRKMain::pmnuiUpdateMostRecentWeightsForAllAnimalsClick);
    calculate->addSeparator();
    later(addItem(calculate, QStringLiteral("pmnuiCopyWeightsFromVitalStats"),
                  QStringLiteral("C&opy Weights From Vital Stats to the Rate of Gain grid")));
    later(addItem(calculate, QStringLiteral("pmnuiCopyWeightsFromVitalStatsForAllAnimals"),
                  QStringLiteral("Co&py Weights From Vital Stats to the Rate of Gain grid for all animals")));
    // Ctrl+S posts the livestock tables, then the list tables.
    connect(addItem(edit, QStringLiteral("mnuiSave"), QStringLiteral("&Save"), {}, QKeySequence(Qt::CTRL | Qt::Key_S)),
            &QAction::triggered, this, &TfrmVRKMain::mnuiSaveClick);
    edit->addSeparator();
    later(addItem(edit, QStringLiteral("mnuiLists"), QStringLiteral("L&ists...")));
    edit->addSeparator();
    later(addItem(edit, QStringLiteral("mnuiEditDatabases"), QStringLiteral("&Database List...")));

    // Search
    QMenu* search = topMenu(QStringLiteral("Search1"), QStringLiteral("&Search"));
    // Search items are disabled but keep their shortcuts, Ctrl+F and F3.
    later(addItem(search, QStringLiteral("mnuiFindFirst"), QStringLiteral("&Find First..."), {},
                  QKeySequence(Qt::CTRL | Qt::Key_F)));
    later(addItem(search, QStringLiteral("mnuiFindNext"), QStringLiteral("Find &Next"), {}, QKeySequence(Qt::Key_F3)));

    // View
    QMenu* view = topMenu(QStringLiteral("View1"), QStringLiteral("&View"));
    // Program files come from the application folder and message files from the current database's
    // folder.
    const auto programFile = [](const char* name) { return AddBackslash(GetApplicationFolder()) + QLatin1String(name); };
    const auto databaseFile = [](const char* name) { return GetDatabaseFolder() + QLatin1String(name); };
    connect(addItem(view, QStringLiteral("mnuiViewLicence"), QStringLiteral("&License Agreement...")), &QAction::triggered,
            this, [this, programFile] {
                const QString path = programFile("License.txt");
                // ViewTextFile tests for the file first, so a missing licence shows the "does not
                // exist" text rather than an error.
                ViewTextFile(path, QStringLiteral("Error: cannot display the Software License file: ") + path,
                             QStringLiteral("The Software License file: ") + path + QStringLiteral(" does not exist."));
            });
    connect(addItem(view, QStringLiteral("mnuiViewReadMeFile"), QStringLiteral("&ReadMe File...")), &QAction::triggered,
            this, [this, programFile] {
                const QString path = programFile("Readme.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the ReadMe file: ") + path,
                             QStringLiteral("The ReadMe file: ") + path + QStringLiteral(" does not exist."));
            });
    view->addSeparator();
    // Shared text for the message-file items below; each lambda captures it by value.
    const QString rateOfGainTab = QStringLiteral("To go to the \"Rate of Gain\" tab, first click on the \"Performance\" tab.");
    const QString dropDownButton =
        QStringLiteral("Click on the drop-down button (to the right of the Calculate button) and select: ");
    connect(addItem(view, QStringLiteral("mnuiViewAdjustedWeightMessages"), QStringLiteral("&Adjusted Weight Messages...")),
            &QAction::triggered, this, [this, databaseFile, rateOfGainTab] {
                // Each message file is read from the database folder that is current when the item
                // is triggered, not when the menu was built.
                const QString path = databaseFile("AdjustedWeightMessages.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the Adjusted Weight Messages file: ") + path,
                             QStringLiteral("The Adjusted Weight Messages file: ") + path + QStringLiteral(" does not exist.")
                                 + CRLF + CRLF
                                 + QStringLiteral("This file is created if the \"Calculate All\" button is pressed on the ")
                                 + QStringLiteral("\"Rate of Gain\" tab.") + CRLF + rateOfGainTab);
            });
    connect(addItem(view, QStringLiteral("mnuiViewADGMessages"), QStringLiteral("A&verage Daily Gain Messages...")),
            &QAction::triggered, this, [this, databaseFile, rateOfGainTab, dropDownButton] {
                const QString path = databaseFile("AverageDailyGainMessages.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the Average Daily Gain Messages file: ") + path,
                             QStringLiteral("The Average Daily Gain Messages file: ") + path
                                 + QStringLiteral(" does not exist.") + CRLF + CRLF
                                 + QStringLiteral("This file is created if the \"Re-calculate Average Daily Gain\" menu "
                                                  "is pressed on the ")
                                 + QStringLiteral("\"Rate of Gain\" tab.") + CRLF + rateOfGainTab + CRLF + dropDownButton
                                 + quoted(QStringLiteral("Re-calculate Average Daily Gain for all Animals"))
                                 + QStringLiteral(" menu."));
            });
    connect(addItem(view, QStringLiteral("mnuiWeaningWeightRatioMessages"), QStringLiteral("&Weight Ratios Messages...")),
            &QAction::triggered, this, [this, databaseFile, rateOfGainTab, dropDownButton] {
                const QString path = databaseFile("WeightRatiosMessages.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the Weight Ratio Messages file: ") + path,
                             QStringLiteral("The Weaning Weight Ratio Messages file: ") + path
                                 + QStringLiteral(" does not exist.") + CRLF + CRLF
                                 + QStringLiteral("This file is created if the \"Re-calculate Weight Ratios for all "
                                                  "animals\" menu is pressed on the ")
                                 + QStringLiteral("\"Rate of Gain\" tab.") + CRLF + rateOfGainTab + CRLF + dropDownButton
                                 + quoted(QStringLiteral("Re-calculate Weight Ratios for all animals"))
                                 + QStringLiteral(" menu."));
            });
    connect(addItem(view, QStringLiteral("mnuiMostRecentWeights"), QStringLiteral("&Most Recent Weights Messages...")),
            &QAction::triggered, this, [this, databaseFile] {
                const QString path = databaseFile("MostRecentWeightsMessages.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the Most Recent Weights Messages file: ") + path,
                             QStringLiteral("The Most Recent Weights Messages file: ") + path
                                 + QStringLiteral(" does not exist.") + CRLF + CRLF
                                 + QStringLiteral("This file is created if the \"Update the Most Recent Weight for all "
                                                  "animals\" menu is pressed in the ")
                                 + QStringLiteral("Main Edit menu."));
            });
    view->addSeparator();
    // The error log is read from the program folder, like the licence and the ReadMe file.
    connect(addItem(view, QStringLiteral("mnuiViewErrorLog"), QStringLiteral("&Error Log...")), &QAction::triggered, this,
            [this, programFile] {
                const QString path = programFile("ErrorLog.txt");
                ViewTextFile(path, QStringLiteral("Error: cannot display the Error Log file: ") + path,
                             QStringLiteral("The Error Log file: ") + path + QStringLiteral(" does not exist."));
            });
    view->addSeparator();
    // Refresh is disabled but keeps F5.
    later(addItem(view, QStringLiteral("mnuiViewRefresh"), QStringLiteral("Refresh"), {}, QKeySequence(Qt::Key_F5)));

    // Tools
    QMenu* tools = topMenu(QStringLiteral("Tools1"), QStringLiteral("&Tools"));
    // Backup, Restore and Optimize are kept in locals and connected after the rest of the menu is
    // built.
    QAction* backup = addItem(tools, QStringLiteral("mnuiBackupDatabase"), QStringLiteral("&Backup Current Database..."));
    QAction* restore = addItem(tools, QStringLiteral("mnuiRestoreDatabase"), QStringLiteral("Restore Database..."));
    tools->addSeparator();
    later(addItem(tools, QStringLiteral("mnuiCopyAnimalsToAnotherDatabase"),
                  QStringLiteral("Copy Animals to Another Database...")));
    later(addItem(tools, QStringLiteral("mnuiMoveAnimalsToAnotherDatabase"),
                  QStringLiteral("Move Animals to Another Database...")));
    later(addItem(tools, QStringLiteral("mnuiCopyLists"), QStringLiteral("Copy Lists to Another Database...")));
    tools->addSeparator();
    QAction* optimize = addItem(tools, QStringLiteral("mnuiOptimizeDatabase"), QStringLiteral("Optimize Current Database..."));
    connect(backup, &QAction::triggered, this, &TfrmVRKMain::mnuiBackupDatabaseClick);
    connect(restore, &QAction::triggered, this, &TfrmVRKMain::mnuiRestoreDatabaseClick);
    connect(optimize, &QAction::triggered, this, &TfrmVRKMain::mnuiOptimizeDatabaseClick);

    // Options
    QMenu* options = topMenu(QStringLiteral("Options1"), QStringLiteral("&Options"));
    connect(addItem(options, QStringLiteral("mnuiSetGridFont"), QStringLiteral("Set Grid Font...")), &QAction::triggered,
            this, &TfrmVRKMain::mnuiSetGridFontClick);
    // Checkable; FormCreate sets its state from the settings, and mnuiFastInsertsClick reads it
    // back.
    QAction* fast = addItem(options, QStringLiteral("mnuiFastInserts"), QStringLiteral("Fast Inserts"),
                            QStringLiteral("Enable/disable fast inserts (mainly used for large databases)"));
    fast->setCheckable(true);
    connect(fast, &QAction::triggered, this, &TfrmVRKMain::mnuiFastInsertsClick);
    options->addSeparator();
    // One item per grid or tree layout, each deleting that screen's stored layout through
    // addResetItem.
    QMenu* reset = subMenu(options, QStringLiteral("mnuiResetDefaultSettings"), QStringLiteral("Reset Default Settings"));
    addResetItem(reset, QStringLiteral("mnuiAnimalsPasturedGrid"), QStringLiteral("Animals Pastured Grid"),
                 GetAnimalsPasturedGridFileName, QStringLiteral("Animals Pastured grid"), false);
    addResetItem(reset, QStringLiteral("mnuiExpenseRecordsGrid"), QStringLiteral("Expense Records Grid"),
                 GetExpenseRecordsGridFileName, QStringLiteral("Expense Records grid"), false);
    addResetItem(reset, QStringLiteral("mnuiFeedRecordsGrid"), QStringLiteral("Feed Records Grid"),
                 GetFeedRecordsGridFileName, QStringLiteral("Feed Records grid"), false);
    addResetItem(reset, QStringLiteral("mnuiResetGridDefaults"), QStringLiteral("Livestock List (Grid View)"),
                 GetLivestockGridFileName, QStringLiteral("Livestock List (Grid View) grid"), false);
    addResetItem(reset, QStringLiteral("mnuiResetPedigreeDefaults"), QStringLiteral("Livestock List (Pedigree View)"),
                 GetPedigreeLayoutFileName, QStringLiteral("Livestock List (Pedigree View) tree"), true);
    addResetItem(reset, QStringLiteral("mnuiMeasurementsGrid"), QStringLiteral("Measurements Grid"),
                 GetMeasurementsGridFileName, QStringLiteral("Measurements grid"), false);
    addResetItem(reset, QStringLiteral("mnuiMedicalRecordsGrid"), QStringLiteral("Medical Records Grid"),
                 GetMedicalRecordsGridFileName, QStringLiteral("Medical Records grid"), false);
    addResetItem(reset, QStringLiteral("mnuiPastureRecordsGrid"), QStringLiteral("Pasture Records Grid"),
                 GetPasturesGridFileName, QStringLiteral("Pastures grid"), false);
    addResetItem(reset, QStringLiteral("mnuiRateOfGainGrid"), QStringLiteral("Rate of Gain Grid"),
                 GetRateOfGainGridFileName, QStringLiteral("Rate of Gain grid"), false);
    addResetItem(reset, QStringLiteral("mnuiTestRecordsGrid"), QStringLiteral("Test Records Grid"),
                 GetTestRecordsGridFileName, QStringLiteral("Test Records grid"), false);

    // Reports
    QMenu* reports = topMenu(QStringLiteral("Reports1"), QStringLiteral("&Reports"));
    // The Report Manager item stays disabled; the Reports button on the tool bar is disabled as
    // well.
    later(addItem(reports, QStringLiteral("mnuiReportManager"), QStringLiteral("Report &Manager...")));

    // Help
    QMenu* help = topMenu(QStringLiteral("Help1"), QStringLiteral("&Help"));
    connect(addItem(help, QStringLiteral("About1"), QStringLiteral("&About")), &QAction::triggered, this,
            &TfrmVRKMain::About1Click);
}

void TfrmVRKMain::addResetItem(QMenu* menu, const QString& name, const QString& caption,
                               std::function<QString()> layoutFile, const QString& captionText, bool tree)
{
    // The grids belong to the Livestock and Pasture screens; while a screen is closed
    // only its layout file is deleted, so it opens with the default layout next time.
    connect(addItem(menu, name, caption), &QAction::triggered, this, [layoutFile, captionText, tree] {
        // A null widget of the right type selects the tree or grid overload; only the pedigree
        // item passes true.
        if (tree)
            ResetGridSettings(static_cast<Platform::TreeList*>(nullptr), layoutFile(), captionText);
        else
            ResetGridSettings(static_cast<Platform::DataGrid*>(nullptr), layoutFile(), captionText);
    });
}

void TfrmVRKMain::CreateToolBar()
{
    tbMainToolBar = addToolBar(QStringLiteral("Main"));
    tbMainToolBar->setObjectName(QStringLiteral("tbMainToolBar"));
    tbMainToolBar->setMovable(false);
    // A fixed 35-pixel bar; FormCreate later gives every button 25 pixels.
    tbMainToolBar->setFixedHeight(35);
    tbMainToolBar->setIconSize(QSize(16, 16));
    tbMainToolBar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);

    // An empty caption makes an icon-only button, as for the calculator.
    auto button = [this](const QString& name, const QString& caption, const QString& hint, QStyle::StandardPixmap icon) {
        auto* b = new QToolButton(tbMainToolBar);
        b->setObjectName(name);
        b->setText(caption);
        b->setToolTip(hint);
        b->setStatusTip(hint);
        b->setIcon(style()->standardIcon(icon));
        b->setAutoRaise(true);
        b->setToolButtonStyle(caption.isEmpty() ? Qt::ToolButtonIconOnly : Qt::ToolButtonTextBesideIcon);
        tbMainToolBar->addWidget(b);
        return b;
    };
    sbExit = button(QStringLiteral("sbExit"), QStringLiteral("Exit"), QStringLiteral("Exit the Pastorin"),
                    QStyle::SP_DialogCloseButton);
    connect(sbExit, &QToolButton::clicked, this, &TfrmVRKMain::Exit1Click);
    tbMainToolBar->addSeparator();
    sbReports = button(QStringLiteral("sbReports"), QStringLiteral("Reports"), QStringLiteral("Open the Report Manager"),
                       QStyle::SP_FileDialogDetailedView);
    sbViews = button(QStringLiteral("sbViews"), QStringLiteral("Views"), QStringLiteral("View Summary Information"),
                     QStyle::SP_FileDialogInfoView);
    spLivestock = button(QStringLiteral("spLivestock"), QStringLiteral("Livestock"),
                         QStringLiteral("View/Edit Livestock Data"), QStyle::SP_FileDialogListView);
    spPasture = button(QStringLiteral("spPasture"), QStringLiteral("Pastures"), QStringLiteral("View/Edit Pasture Data"),
                       QStyle::SP_DirHomeIcon);
    // Views, Livestock and Pastures act as one exclusive group, with Livestock checked at start.
    auto* group = new QButtonGroup(this);
    group->setObjectName(QStringLiteral("GroupIndex1"));
    group->setExclusive(true);
    for (QToolButton* b : {sbViews, spLivestock, spPasture}) {
        b->setCheckable(true);
        group->addButton(b);
    }
    spLivestock->setChecked(true);
    // The screens these buttons switch to are not in the program yet.
    for (QToolButton* b : {sbReports, sbViews, spLivestock, spPasture})
        b->setEnabled(false);
    // The calculator button is the only button that stays enabled besides Exit.
    sbCalculator = button(QStringLiteral("sbCalculator"), QString(), QStringLiteral("Open the Calculator"),
                          QStyle::SP_ComputerIcon);
    connect(sbCalculator, &QToolButton::clicked, this, &TfrmVRKMain::sbCalculatorClick);
    tbMainToolBar->addSeparator();
    Label1 = new QLabel(QStringLiteral("Database:"), tbMainToolBar);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setContentsMargins(4, 0, 4, 0);
    tbMainToolBar->addWidget(Label1);
    tbMainToolBar->addSeparator();
    // 150 pixels wide in the tool bar, after the "Database:" label.
    dbcDatabaseName = new TDatabaseCombo(tbMainToolBar);
    dbcDatabaseName->setObjectName(QStringLiteral("dbcDatabaseName"));
    dbcDatabaseName->setFixedWidth(150);
    tbMainToolBar->addWidget(dbcDatabaseName);
    // dropDown records the shown text and closeUp acts on a choice; together they decide whether a
    // new database is opened.
    connect(dbcDatabaseName, &TDatabaseCombo::dropDown, this, &TfrmVRKMain::dbcDatabaseNameDropDown);
    connect(dbcDatabaseName, &TDatabaseCombo::closeUp, this, &TfrmVRKMain::dbcDatabaseNameCloseUp);
}

void TfrmVRKMain::FormCreate()
{
    try {
        SetHintTimes();
        // The settings must be loaded before the font dialog and the fast-inserts item take their
        // values.
        LoadSettings();
        FontDialog->setCurrentFont(
            Platform::toQFont(SavedSettings.GridFontName, SavedSettings.GridFontSize, SavedSettings.GridFontStyle));
        FontDialog->setColor(Platform::toQColor(SavedSettings.GridFontColor));
        // The splash is shown after the settings are read and stays through the rest of set-up
        // until the event loop deletes it.
        ShowSplashScreen();
        menuItem(QStringLiteral("mnuiFastInserts"))->setChecked(SavedSettings.FastInserts);
        // The normal geometry is set while the window is not maximized, so a later restore returns
        // to 640 by 450; only then is the window maximized.
        setWindowState(Qt::WindowNoState);
        setGeometry(0, 0, 640, 450);
        setWindowState(Qt::WindowMaximized);
        // Every tool button gets the same height, 25 pixels inside the 35-pixel bar.
        for (QToolButton* b : tbMainToolBar->findChildren<QToolButton*>())
            b->setFixedHeight(25);
    } catch (const std::exception& e) {
        // Only std::exception is caught here; the splash is dropped below either way.
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("TfrmVRKMain.FormCreate"), false);
    }
    // The splash goes once the window's set-up is done; it is freed when the loop runs.
    if (TfrmAbout* splash = frmAbout) {
        // The global is cleared first so ShowAboutForm will not reuse a form that is about to be
        // deleted.
        frmAbout = nullptr;
        splash->deleteLater();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        AdviseOnScreenResolution(screen->size());
}

bool TfrmVRKMain::ResolutionAdviceDue(const QSize& screen)
{
    // True only when both sides are small: 640 by 480 gives true, while 1024 by 480 gives false.
    return screen.width() < 800 && screen.height() < 600;
}

QString TfrmVRKMain::ResolutionAdviceText()
{
    return QStringList{
        QStringLiteral("This program is best viewed with a screen resolution of 800 by 600 pixels."),
        QString(),
        QStringLiteral("To change your display settings do the following:"),
        QString(),
        QStringLiteral("1. close all your programs"),
        QStringLiteral("2. press the Windows Start button "),
        QStringLiteral("3. on the Settings menu, click on the Control Panel item"),
        QStringLiteral("4. double click on the Display icon in the Control Panel"),
        QStringLiteral("5. click on the Settings tab in the Display Properties window"),
        QStringLiteral("6. in the Screen Area box, move the slider until the caption below says: 800 by 600 pixels"),
        QStringLiteral("7. press the OK button."),
    }.join(CRLF);
}

void TfrmVRKMain::AdviseOnScreenResolution(const QSize& screen)
{
    // Nothing is shown on a screen that fails the test above.
    if (ResolutionAdviceDue(screen))
        Platform::showRememberedMessage(QStringLiteral("mbVRKMainFormScreenRes"), Platform::MessageKind::Information,
                                        ResolutionAdviceText(), QStringLiteral("Information"));
}

// ---- the data step and shut-down ------------------------------------------------------

bool TfrmVRKMain::StartUp()
{
    // The combo is filled and set to the saved description only after the data step succeeds;
    // after a failure it stays empty.
    const bool ok = InitializeData();
    if (ok) {
        FillDatabaseCombo();
        // SetComboText also records the text, so choosing the open database again changes nothing.
        SetComboText(SavedSettings.DatabaseDescription);
    }
    return ok;
}

bool TfrmVRKMain::InitializeData()
{
    // Each failing step shows its message and returns false, and the later steps do not run.
    try {
        // A module that cannot be made leaves none behind: every command tests for them.
        try {
            // The livestock module is made first and the list module second; ShutDown frees them
            // in reverse order.
            m_livestock = std::make_unique<TDM_Livestock>();
            m_lists = std::make_unique<TDM_VRKLists>();
        } catch (const std::exception& e) {
            ShowError(QString::fromUtf8(e.what()), QStringLiteral("InitializeData"), false);
            // Reset in reverse order of creation, so a half-made pair leaves neither module
            // behind.
            m_lists.reset();
            m_livestock.reset();
            return false;
        }
        // The herd store is connected at the saved folder, then upgraded, then its tables are
        // opened; the upgrade needs the connection and must come before the tables open.
        if (!ConnectDatabase(*DM_Livestock->dbLivestock, SavedSettings.DatabasePath)) {
            ShowError(QStringLiteral("Error: cannot initialize the database."), QStringLiteral("InitializeData"), true);
            return false;
        }
        if (!RunUpgradeDatabase(SavedSettings.DatabaseDescription, SavedSettings.DatabasePath, true)) {
            ShowError(QStringLiteral("Error: cannot update the database."), QStringLiteral("InitializeData"), true);
            return false;
        }
        if (!DM_Livestock->OpenDatabaseTables()) {
            ShowError(QStringLiteral("Error: cannot load the data."), QStringLiteral("InitializeData"), true);
            return false;
        }
        // The first animal is selected only when a livestock screen is registered.
        if (LivestockScreenHooks* screen = LivestockScreen())
            screen->GotoFirstAnimal();
        // Page refresh is allowed again only once the data is open.
        SuspendPageRefresh = false;
        return true;
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("InitializeData"), false);
        return false;
    }
}

void TfrmVRKMain::closeEvent(QCloseEvent* event)
{
    // Pending edits are posted before the window goes; the close is accepted even if posting
    // fails.
    FormClose();
    event->accept();
}

void TfrmVRKMain::FormClose()
{
    // Without a data module there is nothing to post.
    if (DM_Livestock)
        PostLivestockTables();
}

void TfrmVRKMain::ShutDown()
{
    // This guard keeps the modules from being freed twice when ShutDown is called before the
    // destructor.
    if (m_shutDown)
        return;
    m_shutDown = true;
    // Deleting the About or splash form runs its destructor, which clears frmAbout.
    if (frmAbout)
        delete frmAbout;
    // The list module was made last and goes first; the herd module saves the
    // settings and closes the herd database as it goes.
    m_lists.reset();
    m_livestock.reset();
}

bool TfrmVRKMain::PostLivestockTables()
{
    // False when there is no module or when posting fails; Save and Backup stop on false.
    return DM_Livestock && PostTables(DM_Livestock, 0);
}

// ---- the combo ------------------------------------------------------------------------

void TfrmVRKMain::FillDatabaseCombo()
{
    // The descriptions are sorted case-insensitively, and signals are blocked so clearing and
    // refilling the combo call none of its handlers.
    QStringList items;
    if (DM_Livestock)
        FillDatabaseList(items);
    items.sort(Qt::CaseInsensitive);
    const QSignalBlocker block(dbcDatabaseName);
    dbcDatabaseName->clear();
    dbcDatabaseName->addItems(items);
}

void TfrmVRKMain::SetComboText(const QString& text)
{
    const QSignalBlocker block(dbcDatabaseName);
    // MatchFixedString compares without regard to case, so "herd a" selects "Herd A"; the edit
    // text is then set to the text as given, listed or not.
    const int index = dbcDatabaseName->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        dbcDatabaseName->setCurrentIndex(index);
    dbcDatabaseName->setEditText(text);
    // FDropDownText becomes the text the combo shows, which closeUp compares a new choice against.
    FDropDownText = text;
}

void TfrmVRKMain::dbcDatabaseNameDropDown()
{
    // Typed text is not what was there before: keep the text the combo last showed.
    if (!dbcDatabaseName->lineEdit() || !dbcDatabaseName->lineEdit()->isModified())
        FDropDownText = dbcDatabaseName->currentText();
}

void TfrmVRKMain::dbcDatabaseNameCloseUp(bool chosen)
{
    const QString text = dbcDatabaseName->currentText();
    // Nothing happens unless a choice was made and its text differs from the recorded one;
    // choosing the open database again is ignored.
    if (!chosen || text == FDropDownText)
        return;
    if (dbcDatabaseName->lineEdit())
        dbcDatabaseName->lineEdit()->setModified(false);
    if (!DM_Livestock) {
        // Without the data module the combo goes back to the previous text.
        SetComboText(FDropDownText);
        return;
    }
    try {
        Platform::TableStore::Table* databases = DM_Livestock->tblDatabases;
        if (!databases->isActive()) {
            // The databases table lives in the common store, which is connected if needed. A
            // failed connect shows its message, open is still tried, and a throw ends in the catch
            // below.
            if (!DM_Livestock->dbCommon->isOpen() && !ConnectDatabase(*DM_Livestock->dbCommon, GetCommonFolder()))
                ShowError(QStringLiteral("Error: cannot initialize the common database."),
                          QStringLiteral("dbcDatabaseNameCloseUp"), true);
            databases->open();
        }
        QString description;
        QString path;
        // Looked up by description without regard to case; unlisted text leaves both values empty.
        if (databases->locate(QStringLiteral("Description"), text, Platform::TableStore::LocateOption::CaseInsensitive)) {
            description = databases->fieldByName(QStringLiteral("Description")).asString();
            path = databases->fieldByName(QStringLiteral("Database Path")).asString();
        }
        // Not listed: empty description and path let the Open Database dialog ask.
        const QString previous = FDropDownText;
        // On success the list is refilled and the combo set to the description; on failure the
        // combo returns to the text shown before the choice.
        if (OpenHerdDatabase(description, path)) {
            FillDatabaseCombo();
            SetComboText(description);
        } else {
            SetComboText(previous);
        }
    } catch (const std::exception& e) {
        ShowError(QString::fromUtf8(e.what()), QStringLiteral("dbcDatabaseNameCloseUp"), false);
        // After an exception the combo returns to the recorded text.
        SetComboText(FDropDownText);
    }
}

// ---- commands -------------------------------------------------------------------------

void TfrmVRKMain::Exit1Click()
{
    close();
}

void TfrmVRKMain::About1Click()
{
    ShowAboutForm();
}

void TfrmVRKMain::sbCalculatorClick()
{
    // Modal; the dialog is a local and is freed on return.
    Platform::CalculatorDialog RxCalculator(this);
    RxCalculator.setObjectName(QStringLiteral("RxCalculator"));
    RxCalculator.exec();
}

void TfrmVRKMain::mnuiSaveClick()
{
    // The list tables are posted only after the livestock tables were posted.
    if (PostLivestockTables() && DM_VRKLists)
        PostTables(DM_VRKLists, 0);
}

void TfrmVRKMain::pmnuiUpdateMostRecentWeightsForAllAnimalsClick()
{
    // Runs only when the module and its temporary livestock table both exist.
    if (DM_Livestock && DM_Livestock->tblLivestockDataTemp)
        UpdateAllMostRecentWeights(*DM_Livestock->tblLivestockDataTemp);
}

void TfrmVRKMain::mnuiSetGridFontClick()
{
    // The font is stored only when the dialog returns OK.
    if (FontDialogExecute(*FontDialog))
        ApplyGridFont();
}

void TfrmVRKMain::FontDialogApply()
{
    ApplyGridFont();
}

void TfrmVRKMain::ApplyGridFont()
{
    const QFont font = FontDialog->currentFont();
    TGridFont grid;
    grid.Name = font.family();
    // A font with only a pixel size reports a pointSize of -1, so the size falls back to 8.
    grid.Size = font.pointSize() > 0 ? font.pointSize() : 8;
    grid.Color = Platform::fromQColor(FontDialog->color());
    grid.Style = Platform::fontStyles(font);
    StoreGridFont(grid);
    // The Livestock, Pasture and Views screens take the font when they are open; none
    // of them is in the program yet, and each reads the stored font when it opens.
}

void TfrmVRKMain::mnuiFastInsertsClick()
{
    QAction* item = menuItem(QStringLiteral("mnuiFastInserts"));
    // The setting follows the check state that the click has just toggled.
    SavedSettings.FastInserts = item->isChecked();
    if (SavedSettings.FastInserts)
        Platform::messages().showInformation(
            QStringLiteral("Fast Inserts mode is now enabled.") + CRLF + CRLF
            + QStringLiteral("Note: The Grid View and Pedigree navigators will become blank when a record is in insert "
                             "mode (after pressing the New button) however the data will reappear once the record is "
                             "saved or you move the mouse overtop of the navigators."));
    else
        Platform::messages().showInformation(QStringLiteral("Fast Inserts mode is now disabled."));
}

void TfrmVRKMain::ViewTextFile(const QString& path, const QString& failureText, const QString& missingText)
{
    // A missing file gets an information message with missingText; a file that exists but cannot
    // be opened gets failureText as an error.
    if (!QFileInfo::exists(path)) {
        Platform::messages().showInformation(missingText);
        return;
    }
    if (!Platform::openTextFile(path))
        ShowError(failureText, QStringLiteral("TfrmVRKMain.ViewTextFile"), true);
}

void TfrmVRKMain::mnuiBackupDatabaseClick()
{
    if (!DM_Livestock)
        return;
    // The save dialog starts in the backup folder; an empty name means Cancel, and nothing is
    // closed.
    const QString chosen = SaveDialogExecute(GetBackupFolder());
    if (chosen.isEmpty())
        return;
    // Copied before the herd database is closed, so the same database is reopened afterwards.
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    const QFileInfo info(chosen);
    const QString destFolder = QDir::toNativeSeparators(info.absolutePath());
    QString name = info.fileName();
    // "Herd.ZIP" is already an archive name; "Herd.zip.old" is not.
    if (!name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name += QStringLiteral(".zip");
    // For example, the folder Backup and the name Herd give Backup plus a separator plus Herd.zip.
    const QString target = AddBackslash(destFolder) + name;
    // An existing file is removed only after Yes; No, or a failed removal, ends the command while
    // the database is still open.
    if (QFileInfo::exists(target)) {
        if (!Platform::messages().askYesNo(QStringLiteral("The file: ") + target + QStringLiteral(" already exits.") + CRLF
                                           + CRLF + QStringLiteral("Do you want to overwrite this file?"))) {
            Platform::messages().showInformation(QStringLiteral("Backup was cancelled as requested."));
            return;
        }
        if (!QFile::remove(target)) {
            ShowError(QStringLiteral("Error: cannot overwrite the file: ") + target + CRLF + CRLF
                          + QStringLiteral("Please try again with a different file name."),
                      QStringLiteral("mnuiBackupDatabaseClick"), true);
            return;
        }
    }
    // Pending edits are posted while the database is open; on failure nothing is closed.
    if (!PostLivestockTables()) {
        ShowError(QStringLiteral("Error: cannot save the changes before the database is backed up."),
                  QStringLiteral("mnuiBackupDatabaseClick"), true);
        return;
    }
    {
        Platform::WaitCursor wait;
        // The herd database is closed for the backup and reopened below, whatever the result;
        // written receives the archive path shown in the message.
        CloseHerdDatabase();
        QString written;
        if (BackupHerdDatabase(description, folder, destFolder, name, written) == BackupDone)
            Platform::messages().showInformation(
                QStringLiteral("The current database was successfully backed up to the following file: ") + CRLF + written);
        else
            Platform::messages().showError(QStringLiteral("Cannot backup the current database due to errors.") + CRLF
                                           + QStringLiteral("Please re-start your computer and try again."));
    }
    // The combo is set only when the reopen succeeds; otherwise an error is shown.
    if (!OpenHerdDatabase(description, folder))
        ShowError(QStringLiteral("Error: cannot re-open the current database.") + CRLF
                      + QStringLiteral("Please contact Tolvane Development for support."),
                  QStringLiteral("mnuiBackupDatabaseClick"), true);
    else
        SetComboText(description);
}

void TfrmVRKMain::mnuiRestoreDatabaseClick()
{
    if (!DM_Livestock)
        return;
    if (!Platform::messages().askYesNo(
            QStringLiteral("Are you sure you want to OVERWRITE an existing database with a previous one?")))
        return;
    const QString file = OpenDialogExecute(GetBackupFolder());
    // Cancel, or a file that no longer exists, ends the command without a message.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return;
    // Starts as failed, so only RestoreHerdDatabase's result can change the outcome.
    int result = RestoreFailed;
    {
        Platform::WaitCursor wait;
        result = RestoreHerdDatabase(file);
    }
    // Any value other than done or cancelled is reported as an error.
    switch (result) {
    case RestoreDone:
        Platform::messages().showInformation(QStringLiteral("Database was successfully restored."));
        break;
    case RestoreCancelled:
        Platform::messages().showInformation(QStringLiteral("Restoring the selected database was cancelled."));
        break;
    default:
        Platform::messages().showError(QStringLiteral("Cannot restore the selected database due to errors.") + CRLF
                                       + QStringLiteral("Please re-start your computer and try again."));
        break;
    }
    // A restore may add a database to the list and opens the restored one.
    FillDatabaseCombo();
    SetComboText(SavedSettings.DatabaseDescription);
}

void TfrmVRKMain::mnuiOptimizeDatabaseClick()
{
    if (!DM_Livestock)
        return;
    if (!Platform::messages().askYesNo(QStringLiteral("Optimizing the current database could take several minutes.")
                                       + CRLF + QStringLiteral("Do you want to do it now?")))
        return;
    // Copied before the herd database is closed, so the same database is reopened afterwards.
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    const QString common = GetCommonFolder();
    bool failed = false;
    {
        Platform::WaitCursor wait;
        CloseHerdDatabase();
        // The message depends on the herd store's result alone; the common store's result below is
        // not kept.
        failed = OptimizeDatabaseTables(folder) != OptimizeDone;
        // The common tables (the database list, the report list) are closed while their
        // store is packed, and connected again for the reopening below.
        DM_Livestock->dbCommon->close();
        OptimizeDatabaseTables(common);
        ConnectDatabase(*DM_Livestock->dbCommon, common);
        // The temporary tables are made inactive and the local tables updated before the local
        // store is connected again.
        DM_Livestock->SetTempTablesActive(false);
        UpdateLocalTables();
        ConnectDatabase(*DM_Livestock->dbLocal, GetLocalFolder());
    }
    if (failed)
        Platform::messages().showWarning(QStringLiteral("Errors occurred during the optimization process.") + CRLF
                                         + QStringLiteral("Please contact Tolvane Development for support."));
    else
        Platform::messages().showInformation(QStringLiteral("Successfully optimized the current database."));
    // If the reopen fails, the combo keeps its text and no message is shown here.
    if (OpenHerdDatabase(description, folder))
        SetComboText(description);
}
