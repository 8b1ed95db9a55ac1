// The Search screen over the animals of the shipped "Main Database": the record it
// hands back, the ways of closing it, the display column, double clicks, the layout
// file and an export; the layout-file and window-size rules as tables.

#include "screens/search/fSearch.h"
#include "screens/search/pSearch.h"
#include "tests/FormFixture.h"

#include "database/pHerdDatabase.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/FileDialogs.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <functional>

namespace ts = Platform::TableStore;

// The table pins the layout-file rule: a path ending in .ini or .dat, in any letter case, is kept
// as given. Anything else, including an empty path, becomes the settings folder plus the table
// name plus ".ini". So "/layouts/search.ini.txt" falls back because only its last extension
// counts, and "/inifiles.dat/search" falls back because the .dat sits in a folder name, not in the
// file name.
TEST(SearchScreenRules, LayoutFileByItsExtension)
{
    struct Case {
        const char* given;
        const char* expected;
    };
    const Case cases[] = {
        {"", "/prog/Settings/tblLivestockDataSearch.ini"},
        {"/layouts/Search.DAT", "/layouts/Search.DAT"},
        {"/layouts/search.ini", "/layouts/search.ini"},
        {"/layouts/Search.Ini", "/layouts/Search.Ini"},
        {"/layouts/search.txt", "/prog/Settings/tblLivestockDataSearch.ini"},
        {"/layouts/search.ini.txt", "/prog/Settings/tblLivestockDataSearch.ini"},
        {"/inifiles.dat/search", "/prog/Settings/tblLivestockDataSearch.ini"},
    };
    // Each row's given path is streamed into the failure message, so a failing row is named.
    for (const Case& c : cases)
        EXPECT_EQ(SearchLayoutFileName(QString::fromLatin1(c.given), QStringLiteral("/prog/Settings"),
                                       QStringLiteral("tblLivestockDataSearch")),
                  QString::fromLatin1(c.expected))
            << c.given;
}

// In the two rows whose current size is 600 x 400, the window takes the screen less 50 across and
// 80 down, placed at 25,10: 1024 - 50 = 974 and 768 - 80 = 688. A larger size is kept and centred
// across, (1024 - 700) / 2 = 162. A window bigger than the screen is pinned at 0,0, never at a
// negative place.
TEST(SearchScreenRules, SizeAndPlaceOnTheScreen)
{
    struct Case {
        const char* tag;
        QSize screen, current;
        QRect expected;
    };
    const Case cases[] = {
        {"first show on 1024 x 768", {1024, 768}, {600, 400}, {25, 10, 974, 688}},
        {"first show on 1280 x 800", {1280, 800}, {600, 400}, {25, 10, 1230, 720}},
        {"a size the user gave is kept", {1024, 768}, {700, 500}, {162, 104, 700, 500}},
        {"never off the top left", {640, 480}, {900, 700}, {0, 0, 900, 700}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SearchScreenGeometry(c.screen, c.current), c.expected) << c.tag;
}

// Each test starts from the installed program with its modules started and the saved herd open,
// plus three new animals, and params pointed at the search dataset.
class SearchScreenTest : public InstalledProgram {
protected:
    void SetUp() override
    {
        testApplication("test_screens_search");
        InstalledProgram::SetUp();
        // A fatal failure in the base set-up stops here, since every later step needs the program
        // folder it makes.
        if (HasFatalFailure())
            return;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd());
        // The tags are added out of alphabetical order, so the screen's ascending sort on the
        // display column shows in the tests.
        for (const char* tag : {"C3", "A1", "B2"})
            ids[QString::fromLatin1(tag)] = addAnimal(QString::fromLatin1(tag));
        // DataSet is where the chosen record is handed back, as the tests read it after the screen
        // closes. KeyField's values are what locateKey is given, and DisplayField is the sorted
        // column that carries the count footer.
        params.DataSet = DM_Livestock->tblLivestockDataSearch;
        params.SourceDataSet = DM_Livestock->tblLivestockData;
        params.KeyField = QStringLiteral("Animal ID");
        params.DisplayField = QStringLiteral("Tag No");
        params.Title = QStringLiteral("Livestock Records");
    }
    void TearDown() override
    {
        // The screen object outlives each run, since tests read it after run returns, so it is
        // freed here before the base fixture takes the program down.
        delete frmSearch.data();
        InstalledProgram::TearDown();
    }

    // The grid is looked up by object name on every call, so it always belongs to the screen now
    // shown.
    Platform::DataGrid* grid() { return frmSearch->findChild<Platform::DataGrid*>(QStringLiteral("dxDBGridSearch")); }
    void click(const char* name) { frmSearch->findChild<QPushButton*>(QString::fromLatin1(name))->click(); }
    // Runs the screen; while it is up, `user` acts on it and must close it.
    bool run(const std::function<void()>& user)
    {
        // ShowSearchScreen does not return until the screen is closed, so the user's actions are
        // queued with a zero timer. That timer fires inside the event loop that runs while the
        // screen is up. Capturing by reference is sound because run waits for that loop to end.
        QTimer::singleShot(0, [&] {
            // This catches a screen that never appeared before any action runs.
            if (!frmSearch || !frmSearch->isVisible()) {
                ADD_FAILURE() << "the Search screen is not shown";
                return;
            }
            user();
            // A screen left open is rejected so ShowSearchScreen returns and the test cannot hang.
            // This also covers an ASSERT inside `user`, which leaves only the lambda.
            if (frmSearch->isVisible()) {
                ADD_FAILURE() << "the Search screen was left open";
                frmSearch->reject();
            }
        });
        return ShowSearchScreen(params);
    }

    // Maps each tag to the Animal ID that addAnimal returned for it.
    std::map<QString, QString> ids;
    recSearchParams params;
    // Records the save-dialog requests and gives back queued answers, as the export test uses.
    Platform::FileDialogRecorder dialogs;
};

