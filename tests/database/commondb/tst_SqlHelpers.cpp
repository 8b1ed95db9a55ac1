// The SQL helpers, databases and folders, and the field-type names.
#include "tests/database/commondb/StoreFixture.h"

#include "database/pCommonDB.h"
#include "platform/core/ErrorLog.h"

#include <QFile>
#include <QFileInfo>

#include <functional>

using ts::FieldType;

namespace {

class SqlHelpers : public StoreFixture {
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        herd = folder(QStringLiteral("herd"));
        // Animals is keyed on Animal ID. Empty.db never gets a row and serves the no-value case.
        createTable(herd, "Animals.DB",
                    {alphaField("Animal ID", 15), alphaField("Tag No", 40), typedField("Weight", FieldType::Number),
                     alphaField("Units", 5)},
                    {"Animal ID"});
        createTable(herd, "Empty.db", {alphaField("Code", 10)});
    }
    void add(const QVariantList& values)
    {
        // Values go in the order Animal ID, Tag No, Weight, Units.
        insertRow(herd, "Animals.DB", {"Animal ID", "Tag No", "Weight", "Units"}, values);
    }

    QString herd;
};

TEST_F(SqlHelpers, GetMaxValue)
{
    // An empty table gives a null QVariant. So do a missing table and a missing field, and none of
    // them shows a message.
    EXPECT_TRUE(GetMaxValue(herd, "Empty.db", "Code").isNull()) << "no value";
    add({"000100000000001", "A", 410.5, "lbs"});
    add({"000100000000002", "B", 395.0, "lbs"});
    EXPECT_DOUBLE_EQ(GetMaxValue(herd, "Animals.DB", "Weight").toDouble(), 410.5);
    // On a text field the maximum follows string order, so 000100000000002 beats 000100000000001.
    EXPECT_EQ(GetMaxValue(herd, "Animals.DB", "Animal ID").toString(), "000100000000002");
    EXPECT_TRUE(GetMaxValue(herd, "NoSuch.DB", "Weight").isNull()) << "a failed query";
    EXPECT_TRUE(GetMaxValue(herd, "Animals.DB", "No Such Field").isNull());
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SqlHelpers, LookupFieldValue)
{
    // The Tag No holds both quote kinds, so matching it shows the condition's value is bound. Its
    // Units is null, so the lookup returns null, the same result as when no row matches.
    add({"000100000000001", "O'Brien \"1\"", 410.5, QVariant()});
    add({"000100000000002", "B", 395.0, "kg"});
    EXPECT_EQ(LookupFieldValue(herd, "Animals.DB", "Animal ID", "Units", SqlCondition::equals("Tag No", "B")),
              QVariant("kg"));
    EXPECT_TRUE(
        LookupFieldValue(herd, "Animals.DB", "Animal ID", "Units", SqlCondition::equals("Tag No", "O'Brien \"1\""))
            .isNull())
        << "an empty value";
    EXPECT_TRUE(
        LookupFieldValue(herd, "Animals.DB", "Animal ID", "Units", SqlCondition::equals("Tag No", "none")).isNull())
        << "no matching row";
    // A hand-written SqlCondition refers to the table as tbl and binds "KG" to its '?'. UPPER
    // makes the stored "kg" match, so the lookup returns Tag No "B".
    EXPECT_EQ(
        LookupFieldValue(herd, "Animals.DB", "Animal ID", "Tag No", SqlCondition("UPPER(tbl.\"Units\") = ?", {"KG"})),
        QVariant("B"));
    // Unlike GetMaxValue, UpdateFieldBySQL and DeleteRecords, LookupFieldValue throws StoreError
    // for a missing table or folder rather than returning a value.
    EXPECT_THROW(LookupFieldValue(herd, "NoSuch.DB", "Animal ID", "Units", SqlCondition()), ts::StoreError)
        << "the failure goes to the caller";
    EXPECT_THROW(LookupFieldValue(m_tmp.path() + "/missing", "Animals.DB", "Animal ID", "Units", SqlCondition()),
                 ts::StoreError);
}

