// Field types: every type round-trips through the store, with null; values are bound.
#include "tests/platform/tablestore/StoreFixture.h"

#include <QDate>
#include <QDateTime>
#include <QFile>

using namespace Platform::TableStore;

namespace {
// One case for the round-trip test: the field type, its FieldDef size, the value written, and the
// typed value expected after reopening. The cut-to-size cases show that Alpha and Bytes values
// longer than the size come back shortened, for example "Hereford" in an Alpha of 5 reads back as
// "Heref".
struct TypeCase {
    const char* tag;
    FieldType type;
    int size;
    QVariant in;
    // This can differ from the value written when the store converts it: text "1,234.5" comes back
    // as 1234.5, "T" as true, and the integer types are expected back as qint64.
    QVariant expected; // typed value read back
};

// The list is built once in a function-local static on first use and returned by reference, so
// later calls do not copy it.
const QList<TypeCase>& typeCases()
{
    // The Memo case has size 200 but holds 300 characters and is expected back whole, unlike Alpha
    // and Bytes, which are cut to their size.
    static const QList<TypeCase> cases = {
        {"alpha", FieldType::Alpha, 10, QStringLiteral("Angus"), QStringLiteral("Angus")},
        {"alpha cut to size", FieldType::Alpha, 5, QStringLiteral("Hereford"), QStringLiteral("Heref")},
        {"alpha keeps leading zeros", FieldType::Alpha, 15, QStringLiteral("00010000000007"),
         QStringLiteral("00010000000007")},
        {"number", FieldType::Number, 0, 2.375, 2.375},
        {"number from text", FieldType::Number, 0, QStringLiteral("1,234.5"), 1234.5},
        {"money", FieldType::Money, 0, 1999.99, 1999.99},
        {"short", FieldType::Short, 0, 123, qint64(123)},
        {"long integer", FieldType::LongInteger, 0, 2000000000, qint64(2000000000)},
        {"bcd", FieldType::BCD, 0, 0.5, 0.5},
        {"date", FieldType::Date, 0, QDate(2003, 7, 15), QDate(2003, 7, 15)},
        {"date from m/d/yyyy", FieldType::Date, 0, QStringLiteral("7/5/2003"), QDate(2003, 7, 5)},
        {"date from ISO text", FieldType::Date, 0, QStringLiteral("2003-07-15"), QDate(2003, 7, 15)},
        {"time", FieldType::Time, 0, QTime(13, 45, 10), QTime(13, 45, 10)},
        {"timestamp", FieldType::TimeStamp, 0, QDateTime(QDate(2003, 7, 15), QTime(8, 30)),
         QDateTime(QDate(2003, 7, 15), QTime(8, 30))},
        {"memo", FieldType::Memo, 200, QString(300, QLatin1Char('m')), QString(300, QLatin1Char('m'))},
        {"formatted memo", FieldType::FormattedMemo, 0, QStringLiteral("{\\rtf1}"), QStringLiteral("{\\rtf1}")},
        {"graphic", FieldType::Graphic, 0, QByteArray("\x89PNG\0\1", 6), QByteArray("\x89PNG\0\1", 6)},
        {"ole", FieldType::OLE, 0, QByteArray("ole"), QByteArray("ole")},
        {"logical true", FieldType::Logical, 0, true, true},
        {"logical from T", FieldType::Logical, 0, QStringLiteral("T"), true},
        {"logical false", FieldType::Logical, 0, false, false},
        {"auto increment given", FieldType::AutoIncrement, 0, 41, qint64(41)},
        {"binary", FieldType::Binary, 0, QByteArray(1000, '\xff'), QByteArray(1000, '\xff')},
        {"bytes cut to size", FieldType::Bytes, 4, QByteArray("abcdef"), QByteArray("abcd")},
    };
    return cases;
}
} // namespace

