// Structure changes and maintenance: restructure keeping data, indexes, pack, reindex,
// integrity check, checkpoint-and-close, copying a table in from another store,
// transactions.
#include "tests/platform/tablestore/StoreFixture.h"

#include "platform/tablestore/Connection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <QThread>
#include <sqlite3.h>

#include <cstring>

using namespace Platform::TableStore;

namespace {
TableDef weighingsDef()
{
    TableDef d;
    d.name = QStringLiteral("RateOfGain.db");
    d.fields = {FieldDef(QStringLiteral("Rate Of Gain ID"), FieldType::Alpha, 15),
                FieldDef(QStringLiteral("Weight"), FieldType::Alpha, 10),
                FieldDef(QStringLiteral("Weight_Description"), FieldType::Alpha, 40),
                FieldDef(QStringLiteral("Date_Weighed"), FieldType::Alpha, 10)};
    d.indexes = {IndexDef::primaryKey({QStringLiteral("Rate Of Gain ID")})};
    return d;
}
} // namespace

TEST_F(StoreFixture, RestructureKeepsDataAndConvertsTypes)
{
    db->createTable(weighingsDef());
    db->execute(QStringLiteral("INSERT INTO \"RateOfGain\" VALUES ('R1', '512.5', 'Weaning weight', '2003-07-15'), "
                               "('R2', 'heavy', 'Yearling', 'someday')"));
    auto t = table(QStringLiteral("RateOfGain.db"));
    t->open();
    ASSERT_TRUE(t->locate(QStringLiteral("Rate Of Gain ID"), QStringLiteral("R2")));
    const Bookmark r2 = t->bookmark();
    t->close();

    TableDef next = db->tableDef(QStringLiteral("RateOfGain.DB"));
    next.fields[1] = FieldDef(QStringLiteral("Weight"), FieldType::Number);
    next.fields[2].size = 7;
    next.fields[3] = FieldDef(QStringLiteral("Date_Weighed"), FieldType::Date);
    FieldDef units(QStringLiteral("Weight_Units"), FieldType::Alpha, 5);
    units.defaultValue = QStringLiteral("lb");
    next.fields << units;
    next.indexes << IndexDef(QStringLiteral("SI_Description"), {QStringLiteral("Weight_Description")}, true);
    db->restructure(QStringLiteral("RateOfGain.db"), next);

    const TableDef after = db->tableDef(QStringLiteral("rateofgain"));
    ASSERT_EQ(after.fields.size(), 5);
    EXPECT_EQ(after.fields[1].type, FieldType::Number);
    EXPECT_EQ(after.fields[4].defaultValue, QStringLiteral("lb"));
    EXPECT_EQ(db->indexNames(QStringLiteral("RateOfGain.db")), QStringList{QStringLiteral("SI_Description")});
    EXPECT_TRUE(after.primaryIndex() != nullptr);

    t->open();
    ASSERT_TRUE(t->locate(QStringLiteral("Rate Of Gain ID"), QStringLiteral("R1")));
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("Weight")).asFloat(), 512.5);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Weight_Description")).asString(), QStringLiteral("Weaning")); // cut to 7
    EXPECT_EQ(t->fieldByName(QStringLiteral("Date_Weighed")).asDate(), QDate(2003, 7, 15));
    EXPECT_TRUE(t->gotoBookmark(r2));                                     // rows keep their identity
    EXPECT_TRUE(t->fieldByName(QStringLiteral("Weight")).isNull());       // "heavy" is no number
    EXPECT_TRUE(t->fieldByName(QStringLiteral("Date_Weighed")).isNull()); // "someday" is no date
}

