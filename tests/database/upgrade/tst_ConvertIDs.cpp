// The conversion of short keys into 15-character record keys.
#include "tests/database/upgrade/UpgradeFixture.h"

#include "database/pCommon.h"
#include "database/upgrade/pConvertIDs.h"
#include "platform/core/TextHelpers.h"

using namespace Platform::TableStore;

namespace {
// Builds the parameters of ConvertIDs: the description is looked up in the databases list to find
// the prefix, and the Common and TblDef folders sit under the program's folder.
recConvertIDsParams paramsFor(const QString& description, const QString& folder, const QString& program)
{
    recConvertIDsParams p;
    p.DatabaseDescription = description;
    p.DatabaseFolder = folder;
    p.CommonFolder = program + QStringLiteral("/Common");
    p.TableDefinitionsFolder = program + QStringLiteral("/TblDef");
    return p;
}

// A field of a table definition: its number, name and type, the rest left empty.
TFieldDefinition field(int number, const char* name, const char* type)
{
    // Only the number, name and type are set; the other members keep their defaults.
    TFieldDefinition f;
    f.FieldNumber = number;
    f.FieldName = QString::fromLatin1(name);
    f.DataType = QString::fromLatin1(type);
    return f;
}
} // namespace

// The definitions are given out of order on purpose: the result follows table number, then field
// number, and leaves out "Width" and "Paid", whose names hold no "ID".
TEST(IDFields, OnlyFieldsNamedIDInCapitalsInTableAndFieldOrder)
{
    const QList<TTableDefinition> defs = {
        {2,
         QStringLiteral("Measurements.DB"),
         {field(1, "Measurement ID", "Alpha"), field(2, "Width", "Number"), field(3, "Animal ID", "Alpha")},
         {}},
        {1,
         QStringLiteral("LivestockData.DB"),
         {field(1, "Animal ID", "Alpha"), field(2, "Paid", "Money"), field(3, "Bred To Sire ID", "Alpha")},
         {}},
    };
    QStringList names;
    for (const TIDField& f : IDFields(defs))
        names << f.TableName + QLatin1Char('.') + f.FieldName;
    EXPECT_EQ(names, (QStringList{"LivestockData.DB.Animal ID", "LivestockData.DB.Bred To Sire ID",
                                  "Measurements.DB.Measurement ID", "Measurements.DB.Animal ID"}));
}

// Values of the ID fields before and after, with the prefix 0003.
TEST_F(UpgradeFixture, ConvertsShortKeysAndLeavesTheRest)
{
    struct Case {
        const char* tag;
        const char* before;
        const char* after;
    };
    // A key of up to ten characters is padded to eleven and prefixed, so "42" becomes 0003 +
    // 00000000042; -1, NULL, fifteen-character keys and eleven-character values are left as they
    // are.
    const Case cases[] = {
        {"key 42", "42", "000300000000042"},
        {"ten characters", "1234567890", "000301234567890"},
        {"none", "-1", "-1"},
        {"empty reference", nullptr, nullptr},
        {"already converted", "000100000000007", "000100000000007"},
        {"eleven characters", "00000000042", "00000000042"},
    };
    Database& db = herd();
    int row = 0;
    // Each row gets its row number as Measurement ID, the case's value as Animal ID and 42 in the
    // number field Frame Score.
    for (const Case& c : cases)
        db.execute(QStringLiteral("INSERT INTO \"Measurements\" (\"Measurement ID\", \"Animal ID\", \"Frame Score\") "
                                  "VALUES (?, ?, 42)"),
                   {QString::number(++row), c.before ? QVariant(QString::fromLatin1(c.before)) : QVariant()});
    ASSERT_TRUE(ConvertIDs(paramsFor(QStringLiteral("Older Herd"), m_herd, m_tmp.path()))) << m_messages.errors();
    row = 0;
    for (const Case& c : cases) {
        ++row;
        EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"Measurements\" WHERE rowid = ?"), {row}),
                  c.after ? QString::fromLatin1(c.after) : QStringLiteral("<null>"))
            << c.tag;
        // Measurement ID "1" becomes "0003" followed by "00000000001", and so on for each row.
        EXPECT_EQ(value(QStringLiteral("SELECT \"Measurement ID\" FROM \"Measurements\" WHERE rowid = ?"), {row}),
                  QStringLiteral("0003") + PadLeft(QString::number(row), QLatin1Char('0'), 11))
            << c.tag;
    }
    // A number field is never a key.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM \"Measurements\" WHERE \"Frame Score\" = 42")),
              QString::number(row));
    // The shipped pick-list keys (prefix 0000) are 15 characters already.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM \"BreedList\" WHERE length(\"Breed ID\") <> 15")),
              QStringLiteral("0"));

    // The dump taken here must equal the one after a second conversion, so converted keys are
    // never converted again.
    const QStringList before = dump();
    ASSERT_TRUE(ConvertIDs(paramsFor(QStringLiteral("Older Herd"), m_herd, m_tmp.path())));
    EXPECT_EQ(dump(), before) << "a second run changes nothing";
}