TEST_F(SqlHelpers, UpdateFieldBySQLBindsTheValue)
{
    add({"000100000000001", "A", 410.5, QVariant()});
    add({"000100000000002", "B", 395.0, QVariant()});
    const QString nasty = QStringLiteral("x\"; DROP TABLE \"Animals\"; --");
    // The value, with its quotes and SQL text, is stored exactly as written. Only the row the
    // condition picks changes; row 000100000000002 keeps a null Units.
    ASSERT_TRUE(UpdateFieldBySQL(herd, "Animals.DB", "Units", nasty,
                                 SqlCondition::equals("Animal ID", "000100000000001"), true));
    EXPECT_EQ(scalar(herd, "SELECT \"Units\" FROM \"Animals\" WHERE \"Animal ID\" = '000100000000001'").toString(),
              nasty);
    EXPECT_TRUE(scalar(herd, "SELECT \"Units\" FROM \"Animals\" WHERE \"Animal ID\" = '000100000000002'").isNull());

    // An empty SqlCondition sets no limit, so both rows get 1.5.
    ASSERT_TRUE(UpdateFieldBySQL(herd, "Animals.DB", "Weight", 1.5, SqlCondition(), false)) << "every row";
    EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"Animals\" WHERE \"Weight\" = 1.5").toInt(), 2);

    // An unknown field or table gives false, with no message.
    EXPECT_FALSE(UpdateFieldBySQL(herd, "Animals.DB", "No Such Field", 1, SqlCondition(), false));
    EXPECT_FALSE(UpdateFieldBySQL(herd, "NoSuch.DB", "Weight", 1, SqlCondition(), false));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SqlHelpers, DeleteRecords)
{
    add({"000100000000001", "A", 1.0, QVariant()});
    add({"000100000000002", "B", 2.0, "lbs"});
    add({"000100000000003", "C", 3.0, QVariant()});
    // isNull("Units") deletes 000100000000001 and 000100000000003, which leaves 000100000000002.
    ASSERT_TRUE(DeleteRecords(herd, "Animals.DB", SqlCondition::isNull("Units")));
    EXPECT_EQ(scalar(herd, "SELECT \"Animal ID\" FROM \"Animals\"").toString(), "000100000000002");
    // The text with a quote and OR 1=1 matches no Tag No, so nothing is deleted and the count
    // stays 1.
    ASSERT_TRUE(DeleteRecords(herd, "Animals.DB", SqlCondition::equals("Tag No", "' OR 1=1 --")));
    EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"Animals\"").toInt(), 1) << "the value is bound";
    // An empty condition deletes every row.
    ASSERT_TRUE(DeleteRecords(herd, "Animals.DB", SqlCondition()));
    EXPECT_EQ(scalar(herd, "SELECT COUNT(*) FROM \"Animals\"").toInt(), 0);
    EXPECT_FALSE(DeleteRecords(herd, "NoSuch.DB", SqlCondition()));
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SqlHelpers, AFailureTheCallerOnlySeesAsFalseLeavesItsLine)
{
    // These helpers answer a failure with false or no value and show nothing; the engine's
    // words must still reach the log, or support never learns why an update did nothing.
    struct Case {
        const char* source;
        std::function<bool()> fails;
    };
    // Each case calls a helper so that it fails. source is the name that the log line must end
    // with, in brackets.
    const Case cases[] = {
        {"GetMaxValue", [&] { return GetMaxValue(herd, "NoSuch.DB", "Weight").isNull(); }},
        {"UpdateFieldBySQL",
         [&] { return !UpdateFieldBySQL(herd, "Animals.DB", "No Such Field", 1, SqlCondition(), false); }},
        {"DeleteRecords", [&] { return !DeleteRecords(herd, "NoSuch.DB", SqlCondition()); }},
    };
    for (const Case& c : cases) {
        // Removing the log first means the file read afterwards holds only this case's lines.
        QFile::remove(Platform::errorLogFileName());
        ASSERT_TRUE(c.fails()) << c.source;
        QFile log(Platform::errorLogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.source << ": no line in the log";
        // The log lines end in CR LF. Skipping empty parts keeps a trailing line break from adding
        // an entry, so there are exactly two lines: one containing "  Not shown: " and ending in
        // e.g. "[DeleteRecords]", then the engine's exception message.
        const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2) << c.source;
        EXPECT_TRUE(lines[0].contains(QStringLiteral("  Not shown: "))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[%1]").arg(QLatin1String(c.source)))) << qPrintable(lines[0]);
        EXPECT_TRUE(lines[1].startsWith(QStringLiteral("     Exception Message: "))) << qPrintable(lines[1]);
    }
    EXPECT_EQ(m_messages.count(), 0);
}

TEST_F(SqlHelpers, ConnectDatabaseAndListTables)
{
    // A folder that does not exist gives false, with no message.
    EXPECT_FALSE(ConnectDatabase(QStringLiteral("VRK_KeysTest"), m_tmp.path() + "/no such folder"));
    EXPECT_EQ(m_messages.count(), 0);
    ASSERT_TRUE(ConnectDatabase(QStringLiteral("VRK_KeysTest"), herd));
    QStringList tables;
    // The connection name works as well as the folder. Tables are listed without their .DB/.db
    // endings; the sort makes the comparison independent of order.
    ASSERT_TRUE(ListTables(QStringLiteral("VRK_KeysTest"), tables));
    tables.sort(Qt::CaseInsensitive);
    EXPECT_EQ(tables, (QStringList{"Animals", "Empty"}));
    ASSERT_TRUE(ListTables(herd, tables)) << "a folder serves as well";
    EXPECT_EQ(tables.size(), 2);
    // A failed listing leaves the list empty, so the two names from before are cleared.
    EXPECT_FALSE(ListTables(m_tmp.path() + "/no such folder", tables));
    EXPECT_TRUE(tables.isEmpty());
    ts::Session::instance().removeDatabase(QStringLiteral("VRK_KeysTest"));
}

TEST_F(SqlHelpers, SetPrivateFolderCreatesIt)
{
    const QString priv = m_tmp.path() + "/Private";
    // The folder does not exist beforehand; SetPrivateFolder creates it.
    ASSERT_TRUE(SetPrivateFolder(priv));
    EXPECT_TRUE(QFileInfo(priv).isDir());
}

// ---- field types ---------------------------------------------------------------------

struct TypeCase {
    // FieldTypeName takes this number, and FieldTypeFromName and ParadoxTypeName give it back.
    int code;
    const char* name;    // FieldTypeName
    const char* altName; // also accepted by FieldTypeFromName
    const char* keyword; // ParadoxTypeName
};

TEST(FieldTypes, TheTableOfNames)
{
    const TypeCase cases[] = {
        {1, "Characters", "alpha", "ALPHA"},
        {2, "Number", "NUMBER", "number"},
        {3, "Money", "money", "MONEY"},
        {4, "Short Integer", "Short", "SHORT"},
        {5, "Long Integer", "longinteger", "LongInteger"},
        {6, "BCD", "bcd", "BCD"},
        {7, "Date", "DATE", "DATE"},
        {8, "Time", "time", "TIME"},
        {9, "Date Time", "TimeStamp", "TIMESTAMP"},
        {10, "Memo", "memo", "MEMO"},
        {11, "Formatted Memo", "FormattedMemo", "FORMATTEDMEMO"},
        {12, "Graphic", "graphic", "GRAPHIC"},
        {13, "OLE", "ole", "OLE"},
        {14, "Logical", "LOGICAL", "LOGICAL"},
        {15, "Auto Increment", "AutoIncrement", "AUTOINCREMENT"},
        {16, "Binary", "binary", "BINARY"},
        {17, "Byte", "Bytes", "BYTES"},
    };
    for (const TypeCase& c : cases) {
        SCOPED_TRACE(c.code);
        // Each row is checked four ways: code to name, upper-cased name to code, alternative
        // spelling to code, and keyword to FieldType.
        EXPECT_EQ(FieldTypeName(c.code), QString::fromLatin1(c.name));
        EXPECT_EQ(FieldTypeFromName(QString::fromLatin1(c.name).toUpper()), c.code);
        EXPECT_EQ(FieldTypeFromName(QString::fromLatin1(c.altName)), c.code);
        EXPECT_EQ(int(ParadoxTypeName(QString::fromLatin1(c.keyword))), c.code);
    }
    // Codes 0 and 18 give an empty name. Name matching ignores case, since "characters" gives 1,
    // while an unknown name such as "Text" gives 0. ParadoxTypeName refuses display names such as
    // "Characters".
    EXPECT_EQ(FieldTypeName(0), QString());
    EXPECT_EQ(FieldTypeName(18), QString());
    EXPECT_EQ(FieldTypeFromName("characters"), 1);
    EXPECT_EQ(FieldTypeFromName("Text"), 0);
    EXPECT_EQ(ParadoxTypeName("Characters"), FieldType::None) << "keywords only";
    EXPECT_EQ(ParadoxTypeName(""), FieldType::None);
}

} // namespace