TEST_F(StoreFixture, FieldAndIndexOperationsOfTheUpgrade)
{
    db->createTable(weighingsDef());
    db->execute(QStringLiteral("INSERT INTO \"RateOfGain\" VALUES ('R1', '7', 'w', NULL)"));
    EXPECT_EQ(db->fieldNumber(QStringLiteral("RateOfGain.db"), QStringLiteral("weight")), 2);
    EXPECT_EQ(db->fieldNumber(QStringLiteral("RateOfGain.db"), QStringLiteral("Nothing")), 0);

    FieldDef comments(QStringLiteral("Comments"), FieldType::Memo, 200);
    db->addField(QStringLiteral("RateOfGain.db"), comments);
    EXPECT_EQ(db->fieldNumber(QStringLiteral("RateOfGain.db"), QStringLiteral("Comments")), 5);
    EXPECT_TRUE(db->fieldDef(QStringLiteral("RateOfGain.db"), 5).sameDefinition(comments));

    FieldDef weight(QStringLiteral("Weight"), FieldType::Number);
    weight.maxValue = QStringLiteral("5000");
    EXPECT_FALSE(db->fieldDef(QStringLiteral("RateOfGain.db"), 2).sameDefinition(weight));
    db->changeField(QStringLiteral("RateOfGain.db"), 2, weight);
    EXPECT_TRUE(db->fieldDef(QStringLiteral("RateOfGain.db"), 2).sameDefinition(weight));
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT \"Weight\" FROM \"RateOfGain\"")).toDouble(), 7.0);

    db->addIndex(
        QStringLiteral("RateOfGain.db"),
        IndexDef(QStringLiteral("SI_Desc"), {QStringLiteral("Weight_Description"), QStringLiteral("Weight")}, true));
    EXPECT_EQ(db->findIndexForFields(QStringLiteral("RateOfGain.db"), {QStringLiteral("weight_description")}).name,
              QStringLiteral("SI_Desc")); // by a leading field
    EXPECT_TRUE(db->findIndexForFields(QStringLiteral("RateOfGain.db"), {QStringLiteral("Rate Of Gain ID")}).primary);
    EXPECT_THROW(db->findIndexForFields(QStringLiteral("RateOfGain.db"), {QStringLiteral("Weight")}), StoreError);
    EXPECT_THROW(
        db->addIndex(QStringLiteral("RateOfGain.db"), IndexDef(QStringLiteral("si_desc"), {QStringLiteral("Weight")})),
        StoreError);
    db->deleteIndex(QStringLiteral("RateOfGain.db"), QStringLiteral("SI_Desc"));
    EXPECT_TRUE(db->indexNames(QStringLiteral("RateOfGain.db")).isEmpty());

    // A table without indexes gets its primary index added.
    TableDef plain;
    plain.name = QStringLiteral("Plain.db");
    plain.fields = {FieldDef(QStringLiteral("ID"), FieldType::Alpha, 15)};
    db->createTable(plain);
    db->addIndex(QStringLiteral("Plain.db"), IndexDef::primaryKey({QStringLiteral("ID")}));
    db->execute(QStringLiteral("INSERT INTO \"Plain\" VALUES ('a')"));
    EXPECT_THROW(db->execute(QStringLiteral("INSERT INTO \"Plain\" VALUES ('a')")), DuplicateKeyError);
}