TEST_F(UpgradeFixture, IntegerKeysBecomeText)
{
    // integerKeys makes every ID field a Long Integer; the structure update turns them back to
    // Alpha before ConvertIDs runs, and -1 stays -1.
    integerKeys();
    herd().execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Dam ID\") VALUES (42, -1)"));
    // The definitions say Alpha: the structure update changes the type first.
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    ASSERT_TRUE(ConvertIDs(paramsFor(QStringLiteral("Older Herd"), m_herd, m_tmp.path())));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" || '/' || \"Dam ID\" FROM \"LivestockData\"")),
              QStringLiteral("000300000000042/-1"));
}

// A database not listed has no prefix: its keys are padded to 15 digits.
TEST_F(UpgradeFixture, ADatabaseWithoutPrefixGetsKeysOfZerosAndDigits)
{
    // "Not Listed" matches no row of the databases list, so the key gets zeros in place of a
    // prefix.
    herd().execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\") VALUES ('42')"));
    ASSERT_TRUE(ConvertIDs(paramsFor(QStringLiteral("Not Listed"), m_herd, m_tmp.path())));
    EXPECT_EQ(value(QStringLiteral("SELECT \"Animal ID\" FROM \"LivestockData\"")), QStringLiteral("000000000000042"));
}

// "Databases.db" of an older program has no prefix field: it is added and every row gets
// the next prefix in table order.
TEST_F(UpgradeFixture, PrefixesAreAssignedToAnOlderDatabasesList)
{
    // The list is emptied, its DatabasePrefix field removed and three rows written without
    // prefixes, as an older program kept it.
    Database& common = RequireDatabase(path(QStringLiteral("Common")));
    common.execute(QStringLiteral("DELETE FROM \"Databases\""));
    TableDef def = common.tableDef(QStringLiteral("Databases.db"));
    def.fields.removeAt(def.fieldIndex(QStringLiteral("DatabasePrefix")));
    common.restructure(QStringLiteral("Databases.db"), def);
    common.execute(QStringLiteral("INSERT INTO \"Databases\" (\"Description\", \"Database Path\") VALUES "
                                  "('Older Herd', ?), ('Second', '/x'), ('Third', '/y')"),
                   {m_herd});
    // Prefixes follow rowid order from 0001, so Older Herd, set up as 0003, now gets 0001.
    ASSERT_TRUE(AssignDatabasePrefixes(path(QStringLiteral("Common"))));
    Statement rows(common, QStringLiteral("SELECT \"Description\" || '=' || \"DatabasePrefix\" FROM \"Databases\" "
                                          "ORDER BY rowid"));
    QStringList got;
    while (rows.step())
        got << rows.text(0);
    EXPECT_EQ(got, (QStringList{"Older Herd=0001", "Second=0002", "Third=0003"}));
}

