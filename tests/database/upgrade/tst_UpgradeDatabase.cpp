// The upgrade as opening a herd database runs it.
#include "tests/database/upgrade/UpgradeFixture.h"

#include "database/dLivestock.h"
#include "database/pHerdDatabase.h"
#include "database/upgrade/pUpgradeDatabase.h"
#include "platform/core/Clock.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniHelpers.h"
#include "platform/core/ProgramFolders.h"

#include <QFileInfo>

#include <functional>

using namespace Platform::TableStore;

namespace {
const TUpdateStep kSteps[] = {TUpdateStep::VRKDefaults, TUpdateStep::DamAndSireTagNos, TUpdateStep::MostRecentWeights,
                              TUpdateStep::BreedingInfo, TUpdateStep::ConvertIDs};

QString flags(const QString& infoFile)
{
    QString out;
    for (TUpdateStep step : kSteps)
        out += ReadUpdateDone(infoFile, step) ? QLatin1Char('1') : QLatin1Char('0');
    return out;
}
} // namespace

TEST_F(UpgradeFixture, AnOlderHerdIsUpgradedInFull)
{
    olderShape();
    olderAnimals();
    ASSERT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true)) << m_messages.errors();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors();

    EXPECT_EQ(flags(infoFile()), QStringLiteral("11111"));
    // The tables rebuilt by the structure update were left to it by the optimize: their
    // rows and indexes agree.
    EXPECT_EQ(herd().integrityCheck(), QStringLiteral("ok"));
    // The run kept its scratch data in files; the herd's own setting is back (2: memory).
    EXPECT_EQ(value(QStringLiteral("PRAGMA temp_store")), QStringLiteral("2"));
    const TDatabaseInfo info = ReadDatabaseInfo(infoFile());
    EXPECT_EQ(info.Application, Platform::applicationFilePath());
    EXPECT_EQ(info.Version, GetFileVersion(Platform::applicationFilePath()));
    EXPECT_EQ(info.DatabaseDescription, QStringLiteral("Older Herd"));
    // The folder with its separator, as every writer of the key gives it.
    EXPECT_EQ(info.DatabasePath, m_herd + QDir::separator());
    EXPECT_FALSE(DatabaseNeedsUpdate(infoFile()));

    // The calf: converted keys, its parents' tags, its weight; the bull stays dead.
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" || '|' || \"Dam ID\" || '|' || \"Sire ID\" || '|' || "
                                   "\"Dam Tag No\" || '|' || \"Sire Tag No\" || '|' || \"Most Recent Weight\" "
                                   "FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("000300000000043|000300000000042|000300000000007|C42|B7|80.0"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(\"Tag No\" || '=' || \"Dead\", ' ') FROM "
                                   "(SELECT * FROM \"LivestockData\" ORDER BY \"Tag No\")")),
              QStringLiteral("B7=Y C42=N K43=N S44=Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Dam ID\" FROM \"LivestockData\" WHERE \"Tag No\" = 'S44'")),
              QStringLiteral("-1"));
    EXPECT_EQ(value(QStringLiteral("SELECT \"BreedingDataID\" || '|' || \"BredToSireID\" || '|' || \"Calved\" "
                                   "FROM \"BreedingData\"")),
              QStringLiteral("000300000000042|000300000000007|Y"));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"RateOfGain\"")), QStringLiteral("000300000000043"));
    // The counter covers every key in use.
    const QString largest = value(QStringLiteral("SELECT max(substr(\"Animal ID\", 5)) FROM \"LivestockData\""));
    EXPECT_GE(value(QStringLiteral("SELECT \"ID\" FROM \"IDTable\"")).right(11), largest);

    const QString log = readLog();
    for (const char* entry :
         {"Successfully completed updating the table structures.  ", "Successfully optimized the current database.  ",
          "Successfully completed updating the Livestock data.  ",
          "Successfully completed updating the Dam and Sire Tag Numbers.  ",
          "Successfully completed updating the most recent weights.  ",
          "Successfully completed updating the breeding information.  ",
          "Successfully completed converting the internal IDs.  ", "Successfully completed updating the new lists.  ",
          "Successfully completed updating the common tables.  ", "Successfully completed updating the local tables.  ",
          "Successfully completed updating the max ID.  "})
        EXPECT_TRUE(log.contains(QStringLiteral("\r\n\r\n") + QString::fromLatin1(entry))) << entry;
    // The backup made before the upgrade stays in Temp: the way back to the older herd.
    const QStringList backups = tempFiles();
    ASSERT_EQ(backups.size(), 1) << backups;
    EXPECT_TRUE(backups.first().startsWith(QStringLiteral("Older Herd Backup_"))) << backups;

    // Up to date now: nothing is touched, no backup is made, the log stays.
    const QStringList before = dump();
    const QDateTime logTime = QFileInfo(logFile()).lastModified();
    ASSERT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true));
    EXPECT_EQ(readLog(), log);
    EXPECT_EQ(QFileInfo(logFile()).lastModified(), logTime);
    EXPECT_EQ(tempFiles(), backups);
    EXPECT_EQ(dump(), before);
}

