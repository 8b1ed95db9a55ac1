// Filter texts and field values a user (or a pasted file) may throw at the store: deep or
// endless filters are refused or run quickly, quoted values are literal, values that are
// no date or number are refused naming the field, and text is cut and compared on whole
// characters.
#include "tests/platform/tablestore/StoreFixture.h"

#include "platform/tablestore/BoundedRead.h"
#include "platform/tablestore/InterruptWatch.h"

using namespace Platform::TableStore;

namespace {
// U+10400 and U+10428, an upper- and lower-case letter outside the 16-bit range.
const QString Upper = QString::fromUcs4(U"\U00010400");
// Each of these letters is a single character but two UTF-16 code units, so a cut or comparison
// done on QChar units could split it.
const QString Lower = QString::fromUcs4(U"\U00010428");

// Walks the data set from first to eof and collects the ID of each row, so with a filter on it
// lists exactly the rows the filter shows, in cursor order.
QStringList ids(DataSet& ds)
{
    QStringList out;
    for (ds.first(); !ds.eof(); ds.next())
        out << ds.fieldByName(QStringLiteral("ID")).asString();
    return out;
}

// Joins the given number of copies of part with the separator. The separator is empty by default,
// so repeated("(", 32) gives 32 open parentheses in a row.
QString repeated(const QString& part, int times, const QString& separator = {})
{
    QStringList parts;
    for (int i = 0; i < times; ++i)
        parts << part;
    return parts.join(separator);
}
} // namespace

// Every test starts from six rows: Tag No values that differ only in pattern characters, and names
// that differ only in case, including names that start with the two letters above.
class HostileInput : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        TableDef def;
        def.name = QStringLiteral("Input.db");
        // Tag No is an Alpha of 5. The FieldValues case "abcd" + Upper is six code units, and
        // "abcd" is expected back, so the whole letter is dropped rather than half of it; "abc" +
        // Upper is exactly five units and fits.
        def.fields = {FieldDef(QStringLiteral("ID"), FieldType::Alpha, 2),
                      FieldDef(QStringLiteral("Tag No"), FieldType::Alpha, 5),
                      FieldDef(QStringLiteral("Name"), FieldType::Alpha, 30),
                      FieldDef(QStringLiteral("Weight"), FieldType::Number),
                      FieldDef(QStringLiteral("Count"), FieldType::LongInteger),
                      FieldDef(QStringLiteral("Born"), FieldType::Date),
                      FieldDef(QStringLiteral("Entered"), FieldType::TimeStamp)};
        def.indexes = {IndexDef::primaryKey({QStringLiteral("ID")})};
        db->createTable(def);
        t = table(def.name);
        t->open();
        // Rows 5 and 6 get an empty Tag No, which the store keeps as null, so the "= null" filters
        // pick exactly these two rows and the "<> null" filters pick the other four.
        const QStringList rows[] = {{"1", "50%", QStringLiteral("Émile")},
                                    {"2", "50x", QStringLiteral("émilie")},
                                    {"3", "A*", "x"},
                                    {"4", "AB", "y"},
                                    {"5", "", Upper + "bc"},
                                    {"6", "", Lower + "bd"}};
        for (const QStringList& r : rows) {
            t->append();
            t->setValue(QStringLiteral("ID"), r[0]);
            t->setValue(QStringLiteral("Tag No"), r[1]);
            t->setValue(QStringLiteral("Name"), r[2]);
            t->post();
        }
    }

    // The table is opened in SetUp and left open for the test, which moves it with locate or
    // first.
    std::unique_ptr<Table> t;
};

