/*
 * Tests of the pasture records (PastureRecords) and their stays (AnimalsPastured), driven through
 * DM_Livestock's module tables on the PastureHerd fixture. They cover keys taken from the ID
 * counter, the dates and day counts a record takes from its stays, head counts written only while
 * CalcAnimalsInPastureAutomatically is on, the Pasture screen hooks (recorded by
 * PastureScreenRecorder), and the Current Pasture text. Failures are forced with refuse triggers
 * or an unreadable counter. Each failure test checks the ts::Abort thrown, the state the dataset
 * is left in, the message shown, and that the error log, removed beforehand, holds that message
 * once.
 */
#include "tests/ShownFailures.h"
#include "tests/database/pasturerules/PastureHerd.h"

#include "platform/core/ErrorLog.h"

#include <QFile>

using PastureRecords = PastureHerd;

TEST_F(PastureRecords, EveryPastureHandlerIsBound)
{
    // Any handler left unbound whose name contains "Pasture" fails the test with its name.
    for (const QString& name : DM_Livestock->unboundHandlers())
        EXPECT_FALSE(name.contains("Pasture")) << name.toStdString();
}

TEST_F(PastureRecords, RecordsAndStaysGetKeysAndTheStayItsRecord)
{
    const QString cow = addAnimal("C1", {{"Sex", "F"}});
    const QString id = addRecord("North", "2024");
    const QString stay = addStay(cow, QDate(2024, 5, 1));
    // Both keys are 15 characters long. The record's key starts with the herd prefix. The stay,
    // posted while the record is current, carries that record's key.
    EXPECT_EQ(id.size(), 15);
    EXPECT_TRUE(id.startsWith(prefix()));
    EXPECT_EQ(stay.size(), 15);
    EXPECT_NE(stay, id);
    EXPECT_EQ(stays().fieldByName("Pasture Records ID").asString(), id);
}

TEST_F(PastureRecords, ACounterThatCannotBeStoredRefusesTheInsertAndIsLoggedOnce)
{
    addRecord("North");
    records().open();
    // With the counter's table refusing updates, no new key can be stored, so the append throws
    // ts::Abort and leaves the table browsing. The message shown has the exception text after two
    // CRLF pairs.
    refuse("IDTable", "UPDATE");
    QFile::remove(Platform::errorLogFileName());
    EXPECT_THROW(records().append(), ts::Abort);
    allow("IDTable", "UPDATE");
    EXPECT_EQ(records().state(), ts::DataSet::State::Browse);
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors()[0].startsWith("Error: cannot insert a new record.\r\n\r\nException Message: "))
        << m_messages.errors()[0].toStdString();
    expectLoggedOnceAsShown("Error: cannot insert a new record.");
    m_messages.clear();
}

TEST_F(PastureRecords, ABrokenCounterRefusesTheInsertWithoutRepair)
{
    addRecord("North");
    // A counter of "x" cannot give a key. Both the record and the stay appends are refused, each
    // with its own message, the counter is left as "x", and no stay is written.
    setCounter("x");
    records().open();
    EXPECT_THROW(records().append(), ts::Abort);
    EXPECT_EQ(records().state(), ts::DataSet::State::Browse);
    EXPECT_THROW(stays().append(), ts::Abort);
    EXPECT_EQ(stays().state(), ts::DataSet::State::Browse);
    EXPECT_EQ(counter(), "x");
    EXPECT_EQ(m_messages.errors(), QStringList({"Error: cannot insert a new record.",
                                                "Error: cannot add the selected animal(s) to the current pasture."}));
    EXPECT_EQ(count("AnimalsPastured"), 0);
}

