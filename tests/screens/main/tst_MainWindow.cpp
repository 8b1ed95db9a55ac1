/*
 * Google Test cases that drive the livestock program's main window through its menu actions,
 * toolbar widgets and global screen and data pointers, then check the settings, messages and files
 * each action leaves behind. Most tests call start() for a running window; some call stop() and
 * build a fresh TfrmVRKMain so StartUp runs again under changed settings. A modal dialog is
 * answered by a QTimer::singleShot(0, ...) queued before the action, which fires inside that
 * dialog's modal loop. Message boxes and file dialogs go through the m_messages and m_dialogs
 * recorders, whose answers must be queued before the action that asks.
 */
#include "tests/screens/main/MainWindowFixture.h"

#include "calculations/dViews.h"

#include "screens/about/fAbout.h"
#include "screens/copylists/fCopyLists.h"
#include "screens/databases/fDatabaseListEditor.h"
#include "screens/lists/fListEditor.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/main/pMainCommands.h"
#include "screens/movecopy/fMoveAnimalsToAnotherDatabase.h"
#include "screens/reports/fReportManager.h"

#include "database/dLivestock.h"
#include "database/pUpdateVRK.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolders.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/ReportLinkDesigner.h"

#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>

// Registers MainApplication once per test binary as a global Google Test environment, which takes
// ownership of it; the unused static pointer only forces the registration to happen during static
// initialisation.
[[maybe_unused]] static ::testing::Environment* const shellApp =
    ::testing::AddGlobalTestEnvironment(new MainApplication);

