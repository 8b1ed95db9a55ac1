// The Pasture screen in the main window over a small herd: the Pasture button, a pasture
// record inserted through the details page, stays added, head counts and "Current
// Pasture", the deletes and their questions, the rename question, Go To Animal and Go To
// Pasture, the View Animals In Pastures page; the screen's texts and limits as tables.

#include "tests/FilteredGrid.h"
#include "tests/screens/main/MainWindowFixture.h"

#include "screens/animallists/AnimalListsPage.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/movecopy/fMoveAnimalsToAnotherDatabase.h"
#include "screens/pasture/fPastureRecords.h"
#include "screens/pasture/pPastureScreen.h"
#include "screens/pasturewizard/fEditAnimalsPastured.h"

#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalLists.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pPastureRules.h"
#include "database/pVRKCommon.h"

#include "platform/core/Clock.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/Query.h"

#include <QAbstractButton>
#include <QAction>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <map>
#include <memory>

// Registers the whole application once for every test in this file; Google Test takes ownership of
// the environment and runs its SetUp before the first test, and the pointer is kept only so the
// call happens at static initialisation.
[[maybe_unused]] static ::testing::Environment* const pastureApp =
    ::testing::AddGlobalTestEnvironment(new MainApplication);

namespace ts = Platform::TableStore;

TEST(PastureScreenRules, QuestionsTitlesAndPaneWidth)
{
    // The two delete questions differ only in the words "of the animal records" against "the Moved
    // Out animal records"; both end with a newline and "Are you sure?".
    EXPECT_EQ(DeletePastureAnimalsQuestion(PastureAnimalsToDelete::All),
              "You are about to delete ALL of the animal records from the current pasture.\nAre you sure?");
    EXPECT_EQ(DeletePastureAnimalsQuestion(PastureAnimalsToDelete::MovedOut),
              "You are about to delete ALL the Moved Out animal records from the current pasture.\nAre you sure?");

    // Each case is old name, new name, and whether a record is being edited; asks is the expected
    // answer of PastureRenameNeedsAsking.
    const struct {
        const char* tag;
        QString oldName, newName;
        bool editing, asks;
    } renames[] = {
        {"another name while editing", "North", "South", true, true},
        {"the same name", "North", "North", true, false},
        {"a first choice (nothing shown before)", "", "North", true, false},
        {"browsing, not editing", "North", "South", false, false},
        {"case counts as a change", "North", "NORTH", true, true},
    };
    // Read together, the cases ask only when editing, the old name is not empty and the names
    // differ, compared with case counting: "North" to "NORTH" asks, "North" to "North" does not.
    for (const auto& c : renames)
        EXPECT_EQ(PastureRenameNeedsAsking(c.oldName, c.newName, c.editing), c.asks) << c.tag;

    // A print title per grid: the animals-pastured title joins pasture and season with two spaces,
    // a dash and two spaces, and drops the dash and the season when the season is empty.
    const struct {
        PastureGrid grid;
        QString pasture, season, title;
    } titles[] = {
        {PastureGrid::Pastures, "", "", "Pasture Records"},
        {PastureGrid::AnimalsPastured, "North", "Summer", "Animals in:  North  -  Summer"},
        {PastureGrid::AnimalsPastured, "North", "", "Animals in:  North"},
        {PastureGrid::AnimalsInPastures, "", "", "Pastured Animals List"},
    };
    for (const auto& t : titles)
        EXPECT_EQ(PastureGridPrintTitle(t.grid, t.pasture, t.season), t.title) << t.title.toStdString();

    // The table pins the pane's widest width at the screen width less 50, never below 190: 1280
    // gives 1230 and 240 gives 190, while 200 would give 150 and still expects 190.
    const struct {
        int screen, expected;
    } widths[] = {{1280, 1230}, {240, 190}, {200, 190}};
    for (const auto& w : widths)
        EXPECT_EQ(PasturesPaneMaximumWidth(w.screen), w.expected) << "on " << w.screen;
}

// The main window started on a fresh program folder with the clock on 1 June 2004, the
// pasture list North and South, the season Summer, and a herd of a cow C1 (1998), a bull
// B1 (1999), a steer S1 (2002) and a calf K1 (2004).
class PastureScreen : public MainWindowFolder {
protected:
    // Builds the herd after the main window has started, since the herd tables are reached through
    // the session the start opens.
    void SetUp() override
    {
        MainWindowFolder::SetUp();
        if (HasFatalFailure())
            return;
        start();
        // Deletes at once the objects whose deleteLater was posted while the window started, so
        // none of them is still alive while the tests run.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The herd's store, written to directly with SQL by the helpers below rather than through
        // the screen's datasets.
        db = &ts::Session::instance().database("VRK_Livestock");
        animal("C1", "F", QDate(1998, 4, 1));
        animal("B1", "B", QDate(1999, 1, 1));
        animal("S1", "S", QDate(2002, 3, 1));
        animal("K1", "F", QDate(2004, 3, 1));
        // The two pasture names go in through the list table, so the Pasture combos on the screen
        // and in the wizard offer them.
        for (const char* name : {"North", "South"}) {
            DM_VRKLists->tblPastureList->open();
            DM_VRKLists->tblPastureList->append();
            DM_VRKLists->tblPastureList->fieldByName("Pasture").setValue(QString::fromLatin1(name));
            DM_VRKLists->tblPastureList->post();
        }
        DM_VRKLists->tblPastureSeasonsList->open();
        DM_VRKLists->tblPastureSeasonsList->append();
        DM_VRKLists->tblPastureSeasonsList->fieldByName("Pasture Season").setValue(QStringLiteral("Summer"));
        DM_VRKLists->tblPastureSeasonsList->post();
        // The animals were written with raw SQL; refreshing the livestock dataset makes them
        // visible to the screens and the wizards.
        ASSERT_TRUE(RefreshDataSet(DM_Livestock->tblLivestockData));
        // Counting is off so each test decides when heads are counted; the tests that need it turn
        // it on themselves.
        SavedSettings.CalcAnimalsInPastureAutomatically = false;
        // Startup messages are dropped so every later check on m_messages sees only what the test
        // itself caused.
        m_messages.clear();
    }

    void TearDown() override
    {
        // The main window is stopped before the folder fixture tears down what it set up.
        stop();
        MainWindowFolder::TearDown();
    }

