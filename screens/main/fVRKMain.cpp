#include "screens/main/fVRKMain.h"
#include "ui_fVRKMain.h"

#include "screens/about/fAbout.h"
#include "screens/copylists/fCopyLists.h"
#include "screens/databases/fDatabaseListEditor.h"
#include "screens/databases/fSelectDatabase.h"
#include "screens/databases/pDatabaseList.h"
#include "screens/main/DatabaseCombo.h"
#include "screens/main/pMainCommands.h"
#include "screens/movecopy/fMoveAnimalsToAnotherDatabase.h"
#include "screens/reports/fReportManager.h"

#include "calculations/dViews.h"
#include "calculations/pPastureHeadCounts.h"
#include "components/pDevExpress.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pEngineCheck.h"
#include "database/pHerdDatabase.h"
#include "database/pLivestockScreenHooks.h"
#include "database/pMostRecentWeights.h"
#include "database/pOpenDataSets.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"
#include "screens/lists/fListEditor.h"
#include "screens/livestock/LivestockCalculations.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/pasture/fPastureRecords.h"
#include "screens/views/fViews.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/CalculatorDialog.h"
#include "platform/dataaware/FontDialog.h"
#include "platform/tablestore/TableStore.h"
#include "platform/widgets/CommandIcons.h"
#include "platform/widgets/FontAndColor.h"
#include "platform/widgets/HintTimes.h"

#include <QActionGroup>
#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QScreen>
#include <QToolButton>

#include <functional>
#include <vector>

TfrmVRKMain* frmVRKMain = nullptr;

// The Livestock, Pasture and Views screens: the toolbar button of the group and the
// Edit menu item that bring each to the front, and the operation that shows it in the
// MDI area. A screen's library puts its Show function here (and screens/main links
// it); until then its button and item stay disabled.
struct MdiScreenCommand {
    const char* button;
    const char* menuItem; // nullptr: toolbar only
    bool (*show)(QMdiArea* area);
};

namespace {

const MdiScreenCommand kMdiScreens[] = {
    {"spLivestock", "mnuiLivestockData", ShowLivestockScreen},
    {"spPasture", "mnuiPastureData", ShowPastureScreen},
    {"sbViews", nullptr, ShowViewsScreen},
    {nullptr, nullptr, nullptr},
};

} // namespace

namespace {

// The one-line input box the herd database asks through (a restore without a description).
class TInputQueryBox : public InputQueryHook {
public:
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        bool ok = false;
        const QString text =
            QInputDialog::getText(QApplication::activeWindow(), title, prompt, QLineEdit::Normal, value, &ok);
        if (ok)
            value = text;
        return ok;
    }
};
TInputQueryBox g_inputQueryBox;

// Hints show after 10 ms and stay up for 20 s.
void SetHintTimes()
{
    Platform::setHintTimes(10, 20000);
}

// The commands that work on the data of an open herd database.
const char* const kNeedDatabase[] = {
    "mnuiExportToMicrosoftExcel",
    "mnuiExportToTextcsv",
    "mnuiExportToTextTab",
    "mnuiExportToHTML",
    "mnuiPreviewGrid",
    "mnuiPreviewPedigree",
    "mnuiGridViewPageSetup",
    "mnuiGridReportDesigner",
    "mnuiLivestockData",
    "mnuiPastureData",
    "pmnuiRecalculateAdjustedWeightsAll",
    "pmnuiRecalculateAverageDailyGainAll",
    "pmnuiReCalculateAdjustedWtsforallanimals",
    "pmnuiUpdateMostRecentWeightsForAllAnimals",
    "pmnuiCopyWeightsFromVitalStats",
    "pmnuiCopyWeightsFromVitalStatsForAllAnimals",
    "mnuiSave",
    "mnuiLists",
    "mnuiFindFirst",
    "mnuiFindNext",
    "mnuiViewAdjustedWeightMessages",
    "mnuiViewADGMessages",
    "mnuiWeaningWeightRatioMessages",
    "mnuiMostRecentWeights",
    "mnuiViewRefresh",
    "mnuiBackupDatabase",
    "mnuiCopyAnimalsToAnotherDatabase",
    "mnuiMoveAnimalsToAnotherDatabase",
    "mnuiCopyLists",
    "mnuiOptimizeDatabase",
    "mnuiReportManager",
    "sbReports",
    "sbViews",
    "spLivestock",
    "spPasture",
};