namespace {

// One expected menu action: name is its objectName as passed to item(), caption is its text
// including the & mnemonic, and shortcut is QKeySequence::toString() of its shortcut, empty where
// it has none.
struct MenuRow {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// Every row is looked up by name and its caption and shortcut are compared exactly, so renaming an
// action or changing a caption or shortcut must be mirrored here.
const MenuRow kMenuItems[] = {
    {"mnuiNewDatabase", "New Database...", ""},
    {"mnuiOpenDatabase", "&Open Database...", ""},
    {"mnuiExportGridView", "Export Grid View", ""},
    {"mnuiExportToMicrosoftExcel", "To Microsoft Excel...", ""},
    {"mnuiExportToTextcsv", "To Text (csv)...", ""},
    {"mnuiExportToTextTab", "To Text (tab delimited)...", ""},
    {"mnuiExportToHTML", "To HTML...", ""},
    {"mnuiGridViewPrinting", "&Print/Preview", ""},
    {"mnuiPreviewGrid", "&Preview Livestock Grid View...", ""},
    {"mnuiPreviewPedigree", "&Preview Livestock Pedigree...", ""},
    {"mnuiGridViewPageSetup", "Page Setup...", ""},
    {"mnuiGridReportDesigner", "Express Report Designer...", ""},
    {"Exit1", "E&xit", ""},
    {"mnuiLivestockData", "&Livestock Data", ""},
    {"mnuiPastureData", "&Pasture Data", ""},
    {"Calculate1", "&Calculate / Update", ""},
    {"pmnuiRecalculateAdjustedWeightsAll", "&Calculate Adjusted Wts. for all animals", ""},
    {"pmnuiRecalculateAverageDailyGainAll", "&Re-calculate Average Daily Gain for all animals", ""},
    {"pmnuiReCalculateAdjustedWtsforallanimals", "Re-calculate &Weight Ratios for all animals", ""},
    {"pmnuiUpdateMostRecentWeightsForAllAnimals", "Update &Most Recent Weights For All Animals", ""},
    {"pmnuiCopyWeightsFromVitalStats", "C&opy Weights From Vital Stats to the Rate of Gain grid", ""},
    {"pmnuiCopyWeightsFromVitalStatsForAllAnimals",
     "Co&py Weights From Vital Stats to the Rate of Gain grid for all animals", ""},
    {"mnuiSave", "&Save", "Ctrl+S"},
    {"mnuiLists", "L&ists...", ""},
    {"mnuiEditDatabases", "&Database List...", ""},
    {"mnuiFindFirst", "&Find First...", "Ctrl+F"},
    {"mnuiFindNext", "Find &Next", "F3"},
    {"mnuiViewLicence", "&License Agreement...", ""},
    {"mnuiViewReadMeFile", "&ReadMe File...", ""},
    {"mnuiViewAdjustedWeightMessages", "&Adjusted Weight Messages...", ""},
    {"mnuiViewADGMessages", "A&verage Daily Gain Messages...", ""},
    {"mnuiWeaningWeightRatioMessages", "&Weight Ratios Messages...", ""},
    {"mnuiMostRecentWeights", "&Most Recent Weights Messages...", ""},
    {"mnuiViewErrorLog", "&Error Log...", ""},
    {"mnuiViewRefresh", "Refresh", "F5"},
    {"mnuiBackupDatabase", "&Backup Current Database...", ""},
    {"mnuiRestoreDatabase", "Restore Database...", ""},
    {"mnuiCopyAnimalsToAnotherDatabase", "Copy Animals to Another Database...", ""},
    {"mnuiMoveAnimalsToAnotherDatabase", "Move Animals to Another Database...", ""},
    {"mnuiCopyLists", "Copy Lists to Another Database...", ""},
    {"mnuiOptimizeDatabase", "Optimize Current Database...", ""},
    {"mnuiSetGridFont", "Set Grid Font...", ""},
    {"mnuiFastInserts", "Fast Inserts", ""},
    {"mnuiResetDefaultSettings", "Reset Default Settings", ""},
    {"mnuiAnimalsPasturedGrid", "Animals Pastured Grid", ""},
    {"mnuiExpenseRecordsGrid", "Expense Records Grid", ""},
    {"mnuiFeedRecordsGrid", "Feed Records Grid", ""},
    {"mnuiResetGridDefaults", "Livestock List (Grid View)", ""},
    {"mnuiResetPedigreeDefaults", "Livestock List (Pedigree View)", ""},
    {"mnuiMeasurementsGrid", "Measurements Grid", ""},
    {"mnuiMedicalRecordsGrid", "Medical Records Grid", ""},
    {"mnuiPastureRecordsGrid", "Pasture Records Grid", ""},
    {"mnuiRateOfGainGrid", "Rate of Gain Grid", ""},
    {"mnuiTestRecordsGrid", "Test Records Grid", ""},
    {"mnuiReportManager", "Report &Manager...", ""},
    {"About1", "&About", ""},
};

} // namespace

// Empty subclass, so the tests report as MainWindow.<name> while all set-up and helpers come from
// MainWindowFolder.
class MainWindow : public MainWindowFolder {};

TEST_F(MainWindow, FreshFolderStartsWithMainDatabaseAndEveryMenu)
{
    // start() hands back the running main window; the checks below read it and the globals it
    // filled.
    TfrmVRKMain& w = start();
    // A maximized screen adds its caption, as MDI frames do.
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pastorin (VRK) - [Livestock Data]"));
    // windowState() is a flag set, so the bit test passes even when other state flags are set
    // alongside maximized.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_FALSE(w.windowIcon().isNull());
    auto& combo = widget<QComboBox>("dbcDatabaseName");
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
    EXPECT_EQ(combo.currentText(), QStringLiteral("Main Database"));
    // findText returning 0 means "Main Database" is the combo's first entry, not merely present.
    EXPECT_EQ(combo.findText(QStringLiteral("Main Database")), 0);
    ASSERT_NE(DM_Livestock, nullptr);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_FALSE(SuspendPageRefresh);
    EXPECT_NE(DM_Views, nullptr) << "the data step makes the three modules";
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
    // The window's mdiArea() accessor must return the very widget named "MDIClient", not a second
    // area.
    EXPECT_EQ(w.mdiArea(), &widget<QMdiArea>("MDIClient"));

    QStringList menus;
    for (QAction* a : widget<QMenuBar>("mmVRKMainMenu").actions())
        menus << a->text();
    // Comparing whole QStringLists checks the count and order of the top-level menus, not just
    // that they exist.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Search", "&View", "&Tools", "&Options", "&Reports", "&Help"}));
    for (const MenuRow& row : kMenuItems) {
        SCOPED_TRACE(row.name);
        QAction& a = item(row.name);
        EXPECT_EQ(a.text(), QString::fromUtf8(row.caption));
        // An action without a shortcut gives an empty string from toString(), which matches the
        // table's "" rows.
        EXPECT_EQ(a.shortcut().toString(), QString::fromLatin1(row.shortcut));
    }
    // The status tip is compared character for character, so the expected text must follow the
    // action's text exactly.
    EXPECT_EQ(item("pmnuiRecalculateAdjustedWeightsAll").statusTip(),
              QStringLiteral("Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for all animals"));
    EXPECT_TRUE(item("mnuiFastInserts").isCheckable());

    // The toolbar, left to right.
    auto& toolbar = widget<QToolBar>("tbMainToolBar");
    // Direct children only, skipping unnamed widgets and Qt's own "qt_"-prefixed helpers; the loop
    // below then checks membership, not position.
    QStringList names;
    for (QWidget* child : toolbar.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            names << child->objectName();
    for (const char* name :
         {"sbExit", "sbReports", "sbViews", "spLivestock", "spPasture", "sbCalculator", "Label1", "dbcDatabaseName"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    auto& exit = widget<QToolButton>("sbExit");
    EXPECT_EQ(exit.toolTip(), QStringLiteral("Exit the Pastorin"));
    EXPECT_EQ(widget<QToolButton>("spPasture").text(), QStringLiteral("Pastures"));
    EXPECT_TRUE(widget<QToolButton>("spLivestock").isChecked());
    EXPECT_EQ(widget<QLabel>("Label1").text(), QStringLiteral("Database:"));
    // Exact height of 25 pixels for the toolbar's buttons, measured on the Exit button.
    EXPECT_EQ(exit.height(), 25);
    // Every toolbar command shows its icon; the calculator shows only its icon.
    for (const char* name : {"sbExit", "sbReports", "sbViews", "spLivestock", "spPasture", "sbCalculator"})
        EXPECT_FALSE(widget<QToolButton>(name).icon().pixmap(16, 16).isNull()) << name;
    // An empty text together with a non-null icon means the calculator button shows its icon
    // alone.
    EXPECT_TRUE(widget<QToolButton>("sbCalculator").text().isEmpty());
    EXPECT_EQ(widget<QToolButton>("sbCalculator").toolTip(), QStringLiteral("Open the Calculator"));
}

// Only each action's enabled state is checked; nothing here is triggered, so Exit and the dialogs
// never run.
TEST_F(MainWindow, EveryCommandWorksWithAnOpenDatabase)
{
    start();
    for (const char* name : {"mnuiGridReportDesigner",
                             "mnuiGridViewPageSetup",
                             "Exit1",
                             "About1",
                             "mnuiSave",
                             "mnuiSetGridFont",
                             "mnuiFastInserts",
                             "mnuiViewErrorLog",
                             "mnuiTestRecordsGrid",
                             "pmnuiUpdateMostRecentWeightsForAllAnimals",
                             "mnuiBackupDatabase",
                             "sbCalculator",
                             "sbExit",
                             "mnuiLivestockData",
                             "spLivestock",
                             "mnuiFindFirst",
                             "mnuiFindNext",
                             "mnuiViewRefresh",
                             "mnuiPreviewGrid",
                             "mnuiPreviewPedigree",
                             "mnuiLists",
                             "mnuiNewDatabase",
                             "mnuiOpenDatabase",
                             "mnuiEditDatabases",
                             "mnuiReportManager",
                             "sbReports",
                             "mnuiCopyLists",
                             "pmnuiRecalculateAdjustedWeightsAll",
                             "pmnuiRecalculateAverageDailyGainAll",
                             "pmnuiReCalculateAdjustedWtsforallanimals",
                             "pmnuiCopyWeightsFromVitalStats",
                             "pmnuiCopyWeightsFromVitalStatsForAllAnimals",
                             "mnuiExportToMicrosoftExcel",
                             "mnuiExportToTextcsv",
                             "mnuiExportToTextTab",
                             "mnuiExportToHTML"})
        EXPECT_TRUE(item(name).isEnabled()) << name;
}

// File > Export Grid View writes the Livestock screen's grid view to the file chosen in a
// save dialog that opens in the Export folder; a cancelled dialog writes nothing.
TEST_F(MainWindow, ExportGridViewWritesTheLivestockGridView)
{
    // The grid must hold a known row before exporting: a new animal with Tag No "EXPORTED-1" is
    // posted and the screen refreshed so the grid view shows it.
    start();
    ASSERT_NE(frmLivestockData, nullptr);
    auto& animals = *DM_Livestock->tblLivestockData;
    animals.append();
    animals.fieldByName("Tag No").setValue(QStringLiteral("EXPORTED-1"));
    animals.post();
    RefreshLivestockScreen();

    const QString csv = m_tmp.filePath(QStringLiteral("herd.csv"));
    // The queued answer is the path the save dialog returns, so the CSV lands in the test's
    // temporary folder rather than the export folder.
    m_dialogs.queueAnswer(csv);
    item("mnuiExportToTextcsv").trigger();
    ASSERT_EQ(m_dialogs.count(), 1);
    // The recorder keeps the folder the dialog was asked to open in, which must be the program's
    // export folder.
    EXPECT_EQ(m_dialogs.lastRequest().folder, GetExportFolder());
    QFile written(csv);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(written.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("Tag No"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("EXPORTED-1"))) << text.toStdString();

    item("mnuiExportToHTML").trigger(); // the recorder answers "cancelled"
    EXPECT_EQ(m_dialogs.count(), 2);
    // The CSV went to the temporary folder, so an empty export folder shows that the cancelled
    // HTML export wrote no file there.
    EXPECT_TRUE(QDir(GetExportFolder()).entryList(QDir::Files).isEmpty());
}

// File > Print/Preview > Express Report Designer designs the Livestock screen's current
// report link (the grid view's or the pedigree's): the next preview shows what OK
// applied, and Cancel leaves the link as it was.
TEST_F(MainWindow, ReportDesignerShapesTheNextPreviewOfTheCurrentLink)
{
    start();
    ASSERT_NE(frmLivestockData, nullptr);
    // Flushing deferred deletions first removes the splash, so the active modal widget seen by the
    // timer is the designer itself.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct Seen {
        QString link, title, printTitle;
        QStringList columns;
    };
    std::vector<Seen> seen;
    // Each preview is replaced by a recorder that notes the current link's name, report title,
    // effective print title and printed column captions, so no preview window opens.
    frmLivestockData->PreviewExecute = [&seen](Platform::ComponentPrinter& printer) {
        Platform::GridPrintLink* link = printer.currentLink();
        QStringList columns;
        for (const Platform::GridColumn* c : link->printedColumns())
            columns << c->caption();
        seen.push_back({link->objectName(), link->reportTitle(), link->effectivePrintTitle(), columns});
    };
    // The designer as the user fills it in: the titles, Sex left out; then OK or Cancel.
    QStringList designerTitles;
    // Queues a timer that fills in the designer once its modal loop runs, then opens it; if the
    // active modal widget is not a ReportLinkDesigner the timer does nothing and shown stays
    // false, failing the check.
    auto design = [this, &designerTitles](const QString& title, bool ok) {
        bool shown = false;
        QTimer::singleShot(0, [&shown, &designerTitles, title, ok] {
            auto* d = qobject_cast<Platform::ReportLinkDesigner*>(QApplication::activeModalWidget());
            if (!d)
                return;
            shown = true;
            designerTitles << d->windowTitle();
            d->findChild<QLineEdit*>(QStringLiteral("edReportTitle"))->setText(title);
            d->findChild<QLineEdit*>(QStringLiteral("edPrintTitle"))->setText(QStringLiteral("Lazy K Ranch"));
            for (QListWidgetItem* i :
                 d->findChild<QListWidget*>(QStringLiteral("lstColumns"))->findItems("Sex", Qt::MatchExactly))
                i->setCheckState(Qt::Unchecked);
            d->findChild<QDialogButtonBox*>(QStringLiteral("btnbxDesigner"))
                ->button(ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)
                ->click();
        });
        item("mnuiGridReportDesigner").trigger();
        EXPECT_TRUE(shown);
    };

    // Six previews are recorded: 0 grid default, 1 grid after OK, 2 grid after Cancel, 3 pedigree
    // default, 4 pedigree after OK, 5 grid again; designer runs add none.
    item("mnuiPreviewGrid").trigger();
    design(QStringLiteral("Herd for the bank"), true);
    item("mnuiPreviewGrid").trigger();
    design(QStringLiteral("Not this one"), false);
    item("mnuiPreviewGrid").trigger();
    item("mnuiPreviewPedigree").trigger();
    design(QStringLiteral("Dams and calves"), true);
    item("mnuiPreviewPedigree").trigger();
    item("mnuiPreviewGrid").trigger();

    // Six entries prove each preview reached PreviewExecute once and the three designer runs
    // previewed nothing.
    ASSERT_EQ(seen.size(), 6u);
    EXPECT_EQ(seen[0].title, QStringLiteral("Pastorin Records: Grid View"));
    EXPECT_EQ(seen[0].printTitle, QStringLiteral("Pastorin Records"));
    EXPECT_TRUE(seen[0].columns.contains(QStringLiteral("Sex")));
    // Entries 1, 2 and 5 all show the first design: the cancelled run left the grid link alone and
    // designing the pedigree did not touch it.
    for (size_t i : {1u, 2u, 5u}) {
        SCOPED_TRACE(i);
        EXPECT_EQ(seen[i].link, QStringLiteral("dxcplVRKGrid"));
        EXPECT_EQ(seen[i].title, QStringLiteral("Herd for the bank"));
        EXPECT_EQ(seen[i].printTitle, QStringLiteral("Lazy K Ranch"));
        EXPECT_FALSE(seen[i].columns.contains(QStringLiteral("Sex")));
        // With Sex unchecked the first printed column is still Tag No, so leaving out a column
        // keeps the order of the rest.
        EXPECT_EQ(seen[i].columns.value(0), QStringLiteral("Tag No"));
    }
    EXPECT_EQ(seen[3].link, QStringLiteral("dxcplPedigreeList"));
    EXPECT_EQ(seen[3].title, QStringLiteral("Pastorin Records: Pedigree View"));
    EXPECT_TRUE(seen[3].columns.contains(QStringLiteral("Sex")));
    EXPECT_EQ(seen[4].title, QStringLiteral("Dams and calves"));
    EXPECT_FALSE(seen[4].columns.contains(QStringLiteral("Sex")));
    // The designer's title names the link it designs.
    EXPECT_EQ(designerTitles, (QStringList{"Express Report Designer: Grid View", "Express Report Designer: Grid View",
                                           "Express Report Designer: Pedigree"}));
}

// A start-up that could not load its herd leaves the Livestock pages standing still; a
// herd opened by hand afterwards lets them follow the current animal. Showing the Views
// screen never leaves them standing still.
TEST_F(MainWindow, PagesFollowTheAnimalOnceAHerdIsOpenedAfterAFailedStart)
{
    // A first start creates the settings and the main herd; after stop(), the settings name "Old
    // Herd", which the database list lacks, so the new StartUp fails.
    start();
    stop();
    SavedSettings.DatabaseDescription = QStringLiteral("Old Herd");
    SaveSettings();
    // Set as the program does at start, so the test can see whether the failed start clears it; it
    // must not.
    SuspendPageRefresh = true; // as at every program start
    m_window = std::make_unique<TfrmVRKMain>();
    ASSERT_FALSE(m_window->StartUp());
    EXPECT_TRUE(SuspendPageRefresh);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    bool opened = false;
    // Clicks Open in the Database List editor once its modal loop runs; opened stays false if the
    // editor never appeared.
    QTimer::singleShot(0, [&opened] {
        if (!frmDatabaseListEditor)
            return;
        frmDatabaseListEditor->findChild<QPushButton*>(QStringLiteral("bitbtnOpenDatabase"))->click();
        opened = true;
    });
    item("mnuiOpenDatabase").trigger();
    ASSERT_TRUE(opened);
    ASSERT_TRUE(HerdDatabaseOpen()) << m_messages.lastText().toStdString();
    // Opening a herd by hand must clear the flag the failed start left set, so the pages follow
    // the current animal again.
    EXPECT_FALSE(SuspendPageRefresh);
    item("spLivestock").trigger();
    EXPECT_NE(frmLivestockData, nullptr);

    // Set again by hand to show that the Views button clears it on its own, independent of how the
    // herd was opened.
    SuspendPageRefresh = true;
    item("sbViews").trigger();
    EXPECT_FALSE(SuspendPageRefresh);
}

// After a start that loaded no herd (the settings name one the list does not hold) the
// toolbar's combo offers the listed herds, and a herd opened through Open Database shows
// on the Livestock screen at once, as after a good start.
TEST_F(MainWindow, AfterAFailedStartTheComboOffersTheHerdsAndAnOpenedHerdShows)
{
    // Same failed start as above, through a saved "Old Herd" description that the database list
    // does not hold.
    start();
    stop();
    SavedSettings.DatabaseDescription = QStringLiteral("Old Herd");
    SaveSettings();
    m_window = std::make_unique<TfrmVRKMain>();
    ASSERT_FALSE(m_window->StartUp());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    auto& combo = widget<QComboBox>("dbcDatabaseName");
    QStringList offered;
    for (int i = 0; i < combo.count(); ++i)
        offered << combo.itemText(i);
    // The combo still lists the known herd but selects none, and no Livestock screen exists after
    // the failed start.
    EXPECT_EQ(offered, QStringList{"Main Database"});
    EXPECT_EQ(combo.currentText(), QString());
    ASSERT_EQ(frmLivestockData, nullptr);

    QTimer::singleShot(0, [] {
        if (frmDatabaseListEditor)
            frmDatabaseListEditor->findChild<QPushButton*>(QStringLiteral("bitbtnOpenDatabase"))->click();
    });
    item("mnuiOpenDatabase").trigger();
    ASSERT_TRUE(HerdDatabaseOpen()) << m_messages.lastText().toStdString();
    ASSERT_NE(frmLivestockData, nullptr);
    // The herd opened through the editor must bring up exactly one visible Livestock sub-window,
    // check the Livestock button and select the herd in the combo.
    EXPECT_TRUE(frmLivestockData->isVisibleTo(m_window.get()));
    EXPECT_EQ(widget<QMdiArea>("MDIClient").subWindowList().size(), 1);
    EXPECT_TRUE(item("spLivestock").isChecked());
    EXPECT_EQ(combo.currentText(), QStringLiteral("Main Database"));
}

// Each case gives the action, whether it asks a question before the editor opens and the editor
// page it must show.
TEST_F(MainWindow, DatabaseItemsOpenTheDatabaseListEditor)
{
    start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    struct Case {
        const char* item;
        bool askFirst;
        int page;
    };
    const Case cases[] = {
        {"mnuiOpenDatabase", false, 0}, {"mnuiEditDatabases", false, 0}, {"mnuiNewDatabase", true, 1}};
    for (const Case& c : cases) {
        m_messages.clear();
        m_messages.queueAnswer(true);
        // Stays -1 when the editor never appeared, so a missing editor fails the page check.
        int page = -1;
        QTimer::singleShot(0, [&] {
            if (frmDatabaseListEditor) {
                page = frmDatabaseListEditor->currentPage();
                // Rejecting closes the editor without acting, so the next case starts from the
                // same state.
                frmDatabaseListEditor->done(QDialog::Rejected);
            }
        });
        item(c.item).trigger();
        EXPECT_EQ(page, c.page) << c.item;
        // Counts only Question messages, proving New asks exactly one and the other two ask none.
        EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), c.askFirst ? 1 : 0) << c.item;
    }
}

TEST_F(MainWindow, MoveAndCopyItemsOpenTheWizard)
{
    start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Both actions open the same wizard form, told apart only by its window title.
    for (const auto& [name, caption] :
         {std::pair{"mnuiMoveAnimalsToAnotherDatabase", "Move Animals to Another Database"},
          std::pair{"mnuiCopyAnimalsToAnotherDatabase", "Copy Animals to Another Database"}}) {
        ASSERT_TRUE(item(name).isEnabled()) << name;
        QString shown;
        QTimer::singleShot(0, [&] {
            if (frmMoveAnimalsToAnotherDatabase) {
                shown = frmMoveAnimalsToAnotherDatabase->windowTitle();
                // A yes answer is queued before reject, for any question the wizard asks when
                // cancelled.
                m_messages.queueAnswer(true);
                frmMoveAnimalsToAnotherDatabase->reject();
            }
        });
        item(name).trigger();
        EXPECT_EQ(shown, QString::fromLatin1(caption));
        // Cancelling the wizard must leave the current herd's animals table open.
        EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    }
}

TEST_F(MainWindow, ListsOpensTheListEditorOnItsListChoice)
{
    start();
    // The splash goes when the loop first runs, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    bool shown = false;
    QTimer::singleShot(0, [&] {
        // frmListEditor is a guarded pointer; shown is true only if the editor exists and is
        // visible while its own modal loop runs.
        shown = !frmListEditor.isNull() && frmListEditor->isVisible();
        if (frmListEditor)
            frmListEditor->reject();
    });
    item("mnuiLists").trigger();
    EXPECT_TRUE(shown);
}

TEST_F(MainWindow, ReportsAndCopyListsOpenFromTheirCommands)
{
    start();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    for (const char* name : {"mnuiReportManager", "sbReports"}) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            // The Reports menu item and the Reports toolbar button must each open the same report
            // manager screen.
            shown = !frmReportManager.isNull() && frmReportManager->isVisible();
            if (frmReportManager)
                frmReportManager->reject();
        });
        item(name).trigger();
        EXPECT_TRUE(shown) << name;
    }
    bool shown = false;
    QTimer::singleShot(0, [&] {
        shown = !frmCopyLists.isNull() && frmCopyLists->isVisible();
        // Queued before reject, since cancelling Copy Lists asks a question that must be answered.
        m_messages.queueAnswer(true); // Cancel's question
        if (frmCopyLists)
            frmCopyLists->reject();
    });
    item("mnuiCopyLists").trigger();
    EXPECT_TRUE(shown);
}

