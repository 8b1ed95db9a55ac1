/*
 * Tests the pasture head count. It checks the calf age rule alone, then the bulls, cows, calves
 * and steers counted for one pasture record, built from rows written straight into a temporary
 * herd database. The fixture creates the livestock, stays and pasture-record tables and seeds two
 * records. Its helpers add animals with stays, run the count into a PastureHeadCounts, and read
 * back the five figures the record stores. Later tests fix the program clock so the day of the
 * count is known, and a message recorder catches the errors the calculation reports.
 */
#include "calculations/pPastureHeadCounts.h"
#include "tests/QStringPrinting.h"

#include "data/catalog/TableCatalog.h"

#include "database/ScreenHooks.h"
#include "database/pVRKCommon.h"
#include "platform/core/AppFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <ostream>

namespace ts = Platform::TableStore;

TEST(CalfOnCountDay, UnderAYearOldOnTheDayOfTheCount)
{
    // An animal is a calf from its birth day through the 364th day after it. At 365 days it is
    // grown, and an unknown birth date is never a calf.
    const QDate day(2024, 6, 15);
    EXPECT_TRUE(IsCalfOnCountDay(day, day));
    EXPECT_TRUE(IsCalfOnCountDay(day.addDays(-364), day));
    EXPECT_FALSE(IsCalfOnCountDay(day.addDays(-365), day));
    EXPECT_FALSE(IsCalfOnCountDay(QDate(), day));
}

// A herd folder with the three tables the count reads; rows written with SQL.
class HeadCounts : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // Points the application folder at the temporary directory. TearDown clears it again after
        // the database is removed.
        Platform::setApplicationFolderForTesting(dir.path());
        SavedSettings = recSavedSettings();
        folder = dir.filePath("Herd");
        ASSERT_TRUE(QDir().mkpath(folder));
        // TearDown closes this folder and removes the database by the same name, so each test
        // starts with fresh tables.
        db = &ts::Session::instance().addDatabase("VRK_Livestock", folder);
        db->open();
        for (const char* table : {"LivestockData.DB", "AnimalsPastured.DB", "PastureRecords.DB"})
            db->createTable(ShippedData::shippedCatalog().find(table)->tableDef());
        // P1 starts with 7 cows and P2 with a null count. The failure test checks that the seeded
        // values survive, and the stored-figures test checks that a recount turns P2's null into
        // zero.
        db->execute("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", \"Number of Cows\") "
                    "VALUES ('P1', 'North', 7), ('P2', 'South', NULL)");
    }
    void TearDown() override
    {
        ts::Session::instance().closeFolder(folder);
        ts::Session::instance().removeDatabase("VRK_Livestock");
        Platform::setApplicationFolderForTesting({});
    }

    // An animal (null sex or birth date when not valid) with one stay in the record.
    void animal(const QString& id, const QVariant& sex, const QDate& born, const QDate& in, const QDate& out = {},
                const QString& record = "P1")
    {
        // The animal row is written only on the first call for an id. A second call with the same
        // id adds just another stay, and the sex and birth date given then are ignored.
        if (db->scalar("SELECT COUNT(*) FROM \"LivestockData\" WHERE \"Animal ID\" = ?", {id}).toInt() == 0)
            db->execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\") "
                        "VALUES (?, ?, ?, ?)",
                        {id, id, sex, born.isValid() ? QVariant(born.toString(Qt::ISODate)) : QVariant()});
        // Stay ids run S1, S2, and so on from the counter. Invalid dates are stored as null, so an
        // empty move-out date makes an open stay.
        db->execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\", "
                    "\"Date Moved In\", \"Date Moved Out\") VALUES (?, ?, ?, ?, ?)",
                    {QStringLiteral("S%1").arg(++stays), record, id,
                     in.isValid() ? QVariant(in.toString(Qt::ISODate)) : QVariant(),
                     out.isValid() ? QVariant(out.toString(Qt::ISODate)) : QVariant()});
    }
    PastureHeadCounts count(const QDate& today, const QString& record = "P1")
    {
        // The query is given with no SQL. The count is expected to succeed for every record, even
        // one with no animals.
        ts::Query query("VRK_Livestock", QString());
        PastureHeadCounts counts;
        EXPECT_TRUE(CountPastureAnimals(&query, record, today, counts));
        return counts;
    }
    QList<QVariant> stored(const QString& record)
    {
        QList<QVariant> out;
        // Each figure is read back as stored, so a null reads as an invalid QVariant and tests can
        // tell blanks from zeros.
        for (const char* f :
             {"Number of Bulls", "Number of Cows", "Number of Calves", "Number of Steers", "Total Number Pastured"})
            out << db->scalar(QStringLiteral("SELECT \"%1\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?")
                                  .arg(QLatin1String(f)),
                              {record});
        return out;
    }

    QTemporaryDir dir;
    QString folder;
    ts::Database* db = nullptr;
    Platform::MessageRecorder messages;
    int stays = 0;
};