    // Each tag must be new: the number comes from ids.size(), which grows only when a tag is added
    // for the first time.
    void animal(const QString& tag, const QString& sex, const QDate& born)
    {
        // The key is "0001" followed by 900 plus the animals made so far, padded to 11 digits: the
        // first animal gets "000100000000900", the fifth "000100000000904".
        const QString id = QStringLiteral("0001%1").arg(900 + int(ids.size()), 11, 10, QLatin1Char('0'));
        ids[tag] = id;
        db->execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\", "
                    "\"YearOfBirth\") VALUES (?, ?, ?, ?, ?)",
                    {id, tag, sex, born.toString(Qt::ISODate), born.year()});
    }

    // Presses the Pasture button and hands back the screen it opened; a missing screen throws,
    // which Google Test reports as a failed test instead of a null dereference.
    TfrmPastureRecords& showPastures()
    {
        item("spPasture").trigger();
        if (!frmPastureRecords)
            throw std::runtime_error("the Pasture screen was not shown");
        return *frmPastureRecords;
    }
    // Finds a named child of the Pasture screen; a missing screen or widget throws with the name
    // so the failure says which widget was not found.
    template <typename T>
    T& w(const char* name)
    {
        auto* widget = frmPastureRecords ? frmPastureRecords->findChild<T*>(QString::fromLatin1(name)) : nullptr;
        if (!widget)
            throw std::runtime_error(std::string("no widget ") + name);
        return *widget;
    }
    // Every button the tests press on the screen is a QToolButton found by its object name.
    void click(const char* button) { w<QToolButton>(button).click(); }
    // The pasture records and, below, the stays of the current record, as the screen's datasets
    // see them, not as the store holds them.
    ts::Table& records() { return *DM_Livestock->tblPastureRecords; }
    ts::Table& stays() { return *DM_Livestock->tblAnimalsPastured; }

    // Insert, a pasture and a season chosen from the combos' lists, Save; the new key.
    QString insertPasture(const QString& pasture, const QString& season)
    {
        // Insert starts a new record; the save then posts it, so the key read afterwards is that
        // of the record just stored.
        click("sbInsertLivestockRecord");
        choose("dblcPasture", pasture);
        // An empty season leaves the season combo untouched, giving a record without a season.
        if (!season.isEmpty())
            choose("dblcPastureSeason", season);
        click("sbSavePastureRecord");
        return records().fieldByName("Pasture Records ID").asString();
    }
    // Takes the combo by name from the Pasture screen; chooseIn serves the wizard's own combos as
    // well.
    void choose(const char* combo, const QString& text) { chooseIn(w<Platform::DBLookupCombo>(combo), text); }
    void chooseIn(Platform::DBLookupCombo& c, const QString& text)
    {
        // Drops the list down, then walks the lookup table counting rows until the wanted text, so
        // the row chosen is the index of that text in the list's order.
        c.showDropDown();
        ts::DataSet* list = c.lookupTable();
        int row = 0;
        for (list->first(); !list->eof(); list->next(), ++row)
            if (list->fieldByName(c.lookupField()).asString() == text)
                break;
        // If no row matches, row ends at the list's row count; the assertion stops only this
        // helper, naming the text, and the test goes on.
        ASSERT_TRUE(c.chooseRow(row)) << text.toStdString();
        c.closeDropDown(false);
    }
    // A stay of the animal in the current pasture record, as the wizard writes one.
    void addStay(const QString& tag, const QDate& in, const QDate& out = {})
    {
        // The stay's Pasture Records ID is not set here, so it joins whichever pasture record is
        // current when it is appended; insertPasture must come first.
        stays().append();
        stays().fieldByName("Animal ID").setValue(ids.at(tag));
        stays().fieldByName("Date Moved In").setValue(in);
        // An invalid out date, the default, leaves Date Moved Out empty, which is an open stay.
        if (out.isValid())
            stays().fieldByName("Date Moved Out").setValue(out);
        stays().post();
    }
    // Reads the store itself, so it shows what the screen posted, not what a dataset still holds
    // in memory.
    QString currentPasture(const QString& tag)
    {
        return db->scalar("SELECT \"Current Pasture\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?", {ids.at(tag)})
            .toString();
    }
    // The field name goes into the SQL text, the key is a parameter; the value comes straight from
    // the store, bypassing the screen's dataset.
    QVariant stored(const QString& id, const char* field)
    {
        return db->scalar(QStringLiteral("SELECT \"%1\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?")
                              .arg(QString::fromLatin1(field)),
                          {id});
    }
    // The footer text under the named field's column, such as "Count is 3".
    QString footer(const char* grid, const char* field)
    {
        auto& g = w<Platform::DataGrid>(grid);
        return g.footerText(g.columnByField(QString::fromLatin1(field)));
    }

    // The wizard on the current pasture record: the option, the date, the animals put on
    // the Selected list, Finish answered Yes. The wizard's last message.
    QString runWizard(const char* option, const QDate& date, const QStringList& tags, const QString& pasture = {},
                      const QString& season = {})
    {
        // The wizard is a local object: it is prepared, driven and destroyed within this call,
        // without the screen's Edit button.
        TfrmEditAnimalsPastured form;
        form.Prepare();
        // The option radio is clicked first, since it decides what the first page asks and what
        // Next then checks.
        form.findChild<QRadioButton*>(QString::fromLatin1(option))->click();
        // The pasture and season are only chosen when given, as the relocate runs do; the other
        // options leave the combos alone.
        if (!pasture.isEmpty())
            chooseIn(*form.findChild<Platform::DBLookupCombo*>("dblcPasture"), pasture);
        if (!season.isEmpty())
            chooseIn(*form.findChild<Platform::DBLookupCombo*>("dblcPastureSeason"), season);
        form.findChild<QCalendarWidget*>("dbmcDateMoved")->setSelectedDate(date);
        form.findChild<QPushButton*>("bitbtnNext")->click();
        // On a refusal at Next the last message is printed, so a failure shows why the wizard
        // stayed on the first page.
        EXPECT_EQ(form.currentPage(), 1) << m_messages.lastText().toStdString();
        QVariantList chosen;
        for (const QString& tag : tags)
            chosen << ids.at(tag);
        // The chosen animals go onto the Selected list through AddSelectedAnimals, not through the
        // grids, so the runs can pick animals the wizard would not offer.
        EXPECT_TRUE(AddSelectedAnimals(chosen, DM_Livestock->tblSelectedAnimals));
        // Yes for the confirmation Finish asks.
        m_messages.queueAnswer(true);
        form.findChild<QPushButton*>("bitbtnFinish")->click();
        // As the screen does after the wizard: its animals-pastured rows read again.
        DM_Livestock->tblAnimalsPastured->refresh();
        // The last message is the success text, or the refusal or error that stopped Finish.
        return m_messages.lastText();
    }
    // The stays of an animal as "record:in>out:days" texts in key order.
    QStringList staysOf(const QString& tag)
    {
        QStringList out;
        // The join names each stay by its record's Pasture; ordering by the stay's key keeps the
        // stays in the order they were written.
        ts::Query q(db->name(), "SELECT p.\"Pasture\", a.\"Date Moved In\", a.\"Date Moved Out\", "
                                "a.\"Number of Days Pastured\" FROM \"AnimalsPastured\" a JOIN \"PastureRecords\" p "
                                "ON p.\"Pasture Records ID\" = a.\"Pasture Records ID\" WHERE a.\"Animal ID\" = ? "
                                "ORDER BY a.\"Animals Pastured ID\"");
        q.setParams({ids.at(tag)});
        q.open();
        // Dates print as "MM-dd" and an open stay has neither out date nor days: an open stay in
        // North from 1 May reads "North:05-01>:".
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1:%2>%3:%4")
                       .arg(q.fieldByName("Pasture").asString(),
                            q.fieldByName("Date Moved In").asDate().toString("MM-dd"),
                            q.fieldByName("Date Moved Out").asDate().toString("MM-dd"),
                            q.fieldByName("Number of Days Pastured").asString());
        return out;
    }

    // The clock is pinned to 1 June 2004 for the whole test, so ages, cow against calf, do not
    // depend on the day the tests run.
    const Platform::FixedClock clock{QDateTime(QDate(2004, 6, 1), QTime(10, 0))};
    ts::Database* db = nullptr;
    // Tag to animal key, filled by animal().
    std::map<QString, QString> ids;
};

TEST_F(PastureScreen, ThePastureButtonShowsTheScreenWithItsPages)
{
    showPastures();
    // The screen lives in an MDI subwindow, which opens maximized.
    auto* sub = qobject_cast<QMdiSubWindow*>(frmPastureRecords->parentWidget());
    ASSERT_NE(sub, nullptr);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(frmPastureRecords->windowTitle(), "Pasture Records");
    EXPECT_TRUE(item("spPasture").isChecked());
    EXPECT_TRUE(item("mnuiPastureData").isEnabled());
    auto& pages = w<QTabWidget>("pgctlPastureRecords");
    EXPECT_EQ(pages.tabText(0), "Edit Pasture Records");
    EXPECT_EQ(pages.tabText(1), "View Animals In Pastures");
    EXPECT_EQ(pages.currentWidget()->objectName(), "tbsthEditPastureRecords");
    auto& details = w<QTabWidget>("pgctlPastureDetails");
    EXPECT_EQ(details.tabText(0), "Pasture Details");
    EXPECT_EQ(details.tabText(1), "Animals Pastured");
    EXPECT_EQ(w<QCheckBox>("chkbCalcAnimalsInPastureAutomatically").toolTip(),
              "If checked, the number of animals are re-counted when there is a change to the Animals list");
    // A fresh herd: no pasture records and no stays, both footers at zero.
    EXPECT_EQ(footer("dxDBPasturesGrid", "Pasture"), "Count is 0");
    EXPECT_EQ(footer("dxDBGridAnimalsInCurrentPasture", "Tag No"), "Count is 0");
    // Only the current pasture's animals can be edited in place; the pastures grid is for
    // browsing.
    EXPECT_TRUE(w<Platform::DataGrid>("dxDBGridAnimalsInCurrentPasture").isEditable());
    EXPECT_FALSE(w<Platform::DataGrid>("dxDBPasturesGrid").isEditable());
    EXPECT_EQ(frmPastureRecords->componentPrinter()->printTitle(), "Pastorin Records: Pasture Records");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();

    // Pressed again: the same screen in front.
    TfrmPastureRecords* first = frmPastureRecords;
    // Moving to another screen and pressing Pasture again must bring the same form and subwindow
    // forward, not open a second one.
    item("spLivestock").trigger();
    showPastures();
    EXPECT_EQ(frmPastureRecords, first);
    EXPECT_EQ(m_window->mdiArea()->activeSubWindow(), sub);
}