TEST_F(MainWindow, LivestockScreenShowsTheFirstAnimalAndTheSearchCommandsReachIt)
{
    TfrmVRKMain& w = start();
    ASSERT_NE(frmLivestockData, nullptr);
    EXPECT_EQ(w.mdiArea()->subWindowList().size(), 1);
    // The Livestock screen is the only sub-window and it starts maximized.
    EXPECT_TRUE(w.mdiArea()->subWindowList().value(0)->isMaximized());

    // The splash goes when the loop first runs, as in the program.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Find Next with nothing to look for yet asks first; cancelled, it says so.
    m_messages.clear();
    // Rejects whatever modal dialog is active, which here is Find Next's prompt for what to search
    // for.
    QTimer::singleShot(0, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
            dialog->reject();
    });
    item("mnuiFindNext").trigger();
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("No more records found."));

    // The program's end stores the navigator page and frees the screen first.
    frmLivestockData->pgctlNavigation()->setCurrentIndex(1);
    stop();
    // stop() frees the Livestock screen, clearing the global pointer, and stores the navigator
    // page in the settings.
    EXPECT_EQ(frmLivestockData, nullptr);
    EXPECT_EQ(SavedSettings.LivestockNavigatorTabIndex, 1);
}

TEST_F(MainWindow, WithoutAnOpenDatabaseItsCommandsAreDisabled)
{
    // The upgrade hook returning false makes StartUp fail at the database update; the hook is
    // reset to nullptr right after so later tests use the default.
    SetUpgradeDatabase([](const QString&, const QString&, bool) { return false; });
    m_window = std::make_unique<TfrmVRKMain>();
    EXPECT_FALSE(m_window->StartUp());
    SetUpgradeDatabase(nullptr);
    // Exactly one error, with this exact text, is reported for the failed update.
    EXPECT_EQ(m_messages.errors(), QStringList{QStringLiteral("Error: cannot update the database.")});
    // No herd is loaded, but the list of herds is offered.
    EXPECT_EQ(widget<QComboBox>("dbcDatabaseName").count(), 1);
    EXPECT_EQ(widget<QComboBox>("dbcDatabaseName").currentText(), QString());
    EXPECT_TRUE(SuspendPageRefresh);
    for (const char* name :
         {"mnuiSave", "mnuiBackupDatabase", "mnuiOptimizeDatabase", "pmnuiUpdateMostRecentWeightsForAllAnimals",
          "mnuiViewAdjustedWeightMessages", "mnuiGridReportDesigner"})
        EXPECT_FALSE(item(name).isEnabled()) << name;
    // What works without herd data stays available: restoring a backup among them.
    for (const char* name : {"mnuiRestoreDatabase", "mnuiViewLicence", "mnuiViewReadMeFile", "mnuiViewErrorLog",
                             "mnuiSetGridFont", "mnuiFastInserts", "mnuiTestRecordsGrid", "About1", "Exit1"})
        EXPECT_TRUE(item(name).isEnabled()) << name;
    // Save is disabled here; the test checks that triggering it anyway shows no message.
    m_messages.clear();
    item("mnuiSave").trigger();
    EXPECT_EQ(m_messages.count(), 0);
    stop();
    // stop() must free the data module even though no herd was ever loaded.
    EXPECT_EQ(DM_Livestock, nullptr);
}

