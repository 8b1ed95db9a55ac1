// The Views screen in the main window over a small herd: the Views button, Refresh by
// year and group with the birth average, the settings written only after a refresh and
// read on the next run, Go To Dam, the comments memo, the print title and a failed
// rebuild; the birth-average text and the birth-year list as tables.

#include "tests/screens/main/MainWindowFixture.h"

#include "screens/livestock/fLivestockData.h"
#include "screens/views/fViews.h"
#include "screens/views/pViews.h"

#include "calculations/dViews.h"
#include "database/pCommonDB.h"

#include "components/tvnGridToolbar.h"
#include "platform/core/Clock.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolders.h"
#include "platform/dataaware/DBMemo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrint.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <map>

// Registers MainApplication once for the whole test binary; the pointer is never read.
[[maybe_unused]] static ::testing::Environment* const viewsApp =
    ::testing::AddGlobalTestEnvironment(new MainApplication);

namespace ts = Platform::TableStore;

// Worked cases: 30 offspring over 26 rows is 115.3846…, shown as 115.385; 4 of 5 is exactly 80 and
// has no decimals; 2 of 3 is 66.666…, rounded up to 66.667. With 0 rows the text is 0% rather than
// a division by zero, and a total of -1 gives the error text.
TEST(BirthAverageRules, PercentTextByTotalRowsYearAndGroup)
{
    const struct {
        const char* tag;
        int total, rows;
        QString year, group, expected;
    } cases[] = {
        {"30 calves of 26 dams, one year, one group", 30, 26, "2004", "North",
         "115.385%  For birth year: 2004, for group: North"},
        {"all years and groups", 30, 26, AllYearsText, AllGroupsText, "115.385%  For all birth years, for all groups"},
        {"no rows: 0%", 0, 0, AllYearsText, AllGroupsText, "0%  For all birth years, for all groups"},
        {"a whole percentage has no decimals", 4, 5, "2003", AllGroupsText,
         "80%  For birth year: 2003, for all groups"},
        {"a third, rounded to 3 decimals", 1, 3, AllYearsText, AllGroupsText,
         "33.333%  For all birth years, for all groups"},
        {"two thirds round up", 2, 3, AllYearsText, AllGroupsText, "66.667%  For all birth years, for all groups"},
        {"a year that is no number has no year suffix", 1, 1, "next year", AllGroupsText, "100%, for all groups"},
        {"no group, no group suffix", 3, 2, "2003", "", "150%  For birth year: 2003"},
        {"a total that could not be read", -1, 5, AllYearsText, AllGroupsText,
         "ERROR: cannot calculate the Total Offspring Count."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(BirthAveragePercentText(c.total, c.rows, c.year, c.group), c.expected) << c.tag;
}

// For 2004 the list holds the all-years entry followed by 1984 through 2005: 22 years plus one
// makes 23.
TEST(BirthAverageRules, BirthYearsRunFromTwentyYearsBackToNextYear)
{
    const QStringList years = BirthYearList(2004);
    ASSERT_EQ(years.size(), 23);
    EXPECT_EQ(years.first(), AllYearsText);
    EXPECT_EQ(years.at(1), "1984");
    EXPECT_EQ(years.last(), "2005");
}

TEST(BirthAverageRules, SettingsFileDefaultsAndRoundTrip)
{
    // The temporary directory and the file in it are removed when dir goes out of scope.
    QTemporaryDir dir;
    const QString file = dir.filePath("VRKBirthAverageSettings.ini");
    BirthAverageSettings read;
    // Reading a file that does not exist succeeds and fills in all years, all groups and an empty
    // average.
    EXPECT_TRUE(ReadBirthAverageSettings(file, read)) << "a missing file is no failure";
    EXPECT_EQ(read, (BirthAverageSettings{AllYearsText, AllGroupsText, ""}));
    // The group contains an apostrophe and a semicolon, and the equality check below requires both
    // to survive the write and read.
    const BirthAverageSettings written{"2003", "O'Brien; South",
                                       "80%  For birth year: 2003, for group: O'Brien; South"};
    ASSERT_TRUE(WriteBirthAverageSettings(file, written));
    // The raw key is read too, to pin the section and key names the program uses.
    EXPECT_EQ(Platform::IniFile(file).readString("Birth Average Settings", "Birth Year"), "2003");
    ASSERT_TRUE(ReadBirthAverageSettings(file, read));
    EXPECT_EQ(read, written);
}

// The main window started on a fresh program folder with the clock on 1 June 2004 and a
// herd of three cows and four calves written into the open herd database:
//   C1 (1998, North): 101 bull calf, 102 heifer (Feb 2003), 103 steer (2002)
//   C2 (2000, South): 201 heifer (Feb 2003)
//   C3 (2001, North): no calves; B1 a bull.
// The heifers born in February 2003 are more than a year old: cows of "[All Years]".
class ViewsScreen : public MainWindowFolder {
protected:
    void SetUp() override
    {
        MainWindowFolder::SetUp();
        // If the base set-up failed fatally, the program is not started.
        if (HasFatalFailure())
            return;
        startProgram();
        // The herd rows are written straight into the open VRK_Livestock database, not through the
        // screens.
        db = &ts::Session::instance().database("VRK_Livestock");
        // South is inserted with the higher key (…002) before North (…001); the Views test expects
        // North first, so the group list follows the key order, not the insertion order.
        db->execute("INSERT INTO \"GroupDescList\" (\"GroupID\", \"GroupDescription\") VALUES "
                    "('000100000000002', 'South'), ('000100000000001', 'North')");
        animal("C1", "F", QDate(1998, 4, 1), {}, "North", "the quiet one");
        animal("C2", "F", QDate(2000, 1, 1), {}, "South");
        animal("C3", "F", QDate(2001, 1, 1), {}, "North");
        animal("B1", "B", QDate(1999, 1, 1), {}, "North");
        // Dams are added before their calves because animal() looks the dam up with ids.at, which
        // throws for a tag not yet added.
        animal("101", "M", QDate(2003, 3, 1), "C1");
        animal("102", "F", QDate(2003, 2, 1), "C1");
        animal("103", "S", QDate(2002, 3, 1), "C1");
        // A lower-case f: the expected female count of 2 for all years includes this calf, just as
        // the male count of 2 includes steer 103.
        animal("201", "f", QDate(2003, 2, 1), "C2");
        // The open livestock table is refreshed to see the rows inserted behind its back, and
        // messages are cleared so that each test starts with none.
        ASSERT_TRUE(RefreshDataSet(DM_Livestock->tblLivestockData));
        m_messages.clear();
    }

    void TearDown() override
    {
        // stop() runs before the base tear-down, also in tests that stopped and restarted the
        // program.
        stop();
        MainWindowFolder::TearDown();
    }

    // Inserts one animal. A missing dam is stored as the text "-1", while an empty group or
    // comment becomes NULL. The birth date is written as ISO text, together with its year.
    void animal(const QString& tag, const QString& sex, const QDate& born, const QString& damTag = {},
                const QString& group = {}, const QString& comments = {})
    {
        // The ID is 0001 followed by 900 plus the number of animals already added, padded to 11
        // digits: the fifth animal gets 000100000000904.
        const QString id = QStringLiteral("0001%1").arg(900 + int(ids.size()), 11, 10, QLatin1Char('0'));
        ids[tag] = id;
        db->execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\", "
                    "\"YearOfBirth\", \"Dam ID\", \"Group\", \"Comments\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, tag, sex, born.toString(Qt::ISODate), born.year(),
                     damTag.isEmpty() ? QVariant("-1") : QVariant(ids.at(damTag)),
                     group.isEmpty() ? QVariant() : QVariant(group),
                     comments.isEmpty() ? QVariant() : QVariant(comments)});
    }

    // The splash goes when the loop first runs, as in the program.
    void startProgram()
    {
        // Tests have no running event loop, so sending the posted deferred deletions does what the
        // program's first pass through the loop does.
        start();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Failures are thrown, not asserted, because a fatal Google Test assertion can only be used in
    // a function returning void.
    TfrmViews& showViews()
    {
        item("sbViews").trigger();
        if (!frmViews)
            throw std::runtime_error("the Views screen was not shown");
        return *frmViews;
    }
    // Finds a child of the current Views screen by type and object name; it throws if the screen
    // is not shown or no child matches both.
    template <typename T>
    T& views(const char* name)
    {
        auto* w = frmViews ? frmViews->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!w)
            throw std::runtime_error(std::string("no widget ") + name);
        return *w;
    }
    // The user picks the text from the list.
    void pick(const char* list, const QString& text)
    {
        auto& combo = views<QComboBox>(list);
        const int index = combo.findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo.setCurrentIndex(index);
        emit combo.activated(index);
    }
    // Picks the year, then the group, then presses Refresh.
    void refresh(const QString& year, const QString& group)
    {
        pick("plBirthYear", year);
        pick("plGroup", group);
        views<QPushButton>("bitbtnRefresh").click();
    }
    // The dams' tag numbers as the grid shows them, in its order.
    QStringList gridDams()
    {
        Platform::DataGrid& grid = views<Platform::DataGrid>("dxDBGridBirthAverages");
        const Platform::GridColumn* tag = grid.columnByField("DamTagNo");
        QStringList out;
        for (int row = 0; row < grid.model()->filteredRowCount(); ++row)
            out << grid.model()->displayText(grid.model()->sourceRowAt(row), tag);
        return out;
    }
    QString birthAverage() { return views<QLineEdit>("edBirthAveragePercent").text(); }
    QString settingsFile() const { return GetBirthAverageSettingsFileName(); }
    // The tag of the current record in the livestock table, which Go To Dam moves to the chosen
    // dam.
    QString currentAnimalTag() { return DM_Livestock->tblLivestockData->fieldByName("Tag No").asString(); }

    // As a fixture member, the clock exists before SetUp runs, so start-up already sees 1 June
    // 2004; that is why the year list runs from 1984 to 2005.
    const Platform::FixedClock clock{QDateTime(QDate(2004, 6, 1), QTime(10, 0))};
    ts::Database* db = nullptr;
    // Maps tag to generated ID; its size also numbers the next ID.
    std::map<QString, QString> ids;
};