// Runs a wizard that may close the herd's datasets on its way (the move wizard's backup,
// the upgrade of the database it writes to): what was open before is open after, and
// the Pasture screen shows the herd again, whichever screen is in front.
void RunWizard(const std::function<void()>& wizard)
{
    std::vector<Platform::TableStore::DataSet*> open;
    for (TDataModule* module : {static_cast<TDataModule*>(DM_Livestock), static_cast<TDataModule*>(DM_VRKLists),
                                static_cast<TDataModule*>(DM_Views)}) {
        const std::vector<Platform::TableStore::DataSet*> more = OpenDataSets(module);
        open.insert(open.end(), more.begin(), more.end());
    }
    wizard();
    ReopenDataSets(open);
    RefreshPastureScreen();
}

} // namespace

// ---- creation -------------------------------------------------------------------------

TfrmVRKMain::TfrmVRKMain(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::TfrmVRKMain>())
{
    ui->setupUi(this);
    frmVRKMain = this;

    // Nothing can be kept without a writable program folder: say so once and end.
    if (const QString problem = ProgramFolderProblem(GetApplicationFolder()); !problem.isEmpty()) {
        m_cannotStart = true;
        Platform::messages().showError(problem);
        return;
    }
    // The engine is checked while the window's parts are made, before anything else.
    const TableEngineReport engine = CheckTableEngine();
    if (!engine.ok) {
        m_cannotStart = true;
        Platform::messages().showError(TableEngineMissingMessage(GetApplicationFolder(), engine.failure));
        return;
    }
    if (!InputQuery())
        SetInputQuery(&g_inputQueryBox);
    InstallSelectDatabaseDialog();

    // The toolbar's combo and its label cannot be laid out in a form's toolbar.
    auto* label = new QLabel(tr("Database:"), ui->tbMainToolBar);
    label->setObjectName(QStringLiteral("Label1"));
    label->setContentsMargins(4, 0, 4, 0);
    ui->tbMainToolBar->addWidget(label);
    ui->tbMainToolBar->addSeparator();
    dbcDatabaseName = new TDatabaseCombo(ui->tbMainToolBar);
    dbcDatabaseName->setObjectName(QStringLiteral("dbcDatabaseName"));
    dbcDatabaseName->setFixedWidth(150);
    ui->tbMainToolBar->addWidget(dbcDatabaseName);
    // The toolbar's buttons go by their commands' names.
    for (QAction* action : ui->tbMainToolBar->actions())
        if (auto* button = qobject_cast<QToolButton*>(ui->tbMainToolBar->widgetForAction(action)))
            button->setObjectName(action->objectName());
    // A sub-menu's item goes by the sub-menu's name.
    for (QMenu* menu : ui->mmVRKMainMenu->findChildren<QMenu*>())
        menu->menuAction()->setObjectName(menu->objectName());
    auto* group = new QActionGroup(this);
    group->setObjectName(QStringLiteral("GroupIndex1"));
    for (QAction* action : {ui->sbViews, ui->spLivestock, ui->spPasture})
        group->addAction(action);

    ui->MDIClient->setBackground(palette().brush(QPalette::Dark));
    FontDialog = new Platform::FontDialog(this);
    FontDialog->setObjectName(QStringLiteral("FontDialog"));
    FontDialog->setSizeRange(8, 20);

    SetIcons();
    ConnectCommands();
    FormCreate();
    UpdateCommandStates();
}

TfrmVRKMain::~TfrmVRKMain()
{
    ShutDown();
    UninstallSelectDatabaseDialog();
    if (InputQuery() == &g_inputQueryBox)
        SetInputQuery(nullptr);
    if (frmVRKMain == this)
        frmVRKMain = nullptr;
}