// The copy made by the engine gives what the row-by-row restructure gives, value for
// value, and leaves the work to it where a value needs the row conversion.
TEST_F(StoreFixture, RestructureInEngineConvertsAsTheRowCopyDoes)
{
    TableDef older;
    older.fields = {
        FieldDef(QStringLiteral("Key"), FieldType::LongInteger), FieldDef(QStringLiteral("Amount"), FieldType::Number),
        FieldDef(QStringLiteral("Count"), FieldType::Short), FieldDef(QStringLiteral("Note"), FieldType::Alpha, 30),
        FieldDef(QStringLiteral("Born"), FieldType::Date)};
    older.indexes = {IndexDef::primaryKey({QStringLiteral("Key")})};
    TableDef newer;
    newer.fields = {FieldDef(QStringLiteral("Key"), FieldType::Alpha, 15, true),
                    FieldDef(QStringLiteral("Amount"), FieldType::Alpha, 20),
                    FieldDef(QStringLiteral("Count"), FieldType::LongInteger),
                    FieldDef(QStringLiteral("Note"), FieldType::Alpha, 5),
                    FieldDef(QStringLiteral("Born"), FieldType::Date),
                    FieldDef(QStringLiteral("Added"), FieldType::Alpha, 5)};
    newer.fields[1].defaultValue = QStringLiteral("0");
    newer.indexes = {IndexDef::primaryKey({QStringLiteral("Key")}),
                     IndexDef(QStringLiteral("SI_Note"), {QStringLiteral("Note")}, true)};
    const QString rows = QStringLiteral("VALUES (42, 42.0, 7, 'Weaning weight', '2003-07-15'), "
                                        "(-1, 512.25, NULL, '', NULL), (7, 0.1, -3, NULL, NULL)");
    for (const char* name : {"RowCopy.db", "EngineCopy.db"}) {
        older.name = QString::fromLatin1(name);
        db->createTable(older);
        db->execute(QStringLiteral("INSERT INTO %1 %2").arg(sqlTableName(older.name), rows));
    }
    newer.name = QStringLiteral("RowCopy.db");
    db->restructure(newer.name, newer);
    newer.name = QStringLiteral("EngineCopy.db");
    db->restructureInEngine(newer.name, newer);

    auto dump = [&](const QString& table) {
        QStringList out;
        Statement st(*db, QStringLiteral("SELECT rowid, * FROM %1 ORDER BY rowid").arg(sqlTableName(table)));
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < 7; ++c)
                row << (st.isNull(c)
                            ? QStringLiteral("<null>")
                            : st.value(c).toString() + QLatin1Char('/') + QString::fromLatin1(st.value(c).typeName()));
            out << row.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList engine = dump(QStringLiteral("EngineCopy.db"));
    EXPECT_EQ(engine, dump(QStringLiteral("RowCopy.db")));
    ASSERT_EQ(engine.size(), 3);
    EXPECT_TRUE(
        engine[0].startsWith(QStringLiteral("1/qlonglong|42/QString|42/QString|7/qlonglong|Weani/QString|2003-07-15")))
        << engine[0].toStdString();
    EXPECT_TRUE(engine[2].contains(QStringLiteral("|0.1/QString|"))) << engine[2].toStdString();
    EXPECT_TRUE(db->tableDef(QStringLiteral("EngineCopy.db")).fields[1].sameDefinition(newer.fields[1]));
    EXPECT_EQ(db->indexNames(QStringLiteral("EngineCopy.db")), QStringList{QStringLiteral("SI_Note")});

    // A stored value of another kind than its field's (a fraction kept in a whole-number
    // field, a text in a number field): the whole table is copied row by row, as exactly.
    TableDef kinds = older;
    kinds.fields[1] = FieldDef(QStringLiteral("Amount"), FieldType::LongInteger);
    for (const char* name : {"RowKinds.db", "EngineKinds.db"}) {
        kinds.name = QString::fromLatin1(name);
        db->createTable(kinds);
        db->execute(QStringLiteral("INSERT INTO %1 VALUES (1, 5, 2, 'a', NULL), (2, 6, 2.5, 'b', NULL), "
                                   "(3, 'many', 4, 'c', NULL), (4, 7, 8, 'd', '2003-07-15')")
                        .arg(sqlTableName(kinds.name)));
    }
    newer.name = QStringLiteral("RowKinds.db");
    db->restructure(newer.name, newer);
    newer.name = QStringLiteral("EngineKinds.db");
    EXPECT_FALSE(db->restructureInEngine(newer.name, newer));
    const QStringList kindsCopied = dump(QStringLiteral("EngineKinds.db"));
    EXPECT_EQ(kindsCopied, dump(QStringLiteral("RowKinds.db")));
    EXPECT_EQ(kindsCopied.size(), 4);
    EXPECT_EQ(db->indexNames(QStringLiteral("EngineKinds.db")), QStringList{QStringLiteral("SI_Note")});

    // Text to a number has no exact engine form: the row copy converts it.
    db->execute(QStringLiteral("UPDATE \"EngineCopy\" SET \"Amount\" = '$1,250.5' WHERE rowid = 1"));
    TableDef back = db->tableDef(QStringLiteral("EngineCopy.db"));
    back.fields[1] = FieldDef(QStringLiteral("Amount"), FieldType::Money);
    db->restructureInEngine(QStringLiteral("EngineCopy.db"), back);
    EXPECT_DOUBLE_EQ(db->scalar(QStringLiteral("SELECT \"Amount\" FROM \"EngineCopy\" WHERE rowid = 1")).toDouble(),
                     1250.5);
}

TEST_F(StoreFixture, PackReindexIntegrityAndDrop)
{
    db->createTable(animalsDef());
    for (int i = 0; i < 200; ++i)
        db->execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\") VALUES (?, ?)"),
                    {QStringLiteral("0001%1").arg(i, 11, 10, QLatin1Char('0')), QString(100, QLatin1Char('x'))});
    db->execute(QStringLiteral("DELETE FROM \"LivestockData\" WHERE rowid % 2 = 0"));
    db->pack(QStringLiteral("LivestockData.DB"));
    db->reindex(QStringLiteral("LivestockData.DB"));
    db->reindex();
    EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
    EXPECT_EQ(db->rowCount(QStringLiteral("LivestockData.DB")), 100);
    EXPECT_THROW(db->pack(QStringLiteral("Missing.db")), StoreError);
    db->dropTable(QStringLiteral("LivestockData.DB"));
    db->dropTable(QStringLiteral("LivestockData.DB")); // gone already: no failure
    EXPECT_TRUE(db->tables().isEmpty());
}