TEST_F(MainWindow, UnwritableProgramFolderIsSaidOnceAndTheProgramEnds)
{
    // A file where the program folder's parent should be: nothing can be written there.
    const QString blocked = path(QStringLiteral("blocked"));
    // A plain file named "blocked" makes any folder beneath it impossible to create, so the
    // program folder cannot be written.
    QFile file(blocked);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QString folder = blocked + QStringLiteral("/Pastorin");
    Platform::setApplicationFolderForTesting(folder);
    m_window = std::make_unique<TfrmVRKMain>();
    // CannotStart reports the problem before StartUp is even called.
    EXPECT_TRUE(m_window->CannotStart());
    EXPECT_FALSE(m_window->StartUp());
    // Exactly one message, whose text is that of ProgramFolderProblem for the folder and begins
    // with the native path after a CRLF.
    ASSERT_EQ(m_messages.count(), 1) << m_messages.lastText().toStdString();
    EXPECT_EQ(m_messages.errors(), QStringList{ProgramFolderProblem(folder)});
    EXPECT_TRUE(m_messages.lastText().startsWith(QStringLiteral("Pastorin cannot write to its program folder:\r\n")
                                                 + QDir::toNativeSeparators(folder)));
    EXPECT_EQ(DM_Livestock, nullptr);
    // Destroying the window must not report the folder problem a second time.
    m_window.reset();
    EXPECT_EQ(m_messages.count(), 1);
}

