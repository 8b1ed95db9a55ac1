// A query whose join is done by the program gives the rows, values and order the engine
// gives for the same statement, and leaves to the engine what it cannot join the same way.
#include "tests/platform/tablestore/StoreFixture.h"

#include "platform/tablestore/Connection.h"

#include <QDir>
#include <sqlite3.h>

using namespace Platform::TableStore;

namespace {

// Stays of animals in pasture records: keys matching several rows, none, a null, another
// case; equal order values; numbers and texts in one order column.
class JoinFixture : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        db->execute(QStringLiteral("CREATE TABLE \"Records\" (\"Record ID\" ALPHA_TEXT(15), \"Pasture\" "
                                   "ALPHA_TEXT(40), \"Season\" ALPHA_TEXT(40))"));
        db->execute(QStringLiteral("CREATE TABLE \"Stays\" (\"Stay ID\" ALPHA_TEXT(15), \"Record ID\" "
                                   "ALPHA_TEXT(15), \"Animal ID\" ALPHA_TEXT(15), \"Day\" DATE_TEXT, \"Days\" "
                                   "NUMBER_REAL)"));
        db->execute(QStringLiteral("CREATE TABLE \"Animals\" (\"Animal ID\" ALPHA_TEXT(15), \"Tag\" ALPHA_TEXT(20), "
                                   "\"Sex\" ALPHA_TEXT(1), \"Weight\" NUMBER_REAL)"));
        db->execute(QStringLiteral("INSERT INTO \"Records\" VALUES ('R1', 'North', 'Summer'), ('R2', 'north', NULL), "
                                   "('R3', NULL, 'Fall'), ('R1', 'North', 'Winter'), ('R4', 'South', 'Summer')"));
        db->execute(QStringLiteral("INSERT INTO \"Animals\" VALUES ('A1', 'C1', 'F', 500), ('A2', 'b2', 'M', NULL), "
                                   "('A3', 'C1', 'F', 2.5), ('A4', NULL, 'S', 7), ('a1', 'lower', 'F', 1)"));
        db->execute(QStringLiteral(
            "INSERT INTO \"Stays\" VALUES ('S1', 'R1', 'A1', '2004-05-01', 3), ('S2', 'R1', 'A2', '2004-04-01', NULL), "
            "('S3', 'R2', 'A3', '2004-05-01', 1.5), ('S4', 'R3', 'A1', NULL, NULL), ('S5', 'R9', 'A1', '2004-01-01', "
            "1), ('S6', 'R4', 'A9', '2004-01-01', 1), ('S7', NULL, 'A2', '2004-01-01', 1), ('S8', 'R4', NULL, "
            "'2004-01-01', 1), ('S9', 'R1', 'A4', '2004-06-01', 2), ('S10', 'r1', 'A1', '2004-06-01', 2), "
            "('S11', 'R4', 'a1', '2004-06-02', 2), ('S12', 'R1', 'A1', '2004-03-01', 4), ('S13', 'R4', 'A3', "
            "'2004-03-01', 4)"));
    }

    static QString select()
    {
        return QStringLiteral(
            "SELECT r.\"Record ID\", r.\"Pasture\", r.\"Season\", a.\"Animal ID\", a.\"Tag\", "
            "a.\"Sex\", a.\"Weight\", s.\"Day\", s.\"Days\", s.\"Stay ID\" FROM \"Records\" r, "
            "\"Stays\" s, \"Animals\" a WHERE r.\"Record ID\" = s.\"Record ID\" AND s.\"Animal ID\" = "
            "a.\"Animal ID\"");
    }
    static QList<JoinedTable> join()
    {
        return {{QStringLiteral("Stays"), {}, {}},
                {QStringLiteral("Records"), QStringLiteral("Record ID"), QStringLiteral("Stays.Record ID")},
                {QStringLiteral("Animals"), QStringLiteral("Animal ID"), QStringLiteral("Stays.Animal ID")}};
    }
    std::unique_ptr<Query> query(const QString& sql)
    {
        auto q = std::make_unique<Query>(db->name(), sql);
        q->setSession(&session);
        return q;
    }

    // Every row as its fields' type, null-ness and text, in the query's order.
    static QStringList rows(DataSet& q)
    {
        QStringList out;
        for (q.first(); !q.eof(); q.next()) {
            QStringList cells;
            for (int f = 0; f < q.fieldCount(); ++f) {
                const Field& field = q.field(f);
                cells << QStringLiteral("%1:%2").arg(int(field.type())).arg(field.isNull() ? "null" : field.asString());
            }
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }
};

} // namespace

