/*
 * Tests the store beneath the datasets: creating a table and finding it by name, iterating in a
 * secondary index, a parameterised Query, typed Statement binds against bindAll, and whole-column
 * reads against row-by-row reads. Each test writes its data one way (addAnimal, Statement or
 * db->execute), reads it back another way and expects the two to agree.
 */
#include "tests/platform/tablestore/StoreFixture.h"

using namespace Platform::TableStore;

TEST_F(StoreFixture, CreateAppendIterateAndQuery)
{
    db->createTable(animalsDef());
    // Lookup by name ignores case and accepts the ".DB" suffix, while tables() lists the name
    // without the suffix.
    EXPECT_TRUE(db->hasTable(QStringLiteral("livestockdata.db")));
    EXPECT_EQ(db->tables(), QStringList{QStringLiteral("LivestockData")});
    addAnimal(QStringLiteral("00010000000002"), QStringLiteral("B2"));
    addAnimal(QStringLiteral("00010000000001"), QStringLiteral("a1"));

    auto t = table(QStringLiteral("LivestockData.DB"));
    // SI_TagNo ignores case, so "a1" is expected before "B2", although "B2" was added first.
    t->setIndexName(QStringLiteral("SI_TagNo"));
    t->open();
    QStringList tags;
    for (t->first(); !t->eof(); t->next())
        tags << t->fieldByName(QStringLiteral("Tag No")).asString();
    EXPECT_EQ(tags, (QStringList{QStringLiteral("a1"), QStringLiteral("B2")}));

    // The SQL names the table without its ".DB" suffix. The parameter appears as :id here and is
    // bound below by the bare name "id".
    Query q(db->name(), QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Animal ID\" = :id"));
    q.setSession(&session);
    q.setParam(QStringLiteral("id"), QStringLiteral("00010000000002"));
    q.open();
    ASSERT_EQ(q.recordCount(), 1);
    EXPECT_EQ(q.fieldByName(QStringLiteral("Tag No")).asString(), QStringLiteral("B2"));
    // A column taken straight from a table reports the field type it was declared with.
    EXPECT_EQ(q.fieldByName(QStringLiteral("Tag No")).type(), FieldType::Alpha);
}

// Typed binds store what bind() stores for the same values: empty text is NULL, text
// outside ASCII arrives whole, and a position the statement lacks is refused.
TEST_F(StoreFixture, TypedBindsStoreWhatVariantBindsStore)
{
    // "T" and "N" have no declared type, so SQLite stores each bound value in its own storage
    // class, and typeof() reports which one arrived.
    db->execute(QStringLiteral("CREATE TABLE \"Binds\" (\"How\" TEXT, \"T\", \"N\")"));
    const QString insert = QStringLiteral("INSERT INTO \"Binds\" VALUES (?, ?, ?)");
    const QStringList texts = {QString(), QStringLiteral(""), QStringLiteral("B12"),
                               QStringLiteral("Café, Ñandú \u00e9t\u00e9"), QStringLiteral("tag \U0001F402 7")};
    // 9000000000 does not fit in 32 bits, so the integer bind has to carry all 64.
    const qint64 numbers[] = {0, -3, 9000000000LL};
    for (const QString& text : texts)
        for (const qint64 n : numbers) {
            Statement typed(*db, insert);
            typed.bindText(1, u"typed").bindText(2, text).bindInteger(3, n);
            typed.execute();
            Statement variant(*db, insert);
            variant.bindAll({QStringLiteral("variant"), text, n});
            variant.execute();
        }
    // IS treats two NULLs as equal, so a pair whose text was bound as NULL both ways still yields
    // 1.
    Statement read(*db, QStringLiteral("SELECT a.\"T\" IS b.\"T\", a.\"N\" IS b.\"N\", typeof(a.\"T\"), a.\"T\" "
                                       "FROM \"Binds\" a JOIN \"Binds\" b ON b.rowid = a.rowid + 1 "
                                       "WHERE a.\"How\" = 'typed' ORDER BY a.rowid"));
    int rows = 0;
    for (; read.step(); ++rows) {
        // Rows come back in rowid order, three numbers for each text, so rows / 3 selects the
        // text: row 7 gives 7 / 3 = 2, which is "B12".
        const QString& text = texts[rows / 3];
        EXPECT_EQ(read.integer(0), 1) << text.toStdString();
        EXPECT_EQ(read.integer(1), 1) << text.toStdString();
        // Both the null QString and the empty "" are expected to be stored as NULL; every other
        // text is expected as SQLite text.
        EXPECT_EQ(read.text(2), text.isEmpty() ? QStringLiteral("null") : QStringLiteral("text"));
        EXPECT_EQ(read.text(3), text);
    }
    // 5 texts times 3 numbers gives 15 joined rows.
    EXPECT_EQ(rows, int(texts.size()) * 3);

    Statement two(*db, QStringLiteral("SELECT ?, ?"));
    // Parameter positions start at 1 and this statement has two, so both position 3 and position 0
    // throw.
    EXPECT_THROW(two.bindText(3, u"x"), StoreError);
    EXPECT_THROW(two.bindInteger(0, 1), StoreError);
}