// Tells, at the moment the warning is shown, whether a herd database folder exists yet.
class FolderWatchingSink : public Platform::MessageRecorder {
public:
    // Takes the program folder in which herd database folders would be created.
    explicit FolderWatchingSink(QString programFolder) : m_folder(std::move(programFolder)) {}
    void showWarning(const QString& text, const QString& title) override
    {
        // Counts the "DB_*" folders at the moment the warning is shown, before recording it like
        // any other message.
        foldersAtWarning = QDir(m_folder).entryList({QStringLiteral("DB_*")}, QDir::Dirs).size();
        MessageRecorder::showWarning(text, title);
    }
    // Stays -1 until a warning is shown, so a missing warning cannot pass as zero folders.
    int foldersAtWarning = -1;

private:
    // Folder searched for herd database folders.
    QString m_folder;
};

TEST_F(MainWindow, MissingHerdFolderIsNamedBeforeAnythingIsCreated)
{
    // Settings are written before start() and point the herd at a folder that does not exist.
    const QString gone = path(QStringLiteral("Gone Herd"));
    {
        Platform::IniFile ini(GetSettingsFileName());
        ini.writeString(QStringLiteral("Directories"), QStringLiteral("Database Path"), gone);
        ini.writeString(QStringLiteral("Information"), QStringLiteral("Database Description"),
                        QStringLiteral("Gone Herd"));
        ASSERT_TRUE(ini.save());
    }
    FolderWatchingSink sink(GetApplicationFolder());
    start();
    ASSERT_EQ(sink.texts(Platform::MessageKind::Warning).size(), 1);
    const QString warning = sink.texts(Platform::MessageKind::Warning).first();
    EXPECT_EQ(warning, MissingHerdFolderMessage(QStringLiteral("Gone Herd"), gone));
    EXPECT_TRUE(warning.contains(QStringLiteral("\"Gone Herd\"")));
    EXPECT_TRUE(warning.contains(QDir::toNativeSeparators(gone)));
    // Zero herd folders at warning time shows the missing folder is named before any database
    // folder is created.
    EXPECT_EQ(sink.foldersAtWarning, 0);
    // Then the program goes on with "Main Database", as before.
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
    // After the warning the program falls back to "Main Database" and opens it.
    EXPECT_TRUE(HerdDatabaseOpen());
}