TEST_F(JoinFixture, TheJoinedRowsAreTheEnginesRowsInTheRowOrder)
{
    const struct {
        const char* tag;
        QString order;   // the kept rows' order
        QString orderBy; // the same in the statement, ties in the join's order
        QString kept;
    } cases[] = {
        {"grouped by pasture and season, by tag", "Pasture;Season;Tag",
         "r.\"Pasture\", r.\"Season\", a.\"Tag\", s.rowid, r.rowid, a.rowid", "Day;Stay ID"},
        {"numbers and nulls in the order", "Weight;Day", "a.\"Weight\", s.\"Day\", s.rowid, r.rowid, a.rowid", ""},
        {"no order: the join's", "", "s.rowid, r.rowid, a.rowid", "Sex"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto engine = query(select() + QStringLiteral(" ORDER BY ") + c.orderBy);
        auto joined = query(select());
        joined->setRowOrder(c.order);
        joined->setJoinedRows(join(), c.kept);
        engine->open();
        joined->open();
        EXPECT_FALSE(engine->rowsJoinedHere());
        EXPECT_TRUE(joined->rowsJoinedHere());
        ASSERT_EQ(joined->recordCount(), 12);
        EXPECT_EQ(rows(*joined), rows(*engine));
        // Whole columns, kept or read from the tables, as the grids read them.
        for (int f = 0; f < joined->fieldCount(); ++f)
            EXPECT_EQ(joined->columnValues(f), engine->columnValues(f)) << f;

        // The dataset's filter, locate and look-up run on the joined rows.
        for (Query* q : {engine.get(), joined.get()}) {
            q->setFilter(QStringLiteral("[Sex] = 'F' and [Days] > 1"));
            q->setFiltered(true);
        }
        EXPECT_EQ(rows(*joined), rows(*engine));
        EXPECT_EQ(joined->recordCount(), 7);
        joined->setFiltered(false);
        EXPECT_TRUE(joined->locate(QStringLiteral("Tag"), QStringLiteral("LOWER"), LocateOption::CaseInsensitive));
        EXPECT_EQ(joined->fieldByName(QStringLiteral("Stay ID")).asString(), QStringLiteral("S11"));
        EXPECT_EQ(joined->lookup(QStringLiteral("Stay ID"), {QStringLiteral("S9")}, QStringLiteral("Pasture")),
                  QVariant(QStringLiteral("North")));
        joined->refresh();
        EXPECT_EQ(joined->fieldByName(QStringLiteral("Stay ID")).asString(), QStringLiteral("S11"));
    }
}

// A stay, an animal and a pasture record deleted after the query was read keep the values
// they were read with, also when a row written later takes a deleted row's id; a row whose id
// another connection gave to a new row shows nothing of that new row.
TEST_F(JoinFixture, RowsDeletedSinceTheReadKeepTheirValuesWhenTheirIdsAreTaken)
{
    auto engine = query(select()); // copied whole: the values as read
    auto joined = query(select());
    QList<JoinedTable> tables = join();
    tables[0].key = QStringLiteral("Stay ID");
    joined->setJoinedRows(tables, QStringLiteral("Stay ID"));
    for (Query* q : {engine.get(), joined.get()}) {
        q->setRowOrder(QStringLiteral("Pasture;Season;Tag"));
        q->open();
    }
    ASSERT_TRUE(joined->rowsJoinedHere());
    const auto everyColumn = [](DataSet& q) {
        std::vector<std::vector<QVariant>> out;
        for (int f = 0; f < q.fieldCount(); ++f)
            out.push_back(q.columnValues(f));
        return out;
    };

    // Through the program's own connection. S3 gives its id to a stay of another animal; the
    // animal a1 and the record R4 are their tables' last rows: the next rows take their ids.
    db->execute(QStringLiteral("DELETE FROM \"Stays\" WHERE \"Stay ID\" = 'S3'"));
    db->execute(QStringLiteral("INSERT INTO \"Stays\" (rowid, \"Stay ID\", \"Record ID\", \"Animal ID\", \"Day\", "
                               "\"Days\") VALUES (3, 'S14', 'R2', 'A2', '2004-07-01', 9)"));
    db->execute(QStringLiteral("DELETE FROM \"Animals\" WHERE \"Animal ID\" = 'a1'"));
    db->execute(QStringLiteral("INSERT INTO \"Animals\" VALUES ('A5', 'new', 'M', 99)"));
    db->execute(QStringLiteral("DELETE FROM \"Records\" WHERE \"Record ID\" = 'R4'"));
    db->execute(QStringLiteral("INSERT INTO \"Records\" VALUES ('R5', 'East', 'Spring')"));
    ASSERT_EQ(db->scalar(QStringLiteral("SELECT rowid FROM \"Animals\" WHERE \"Animal ID\" = 'A5'")).toInt(), 5);
    ASSERT_EQ(db->scalar(QStringLiteral("SELECT rowid FROM \"Records\" WHERE \"Record ID\" = 'R5'")).toInt(), 5);
    EXPECT_EQ(everyColumn(*joined), everyColumn(*engine));
    EXPECT_EQ(rows(*joined), rows(*engine));

    // Through another connection, which the program is not told of: S1 gives its id to S15.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(QDir(dir.path())
                               .filePath(QString::fromLatin1(Connection::StoreFileNameForConnection()))
                               .toUtf8()
                               .constData(),
                           &other),
              SQLITE_OK);
    EXPECT_EQ(sqlite3_exec(other,
                           "DELETE FROM \"Stays\" WHERE \"Stay ID\" = 'S1'; INSERT INTO \"Stays\" (rowid, \"Stay ID\", "
                           "\"Record ID\", \"Animal ID\", \"Day\", \"Days\") VALUES (1, 'S15', 'R1', 'A1', "
                           "'2004-08-01', 77)",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(other);
    const std::vector<QVariant> ids = joined->columnValues(joined->fieldByName(QStringLiteral("Stay ID")).index());
    const std::vector<QVariant> days = joined->columnValues(joined->fieldByName(QStringLiteral("Days")).index());
    const std::vector<QVariant> day = joined->columnValues(joined->fieldByName(QStringLiteral("Day")).index());
    ASSERT_EQ(ids.size(), days.size());
    for (size_t r = 0; r < ids.size(); ++r) {
        SCOPED_TRACE(ids[r].toString().toStdString());
        EXPECT_NE(days[r], QVariant(77.0));
        if (ids[r].toString() == QLatin1String("S1")) {
            EXPECT_TRUE(days[r].isNull());
            EXPECT_TRUE(day[r].isNull());
        }
    }
    EXPECT_EQ(joined->columnValues(joined->fieldByName(QStringLiteral("Tag")).index()),
              engine->columnValues(engine->fieldByName(QStringLiteral("Tag")).index()))
        << "the other tables' rows are still the rows read";
    // Read one by one, as a grid reads the rows it shows: the same.
    joined->setFiltered(true);
    ASSERT_TRUE(joined->locate(QStringLiteral("Stay ID"), QStringLiteral("S1")));
    EXPECT_TRUE(joined->fieldByName(QStringLiteral("Days")).isNull());
    EXPECT_EQ(joined->fieldByName(QStringLiteral("Sex")).asString(), QStringLiteral("F"));
}

// What the program would join otherwise than the engine is left to the engine: a key held
// as a number, a key compared without case, a statement with a parameter or an expression.
TEST_F(JoinFixture, WhatCannotBeJoinedTheSameWayIsCopiedAsBefore)
{
    db->execute(QStringLiteral("CREATE TABLE \"Untyped\" (\"Record ID\", \"Note\" ALPHA_TEXT(10))"));
    db->execute(QStringLiteral("INSERT INTO \"Untyped\" VALUES (1, 'one'), ('R1', 'text')"));
    db->execute(QStringLiteral("UPDATE \"Stays\" SET \"Record ID\" = 1 WHERE \"Stay ID\" = 'S2'"));
    db->execute(QStringLiteral("CREATE TABLE \"NoCase\" (\"Record ID\" TEXT COLLATE NOCASE, \"Note\" TEXT)"));
    db->execute(QStringLiteral("INSERT INTO \"NoCase\" VALUES ('r1', 'small')"));
    const QString untyped = QStringLiteral("SELECT s.\"Stay ID\", u.\"Note\" FROM \"Stays\" s, \"Untyped\" u WHERE "
                                           "s.\"Record ID\" = u.\"Record ID\"");
    const QString noCase = QStringLiteral("SELECT s.\"Stay ID\", n.\"Note\" FROM \"Stays\" s, \"NoCase\" n WHERE "
                                          "n.\"Record ID\" = s.\"Record ID\"");
    const struct {
        const char* tag;
        QString sql;
        QString joinedTable;
        bool parameter;
    } cases[] = {
        {"a number among the keys", untyped, QStringLiteral("Untyped"), false},
        {"a key without case", noCase, QStringLiteral("NoCase"), false},
        {"a parameter", select() + QStringLiteral(" AND s.\"Day\" > ?"), QString(), true},
        {"an expression", QStringLiteral("SELECT s.\"Stay ID\", s.\"Day\" || 'x' AS x FROM \"Stays\" s"), QString(),
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        auto engine = query(c.sql);
        auto q = query(c.sql);
        QList<JoinedTable> tables = join();
        if (!c.joinedTable.isEmpty())
            tables = {{QStringLiteral("Stays"), {}, {}},
                      {c.joinedTable, QStringLiteral("Record ID"), QStringLiteral("Stays.Record ID")}};
        q->setJoinedRows(tables, {});
        q->setRowOrder(QStringLiteral("Stay ID"));
        engine->setRowOrder(QStringLiteral("Stay ID"));
        if (c.parameter) {
            q->setParams({QStringLiteral("2004-02-01")});
            engine->setParams({QStringLiteral("2004-02-01")});
        }
        engine->open();
        q->open();
        EXPECT_FALSE(q->rowsJoinedHere());
        EXPECT_GT(q->recordCount(), 0);
        EXPECT_EQ(rows(*q), rows(*engine));
    }
}

// A later table read from its indexes, or from its rows where an index does not hold a
// column for every row, gives the rows the engine gives: the same values, the animals of one
// key in the table's order, and texts that begin alike ordered on their later bytes.
TEST_F(JoinFixture, ALaterTableReadFromItsIndexesGivesTheEnginesRows)
{
    db->execute(QStringLiteral(
        "INSERT INTO \"Animals\" VALUES ('A3', 'TAG-0000-B', 'M', 3), ('A2', 'TAG-0000-A', 'F', 4), "
        "('A4', 'TAG-0000', 'F', 5), ('A1', X'54414730303030', 'M', 6), ('A2', 'TAG-0000-\xC3\xA9', 'S', 7), "
        "('A3', 12, 'F', 8)"));
    const struct {
        const char* tag;
        QStringList indexes;
    } cases[] = {
        {"no index: the rows", {}},
        {"every column in an index of its own, in another order than the rows'",
         {QStringLiteral("CREATE INDEX \"ByID\" ON \"Animals\" (\"Animal ID\" COLLATE NOCASE)"),
          QStringLiteral("CREATE INDEX \"ByTag\" ON \"Animals\" (\"Tag\" COLLATE NOCASE)")}},
        {"both columns in one index",
         {QStringLiteral("CREATE INDEX \"Both\" ON \"Animals\" (\"Tag\", \"Animal ID\")")}},
        {"a column only in an index of some rows: the rows",
         {QStringLiteral("CREATE INDEX \"ByID\" ON \"Animals\" (\"Animal ID\")"),
          QStringLiteral("CREATE INDEX \"SomeTags\" ON \"Animals\" (\"Tag\") WHERE \"Sex\" = 'F'")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        for (const char* name : {"ByID", "ByTag", "Both", "SomeTags"})
            db->execute(QStringLiteral("DROP INDEX IF EXISTS \"%1\"").arg(QLatin1String(name)));
        for (const QString& index : c.indexes)
            db->execute(index);
        auto engine = query(
            select() + QStringLiteral(" ORDER BY r.\"Pasture\", r.\"Season\", a.\"Tag\", s.rowid, r.rowid, a.rowid"));
        auto joined = query(select());
        joined->setRowOrder(QStringLiteral("Pasture;Season;Tag"));
        joined->setJoinedRows(join(), QStringLiteral("Day"));
        engine->open();
        joined->open();
        ASSERT_TRUE(joined->rowsJoinedHere());
        EXPECT_EQ(joined->recordCount(), 27);
        EXPECT_EQ(rows(*joined), rows(*engine));
        for (int f = 0; f < joined->fieldCount(); ++f)
            EXPECT_EQ(joined->columnValues(f), engine->columnValues(f)) << f;
    }
}

// Enough pastures, seasons and tags that the order's ranks take several passes of the sort,
// with tags shared by two animals and stays of one animal in one record: ties in the join's
// order, as the engine gives them.
TEST_F(JoinFixture, ALongOrderOfManyValuesIsTheEnginesOrder)
{
    db->execute(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                       "INSERT INTO \"Records\" SELECT 'K' || i, 'P' || ((i * 7) % 40), CASE WHEN i % 3 = 0 THEN NULL "
                       "ELSE 'S' || (i % 3) END FROM n WHERE i <= 90"));
    db->execute(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                               "INSERT INTO \"Animals\" SELECT 'N' || i, 'T' || ((i * 37) % 250), 'F', i FROM n"));
    db->execute(QStringLiteral(
        "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 900) "
        "INSERT INTO \"Stays\" SELECT 'V' || i, 'K' || ((i * 11) % 90 + 1), 'N' || ((i * 13) % 300 + 1), "
        "'2004-01-01', i FROM n"));
    auto engine =
        query(select() + QStringLiteral(" ORDER BY r.\"Pasture\", r.\"Season\", a.\"Tag\", s.rowid, r.rowid, a.rowid"));
    auto joined = query(select());
    joined->setRowOrder(QStringLiteral("Pasture;Season;Tag"));
    joined->setJoinedRows(join(), QStringLiteral("Stay ID"));
    engine->open();
    joined->open();
    ASSERT_TRUE(joined->rowsJoinedHere());
    EXPECT_EQ(joined->recordCount(), 912);
    EXPECT_EQ(rows(*joined), rows(*engine));
}