TEST_F(PastureScreen, SplitterKeepsThePasturesPaneBetweenItsLimits)
{
    showPastures();
    // The splitter's two sizes add up to the width shared by the pasture pane and the rest.
    auto& splitter = w<QSplitter>("splctlPastures");
    auto& pane = w<QWidget>("pnlPastures");
    const int total = splitter.sizes().value(0) + splitter.sizes().value(1);
    const int widest = PasturesPaneMaximumWidth(frmPastureRecords->screen()->geometry().width());
    // Asking for 50 still leaves the pane at 190, its narrowest.
    splitter.setSizes({50, total - 50});
    EXPECT_EQ(pane.width(), 190);
    EXPECT_EQ(pane.maximumWidth(), widest);
    // Giving the pane all of the width stops at the widest width PasturesPaneMaximumWidth allows
    // for this screen.
    splitter.setSizes({total, 0});
    EXPECT_LE(pane.width(), widest);
}

TEST_F(PastureScreen, InsertedPastureWithStaysCountsHeadsAndNamesTheCurrentPasture)
{
    showPastures();
    // The key comes from the dataset; the stored Pasture is then read back from the store to show
    // the save reached it.
    const QString north = insertPasture("North", "Summer");
    ASSERT_FALSE(north.isEmpty());
    EXPECT_EQ(stored(north, "Pasture").toString(), "North");
    EXPECT_EQ(footer("dxDBPasturesGrid", "Pasture"), "Count is 1");

    addStay("C1", QDate(2004, 5, 1));
    addStay("B1", QDate(2004, 5, 1));
    addStay("S1", QDate(2004, 5, 1));
    // One of each kind: C1 and K1 are both F and differ only in their birth years, yet one counts
    // as a cow and the other as a calf.
    addStay("K1", QDate(2004, 5, 1));
    EXPECT_EQ(currentPasture("C1"), "North  -  Summer");

    // Counting is off after SetUp, so the heads are only counted when this button is pressed.
    click("sbCalcNoOfAnimals");
    EXPECT_EQ(stored(north, "Number of Cows").toInt(), 1);
    EXPECT_EQ(stored(north, "Number of Bulls").toInt(), 1);
    EXPECT_EQ(stored(north, "Number of Steers").toInt(), 1);
    EXPECT_EQ(stored(north, "Number of Calves").toInt(), 1);
    EXPECT_EQ(stored(north, "Total Number Pastured").toInt(), 4);
    EXPECT_EQ(w<QLineEdit>("dbeTotalNumberPastured").text(), "4");

    // Count Automatically is the stored setting and counts at once when ticked.
    auto& automatic = w<QCheckBox>("chkbCalcAnimalsInPastureAutomatically");
    // A second, closed stay of C1 in the same record: counting it must not make C1 count twice.
    addStay("C1", QDate(2004, 5, 2), QDate(2004, 5, 3));
    // Ticking the box stores the setting and counts at once; the total stays 4.
    automatic.click();
    EXPECT_TRUE(SavedSettings.CalcAnimalsInPastureAutomatically);
    EXPECT_EQ(stored(north, "Total Number Pastured").toInt(), 4) << "the closed stay counts nobody twice";

    // A pasture without a season: its name alone.
    const QString south = insertPasture("South", "");
    addStay("S1", QDate(2004, 5, 20));
    EXPECT_EQ(currentPasture("S1"), "South");
    // With the setting on, the new stay was counted without pressing the count button.
    EXPECT_EQ(stored(south, "Total Number Pastured").toInt(), 1) << "counted automatically";
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(PastureScreen, DeletesAskAndEmptyListsSayThereIsNothing)
{
    showPastures();
    insertPasture("North", "Summer");
    // Both delete commands, with no stays, say so without asking.
    click("sbDeleteAnimal");
    EXPECT_EQ(m_messages.lastText(), "There are no animal records in the current pasture to delete.");
    w<QToolButton>("sbDeleteAnimalDropDown").menu()->findChild<QAction*>("pmnuiDeleteAll")->trigger();
    EXPECT_EQ(m_messages.lastText(), "There are no animal records in the current pasture to delete.");

    addStay("C1", QDate(2004, 5, 1), QDate(2004, 5, 10));
    addStay("B1", QDate(2004, 5, 1));
    // The moved-out ones only.
    m_messages.queueAnswer(true);
    w<QToolButton>("sbDeleteAnimalDropDown").menu()->findChild<QAction*>("pmnuiDeleteAnimalsMovedOut")->trigger();
    EXPECT_EQ(m_messages.lastText(),
              "You are about to delete ALL the Moved Out animal records from the current pasture.\nAre you sure?");
    EXPECT_EQ(stays().recordCount(), 1);
    EXPECT_EQ(currentPasture("B1"), "North  -  Summer");

    // The record: No keeps it, Yes takes it with its stays and the animals' pasture.
    m_messages.queueAnswer(false);
    click("sbDeleteLivestockRecord");
    EXPECT_EQ(m_messages.lastText(), "If you delete the current pasture record you will be removing all the "
                                     "animals from the list below for the current pasture.\nAre you sure?");
    EXPECT_EQ(records().recordCount(), 1);
    m_messages.queueAnswer(true);
    click("sbDeleteLivestockRecord");
    EXPECT_EQ(records().recordCount(), 0);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"AnimalsPastured\"").toInt(), 0);
    EXPECT_EQ(currentPasture("B1"), "");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(PastureScreen, RenameAnsweredNoRestoresTheName)
{
    showPastures();
    const QString id = insertPasture("North", "Summer");
    // The record is put into editing, since a rename is only asked about while editing.
    records().edit();
    auto& combo = w<Platform::DBLookupCombo>("dblcPasture");
    // No: the choice of South is taken back, both in the record and in the combo's text.
    m_messages.queueAnswer(false);
    choose("dblcPasture", "South");
    EXPECT_EQ(m_messages.lastText(), "Are you sure you want to change the name of the current pasture?");
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "North");
    EXPECT_EQ(combo.text(), "North");
    // Yes this time, then a save; the store then holds the new name.
    m_messages.queueAnswer(true);
    choose("dblcPasture", "South");
    click("sbSavePastureRecord");
    EXPECT_EQ(stored(id, "Pasture").toString(), "South");
}

// A pasture or season typed that is not in its list is not stored: leaving the combo says so
// and how to add it to the list; the record keeps its listed name.
TEST_F(PastureScreen, APastureTypedThatIsNotListedIsRefusedSayingHowToAddIt)
{
    showPastures();
    const QString id = insertPasture("North", "Summer");
    // The window is shown and made active so focus and the Tab key reach the combo's line edit;
    // leaving the combo is what shows the message.
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    struct Case {
        const char* combo;
        const char* typed;
        const char* field;
        const char* kept;
        const char* list;
        const char* listButton;
    };
    // "Winter" is a shipped season: the season typed is one no list holds.
    const Case cases[] = {
        {"dblcPasture", "West 40", "Pasture", "North", "Pasture", "sbPasturesList"},
        {"dblcPastureSeason", "Monsoon", "Pasture Season", "Summer", "Pasture Seasons", "sbPastureSeasonsList"},
    };
    for (const Case& c : cases) {
        auto& combo = w<Platform::DBLookupCombo>(c.combo);
        m_messages.clear();
        // Tab focus and select-all, so the typed text replaces the listed name instead of adding
        // to it.
        combo.lineEdit()->setFocus(Qt::TabFocusReason);
        combo.lineEdit()->selectAll();
        QTest::keyClicks(combo.lineEdit(), QString::fromLatin1(c.typed));
        // Tab leaves the combo, which checks the typed text against its list.
        QTest::keyClick(combo.lineEdit(), Qt::Key_Tab);
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
                  QStringList{QStringLiteral("\"%1\" is not in the %2 list.\r\nTo add it to the list, click on the "
                                             "\"%3\" button beside the %2 pick-list, then choose it from the list.")
                                  .arg(QString::fromLatin1(c.typed), QString::fromLatin1(c.list),
                                       w<QToolButton>(c.listButton).toolTip())});
        EXPECT_EQ(combo.text(), QString::fromLatin1(c.kept));
        // Saving after the refusal keeps the listed name in the store, not the typed one.
        click("sbSavePastureRecord");
        EXPECT_EQ(stored(id, c.field).toString(), QString::fromLatin1(c.kept));
    }
}