TEST_F(MainWindow, ExitWhileTheAboutBoxIsOpenEndsTheProgram)
{
    TfrmVRKMain& w = start();
    // Counts emissions of the window's closed signal, which must happen exactly once.
    QSignalSpy closed(&w, &TfrmVRKMain::closed);
    item("About1").trigger();
    ASSERT_NE(frmAbout, nullptr);
    ASSERT_TRUE(frmAbout->isVisible());
    // Exit is triggered while the About box is still showing and must still close the main window.
    item("Exit1").trigger();
    EXPECT_EQ(closed.count(), 1);
    EXPECT_FALSE(w.isVisible());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once deferred deletions run, the About box is gone and its global pointer is cleared.
    EXPECT_EQ(frmAbout, nullptr);
}

TEST_F(MainWindow, RestoredFromMaximizedTheFrameStartsAtTheScreensCorner)
{
    TfrmVRKMain& w = start();
    w.show();
    // Leaves the maximized state set by start() so the restored geometry is applied.
    w.setWindowState(Qt::WindowNoState);
    QCoreApplication::processEvents();
    // The frame (title bar included) is placed, not the inside of the window.
    EXPECT_EQ(w.frameGeometry().topLeft(), QPoint(0, 0));
    // 640 by 450 is the size of the window once it is no longer maximized.
    EXPECT_EQ(w.size(), QSize(640, 450));
}