// Each case either lists the IDs that must be shown or must be refused with a message containing
// the given text. A refusal must also stay under 1000 characters, so a filter of 100,000 parts is
// not quoted back.
TEST_F(HostileInput, FilterTexts)
{
    // 32 opening parentheses, the comparison, then 32 closing ones: the deepest nesting still
    // taken. Wrapping it once more makes 33 and is refused.
    const QString deepest = repeated("(", 32) + "[Tag No] = 'AB'" + repeated(")", 32);
    struct Case {
        const char* tag;
        QString filter;
        QStringList ids;        // the rows shown
        const char* error = ""; // or a part of the refusal
    };
    // Double quotes make % and * literal, while single quotes keep them as patterns, so '50%'
    // matches both "50%" and "50x". A backslash in like escapes the %. Rows 5 and 6 are null and
    // do not pass <> "50%". Forty nots count as nesting and are refused. 100,001 null comparisons
    // joined by or or and are taken, but 100,001 'AB' literals exceed the value limit.
    const QList<Case> cases = {
        {"double quotes are literal with %", "[Tag No] = \"50%\"", {"1"}},
        {"double quotes are literal with *", "[Tag No] = \"A*\"", {"3"}},
        {"literal in a negation", "[Tag No] <> \"50%\"", {"2", "3", "4"}},
        {"single quotes keep the pattern", "[Tag No] = '50%'", {"1", "2"}},
        {"single quotes keep the * pattern", "[Tag No] = 'A*'", {"3", "4"}},
        {"like takes a backslash escape", "[Tag No] like '50\\%'", {"1"}},
        {"32 levels of parentheses", deepest, {"4"}},
        {"33 levels refused", "(" + deepest + ")", {}, "nests deeper than 32 levels"},
        {"too many not", repeated("not ", 40) + "[Tag No] = 'AB'", {}, "nests deeper than 32 levels"},
        {"100,000 open parentheses", repeated("(", 100000), {}, "nests deeper than 32 levels"},
        {"100,000 or", repeated("[Tag No] = null", 100001, " or "), {"5", "6"}},
        {"100,000 and", repeated("[Tag No] <> null", 100001, " and "), {"1", "2", "3", "4"}},
        {"too many values", repeated("[Tag No] = 'AB'", 100001, " or "), {}, "more than 30000 values"},
        {"a date with trailing text", "[Born] = '7/15/2003 junk'", {}, "is not a valid date"},
        {"a year above 9999", "[Born] = '1/1/10000'", {}, "is not a valid date"},
        {"a decimal comma", "[Weight] = '1,5'", {}, "is not a valid number"},
        {"a fraction of a whole number", "[Count] = '1.5'", {}, "is not a valid whole number"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Filtering is switched off and case sensitivity reset before each case, so neither an
        // earlier case nor a refused filter carries over.
        t->setFiltered(false);
        t->setFilterCaseInsensitive(false);
        // An empty error text marks a case that must succeed; the default "" lets those cases
        // leave the member out.
        if (*c.error) {
            // The refusal may come from setFilter or from switching filtering on; either one
            // throwing passes.
            try {
                t->setFilter(c.filter);
                t->setFiltered(true);
                ADD_FAILURE() << "the filter was taken";
            } catch (const StoreError& e) {
                EXPECT_TRUE(e.message().contains(QLatin1String(c.error))) << e.message().toStdString();
                EXPECT_LT(e.message().size(), 1000) << "the message quotes the whole filter";
            }
            continue;
        }
        t->setFilter(c.filter);
        t->setFiltered(true);
        EXPECT_EQ(ids(*t), c.ids);
    }
}

// Each case edits row 4 and sets one field. A refusal must be a ValidationError whose message
// names the field in double quotes, and an accepted value is checked in its raw stored form with
// SQL.
TEST_F(HostileInput, FieldValues)
{
    struct Case {
        const char* tag;
        const char* field;
        QVariant value;
        QVariant stored; // invalid: refused with a message naming the field
    };
    // An m/d/yyyy date and the ISO text of the same day both store that ISO text, and a time of
    // day after an ISO date is dropped. "$1,234.5" is taken as 1234.5, but "1,5" is refused. "2.0"
    // stores 2 in a LongInteger, while typed "1.5" is refused and a computed 1.5 is rounded to 2.
    const QList<Case> cases = {
        {"a year above 9999 typed", "Born", "1/1/10000", {}},
        {"a year above 9999 given", "Born", QDate(10000, 1, 1), {}},
        {"a timestamp above 9999", "Entered", QDateTime(QDate(10000, 1, 1), QTime(0, 0)), {}},
        {"a date with trailing text", "Born", "7/15/2003 junk", {}},
        {"an ISO date with trailing text", "Born", "2003-07-15xyz", {}},
        {"a date", "Born", "7/15/2003", "2003-07-15"},
        {"an ISO date", "Born", "2003-07-15", "2003-07-15"},
        {"an ISO date that is no day", "Born", "2003-02-30", {}},
        {"an ISO date of year 0", "Born", "0000-01-01", {}},
        {"an ISO date with a sign in it", "Born", "2003-+7-15", {}},
        {"a date with its time of day", "Born", "2003-07-15T10:30:00", "2003-07-15"},
        {"a decimal comma", "Weight", "1,5", {}},
        {"commas in the wrong places", "Weight", "12,34,5", {}},
        {"thousands", "Weight", "$1,234.5", 1234.5},
        {"a fraction in a whole number", "Count", "1.5", {}},
        {"a whole number", "Count", "2.0", qint64(2)},
        {"a computed fraction is rounded", "Count", 1.5, qint64(2)},
        {"a cut never splits a character", "Tag No", "abcd" + Upper, "abcd"},
        {"a whole character that fits", "Tag No", "abc" + Upper, "abc" + Upper},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(t->locate(QStringLiteral("ID"), QStringLiteral("4")));
        t->edit();
        const QString field = QString::fromLatin1(c.field);
        if (!c.stored.isValid()) {
            try {
                t->setValue(field, c.value);
                ADD_FAILURE() << "the value was taken";
            } catch (const ValidationError& e) {
                EXPECT_TRUE(e.message().contains("\"" + field + "\"")) << e.message().toStdString();
            }
            // Cancel drops the refused edit, so the next case finds row 4 unchanged.
            t->cancel();
            continue;
        }
        t->setValue(field, c.value);
        t->post();
        // The field name comes from the fixed case list and is pasted in as a quoted identifier;
        // the stored date is compared as the text held in the column.
        EXPECT_EQ(db->scalar(QStringLiteral("SELECT \"%1\" FROM \"Input\" WHERE \"ID\" = '4'").arg(field)), c.stored);
    }
}

// Each case starts on row 3 and locates by Name. On a miss the cursor must stay on row 3, and on a
// hit it must move to the expected row.
TEST_F(HostileInput, LocateOnWholeCharacters)
{
    struct Case {
        const char* tag;
        QString value;
        LocateOption options;
        const char* found; // nullptr: not found
    };
    const LocateOption prefixNoCase = LocateOption::PartialKey | LocateOption::CaseInsensitive;
    // Without case, the letters beyond 16 bits must fold: Upper + "B" finds row 5's Lower-free
    // Upper + "bc", and "ÉMILIE" finds "émilie". With case, Lower + "bc" misses both rows. "ÉMI"
    // fits rows 1 and 2 alike, and row 1 is expected.
    const QList<Case> cases = {
        {"prefix without case, upper for lower", Upper + "B", prefixNoCase, "5"},
        {"prefix without case, lower for upper", Lower + "BD", prefixNoCase, "6"},
        {"prefix with case", Lower + "b", LocateOption::PartialKey, "6"},
        {"prefix with case misses the other case", Lower + "bc", LocateOption::PartialKey, nullptr},
        {"whole value without case", QStringLiteral("ÉMILIE"), LocateOption::CaseInsensitive, "2"},
        {"accented prefix without case", QStringLiteral("ÉMI"), prefixNoCase, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(t->locate(QStringLiteral("ID"), QStringLiteral("3")));
        EXPECT_EQ(t->locate(QStringLiteral("Name"), c.value, c.options), c.found != nullptr);
        // A null found means not found and maps to "3", the row the cursor started from.
        EXPECT_EQ(t->fieldByName(QStringLiteral("ID")).asString(), QString::fromLatin1(c.found ? c.found : "3"));
    }
}

// Every connection: a misspelt column in double quotes is an error, not a text, and a
// store file cannot run untrusted code from its schema or have its schema written.
TEST_F(HostileInput, EngineGuardsOnEveryConnection)
{
    // "Tag Number" is no column, so the engine must not fall back to reading the double-quoted
    // name as a string literal, which would just count zero rows.
    EXPECT_THROW(db->scalar(QStringLiteral("SELECT count(*) FROM \"Input\" WHERE \"Tag Number\" = 'AB'")), StoreError);
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA trusted_schema")).toInt(), 0);
    db->execute(QStringLiteral("PRAGMA writable_schema=ON"));
    // writable_schema was switched on, yet this write to sqlite_master is still refused, and the
    // count of six rows shows the table is intact.
    EXPECT_THROW(db->execute(QStringLiteral("UPDATE sqlite_master SET sql = 'x' WHERE name = 'Input'")), StoreError);
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT count(*) FROM \"Input\"")).toInt(), 6);
}