QAction* TfrmVRKMain::item(const char* name) const
{
    return findChild<QAction*>(QLatin1String(name));
}

QMdiArea* TfrmVRKMain::mdiArea() const
{
    return ui->MDIClient;
}

// The pictures of the herd screens' commands (commandicons.qrc) are registered by hand,
// as the resources of every static library are (outside any namespace).
static void initScreenCommandIcons()
{
    static const bool done = [] {
        Q_INIT_RESOURCE(commandicons);
        return true;
    }();
    (void)done;
}

void TfrmVRKMain::SetIcons()
{
    using Platform::CommandRole;
    setWindowIcon(Platform::programIcon());
    const std::pair<QAction*, CommandRole> icons[] = {
        {ui->sbExit, CommandRole::Exit},       {ui->Exit1, CommandRole::Exit},
        {ui->sbReports, CommandRole::Reports}, {ui->mnuiReportManager, CommandRole::Reports},
        {ui->sbViews, CommandRole::Views},     {ui->sbCalculator, CommandRole::Calculator},
        {ui->About1, CommandRole::About},
    };
    for (const auto& [action, role] : icons)
        action->setIcon(Platform::commandIcon(role));
    // The desktop's icon themes have no names for the herd screens: always our pictures.
    initScreenCommandIcons();
    const QIcon livestock = Platform::commandIcon("", QStringLiteral(":/main/livestock.png"));
    const QIcon pasture = Platform::commandIcon("", QStringLiteral(":/main/pasture.png"));
    for (QAction* action : {ui->spLivestock, ui->mnuiLivestockData})
        action->setIcon(livestock);
    for (QAction* action : {ui->spPasture, ui->mnuiPastureData})
        action->setIcon(pasture);
}

template <typename Slot>
void TfrmVRKMain::wire(QAction* action, Slot slot)
{
    connect(action, &QAction::triggered, this, slot);
    m_wired.append(action);
}