// No Pasture screen exists in these: the record's data follow its stays all the same.
TEST_F(PastureRecords, TheRecordSpansItsStays)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    const QString id = addRecord("North", "2024");
    // 1 May to 1 June is 31 days. The open stay below has no move-out date, so its day count is
    // null.
    addStay(a, QDate(2024, 5, 1), QDate(2024, 6, 1));
    EXPECT_DOUBLE_EQ(stays().fieldByName("Number of Days Pastured").asFloat(), 31);
    const QString open = addStay(b, QDate(2024, 5, 10));
    EXPECT_TRUE(stays().fieldByName("Number of Days Pastured").isNull());

    // The record spans its stays: the earliest move-in, 1 May, and the latest move-out, 1 June,
    // with 31 days between them.
    EXPECT_EQ(record(id, "Date Moved In").toString(), "2024-05-01");
    EXPECT_EQ(record(id, "Date Moved Out").toString(), "2024-06-01");
    EXPECT_DOUBLE_EQ(record(id, "Number of Days Pastured").toDouble(), 31);
    // The module's own record shows it too, without moving off the stay.
    EXPECT_EQ(records().fieldByName("Date Moved Out").asDate(), QDate(2024, 6, 1));
    EXPECT_EQ(stays().fieldByName("Animals Pastured ID").asString(), open);

    // Moved out and in again: the second stay's later move-out date is the record's.
    addStay(a, QDate(2024, 7, 1), QDate(2024, 7, 11));
    EXPECT_DOUBLE_EQ(stays().fieldByName("Number of Days Pastured").asFloat(), 10);
    EXPECT_EQ(record(id, "Date Moved In").toString(), "2024-05-01");
    EXPECT_EQ(record(id, "Date Moved Out").toString(), "2024-07-11");
    EXPECT_DOUBLE_EQ(record(id, "Number of Days Pastured").toDouble(), 71);

    // Emptied of stays, the record has no dates.
    while (!stays().isEmpty())
        stays().deleteRecord();
    EXPECT_TRUE(record(id, "Date Moved In").isNull());
    EXPECT_TRUE(record(id, "Date Moved Out").isNull());
    EXPECT_TRUE(record(id, "Number of Days Pastured").isNull());
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// A stay that would end before it begins is refused by its own save rule; the row stays
// in edit state with what the user typed, and nothing is written.
TEST_F(PastureRecords, AStayMovedOutBeforeItsMoveInIsRefused)
{
    const QString a = addAnimal("A");
    const QString id = addRecord("North");
    const QString stay = addStay(a, QDate(2024, 5, 10), QDate(2024, 5, 10));
    // A move-out on the day of the move-in is allowed and counts 0 days.
    EXPECT_DOUBLE_EQ(stays().fieldByName("Number of Days Pastured").asFloat(), 0) << "out on the day in is 0 days";

    struct Case {
        const char* tag;
        QDate in, out;
    };
    const Case cases[] = {
        {"out moved before in", QDate(2024, 5, 10), QDate(2024, 5, 9)},
        {"in moved after out", QDate(2024, 6, 1), QDate(2024, 5, 10)},
    };
    for (const Case& c : cases) {
        m_messages.clear();
        ASSERT_TRUE(stays().locate("Animals Pastured ID", stay)) << c.tag;
        stays().edit();
        stays().fieldByName("Date Moved In").setValue(c.in);
        stays().fieldByName("Date Moved Out").setValue(c.out);
        // Each case is refused at post with the information text StayDatesRefusedText. The row
        // stays in Edit with the typed dates until the cancel, and the stored row keeps 10 May and
        // 0 days.
        EXPECT_THROW(stays().post(), ts::Abort) << c.tag;
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information), QStringList{StayDatesRefusedText()}) << c.tag;
        EXPECT_EQ(stays().state(), ts::DataSet::State::Edit) << c.tag;
        EXPECT_EQ(stays().fieldByName("Date Moved Out").asDate(), c.out) << c.tag << ": the entry is kept";
        stays().cancel();
        EXPECT_EQ(herd().scalar("SELECT \"Date Moved Out\" FROM \"AnimalsPastured\"").toString(), "2024-05-10")
            << c.tag;
        EXPECT_DOUBLE_EQ(herd().scalar("SELECT \"Number of Days Pastured\" FROM \"AnimalsPastured\"").toDouble(), 0)
            << c.tag;
    }
    // A new stay too.
    stays().append();
    stays().fieldByName("Animal ID").setValue(a);
    stays().fieldByName("Date Moved In").setValue(QDate(2024, 7, 2));
    stays().fieldByName("Date Moved Out").setValue(QDate(2024, 7, 1));
    // An appended stay with inverted dates is refused the same way, so after the cancel the record
    // still has one stay.
    EXPECT_THROW(stays().post(), ts::Abort);
    stays().cancel();
    EXPECT_EQ(staysOf(id), 1);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(PastureRecords, DateRangeAndDatesOfARecordThatIsNotTheCurrentOne)
{
    const QString a = addAnimal("A");
    const QString first = addRecord("East");
    addStay(a, QDate(2023, 4, 2), QDate(2023, 4, 30));
    const QString second = addRecord("West");
    ASSERT_EQ(records().fieldByName("Pasture Records ID").asString(), second);

    QString in, out;
    // Read for a record other than the current one, the range is given as month/day/year without
    // leading zeros. An unknown key succeeds with both texts empty.
    ASSERT_TRUE(GetPastureDateRange(first, in, out));
    EXPECT_EQ(in, "4/2/2023");
    EXPECT_EQ(out, "4/30/2023");
    ASSERT_TRUE(GetPastureDateRange("nothing", in, out));
    EXPECT_TRUE(in.isEmpty() && out.isEmpty());

    // The move-in date is nulled by SQL and the table refreshed. UpdatePastureDates then rebuilds
    // it from the stays and leaves the module table on that record. For an unknown or empty key it
    // returns false.
    herd().execute("UPDATE \"PastureRecords\" SET \"Date Moved In\" = NULL WHERE \"Pasture Records ID\" = ?", {first});
    records().refresh();
    EXPECT_TRUE(UpdatePastureDates(&records(), first));
    EXPECT_EQ(record(first, "Date Moved In").toString(), "2023-04-02");
    EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), first);
    EXPECT_FALSE(UpdatePastureDates(&records(), "missing"));
    EXPECT_FALSE(UpdatePastureDates(&records(), QString()));
}