// A statement a user wrote (a report's query) may only read: whatever it tries, it is
// refused before it runs and the store is as it was; a plain SELECT, also with joins,
// sub-queries and trailing blanks or comments, runs.
TEST_F(StoreFixture, ReadOnlyStatementsRefuseEveryChange)
{
    // Each refused statement must throw from step(). The checks that follow show that no row,
    // table, file or journal mode changed. Each allowed statement must step through exactly the
    // two rows added here.
    db->createTable(animalsDef());
    addAnimal(QStringLiteral("1"), QStringLiteral("A1"));
    addAnimal(QStringLiteral("2"), QStringLiteral("A2"));
    QTemporaryDir other;
    ASSERT_TRUE(other.isValid());
    const QString otherFile = QDir(other.path()).filePath(QStringLiteral("x.sqlite"));

    const QString refused[] = {
        QStringLiteral("DELETE FROM \"LivestockData\""),
        QStringLiteral("UPDATE \"LivestockData\" SET \"Sex\" = 'M'"),
        QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\") VALUES ('9')"),
        QStringLiteral("DROP TABLE \"LivestockData\""),
        QStringLiteral("CREATE TABLE t (a)"),
        QStringLiteral("SELECT 1; DELETE FROM \"LivestockData\""),
        QStringLiteral("SELECT * FROM \"LivestockData\"; DROP TABLE \"LivestockData\";"),
        QStringLiteral("WITH x AS (SELECT 1) DELETE FROM \"LivestockData\""),
        QStringLiteral("PRAGMA journal_mode=DELETE"),
        QStringLiteral("PRAGMA writable_schema=ON"),
        QStringLiteral("ATTACH DATABASE '%1' AS other").arg(otherFile),
        QStringLiteral("VACUUM"),
        QStringLiteral("BEGIN"),
        QStringLiteral("SELECT * FROM \"LivestockData\" WHERE \"Sex\" = 'F' RETURNING *"),
        QStringLiteral("REPLACE INTO \"LivestockData\" (\"Animal ID\") VALUES ('1')"),
        QStringLiteral(""),
        // Functions a report does not need: one hands out (and takes) a code address,
        // others read the connection or the engine's build.
        QStringLiteral("SELECT fts3_tokenizer('simple')"),
        QStringLiteral("SELECT hex(fts3_tokenizer('simple'))"),
        QStringLiteral("SELECT load_extension('x')"),
        QStringLiteral("SELECT sqlite_compileoption_used('ENABLE_FTS3')"),
        QStringLiteral("SELECT last_insert_rowid()"),
        QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE changes() = 0"),
        QStringLiteral("SELECT zeroblob(1000000000)"),
    };
    for (const QString& sql : refused) {
        EXPECT_THROW(TS::Statement::readOnly(*db, sql).step(), TS::StoreError) << sql.toStdString();
    }
    EXPECT_EQ(db->rowCount(QStringLiteral("LivestockData")), 2);
    EXPECT_TRUE(db->hasTable(QStringLiteral("LivestockData")));
    // ATTACH creates the file it names, so the file's absence shows that statement never ran.
    EXPECT_FALSE(QFileInfo::exists(otherFile));
    // The journal_mode change was refused, so the connection is still in WAL mode.
    EXPECT_EQ(db->scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));

    // Blanks, a semicolon and a line comment after a single statement are accepted, unlike a
    // second statement.
    const QString allowed[] = {
        QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" ORDER BY \"Tag No\"  ;  -- the tags"),
        QStringLiteral(
            "SELECT a.\"Tag No\" FROM \"LivestockData\" a JOIN \"LivestockData\" b ON a.\"Animal ID\" = b.\"Animal ID\""),
        QStringLiteral(
            "WITH t AS (SELECT * FROM \"LivestockData\") SELECT \"Tag No\" FROM t WHERE \"Tag No\" IN (SELECT \"Tag No\" FROM t)"),
        // What reports compute with: text, numbers, dates, totals and windows.
        QStringLiteral("SELECT upper(substr(\"Tag No\", 1, 1)) || lower(\"Tag No\"), round(abs(-1.25), 1), "
                       "coalesce(\"Sex\", 'none'), strftime('%Y', date('2003-07-15', '+1 day')), "
                       "count(*) OVER (), row_number() OVER (ORDER BY \"Tag No\") FROM \"LivestockData\""),
        QStringLiteral("SELECT \"Tag No\" FROM \"LivestockData\" WHERE \"Tag No\" LIKE 'a%' "
                       "AND (SELECT count(*) FROM \"LivestockData\") = 2 AND typeof(\"Tag No\") = 'text'"),
    };
    for (const QString& sql : allowed) {
        TS::Statement st = TS::Statement::readOnly(*db, sql);
        int rows = 0;
        while (st.step())
            ++rows;
        // A join of the table with itself on Animal ID, the window query and the sub-queries all
        // give one row per animal, so two each.
        EXPECT_EQ(rows, 2) << sql.toStdString();
    }
}