// A failure part-way leaves every key as it was: the conversion is one transaction.
TEST_F(UpgradeFixture, AFailedConversionLeavesTheOldKeys)
{
    Database& db = herd();
    db.execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\") VALUES ('42')"));
    db.execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\") VALUES ('9', '42')"));
    // The trigger refuses any change of Animal ID in RateOfGain, so the conversion fails part-way,
    // and the dump must still match the one taken before it.
    db.execute(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE UPDATE OF \"Animal ID\" ON \"RateOfGain\" "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    const QStringList before = dump();
    EXPECT_FALSE(ConvertIDs(paramsFor(QStringLiteral("Older Herd"), m_herd, m_tmp.path())));
    EXPECT_EQ(dump(), before);
    ASSERT_EQ(m_messages.errors().size(), 1);
    // The message names the failing table with its ".db" name and asks the user to contact
    // support.
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        QStringLiteral("Error: cannot update the ID values for table: \"RateOfGain.db\"\r\n"
                       "Please contact Tolvane Development for support.")))
        << m_messages.errors();
}

// Whole-number keys converted in the structure update's copy of each table are those that
// ConvertIDs gives them after a structure update without the conversion, value by value:
// none (-1), empty, 0, negative numbers, numbers of 10 characters and of 11.
TEST_F(UpgradeFixture, KeysConvertedInTheStructureCopyAreThoseOfConvertIDs)
{
    integerKeys();
    // Values cover none (-1), NULL, zero, negatives and numbers of ten and of eleven characters,
    // on either side of the padding limit.
    const QList<QVariant> keys{42, 7, -1, QVariant(), 0, -5, 9999999999LL, 10000000000LL, -999999999, -1000000000LL};
    int row = 0;
    for (const QVariant& key : keys) {
        ++row;
        herd().execute(
            QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Dam ID\", \"Sire ID\") "
                           "VALUES (?, ?, ?, ?)"),
            {1000 + row, QStringLiteral("T%1").arg(row), key, keys.value(keys.size() - row)});
        herd().execute(QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Weight\") "
                                      "VALUES (?, ?, ?)"),
                       {key, 1000 + row, row});
    }
    const QString reference = path(QStringLiteral("Reference"));
    // The herd's folder is closed before its Tables.sqlite is copied, so the reference starts from
    // the same file as the herd.
    ts::Session::instance().closeFolder(m_herd);
    ASSERT_TRUE(QDir().mkpath(reference));
    ASSERT_TRUE(QFile::copy(m_herd + QStringLiteral("/Tables.sqlite"), reference + QStringLiteral("/Tables.sqlite")));

    // The herd's structure update is given the prefix 0003 and converts keys in its copy of each
    // table; the reference is updated without it and then converted by ConvertIDs.
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile(), QStringLiteral("0003")))
        << m_messages.errors();
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), reference, logFile())) << m_messages.errors();
    ASSERT_TRUE(ConvertIDs(paramsFor(QStringLiteral("Older Herd"), reference, m_tmp.path()))) << m_messages.errors();

    // Each value is listed with its type name, so a key stored as a number on one side and as text
    // on the other also shows as a difference.
    auto rowsOf = [](ts::Database& db) {
        QStringList out;
        for (const char* table : {"LivestockData", "RateOfGain"}) {
            ts::Statement st(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY rowid").arg(QLatin1String(table)));
            while (st.step()) {
                QStringList values;
                for (int c = 0; c < st.columnCount(); ++c)
                    values << (st.isNull(c) ? QStringLiteral("<null>")
                                            : st.text(c) + QLatin1Char(':') + st.value(c).typeName());
                out << QLatin1String(table) + QLatin1Char(' ') + values.join(QLatin1Char('|'));
            }
        }
        return out;
    };
    EXPECT_EQ(rowsOf(herd()), rowsOf(RequireDatabase(reference)));
    // -5 padded to eleven characters gives "000000000-5", so "0003000000000-5"; 9999999999 and
    // -999999999 have ten characters and get the prefix, while 10000000000 and -1000000000 have
    // eleven and stay as they are.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(coalesce(\"Dam ID\", '<null>'), ' ') FROM "
                                   "(SELECT * FROM \"LivestockData\" ORDER BY rowid)")),
              QStringLiteral("000300000000042 000300000000007 -1 <null> 000300000000000 0003000000000-5 "
                             "000309999999999 10000000000 00030-999999999 -1000000000"));
}
