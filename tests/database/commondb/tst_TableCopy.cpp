// CopyFieldValues, CopyRecords and CopyTableData.
#include "tests/database/commondb/StoreFixture.h"

#include "database/pCommonDB.h"

using ts::DataSet;
using ts::Table;

namespace {

// The column order used by add and all. all reads rows ordered by Key.
const QStringList kFields = {"Key", "Name", "Weight", "Note"};

class TableCopy : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        from = folder(QStringLiteral("from"));
        to = folder(QStringLiteral("to"));
        // Both folders get the same Details.DB layout, keyed on Key.
        for (const QString& f : {from, to})
            createTable(f, QStringLiteral("Details.DB"),
                        {alphaField("Key", 15), alphaField("Name", 30), typedField("Weight", ts::FieldType::Number),
                         alphaField("Note", 30)},
                        {"Key"});
    }
    void add(const QString& f, const QVariantList& values) { insertRow(f, "Details.DB", kFields, values); }
    QList<QVariantList> all(const QString& f) { return rows(f, "Details.DB", kFields, "Key"); }

    QString from, to;
};

// ---- CopyFieldValues ------------------------------------------------------------------

struct FieldCase {
    const char* tag;
    // These are passed to CopyFieldValues in this order.
    bool overwrite, copyNulls, ignoreReadOnly;
    QVariantList expected; // Name, Weight, Note (Note is read-only in the destination)
};

