// Copying and moving animals between two herds: every table transferred with the keys as
// they are, pasture records after their stays, a copy made again replacing rather than
// doubling, a move emptying the source, failures leaving both herds whole, one folder
// under two names refused, the destination's counter repaired and the head counts
// recounted in both herds.

#include "tests/database/movecopy/MoveCopyHerds.h"

#include "calculations/pPastureHeadCounts.h"

#include <QDir>

using MoveCopy = MoveCopyHerds;

TEST_F(MoveCopy, CopyTransfersEveryTableAndLeavesTheSource)
{
    const QStringList before = animal(source, key(1));
    for (const char* table : MoveCopyTables())
        EXPECT_FALSE(rowsOf(source, table, key(1)).isEmpty()) << table; // the fixture fills every table

    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(1), false)) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(animal(dest, key(1)), before);
    EXPECT_EQ(animal(source, key(1)), before);
    // The keys keep the source's prefix; the whole pasture record came, the other
    // animal's stay in it did not; comparisons and custom rows are not transferred.
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"MedicalRecords\" WHERE \"Medical Record ID\" LIKE '0001%'"), 2);
    EXPECT_EQ(rowsOf(dest, "PastureRecords.DB", key(1)), rowsOf(source, "PastureRecords.DB", key(1)));
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"AnimalsPastured\""), 1);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"LivestockData\""), 1);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"EPDComparisons\""), 0);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"Custom\""), 0);
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(MoveCopy, CopyingAgainReplacesTheDestinationsRows)
{
    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(1), false));
    run(source, "UPDATE \"RateOfGain\" SET \"Weight\" = 512 WHERE \"Animal ID\" = ?", {key(1)});
    run(source, "DELETE FROM \"MedicalRecords\" WHERE \"Medical Record ID\" = ?", {key(101)});
    run(source, "UPDATE \"PastureRecords\" SET \"Pasture\" = 'North' WHERE \"Pasture Records ID\" = ?", {key(9001)});
    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(1), false));
    EXPECT_EQ(animal(dest, key(1)), animal(source, key(1)));
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"MedicalRecords\""), 1);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"PastureRecords\""), 1);
    // A second animal of the same pasture record: the record is replaced, not doubled.
    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(2), false));
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"PastureRecords\""), 1);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"AnimalsPastured\""), 2);
}

TEST_F(MoveCopy, MoveEmptiesTheSourceButForItsPastureRecordsAndCustomRow)
{
    const QStringList before = animal(source, key(1));
    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(1), true)) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(animal(dest, key(1)), before);
    for (const char* table : MoveCopyTables()) {
        const QString t = QString::fromLatin1(table);
        if (t == QLatin1String("PastureRecords.DB"))
            continue; // found by the stays, which are gone
        EXPECT_TRUE(rowsOf(source, t, key(1)).isEmpty()) << table;
    }
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?", {key(9001)}),
              1);
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"Custom\" WHERE \"Animal ID\" = ?", {key(1)}), 1);
    EXPECT_TRUE(rowsOf(source, "EPDComparisons.DB", key(1)).isEmpty());
    // The other animals are untouched.
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"LivestockData\""), 2);
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"MedicalRecords\""), 4);
}

TEST_F(MoveCopy, AFailureLeavesBothHerdsWhole)
{
    struct Case {
        const char* tag;
        const char* breakSql; // run on the herd named by inSource
        bool inSource;
        bool move;
        const char* message;
        bool copiedToDest; // the animal is whole in the destination afterwards
    };
    const Case cases[] = {
        {"the last table refuses its rows in the destination",
         "CREATE TRIGGER refuse BEFORE INSERT ON \"TestRecords\" BEGIN SELECT RAISE(ABORT, 'refused'); END", false,
         true, "Error: cannot copy the current animal.", false},
        {"a detail row refused in the destination",
         "CREATE TRIGGER refuse BEFORE INSERT ON \"CarcassRecords\" BEGIN SELECT RAISE(ABORT, 'refused'); END", false,
         false, "Error: cannot copy the current animal.", false},
        // A move that cannot delete in the source takes its copy back: one herd only.
        {"the animal's row cannot be deleted in the source",
         "CREATE TRIGGER refuse BEFORE DELETE ON \"LivestockData\" BEGIN SELECT RAISE(ABORT, 'refused'); END", true,
         true, "Error: cannot move the current animal.", false},
        {"a detail row cannot be deleted in the source",
         "CREATE TRIGGER refuse BEFORE DELETE ON \"Measurements\" BEGIN SELECT RAISE(ABORT, 'refused'); END", true,
         true, "Error: cannot move the data linked to the current animal.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const QStringList before = animal(source, key(3));
        const QStringList destBefore = animal(dest, key(3));
        const QString broken = c.inSource ? source : dest;
        run(broken, c.breakSql);
        m_messages.clear();
        EXPECT_FALSE(CopyAnimalToDatabase(dest, key(3), c.move));
        EXPECT_TRUE(m_messages.errors().contains(QString::fromLatin1(c.message)))
            << m_messages.errors().join("\n").toStdString();
        EXPECT_EQ(animal(source, key(3)), before);
        EXPECT_EQ(animal(dest, key(3)), c.copiedToDest ? before : destBefore);
        EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"EPDComparisons\""), 1);
        // Mended again for the next case.
        run(broken, "DROP TRIGGER IF EXISTS refuse");
        run(dest, "DELETE FROM \"LivestockData\"");
    }
    // A destination without one of the tables takes nothing.
    run(dest, "DROP TABLE \"TestRecords\"");
    m_messages.clear();
    EXPECT_FALSE(CopyAnimalToDatabase(dest, key(3), true));
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot copy the current animal."});
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"LivestockData\""), 0);
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"LivestockData\" WHERE \"Animal ID\" = ?", {key(3)}), 1);
}

