// Database prefixes, the key counter and its repair.
#include "tests/database/commondb/StoreFixture.h"

#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"

#include <QSet>

using ts::FieldType;
using ts::Table;

namespace {

// Every error message checked here ends with this contact line, joined by a CRLF.
const QString kContact = QStringLiteral("\r\nPlease contact Tolvane Development for support.");

// Each test gets a Common folder whose Databases.db lists every database with its description,
// path and four-character prefix.
class RecordKeys : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        common = folder(QStringLiteral("Common"));
        createTable(common, "Databases.db",
                    {alphaField("Description", 50), alphaField("Database Path", 255), alphaField("DatabasePrefix", 4)});
    }

    void addDatabase(const QString& description, const QVariant& prefix)
    {
        // The listed path is the temporary folder plus the description. A null QVariant prefix
        // stores a row with no prefix.
        insertRow(common, "Databases.db", {"Description", "Database Path", "DatabasePrefix"},
                  {description, m_tmp.path() + "/" + description, prefix});
    }

    // A herd folder with "IDTable.db", an animals table keyed by "Animal ID", a weighing
    // table whose rows refer to animals, and a pick list that declares its description first.
    QString makeHerd(const QString& name)
    {
        const QString f = folder(name);
        createTable(f, "IDTable.db", {alphaField("ID", 15)});
        createTable(f, "LivestockData.DB",
                    {alphaField("Animal ID", 15), alphaField("Tag No", 20), alphaField("Dam ID", 15)}, {"Animal ID"});
        createTable(f, "RateOfGain.db", {alphaField("Rate of Gain ID", 15), alphaField("Animal ID", 15)},
                    {"Rate of Gain ID"});
        // ColourList.DB is created without an index, so its record-key field must be found by the
        // field order.
        createTable(f, "ColourList.DB", {alphaField("Colour", 30), alphaField("Colour ID", 15)});
        return f;
    }

    void setCounter(const QString& herd, const QVariant& value)
    {
        // The table is emptied first so it holds exactly one counter row.
        db(herd).emptyTable("IDTable.db");
        insertRow(herd, "IDTable.db", {"ID"}, {value});
    }
    // The SQL refers to the table by its name without the .db extension.
    QVariant counter(const QString& herd) { return scalar(herd, "SELECT \"ID\" FROM \"IDTable\""); }

    QString nextID(const QString& herd)
    {
        // A fresh Table is opened on each call, so each NextID reads the counter stored by the
        // previous one.
        Table ids(herd, "IDTable.db");
        return NextID(&ids, "ID");
    }

    void addAnimal(const QString& herd, const QString& key, const QString& dam = QStringLiteral("-1"))
    {
        // Tag No is "T" plus the key's last three characters. The Dam ID default "-1" is not a
        // record key.
        insertRow(herd, "LivestockData.DB", {"Animal ID", "Tag No", "Dam ID"}, {key, "T" + key.right(3), dam});
    }

    QString common;
};

// ---- prefixes ------------------------------------------------------------------------

TEST_F(RecordKeys, NewDatabasePrefix)
{
    // The new prefix is one more than the largest numeric prefix, padded to four digits. With 0001
    // and 0003 listed that gives 0004, so the gap at 0002 is not reused.
    EXPECT_EQ(NewDatabasePrefix(common), "0001") << "empty Databases.db";
    addDatabase("Main Database", "0001");
    addDatabase("Second", "0003");
    addDatabase("No prefix yet", QVariant());
    EXPECT_EQ(NewDatabasePrefix(common), "0004") << "gaps are not reused";
    addDatabase("Odd", "x9z");
    EXPECT_EQ(NewDatabasePrefix(common), "0004") << "a prefix that is no number is passed over";
    addDatabase("Last four-digit", "9999");
    // Prefixes compare as numbers, and 9999 plus one gives 10000, which grows past four digits.
    EXPECT_EQ(NewDatabasePrefix(common), "10000") << "compared as numbers, wider above 9999";
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(RecordKeys, NewDatabasePrefixNeverGuessesAfterAFailure)
{
    addDatabase("Main Database", "0001");
    db(common).dropTable("Databases.db");
    // Once the table is dropped, the result is empty instead of restarting at 0001, which would
    // hand out a prefix already used.
    EXPECT_EQ(NewDatabasePrefix(common), QString()) << "never \"0001\" a second time";
    EXPECT_EQ(NewDatabasePrefix(m_tmp.path() + "/no such folder"), QString());
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Error), 0) << "logged, not shown";
}