// Each case gets its own table with row 1 holding the value and row 2 leaving V unset; the table
// is then reopened and both rows are checked. Row 2 shows that null survives for every type except
// AutoIncrement, which the store fills in.
TEST_F(StoreFixture, EveryFieldTypeRoundTripsWithNull)
{
    for (const TypeCase& c : typeCases()) {
        SCOPED_TRACE(c.tag);
        // Spaces in the tag become underscores, so "alpha cut to size" gives a table named
        // T_alpha_cut_to_size, a distinct table per case.
        const QString name =
            QStringLiteral("T_%1").arg(QString::fromLatin1(c.tag).replace(QLatin1Char(' '), QLatin1Char('_')));
        TableDef def;
        def.name = name + QStringLiteral(".db");
        def.fields = {FieldDef(QStringLiteral("ID"), FieldType::LongInteger),
                      FieldDef(QStringLiteral("V"), c.type, c.size)};
        def.indexes = {IndexDef::primaryKey({QStringLiteral("ID")})};
        db->createTable(def);

        auto t = table(def.name);
        t->open();
        // The field type is checked as the opened table reports it, before anything is written. A
        // type mapped to another one when the table is created fails here rather than later in the
        // value comparison.
        EXPECT_EQ(t->fieldByName(QStringLiteral("V")).type(), c.type);
        t->append();
        t->setValue(QStringLiteral("ID"), 1);
        t->setValue(QStringLiteral("V"), c.in);
        t->post();
        t->append();
        t->setValue(QStringLiteral("ID"), 2); // V left null
        t->post();
        t->close();

        t->open(); // read back from the store, not from the buffer
        ASSERT_TRUE(t->locate(QStringLiteral("ID"), 1));
        // The QVariant comparison is exact, so the type read back matters as well as the value: a
        // Date field must give a QDate, and a Short must give a qint64.
        EXPECT_EQ(t->fieldByName(QStringLiteral("V")).value(), c.expected);
        EXPECT_FALSE(t->fieldByName(QStringLiteral("V")).isNull());
        ASSERT_TRUE(t->locate(QStringLiteral("ID"), 2));
        // An AutoIncrement field left null does not stay null. Row 1 was given 41, and row 2 is
        // expected to get 42, the next number after the highest one in the table. The continue
        // skips the null checks that hold for every other type.
        if (c.type == FieldType::AutoIncrement) {
            EXPECT_EQ(t->fieldByName(QStringLiteral("V")).asInteger(), 42); // numbered by the store
            continue;
        }
        // Both checks are needed: isNull tests the field's own flag, and the invalid QVariant
        // shows that value() returns no typed empty value such as an empty string or zero.
        EXPECT_TRUE(t->fieldByName(QStringLiteral("V")).isNull());
        EXPECT_FALSE(t->fieldByName(QStringLiteral("V")).value().isValid());
    }
}

// This test reads the raw stored columns with SQL rather than through the field API. It checks
// that dates are stored as ISO text, empty text as NULL, and AutoIncrement numbers start from 1.
// It also checks that asString shows the date as m/d/yyyy without padding.
TEST_F(StoreFixture, StoredFormsFollowTheConventions)
{
    TableDef def;
    def.name = QStringLiteral("Forms.db");
    def.fields = {FieldDef(QStringLiteral("D"), FieldType::Date), FieldDef(QStringLiteral("S"), FieldType::Alpha, 5),
                  FieldDef(QStringLiteral("F"), FieldType::Logical),
                  FieldDef(QStringLiteral("N"), FieldType::AutoIncrement)};
    db->createTable(def);
    auto t = table(def.name);
    t->open();
    // Two identical rows are posted; no key is defined, so both are accepted, and the counts then
    // show that the null rule holds per row and that N advances.
    for (int i = 0; i < 2; ++i) {
        t->append();
        t->setValue(QStringLiteral("D"), QDate(2003, 7, 15));
        t->setValue(QStringLiteral("S"), QString()); // empty text is kept as null
        t->setValue(QStringLiteral("F"), true);
        t->post();
    }
    // The quoted SQL table name is def.name without its ".db" extension.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(\"D\") FROM \"Forms\"")).toString(), QStringLiteral("2003-07-15"));
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"Forms\" WHERE \"S\" IS NULL")).toInt(), 2);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT max(\"N\") FROM \"Forms\"")).toInt(), 2); // numbered 1, 2
    EXPECT_EQ(t->fieldByName(QStringLiteral("D")).asString(), QStringLiteral("7/15/2003"));
}