// The structure update converts the keys in its copies only when that converts every key
// due: here the weighings already keep theirs as text ("43"), so all are left to
// ConvertIDs and the steps between see one kind of key (the calf's weight is found).
TEST_F(UpgradeFixture, KeysAlreadyTextAreConvertedWithAllOthers)
{
    olderShape();
    olderAnimals();
    ts::TableDef weighings = herd().tableDef(QStringLiteral("RateOfGain.DB"));
    weighings.fields[weighings.fieldIndex(QStringLiteral("Animal ID"))] =
        ts::FieldDef(QStringLiteral("Animal ID"), ts::FieldType::Alpha, 15);
    herd().restructure(QStringLiteral("RateOfGain.DB"), weighings);
    ASSERT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"RateOfGain\"")), QStringLiteral("43"));

    ASSERT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true)) << m_messages.errors();
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" || '|' || \"Dam ID\" || '|' || \"Most Recent Weight\" "
                                   "FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("000300000000043|000300000000042|80.0"));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" || '|' || \"Rate Of Gain ID\" FROM \"RateOfGain\"")),
              QStringLiteral("000300000000043|000300000000090"));
}

// A failure in any step: the step's entry ends the log, the flags are as they were, the
// tables are as they were, and the backup stays.
TEST_F(UpgradeFixture, AFailedStepLeavesTheDatabaseAsItWas)
{
    struct Case {
        const char* tag;
        std::function<void()> breakIt;
        const char* entry;
    };
    auto trigger = [this](const char* table, const char* what) {
        return [=, this] {
            herd().execute(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE %1 ON \"%2\" BEGIN "
                                          "SELECT RAISE(ABORT, 'refused'); END")
                               .arg(QString::fromLatin1(what), QString::fromLatin1(table)));
        };
    };
    const Case cases[] = {
        {"structures",
         [this] {
             RequireDatabase(path(QStringLiteral("TblDef")))
                 .execute(
                     QStringLiteral("UPDATE \"FieldDefinitions\" SET \"Size\" = 'x' WHERE \"Field Name\" = 'Sex'"));
         },
         "Error 92: cannot update the database structures."},
        {"defaults", trigger("LivestockData", "UPDATE OF \"Purchased\""),
         "Error 110A: cannot update the Livestock data.  "},
        {"parents' tags", trigger("LivestockData", "UPDATE OF \"Sire Tag No\""),
         "Error 120A: cannot update the Dam and Sire Tag Numbers.  "},
        {"breeding", trigger("BreedingData", "INSERT"), "Error 135A: cannot update the breeding information.  "},
        {"new field defaults", trigger("LivestockData", "UPDATE OF \"Image Number\""),
         "Error 190A: cannot update the defaults to the new fields.  "},
        {"keys", trigger("RateOfGain", "UPDATE OF \"Animal ID\""), "Error: cannot convert the internal IDs.  "},
        {"lists", [this] { QFile::remove(path(QStringLiteral("Common/EmptyTables.zip"))); },
         "Error 105A: cannot update the new lists.  "},
        {"common tables", [this] { QDir(path(QStringLiteral("UpdateCommonTables"))).removeRecursively(); },
         "Error 106A: cannot update the common tables.  "},
        {"local tables", [this] { QFile::remove(path(QStringLiteral("Common/Local.zip"))); },
         "Error 107A: cannot update the local tables.  "},
    };
    const QString copy = path(QStringLiteral("Pristine"));
    Session::instance().closeAll();
    for (const char* sub : {"Common", "TblDef", "UpdateCommonTables", "Herd"})
        ASSERT_TRUE(copyFolder(path(QString::fromLatin1(sub)), copy + QLatin1Char('/') + QLatin1String(sub)));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        Session::instance().closeAll();
        for (const char* sub : {"Common", "TblDef", "UpdateCommonTables", "Herd", "Temp"})
            QDir(path(QString::fromLatin1(sub))).removeRecursively();
        for (const char* sub : {"Common", "TblDef", "UpdateCommonTables", "Herd"})
            ASSERT_TRUE(copyFolder(copy + QLatin1Char('/') + QLatin1String(sub), path(QString::fromLatin1(sub))));
        // Older data in today's tables: short keys, no flags.
        herd().execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Sire ID\", "
                                      "\"Date Bred\", \"Expected Calving Date\") VALUES "
                                      "('42', 'C42', 'F', '7', '2020-03-01', '2020-12-08'), ('7', 'B7', 'B', NULL, "
                                      "NULL, NULL)"));
        herd().execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\") VALUES "
                                      "('9', '42')"));
        c.breakIt();
        const QStringList before = dump();
        m_messages.clear();

        EXPECT_FALSE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true));
        EXPECT_EQ(flags(infoFile()), QStringLiteral("00000"));
        EXPECT_TRUE(DatabaseNeedsUpdate(infoFile()));
        EXPECT_EQ(dump(), before);
        EXPECT_EQ(value(QStringLiteral("PRAGMA temp_store")), QStringLiteral("2"));
        const QString log = readLog();
        EXPECT_TRUE(log.contains(QString::fromLatin1(c.entry))) << log.right(400);
        EXPECT_TRUE(log.contains(QStringLiteral("The upgrade stopped: the tables are left as they were before it.  ")));
        EXPECT_EQ(tempFiles().size(), 1) << "the backup stays";
    }
}