// A whole column read at once gives each row the value read alone, also where texts come
// back again rows apart, where a text is empty, and past the number of texts a column keeps
// (every tag is different there).
TEST_F(StoreFixture, ColumnsReadAtOnceGiveEveryRowItsOwnValue)
{
    db->execute(QStringLiteral(
        "CREATE TABLE \"Stays\" (\"Pasture\" ALPHA_TEXT(40), \"Moved\" DATE_TEXT, \"Tag\" ALPHA_TEXT(30))"));
    {
        // The 6000 inserts share one transaction, which is ended explicitly by commit().
        Transaction tr(*db);
        Statement insert(*db, QStringLiteral("INSERT INTO \"Stays\" VALUES (?, ?, ?)"));
        const QStringList pastures = {QStringLiteral("North"), QStringLiteral("South"), QString()};
        for (int i = 0; i < 6000; ++i) {
            // reset() lets the single prepared statement be bound and run again for the next row.
            insert.reset();
            // Pasture cycles North, South, null with i % 3; the date repeats every 7 rows from
            // 2004-01-01; every tag is distinct.
            insert.bindText(1, pastures[i % 3])
                .bindText(2, QDate(2004, 1, 1).addDays(i % 7).toString(Qt::ISODate))
                .bindText(3, QStringLiteral("T%1").arg(i));
            insert.execute();
        }
        tr.commit();
    }
    // Every fifth rowid gets an empty text instead of its pasture, so the column mixes null, empty
    // and repeated texts.
    db->execute(QStringLiteral("UPDATE \"Stays\" SET \"Pasture\" = '' WHERE rowid % 5 = 0"));
    Query q(db->name(), QStringLiteral("SELECT \"Pasture\", \"Moved\", \"Tag\" FROM \"Stays\""));
    q.setSession(&session);
    q.open();
    ASSERT_EQ(q.recordCount(), 6000);
    const std::vector<int> fields = {0, 1, 2};
    // The result holds one vector per requested field, in request order, and each vector is
    // indexed by row.
    const auto atOnce = q.columnValues(fields);
    for (int r = 0; r < q.recordCount(); ++r)
        for (size_t i = 0; i < fields.size(); ++i)
            ASSERT_EQ(atOnce[i][size_t(r)], q.valueAt(r, fields[i])) << "row " << r << ", column " << i;
    // Row 7 was written with i = 7: 7 % 3 = 1 gives "South", and rowid 8 is not a multiple of 5.
    EXPECT_EQ(atOnce[0][7].toString(), QStringLiteral("South"));
    // Row 4 (rowid 5) was cleared by the UPDATE, so it reads as empty even though i = 4 had given
    // "South".
    EXPECT_EQ(atOnce[0][4].toString(), QString());
    // Row 9: 9 % 7 = 2 days after 2004-01-01 is 2004-01-03.
    EXPECT_EQ(atOnce[1][9].toDate(), QDate(2004, 1, 3));
    // The last row was written with i = 5999.
    EXPECT_EQ(atOnce[2][5999].toString(), QStringLiteral("T5999"));
}