void TfrmVRKMain::ConnectCommands()
{
    wire(ui->Exit1, &TfrmVRKMain::Exit1Click);
    wire(ui->sbExit, &TfrmVRKMain::Exit1Click);
    wire(ui->About1, &TfrmVRKMain::About1Click);
    wire(ui->sbCalculator, &TfrmVRKMain::sbCalculatorClick);
    wire(ui->mnuiSave, &TfrmVRKMain::mnuiSaveClick);
    wire(ui->pmnuiUpdateMostRecentWeightsForAllAnimals, &TfrmVRKMain::pmnuiUpdateMostRecentWeightsForAllAnimalsClick);
    // The Livestock screen's items of the same names run them (nothing without the screen).
    for (const char* name : {"pmnuiRecalculateAdjustedWeightsAll", "pmnuiRecalculateAverageDailyGainAll",
                             "pmnuiReCalculateAdjustedWtsforallanimals", "pmnuiCopyWeightsFromVitalStats",
                             "pmnuiCopyWeightsFromVitalStatsForAllAnimals"})
        wire(item(name), [itemName = QString::fromLatin1(name)] { ClickLivestockCalculation(itemName); });
    wire(ui->mnuiBackupDatabase, &TfrmVRKMain::mnuiBackupDatabaseClick);
    wire(ui->mnuiRestoreDatabase, &TfrmVRKMain::mnuiRestoreDatabaseClick);
    wire(ui->mnuiOptimizeDatabase, &TfrmVRKMain::mnuiOptimizeDatabaseClick);
    wire(ui->mnuiSetGridFont, &TfrmVRKMain::mnuiSetGridFontClick);
    wire(ui->mnuiFastInserts, &TfrmVRKMain::mnuiFastInsertsClick);
    connect(FontDialog, &Platform::FontDialog::applied, this, &TfrmVRKMain::FontDialogApply);
    for (const ViewFileItem& file : ViewFileItems())
        wire(item(file.menuItem), [&file] { ViewTextFile(file); });
    for (const GridResetItem& reset : GridResetItems())
        wire(item(reset.menuItem), [&reset] { ResetGridLayout(reset); });
    wire(ui->mnuiLists, [] { ShowListEditor(GetDatabaseFolder(), QString()); });
    wire(ui->mnuiNewDatabase, [this] {
        if (Platform::messages().askYesNo(NewDatabaseQuestion())) {
            CreateNewDatabase(false);
            RefreshDatabaseCombo();
        }
    });
    for (QAction* databaseList : {ui->mnuiOpenDatabase, ui->mnuiEditDatabases})
        wire(databaseList, [this] {
            ResetLivestockScreenPage();
            ShowDatabaseListEditor();
            RefreshDatabaseCombo();
        });
    for (QAction* transfer : {ui->mnuiCopyAnimalsToAnotherDatabase, ui->mnuiMoveAnimalsToAnotherDatabase})
        wire(transfer, [this, transfer] {
            RunWizard([&] { ShowMoveAnimalsWizard(transfer == ui->mnuiMoveAnimalsToAnotherDatabase); });
            // Moved animals are gone from the herd's tables, and the destination may be new.
            if (DM_Livestock)
                RefreshTables(DM_Livestock, 0);
            if (LivestockScreenHooks* screen = LivestockScreen())
                screen->GotoFirstAnimal();
            CollapseLivestockTree();
            RefreshDatabaseCombo();
        });
    wire(ui->mnuiFindFirst, [this] { FindRecord(true); });
    wire(ui->mnuiFindNext, [this] { FindRecord(false); });
    const std::pair<QAction*, GridExportKind> exports[] = {
        {ui->mnuiExportToMicrosoftExcel, GridExportKind::Excel},
        {ui->mnuiExportToTextcsv, GridExportKind::CSV},
        {ui->mnuiExportToTextTab, GridExportKind::Text},
        {ui->mnuiExportToHTML, GridExportKind::HTML},
    };
    for (const auto& [action, kind] : exports)
        wire(action, [kind] { ExportLivestockGridView(kind); });
    wire(ui->mnuiPreviewGrid, [] { PreviewLivestockGridView(); });
    wire(ui->mnuiPreviewPedigree, [] { PreviewLivestockPedigree(); });
    wire(ui->mnuiGridViewPageSetup, [] { LivestockPageSetup(); });
    wire(ui->mnuiGridReportDesigner, [] { LivestockReportDesigner(); });
    wire(ui->mnuiViewRefresh, &TfrmVRKMain::mnuiViewRefreshClick);
    wire(ui->mnuiReportManager, &TfrmVRKMain::mnuiReportManagerClick);
    wire(ui->sbReports, &TfrmVRKMain::mnuiReportManagerClick);
    wire(ui->mnuiCopyLists, [] { RunWizard([] { ShowCopyListsScreen(); }); });
    for (const MdiScreenCommand* screen = kMdiScreens; screen->button; ++screen) {
        if (!screen->show)
            continue;
        wire(item(screen->button), [this, screen] { ShowMdiScreen(*screen); });
        if (screen->menuItem)
            wire(item(screen->menuItem), [this, screen] { ShowMdiScreen(*screen); });
    }
    connect(dbcDatabaseName, &TDatabaseCombo::dropDown, this, &TfrmVRKMain::dbcDatabaseNameDropDown);
    connect(dbcDatabaseName, &TDatabaseCombo::closeUp, this, &TfrmVRKMain::dbcDatabaseNameCloseUp);

    for (const char* name : kNeedDatabase)
        m_needDatabase.append(item(name));
}

void TfrmVRKMain::UpdateCommandStates()
{
    const bool open = HerdDatabaseOpen();
    // The form's own commands only: the screens in the MDI area keep theirs.
    for (QAction* action : findChildren<QAction*>(QString(), Qt::FindDirectChildrenOnly)) {
        if (action->menu() || action->isSeparator() || action->objectName().isEmpty())
            continue;
        action->setEnabled(m_wired.contains(action) && (open || !m_needDatabase.contains(action)));
    }
}