// An empty Pasture or Pasture Seasons list, dropped down, asks to edit it by its name,
// as every other pick list does.
TEST_F(PastureScreen, AnEmptyListAsksToEditItByItsName)
{
    showPastures();
    // A new record is inserted so both combos are open for a choice when their lists are emptied.
    click("sbInsertLivestockRecord");
    const struct {
        const char* combo;
        ts::Table* list;
        const char* name;
    } cases[] = {
        {"dblcPasture", DM_VRKLists->tblPastureList, "Pasture"},
        {"dblcPastureSeason", DM_VRKLists->tblPastureSeasonsList, "Pasture Seasons"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Deletes rows until the list is empty; each deleteRecord moves to another row, so there
        // is no step in the loop header.
        for (c.list->first(); !c.list->isEmpty();)
            c.list->deleteRecord();
        m_messages.clear();
        // No to the question, so no list editor opens during the test.
        m_messages.queueAnswer(false);
        auto& combo = w<Platform::DBLookupCombo>(c.combo);
        // The drop button is pressed with the mouse, as a user would; an empty list does not drop
        // down.
        QTest::mouseClick(combo.dropButton(), Qt::LeftButton);
        EXPECT_FALSE(combo.isDroppedDown());
        const QString name = QString::fromLatin1(c.name);
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
                  QStringList{QStringLiteral("The %1 list is empty.\r\nDo you want to edit the %1 list?").arg(name)});
    }
}

TEST_F(PastureScreen, GoToAnimalAndGoToPasture)
{
    showPastures();
    insertPasture("North", "Summer");
    // Go To Animal acts on the Animals Pastured page's current stay; with none it says so and the
    // Pasture screen stays.
    w<QTabWidget>("pgctlPastureDetails").setCurrentWidget(&w<QWidget>("tbshtAnimalsPastured"));
    click("sbGoToAnimal");
    EXPECT_EQ(m_messages.lastText(), "There are no animals selected to search.");
    EXPECT_TRUE(item("spPasture").isChecked()) << "the screen stays";

    addStay("C1", QDate(2004, 5, 1));
    addStay("S1", QDate(2004, 5, 1));
    const QString south = insertPasture("South", "");
    addStay("B1", QDate(2004, 5, 2));

    // The view page: grouped by pasture and season, Go To Pasture back on the edit page.
    auto& pages = w<QTabWidget>("pgctlPastureRecords");
    // The view page over every stay of the herd, grouped first by pasture, then by season.
    pages.setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    auto& view = w<Platform::DataGrid>("dxDBGridAnimalsInPastures");
    EXPECT_EQ(view.groupCount(), 2);
    // Three stays in all: C1 and S1 in North, B1 in South.
    EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 3");
    // Each group's footer counts its animals under Tag No.
    {
        QStringList counts;
        // Groups come in order, each pasture followed by its seasons: North 2, its Summer 2, South
        // 1, its season without a name 1.
        for (const QModelIndex& group : view.model()->allGroupIndexes())
            counts << view.model()->groupFooterText(group, view.columnByField("Tag No"));
        EXPECT_EQ(counts, (QStringList{"Count is 2", "Count is 2", "Count is 1", "Count is 1"}));
    }
    // The grid is placed on S1's row by looking up that stay's key in the query by tag.
    ASSERT_TRUE(view.locateKey(
        DM_Livestock->qryAnimalsInPastures->lookup("Tag No", {QStringLiteral("S1")}, "Animals Pastured ID")));
    // Go To Pasture goes back to the edit page on S1's record and stay, with the Animals Pastured
    // page showing.
    click("sbGoToPasture");
    EXPECT_EQ(pages.currentWidget()->objectName(), "tbsthEditPastureRecords");
    EXPECT_EQ(w<QTabWidget>("pgctlPastureDetails").currentWidget()->objectName(), "tbshtAnimalsPastured");
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "North");
    EXPECT_EQ(stays().fieldByName("Animal ID").asString(), ids.at("S1"));

    // From that stay, Go To Animal opens the Livestock screen on S1, on its vital statistics page.
    click("sbGoToAnimal");
    ASSERT_NE(frmLivestockData, nullptr);
    EXPECT_EQ(DM_Livestock->tblLivestockData->fieldByName("Tag No").asString(), "S1");
    EXPECT_TRUE(item("spLivestock").isChecked());
    EXPECT_EQ(m_window->mdiArea()->activeSubWindow()->widget(), frmLivestockData);
    EXPECT_EQ(frmLivestockData->pgctlMain()->currentWidget()->objectName(), "tbshtVitalStats");
    EXPECT_FALSE(south.isEmpty());
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(PastureScreen, WizardAddsThroughTheEditButtonWithCountingSuspended)
{
    showPastures();
    // Without any pasture record the Edit button refuses and explains how to insert one.
    click("sbEditAnimalsPastured");
    EXPECT_EQ(m_messages.lastText(), "You must enter a pasture record before adding animals to the pasture.\nTo "
                                     "insert a pasture record, press the insert button at the top of this screen.");
    const QString north = insertPasture("North", "Summer");
    // Counting on, so the test can see that the wizard holds it back and counts once at the end.
    SavedSettings.CalcAnimalsInPastureAutomatically = true;
    bool suspended = false;
    // The Edit button opens the wizard modally; this timer fires inside its event loop, drives it
    // to Finish, and its ASSERT leaves only the lambda.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmEditAnimalsPastured, nullptr);
        // Read while the wizard is open: counting must be held back for its whole run.
        suspended = AutomaticPastureCountSuspended();
        auto* form = frmEditAnimalsPastured.data();
        EXPECT_TRUE(form->findChild<QRadioButton*>("rbEditOptionAdd")->isChecked()) << "a record without stays";
        EXPECT_FALSE(form->findChild<QRadioButton*>("rbEditOptionRelocate")->isEnabled());
        EXPECT_TRUE(form->screen()->availableGeometry().contains(form->frameGeometry().topLeft()))
            << "the title bar is on the screen";
        form->findChild<QCalendarWidget*>("dbmcDateMoved")->setSelectedDate(QDate(2004, 5, 1));
        form->findChild<QPushButton*>("bitbtnNext")->click();
        form->findChild<QToolButton*>("bitbtnSelectAllAvailableAnimals")->click();
        form->findChild<QPushButton*>("sbAdd")->click();
        m_messages.queueAnswer(true);
        form->findChild<QPushButton*>("bitbtnFinish")->click();
    });
    // Returns after the wizard has closed, so everything checked below follows the timer's run.
    click("sbEditAnimalsPastured");
    EXPECT_TRUE(suspended);
    // The hold is released after the wizard and the stored setting itself is left as it was.
    EXPECT_FALSE(AutomaticPastureCountSuspended()) << "given back";
    EXPECT_TRUE(SavedSettings.CalcAnimalsInPastureAutomatically) << "the setting itself untouched";
    EXPECT_TRUE(m_messages.texts(Platform::MessageKind::Information)
                    .contains("Successfully completed adding the selected animals to the current pasture."));
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-01>:"});
    EXPECT_EQ(currentPasture("K1"), "North  -  Summer");
    // Four animals, one stay each, counted once after Finish.
    EXPECT_EQ(stored(north, "Total Number Pastured").toInt(), 4) << "counted once at the end";
    EXPECT_EQ(stored(north, "Date Moved In").toDate(), QDate(2004, 5, 1));
    EXPECT_EQ(footer("dxDBGridAnimalsInCurrentPasture", "Tag No"), "Count is 4");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST_F(PastureScreen, WizardMovesOutMovesInAndRelocatesInOneTransactionEach)
{
    showPastures();
    insertPasture("North", "Summer");
    // Every later run works on these four open stays from 1 May.
    EXPECT_EQ(runWizard("rbEditOptionAdd", QDate(2004, 5, 1), {"C1", "B1", "S1", "K1"}),
              "Successfully completed adding the selected animals to the current pasture.");
    // The stays dataset is read again so it holds the stays the wizard wrote.
    ASSERT_TRUE(RefreshDataSet(&stays()));

    // Out before in: refused, nothing written.
    EXPECT_EQ(runWizard("rbEditOptionSetMoveOutDate", QDate(2004, 4, 1), {"C1", "B1"}),
              "The date moved out cannot be before the date an animal was moved in.\nNothing was changed: select "
              "another date or remove those animals from the Selected list.");
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-01>:"});
    // Out on 11 May after in on 1 May: 10 days pastured.
    EXPECT_EQ(runWizard("rbEditOptionSetMoveOutDate", QDate(2004, 5, 11), {"C1"}),
              "Successfully completed setting the \"date moved out\" for the selected animals in the current pasture.");
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-01>05-11:10"});

    // In after out: refused; an open stay takes the new in date.
    EXPECT_TRUE(runWizard("rbEditOptionChangeMovedInDate", QDate(2004, 5, 12), {"C1"})
                    .startsWith("The date moved in cannot be after the date an animal was moved out."));
    // 3 May suits both: K1's open stay takes the date, C1's closed stay becomes 3 to 11 May, 8
    // days.
    EXPECT_EQ(runWizard("rbEditOptionChangeMovedInDate", QDate(2004, 5, 3), {"K1", "C1"}),
              "Successfully completed setting the \"date moved in\" for the selected animals in the current pasture.");
    EXPECT_EQ(staysOf("K1"), QStringList{"North:05-03>:"});
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-03>05-11:8"});

    // Relocate to a pasture without a season: the record made once, found the next time.
    EXPECT_EQ(runWizard("rbEditOptionRelocate", QDate(2004, 5, 20), {"B1"}, "South"),
              "Successfully completed relocating the selected animals to the new pasture.");
    EXPECT_EQ(staysOf("B1"), (QStringList{"North:05-01>05-20:19", "South:05-20>:"}));
    // A second relocation to South with no season finds the record made before instead of making
    // another.
    EXPECT_EQ(runWizard("rbEditOptionRelocate", QDate(2004, 5, 21), {"S1"}, "South"),
              "Successfully completed relocating the selected animals to the new pasture.");
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"PastureRecords\" WHERE \"Pasture\" = 'South'").toInt(), 1)
        << "an empty season finds the record without one";
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "North") << "the screen stays on the current record";

    // To the current pasture itself: refused.
    EXPECT_EQ(runWizard("rbEditOptionRelocate", QDate(2004, 5, 22), {"K1"}, "North", "Summer"),
              "The destination pasture cannot be the same as the current pasture. \nPlease select a different "
              "destination pasture or press the Cancel button.");
    EXPECT_EQ(staysOf("K1"), QStringList{"North:05-03>:"});

    // A relocation failing half-way leaves every stay as it was and makes no record.
    db->execute(QStringLiteral("CREATE TRIGGER refuse_k1 BEFORE INSERT ON \"AnimalsPastured\" WHEN NEW.\"Animal ID\" "
                               "= '%1' BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(ids.at("K1")));
    EXPECT_EQ(runWizard("rbEditOptionRelocate", QDate(2004, 5, 25), {"C1", "K1"}, "South", "Summer"),
              "Error: cannot add animals to the new pasture.");
    // The stays are as they were and the South Summer record the relocation would make is not left
    // behind: two records remain.
    EXPECT_EQ(staysOf("K1"), QStringList{"North:05-03>:"});
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-03>05-11:8"});
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"PastureRecords\"").toInt(), 2) << "no South  -  Summer left behind";
}