TEST_F(RecordKeys, GetDatabasePrefix)
{
    addDatabase("Main Database", "0001");
    // Quotes in the description must not break the lookup.
    addDatabase("O'Brien \"North\" herd", "0002");
    addDatabase("Unnumbered", QVariant());
    EXPECT_EQ(GetDatabasePrefix(common, "Main Database"), "0001");
    EXPECT_EQ(GetDatabasePrefix(common, "O'Brien \"North\" herd"), "0002");
    EXPECT_EQ(GetDatabasePrefix(common, "main database"), QString()) << "the description must match exactly";
    EXPECT_EQ(GetDatabasePrefix(common, "Not listed"), QString());
    EXPECT_EQ(GetDatabasePrefix(common, "Unnumbered"), QString());
    db(common).dropTable("Databases.db");
    // Unlike NewDatabasePrefix, a store failure here escapes as a ts::StoreError exception.
    EXPECT_THROW(GetDatabasePrefix(common, "Main Database"), ts::StoreError);
}

// ---- NextID ----------------------------------------------------------------------------

struct CounterCase {
    const char* tag;
    QVariant stored; // invalid: no row at all
    const char* returned;
    // storedAfter is the counter row expected in IDTable after the call.
    const char* storedAfter;
};

TEST_F(RecordKeys, NextIDCases)
{
    // A missing row or an empty counter starts at 1, padded to 11 digits. An old 15-digit key is
    // read by its last 11 digits, so 000300000000041 gives 42. A counter that is not a
    // non-negative number makes NextID return "0" and leave the row as it was.
    const CounterCase cases[] = {
        {"no row", QVariant(), "00000000001", "00000000001"},
        {"empty counter", QVariant(QString()), "00000000001", "00000000001"},
        {"ordinary", "00000000099", "00000000100", "00000000100"},
        {"unpadded", "41", "00000000042", "00000000042"},
        {"eleven nines", "99999999999", "100000000000", "100000000000"},
        {"an old full key", "000300000000041", "00000000042", "00000000042"},
        {"not a number", "12a", "0", "12a"},
        {"negative", "-5", "0", "-5"},
    };
    const QString herd = makeHerd("herd");
    for (const CounterCase& c : cases) {
        SCOPED_TRACE(c.tag);
        db(herd).emptyTable("IDTable.db");
        if (c.stored.isValid())
            insertRow(herd, "IDTable.db", {"ID"}, {c.stored});
        EXPECT_EQ(nextID(herd), QString::fromLatin1(c.returned));
        EXPECT_EQ(counter(herd).toString(), QString::fromLatin1(c.storedAfter));
        // Exactly one row remains after each call, whether or not the row existed before.
        EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"IDTable\"").toInt(), 1);
    }
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_FALSE(Platform::isWaitCursorShown());
}