void TfrmVRKMain::FormCreate()
{
    try {
        SetHintTimes();
        // Read before the settings forget a folder that no longer exists.
        const Platform::IniFile settings(GetSettingsFileName());
        const QString storedFolder =
            settings.readString(QStringLiteral("Directories"), QStringLiteral("Database Path"), {});
        const QString storedDescription =
            settings.readString(QStringLiteral("Information"), QStringLiteral("Database Description"), {});
        m_missingHerdFolder = MissingHerdFolderMessage(storedDescription, storedFolder);
        LoadSettings();
        FontDialog->setCurrentFont(
            Platform::toQFont(SavedSettings.GridFontName, SavedSettings.GridFontSize, SavedSettings.GridFontStyle));
        FontDialog->setColor(Platform::toQColor(SavedSettings.GridFontColor));
        ShowSplashScreen();
        ui->mnuiFastInserts->setChecked(SavedSettings.FastInserts);
        // move() places the frame, so the title bar is on the screen when the window
        // is restored from maximized.
        setWindowState(Qt::WindowNoState);
        resize(640, 450);
        move(0, 0);
        setWindowState(Qt::WindowMaximized);
        for (QToolButton* b : ui->tbMainToolBar->findChildren<QToolButton*>())
            b->setFixedHeight(25);
    } catch (const std::exception&) {
        Platform::reportFailure("TfrmVRKMain.FormCreate", {}, false);
    }
    // The splash goes once the window's set-up is done; it is freed when the loop runs.
    if (TfrmAbout* splash = frmAbout) {
        frmAbout = nullptr;
        splash->deleteLater();
    }
    if (QScreen* screen = QGuiApplication::primaryScreen())
        AdviseOnScreenResolution(screen->size());
}

void TfrmVRKMain::AdviseOnScreenResolution(const QSize& screen)
{
    if (ResolutionAdviceDue(screen))
        Platform::showRememberedMessage(QStringLiteral("mbVRKMainFormScreenRes"), Platform::MessageKind::Information,
                                        ResolutionAdviceText(), QStringLiteral("Information"));
}

// ---- the data step and shut-down ------------------------------------------------------

bool TfrmVRKMain::StartUp()
{
    const bool ok = !m_cannotStart && InitializeData();
    if (ok) {
        RefreshDatabaseCombo();
    } else if (!m_cannotStart) {
        // No herd is loaded, but the list of herds is offered whenever it can be read: the
        // user picks one from it.
        FillDatabaseCombo();
        SetComboText(QString());
    }
    UpdateCommandStates();
    return ok;
}

bool TfrmVRKMain::InitializeData()
{
    // Said before the data module opens or creates "Main Database" in its place.
    if (!m_missingHerdFolder.isEmpty())
        Platform::messages().showWarning(m_missingHerdFolder);
    try {
        // A module that cannot be made leaves none behind: every command tests for them.
        try {
            m_livestock = std::make_unique<TDM_Livestock>();
            m_lists = std::make_unique<TDM_VRKLists>();
            m_views = std::make_unique<TDM_Views>();
        } catch (const std::exception&) {
            Platform::reportFailure("InitializeData", {}, false);
            m_views.reset();
            m_lists.reset();
            m_livestock.reset();
            return false;
        }
        // Counts a move or copy of animals was stopped before it made (its herds rolled back
        // or committed by the data module's start).
        RecountAllPastureRecordsDue();
        // A database the list does not hold has no prefix for the keys of new records. No
        // database at all is left to the connect below to report.
        if (!SavedSettings.DatabaseDescription.isEmpty() && !SavedSettings.DatabasePath.isEmpty()
            && !CheckDatabaseListed(SavedSettings.DatabaseDescription, SavedSettings.DatabasePath))
            return false;
        if (!ConnectDatabase(*DM_Livestock->dbLivestock, SavedSettings.DatabasePath)) {
            ShowError(HerdDatabaseConnectFailedMessage(), QStringLiteral("InitializeData"), true);
            return false;
        }
        if (!RunUpgradeDatabase(SavedSettings.DatabaseDescription, SavedSettings.DatabasePath, true)) {
            ShowError(HerdDatabaseUpdateFailedMessage(), QStringLiteral("InitializeData"), true);
            return false;
        }
        if (!DM_Livestock->OpenDatabaseTables()) {
            ShowError(HerdDataLoadFailedMessage(), QStringLiteral("InitializeData"), true);
            return false;
        }
        ShowLivestockScreen(ui->MDIClient);
        if (LivestockScreenHooks* screen = LivestockScreen())
            screen->GotoFirstAnimal();
        SuspendPageRefresh = false;
        return true;
    } catch (const std::exception&) {
        Platform::reportFailure("InitializeData", {}, false);
        return false;
    }
}