// The help above the animal lists is shown whole, without a scroll bar.
TEST_F(PastureScreen, WizardShowsItsHelpWhole)
{
    showPastures();
    insertPasture("North", "Summer");
    TfrmEditAnimalsPastured form;
    form.Prepare();
    form.show();
    // Add is chosen, then Next to the page holding the animal lists and the help above them.
    form.findChild<QRadioButton*>("rbEditOptionAdd")->click();
    form.findChild<QPushButton*>("bitbtnNext")->click();
    ASSERT_EQ(form.currentPage(), 1);
    // Lets the layout settle before the scroll bar's range is read.
    QApplication::processEvents();
    auto* help = form.findChild<QPlainTextEdit*>("memInstructions2");
    ASSERT_TRUE(help);
    // A maximum of 0 means every line of the help fits in the box; the height is printed on
    // failure.
    EXPECT_EQ(help->verticalScrollBar()->maximum(), 0) << help->height();
}

// The wizard opened on a record that is not the first leaves the screen on that record and
// its stays, as the user left it; so does counting the record's heads.
TEST_F(PastureScreen, WizardLeavesTheScreenOnTheRecordItWasOpenedOn)
{
    showPastures();
    insertPasture("North", "Summer");
    // South is the last record inserted and the current one when the wizard is opened.
    const QString south = insertPasture("South", "Summer");
    ASSERT_EQ(records().fieldByName("Pasture Records ID").asString(), south);
    // The timer runs inside the modal wizard the Edit button opens, adds C1 and finishes.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmEditAnimalsPastured, nullptr);
        auto* form = frmEditAnimalsPastured.data();
        form->findChild<QRadioButton*>("rbEditOptionAdd")->click();
        form->findChild<QCalendarWidget*>("dbmcDateMoved")->setSelectedDate(QDate(2004, 5, 1));
        form->findChild<QPushButton*>("bitbtnNext")->click();
        EXPECT_TRUE(AddSelectedAnimals({ids.at("C1")}, DM_Livestock->tblSelectedAnimals));
        m_messages.queueAnswer(true);
        form->findChild<QPushButton*>("bitbtnFinish")->click();
    });
    click("sbEditAnimalsPastured");
    // C1's stay went to South, the record the wizard was opened on, and the screen is still on it.
    EXPECT_EQ(staysOf("C1"), QStringList{"South:05-01>:"});
    EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), south);
    EXPECT_EQ(footer("dxDBGridAnimalsInCurrentPasture", "Tag No"), "Count is 1");
    // So does counting the heads, by the button or by ticking Count Automatically.
    click("sbCalcNoOfAnimals");
    EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), south);
    EXPECT_EQ(records().fieldByName("Total Number Pastured").asInteger(), 1);
    // Ticking Count Automatically counts at once, and must not move the screen off South either.
    w<QCheckBox>("chkbCalcAnimalsInPastureAutomatically").click();
    EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), south);
}

// Through the screen's Edit button with Count Automatically on: Move Out and Relocate offer
// only the animals still in the pasture, Move In every animal with a stay; a Relocate
// recounts the destination's heads as well as the current record's.
TEST_F(PastureScreen, RelocateRecountsBothRecordsAndOnlyAnimalsStillThereAreOffered)
{
    showPastures();
    const QString north = insertPasture("North", "Summer");
    // Setup for this test: four open stays in North, then C1 moved out on 11 May.
    ASSERT_EQ(runWizard("rbEditOptionAdd", QDate(2004, 5, 1), {"C1", "B1", "S1", "K1"}),
              "Successfully completed adding the selected animals to the current pasture.");
    ASSERT_EQ(runWizard("rbEditOptionSetMoveOutDate", QDate(2004, 5, 11), {"C1"}),
              "Successfully completed setting the \"date moved out\" for the selected animals in the current pasture.");
    SavedSettings.CalcAnimalsInPastureAutomatically = true;
    m_messages.clear();

    // The tags the wizard offers, read from its available-animals query in that query's order.
    const auto offered = [] {
        QStringList tags;
        ts::Query* q = DM_Livestock->qryAvailableAnimals;
        for (q->first(); !q->eof(); q->next())
            tags << q->fieldByName("Tag No").asString();
        return tags;
    };
    std::map<std::string, QStringList> lists;
    QTimer::singleShot(0, [&] {
        ASSERT_NE(frmEditAnimalsPastured, nullptr);
        auto* form = frmEditAnimalsPastured.data();
        // For one option: choose it, Next, note what is offered, Back to the options page.
        const auto listFor = [&](const char* option) {
            form->findChild<QRadioButton*>(QString::fromLatin1(option))->click();
            form->findChild<QPushButton*>("bitbtnNext")->click();
            lists[option] = offered();
            form->findChild<QPushButton*>("bitbtnBack")->click();
        };
        listFor("rbEditOptionSetMoveOutDate");
        listFor("rbEditOptionChangeMovedInDate");
        form->findChild<QRadioButton*>("rbEditOptionRelocate")->click();
        // The relocation goes to South with no season, on 20 May.
        chooseIn(*form->findChild<Platform::DBLookupCombo*>("dblcPasture"), "South");
        form->findChild<QCalendarWidget*>("dbmcDateMoved")->setSelectedDate(QDate(2004, 5, 20));
        form->findChild<QPushButton*>("bitbtnNext")->click();
        lists["rbEditOptionRelocate"] = offered();
        // Only B1 and S1 move; K1 stays in North and C1 has already left.
        EXPECT_TRUE(AddSelectedAnimals({ids.at("B1"), ids.at("S1")}, DM_Livestock->tblSelectedAnimals));
        m_messages.queueAnswer(true);
        form->findChild<QPushButton*>("bitbtnFinish")->click();
    });
    click("sbEditAnimalsPastured");

    // Move Out leaves C1 out since its stay is closed; Move In offers every animal with a stay, C1
    // included.
    EXPECT_EQ(lists["rbEditOptionSetMoveOutDate"], (QStringList{"B1", "K1", "S1"})) << "C1 has left";
    EXPECT_EQ(lists["rbEditOptionChangeMovedInDate"], (QStringList{"B1", "C1", "K1", "S1"}));
    EXPECT_EQ(lists["rbEditOptionRelocate"], (QStringList{"B1", "K1", "S1"}));
    EXPECT_TRUE(m_messages.texts(Platform::MessageKind::Information)
                    .contains("Successfully completed relocating the selected animals to the new pasture."));
    const QString south =
        db->scalar("SELECT \"Pasture Records ID\" FROM \"PastureRecords\" WHERE \"Pasture\" = 'South'").toString();
    ASSERT_FALSE(south.isEmpty());
    // After B1 and S1 leave and C1 is out, only the calf K1 is left in North.
    EXPECT_EQ(stored(north, "Total Number Pastured").toInt(), 1) << "the calf K1 stays";
    EXPECT_EQ(stored(north, "Number of Calves").toInt(), 1);
    EXPECT_EQ(stored(south, "Number of Bulls").toInt(), 1);
    EXPECT_EQ(stored(south, "Number of Steers").toInt(), 1);
    // The destination was counted as well: one bull and one steer.
    EXPECT_EQ(stored(south, "Total Number Pastured").toInt(), 2) << "the destination is counted too";
    EXPECT_EQ(currentPasture("B1"), "South");
    EXPECT_EQ(currentPasture("K1"), "North  -  Summer");
    EXPECT_EQ(currentPasture("C1"), "") << "moved out, in no pasture";
    // Both records take 20 May: North's move-out date and South's move-in date.
    EXPECT_EQ(stored(north, "Date Moved Out").toDate(), QDate(2004, 5, 20));
    EXPECT_EQ(stored(south, "Date Moved In").toDate(), QDate(2004, 5, 20));
    EXPECT_TRUE(stored(south, "Date Moved Out").isNull());
    // The screen stays on North, the record the wizard was opened on.
    EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), north);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