// A store damaged in a table the structure update rebuilds makes no backup: the upgrade
// stops there, before the optimize or anything else works on it.
TEST_F(UpgradeFixture, ADamagedStoreStopsTheUpgradeAtItsBackup)
{
    olderShape();
    olderAnimals();
    const qint64 root = value(QStringLiteral("SELECT rootpage FROM sqlite_master WHERE type = 'table' AND "
                                             "name = 'RateOfGain'"))
                            .toLongLong();
    const qint64 pageSize = value(QStringLiteral("PRAGMA page_size")).toLongLong();
    ASSERT_GT(root, 1);
    Session::instance().closeAll();
    {
        QFile store(m_herd + QStringLiteral("/Tables.sqlite"));
        ASSERT_TRUE(store.open(QIODevice::ReadWrite));
        ASSERT_TRUE(store.seek((root - 1) * pageSize));
        store.write(QByteArray(16, '\x7f'));
    }
    const QByteArray damaged = [&] {
        QFile store(m_herd + QStringLiteral("/Tables.sqlite"));
        return store.open(QIODevice::ReadOnly) ? store.readAll() : QByteArray();
    }();

    EXPECT_FALSE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true));
    ASSERT_FALSE(m_messages.errors().isEmpty());
    EXPECT_TRUE(m_messages.errors().last().startsWith(
        QStringLiteral("Error 100: cannot backup the current database before upgrade.")))
        << m_messages.errors();
    Session::instance().closeAll();
    QFile store(m_herd + QStringLiteral("/Tables.sqlite"));
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    EXPECT_TRUE(store.readAll() == damaged) << "the store is left as it was";
    EXPECT_TRUE(DatabaseNeedsUpdate(infoFile()));
    EXPECT_FALSE(QFileInfo::exists(logFile()));
}