TEST_F(SearchScreenTest, GoToRecordHandsBackTheChosenAnimal)
{
    QString firstShown, footer;
    const bool chosen = run([&] {
        Platform::DataGrid* g = grid();
        // Row 0 in view order is A1 even though C3 was added first, which is the ascending sort.
        firstShown = g->model()->displayText(g->model()->sourceRowAt(0), g->columnByField("Tag No"));
        footer = g->footerText(g->columnByField("Tag No"));
        // Set PASTORIN_SCREENSHOT to a file name to look at the screen.
        if (const QString file = qEnvironmentVariable("PASTORIN_SCREENSHOT"); !file.isEmpty()) {
            EXPECT_TRUE(frmSearch->grab().save(file));
        }
        // A failed locate leaves the lambda with the screen open, and run then rejects it.
        ASSERT_TRUE(g->locateKey(ids["B2"]));
        click("bitbtnGoToRecord");
    });
    EXPECT_TRUE(chosen);
    EXPECT_EQ(firstShown, QStringLiteral("A1")) << "the display column sorts ascending";
    EXPECT_EQ(footer, QStringLiteral("Count is 3"));
    // Go To Record leaves DataSet on B2's record, found through its Animal ID.
    EXPECT_EQ(params.DataSet->fieldByName("Animal ID").asString(), ids["B2"]);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(SearchScreenTest, TheFrameIsPlacedNotTheInsideOfTheWindow)
{
    // The check runs twice, so the first show and a later one, which may keep a size, are both
    // placed by the frame.
    for (int show = 1; show <= 2; ++show) {
        QRect frame, place;
        run([&] {
            const QSize screen = frmSearch->screen()->availableGeometry().size();
            // The expected place is worked out from the size the window has while shown, as the
            // screen itself would.
            place = SearchScreenGeometry(screen, frmSearch->size());
            frame = frmSearch->frameGeometry();
            click("bitbtnClose");
        });
        EXPECT_EQ(frame.topLeft(), place.topLeft()) << "show " << show;
        // The size must differ because the frame adds a title bar and borders to the inside size.
        EXPECT_NE(frame.size(), place.size()) << "show " << show << ": the frame has a title bar and borders";
    }
}

TEST_F(SearchScreenTest, EveryOtherWayOfClosingHandsBackNothing)
{
    // The Close button and the close box both return false even with a record located. The third
    // run then shows that the same screen opens again and can still choose.
    EXPECT_FALSE(run([&] {
        grid()->locateKey(ids["C3"]);
        click("bitbtnClose");
    }));
    EXPECT_FALSE(run([&] {
        grid()->locateKey(ids["C3"]);
        frmSearch->close(); // the window's close box
    }));
    EXPECT_TRUE(run([&] { click("bitbtnGoToRecord"); })) << "the same screen is shown again";
}

TEST_F(SearchScreenTest, OnlyADoubleClickOnAnAnimalChoosesIt)
{
    bool accepted = false;
    accepted = run([&] {
        Platform::DataGrid* g = grid();
        // Grouping by Sex puts group rows above the animal rows. expandAll and processEvents lay
        // the rows out before any position is read.
        g->groupBy(g->columnByField("Sex"));
        g->expandAll();
        QApplication::processEvents();
        QTreeView* v = g->view();
        // The header, then a group row: the screen stays.
        QTest::mouseDClick(v->header()->viewport(), Qt::LeftButton, {}, QPoint(20, v->header()->height() / 2));
        // The top-left point of the viewport lies on the first row, which after grouping is a
        // group row.
        const QModelIndex group = v->indexAt(QPoint(5, 2));
        ASSERT_EQ(g->model()->rowKind(group), Platform::GridModel::RowKind::Group);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(group).center());
        // Once the screen has closed, its view must not be touched, so the check returns early.
        if (!frmSearch->isVisible()) {
            ADD_FAILURE() << "a double click off the rows chose a record";
            return;
        }
        // With the group expanded, the row below a group row is its first animal.
        const QModelIndex animal = v->indexBelow(group);
        ASSERT_EQ(g->model()->rowKind(animal), Platform::GridModel::RowKind::Data);
        QTest::mouseDClick(v->viewport(), Qt::LeftButton, {}, v->visualRect(animal).center());
    });
    EXPECT_TRUE(accepted);
}