// Each bad value must throw at setValue, before post. The open insert is then cancelled, and the
// count of zero shows that no refused value reached the store.
TEST_F(StoreFixture, InvalidValuesAreRefused)
{
    TableDef def;
    def.name = QStringLiteral("Checks.db");
    def.fields = {FieldDef(QStringLiteral("D"), FieldType::Date), FieldDef(QStringLiteral("N"), FieldType::Number),
                  FieldDef(QStringLiteral("S"), FieldType::Short)};
    db->createTable(def);
    auto t = table(def.name);
    t->open();
    t->append();
    struct Bad {
        const char* field;
        QVariant value;
    };
    // The first text has the m/d/yyyy form but names a day that does not exist, so the form alone
    // is not enough. "12kg" is refused rather than cut to 12, and 70000 is refused for a Short
    // field.
    const Bad bad[] = {{"D", QStringLiteral("2/30/2003")},
                       {"D", QStringLiteral("not a date")},
                       {"N", QStringLiteral("12kg")},
                       {"S", 70000}};
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.field);
        EXPECT_THROW(t->setValue(QString::fromLatin1(b.field), b.value), ValidationError);
    }
    t->cancel();
    EXPECT_EQ(t->recordCount(), 0);
}

// minValue, maxValue, defaultValue and picture are saved with the table definition and come back
// from tableDef. The checks run at post, not at setValue, as the three refused posts show.
TEST_F(StoreFixture, ValidityChecksKeptWithTheTable)
{
    TableDef def;
    def.name = QStringLiteral("Valid.db");
    FieldDef w(QStringLiteral("Weight"), FieldType::Number);
    w.minValue = QStringLiteral("0");
    w.maxValue = QStringLiteral("3000");
    FieldDef u(QStringLiteral("Units"), FieldType::Alpha, 3);
    u.defaultValue = QStringLiteral("lb");
    u.picture = QStringLiteral("{lb,kg}");
    // The fourth argument makes Tag required. The test reads it from back.fields[0] because the
    // fields keep the order given in def.fields.
    FieldDef tag(QStringLiteral("Tag"), FieldType::Alpha, 10, true);
    def.fields = {tag, w, u};
    db->createTable(def);

    // The name is asked for in lower case and without ".db", yet the definition is found.
    const TableDef back = db->tableDef(QStringLiteral("valid"));
    EXPECT_TRUE(back.fields[0].required);
    EXPECT_EQ(back.fields[1].maxValue, QStringLiteral("3000"));
    EXPECT_EQ(back.fields[2].defaultValue, QStringLiteral("lb"));
    EXPECT_EQ(back.fields[2].picture, QStringLiteral("{lb,kg}"));

    auto t = table(def.name);
    t->open();
    t->append();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Units")).asString(), QStringLiteral("lb")); // default applied
    // Each refused post leaves the record in insert, so the next setValue can correct it and post
    // again.
    EXPECT_THROW(t->post(), ValidationError);                                            // Tag required
    t->setValue(QStringLiteral("Tag"), QStringLiteral("A1"));
    t->setValue(QStringLiteral("Weight"), 3500);
    EXPECT_THROW(t->post(), ValidationError); // above max
    t->setValue(QStringLiteral("Weight"), 800);
    t->setValue(QStringLiteral("Units"), QStringLiteral("oz"));
    EXPECT_THROW(t->post(), ValidationError); // picture
    // "KG" passes the {lb,kg} picture, so the picture's alternatives are matched without regard to
    // case.
    t->setValue(QStringLiteral("Units"), QStringLiteral("KG"));
    t->post();
    EXPECT_EQ(t->recordCount(), 1);
}

// The value holds a single quote, double quotes and a semicolon. It must come back unchanged
// through locate, a filter and a bound parameter, and the table must still exist at the end.
TEST_F(StoreFixture, QuotesAreBoundNeverPasted)
{
    db->createTable(animalsDef());
    const QString nasty = QStringLiteral("O'Brien \"1\"; DROP");
    addAnimal(QStringLiteral("00010000000001"), nasty);
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    EXPECT_TRUE(t->locate(QStringLiteral("Tag No"), nasty));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Tag No")).asString(), nasty);
    // In the filter language a single quote inside a single-quoted literal is doubled, so this
    // literal equals nasty exactly.
    t->setFilter(QStringLiteral("[Tag No] = 'O''Brien \"1\"; DROP'"));
    t->setFiltered(true);
    EXPECT_EQ(t->recordCount(), 1);
    // The ? placeholder is filled from setParams, so the value is bound rather than pasted into
    // the SQL text.
    Query q(db->name(), QStringLiteral("SELECT count(*) AS N FROM \"LivestockData\" WHERE \"Tag No\" = ?"));
    q.setSession(&session);
    q.setParams({nasty});
    q.open();
    EXPECT_EQ(q.fieldByName(QStringLiteral("N")).asInteger(), 1);
    EXPECT_TRUE(db->hasTable(QStringLiteral("LivestockData")));
}