// A database the program creates needs nothing from the upgrade but the info file; the
// one opened after a failed upgrade is not opened.
TEST_F(UpgradeFixture, OpeningRunsTheUpgrade)
{
    startModules();
    ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("New Herd")));
    QString description = QStringLiteral("New Herd");
    QString folder;
    GetDatabasePath(description, folder);
    ASSERT_TRUE(OpenHerdDatabase(description, folder)) << m_messages.errors();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors();
    QFile f(AddBackslash(folder) + QStringLiteral("UpdateLogFile.txt"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString log = QString::fromUtf8(f.readAll());
    f.close();
    for (const char* change :
         {"Change Field", "Add Field", "Add Secondary Index", "Add Primary Index", "CreateNewTable"})
        EXPECT_FALSE(log.contains(QLatin1String(change))) << change;
    EXPECT_FALSE(DatabaseNeedsUpdate(DatabaseInfoFilePath(folder)));
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());

    // The older herd whose upgrade fails is refused.
    olderAnimals();
    herd().execute(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE INSERT ON \"BreedingData\" BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"));
    m_messages.clear();
    QString older = QStringLiteral("Older Herd");
    EXPECT_FALSE(OpenHerdDatabase(older, m_herd));
    ASSERT_FALSE(m_messages.errors().isEmpty());
    EXPECT_TRUE(m_messages.errors().last().startsWith(QStringLiteral("Error: cannot update the database.")))
        << m_messages.errors();
    EXPECT_FALSE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("43"));
}

// A counter that cannot be repaired keeps the work done but does not mark the database
// up to date: the next opening upgrades again.
TEST_F(UpgradeFixture, AFailedCounterRepairLeavesTheDatabaseToBeUpgradedAgain)
{
    olderAnimals();
    herd().execute(QStringLiteral("UPDATE \"IDTable\" SET \"ID\" = '00000000001'"));
    herd().execute(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE UPDATE ON \"IDTable\" BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"));
    EXPECT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, false));
    EXPECT_TRUE(readLog().contains(QStringLiteral("\r\n\r\nError: cannot update the max ID.  ")));
    EXPECT_EQ(flags(infoFile()), QStringLiteral("11111"));
    EXPECT_TRUE(DatabaseNeedsUpdate(infoFile()));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("000300000000043"));
    EXPECT_EQ(tempFiles().size(), 1) << "the backup stays";
}

// A program moved to another folder records its new place without an upgrade.
TEST_F(UpgradeFixture, AMovedProgramIsNoNewVersion)
{
    const QString program = Platform::applicationFilePath();
    ASSERT_TRUE(IniWriteString(infoFile(), QStringLiteral("Database Info"), QStringLiteral("Application"),
                               QStringLiteral("/old/place/Pastorin")));
    ASSERT_TRUE(IniWriteString(infoFile(), QStringLiteral("Database Info"), QStringLiteral("Version"),
                               GetFileVersion(program)));
    const QStringList before = dump();
    EXPECT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true));
    EXPECT_EQ(ReadDatabaseInfo(infoFile()).Application, program);
    EXPECT_EQ(dump(), before);
    EXPECT_FALSE(QFileInfo::exists(logFile()));
    EXPECT_TRUE(tempFiles().isEmpty());
}

// A program killed after the upgrade's commit leaves "DatabaseInfo.dat" as it was, or with
// the steps done but not the program's version: the next opening upgrades again, and the
// herd comes out as one upgrade alone leaves it, its store checks included.
TEST_F(UpgradeFixture, AnUpgradeRunAgainAfterAKillLeavesTheHerdAsOneRunDoes)
{
    // Each run stamps the animals it brings up to date with the time.
    const Platform::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 30)));
    olderShape();
    olderAnimals();
    const auto checks = [&] {
        QStringList rows;
        Statement st(herd(), QStringLiteral("SELECT tbl, field, required, minv, maxv, defv, picture FROM "
                                            "\"_StoreChecks\" ORDER BY tbl, field"));
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c)
                values << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            rows << values.join(QLatin1Char('|'));
        }
        return rows;
    };
    ASSERT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true)) << m_messages.errors();
    const QStringList once = dump();
    const QStringList checksOnce = checks();
    struct Case {
        const char* tag;
        std::function<void()> killed;
    };
    const Case cases[] = {
        {"killed before the steps were recorded", [&] { QFile::remove(infoFile()); }},
        {"killed before the version was recorded",
         [&] {
             ASSERT_TRUE(IniWriteString(infoFile(), QStringLiteral("Database Info"), QStringLiteral("Version"),
                                        QStringLiteral("0.0.1")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        c.killed();
        ASSERT_TRUE(DatabaseNeedsUpdate(infoFile()));
        ASSERT_TRUE(UpgradeDatabase(QStringLiteral("Older Herd"), m_herd, true)) << m_messages.errors();
        EXPECT_EQ(checks(), checksOnce);
        EXPECT_EQ(dump(), once);
    }
}
