/*
 * Tests of the animal's stored "Current Pasture" text, run on the PastureHerd fixture.
 * FormatCurrentPasture builds the text: the pasture and the season joined by two spaces, a hyphen
 * and two spaces, or the pasture alone when the season is empty. Records and stays are posted
 * through the module tables, so their save handlers write the text, and each check reads it
 * straight from LivestockData. UpdatePastureCurrentPasture works from one record and
 * UpdateAllCurrentPastures from all animals. Direct SQL sets up stale texts or bulk stays without
 * the handlers, and the refuse/allow triggers force the failure paths.
 */
#include "tests/database/pasturerules/PastureHerd.h"

#include "platform/core/Progress.h"

using CurrentPasture = PastureHerd;

// A pure text function with no herd, hence TEST rather than the fixture: ("North", "2024") gives
// "North  -  2024", an empty season gives the pasture alone, and both empty give an empty text.
TEST(CurrentPastureText, PastureAloneWithoutASeason)
{
    EXPECT_EQ(FormatCurrentPasture("North", "2024"), "North  -  2024");
    EXPECT_EQ(FormatCurrentPasture("North", ""), "North");
    EXPECT_EQ(FormatCurrentPasture("", ""), "");
}

TEST_F(CurrentPasture, FollowsTheRecordAndItsOpenStays)
{
    const QString a = addAnimal("A"), b = addAnimal("B"), stale = addAnimal("Stale");
    // Written by SQL, so no handler runs; the text can only be cleared by the later posts
    // recomputing from the stays.
    herd().execute("UPDATE \"LivestockData\" SET \"Current Pasture\" = 'north' WHERE \"Animal ID\" = ?", {stale});
    addRecord("North");
    addStay(a, QDate(2024, 5, 1));
    // A stay with a move-out date is closed, so b gets no text; only a, whose stay has no move-out
    // date, shows the pasture.
    addStay(b, QDate(2024, 5, 1), QDate(2024, 5, 9));
    EXPECT_EQ(currentPasture(a), "North");
    EXPECT_TRUE(currentPasture(b).isEmpty());
    // Named this pasture without being in it.
    EXPECT_TRUE(currentPasture(stale).isEmpty());

    // Saving the record with a new pasture and a season rewrites the text of each animal with an
    // open stay in it.
    records().edit();
    records().fieldByName("Pasture").setValue("Hill");
    records().fieldByName("Pasture Season").setValue("Summer");
    records().post();
    EXPECT_EQ(currentPasture(a), "Hill  -  Summer");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(CurrentPasture, AMoveOutOfOnePastureLeavesTheNextOneStanding)
{
    const QString a = addAnimal("A");
    const QString first = addRecord("East");
    // The East stay closes on the day the West stay opens, so on that date the animal is open only
    // in West.
    addStay(a, QDate(2024, 5, 1), QDate(2024, 6, 1));
    addRecord("West");
    addStay(a, QDate(2024, 6, 1));
    EXPECT_EQ(currentPasture(a), "West");

    // Saving the pasture it left again does not take it out of the one it is in.
    ASSERT_TRUE(records().locate("Pasture Records ID", first));
    records().edit();
    records().fieldByName("Comments").setValue("Reseeded");
    records().post();
    EXPECT_EQ(currentPasture(a), "West");
}

TEST_F(CurrentPasture, OneRecordAndAllAnimalsAgree)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    const QString older = addRecord("East");
    addStay(a, QDate(2024, 5, 1));
    // Made last, so its key sorts after the older one's; the ASSERT_LT below checks that order,
    // which decides the record that wins.
    const QString newer = addRecord("West", "Fall");
    addStay(a, QDate(2024, 5, 1));
    addStay(b, QDate(2024, 5, 1));
    // Open in two records: the one made last.
    ASSERT_LT(older, newer);
    EXPECT_EQ(currentPasture(a), "West  -  Fall");
    // Asked from the older record, the text still comes from the newest record the animal is open
    // in, not from the record named.
    ASSERT_TRUE(UpdatePastureCurrentPasture(older));
    EXPECT_EQ(currentPasture(a), "West  -  Fall");

    // Every animal's text is corrupted; the all-animals run must rebuild it. The count of 2 shows
    // that the animals without a stay (here none besides a and b) get no text.
    herd().execute("UPDATE \"LivestockData\" SET \"Current Pasture\" = 'wrong'");
    ASSERT_TRUE(UpdateAllCurrentPastures());
    EXPECT_EQ(currentPasture(a), "West  -  Fall");
    EXPECT_EQ(currentPasture(b), "West  -  Fall");
    EXPECT_EQ(count("LivestockData", "\"Current Pasture\" IS NOT NULL"), 2);
}