// Previews and Go To Animal post first; when a post is refused they stop there, the
// user's edit still on screen. Each preview shows its own grid under its title.
TEST_F(PastureScreen, PreviewsAndGoToAnimalStopAfterAFailedPost)
{
    showPastures();
    insertPasture("North", "Summer");
    addStay("C1", QDate(2004, 5, 1));
    w<QTabWidget>("pgctlPastureDetails").setCurrentWidget(&w<QWidget>("tbshtAnimalsPastured"));
    std::vector<std::pair<QString, QString>> seen;
    // Previews are caught here: each records its printer link's name and title and no preview
    // window opens.
    frmPastureRecords->PreviewExecute = [&](Platform::ComponentPrinter& printer) {
        seen.emplace_back(printer.currentLink()->objectName(), printer.currentLink()->reportTitle());
    };
    // Each grid's toolbar has its own preview button under the same name, found within the named
    // toolbar.
    const auto preview = [&](const char* bar) {
        auto* button = w<QWidget>(bar).findChild<QAbstractButton*>("nbPreviewGrid");
        ASSERT_NE(button, nullptr) << bar;
        button->click();
    };

    // Moved out before moved in: refused, and nothing previewed or left.
    stays().edit();
    stays().fieldByName("Date Moved Out").setValue(QDate(2004, 4, 1));
    preview("GridToolbarAnimalsPast");
    preview("GridToolbarPastures");
    click("sbGoToAnimal");
    EXPECT_TRUE(seen.empty());
    // Both previews and Go To Animal were stopped by the refused post, each showing the same
    // message once.
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information), QStringList(3, StayDatesRefusedText()));
    // The refused edit is still open, not cancelled, so the user's change is not lost.
    EXPECT_EQ(stays().state(), ts::DataSet::State::Edit);
    EXPECT_TRUE(item("spPasture").isChecked()) << "the screen stays";
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-01>:"});

    // A valid out date: the next preview posts it first, 1 to 21 May giving 20 days.
    stays().fieldByName("Date Moved Out").setValue(QDate(2004, 5, 21));
    preview("GridToolbarAnimalsPast");
    EXPECT_EQ(staysOf("C1"), QStringList{"North:05-01>05-21:20"}) << "saved first";
    preview("GridToolbarPastures");
    // The view page's preview is only reached with that page showing.
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    preview("GridToolbarAnimalsInPastures");
    const std::vector<std::pair<QString, QString>> expected = {
        {"dxComponentPrinterAnimalsPast", "Animals in:  North  -  Summer"},
        {"dxComponentPrinterPastures", "Pasture Records"},
        {"dxComponentPrinterAnimalsInPastures", "Pastured Animals List"},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

// What the next locate dialog showed when it opened; it is then answered with a value
// and Find First.
struct LocateSeen {
    // Whether a locate dialog was found, the field and value it opened with, and the dataset it
    // searched.
    bool shown = false;
    QString field, value;
    const ts::DataSet* dataSet = nullptr;
};
std::shared_ptr<LocateSeen> answerLocate(const QString& value)
{
    // Shared so the timer's lambda and the test both hold it; the test reads it after the dialog
    // has closed.
    auto seen = std::make_shared<LocateSeen>();
    // Fires inside the locate dialog's modal loop; if no locate dialog is the active modal widget,
    // shown stays false.
    QTimer::singleShot(0, [seen, value] {
        auto* d = qobject_cast<Platform::LocateDialog*>(QApplication::activeModalWidget());
        if (!d)
            return;
        *seen = {true, d->searchField(), d->fieldValue(), d->dataSource()->dataSet()};
        // The dialog's search value is replaced with the given one and Find First pressed, which
        // closes it.
        d->setFieldValue(value);
        d->findFirstButton()->click();
    });
    return seen;
}

// Find First and Find Next with the Pastures button down search the list the pages show:
// the pasture records on Pasture Details, the current record's animals on Animals
// Pastured, all animals in pastures on the view page; each list keeps its own search.
TEST_F(PastureScreen, FindSearchesTheListThePagesShowEachWithItsOwnSearch)
{
    showPastures();
    insertPasture("North", "Summer");
    addStay("C1", QDate(2004, 5, 1));
    addStay("B1", QDate(2004, 5, 1));
    insertPasture("South", "");
    addStay("K1", QDate(2004, 5, 2));
    m_messages.clear();

    // "north" finds "North": the search does not count case.
    auto seen = answerLocate("north");
    item("mnuiFindFirst").trigger();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->field, "Pasture");
    EXPECT_EQ(seen->dataSet, &records());
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "North");
    // Find Next searches from the record after North; South does not match, so it reports none and
    // stays on North.
    item("mnuiFindNext").trigger(); // "north" again, from the next record on
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information), QStringList{"No more records found."});
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "North");

    // The animals pastured have their own search: Find Next has nothing to go on yet.
    w<QTabWidget>("pgctlPastureDetails").setCurrentWidget(&w<QWidget>("tbshtAnimalsPastured"));
    // Find Next on a list that has not been searched yet opens the dialog, on Tag No with an empty
    // value.
    seen = answerLocate("B1");
    item("mnuiFindNext").trigger();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->field, "Tag No");
    EXPECT_EQ(seen->value, "");
    EXPECT_EQ(seen->dataSet, &stays());
    EXPECT_EQ(stays().fieldByName("Animal ID").asString(), ids.at("B1"));

    // The view page searches its own query, again starting with an empty value.
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    seen = answerLocate("K1");
    item("mnuiFindFirst").trigger();
    EXPECT_TRUE(seen->shown);
    EXPECT_EQ(seen->field, "Tag No");
    EXPECT_EQ(seen->value, "");
    EXPECT_EQ(seen->dataSet, DM_Livestock->qryAnimalsInPastures);
    EXPECT_EQ(DM_Livestock->qryAnimalsInPastures->fieldByName("Tag No").asString(), "K1");

    // Back on the details: the pasture records' own search is still there.
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbsthEditPastureRecords"));
    w<QTabWidget>("pgctlPastureDetails").setCurrentWidget(&w<QWidget>("tbshtPastureDetails"));
    // Back on the pasture records, the dialog opens with "north", the value of that list's last
    // search.
    seen = answerLocate("South");
    item("mnuiFindFirst").trigger();
    EXPECT_EQ(seen->field, "Pasture");
    EXPECT_EQ(seen->value, "north");
    EXPECT_EQ(records().fieldByName("Pasture").asString(), "South");
    // The only message since the clearing is the "No more records found." from the first Find
    // Next.
    EXPECT_EQ(m_messages.count(), 1) << m_messages.lastText().toStdString();
}

