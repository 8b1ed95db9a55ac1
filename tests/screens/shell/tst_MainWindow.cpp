/*
 * Tests the main shell window through the ShellFolder fixture. start() returns the running
 * TfrmVRKMain, item() finds a menu or toolbar action by object name, m_messages records every
 * message box the code shows, and stop() shuts the window down and clears DM_Livestock. Each test
 * checks one behaviour of the window: the captions and shortcuts in kMenuItems, which commands are
 * enabled, the settings written at shut-down, the Fast Inserts toggle, commands run with no data
 * module, the screen-resolution advice, the About box and splash, painting, and a start-up whose
 * database upgrade fails.
 */
#include "ShellFixture.h"

#include "fAbout.h"

#include "core/IniFile.h"
#include "pUpdateVRK.h"

#include <QComboBox>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>

// Registers ShellApplication once for the whole test binary, before any test runs; Google Test
// owns the environment, and the pointer is never read, hence maybe_unused.
[[maybe_unused]] static ::testing::Environment* const shellApp =
    ::testing::AddGlobalTestEnvironment(new ShellApplication);

namespace {

// One expected menu command: the object name passed to item(), the caption with its & mnemonic,
// and the shortcut in QKeySequence::toString form, where an empty string means no shortcut.
struct MenuRow {
    const char* name;
    const char* caption;
    const char* shortcut;
};

// The first test checks every row, but only these rows: a command left out of this table has its
// caption and shortcut unchecked.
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

// An empty subclass, so the tests are reported under the name MainWindow; all set-up and tear-down
// come from ShellFolder.
class MainWindow : public ShellFolder {};

TEST_F(MainWindow, FreshFolderStartsWithMainDatabaseAndEveryMenu)
{
    // The checks below assume that start-up opened the default database: DM_Livestock must exist
    // with its livestock table active, and page refresh must no longer be suspended.
    TfrmVRKMain& w = start();
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Pastorin (VRK)"));
    // windowState() is a set of flags, so the maximized bit is tested with & rather than compared
    // whole.
    EXPECT_TRUE(w.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(SavedSettings.DatabaseDescription, QStringLiteral("Main Database"));
    EXPECT_EQ(w.dbcDatabaseName->currentText(), QStringLiteral("Main Database"));
    // findText returning 0 means Main Database is the first entry in the combo, not just the
    // current text.
    EXPECT_EQ(w.dbcDatabaseName->findText(QStringLiteral("Main Database")), 0);
    ASSERT_NE(DM_Livestock, nullptr);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_FALSE(SuspendPageRefresh);
    // The joined error texts become the failure message, so a failing run shows which errors were
    // reported.
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();

    QStringList menus;
    for (QAction* a : w.menuBar()->actions())
        menus << a->text();
    // The top-level menus in menu-bar order; a menu that is added, missing or moved fails this
    // comparison.
    EXPECT_EQ(menus, (QStringList{"&File", "&Edit", "&Search", "&View", "&Tools", "&Options", "&Reports", "&Help"}));
    for (const MenuRow& row : kMenuItems) {
        // Every pass runs the same checks, so the row's object name is attached to any failure to
        // tell the rows apart.
        SCOPED_TRACE(row.name);
        QAction& a = item(row.name);
        EXPECT_EQ(a.text(), QString::fromUtf8(row.caption));
        // For an action with no shortcut, toString() is empty and matches the empty entries; the
        // others compare as portable text such as Ctrl+S or F3.
        EXPECT_EQ(a.shortcut().toString(), QString::fromLatin1(row.shortcut));
    }
    // The status tip is compared word for word, including its spelling.
    EXPECT_EQ(item("pmnuiRecalculateAdjustedWeightsAll").statusTip(),
              QStringLiteral("Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for all animals"));
    EXPECT_TRUE(item("mnuiFastInserts").isCheckable());

    // The toolbar, left to right.
    QStringList names;
    // Only direct children of the toolbar are collected, and unnamed widgets and those whose names
    // start with qt_, which Qt adds itself, are skipped; the loop below checks that each name is
    // present, not where it appears.
    for (QWidget* child : w.tbMainToolBar->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        if (!child->objectName().isEmpty() && !child->objectName().startsWith(QLatin1String("qt_")))
            names << child->objectName();
    for (const char* name : {"sbExit", "sbReports", "sbViews", "spLivestock", "spPasture", "sbCalculator", "Label1",
                             "dbcDatabaseName"})
        EXPECT_TRUE(names.contains(QString::fromLatin1(name))) << name;
    EXPECT_EQ(w.sbExit->toolTip(), QStringLiteral("Exit the Pastorin"));
    EXPECT_EQ(w.spPasture->text(), QStringLiteral("Pastures"));
    EXPECT_TRUE(w.spLivestock->isChecked());
    EXPECT_EQ(w.Label1->text(), QStringLiteral("Database:"));
    // The exit button's height is checked to the pixel.
    EXPECT_EQ(w.sbExit->height(), 25);
}

// Two fixed lists are checked: the first must be disabled and the second enabled; commands in
// neither list are not tested here.
TEST_F(MainWindow, CommandsOfScreensNotInTheProgramAreDisabledTheOthersWork)
{
    TfrmVRKMain& w = start();
    for (const char* name : {"mnuiNewDatabase", "mnuiOpenDatabase", "mnuiLivestockData", "mnuiFindFirst",
                             "mnuiReportManager", "mnuiLists", "mnuiCopyLists", "mnuiViewRefresh"})
        EXPECT_FALSE(item(name).isEnabled()) << name;
    for (const char* name : {"Exit1", "About1", "mnuiSave", "mnuiSetGridFont", "mnuiFastInserts", "mnuiViewErrorLog",
                             "mnuiTestRecordsGrid", "pmnuiUpdateMostRecentWeightsForAllAnimals"})
        EXPECT_TRUE(item(name).isEnabled()) << name;
    EXPECT_FALSE(w.sbReports->isEnabled());
    EXPECT_TRUE(w.sbCalculator->isEnabled());
    EXPECT_TRUE(w.sbExit->isEnabled());
}

// Fast Inserts is switched on first so that the saved file holds a value differing from readBool's
// default of false.
TEST_F(MainWindow, ShutDownSavesTheSettings)
{
    TfrmVRKMain& w = start();
    item("mnuiFastInserts").trigger();
    EXPECT_TRUE(SavedSettings.FastInserts);
    // The exit button only hides the window; stop() completes the shut-down, and the settings file
    // is read back only after that.
    w.sbExit->click();
    EXPECT_FALSE(w.isVisible());
    stop();
    EXPECT_EQ(DM_Livestock, nullptr);
    Platform::IniFile ini(GetSettingsFileName());
    // The default is an empty string, so a missing key fails the comparison instead of passing by
    // default.
    EXPECT_EQ(ini.readString(QStringLiteral("Information"), QStringLiteral("Database Description"), {}),
              QStringLiteral("Main Database"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Component Settings"), QStringLiteral("FastInserts"), false));
}

// Two triggers return the option to its starting value, so the final checks hold whatever that
// value is; the message checks do not, because they expect the enabling text first and so expect
// the option to start off.
TEST_F(MainWindow, FastInsertsTogglesWithItsMessages)
{
    start();
    const bool initial = SavedSettings.FastInserts;
    EXPECT_EQ(item("mnuiFastInserts").isChecked(), initial);
    item("mnuiFastInserts").trigger();
    item("mnuiFastInserts").trigger();
    EXPECT_EQ(SavedSettings.FastInserts, initial);
    EXPECT_EQ(item("mnuiFastInserts").isChecked(), initial);
    const QStringList shown = m_messages.texts(Platform::MessageKind::Information);
    // Exactly one Information message for each toggle; a second message for either press would
    // make the size 3 or more.
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("Fast Inserts mode is now enabled.\r\n\r\nNote: The Grid View")));
    EXPECT_EQ(shown[1], QStringLiteral("Fast Inserts mode is now disabled."));
}

// The window is built without start(), so no data module exists; each command, the database
// close-up and the close must then do nothing at all.
TEST_F(MainWindow, CommandsDoNothingWhenTheDataStepNeverRan)
{
    // No data module: as after a start-up whose modules could not be made.
    m_window = std::make_unique<TfrmVRKMain>();
    // A yes answer to every question, so a confirmation prompt cannot be what stops a command; a
    // count of 0 at the end then shows that the commands themselves did nothing.
    m_messages.setDefaultAnswer(true);
    for (const char* name : {"mnuiSave", "mnuiBackupDatabase", "mnuiRestoreDatabase", "mnuiOptimizeDatabase",
                             "pmnuiUpdateMostRecentWeightsForAllAnimals"})
        item(name).trigger();
    m_window->dbcDatabaseName->setEditText(QStringLiteral("Somewhere"));
    // The close-up handler is called directly, as the combo would call it after the user types a
    // name; with no data it must not keep the typed text.
    m_window->dbcDatabaseNameCloseUp(true);
    EXPECT_EQ(m_window->dbcDatabaseName->currentText(), QString());
    m_window->close();
    // count() covers messages of every kind, and lastText() names the unexpected message if there
    // is one.
    EXPECT_EQ(m_messages.count(), 0) << m_messages.lastText().toStdString();
}

// ResolutionAdviceDue is pure and checked first: in these cases only 640x480 is due, so a width of
// 800 or a height of 600 on its own is enough to skip the advice.
TEST_F(MainWindow, ResolutionAdviceOnlyOnSmallScreensAndRemembered)
{
    struct Case {
        QSize screen;
        bool due;
    };
    for (const Case& c : {Case{{640, 480}, true}, Case{{800, 480}, false}, Case{{640, 600}, false},
                          Case{{1024, 768}, false}})
        EXPECT_EQ(TfrmVRKMain::ResolutionAdviceDue(c.screen), c.due) << c.screen.width() << "x" << c.screen.height();

    m_window = std::make_unique<TfrmVRKMain>();
    // Messages from building the window are dropped so that the count below covers only the
    // advice.
    m_messages.clear();
    // The queued tick answers the check box of the next message shown; the second call below then
    // adds nothing, so the count stays at 1.
    m_messages.queueCheckBox(true);
    m_window->AdviseOnScreenResolution({640, 480});
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.recorded()[0].withCheckBox);
    EXPECT_EQ(m_messages.recorded()[0].title, QStringLiteral("Information"));
    EXPECT_TRUE(m_messages.lastText().startsWith(
        QStringLiteral("This program is best viewed with a screen resolution of 800 by 600 pixels.\r\n\r\nTo change")));
    // The expected text keeps its exact spacing, including the space before the line break.
    EXPECT_TRUE(m_messages.lastText().contains(QStringLiteral("2. press the Windows Start button \r\n3.")));
    m_window->AdviseOnScreenResolution({640, 480});
    EXPECT_EQ(m_messages.count(), 1);
}

// Triggering About twice must reuse the one form held in frmAbout, and pressing OK must both close
// it and clear that pointer.
TEST_F(MainWindow, AboutBoxShowsTheVersionAndIsReused)
{
    start();
    item("About1").trigger();
    ASSERT_NE(frmAbout, nullptr);
    TfrmAbout* first = frmAbout;
    EXPECT_TRUE(first->lblVersion->text().startsWith(QStringLiteral("Version: ")));
    EXPECT_EQ(first->lblProductName->text(), QStringLiteral("Pastorin"));
    EXPECT_TRUE(first->BitBtn_OK->isVisibleTo(first));
    item("About1").trigger();
    EXPECT_EQ(frmAbout, first);
    first->BitBtn_OK->click();
    // Posted deferred deletions run only in an event loop; sending them here runs the deletion
    // now, after which frmAbout must be null.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(frmAbout, nullptr);
}

// The splash is the About form with its OK button hidden and sized to its inner panel plus 18 by
// 19 pixels; deleting it directly must reset frmAbout, so the form clears the global when it is
// destroyed.
TEST_F(MainWindow, SplashShowsOnlyTheInnerPanel)
{
    ShowSplashScreen();
    ASSERT_NE(frmAbout, nullptr);
    EXPECT_FALSE(frmAbout->BitBtn_OK->isVisibleTo(frmAbout));
    EXPECT_EQ(frmAbout->width(), frmAbout->pnlAboutInnerPanel->width() + 18);
    EXPECT_EQ(frmAbout->height(), frmAbout->pnlAboutInnerPanel->height() + 19);
    delete frmAbout;
    EXPECT_EQ(frmAbout, nullptr);
}

TEST_F(MainWindow, WindowPaintsWithItsMenusAndToolbar)
{
    TfrmVRKMain& w = start();
    // The window is unmaximized and given a fixed size so the grab has a known width, and
    // processEvents lets layout and painting finish before the grab.
    w.setWindowState(Qt::WindowNoState);
    w.resize(1024, 700);
    w.show();
    QCoreApplication::processEvents();
    const QImage image = w.grab().toImage();
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.width(), w.width());
    // Set PASTORIN_SCREENSHOT to a file name to look at the window.
    const QString file = qEnvironmentVariable("PASTORIN_SCREENSHOT");
    if (!file.isEmpty())
        EXPECT_TRUE(image.save(file));
    item("About1").trigger();
    ASSERT_NE(frmAbout, nullptr);
    QCoreApplication::processEvents();
    const QImage about = frmAbout->grab().toImage();
    EXPECT_FALSE(about.isNull());
    // The About image is saved beside the window image, with -about.png added to the same name.
    if (!file.isEmpty())
        EXPECT_TRUE(about.save(file + QStringLiteral("-about.png")));
    frmAbout->close();
}

TEST_F(MainWindow, DatabaseThatCannotBeUpgradedLeavesTheWindowRunningWithoutData)
{
    // The upgrade hook is replaced by one that always fails, and is reset right after StartUp so
    // that later code uses the default hook again.
    SetUpgradeDatabase([](const QString&, const QString&, bool) { return false; });
    m_window = std::make_unique<TfrmVRKMain>();
    EXPECT_FALSE(m_window->StartUp());
    SetUpgradeDatabase(nullptr);
    EXPECT_EQ(m_messages.errors(), QStringList{QStringLiteral("Error: cannot update the database.")});
    EXPECT_EQ(m_window->dbcDatabaseName->count(), 0);
    EXPECT_TRUE(m_window->dbcDatabaseName->currentText().isEmpty());
    // After the failed start, page refresh stays suspended and the database combo stays empty.
    EXPECT_TRUE(SuspendPageRefresh);
    // The commands that reach the data still behave.
    m_messages.clear();
    // With the start-up failed, Save and Update Most Recent Weights must report no error, and
    // stop() must still leave DM_Livestock null.
    item("mnuiSave").trigger();
    item("pmnuiUpdateMostRecentWeightsForAllAnimals").trigger();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
    stop();
    EXPECT_EQ(DM_Livestock, nullptr);
}