TEST_F(MoveCopy, OneFolderUnderAnotherNameIsRefused)
{
    const QStringList before = animal(source, key(2));
    const QString sameFolders[] = {source, source + "/", source + "/../" + QDir(source).dirName(),
                                   QDir(source).filePath(".")};
    for (const QString& same : sameFolders) {
        EXPECT_TRUE(SameHerdFolder(source, same)) << same.toStdString();
        m_messages.clear();
        EXPECT_FALSE(CopyAnimalToDatabase(same, key(2), true)) << same.toStdString();
        EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot copy the current animal."});
        EXPECT_EQ(animal(source, key(2)), before);
    }
    EXPECT_FALSE(SameHerdFolder(source, dest));
    // An animal the source does not hold is not copied over the destination's.
    ASSERT_TRUE(CopyAnimalToDatabase(dest, key(2), false));
    run(source, "DELETE FROM \"LivestockData\" WHERE \"Animal ID\" = ?", {key(2)});
    EXPECT_FALSE(CopyAnimalDetails(source, dest, key(2)));
    EXPECT_EQ(animal(dest, key(2)).size(), before.size());
    // A folder without tables takes nothing, and gets no store file of its own.
    const QString empty = path("Empty");
    ASSERT_TRUE(QDir().mkpath(empty));
    EXPECT_FALSE(CopyAnimalDetails(source, empty, key(2)));
    EXPECT_FALSE(QFileInfo::exists(empty + "/" + ts::StoreFileName));
}

TEST_F(MoveCopy, TransferRepairsTheCounterAndTheHeadCountsAreRecounted)
{
    run(dest, "DELETE FROM \"IDTable\"");
    run(dest, "INSERT INTO \"IDTable\" (\"ID\") VALUES ('00000000005')");
    int done = 0;
    const TransferResult result = TransferAnimals(source, dest, {key(1), key(3)}, true, [&] { ++done; });
    EXPECT_TRUE(result.ok);
    EXPECT_EQ(result.transferred, 2);
    EXPECT_EQ(done, 2);
    EXPECT_TRUE(result.counterRepaired);
    EXPECT_EQ(result.pastureRecords, (QStringList{key(9001), key(9002)}));
    // The herd's connection writes through its log again after the transfer.
    EXPECT_EQ(DM_Livestock->dbLivestock->scalar("PRAGMA journal_mode").toString(), "wal");
    // The largest counter copied in is that of pasture record 2.
    EXPECT_EQ(count(dest, "SELECT CAST(\"ID\" AS INTEGER) FROM \"IDTable\""), 9002);

    // Pasture 1 keeps animal 2 in the source and holds animal 1 in the destination;
    // pasture 2 is empty in the source now.
    EXPECT_TRUE(RecountPastureRecords(source, result.pastureRecords));
    EXPECT_TRUE(RecountPastureRecords(dest, result.pastureRecords));
    const auto total = [&](const QString& folder, int pasture) {
        return count(folder,
                     "SELECT \"Total Number Pastured\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?",
                     {key(9000 + pasture)});
    };
    EXPECT_EQ(total(source, 1), 1);
    EXPECT_EQ(total(source, 2), 0);
    EXPECT_EQ(total(dest, 1), 1);
    EXPECT_EQ(total(dest, 2), 1);
}

TEST_F(MoveCopy, TransferStopsAtTheFirstAnimalThatFails)
{
    run(dest, "CREATE TRIGGER refuse BEFORE INSERT ON \"LivestockData\" WHEN NEW.\"Animal ID\" = '" + key(2)
                  + "' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    run(dest, "DELETE FROM \"IDTable\"");
    const TransferResult result = TransferAnimals(source, dest, {key(1), key(2), key(3)}, true);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.transferred, 1);
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot copy the current animal."});
    EXPECT_EQ(count(source, "SELECT COUNT(*) FROM \"LivestockData\""), 2);
    EXPECT_EQ(count(dest, "SELECT COUNT(*) FROM \"LivestockData\""), 1);
    // The counter is repaired for what did come across.
    EXPECT_TRUE(result.counterRepaired);
    EXPECT_EQ(count(dest, "SELECT CAST(\"ID\" AS INTEGER) FROM \"IDTable\""), 9001);
}