void TfrmVRKMain::closeEvent(QCloseEvent* event)
{
    LivestockScreenCloseQuery();
    PostPastureTables(false);
    ViewsScreenCloseQuery();
    FormClose();
    event->accept();
    // The About box and other windows of ours do not keep the program running.
    if (frmAbout)
        frmAbout->close();
    emit closed();
}

void TfrmVRKMain::FormClose()
{
    if (DM_Livestock)
        PostLivestockTables();
}

void TfrmVRKMain::ShutDown()
{
    if (m_shutDown)
        return;
    m_shutDown = true;
    if (frmAbout)
        delete frmAbout;
    // The screen's grids store their layouts while the data they show still exists.
    FreeLivestockScreen();
    FreePastureScreen();
    FreeViewsScreen();
    // The modules go in the reverse of their making; the herd module saves the
    // settings and closes the herd database as it goes.
    m_views.reset();
    m_lists.reset();
    m_livestock.reset();
}

bool TfrmVRKMain::PostLivestockTables()
{
    return DM_Livestock && PostTables(DM_Livestock, 0);
}

// ---- the combo ------------------------------------------------------------------------

void TfrmVRKMain::RefreshDatabaseCombo()
{
    FillDatabaseCombo();
    SetComboText(SavedSettings.DatabaseDescription);
    UpdateCommandStates();
    ShowLivestockScreenWhenNoneShows();
}

void TfrmVRKMain::ShowLivestockScreenWhenNoneShows()
{
    // After a start that loaded no herd, the herd opened since is shown as a good start
    // shows it: on the Livestock screen, at its first animal.
    if (!HerdDatabaseOpen() || !ui->MDIClient->subWindowList().isEmpty())
        return;
    ShowMdiScreen(kMdiScreens[0]);
    if (LivestockScreenHooks* screen = LivestockScreen())
        screen->GotoFirstAnimal();
}

void TfrmVRKMain::FillDatabaseCombo()
{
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
    const int index = dbcDatabaseName->findText(text, Qt::MatchFixedString);
    if (index >= 0)
        dbcDatabaseName->setCurrentIndex(index);
    dbcDatabaseName->setEditText(text);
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
    if (!chosen || text == FDropDownText)
        return;
    if (dbcDatabaseName->lineEdit())
        dbcDatabaseName->lineEdit()->setModified(false);
    ResetLivestockScreenPage();
    if (!DM_Livestock) {
        SetComboText(FDropDownText);
        return;
    }
    try {
        Platform::TableStore::Table* databases = DM_Livestock->tblDatabases;
        if (!databases->isActive()) {
            if (!DM_Livestock->dbCommon->isOpen() && !ConnectDatabase(*DM_Livestock->dbCommon, GetCommonFolder()))
                ShowError(CommonDatabaseFailedMessage(), QStringLiteral("dbcDatabaseNameCloseUp"), true);
            databases->open();
        }
        QString description;
        QString path;
        if (databases->locate(QStringLiteral("Description"), text,
                              Platform::TableStore::LocateOption::CaseInsensitive)) {
            description = databases->fieldByName(QStringLiteral("Description")).asString();
            path = databases->fieldByName(QStringLiteral("Database Path")).asString();
        }
        // Not listed: empty description and path let the Open Database dialog ask.
        const QString previous = FDropDownText;
        if (OpenHerdDatabase(description, path))
            RefreshDatabaseCombo();
        else
            SetComboText(previous);
    } catch (const std::exception&) {
        Platform::reportFailure("dbcDatabaseNameCloseUp", {}, false);
        SetComboText(FDropDownText);
    }
    UpdateCommandStates();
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
    Platform::CalculatorDialog RxCalculator(this);
    RxCalculator.setObjectName(QStringLiteral("RxCalculator"));
    RxCalculator.exec();
}