TEST_F(StoreFixture, CheckpointAndCloseLeavesOneFileAndReconnects)
{
    db->createTable(animalsDef());
    addAnimal(QStringLiteral("00010000000001"), QStringLiteral("A1"));
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    Database& sameFolder = session.addDatabase(QStringLiteral("Other name"), dir.path());
    Statement held(sameFolder, QStringLiteral("SELECT 1"));

    db->checkpointAndClose();
    EXPECT_FALSE(t->isActive());
    EXPECT_FALSE(sameFolder.isOpen());
    const QStringList files = QDir(dir.path()).entryList(QDir::Files);
    EXPECT_EQ(files, QStringList{QStringLiteral("Tables.sqlite")});
    EXPECT_THROW(held.step(), StoreError); // closed under it, safely

    t->open();
    EXPECT_EQ(t->recordCount(), 1);
}

// Commits that fill the write-ahead log have it copied into the store file (on a thread of
// its own, or by the commit when commits outpace it) and the log then starts again from its
// beginning: a long run of commits leaves a bounded log, not one of every page written, and
// nothing is lost.
TEST_F(StoreFixture, AFullWriteAheadLogIsCopiedIntoTheStoreAndStartsAgain)
{
    db->createTable(weighingsDef());
    const QString text(40, QLatin1Char('w'));
    constexpr int kRows = 6000;
    {
        Statement insert(*db, QStringLiteral("INSERT INTO \"RateOfGain\" VALUES (?, ?, ?, ?)"));
        for (int i = 0; i < kRows; ++i) {
            insert.reset();
            insert.bindAll({QString::number(i), QString::number(i % 900), text + QString::number(i), text});
            insert.execute(); // one commit each
        }
    }
    const QFileInfo log(QDir(dir.path()).filePath(QStringLiteral("Tables.sqlite-wal")));
    ASSERT_TRUE(log.exists());
    // Each commit writes the table's and its index's last pages: every commit's pages kept
    // would make a log of over 12,000 pages.
    EXPECT_LT(log.size(), 5000 * 4096) << "the log was not copied into the store";

    db->checkpointAndClose();
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{QStringLiteral("Tables.sqlite")});
    auto t = table(QStringLiteral("RateOfGain.db"));
    t->open();
    EXPECT_EQ(t->recordCount(), kRows);
}

namespace {
// The write-ahead log as the store's shared index tells it (the WAL-index header of the
// engine's file format): the frames in the log and how many of them are in the store file.
struct LogFrames {
    quint32 inLog = 0, copied = 0;
};

LogFrames logFrames(const QString& folder)
{
    LogFrames frames;
    QFile index(QDir(folder).filePath(QStringLiteral("Tables.sqlite-shm")));
    if (index.open(QIODevice::ReadOnly)) {
        const QByteArray head = index.read(100);
        if (head.size() == 100) {
            std::memcpy(&frames.inLog, head.constData() + 16, 4);
            std::memcpy(&frames.copied, head.constData() + 96, 4);
        }
    }
    return frames;
}
} // namespace

// Commits that are not in quick succession (a user's saves) never copy the log themselves:
// the thread copies it between them once it has grown to its copy size, and the next commit
// starts it again from its beginning.
TEST_F(StoreFixture, ALogGrownToItsCopySizeIsCopiedBetweenCommits)
{
    db->createTable(weighingsDef());
    const QString text(40, QLatin1Char('w'));
    Statement insert(*db, QStringLiteral("INSERT INTO \"RateOfGain\" VALUES (?, ?, ?, ?)"));
    int rows = 0;
    const auto commitOne = [&] {
        insert.reset();
        insert.bindAll({QString::number(rows), QString::number(rows % 900), text + QString::number(rows), text});
        insert.execute(); // one commit each
        ++rows;
    };
    while (logFrames(dir.path()).inLog < 1000 && rows < 20000)
        commitOne();
    const LogFrames full = logFrames(dir.path());
    ASSERT_GE(full.inLog, 1000u);
    ASSERT_LT(full.inLog, 4000u) << "the commit copied the log itself";

    QElapsedTimer waited;
    waited.start();
    while (logFrames(dir.path()).copied < full.inLog && waited.elapsed() < 10000)
        QThread::msleep(5);
    EXPECT_EQ(logFrames(dir.path()).copied, full.inLog) << "the log was not copied between the commits";

    commitOne();
    EXPECT_LT(logFrames(dir.path()).inLog, 100u) << "the log did not start again";
    EXPECT_EQ(db->rowCount(QStringLiteral("RateOfGain")), rows);
}