TEST_F(PastureRecords, HeadsAreRecountedOnlyWhenTheSettingAsks)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}, {"Date of Birth", QDate(2015, 3, 1)}});
    const QString bull = addAnimal("Bull", {{"Sex", "B"}, {"Date of Birth", QDate(2015, 3, 1)}});
    const QString id = addRecord("North");
    addStay(cow, QDate(2024, 5, 1));
    // The figures run bulls, cows, calves, steers, total. With the setting off, adding the cow's
    // stay leaves all five at 0.
    EXPECT_EQ(counts(id), QList<int>({0, 0, 0, 0, 0}));

    SavedSettings.CalcAnimalsInPastureAutomatically = true;
    addStay(bull, QDate(2024, 5, 1));
    // With the setting on, the bull's stay starts a count of both stays, giving 1 bull and 1 cow,
    // 2 in all.
    EXPECT_EQ(counts(id), QList<int>({1, 1, 0, 0, 2}));
    // The module's record shows the new figures.
    EXPECT_EQ(records().fieldByName("Total Number Pastured").asInt(), 2);

    // Taking a stay out counts again as well.
    ASSERT_TRUE(stays().locate("Animal ID", bull));
    stays().deleteRecord();
    EXPECT_EQ(counts(id), QList<int>({0, 1, 0, 0, 1}));

    // While a suspension lives no stay counts, the setting stays on, and it counts again after.
    {
        const SuspendAutomaticPastureCount suspended;
        addStay(bull, QDate(2024, 6, 1));
        // While the suspension object lives, the bull's new stay changes no figure. When the cow's
        // stay is deleted after the scope ends, the recount includes that stay: 1 bull and 0 cows.
        EXPECT_EQ(counts(id), QList<int>({0, 1, 0, 0, 1}));
        EXPECT_TRUE(SavedSettings.CalcAnimalsInPastureAutomatically);
    }
    ASSERT_TRUE(stays().locate("Animal ID", cow));
    stays().deleteRecord();
    EXPECT_EQ(counts(id), QList<int>({1, 0, 0, 0, 1}));
}

TEST_F(PastureRecords, TheScreenIsToldOnlyWhileItExists)
{
    const QString a = addAnimal("A");
    // With the recorder set as the screen, adding a record marks the animals stale and calls one
    // current-pasture update and one pasture grid refresh.
    SetPastureScreen(&screen);
    const QString id = addRecord("North", "2024");
    EXPECT_TRUE(screen.stale);
    EXPECT_EQ(screen.currentPastureUpdates, 1);
    EXPECT_EQ(screen.pastureGridRefreshes, 1);

    screen.stale = false;
    addStay(a, QDate(2024, 5, 1));
    EXPECT_TRUE(screen.stale);
    EXPECT_EQ(currentPasture(a), "North  -  2024");
    // Deleting the stay refreshes the animal grid once and empties a's text.
    stays().deleteRecord();
    EXPECT_EQ(screen.animalGridRefreshes, 1);
    EXPECT_TRUE(currentPasture(a).isEmpty());

    // Gone: the data still change, the screen is not called.
    SetPastureScreen(nullptr);
    const int updates = screen.currentPastureUpdates;
    addStay(a, QDate(2024, 6, 1));
    EXPECT_EQ(screen.currentPastureUpdates, updates);
    // Only the 1 June stay is left, since the 1 May one was deleted, so the record's move-in date
    // follows it even with no screen set.
    EXPECT_EQ(record(id, "Date Moved In").toString(), "2024-06-01");
    EXPECT_EQ(currentPasture(a), "North  -  2024");
}

TEST_F(PastureRecords, RemovingStaysBindsItsValues)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    const QString id = addRecord("North");
    addStay(a, QDate(2024, 5, 1), QDate(2024, 5, 20));
    addStay(a, QDate(2024, 6, 1));
    addStay(b, QDate(2024, 5, 1), QDate(2024, 5, 20));

    // Keys shaped like SQL conditions match no row and remove nothing, which shows they are bound
    // as values; all three stays remain. The calls after that bring the count from 3 to 2, 1 and
    // then 0.
    EXPECT_TRUE(RemoveAnimalFromPasture(id, "x\" OR \"1\" = \"1", false));
    EXPECT_TRUE(RemoveAnimalFromPasture("x' OR '1' = '1", "-1", false));
    EXPECT_EQ(staysOf(id), 3);
    EXPECT_TRUE(RemoveAnimalFromPasture(id, a, true));
    EXPECT_EQ(staysOf(id), 2);
    EXPECT_TRUE(RemoveAnimalFromPasture(id, "-1", true));
    EXPECT_EQ(staysOf(id), 1);
    EXPECT_TRUE(RemoveAnimalFromPasture(id, QString(), false));
    EXPECT_EQ(staysOf(id), 0);
}