void TfrmVRKMain::mnuiSaveClick()
{
    // PostTables tells its own failure; nothing follows the save.
    if (PostLivestockTables() && DM_VRKLists)
        static_cast<void>(PostTables(DM_VRKLists, 0));
}

void TfrmVRKMain::pmnuiUpdateMostRecentWeightsForAllAnimalsClick()
{
    if (HerdDatabaseOpen() && DM_Livestock->tblLivestockDataTemp)
        UpdateAllMostRecentWeights(*DM_Livestock->tblLivestockDataTemp);
}

void TfrmVRKMain::mnuiBackupDatabaseClick()
{
    BackupCurrentDatabase();
    RefreshDatabaseCombo();
}

void TfrmVRKMain::mnuiRestoreDatabaseClick()
{
    // A restore may add a database to the list and opens the restored one.
    if (RestoreDatabase() >= 0)
        RefreshDatabaseCombo();
}

void TfrmVRKMain::mnuiOptimizeDatabaseClick()
{
    if (OptimizeCurrentDatabase())
        RefreshDatabaseCombo();
}

void TfrmVRKMain::mnuiSetGridFontClick()
{
    if (FontDialog->exec() == QDialog::Accepted)
        FontDialogApply();
}

void TfrmVRKMain::FontDialogApply()
{
    StoreGridFont(GridFontOf(FontDialog->currentFont(), FontDialog->color()));
    // The Livestock, Pasture and Views screens apply the stored font to their grids
    // when they open; while one is open it is told here.
    ApplyLivestockGridFonts();
    ApplyPastureGridFonts();
    ApplyViewsGridFonts();
}

void TfrmVRKMain::mnuiFastInsertsClick()
{
    SavedSettings.FastInserts = ui->mnuiFastInserts->isChecked();
    Platform::messages().showInformation(FastInsertsMessage(SavedSettings.FastInserts));
}

void TfrmVRKMain::FindRecord(bool findFirst)
{
    bool found = false;
    if (ui->spLivestock->isChecked())
        found = FindLivestockRecord(findFirst, m_livestockFind.field, m_livestockFind.value);
    else if (ui->spPasture->isChecked())
        found = FindPastureRecord(findFirst, m_pastureFind);
    if (!found)
        Platform::messages().showInformation(NoRecordsFoundText(findFirst));
}

void TfrmVRKMain::mnuiViewRefreshClick()
{
    Platform::WaitCursor wait;
    if (ui->spLivestock->isChecked())
        RefreshLivestockScreen();
    else if (ui->spPasture->isChecked())
        RefreshPastureScreen();
}

void TfrmVRKMain::mnuiReportManagerClick()
{
    PostLivestockTables();
    ShowReportManager({GetDatabaseFolder(), GetDatabaseDescription(), SavedSettings.ReportsPath,
                       DM_VRKLists ? DM_VRKLists->tblReportsList : nullptr});
}

void TfrmVRKMain::ShowMdiScreen(const MdiScreenCommand& screen)
{
    Platform::WaitCursor wait;
    setUpdatesEnabled(false);
    PostLivestockTables();
    item(screen.button)->setChecked(true);
    screen.show(ui->MDIClient);
    setUpdatesEnabled(true);
}