// A value typed into the filter dialog: the rows are read and laid out once, still in the
// display column's order, on the filtered dataset's first record.
TEST_F(SearchScreenTest, AFilterTypedIsLaidOutOnceOnTheFirstMatchingAnimal)
{
    // A3 makes two tags contain "3", A3 and C3, with the later-added one first in display order.
    addAnimal(QStringLiteral("A3"));
    QStringList shown;
    int resets = -1;
    QString current, footer;
    EXPECT_FALSE(run([&] {
        Platform::DataGrid* g = grid();
        // The spy is made before the filter runs, so it counts only the resets the filter causes.
        QSignalSpy laidOut(g->model(), &QAbstractItemModel::modelReset);
        // The filter button does not return while its dialog is open, so the dialog is filled in
        // by a zero timer queued before the click. That timer fires inside the dialog's own loop.
        QTimer::singleShot(0, [] {
            auto* dialog = frmSearch->findChild<Platform::FilterDialog*>(QStringLiteral("fltdlgSearch"));
            ASSERT_NE(dialog, nullptr);
            ASSERT_TRUE(dialog->isVisible());
            dialog->valueEdit()->setText(QStringLiteral("3"));
            // setText does not emit textEdited, so the signal is sent by hand as typing would send
            // it.
            emit dialog->valueEdit()->textEdited(QStringLiteral("3"));
            dialog->okButton()->click();
        });
        frmSearch->findChild<QToolButton*>(QStringLiteral("sbFilterSearch"))->click();
        resets = int(laidOut.count());
        Platform::GridColumn* tag = g->columnByField("Tag No");
        // The rows are walked in view order through the filtered count, so "shown" lists only the
        // rows that passed the filter.
        for (int pos = 0; pos < g->model()->filteredRowCount(); ++pos)
            shown << g->model()->displayText(g->model()->sourceRowAt(pos), tag);
        // The current row is A3, the first in display order, not C3, which was added first.
        current = g->model()->displayText(g->currentSourceRow(), tag);
        footer = g->footerText(tag);
        click("bitbtnClose");
    }));
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(shown, (QStringList{QStringLiteral("A3"), QStringLiteral("C3")}));
    EXPECT_EQ(current, QStringLiteral("A3"));
    EXPECT_EQ(params.DataSet->fieldByName("Tag No").asString(), current);
    EXPECT_EQ(footer, QStringLiteral("Count is 2"));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(SearchScreenTest, ADisplayFieldWithoutAColumnStillShowsTheScreen)
{
    // A display field with no matching column still gives the screen with all three rows and no
    // error.
    params.DisplayField = QStringLiteral("No Such Field");
    int rows = 0;
    EXPECT_TRUE(run([&] {
        rows = grid()->model()->filteredRowCount();
        click("bitbtnGoToRecord");
    }));
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(SearchScreenTest, TheLayoutIsWrittenOnCloseAndReadOnOpen)
{
    // The layout path is the default from the rules table, because params sets no layout file.
    const QString layout = GetSettingsFolder() + QStringLiteral("/tblLivestockDataSearch.ini");
    run([&] {
        grid()->columnByField("Sex")->setVisible(false);
        click("bitbtnClose");
    });
    // The closed screen still holds its params, with the layout file filled in.
    EXPECT_EQ(frmSearch->SearchParams.LayoutFile, layout);
    ASSERT_TRUE(QFile::exists(layout));
    bool sexShown = true;
    run([&] {
        // A column hidden before the last close is still hidden when the screen opens again.
        sexShown = grid()->columnByField("Sex")->isVisible();
        click("bitbtnClose");
    });
    EXPECT_FALSE(sexShown);
}

TEST_F(SearchScreenTest, ExportsThroughTheSaveDialog)
{
    // The answer has no extension, and the export appends ".csv" to it.
    const QString file = m_tmp.filePath(QStringLiteral("animals"));
    dialogs.queueAnswer(file);
    run([&] {
        frmSearch->findChild<QAction*>(QStringLiteral("mnuiExportToTextcsv"))->trigger();
        click("bitbtnClose");
    });
    ASSERT_EQ(dialogs.count(), 1);
    EXPECT_EQ(dialogs.lastRequest().defaultSuffix, QStringLiteral("csv"));
    // Comparing QDir values matches the folders even when their paths are written differently.
    EXPECT_EQ(QDir(dialogs.lastRequest().folder), QDir(GetExportFolder()));
    QFile csv(file + QStringLiteral(".csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QByteArray text = csv.readAll();
    EXPECT_TRUE(text.contains("A1") && text.contains("B2") && text.contains("C3"));
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Successfully saved the file: ") + file + QStringLiteral(".csv"));
}