// View > Refresh with the Pastures button down reads the pastures grid and the animals in
// pastures again: what was written elsewhere shows up.
TEST_F(PastureScreen, RefreshReadsThePasturesAndTheAnimalsInPasturesAgain)
{
    showPastures();
    insertPasture("North", "Summer");
    addStay("C1", QDate(2004, 5, 1));
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 1");

    // A record and a stay for K1 written straight to the store, which the screen's datasets cannot
    // know of until they are read again.
    db->execute("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\") VALUES (?, ?)",
                {QStringLiteral("000100000000990"), QStringLiteral("South")});
    db->execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\", "
                "\"Date Moved In\") VALUES (?, ?, ?, ?)",
                {QStringLiteral("000100000000991"), QStringLiteral("000100000000990"), ids.at("K1"),
                 QStringLiteral("2004-05-20")});
    // Refresh reads both again: two pasture records and two stays.
    item("mnuiViewRefresh").trigger();
    EXPECT_EQ(footer("dxDBPasturesGrid", "Pasture"), "Count is 2");
    EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 2");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

// A Copy and a Move of animals with the Pasture screen open: the wizard's backup and the
// destination's upgrade close the herd's lists on their way, and the View Animals In
// Pastures page shows the herd afterwards. Refresh opens again a list closed under it.
TEST_F(PastureScreen, ViewAnimalsInPasturesShowsTheHerdAfterACopyOrAMove)
{
    showPastures();
    insertPasture("North", "Summer");
    addStay("C1", QDate(2004, 5, 1));
    addStay("S1", QDate(2004, 5, 2));
    // The destination herd the wizard will copy and move into.
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Second Herd")));
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    ASSERT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 2");

    // Copying C1 leaves both stays in this herd; moving S1 takes its stay away, leaving one.
    const struct {
        const char* item;
        const char* tag;
        const char* footer;
    } runs[] = {
        {"mnuiCopyAnimalsToAnotherDatabase", "C1", "Count is 2"},
        {"mnuiMoveAnimalsToAnotherDatabase", "S1", "Count is 1"},
    };
    for (const auto& run : runs) {
        SCOPED_TRACE(run.item);
        m_messages.clear();
        bool finished = false;
        // The menu opens the wizard modally; this timer drives it inside that loop, and finished
        // records that the wizard was found and finished.
        QTimer::singleShot(0, [&] {
            TfrmMoveAnimalsToAnotherDatabase* wizard = frmMoveAnimalsToAnotherDatabase;
            if (!wizard)
                return;
            auto* combo = wizard->findChild<QComboBox*>(QStringLiteral("dbcDestinationDatabase"));
            combo->setCurrentIndex(combo->findText(QStringLiteral("Second Herd")));
            wizard->findChild<QPushButton*>(QStringLiteral("bitbtnNext"))->click();
            wizard->animalLists()->availableGrid()->locateKey(ids.at(QString::fromLatin1(run.tag)));
            wizard->findChild<QAbstractButton*>(QStringLiteral("sbAdd"))->click();
            m_messages.setDefaultAnswer(true);
            wizard->findChild<QPushButton*>(QStringLiteral("bitbtnFinish"))->click();
            finished = true;
        });
        item(run.item).trigger();
        ASSERT_TRUE(finished);
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
        // The backup and the upgrade closed the herd's lists on the way; the view's query must be
        // open again afterwards.
        EXPECT_TRUE(DM_Livestock->qryAnimalsInPastures->isActive());
        EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), run.footer);
    }

    // Closed by hand: Refresh must open it again and show the one stay left.
    DM_Livestock->qryAnimalsInPastures->close();
    item("mnuiViewRefresh").trigger();
    EXPECT_TRUE(DM_Livestock->qryAnimalsInPastures->isActive());
    EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 1");
}

