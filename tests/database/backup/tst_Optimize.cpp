// Optimizing the tables of a folder: a healthy store, a store with one broken table,
// and folders that hold no store or do not exist.

#include "tests/database/backup/BackupFixture.h"

#include "database/pHerdDatabase.h"
#include "database/pOptimize.h"
#include "platform/core/ErrorReport.h"

namespace {

QString errorLog()
{
    QFile f(GetErrorLogFileName());
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Overwrites the header of the table's root page: the engine can no longer read it,
// while every other table of the store stays sound.
void breakTable(const QString& folder, const QString& table)
{
    ts::Database db(ts::Session::instance(), QString(), folder);
    const qint64 root =
        db.scalar("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND name = ?", {table}).toLongLong();
    const qint64 pageSize = db.scalar("PRAGMA page_size").toLongLong();
    db.close();
    ts::Session::instance().closeFolder(folder);
    ASSERT_GT(root, 1);
    QFile f(folder + "/Tables.sqlite");
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.seek((root - 1) * pageSize));
    f.write(QByteArray(16, '\x7f'));
}

} // namespace

using Optimize = BackupFixture;

TEST_F(Optimize, HealthyStoreIsPackedAndReindexedWithItsRowsKept)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 200);
    {
        ts::Database db(ts::Session::instance(), QString(), herd);
        db.execute("DELETE FROM \"RateOfGain\" WHERE \"Weight\" > 400");
        db.close();
    }
    ASSERT_TRUE(CloseHerdDatabase());
    const QStringList before = tableContents(herd);
    const qint64 sizeBefore = QFileInfo(herd + "/Tables.sqlite").size();

    EXPECT_EQ(OptimizeDatabaseTables(herd), OptimizeDone);

    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(tableContents(herd), before);
    EXPECT_EQ(integrity(herd), "ok");
    EXPECT_LE(QFileInfo(herd + "/Tables.sqlite").size(), sizeBefore);
    EXPECT_FALSE(Platform::progressState().open);
    EXPECT_GE(Platform::progressState().windowsCreated, 1);
}

TEST_F(Optimize, OneBrokenTableGivesOneAndIsNamedInTheErrorLog)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 50);
    ASSERT_TRUE(CloseHerdDatabase());
    breakTable(herd, "RateOfGain");

    EXPECT_EQ(OptimizeDatabaseTables(herd), OptimizeSomeFailed);

    const QString log = errorLog();
    EXPECT_TRUE(log.contains("RateOfGain")) << log.toStdString();
    EXPECT_FALSE(log.contains("LivestockData")) << log.toStdString();
    // The walk goes on: no error box, the other tables still read.
    EXPECT_TRUE(m_messages.errors().isEmpty());
    ts::Database db(ts::Session::instance(), QString(), herd);
    EXPECT_EQ(db.rowCount("LivestockData"), 50);
    db.close();
}

TEST_F(Optimize, FoldersWithoutAStore)
{
    const QString bare = path("Bare");
    ASSERT_TRUE(QDir().mkpath(bare));
    EXPECT_EQ(OptimizeDatabaseTables(bare), OptimizeDone);
    EXPECT_FALSE(QFileInfo::exists(bare + "/Tables.sqlite")) << "optimizing must not create a store";
    EXPECT_EQ(OptimizeDatabaseTables(path("Missing")), OptimizeFailed);
    EXPECT_EQ(OptimizeDatabaseTables(QString()), OptimizeFailed);
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(Optimize, StoreFileThatIsNoDatabaseCannotBeListed)
{
    const QString junk = path("Junk");
    ASSERT_TRUE(QDir().mkpath(junk));
    QFile f(junk + "/Tables.sqlite");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(8192, 'j'));
    f.close();
    EXPECT_EQ(OptimizeDatabaseTables(junk), OptimizeFailed);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Error), 0);
}

// Before a structure update the tables it rebuilds are only verified: their rebuild packs
// them and makes their indexes afresh. The store is still packed when a table kept as it is
// holds rows, or when more of the file is free than the rebuilds would take up.
TEST_F(Optimize, TablesRebuiltLaterAreLeftToTheirRebuild)
{
    struct Case {
        const char* name;
        int scratchRows;        // rows of a table dropped before, its pages left free
        const char* keptAsItIs; // a table not rebuilt later, "" for none
        bool packed;
    };
    const Case cases[] = {
        {"every table rebuilt, a little free space", 40, "", false},
        {"an empty table kept as it is", 40, "TestRecords", false},
        {"a table with rows kept as it is", 40, "LivestockData", true},
        {"most of the file free", 4000, "", true},
    };
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 200);
    ASSERT_TRUE(CloseHerdDatabase());
    const QString pristine = path("Pristine");
    ASSERT_TRUE(QDir().rename(herd, pristine));
    // The same whether the tables rebuilt later are verified here or were found sound by
    // the caller's check of the whole store.
    for (const bool checkedWhole : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            SCOPED_TRACE(checkedWhole ? "checked whole before" : "verified here");
            ASSERT_TRUE(copyFolder(pristine, herd));
            QStringList rebuiltLater;
            qint64 freeBefore = 0;
            {
                ts::Database db(ts::Session::instance(), QString(), herd);
                db.execute("CREATE TABLE scratch (b BLOB)");
                db.execute(
                    QStringLiteral("WITH RECURSIVE n(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM n WHERE x < %1) "
                                   "INSERT INTO scratch SELECT randomblob(500) FROM n")
                        .arg(c.scratchRows));
                db.execute("DROP TABLE scratch");
                freeBefore = db.scalar("PRAGMA freelist_count").toLongLong();
                for (const QString& table : db.tables())
                    if (table != QLatin1String(c.keptAsItIs))
                        rebuiltLater << table;
                db.close();
                ts::Session::instance().closeFolder(herd);
            }
            ASSERT_GT(freeBefore, 0);
            const QStringList before = tableContents(herd);

            EXPECT_EQ(OptimizeDatabaseTables(herd, rebuiltLater, checkedWhole), OptimizeDone);

            EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
            EXPECT_EQ(tableContents(herd), before);
            EXPECT_EQ(integrity(herd), "ok");
            ts::Database db(ts::Session::instance(), QString(), herd);
            EXPECT_EQ(db.scalar("PRAGMA freelist_count").toLongLong(), c.packed ? 0 : freeBefore);
            db.close();
            ts::Session::instance().closeFolder(herd);
            ASSERT_TRUE(QDir(herd).removeRecursively());
        }
}

TEST_F(Optimize, ABrokenTableRebuiltLaterIsStillFound)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 50);
    ASSERT_TRUE(CloseHerdDatabase());
    breakTable(herd, "RateOfGain");

    EXPECT_EQ(OptimizeDatabaseTables(herd, {"RateOfGain", "LivestockData"}), OptimizeSomeFailed);

    EXPECT_TRUE(errorLog().contains("RateOfGain")) << errorLog().toStdString();
}