TEST_F(MainWindow, ShutDownSavesTheSettings)
{
    TfrmVRKMain& w = start();
    // One trigger toggles fast inserts; the test expects it on afterwards, so this run starts with
    // it off.
    item("mnuiFastInserts").trigger();
    EXPECT_TRUE(SavedSettings.FastInserts);
    // Clicking the toolbar's Exit button hides the window; stop() then frees the data module and
    // the settings are read back from the file.
    widget<QToolButton>("sbExit").click();
    EXPECT_FALSE(w.isVisible());
    stop();
    EXPECT_EQ(DM_Livestock, nullptr);
    Platform::IniFile ini(GetSettingsFileName());
    EXPECT_EQ(ini.readString(QStringLiteral("Information"), QStringLiteral("Database Description"), {}),
              QStringLiteral("Main Database"));
    // The toggled fast-inserts state must reach the settings file, under "Component Settings".
    EXPECT_TRUE(ini.readBool(QStringLiteral("Component Settings"), QStringLiteral("FastInserts"), false));
}

TEST_F(MainWindow, ADatabaseTheListDoesNotHoldIsNotOpenedWithoutAWord)
{
    start();
    // The real herd folder is kept so the warning below can be compared with its exact path.
    const QString folder = SavedSettings.DatabasePath;
    stop();
    // The folder exists, but its row is gone from "Databases.db" (renamed elsewhere, say).
    SavedSettings.DatabaseDescription = QStringLiteral("Old Herd");
    SaveSettings();
    m_messages.clear();

    m_window = std::make_unique<TfrmVRKMain>();
    EXPECT_FALSE(m_window->StartUp());
    // Exactly one warning, with CRLF breaks, names the missing description and its folder and asks
    // for another database.
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Warning),
              QStringList({"The following database is not in the database list:\r\n\r\nDescription: Old Herd\r\n"
                           "Database Path: "
                           + folder + "\r\n\r\nPlease select a different database to open."}));
    ASSERT_NE(DM_Livestock, nullptr);
    // The data module exists but the livestock table stays closed, so nothing was opened without
    // the user's say.
    EXPECT_FALSE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MainWindow, FastInsertsTogglesWithItsMessages)
{
    start();
    const bool initial = SavedSettings.FastInserts;
    EXPECT_EQ(item("mnuiFastInserts").isChecked(), initial);
    // Two triggers return to the starting state, each showing one information message.
    item("mnuiFastInserts").trigger();
    item("mnuiFastInserts").trigger();
    EXPECT_EQ(SavedSettings.FastInserts, initial);
    EXPECT_EQ(item("mnuiFastInserts").isChecked(), initial);
    const QStringList shown = m_messages.texts(Platform::MessageKind::Information);
    ASSERT_EQ(shown.size(), 2);
    // The first message says "enabled", so fast inserts were off at the start of this run.
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fast Inserts mode is now enabled.\r\n\r\nNote: The Grid View")));
    EXPECT_EQ(shown[1], QStringLiteral("Fast Inserts mode is now disabled."));
}

// StartUp is never called, so no data module exists while these commands run.
TEST_F(MainWindow, CommandsDoNothingWhenTheDataStepNeverRan)
{
    // No data module: as after a start-up whose modules could not be made.
    m_window = std::make_unique<TfrmVRKMain>();
    // Every question would be answered yes, so a command not guarded against the missing module
    // would go ahead and show messages or dialogs.
    m_messages.setDefaultAnswer(true);
    for (const char* name : {"mnuiSave", "mnuiBackupDatabase", "mnuiRestoreDatabase", "mnuiOptimizeDatabase",
                             "pmnuiUpdateMostRecentWeightsForAllAnimals"})
        item(name).trigger();
    auto& combo = widget<QComboBox>("dbcDatabaseName");
    combo.setEditText(QStringLiteral("Somewhere"));
    // Entering a herd name in the combo with Return must not select anything when no data step has
    // run.
    QTest::keyClick(&combo, Qt::Key_Return);
    EXPECT_EQ(combo.currentText(), QString());
    m_window->close();
    // No message and no file dialog may appear from any command, the combo or closing the window.
    EXPECT_EQ(m_messages.count(), 0) << m_messages.lastText().toStdString();
    EXPECT_EQ(m_dialogs.count(), 0);
}