// After the filter dialog's OK the pasture records and the View Animals In Pastures page lay
// their rows out once and show what a reload of the rows would show: the filtered rows, the
// first of them current (the dataset's record too), the same footers, the groups open.
TEST_F(PastureScreen, AFilterIsLaidOutOnceOnTheFirstRowItLeaves)
{
    showPastures();
    insertPasture("North", "Summer");
    addStay("C1", QDate(2004, 5, 1));
    addStay("S1", QDate(2004, 5, 2));
    addStay("K1", QDate(2004, 5, 3));
    insertPasture("South", "Summer");
    addStay("B1", QDate(2004, 5, 4));
    // A second North record, without a season, so the pasture filter matches two records.
    insertPasture("North", "");
    const struct {
        const char *page, *button, *grid, *dialog, *field, *value, *shownField;
        // The rows the grid shows afterwards, by shownField: two North records, or the two F
        // animals C1 and K1.
        QStringList rows;
    } cases[] = {
        {"tbsthEditPastureRecords", "sbFilterPastures", "dxDBPasturesGrid", "fltdlgPastureRecords", "Pasture", "North",
         "Pasture", QStringList{"North", "North"}},
        {"tbshtViewAnimalsInPastures", "sbFilterAnimalsInPastures", "dxDBGridAnimalsInPastures",
         "fltdlgAnimalsInPastures", "Sex", "F", "Tag No", QStringList{"C1", "K1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>(c.page));
        auto* grid = &w<Platform::DataGrid>(c.grid);
        const QString dialogName = QString::fromLatin1(c.dialog);
        // Looks the filter dialog up by name each time it is needed, as the helper and the checks
        // below do.
        const auto dialog = [dialogName] { return frmPastureRecords->findChild<Platform::FilterDialog*>(dialogName); };
        EXPECT_EQ(filterThroughDialog(&w<QToolButton>(c.button), dialog, grid, c.field, c.value), 1);
        const GridShown shown = shownBy(grid, c.shownField);
        EXPECT_EQ(shown.rows, c.rows);
        ASSERT_FALSE(shown.rows.isEmpty());
        // The first filtered row is current, and the dialog's dataset is on the same record.
        EXPECT_EQ(shown.current, shown.rows.front());
        EXPECT_EQ(dialog()->dataSource()->dataSet()->fieldByName(QString::fromLatin1(c.shownField)).asString(),
                  shown.current);
        // No group is left folded after the filter.
        for (const QModelIndex& group : grid->model()->allGroupIndexes())
            EXPECT_TRUE(grid->isGroupExpanded(group));
        // What the grid shows must equal what a fresh reload of its rows shows.
        EXPECT_EQ(shown, shownAfterAReload(grid, true, c.shownField));
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

// The view page over stays written straight into the store: pastures differing only in
// case, a record without a season and one without a pasture, an animal twice in one record,
// equal dates, two animals of one tag number in different case, and stays whose animal or
// record is not in the herd (left out). Every row of the page in the order shown with its
// group captions and footers, the current row, and the page exported as comma-separated text.
TEST_F(PastureScreen, TheViewPageShowsEveryStayInItsGroupInOrder)
{
    // A second animal "k1", differing from K1 only in case, male and born 2003.
    animal("k1", "M", QDate(2003, 2, 1));
    const struct {
        const char *id, *pasture, *season;
    } recs[] = {{"000100000000801", "North", "Summer"}, {"000100000000802", "North", nullptr},
                {"000100000000803", "north", "Summer"}, {"000100000000804", "South", "Summer"},
                {"000100000000805", nullptr, "Fall"},   {"000100000000806", "West", "Summer"}};
    // A missing pasture or season is stored as NULL, not as an empty string.
    for (const auto& r : recs)
        db->execute("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", \"Pasture Season\") "
                    "VALUES (?, ?, ?)",
                    {QString::fromLatin1(r.id), r.pasture ? QVariant(QString::fromLatin1(r.pasture)) : QVariant(),
                     r.season ? QVariant(QString::fromLatin1(r.season)) : QVariant()});
    // Stays by record number, tag and dates; record 809 does not exist.
    const struct {
        const char *record, *tag, *in, *out;
    } stays[] = {
        {"801", "C1", "2004-05-01", nullptr},      {"801", "S1", "2004-04-01", nullptr},
        {"801", "K1", "2004-05-01", nullptr},      {"801", "B1", "2004-05-01", "2004-05-20"},
        {"801", "C1", "2004-03-01", "2004-04-01"}, {"801", "k1", "2004-05-01", nullptr},
        {"802", "B1", "2004-05-02", nullptr},      {"803", "K1", "2004-05-03", nullptr},
        {"804", "S1", "2004-01-01", nullptr},      {"804", nullptr, "2004-01-02", nullptr},
        {"809", "C1", "2004-01-03", nullptr},      {"805", "C1", "2004-02-02", nullptr},
        {"804", "", "2004-01-04", nullptr},
    };
    // Stay keys count up from 901: "0001000000" plus five digits gives "000100000000901" onwards.
    int key = 900;
    for (const auto& s : stays) {
        const QString tag = s.tag ? QString::fromLatin1(s.tag) : QString();
        // No tag: an animal not in the herd; an empty one: no animal at all.
        const QVariant animalID = !s.tag          ? QVariant(QStringLiteral("000100000099999"))
                                  : tag.isEmpty() ? QVariant()
                                                  : QVariant(ids.at(tag));
        db->execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\", "
                    "\"Date Moved In\", \"Date Moved Out\", \"Number of Days Pastured\") VALUES (?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("0001000000%1").arg(++key, 5, 10, QLatin1Char('0')),
                     QStringLiteral("000100000000") + QString::fromLatin1(s.record), animalID,
                     QString::fromLatin1(s.in), s.out ? QVariant(QString::fromLatin1(s.out)) : QVariant(),
                     s.out ? QVariant(19) : QVariant()});
    }
    showPastures();
    w<QTabWidget>("pgctlPastureRecords").setCurrentWidget(&w<QWidget>("tbshtViewAnimalsInPastures"));
    auto& view = w<Platform::DataGrid>("dxDBGridAnimalsInPastures");
    Platform::GridModel* model = view.model();
    const QStringList shownFields{"Tag No", "Sex", "Date Moved In", "Date Moved Out", "Number of Days Pastured"};
    QStringList rows;
    // A std::function so the lambda can call itself for each group level, indenting two spaces per
    // level.
    std::function<void(const QModelIndex&, int)> walk = [&](const QModelIndex& parent, int depth) {
        for (int r = 0; r < model->rowCount(parent); ++r) {
            const QModelIndex at = model->index(r, 0, parent);
            const QString indent(depth * 2, QLatin1Char(' '));
            // Group rows give their caption and are walked into, footers their Tag No count, and
            // data rows the five fields joined by "|".
            switch (model->rowKind(at)) {
            case Platform::GridModel::RowKind::Group:
                rows << indent + model->groupRowText(at);
                walk(at, depth + 1);
                break;
            case Platform::GridModel::RowKind::GroupFooter:
                rows << indent + model->groupFooterText(at, view.columnByField("Tag No"));
                break;
            default: {
                QStringList cells;
                for (const QString& f : shownFields)
                    cells << model->displayText(model->sourceRow(at), view.columnByField(f));
                rows << indent + cells.join(QLatin1Char('|'));
            }
            }
        }
    };
    walk({}, 0);
    // The empty pasture sorts first; "north" falls under North; Summer orders by move-in date;
    // equal dates come out B1, C1, K1, k1, not in the order they were written.
    const QStringList expected{
        "Pasture : ",
        "  Pasture Season : Fall",
        "    C1|F|2/2/2004||",
        "    Count is 1",
        "  Count is 1",
        "Pasture : North",
        "  Pasture Season : ",
        "    B1|B|5/2/2004||",
        "    Count is 1",
        "  Pasture Season : Summer",
        "    C1|F|3/1/2004|4/1/2004|19",
        "    S1|S|4/1/2004||",
        "    B1|B|5/1/2004|5/20/2004|19",
        "    C1|F|5/1/2004||",
        "    K1|F|5/1/2004||",
        "    k1|M|5/1/2004||",
        "    K1|F|5/3/2004||",
        "    Count is 7",
        "  Count is 8",
        "Pasture : South",
        "  Pasture Season : Summer",
        "    S1|S|1/1/2004||",
        "    Count is 1",
        "  Count is 1",
    };
    EXPECT_EQ(rows, expected) << rows.join(QLatin1Char('\n')).toStdString();
    // Thirteen stays written, three left out: record 809, the animal not in the herd and the one
    // without an animal; 10 remain.
    EXPECT_EQ(footer("dxDBGridAnimalsInPastures", "Tag No"), "Count is 10");
    // The first data row, C1 in the Fall group without a pasture, is current in the grid and in
    // the query.
    EXPECT_EQ(view.currentSourceRow(), 0);
    EXPECT_EQ(DM_Livestock->qryAnimalsInPastures->fieldByName("Tag No").asString(), "C1");
    EXPECT_EQ(DM_Livestock->qryAnimalsInPastures->fieldByName("Pasture Season").asString(), "Fall");

    const QString csv = m_tmp.filePath("view.csv");
    ASSERT_TRUE(Platform::exportGrid(view, csv, Platform::GridExportFormat::Csv));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString exported = QString::fromUtf8(file.readAll());
    // The export is flat: one line per stay with pasture and season as columns, "north" in its own
    // case, and the total footer on the last line.
    const QString expectedCsv =
        "Pasture,Pasture Season,Tag No,Sex,Date Moved In,Date Moved Out,Number of Days Pastured,Average Daily Gain,"
        "Avg Daily Gain Wt Units,Most Recent Weight,Date of Birth\r\n"
        ",Fall,C1,F,2/2/2004,,,,,,4/1/1998\r\n"
        "North,,B1,B,5/2/2004,,,,,,1/1/1999\r\n"
        "North,Summer,C1,F,3/1/2004,4/1/2004,19,,,,4/1/1998\r\n"
        "North,Summer,S1,S,4/1/2004,,,,,,3/1/2002\r\n"
        "North,Summer,B1,B,5/1/2004,5/20/2004,19,,,,1/1/1999\r\n"
        "North,Summer,C1,F,5/1/2004,,,,,,4/1/1998\r\n"
        "North,Summer,K1,F,5/1/2004,,,,,,3/1/2004\r\n"
        "North,Summer,k1,M,5/1/2004,,,,,,2/1/2003\r\n"
        "north,Summer,K1,F,5/3/2004,,,,,,3/1/2004\r\n"
        "South,Summer,S1,S,1/1/2004,,,,,,3/1/2002\r\n"
        ",,Count is 10,,,,,,,,\r\n";
    EXPECT_EQ(exported, expectedCsv) << exported.toStdString();

    // The query's own filter, look-up and locate over the same rows.
    ts::DataSet& q = *DM_Livestock->qryAnimalsInPastures;
    // The look-up counts case: "k1" finds the male, not K1.
    EXPECT_EQ(q.lookup("Tag No", {QStringLiteral("k1")}, "Sex").toString(), "M");
    // The first S1 in the query is North's stay of 1 April, not South's of 1 January.
    EXPECT_TRUE(q.locate("Tag No", QStringLiteral("s1"), ts::LocateOption::CaseInsensitive));
    EXPECT_EQ(q.fieldByName("Date Moved In").asDate(), QDate(2004, 4, 1));
    q.setFilter(QStringLiteral("[Sex] = 'F'"));
    q.setFiltered(true);
    // Five F rows: C1 three times and K1 twice.
    EXPECT_EQ(q.recordCount(), 5);
    q.setFiltered(false);
    EXPECT_EQ(q.recordCount(), 10);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join(" | ").toStdString();
}

TEST(PastureWizardPlacement, CentredOverItsParentWithTheTitleBarOnTheScreen)
{
    QWidget parent;
    // A parent of 800 by 600 at (100, 100); a 400 by 300 dialog centred over it lands at about
    // (300, 250).
    parent.setGeometry(100, 100, 800, 600);
    QWidget dialog(nullptr, Qt::Dialog);
    dialog.resize(400, 300);
    CentreOver(&dialog, &parent);
    EXPECT_EQ(QRect(dialog.pos(), dialog.frameGeometry().size()).center(), parent.frameGeometry().center());
    // A parent partly above the screen: the dialog is kept on it.
    parent.setGeometry(0, -500, 800, 600);
    CentreOver(&dialog, &parent);
    EXPECT_GE(dialog.pos().y(), parent.screen()->availableGeometry().top());
}