// A statement that runs for ever (a recursive query without end) stops as soon as the
// watch says so, with an error of its own kind; the connection then runs the next one.
TEST_F(StoreFixture, AWatchStopsAStatementThatNeverEnds)
{
    db->createTable(animalsDef());
    addAnimal(QStringLiteral("1"), QStringLiteral("A1"));
    int asked = 0;
    {
        // The watch only lives inside these braces. Its callback counts each call, and on the 50th
        // call ++asked < 50 turns false, which stops the statement.
        TS::InterruptWatch watch(*db, [&asked] { return ++asked < 50; });
        TS::Statement st = TS::Statement::readOnly(
            *db,
            QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c) SELECT count(*) FROM c"));
        try {
            st.step();
            ADD_FAILURE() << "the statement ended by itself";
        } catch (const TS::StoreError& e) {
            EXPECT_EQ(e.kind(), TS::StoreError::Kind::Interrupted) << e.message().toStdString();
        }
    }
    // Exactly 50 calls: the statement stopped on the first false, and the callback was not called
    // again.
    EXPECT_EQ(asked, 50);
    // Without the watch nothing is asked any more.
    EXPECT_EQ(db->rowCount(QStringLiteral("LivestockData")), 1);
    EXPECT_EQ(asked, 50);
}