TEST_F(ViewsScreen, TheViewsButtonShowsTheScreenWithItsDefaults)
{
    showViews();
    auto* sub = qobject_cast<QMdiSubWindow*>(frmViews->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(sub->mdiArea(), m_window->mdiArea());
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(m_window->mdiArea()->activeSubWindow(), sub);
    EXPECT_EQ(frmViews->windowTitle(), "Views");
    EXPECT_TRUE(item("sbViews").isChecked());
    EXPECT_FALSE(item("spLivestock").isChecked());
    // Page refresh is suspended while the screen is built and must be switched back on afterwards.
    EXPECT_FALSE(SuspendPageRefresh) << "given back after the screen was made";

    EXPECT_EQ(views<QTabWidget>("pgctViews").tabText(0), "Birth Average");
    EXPECT_EQ(views<QToolButton>("sbGoToDam").toolTip(), "Go to the Dam highlighted below");
    EXPECT_EQ(views<QToolButton>("sbSaveBirthAverages").toolTip(), "Save the changes to the birth averages list");
    EXPECT_EQ(views<QPushButton>("bitbtnRefresh").toolTip(), "Refresh the list with the latest information");
    const auto& years = views<QComboBox>("plBirthYear");
    EXPECT_EQ(years.count(), 23);
    EXPECT_EQ(years.itemText(1), "1984");
    EXPECT_EQ(years.itemText(22), "2005");
    // No settings file yet: all years, all groups and the prompt.
    EXPECT_EQ(years.currentText(), AllYearsText);
    const auto& groups = views<QComboBox>("plGroup");
    EXPECT_EQ(groups.currentText(), AllGroupsText);
    QStringList groupTexts;
    for (int i = 0; i < groups.count(); ++i)
        groupTexts << groups.itemText(i);
    // South was inserted first but has the higher key, so North comes first.
    EXPECT_EQ(groupTexts, (QStringList{AllGroupsText, "North", "South"})) << "in the list's key order";
    EXPECT_EQ(birthAverage(), RefreshPromptText);
    EXPECT_TRUE(views<QLineEdit>("edBirthAveragePercent").isReadOnly());
    EXPECT_TRUE(gridDams().isEmpty());
    EXPECT_EQ(views<TGridToolbar>("GridToolbar1").ExportDir(), GetExportFolder());
    EXPECT_FALSE(views<Platform::DataGrid>("dxDBGridBirthAverages").isEditable()) << "comments go in the memo";
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();

    // A second press brings the same screen to the front.
    TfrmViews* first = frmViews;
    item("spLivestock").trigger();
    showViews();
    EXPECT_EQ(frmViews, first);
    EXPECT_EQ(m_window->mdiArea()->activeSubWindow(), sub);
}

// Worked cases: for all years, the five dams have four calves, 4/5 = 80%. For 2003, C1, C2 and C3
// were born earlier and 101, 102 and 201 in 2003: 1 male, 2 females, 3/3 = 100%. In North, C1's
// three calves over dams C1 and C3 give 3/2 = 150%, with steer 103 counted as male. Bull B1 is
// never a dam.
TEST_F(ViewsScreen, RefreshListsTheDamsOfTheYearAndGroupWithTheBirthAverage)
{
    showViews();
    const struct {
        const char* tag;
        QString year, group;
        QStringList dams;
        int males, females;
        QString average;
    } cases[] = {
        {"all years, all groups",
         AllYearsText,
         AllGroupsText,
         {"102", "201", "C1", "C2", "C3"},
         2,
         2,
         "80%  For all birth years, for all groups"},
        {"one year: dams born before it, calves born in it",
         "2003",
         AllGroupsText,
         {"C1", "C2", "C3"},
         1,
         2,
         "100%  For birth year: 2003, for all groups"},
        {"one group", AllYearsText, "North", {"C1", "C3"}, 2, 1, "150%  For all birth years, for group: North"},
        {"nobody born that year", "1985", "South", {}, 0, 0, "0%  For birth year: 1985, for group: South"},
    };
    Platform::DataGrid& grid = views<Platform::DataGrid>("dxDBGridBirthAverages");
    // All cases run on the one screen, so each refresh must replace the previous list entirely.
    for (const auto& c : cases) {
        refresh(c.year, c.group);
        EXPECT_EQ(gridDams(), c.dams) << c.tag;
        EXPECT_EQ(birthAverage(), c.average) << c.tag;
        EXPECT_EQ(grid.footerText(grid.columnByField("MaleCount")), QString("Sum is %1").arg(c.males)) << c.tag;
        EXPECT_EQ(grid.footerText(grid.columnByField("FemaleCount")), QString("Sum is %1").arg(c.females)) << c.tag;
        // The dam column's footer counts the rows, while the two count columns sum their values.
        EXPECT_EQ(grid.footerText(grid.columnByField("DamTagNo")), QString("Count is %1").arg(c.dams.size())) << c.tag;
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(ViewsScreen, SettingsAreWrittenOnlyAfterARefreshAndComeBackNextRun)
{
    showViews();
    pick("plBirthYear", "2003");
    // A pick changes nothing but the prompt: the average of the last refresh is withdrawn, and no
    // file is written.
    EXPECT_EQ(birthAverage(), RefreshPromptText);
    EXPECT_FALSE(QFile::exists(settingsFile())) << "picking writes nothing";

    refresh("2003", "North");
    const QString average = "100%  For birth year: 2003, for group: North";
    ASSERT_EQ(birthAverage(), average);
    const Platform::IniFile written(settingsFile());
    EXPECT_EQ(written.readString("Birth Average Settings", "Birth Year"), "2003");
    EXPECT_EQ(written.readString("Birth Average Settings", "Group"), "North");
    EXPECT_EQ(written.readString("Birth Average Settings", "Birth Average"), average);

    // Picking the year shown keeps the average; another year brings the prompt back.
    pick("plBirthYear", "2003");
    EXPECT_EQ(birthAverage(), average);
    pick("plGroup", "South");
    EXPECT_EQ(birthAverage(), RefreshPromptText);
    // The file still names North: only a refresh writes it, never a pick.
    EXPECT_EQ(Platform::IniFile(settingsFile()).readString("Birth Average Settings", "Group"), "North");

    // Next run: the choices and the average of the last refresh, the list kept in the herd.
    views<Platform::DataGrid>("dxDBGridBirthAverages")
        .sortBy(views<Platform::DataGrid>("dxDBGridBirthAverages").columnByField("MaleCount"),
                Platform::SortOrder::Descending);
    stop();
    EXPECT_TRUE(QFile::exists(GetBirthAveragesGridFileName())) << "the grid keeps its layout";
    // There is no Refresh after the restart, yet the grid shows only the North 2003 dams, so the
    // stored list is read back rather than rebuilt from the defaults.
    startProgram();
    showViews();
    EXPECT_EQ(views<QComboBox>("plBirthYear").currentText(), "2003");
    EXPECT_EQ(views<QComboBox>("plGroup").currentText(), "North");
    EXPECT_EQ(birthAverage(), average);
    EXPECT_EQ(gridDams(), (QStringList{"C1", "C3"}));
}

TEST_F(ViewsScreen, GoToDamOpensTheLivestockScreenOnTheDam)
{
    showViews();
    // An empty list: nobody to go to.
    views<QToolButton>("sbGoToDam").click();
    EXPECT_EQ(m_messages.lastText(), "There are no animals selected to search.");
    EXPECT_TRUE(item("sbViews").isChecked());

    refresh(AllYearsText, AllGroupsText);
    // The Livestock screen already exists here and is dereferenced next, so a null pointer must
    // stop the test.
    ASSERT_NE(frmLivestockData, nullptr);
    // The livestock page control is moved to its last tab so the next check shows that Go To Dam
    // switches to the vital stats tab itself.
    frmLivestockData->pgctlMain()->setCurrentIndex(frmLivestockData->pgctlMain()->count() - 1);
    Platform::DataGrid& grid = views<Platform::DataGrid>("dxDBGridBirthAverages");
    ASSERT_TRUE(grid.locateKey(ids.at("C2")));
    views<QToolButton>("sbGoToDam").click();
    EXPECT_EQ(currentAnimalTag(), "C2");
    EXPECT_TRUE(item("spLivestock").isChecked());
    EXPECT_EQ(m_window->mdiArea()->activeSubWindow()->widget(), frmLivestockData);
    EXPECT_EQ(frmLivestockData->pgctlMain()->currentWidget()->objectName(), "tbshtVitalStats");

    // A double click on a dam's row does the same.
    showViews();
    ASSERT_TRUE(grid.locateKey(ids.at("C3")));
    // The signal is emitted directly in place of a real double click on the row.
    emit grid.doubleClicked();
    EXPECT_EQ(currentAnimalTag(), "C3");
    EXPECT_TRUE(item("spLivestock").isChecked());

    // A dam the animals table does not show (filtered away there) is reported.
    showViews();
    ASSERT_TRUE(grid.locateKey(ids.at("C1")));
    // With the livestock table filtered to C2, C1 cannot be found there: an error is reported and
    // the Views screen stays in front.
    DM_Livestock->tblLivestockData->setFilter("[Tag No] = 'C2'");
    DM_Livestock->tblLivestockData->setFiltered(true);
    m_messages.clear();
    views<QToolButton>("sbGoToDam").click();
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot locate the current animal."});
    EXPECT_TRUE(item("sbViews").isChecked());
}

TEST_F(ViewsScreen, CommentsAreEditedInTheMemoAndSaved)
{
    showViews();
    refresh(AllYearsText, AllGroupsText);
    Platform::DataGrid& grid = views<Platform::DataGrid>("dxDBGridBirthAverages");
    ASSERT_TRUE(grid.locateKey(ids.at("C1")));
    auto& memo = views<Platform::DBMemo>("dbmBirthAveragesComments");
    // C1's comment from SetUp appears once the grid is on C1.
    EXPECT_EQ(memo.toPlainText(), "the quiet one");
    memo.setFocus();
    // Selecting all makes the typed text replace the old comment instead of adding to it.
    memo.selectAll();
    QTest::keyClicks(&memo, "calves early");
    views<QToolButton>("sbSaveBirthAverages").click();
    ts::Query stored("VRK_Livestock", "SELECT \"Comments\" FROM \"LivestockData\" WHERE \"Tag No\" = 'C1'");
    stored.open();
    EXPECT_EQ(stored.field(0).asString(), "calves early");
    EXPECT_EQ(grid.currentKey().toString(), ids.at("C1")) << "the dam stays current";
    // Saving reopens the list, which must come back on the same dam with the same average.
    EXPECT_EQ(birthAverage(), "80%  For all birth years, for all groups") << "the list reopened is the same list";
    // Leaving the memo keeps what was typed, whatever comes next.
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, " and often");
    views<QComboBox>("plGroup").setFocus();
    // Closing and reopening re-runs the SELECT, so the stored value is read afresh.
    stored.close();
    stored.open();
    EXPECT_EQ(stored.field(0).asString(), "calves early and often");
    views<QToolButton>("sbSaveBirthAverages").click();
    // The preview row shows the new comment; the tick hides the preview rows.
    EXPECT_EQ(DM_Views->qryBirthAverages->fieldByName("Comments").asString(), "calves early and often");
    EXPECT_TRUE(grid.showPreview());
    // The check box turns the grid's preview rows off.
    views<QCheckBox>("cbShowCommentsPrevew").click();
    EXPECT_FALSE(grid.showPreview());

    // Typing and then Refresh: the rebuild keeps what was typed.
    memo.setFocus();
    memo.moveCursor(QTextCursor::End);
    QTest::keyClicks(&memo, "!");
    // Refresh is pressed with the typed "!" neither saved nor left by moving focus; the stored
    // value shows the rebuild wrote it first.
    views<QPushButton>("bitbtnRefresh").click();
    stored.close();
    stored.open();
    EXPECT_EQ(stored.field(0).asString(), "calves early and often!");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

// A comment posted by going on to another dam shows at once in the list and its preview, and
// on the Livestock screen: Go To Dam and a Save there keep it.
TEST_F(ViewsScreen, ACommentPostedByLeavingItsDamIsShownEverywhereAndKept)
{
    showViews();
    refresh(AllYearsText, AllGroupsText);
    m_window->show();
    m_window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(m_window.get()));
    Platform::DataGrid& grid = views<Platform::DataGrid>("dxDBGridBirthAverages");
    ASSERT_TRUE(grid.locateKey(ids.at("C1")));
    auto& memo = views<Platform::DBMemo>("dbmBirthAveragesComments");
    memo.setFocus();
    memo.selectAll();
    QTest::keyClicks(&memo, "calves early");
    // Focus moves to the grid before it changes row, so the memo is left and its text posted as it
    // would be for a user.
    grid.view()->setFocus();
    ASSERT_TRUE(grid.locateKey(ids.at("C2")));
    QApplication::processEvents();

    ts::Query stored("VRK_Livestock", "SELECT \"Comments\" FROM \"LivestockData\" WHERE \"Tag No\" = 'C1'");
    stored.open();
    EXPECT_EQ(stored.field(0).asString(), "calves early");
    // findSourceRow returns a negative number when no row matches, which the next assertion
    // catches.
    const int c1 = grid.model()->findSourceRow("Animal_ID", ids.at("C1"));
    ASSERT_GE(c1, 0);
    EXPECT_EQ(grid.model()->displayText(c1, grid.columnByField("Comments")), "calves early");
    // The model is indexed in view order, so the source row is first mapped to its view position
    // before the preview text is read.
    EXPECT_EQ(
        grid.model()->index(grid.model()->viewPositionOf(c1), 0).data(Platform::GridModel::PreviewRole).toString(),
        "calves early");
    EXPECT_EQ(grid.currentKey().toString(), ids.at("C2")) << "the dam clicked stays current";

    ASSERT_TRUE(grid.locateKey(ids.at("C1")));
    views<QToolButton>("sbGoToDam").click();
    ASSERT_EQ(currentAnimalTag(), "C1");
    EXPECT_EQ(DM_Livestock->tblLivestockData->fieldByName("Comments").asString(), "calves early");
    auto* livestockMemo =
        frmLivestockData->findChild<QWidget*>("tbshtVitalStats")->findChild<Platform::DBMemo*>("dbmComments");
    ASSERT_NE(livestockMemo, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(livestockMemo->toPlainText(), "calves early");
    auto* save = frmLivestockData->findChild<QAbstractButton*>("bitbtnSaveLivestockRecord");
    ASSERT_NE(save, nullptr);
    // A different field is edited and saved on the Livestock screen; the stored comment must still
    // be the one posted from the Views screen.
    DM_Livestock->tblLivestockData->edit();
    DM_Livestock->tblLivestockData->fieldByName("Name").setValue("Daisy");
    save->click();
    stored.close();
    stored.open();
    EXPECT_EQ(stored.field(0).asString(), "calves early");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(ViewsScreen, ThePrintoutIsTitledWithTheBirthAverage)
{
    showViews();
    refresh(AllYearsText, "North");
    QString shownTitle;
    // The preview button blocks in the dialog's own event loop; a zero-delay timer runs inside
    // that loop, records the dialog's title and closes it, which lets click() return.
    QTimer::singleShot(0, [&] {
        if (auto* preview = qobject_cast<QPrintPreviewDialog*>(QApplication::activeModalWidget())) {
            shownTitle = preview->windowTitle();
            preview->close();
        }
    });
    views<TGridToolbar>("GridToolbar1").button(TGridToolbar::nbPreviewGrid)->click();
    // The title is "Birth Average:" and two spaces, followed by the average text of the last
    // refresh, here the North figure of 150%.
    const QString title = "Birth Average:  150%  For all birth years, for group: North";
    EXPECT_EQ(shownTitle, title);
    EXPECT_EQ(frmViews->dxCompPrinterBirthAVGLink()->reportTitle(), title);
    // A positive page count shows that the preview really laid out pages.
    EXPECT_GT(frmViews->dxCompPrinter()->lastPageCount(), 0);
}

TEST_F(ViewsScreen, AFailedRefreshIsReportedAndKeepsTheLastList)
{
    showViews();
    refresh(AllYearsText, AllGroupsText);
    const QString average = birthAverage();
    // C3 (2001, North) belongs to the 2003 North list, so the trigger makes that rebuild fail
    // partway through.
    db->execute("CREATE TRIGGER refuse_c3 BEFORE INSERT ON \"BirthAverages\" WHEN NEW.\"DamTagNo\" = 'C3' "
                "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    m_messages.clear();
    refresh("2003", "North");
    EXPECT_EQ(m_messages.errors(), QStringList{"Cannot update the Birth Averages list."});
    // The list shown is still the all-years list from before the failed refresh.
    EXPECT_EQ(gridDams(), (QStringList{"102", "201", "C1", "C2", "C3"}));
    EXPECT_EQ(Platform::IniFile(settingsFile()).readString("Birth Average Settings", "Birth Average"), average)
        << "the settings still name the list shown";
}

TEST_F(ViewsScreen, TheCommentsPanelKeepsItsLimits)
{
    showViews();
    // The window is resized and events processed so the splitter has real sizes before it is
    // measured.
    m_window->resize(1024, 768);
    QApplication::processEvents();
    auto& splitter = views<QSplitter>("SplitterControl1");
    // The space the two panes share, not counting the handle.
    const int total = splitter.height() - splitter.handleWidth();
    // The comments pane is asked for no height, then for all of it; either way its height must
    // stay at least 50 and at most the tab page height minus 160, or 50 if that is larger.
    for (const int wanted : {0, total}) {
        splitter.setSizes({total - wanted, wanted});
        const int comments = views<QWidget>("pnlBirthAverageBottom").height();
        EXPECT_GE(comments, 50) << wanted;
        EXPECT_LE(comments, std::max(50, views<QWidget>("tblshtBirthAverage").height() - 160)) << wanted;
    }
}

TEST_F(ViewsScreen, ShownAgainItReopensAListThatWasClosedAndTakesTheGridFont)
{
    showViews();
    refresh(AllYearsText, AllGroupsText);
    // Another herd database opened closes the list: its old birth average is no longer
    // offered, and the screen shown again opens the list of the herd open now.
    item("spLivestock").trigger();
    // The average must differ from the prompt before the close, so the check that follows shows
    // the close caused the change.
    ASSERT_NE(birthAverage(), RefreshPromptText);
    DM_Views->qryBirthAverages->close();
    EXPECT_EQ(birthAverage(), RefreshPromptText) << "at once, also while the screen is in front";
    showViews();
    // Shown again, the screen reopens the stored list of all five dams, but the average from
    // before the close is no longer offered.
    EXPECT_EQ(gridDams(), (QStringList{"102", "201", "C1", "C2", "C3"}));
    EXPECT_EQ(birthAverage(), RefreshPromptText);

    // The same while the screen stays in front: Refresh brings the list and the comments back.
    DM_Views->qryBirthAverages->close();
    DM_Views->tblLivestockDataComments->close();
    views<QPushButton>("bitbtnRefresh").click();
    EXPECT_EQ(gridDams(), (QStringList{"102", "201", "C1", "C2", "C3"}));
    ASSERT_TRUE(views<Platform::DataGrid>("dxDBGridBirthAverages").locateKey(ids.at("C1")));
    EXPECT_EQ(views<Platform::DBMemo>("dbmBirthAveragesComments").toPlainText(), "the quiet one");

    TGridFont font;
    font.Name = "Courier New";
    font.Size = 11;
    // The stored font reaches both the grid cells and the print link's main font only when
    // ApplyViewsGridFonts is called.
    StoreGridFont(font);
    ApplyViewsGridFonts();
    const QFont cells = views<Platform::DataGrid>("dxDBGridBirthAverages").cellFont();
    EXPECT_EQ(cells.family(), "Courier New");
    EXPECT_EQ(cells.pointSize(), 11);
    EXPECT_EQ(frmViews->dxCompPrinterBirthAVGLink()->mainFont.family(), "Courier New");
}