// DuplicateKeyError must carry kind DuplicateKey and name the table file. The refused record keeps
// its entries, so changing only the key lets it post.
TEST_F(StoreFixture, RepeatedPrimaryKeyIsADistinctFailure)
{
    db->createTable(animalsDef());
    addAnimal(QStringLiteral("00010000000001"), QStringLiteral("A1"));
    auto t = table(QStringLiteral("LivestockData.DB"));
    t->open();
    t->append();
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000001"));
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("A2"));
    try {
        t->post();
        FAIL() << "a repeated key was posted";
    } catch (const DuplicateKeyError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::DuplicateKey);
        EXPECT_TRUE(e.message().contains(QStringLiteral("LivestockData.DB"))) << e.what();
    }
    EXPECT_EQ(t->state(), DataSet::State::Insert); // the user's entries are still there
    t->setValue(QStringLiteral("Animal ID"), QStringLiteral("00010000000002"));
    t->post();
    EXPECT_EQ(t->recordCount(), 2);
    // A missing key is refused too, and not as a duplicate.
    t->append();
    t->setValue(QStringLiteral("Tag No"), QStringLiteral("A3"));
    try {
        t->post();
        FAIL() << "a record without key was posted";
    } catch (const DuplicateKeyError&) {
        FAIL() << "a missing key is not a duplicate";
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::Validation);
    }
}

TEST_F(StoreFixture, DisplayFormats)
{
    struct Case {
        const char* tag;
        double value;
        const char* pattern;
        const char* expected;
    };
    // In these patterns 0 is a digit that is always shown and # one shown only when needed, so
    // "0.00##" keeps two to four decimals: 12.5 gives "$12.50", and 12.12345 rounds to "$12.1235".
    // 1.115 is not exact as a double, yet "1.12" is expected, so rounding works on the decimal
    // value.
    const Case cases[] = {
        {"currency with optional decimals", 12.5, "$###0.00##", "$12.50"},
        {"four decimals kept", 12.12345, "$###0.00##", "$12.1235"},
        {"thousands", 1234567.891, "#,##0.00", "1,234,567.89"},
        {"half away from zero on the decimal value", 1.115, "0.00", "1.12"},
        {"negative", -3.5, "#,##0.00", "-3.50"},
        {"one required decimal", 2, "###0.0###", "2.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(formatNumber(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected));
    }
    // Without a pattern, formatDate gives m/d/yyyy without padding, while "mm/dd/yyyy" pads the
    // month and day to two digits.
    EXPECT_EQ(formatDate(QDate(2003, 7, 5)), QStringLiteral("7/5/2003"));
    EXPECT_EQ(formatDate(QDate(2003, 7, 5), QStringLiteral("mm/dd/yyyy")), QStringLiteral("07/05/2003"));
}

// Each wrong place must raise a StoreError whose kind names the cause: a missing table, a missing
// folder, a file that is not a database, or an unknown database name.
TEST_F(StoreFixture, BadPlacesGiveClearErrors)
{
    // Missing table
    auto t = table(QStringLiteral("Nowhere.DB"));
    try {
        t->open();
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::MissingTable);
        EXPECT_TRUE(e.message().contains(QStringLiteral("Nowhere.DB")));
    }
    // A failed open leaves the table inactive.
    EXPECT_FALSE(t->isActive());

    // Missing folder
    Database& gone = session.addDatabase(QStringLiteral("Gone"), dir.path() + QStringLiteral("/no/such/folder"));
    // The missing folder is noticed at open, not when addDatabase registers it.
    try {
        gone.open();
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::MissingFolder);
    }

    // A store file that is not a database
    QTemporaryDir other;
    // 4096 bytes of 'x' under the store's file name make a file that exists but is no database.
    // The error is expected at the first use, tables(), not at addDatabase.
    QFile f(other.filePath(QStringLiteral("Tables.sqlite")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(4096, 'x'));
    f.close();
    Database& junk = session.addDatabase(QStringLiteral("Junk"), other.path());
    try {
        junk.tables();
        FAIL();
    } catch (const StoreError& e) {
        EXPECT_EQ(e.kind(), StoreError::Kind::NotADatabase) << e.what();
    }

    // Unknown database name
    Table u(QStringLiteral("VRK_Unknown"), QStringLiteral("X.db"));
    // This database name was never added to the session, so open fails; any StoreError is enough
    // here.
    u.setSession(&session);
    EXPECT_THROW(u.open(), StoreError);
}