// Expected: bulls 3, cows 4, calves 1, steers 2, total 10. Sex codes match without case, so "m"
// counts as a bull. A calf is judged by its age on the count day, not at move-in. Several open
// stays count once, and an unknown or null sex counts nowhere.
TEST_F(HeadCounts, ClassesOfTheAnimalsPresent)
{
    const QDate today(2024, 6, 15);
    const QDate grown(2018, 3, 1);
    animal("cow", "F", grown, QDate(2024, 5, 1));
    animal("bull", "B", grown, QDate(2024, 5, 1));
    animal("herdsire", "m", grown, QDate(2024, 5, 1));
    animal("steer", "S", grown, QDate(2024, 5, 1));
    animal("calf", "F", today.addDays(-100), QDate(2024, 5, 1));
    // Moved in at 100 days, a year and more ago: no calf any more.
    animal("yearling", "S", today.addDays(-500), today.addDays(-400));
    // Two open stays count once.
    animal("twice", "F", grown, QDate(2024, 5, 1));
    animal("twice", "F", grown, QDate(2024, 5, 20));
    // Moved out today: gone; tomorrow: still there.
    animal("leftToday", "F", grown, QDate(2024, 5, 1), today);
    animal("leavesTomorrow", "F", grown, QDate(2024, 5, 1), today.addDays(1));
    // Left once, back again: counted by the open stay.
    animal("back", "B", grown, QDate(2024, 5, 1), QDate(2024, 5, 10));
    animal("back", "B", grown, QDate(2024, 6, 1));
    // Another letter, no sex, no birth date.
    animal("other", "X", grown, QDate(2024, 5, 1));
    animal("nosex", QVariant(), grown, QDate(2024, 5, 1));
    // With neither a birth date nor a move-in date, her open stay still counts her, and as a cow,
    // since without a birth date she is never a calf.
    animal("unborn", "F", QDate(), QDate());
    // Another record's animal.
    animal("south", "F", grown, QDate(2024, 5, 1), {}, "P2");

    const PastureHeadCounts counts = count(today);
    EXPECT_EQ(counts.bulls, 3);  // bull, herdsire, back
    EXPECT_EQ(counts.cows, 4);   // cow, twice, leavesTomorrow, unborn
    EXPECT_EQ(counts.calves, 1); // calf
    EXPECT_EQ(counts.steers, 2); // steer, yearling
    EXPECT_EQ(counts.total(), 10);
    // P2's only animal is one cow. An unknown record id gives all zeros, and the count still
    // succeeds.
    EXPECT_EQ(count(today, "P2"), (PastureHeadCounts{0, 1, 0, 0}));
    EXPECT_EQ(count(today, "none"), PastureHeadCounts{});
}

TEST_F(HeadCounts, StoredInTheRecord)
{
    // One second before midnight: the count and the fixture agree on the day.
    const Platform::FixedClock clock(QDateTime(QDate(2024, 8, 31), QTime(23, 59, 59)));
    const QDate today = Platform::currentDate();
    animal("cow", "F", today.addYears(-5), today.addDays(-30));
    animal("calf", "M", today.addDays(-30), today.addDays(-30));
    // Born 30 days before the clock's day, the male is a calf, not a bull: 0 bulls, 1 cow, 1 calf,
    // 0 steers, total 2.
    ASSERT_TRUE(CalculateAnimalsInPasture("P1"));
    EXPECT_EQ(stored("P1"), QList<QVariant>({0, 1, 1, 0, 2}));
    // No animals: zeros, not blanks.
    ASSERT_TRUE(CalculateAnimalsInPasture("P2"));
    EXPECT_EQ(stored("P2"), QList<QVariant>({0, 0, 0, 0, 0}));
    EXPECT_TRUE(messages.errors().isEmpty());

    // Bound as the count of the record rules.
    Calculations().CalculateAnimalsInPasture = nullptr;
    // Clearing the hook and binding again shows that BindPastureCalculations installs a working
    // CalculateAnimalsInPasture, which then succeeds on P1.
    BindPastureCalculations();
    ASSERT_TRUE(Calculations().CalculateAnimalsInPasture);
    EXPECT_TRUE(Calculations().CalculateAnimalsInPasture("P1"));
}

TEST_F(HeadCounts, CountedOnTheProgramsDay)
{
    // On the program's day, not the desktop's: a stay that ended years ago was still open
    // on 1 March 2010, and the heifer born in 2009 was a calf then.
    const Platform::FixedClock clock(QDateTime(QDate(2010, 3, 1), QTime(8, 0)));
    // Her move-out falls the day after the fixed clock's day, so she is still present.
    animal("cow", "F", QDate(2005, 4, 1), QDate(2009, 5, 1), QDate(2010, 3, 2));
    animal("heifer", "F", QDate(2009, 4, 1), QDate(2009, 5, 1));
    // Leaving on the clock's day, this grown male is gone; counted, he would have shown as a bull.
    animal("gone", "M", QDate(2005, 4, 1), QDate(2009, 5, 1), QDate(2010, 3, 1));
    ASSERT_TRUE(CalculateAnimalsInPasture("P1"));
    EXPECT_EQ(stored("P1"), QList<QVariant>({0, 1, 1, 0, 2}));
}

TEST_F(HeadCounts, FailuresKeepTheFiguresAndAreReported)
{
    const Platform::FixedClock clock(QDateTime(QDate(2024, 8, 31), QTime(23, 59, 59)));
    const QDate today = Platform::currentDate();
    animal("cow", "F", today.addYears(-5), today.addDays(-30));
    // P9 is not a seeded record, so locating it fails and the exact error text is recorded.
    EXPECT_FALSE(CalculateAnimalsInPasture("P9"));
    EXPECT_EQ(messages.errors(), QStringList({"Error: cannot locate the current pasture."}));

    messages.clear();
    // Renaming the animals table makes the count itself fail after the record is found. The name
    // is restored before the figures are read back.
    db->execute("ALTER TABLE \"LivestockData\" RENAME TO \"Elsewhere\"");
    EXPECT_FALSE(CalculateAnimalsInPasture("P1"));
    db->execute("ALTER TABLE \"Elsewhere\" RENAME TO \"LivestockData\"");
    EXPECT_EQ(messages.errors(),
              QStringList({"Error: cannot calculate the number of animals in the current pasture."}));
    // Nothing was written: P1 still holds its seeded 7 cows and nulls, not zeros.
    EXPECT_EQ(stored("P1"), QList<QVariant>({QVariant(), 7, QVariant(), QVariant(), QVariant()}));
}