TEST_F(MainWindow, ResolutionAdviceOnlyOnSmallScreensAndRemembered)
{
    struct Case {
        QSize screen;
        bool due;
    };
    // Among these cases only 640 by 480 is due; a width of 800 or a height of 600 is enough to
    // skip the advice.
    for (const Case& c :
         {Case{{640, 480}, true}, Case{{800, 480}, false}, Case{{640, 600}, false}, Case{{1024, 768}, false}})
        EXPECT_EQ(ResolutionAdviceDue(c.screen), c.due) << c.screen.width() << "x" << c.screen.height();

    m_window = std::make_unique<TfrmVRKMain>();
    m_messages.clear();
    // Ticks the message's check box, which the second call relies on to stay quiet.
    m_messages.queueCheckBox(true);
    m_window->AdviseOnScreenResolution({640, 480});
    ASSERT_EQ(m_messages.count(), 1);
    // The advice is one information message that carries a check box.
    EXPECT_TRUE(m_messages.recorded()[0].withCheckBox);
    EXPECT_EQ(m_messages.recorded()[0].title, QStringLiteral("Information"));
    EXPECT_TRUE(m_messages.lastText().startsWith(
        QStringLiteral("This program is best viewed with a screen resolution of 800 by 600 pixels.\r\n\r\nTo change")));
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("2. press the Windows Start button \r\n3.")));
    // Still one message after the second call: the ticked box is remembered and the advice is not
    // repeated.
    m_window->AdviseOnScreenResolution({640, 480});
    EXPECT_EQ(m_messages.count(), 1);
}

TEST_F(MainWindow, AboutBoxOfTheHelpMenuIsReused)
{
    start();
    item("About1").trigger();
    ASSERT_NE(frmAbout, nullptr);
    TfrmAbout* first = frmAbout;
    item("About1").trigger();
    // A second About trigger reuses the open box instead of creating another.
    EXPECT_EQ(frmAbout, first);
    first->findChild<QPushButton*>(QStringLiteral("BitBtn_OK"))->click();
    // The OK click schedules deletion; once deferred deletions run the global pointer is cleared.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmAbout, nullptr);
}

TEST_F(MainWindow, ReadmeNamesOnlyMenuItemsThatExist)
{
    start();
    QFile readme(builtProgramFolder() + "/Readme.txt");
    ASSERT_TRUE(readme.open(QIODevice::ReadOnly | QIODevice::Text));
    // simplified() folds line breaks and runs of spaces, so a menu path split across lines in the
    // Readme still matches.
    const QString text = QString::fromUtf8(readme.readAll()).simplified();
    // Drops mnemonics and ellipses so Readme wording matches captions; for example "&Open
    // Database..." becomes "Open Database".
    const auto stripped = [](QString caption) { return caption.remove(u'&').remove(QStringLiteral("...")); };
    int references = 0;
    // Matches a top-level menu name followed by " > ", as in "File > Export Grid View", capturing
    // the menu name.
    const QRegularExpression menuPath(QStringLiteral("\\b(File|Edit|Search|View|Tools|Options|Reports|Help) > "));
    for (auto it = menuPath.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        ++references;
        const QString rest = text.mid(m.capturedEnd());
        QMenu* menu = nullptr;
        // Finds the top-level menu whose stripped caption equals the captured name, for example
        // "&File" for "File".
        for (QAction* a : widget<QMenuBar>("mmVRKMainMenu").actions())
            if (stripped(a->text()) == m.captured(1))
                menu = a->menu();
        ASSERT_NE(menu, nullptr);
        bool found = false;
        for (QAction* a : menu->actions())
            found = found || (!a->isSeparator() && rest.startsWith(stripped(a->text())));
        EXPECT_TRUE(found) << (m.captured(0) + rest.left(40)).toStdString();
    }
    // At least five menu paths must be found, so the check cannot pass on a Readme that names
    // none.
    EXPECT_GE(references, 5);
}

TEST_F(MainWindow, WindowPaintsWithItsMenusAndToolbar)
{
    TfrmVRKMain& w = start();
    // Un-maximized and resized to 1024 by 700 so the grab has a known width.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1024, 700);
    w.show();
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    // The grabbed image width must match the window width.
    EXPECT_EQ(image.width(), w.width());
    // Set PASTORIN_SCREENSHOT to a file name to look at the window.
    const QString file = qEnvironmentVariable("PASTORIN_SCREENSHOT");
    // Saves the window image only when the environment variable names a file.
    if (!file.isEmpty()) {
        EXPECT_TRUE(image.save(file));
    }
    item("About1").trigger();
    ASSERT_NE(frmAbout, nullptr);
    QCoreApplication::processEvents();
    // The About box is grabbed on its own and saved next to the window image with an "-about.png"
    // suffix.
    const QImage about = frmAbout->grab().toImage();
    EXPECT_FALSE(about.isNull());
    if (!file.isEmpty()) {
        EXPECT_TRUE(about.save(file + QStringLiteral("-about.png")));
    }
    frmAbout->close();
}