TEST_F(CurrentPasture, ProgressWindowFromThirtyOneOpenStays)
{
    const QString id = addRecord("North");
    for (int i = 1; i <= 31; ++i)
        herd().execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\") VALUES (?, ?)",
                       {QStringLiteral("A%1").arg(i), QStringLiteral("T%1").arg(i)});
    // Bulk stays through SQL with keys 'S' || Animal ID; the WHERE leaves out A31, so 30 open
    // stays are made.
    herd().execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\") "
                   "SELECT 'S' || \"Animal ID\", ?, \"Animal ID\" FROM \"LivestockData\" WHERE \"Animal ID\" <> 'A31'",
                   {id});
    Platform::resetProgressForTesting();
    ASSERT_TRUE(UpdateAllCurrentPastures());
    // 30 open stays open no progress window; the 31st, added below, opens exactly one, which is
    // closed again by the end.
    EXPECT_EQ(Platform::progressState().windowsCreated, 0);
    EXPECT_EQ(count("LivestockData", "\"Current Pasture\" = 'North'"), 30);

    herd().execute("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", \"Animal ID\") "
                   "VALUES ('SA31', ?, 'A31')",
                   {id});
    ASSERT_TRUE(UpdateAllCurrentPastures());
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
    EXPECT_FALSE(Platform::progressState().open);
    EXPECT_EQ(count("LivestockData", "\"Current Pasture\" = 'North'"), 31);
}

TEST_F(CurrentPasture, FailuresOfTheAllAnimalsRun)
{
    const QString a = addAnimal("A"), gone = addAnimal("Gone");
    addRecord("North");
    addStay(a, QDate(2024, 5, 1));

    // Rows to be written that cannot be (one to be emptied, one to be given its text): both
    // messages, the run still ends, the texts as they were.
    herd().execute("UPDATE \"LivestockData\" SET \"Current Pasture\" = 'stale' WHERE \"Animal ID\" IN (?, ?)",
                   {a, gone});
    // The run has two writes to make: a's text must become North and gone's must be emptied.
    // Refusing every update makes both fail, giving one message for each, yet the run still
    // returns true.
    refuse("LivestockData", "UPDATE");
    EXPECT_TRUE(UpdateAllCurrentPastures());
    allow("LivestockData", "UPDATE");
    EXPECT_EQ(m_messages.errors(), QStringList({"Error: cannot initialize the Current Pasture status for all Animals.",
                                                "Error: cannot update the Current Pasture status for all Animals."}));
    EXPECT_EQ(currentPasture(a), "stale");
    EXPECT_EQ(currentPasture(gone), "stale");
    // With the trigger dropped, a second run writes the text the refused run could not.
    ASSERT_TRUE(UpdateAllCurrentPastures());
    EXPECT_EQ(currentPasture(a), "North");

    // A run that cannot read the stays leaves every text as it was, not emptied.
    herd().execute("ALTER TABLE \"AnimalsPastured\" RENAME TO \"Elsewhere\"");
    // With the stays table renamed away, the run cannot read the stays, returns false, and leaves
    // North in place instead of emptying it.
    EXPECT_FALSE(UpdateAllCurrentPastures());
    herd().execute("ALTER TABLE \"Elsewhere\" RENAME TO \"AnimalsPastured\"");
    EXPECT_EQ(currentPasture(a), "North");
}

TEST_F(CurrentPasture, AStayGivenToAnotherAnimal)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    addRecord("North");
    addStay(a, QDate(2024, 5, 1));
    // Handing the open stay to b moves the text: a is emptied and b is given North.
    stays().edit();
    stays().fieldByName("Animal ID").setValue(b);
    stays().post();
    EXPECT_TRUE(currentPasture(a).isEmpty());
    EXPECT_EQ(currentPasture(b), "North");
}

// The all-animals run writes only the texts that change: a text differing only in case is
// still written as the record has it, and an animal out of every pasture is emptied.
TEST_F(CurrentPasture, TheAllAnimalsRunLeavesEveryTextAsTheRecordsHaveIt)
{
    const QString lower = addAnimal("A"), same = addAnimal("B"), left = addAnimal("C");
    addRecord("North", "Fall");
    addStay(lower, QDate(2024, 5, 1));
    addStay(same, QDate(2024, 5, 1));
    // lower's text differs from the record's only in case. left has the exact text but no stay, so
    // it must be emptied.
    herd().execute("UPDATE \"LivestockData\" SET \"Current Pasture\" = 'north  -  fall' WHERE \"Animal ID\" = ?",
                   {lower});
    herd().execute("UPDATE \"LivestockData\" SET \"Current Pasture\" = 'North  -  Fall' WHERE \"Animal ID\" = ?",
                   {left});
    ASSERT_TRUE(UpdateAllCurrentPastures());
    EXPECT_EQ(currentPasture(lower), "North  -  Fall");
    EXPECT_EQ(currentPasture(same), "North  -  Fall");
    EXPECT_TRUE(currentPasture(left).isEmpty());
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}