// A user's query is read with text functions that look at the cancel flag as they go, and a
// printf that refuses sizes past the value limit: they give what the engine's own give,
// whatever their arguments.
TEST_F(StoreFixture, ABoundedReadsTextFunctionsGiveTheEnginesResults)
{
    // Each expression is run by the engine directly and through BoundedRead, and both the quote()
    // and the typeof() results must match. This compares the value and its storage class,
    // including NULL, blob and number arguments.
    db->createTable(animalsDef());
    const QString expressions[] = {
        "instr('banana', 'an')",
        "instr('banana', 'x')",
        "instr('banana', '')",
        "instr('', 'a')",
        "instr(NULL, 'a')",
        "instr('a', NULL)",
        "instr(x'00616263', x'6263')",
        "instr(x'616263', 'c')",
        "instr('abc', x'63')",
        "instr(12345, 34)",
        "instr(1.5, '.')",
        "instr('héllo wörld', 'wö')",
        "instr('ééé', x'a9')",
        "instr('abcabc', 'cab')",
        "replace('banana', 'an', 'AN')",
        "replace('banana', 'a', '')",
        "replace('banana', '', 'x')",
        "replace(12, '', 'x')",
        "replace(1212, 1, 3)",
        "replace('banana', NULL, 'x')",
        "replace(NULL, 'a', 'x')",
        "replace('banana', 'a', NULL)",
        "replace('', 'a', 'x')",
        "replace('aaa', 'aa', 'b')",
        "replace('héllo', 'é', 'e')",
        "replace(x'610062', x'00', 'z')",
        "replace('abc', x'0062', 'z')",
        "replace('ab', 'abc', 'z')",
        "trim('xxhixx', 'x')",
        "ltrim('xxhixx', 'x')",
        "rtrim('xxhixx', 'x')",
        "trim('abcba', 'ab')",
        "trim('hi', '')",
        "trim(NULL, 'x')",
        "trim('x', NULL)",
        "trim(12300, 0)",
        "trim('ééhéé', 'é')",
        "rtrim('aé', 'é')",
        "ltrim(x'616263', 'a')",
        "trim('aaa', 'a')",
        "rtrim('ab' || char(233), char(233))",
        "printf()",
        "printf(NULL, 1)",
        "printf(12, 3)",
        "format('%s-%s', 'a')",
        "printf('%.*c|%c', 3, 'é', 'xyz')",
        "printf('%5%|%n|%lld|%-*d|', 9, -4, 2)",
        "printf('%.3s|%10.4q|%Q|%w', 'abcdef', 'it''s', NULL, 'a\"b')",
        "printf('%x %X %#o %p %r %i %u %+d % d %05d', 255, 255, 8, 16, 2, -3, 4, 5, 6, 7)",
        "printf('%e %E %G %.0f %!.3f %,.2f', 1.5e10, 2.5e-7, 1e-5, 2.5, 1.0, 1234567.891)",
        "printf('%.*c', 9999, 'a') = printf('%.9999c', 'a')",
    };
    for (const QString& e : expressions) {
        // quote gives a text form of any value, so a single string comparison covers text,
        // numbers, blobs and NULL.
        const QString sql = QStringLiteral("SELECT quote(%1), typeof(%1)").arg(e);
        Statement engine(*db, sql);
        ASSERT_TRUE(engine.step()) << e.toStdString();
        // BoundedRead gets the folder and the SQL rather than the open connection. The loop calls
        // wait(1000) until it returns true, and only then are end() and the rows read.
        BoundedRead read(db->folder(), {}, sql, {1000000, 1000000, 10});
        while (!read.wait(1000)) {
        }
        ASSERT_EQ(read.end(), BoundedRead::End::Done) << e.toStdString();
        const std::vector<QVariantList> rows = read.takeRows();
        // BoundedRead must give exactly one row, as the engine's single step did.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(rows[0][0].toString(), engine.text(0)) << e.toStdString();
        EXPECT_EQ(rows[0][1].toString(), engine.text(1)) << e.toStdString();
    }
}