TEST_F(PastureRecords, DeletingARecordTakesItsStaysAndItsPlaceInTheAnimals)
{
    const QString a = addAnimal("A"), b = addAnimal("B"), c = addAnimal("C");
    const QString south = addRecord("South", "2024");
    addStay(b, QDate(2024, 4, 1));
    const QString north = addRecord("North", "2024");
    addStay(a, QDate(2024, 5, 1));
    addStay(b, QDate(2024, 5, 1));
    addStay(c, QDate(2024, 5, 1), QDate(2024, 5, 2));
    ASSERT_EQ(currentPasture(b), "North  -  2024");

    ASSERT_TRUE(records().locate("Pasture Records ID", north));
    // Deleting North removes the record and its stays and empties a's text. b's open South stay
    // remains, so b's text falls back to South.
    records().deleteRecord();
    EXPECT_EQ(count("PastureRecords", "\"Pasture Records ID\" = ?", {north}), 0);
    EXPECT_EQ(staysOf(north), 0);
    EXPECT_TRUE(currentPasture(a).isEmpty());
    // Still in the other pasture.
    EXPECT_EQ(currentPasture(b), "South  -  2024");
    EXPECT_EQ(staysOf(south), 1);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(PastureRecords, ACurrentPastureThatCannotBeWrittenIsLoggedOnceWhereItIsShown)
{
    const QString a = addAnimal("A");
    const QString id = addRecord("North");
    addStay(a, QDate(2024, 5, 1));
    refuse("LivestockData", "UPDATE");
    QFile::remove(Platform::errorLogFileName());
    ASSERT_TRUE(records().locate("Pasture Records ID", id));
    records().edit();
    records().fieldByName("Pasture").setValue("South");
    // The post does not throw even though the text update is refused. The one message shown is
    // also written to the log as two lines: the text followed by "  [", then an indented exception
    // line. a's text stays North.
    records().post();
    allow("LivestockData", "UPDATE");
    ASSERT_EQ(m_messages.errors().size(), 1) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        "Error: cannot update the Current Pasture value for all the animals.\r\n\r\nException Message: "))
        << m_messages.errors().first().toStdString();
    QFile log(Platform::errorLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].contains("  Error: cannot update the Current Pasture value for all the animals.  ["))
        << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].startsWith("     Exception Message: ")) << qPrintable(lines[1]);
    EXPECT_EQ(currentPasture(a), "North");
    m_messages.clear();
}

TEST_F(PastureRecords, AFailedDeleteChangesNothingAndKeepsOtherEdits)
{
    const QString a = addAnimal("A");
    const QString id = addRecord("North");
    addStay(a, QDate(2024, 5, 1));
    ASSERT_EQ(currentPasture(a), "North");
    // The animal being edited elsewhere keeps its unsaved edit.
    ASSERT_TRUE(animals().locate("Animal ID", a));
    animals().edit();
    animals().fieldByName("Name").setValue("Daisy");

    struct Step {
        const char* table;
        const char* statement;
    };
    for (const Step& step :
         {Step{"LivestockData", "UPDATE"}, Step{"AnimalsPastured", "DELETE"}, Step{"PastureRecords", "DELETE"}}) {
        SCOPED_TRACE(step.table);
        m_messages.clear();
        refuse(step.table, step.statement);
        QFile::remove(Platform::errorLogFileName());
        ASSERT_TRUE(records().locate("Pasture Records ID", id));
        EXPECT_THROW(records().deleteRecord(), ts::Abort);
        allow(step.table, step.statement);
        ASSERT_EQ(m_messages.errors().size(), 1);
        EXPECT_TRUE(m_messages.errors()[0].startsWith(
            "Error: cannot remove the animal(s) from the current pasture.\r\n\r\nException Message: "))
            << m_messages.errors()[0].toStdString();
        expectLoggedOnceAsShown("Error: cannot remove the animal(s) from the current pasture.");
        EXPECT_EQ(count("PastureRecords", "\"Pasture Records ID\" = ?", {id}), 1);
        EXPECT_EQ(staysOf(id), 1);
        EXPECT_EQ(currentPasture(a), "North");
        EXPECT_EQ(records().fieldByName("Pasture Records ID").asString(), id);
    }
    // The animal's unsaved Name edit survives all three failed deletes.
    EXPECT_TRUE(animals().isEditing());
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Daisy");
}