TEST_F(RecordKeys, NextIDFailsWithoutTable)
{
    const QString herd = folder("bare");
    createTable(herd, "Other.DB", {alphaField("A", 5)});
    Table ids(herd, "IDTable.db");
    // A missing table or a null table pointer yields "0" and shows no message.
    EXPECT_EQ(NextID(&ids, "ID"), "0");
    EXPECT_EQ(NextID(nullptr, "ID"), "0");
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(RecordKeys, KeysFollowEachOtherWithThePrefix)
{
    addDatabase("Main Database", "0001");
    const QString herd = makeHerd("herd");
    Table ids(herd, "IDTable.db");
    QStringList keys;
    for (int i = 0; i < 3; ++i)
        keys << GetDatabasePrefix(common, "Main Database") + NextID(&ids, "ID");
    EXPECT_EQ(keys, (QStringList{"000100000000001", "000100000000002", "000100000000003"}));
    EXPECT_FALSE(ids.isActive()) << "the ID table is closed after each key";
}

// ---- UpdateMaxID ------------------------------------------------------------------------

TEST_F(RecordKeys, UpdateMaxIDTakesTheLargestCounterOfEveryPrefix)
{
    const QString herd = makeHerd("herd");
    setCounter(herd, "00000000003");
    addAnimal(herd, "000100000000007");
    addAnimal(herd, "000200000000012", "000100000000007"); // copied in from another database
    insertRow(herd, "RateOfGain.db", {"Rate of Gain ID", "Animal ID"}, {"000100000000009", "000100000000007"});
    // An empty database name means the ID table is opened in the herd folder itself.
    ASSERT_TRUE(UpdateMaxID(herd, QString(), "IDTable.db", "ID"));
    // Every prefix counts. The key 000200000000012 belongs to another database, yet its counter of
    // 12 beats 7 and 9 and raises the counter to 12.
    EXPECT_EQ(counter(herd).toString(), "00000000012");
    EXPECT_EQ(nextID(herd), "00000000013");
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_FALSE(Platform::progressState().open) << "the progress window is closed";
}

TEST_F(RecordKeys, UpdateMaxIDFindsTheKeyOfPickListsAndSkipsNumberKeys)
{
    const QString herd = makeHerd("herd");
    setCounter(herd, "00000000002");
    // The pick list's description comes first; its key is the last field.
    insertRow(herd, "ColourList.DB", {"Colour", "Colour ID"}, {"Red Angus 0001999", "000100000000025"});
    // A table keyed by a number is not a record-key table.
    createTable(herd, "EPDComparisons.db",
                {typedField("Comp_EPD_ID", FieldType::LongInteger), alphaField("Animal ID", 15)}, {"Comp_EPD_ID"});
    insertRow(herd, "EPDComparisons.db", {"Comp_EPD_ID", "Animal ID"}, {900, "000100000000004"});
    createTable(herd, "Notes.DB", {typedField("Number", FieldType::LongInteger), alphaField("Text", 40)});
    // The counter stays at 25 although this row holds 000199999999999 in a text field, because a
    // table keyed by a number yields no record-key field.
    insertRow(herd, "Notes.DB", {"Number", "Text"}, {1, "000199999999999"});

    ASSERT_TRUE(UpdateMaxID(herd, QString(), "IDTable.db", "ID"));
    EXPECT_EQ(counter(herd).toString(), "00000000025");
    EXPECT_EQ(m_messages.count(), 0);
}

// The counter is the largest counter of the well-formed keys (15 digits) of any prefix,
// whatever else the key fields hold beside them: keys longer or shorter, with other
// characters among the digits or in the prefix, kept as bytes, or in a table whose key has
// no index.
TEST_F(RecordKeys, UpdateMaxIDCountsOnlyWellFormedKeys)
{
    struct Case {
        const char* tag;
        QVariantList animalKeys;
        QVariantList colourKeys;
        const char* after;
    };
    // Only exactly 15 all-digit characters count, and the counter is the last 11 digits. So
    // 999900000000005 counts as 5 against 900, while 16 or 13 characters, a trailing space or
    // non-digit prefixes are skipped. A key stored as bytes still counts. When nothing qualifies,
    // the stored counter of 1 stays.
    const Case cases[] = {
        {"the largest counter under a smaller prefix",
         {"000100000000900", "000200000000012", "999900000000005"},
         {},
         "00000000900"},
        {"keys of other lengths between well-formed ones",
         {"000100000000007", "0001000000000999", "000100000000008 ", "0001000000009", "000200000000003"},
         {},
         "00000000007"},
        {"other characters among the digits",
         {"000100000000011", "00010000000099x", "000100000000 99", "0001-0000000099", "-1", ""},
         {},
         "00000000011"},
        {"prefixes that are not all digits",
         {"0A0100000000500", "1:0000000000777", "0/0000000000666", "0009000000000004", "000900000000004",
          "9A9900000000888", "ABCD00000000999"},
         {},
         "00000000004"},
        {"the largest key there can be", {"000100000000005", "999999999999999"}, {}, "99999999999"},
        {"a key kept as bytes", {"000100000000005", QByteArray("000100000000061")}, {}, "00000000061"},
        {"a key field without an index", {"000100000000005"}, {"000700000000070", "00070000000009x"}, "00000000070"},
        {"no well-formed key at all", {"-1", "00000000000000A"}, {"x"}, "00000000001"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case gets its own herd folder named by its tag, so keys from earlier cases are
        // never scanned.
        const QString herd = makeHerd(QString::fromLatin1(c.tag));
        setCounter(herd, "00000000001");
        for (const QVariant& key : c.animalKeys)
            insertRow(herd, "LivestockData.DB", {"Animal ID", "Tag No", "Dam ID"}, {key, "T", "-1"});
        for (const QVariant& key : c.colourKeys)
            insertRow(herd, "ColourList.DB", {"Colour", "Colour ID"}, {"Red", key});
        ASSERT_TRUE(UpdateMaxID(herd, QString(), "IDTable.db", "ID"));
        EXPECT_EQ(counter(herd).toString(), QString::fromLatin1(c.after));
    }
    EXPECT_EQ(m_messages.count(), 0);
}

struct RepairCase {
    const char* tag;
    QVariant stored; // invalid: no row
    const char* after;
};

TEST_F(RecordKeys, UpdateMaxIDRepairsOrKeepsTheCounter)
{
    // The result is the larger of the stored counter and the largest key counter, which is 42
    // here. A blank, non-numeric or missing counter takes 42 from the keys. An old full key is
    // read by its last 11 digits, and 50 is above 42 so it is kept.
    const RepairCase cases[] = {
        {"larger counter kept", "00000000500", "00000000500"},
        {"smaller counter raised", "00000000002", "00000000042"},
        {"not a number repaired", "garbage", "00000000042"},
        {"old full key read by its counter", "000100000000050", "00000000050"},
        {"blank counter", "   ", "00000000042"},
        {"no row", QVariant(), "00000000042"},
    };
    const QString herd = makeHerd("herd");
    addAnimal(herd, "000100000000042");
    addAnimal(herd, "000100000000007", "-1");
    for (const RepairCase& c : cases) {
        SCOPED_TRACE(c.tag);
        db(herd).emptyTable("IDTable.db");
        if (c.stored.isValid())
            insertRow(herd, "IDTable.db", {"ID"}, {c.stored});
        ASSERT_TRUE(UpdateMaxID(herd, QString(), "IDTable.db", "ID"));
        EXPECT_EQ(counter(herd).toString(), QString::fromLatin1(c.after));
    }
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(RecordKeys, DamagedCounterRepairedThenKeysGoOn)
{
    addDatabase("Main Database", "0001");
    const QString herd = makeHerd("herd");
    addAnimal(herd, "000100000000031");
    setCounter(herd, "3x");
    // The damaged counter makes NextID return "0", so the next step repairs it.
    EXPECT_EQ(nextID(herd), "0") << "never a 4-character key";
    ASSERT_TRUE(UpdateMaxID(herd, QString(), "IDTable.db", "ID"));
    const QString key = GetDatabasePrefix(common, "Main Database") + nextID(herd);
    // After the repair the counter is 31, taken from the animal key, so the next key is 32 behind
    // the prefix: 15 digits.
    EXPECT_EQ(key, "000100000000032");
    EXPECT_TRUE(IsRecordKey(key));
}

TEST_F(RecordKeys, UpdateMaxIDWithTheIDTableInANamedDatabase)
{
    const QString herd = makeHerd("herd");
    addAnimal(herd, "000100000000008");
    const QString other = makeHerd("other");
    setCounter(other, "00000000001");
    ts::Session::instance().addDatabase("VRK_KeysIDs", other);
    // With a named database, the counter row is written in that database's IDTable, while the keys
    // are scanned in the herd folder.
    ASSERT_TRUE(UpdateMaxID(herd, "VRK_KeysIDs", "IDTable.db", "ID"));
    EXPECT_EQ(counter(other).toString(), "00000000008");
    ts::Session::instance().removeDatabase("VRK_KeysIDs");
}

TEST_F(RecordKeys, UpdateMaxIDFailures)
{
    const QString empty = folder("empty");
    // A folder with no tables fails with its own message.
    EXPECT_FALSE(UpdateMaxID(empty, QString(), "IDTable.db", "ID"));
    EXPECT_EQ(m_messages.lastText(), "Error: tables are missing from the folder: " + empty + kContact);

    const QString missing = m_tmp.path() + "/missing";
    // A folder that does not exist fails because its tables cannot be listed.
    EXPECT_FALSE(UpdateMaxID(missing, QString(), "IDTable.db", "ID"));
    EXPECT_EQ(m_messages.lastText(), "Error: cannot get a list of tables in the folder: " + missing + kContact);

    const QString noIds = folder("noids");
    createTable(noIds, "LivestockData.DB", {alphaField("Animal ID", 15)}, {"Animal ID"});
    // Tables are present but IDTable is not, so the update itself fails.
    EXPECT_FALSE(UpdateMaxID(noIds, QString(), "IDTable.db", "ID"));
    EXPECT_TRUE(
        m_messages.lastText().startsWith("Error: cannot update the Max ID for the database: " + noIds + "." + kContact))
        << m_messages.lastText().toStdString();
    // All three failures are shown as errors, and each one leaves the progress window closed.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Error), 3);
    EXPECT_FALSE(Platform::progressState().open);
}

// ---- two databases ------------------------------------------------------------------

TEST_F(RecordKeys, KeysOfTwoDatabasesNeverCollide)
{
    // Two herd databases, each numbered by NewDatabasePrefix as it is created.
    const QString a = makeHerd("A"), b = makeHerd("B");
    // Each prefix is listed in Databases.db before the next one is asked for, so the second call
    // sees 0001 and returns 0002.
    const QString prefixA = NewDatabasePrefix(common);
    addDatabase("Herd A", prefixA);
    const QString prefixB = NewDatabasePrefix(common);
    addDatabase("Herd B", prefixB);
    ASSERT_EQ(prefixA, "0001");
    ASSERT_EQ(prefixB, "0002");

    QSet<QString> keysA, keysB;
    Table idsA(a, "IDTable.db"), idsB(b, "IDTable.db");
    for (int i = 0; i < 20; ++i) {
        const QString ka = GetDatabasePrefix(common, "Herd A") + NextID(&idsA, "ID");
        const QString kb = GetDatabasePrefix(common, "Herd B") + NextID(&idsB, "ID");
        addAnimal(a, ka);
        addAnimal(b, kb);
        keysA << ka;
        keysB << kb;
    }
    // Both counters run from 1 to 20, but the different prefixes keep the two key sets apart.
    EXPECT_TRUE(keysA.intersects(keysB) == false);

    // Animals of B copied into A, then A's counter repaired: A's new keys stay clear of
    // every key it now holds.
    ASSERT_TRUE(CopyRecords(b, a, "LivestockData.DB", SqlCondition(), true, true));
    // CopyRecords replaced A's animals by B's; put A's back beside them.
    for (const QString& k : keysA)
        addAnimal(a, k);
    // After the copy, A holds counters 1 to 20 under both prefixes and its stored counter is 20,
    // so the repair keeps 20 and the new keys continue at 000100000000021.
    ASSERT_TRUE(UpdateMaxID(a, QString(), "IDTable.db", "ID"));
    for (int i = 0; i < 5; ++i) {
        const QString k = GetDatabasePrefix(common, "Herd A") + NextID(&idsA, "ID");
        EXPECT_FALSE(keysA.contains(k) || keysB.contains(k)) << k.toStdString();
        EXPECT_TRUE(IsRecordKey(k));
        addAnimal(a, k);
    }
}

TEST(RecordKeyShape, IsRecordKey)
{
    // Only exactly 15 digits make a record key. Four characters, "-1", a letter or 16 digits do
    // not.
    EXPECT_TRUE(IsRecordKey("000100000000001"));
    EXPECT_FALSE(IsRecordKey("0001"));
    EXPECT_FALSE(IsRecordKey("-1"));
    EXPECT_FALSE(IsRecordKey("00010000000000A"));
    EXPECT_FALSE(IsRecordKey("0001000000000012"));
}

TEST(RecordKeyShape, RecordKeyField)
{
    ts::TableDef pickList;
    pickList.fields = {alphaField("Colour", 30), alphaField("Colour ID", 15)};
    // With no index, the pick list's key is taken from its last field.
    EXPECT_EQ(RecordKeyField(pickList), "Colour ID");

    ts::TableDef animals;
    animals.fields = {alphaField("Tag No", 20), alphaField("Animal ID", 15), alphaField("Dam ID", 15)};
    ts::IndexDef pk;
    pk.primary = true;
    pk.fields = {"Animal ID"};
    animals.indexes = {pk};
    // A primary index picks its field even when that field is not the last one.
    EXPECT_EQ(RecordKeyField(animals), "Animal ID") << "the primary key decides first";

    ts::TableDef numbered;
    numbered.fields = {typedField("Comp_EPD_ID", FieldType::LongInteger), alphaField("Notes", 40)};
    // This table starts with a LongInteger field, and no record-key field is found even though its
    // last field is text.
    EXPECT_EQ(RecordKeyField(numbered), QString());
}

} // namespace