TEST_F(TableCopy, CopyFieldValuesCases)
{
    // Source: Name "New", Weight null, Note "src". Destination: Name "Old", Weight 5, Note null.
    const FieldCase cases[] = {
        {"overwrite, nulls copied", true, true, false, {"New", QVariant(), QVariant()}},
        {"overwrite, nulls kept out", true, false, false, {"New", 5.0, QVariant()}},
        {"no overwrite keeps values", false, true, false, {"Old", 5.0, QVariant()}},
        {"read-only written when ignored", true, false, true, {"New", 5.0, "src"}},
        {"no overwrite fills empty read-only", false, true, true, {"Old", 5.0, "src"}},
    };
    // A single source row serves every case.
    add(from, {"000100000000001", "New", QVariant(), "src"});
    for (const FieldCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // The destination row is rebuilt for each case, so each starts from Name "Old", Weight 5
        // and Note null.
        db(to).emptyTable("Details.DB");
        add(to, {"000100000000001", "Old", 5.0, QVariant()});
        Table source(from, "Details.DB"), destination(to, "Details.DB");
        source.open();
        destination.open();
        // The read-only flag is set on the open dataset's field, not on the table.
        destination.fieldByName("Note").setReadOnly(true);
        // Case 1 traced: overwrite gives Name "New", copyNulls turns Weight null, and Note stays
        // null because read-only fields are not written. In the last case overwrite is off, yet
        // the empty read-only Note is filled with "src" because ignoreReadOnly is set.
        ASSERT_TRUE(CopyFieldValues(&source, &destination, c.overwrite, c.copyNulls, c.ignoreReadOnly));
        EXPECT_TRUE(destination.fieldByName("Note").isReadOnly()) << "the flag is put back";
        // The test posts the destination itself before reading the table back.
        ASSERT_TRUE(PostDataSet(&destination));
        const QList<QVariantList> r = all(to);
        ASSERT_EQ(r.size(), 1);
        EXPECT_EQ(r[0][1], c.expected[0]);
        // Weight is checked for nullness, then compared as a double rather than by QVariant
        // equality.
        EXPECT_EQ(r[0][2].isNull(), c.expected[1].isNull());
        if (!c.expected[1].isNull()) {
            EXPECT_DOUBLE_EQ(r[0][2].toDouble(), c.expected[1].toDouble());
        }
        EXPECT_EQ(r[0][3], c.expected[2]);
    }
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(TableCopy, CopyFieldValuesOnlyFieldsOfTheSameName)
{
    createTable(from, "Other.DB", {alphaField("Name", 30), alphaField("Colour", 10)});
    insertRow(from, "Other.DB", {"Name", "Colour"}, {"Bess", "Red"});
    Table source(from, "Other.DB"), destination(to, "Details.DB");
    source.open();
    destination.open();
    destination.append();
    destination.setValue("Key", "000100000000002");
    // Only Name exists in both tables. Colour has no match, and Weight and Note stay null.
    ASSERT_TRUE(CopyFieldValues(&source, &destination, true, true, false));
    ASSERT_TRUE(PostDataSet(&destination));
    EXPECT_EQ(all(to), (QList<QVariantList>{{"000100000000002", "Bess", QVariant(), QVariant()}}));
}

// ---- CopyRecords ----------------------------------------------------------------------

TEST_F(TableCopy, CopyRecordsReplacesTheMatchingRows)
{
    // Condition traced: Name IN (B, C) picks source rows 000100000000002 and 000100000000003. The
    // destination rows named B or C (000100000000002 and 000100000000007) are replaced by them,
    // while 000100000000008 (D) stays.
    add(from, {"000100000000001", "A", 1.0, "x"});
    add(from, {"000100000000002", "B", 2.0, QVariant()});
    add(from, {"000100000000003", "C", 3.0, "y"});
    add(to, {"000100000000002", "B", 9.0, "stale"});
    add(to, {"000100000000008", "D", 8.0, "not matched"});
    add(to, {"000100000000007", "C", 7.0, "keep"});

    // tbl refers to the table in a hand-written condition, and "B" and "C" bind to its two '?'
    // marks.
    ASSERT_TRUE(CopyRecords(from, to, "Details.DB", SqlCondition("tbl.\"Name\" IN (?, ?)", {"B", "C"}), true, true));
    EXPECT_EQ(all(to), (QList<QVariantList>{{"000100000000002", "B", 2.0, QVariant()},
                                            {"000100000000003", "C", 3.0, "y"},
                                            {"000100000000008", "D", 8.0, "not matched"}}));
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_FALSE(Platform::isWaitCursorShown());
}

TEST_F(TableCopy, CopyRecordsWithoutConditionReplacesTheWholeTable)
{
    add(from, {"000100000000001", "A", 1.0, "x"});
    add(to, {"000200000000001", "Z", 2.0, "gone"});
    // With no condition the destination ends up as an exact copy of the source; the "gone" row is
    // removed.
    ASSERT_TRUE(CopyRecords(from, to, "Details.DB", SqlCondition(), true, true));
    EXPECT_EQ(all(to), all(from));

    db(from).emptyTable("Details.DB");
    // An empty source still succeeds and leaves the destination empty.
    ASSERT_TRUE(CopyRecords(from, to, "Details.DB", SqlCondition(), true, true)) << "no source row";
    EXPECT_TRUE(all(to).isEmpty());
}

TEST_F(TableCopy, CopyRecordsFailingPartWayKeepsTheDestination)
{
    // The destination requires Note; the source's second row has none.
    db(to).dropTable("Details.DB");
    // The destination is rebuilt with Note required.
    createTable(to, "Details.DB",
                {alphaField("Key", 15), alphaField("Name", 30), typedField("Weight", ts::FieldType::Number),
                 alphaField("Note", 30, true)},
                {"Key"});
    add(from, {"000100000000001", "A", 1.0, "x"});
    add(from, {"000100000000002", "B", 2.0, QVariant()});
    add(to, {"000100000000005", "Kept", 5.0, "mine"});
    const auto before = all(to);

    // The second source row has no Note, so the copy fails. The destination still holds only its
    // own 000100000000005 row; the first source row does not remain. The failure shows no message.
    EXPECT_FALSE(CopyRecords(from, to, "Details.DB", SqlCondition(), true, true));
    EXPECT_EQ(all(to), before);
    EXPECT_EQ(m_messages.count(), 0) << "a refused row is the caller's to report";
}

TEST_F(TableCopy, CopyRecordsConditionValuesAreNeverSql)
{
    const QString nasty = QStringLiteral("O'Brien\"; DROP TABLE Details;"); // fits the field
    add(from, {"000100000000001", nasty, 1.0, QVariant()});
    add(from, {"000100000000002", "Plain", 2.0, QVariant()});
    // The Name holds quotes and SQL text but is matched as a value. Exactly that row is copied,
    // and the source table still exists.
    ASSERT_TRUE(CopyRecords(from, to, "Details.DB", SqlCondition::equals("Name", nasty), true, true));
    EXPECT_EQ(all(to), (QList<QVariantList>{{"000100000000001", nasty, 1.0, QVariant()}}));
    EXPECT_TRUE(db(from).hasTable("Details.DB"));
}

TEST_F(TableCopy, CopyRecordsOntoItselfKeepsTheRows)
{
    add(from, {"000100000000001", "A", 1.0, "x"});
    add(from, {"000100000000002", "B", 2.0, "y"});
    const auto before = all(from);
    // Copying a folder onto itself with a condition leaves the rows as they were; the matched row
    // is not lost.
    ASSERT_TRUE(CopyRecords(from, from, "Details.DB", SqlCondition::equals("Name", "B"), true, true));
    EXPECT_EQ(all(from), before);
}

TEST_F(TableCopy, CopyRecordsReportsAMissingTable)
{
    // Unlike a refused row, a missing table is reported to the user, once.
    EXPECT_FALSE(CopyRecords(from, to, "NoSuchTable.DB", SqlCondition(), true, true));
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_TRUE(m_messages.lastText().startsWith("Error: cannot copy a record to the selected database."));
}

// ---- CopyTableData --------------------------------------------------------------------

struct KeyCase {
    const char* tag;
    // The number of leading source fields compared, without case, to find a matching destination
    // row. 0 appends every row, and 7 acts as 3.
    int keyCount;
    // When set, a matched destination row is replaced; otherwise the source row is skipped.
    bool replace;
    QVariantList destinationRow; // Code, Name, Group already in the destination
    QStringList expectedNames;   // Name column of the destination afterwards, in row order
};

TEST_F(TableCopy, CopyTableDataKeyCounts)
{
    // Source rows (Code, Name, Group): (A, One, g1), (b, Two, g1), (c, Three, g2). The key
    // count compares the first 1, 2 or 3 source fields, without case.
    const KeyCase cases[] = {
        {"0 appends every row", 0, false, {"a", "Old", "g1"}, {"Old", "One", "Two", "Three"}},
        {"1 skips a code already there", 1, false, {"a", "Old", "g1"}, {"Old", "Two", "Three"}},
        {"1 replaces it when asked", 1, true, {"a", "Old", "g1"}, {"One", "Two", "Three"}},
        {"2 needs code and name", 2, false, {"a", "Old", "g1"}, {"Old", "One", "Two", "Three"}},
        {"2 finds code and name", 2, false, {"a", "one", "g9"}, {"one", "Two", "Three"}},
        {"3 needs the group too", 3, true, {"a", "one", "g9"}, {"one", "One", "Two", "Three"}},
        {"3 replaces a full match", 3, true, {"A", "ONE", "G1"}, {"One", "Two", "Three"}},
        {"above 3 acts as 3", 7, true, {"a", "one", "g9"}, {"one", "One", "Two", "Three"}},
    };
    const QStringList listFields = {"Code", "Name", "Group"};
    createTable(from, "Codes.DB", {alphaField("Code", 10), alphaField("Name", 20), alphaField("Group", 5)});
    insertRow(from, "Codes.DB", listFields, {"A", "One", "g1"});
    insertRow(from, "Codes.DB", listFields, {"b", "Two", "g1"});
    insertRow(from, "Codes.DB", listFields, {"c", "Three", "g2"});
    createTable(to, "Codes.DB", {alphaField("Code", 10), alphaField("Name", 20), alphaField("Group", 5)});
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.tag);
        db(to).emptyTable("Codes.DB");
        insertRow(to, "Codes.DB", listFields, c.destinationRow);
        // Neither table is opened before CopyTableData is called.
        Table source(from, "Codes.DB"), destination(to, "Codes.DB");
        ASSERT_TRUE(CopyTableData(&source, &destination, c.keyCount, c.replace, false, false));
        QStringList names;
        // Ordering by rowid lists names in insertion order, with the destination's own row before
        // any appended rows.
        for (const QVariantList& r : rows(to, "Codes.DB", {"Name"}, "rowid"))
            names << r[0].toString();
        EXPECT_EQ(names, c.expectedNames);
    }
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(TableCopy, CopyTableDataTwoKeysOnASourceOfOneFieldAppends)
{
    createTable(from, "One.DB", {alphaField("Code", 10)});
    createTable(to, "One.DB", {alphaField("Code", 10)});
    insertRow(from, "One.DB", {"Code"}, {"A"});
    insertRow(to, "One.DB", {"Code"}, {"A"});
    Table source(from, "One.DB"), destination(to, "One.DB");
    // A key count of 2 on a one-field source finds no match, so "A" is appended and the table
    // holds 2 rows.
    ASSERT_TRUE(CopyTableData(&source, &destination, 2, false, false, false));
    EXPECT_EQ(scalar(to, "SELECT COUNT(*) FROM \"One\"").toInt(), 2);
}

TEST_F(TableCopy, CopyTableDataStopsAtARefusedRow)
{
    add(from, {"000100000000001", "A", 1.0, "x"});
    add(from, {"000100000000002", "B", 2.0, "y"});
    add(to, {"000100000000002", "there", 2.0, "z"});
    Table source(from, "Details.DB"), destination(to, "Details.DB");
    // Key count 0 appends, so source key 000100000000002 collides with the destination's primary
    // key and the copy stops with false.
    EXPECT_FALSE(CopyTableData(&source, &destination, 0, false, true, false)) << "key 000100000000002 repeated";
    // The refused row is cancelled, which returns the destination to Browse, and nothing is shown.
    EXPECT_EQ(destination.state(), DataSet::State::Browse) << "the refused row is cancelled";
    EXPECT_EQ(m_messages.count(), 0);
}

} // namespace