TEST_F(StoreFixture, ImportTableReplacesTheTableOfTheSameName)
{
    db->createTable(animalsDef());
    addAnimal(QStringLiteral("00010000000001"), QStringLiteral("old"));

    QTemporaryDir scratch;
    Database& src = session.addDatabase(QStringLiteral("Scratch"), scratch.path());
    TableDef def = animalsDef();
    def.fields << FieldDef(QStringLiteral("Extra"), FieldType::Number);
    src.createTable(def);
    src.execute(QStringLiteral(
        "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Extra\") VALUES ('00020000000001', 'new', 1.5)"));
    src.checkpointAndClose();

    db->importTable(QDir(scratch.path()).filePath(QStringLiteral("Tables.sqlite")), QStringLiteral("LivestockData.DB"));
    EXPECT_EQ(db->rowCount(QStringLiteral("LivestockData")), 1);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\"")).toString(), QStringLiteral("new"));
    EXPECT_EQ(db->tableDef(QStringLiteral("LivestockData")).fields.size(), 7);
    EXPECT_EQ(db->indexNames(QStringLiteral("LivestockData")).size(), 2);
    EXPECT_EQ(db->integrityCheck(), QStringLiteral("ok"));
}

// Saves and runs inside a caller's transaction go with it, kept or undone with it, and open
// no savepoint of their own: each savepoint's end had the engine walk the caller's savepoint
// journal from its start, so saves inside one grew slower with every save.
TEST_F(StoreFixture, SavesInsideATransactionGoWithIt)
{
    db->createTable(animalsDef());
    int savepoints = 0;
    sqlite3* handle = db->connection()->handle();
    sqlite3_trace_v2(
        handle, SQLITE_TRACE_STMT,
        [](unsigned, void* count, void* statement, void*) {
            if (QByteArray(sqlite3_sql(static_cast<sqlite3_stmt*>(statement))).startsWith("SAVEPOINT"))
                ++*static_cast<int*>(count);
            return 0;
        },
        &savepoints);
    auto count = [&] { return db->rowCount(QStringLiteral("LivestockData")); };
    {
        Transaction outer(*db);
        Transaction inner(*db); // a savepoint, the caller's own
        for (int i = 1; i <= 5; ++i)
            addAnimal(QStringLiteral("0001000000000%1").arg(i), QStringLiteral("T%1").arg(i));
        auto t = table(QStringLiteral("LivestockData.DB"));
        t->open();
        t->edit();
        t->setValue(QStringLiteral("Tag No"), QStringLiteral("edited"));
        t->post();
        t->last();
        t->deleteRecord();
        RunKeepingWrites(*db, [&] { addAnimal(QStringLiteral("00010000000009"), QStringLiteral("run")); });
        inner.commit();
        outer.commit();
    }
    EXPECT_EQ(savepoints, 1);
    EXPECT_EQ(count(), 5);
    {
        Transaction outer(*db);
        addAnimal(QStringLiteral("00010000000010"), QStringLiteral("undone"));
        RunKeepingWrites(*db, [&] { addAnimal(QStringLiteral("00010000000011"), QStringLiteral("undone")); });
    } // rolled back with the caller's transaction
    EXPECT_EQ(count(), 5);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"LivestockData\" WHERE \"Tag No\" = 'edited'")).toInt(),
              1);
    sqlite3_trace_v2(handle, 0, nullptr, nullptr);
    // A save on its own is a transaction of its own.
    addAnimal(QStringLiteral("00010000000012"), QStringLiteral("alone"));
    EXPECT_EQ(count(), 6);
    EXPECT_FALSE(db->inTransaction());
}

TEST_F(StoreFixture, TransactionsAndSavepoints)
{
    db->createTable(animalsDef());
    {
        Transaction outer(*db);
        addAnimal(QStringLiteral("00010000000001"), QStringLiteral("kept"));
        {
            Transaction inner(*db); // a savepoint
            addAnimal(QStringLiteral("00010000000002"), QStringLiteral("dropped"));
        } // rolled back
        outer.commit();
    }
    {
        Transaction t(*db);
        addAnimal(QStringLiteral("00010000000003"), QStringLiteral("never"));
    } // no commit
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    EXPECT_EQ(t->recordCount(), 1);
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("kept"));
    EXPECT_FALSE(db->inTransaction());
}
