/*
 * Lays out one program folder from the shipped catalog and its text data once for the whole suite.
 * The tests then open what was written, through a TableStore session, and compare it with the
 * catalog: the new-herd and local archives, the breeding methods archive, the table definitions
 * store, and the common folders. openArchive extracts an archive into the test's scratch folder
 * and opens the one store file inside. expectDefinedAsShipped compares one table's fields, primary
 * key, indexes and row count with its catalog entry. The last tests lay out a second folder twice,
 * to see user rows kept, and check the folder produced by the build.
 */
#include "data/catalog/ProgramLayout.h"

#include "platform/tablestore/TableStore.h"
#include "platform/zip/ZipArchive.h"
#include "tests/TestFolders.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ShippedData;
using namespace Platform::TableStore;

namespace {

// One program folder laid out for all tests of this file.
class ProgramLayoutTest : public ::testing::Test {
protected:
    // Static, so all tests share one layout. SetUpTestSuite creates it before the first test, and
    // TearDownTestSuite deletes it after the last.
    static QTemporaryDir* program;
    static LayoutResult result;

    static void SetUpTestSuite()
    {
        program = new QTemporaryDir;
        // The result is stored rather than asserted here. WritesEveryFileOfTheProgramFolder
        // reports its errors, and the other tests read the folder without checking it.
        result = layOutProgramFolder(shippedCatalog(), QStringLiteral(PASTORIN_DATA_DIR "/text"), program->path());
    }
    static void TearDownTestSuite()
    {
        delete program;
        program = nullptr;
    }

    static QString path(const QString& relative) { return QDir(program->path()).filePath(relative); }

    // Each test gets its own session and scratch folder, so databases opened in one test are gone
    // in the next.
    Session session;
    QTemporaryDir scratch;

    // Extracts an archive into a folder of its own and opens its store.
    Database& openArchive(const QString& archive, const QString& name)
    {
        const QString folder = scratch.filePath(name);
        QDir().mkpath(folder);
        const Platform::Zip::Outcome outcome = Platform::Zip::extractAll(archive, folder);
        EXPECT_TRUE(outcome.ok) << outcome.error.toStdString();
        // Each archive must hold exactly one entry, the store file, and nothing else.
        EXPECT_EQ(outcome.names, QStringList{QString::fromLatin1(StoreFileName)});
        return openFolder(folder, name);
    }
    Database& openFolder(const QString& folder, const QString& name)
    {
        // The name becomes the session alias. Every call within a test here passes a distinct
        // name, such as herd and herd2 below.
        Database& db = session.addDatabase(name, folder);
        db.open();
        return db;
    }

    static void expectDefinedAsShipped(Database& db, const TableSpec& shipped)
    {
        SCOPED_TRACE(shipped.table.toStdString());
        ASSERT_TRUE(db.hasTable(shipped.table));
        const TableDef have = db.tableDef(shipped.table);
        const TableDef want = shipped.tableDef();
        // Equal field counts are asserted first so that the indexed loop stays in range. Order
        // matters as well as content.
        ASSERT_EQ(have.fields.size(), want.fields.size());
        for (int i = 0; i < want.fields.size(); ++i) {
            EXPECT_EQ(have.fields[i].name, want.fields[i].name);
            // Beyond the name, the whole field definition must match the catalog's.
            EXPECT_TRUE(have.fields[i].sameDefinition(want.fields[i])) << want.fields[i].name.toStdString();
        }
        const IndexDef* primary = have.primaryIndex();
        // A table with no primary key in the catalog must have no primary index at all.
        if (shipped.primaryKey.isEmpty()) {
            EXPECT_EQ(primary, nullptr);
        } else {
            ASSERT_NE(primary, nullptr);
            EXPECT_EQ(primary->fields, shipped.primaryKey);
        }
        for (const IndexSpec& i : shipped.indexes) {
            const IndexDef* index = have.findIndex(i.name);
            ASSERT_NE(index, nullptr) << i.name.toStdString();
            EXPECT_EQ(index->fields, i.fields);
            // Every shipped index must be built case-insensitive.
            EXPECT_TRUE(index->caseInsensitive);
        }
        // Row counts equal the shipped rows, except that IDTable.db must hold one row more.
        EXPECT_EQ(db.rowCount(shipped.table),
                  shipped.rows.size() + (shipped.table == QLatin1String("IDTable.db") ? 1 : 0));
    }
};

QTemporaryDir* ProgramLayoutTest::program = nullptr;
LayoutResult ProgramLayoutTest::result;

TEST_F(ProgramLayoutTest, WritesEveryFileOfTheProgramFolder)
{
    ASSERT_TRUE(result.ok) << result.errors.join(u'\n').toStdString();
    for (const char* file : {"TblDef/Tables.sqlite", "Common/Tables.sqlite", "Common/EmptyTables.zip",
                             "Common/Local.zip", "UpdateCommonTables/Tables.sqlite",
                             "UpdateCommonTables/BreedingMethodsList.zip", "License.txt", "Readme.txt"})
        EXPECT_TRUE(QFileInfo(path(file)).isFile()) << file;
    // No ".layout-*" entries, hidden ones included, may remain in the program folder once the
    // layout is done.
    EXPECT_TRUE(QDir(program->path()).entryList({".layout-*"}, QDir::AllEntries | QDir::Hidden).isEmpty());
}

TEST_F(ProgramLayoutTest, NewHerdDatabaseHoldsEveryHerdTableWithItsDefaultRows)
{
    Database& herd = openArchive(path("Common/EmptyTables.zip"), "herd");
    const QList<const TableSpec*> tables = shippedCatalog().inDatabase("herd");
    EXPECT_EQ(herd.tables().size(), tables.size());
    for (const TableSpec* t : tables)
        expectDefinedAsShipped(herd, *t);

    // The counter is at the largest key in use, so the first new record cannot collide.
    qint64 largest = 0;
    // Only tables that have a record key field and shipped rows count. SUBSTR(key, 5) drops the
    // first four characters before the cast, so a key such as "0000123" counts as 123.
    for (const TableSpec* t : tables)
        if (!t->recordKeyField().isEmpty() && !t->rows.isEmpty())
            largest =
                std::max(largest, herd.scalar(QStringLiteral("SELECT MAX(CAST(SUBSTR(%1, 5) AS INTEGER)) FROM %2")
                                                  .arg(quoteIdentifier(t->recordKeyField()), sqlTableName(t->table)))
                                      .toLongLong());
    EXPECT_GT(largest, 100);
    // The ID is the largest key, left-padded with zeros to 11 digits. For example, 123 becomes
    // "00000000123".
    EXPECT_EQ(herd.scalar(QStringLiteral("SELECT ID FROM \"IDTable\"")).toString(),
              QString::number(largest).rightJustified(11, u'0'));
    // Every shipped breed row must appear with an ID that begins with "0000".
    EXPECT_EQ(herd.scalar(QStringLiteral("SELECT COUNT(*) FROM \"BreedList\" WHERE \"Breed ID\" LIKE '0000%'")).toInt(),
              shippedCatalog().find("BreedList.db")->rows.size());
}

TEST_F(ProgramLayoutTest, LocalArchiveHoldsTheWizardTablesEmpty)
{
    Database& local = openArchive(path("Common/Local.zip"), "local");
    const QList<const TableSpec*> tables = shippedCatalog().inDatabase("local");
    EXPECT_EQ(local.tables().size(), tables.size());
    for (const TableSpec* t : tables)
        expectDefinedAsShipped(local, *t);
}

TEST_F(ProgramLayoutTest, BreedingMethodsArchiveMatchesTheTemplateList)
{
    Database& methods = openArchive(path("UpdateCommonTables/BreedingMethodsList.zip"), "methods");
    // The archive holds this one table and no other.
    EXPECT_EQ(methods.tables(), QStringList{"BreedingMethodList"});
    expectDefinedAsShipped(methods, *shippedCatalog().find("BreedingMethodList.DB"));
    Database& herd = openArchive(path("Common/EmptyTables.zip"), "herd2");
    // The id=name pairs are concatenated in order of the first column, so the archive and a new
    // herd database must agree on both content and order.
    const QString keys = QStringLiteral("SELECT GROUP_CONCAT(\"BreedingMethodID\" || '=' || \"BreedingMethod\") FROM "
                                        "(SELECT * FROM \"BreedingMethodList\" ORDER BY 1)");
    EXPECT_EQ(methods.scalar(keys).toString(), herd.scalar(keys).toString());
}

// The structure upgrade rebuilds every herd table from these three tables alone.
TEST_F(ProgramLayoutTest, TableDefinitionsDescribeEveryHerdTable)
{
    Database& defs = openFolder(path("TblDef"), "tbldef");
    for (const TableSpec* t : shippedCatalog().inDatabase("tbldef"))
        EXPECT_TRUE(defs.hasTable(t->table)) << t->table.toStdString();
    const QList<const TableSpec*> herd = shippedCatalog().inDatabase("herd");
    // Tables.DB holds one row per herd table in the catalog.
    ASSERT_EQ(defs.rowCount("Tables.DB"), herd.size());

    Query tables("tbldef", QStringLiteral("SELECT \"Table ID\", \"Table Name\" FROM \"Tables\" ORDER BY 1"));
    tables.setSession(&session);
    tables.open();
    for (tables.first(); !tables.eof(); tables.next()) {
        const QString name = tables.fieldByName("Table Name").asString();
        SCOPED_TRACE(name.toStdString());
        const TableSpec* shipped = shippedCatalog().find(name);
        ASSERT_NE(shipped, nullptr);
        const int id = tables.fieldByName("Table ID").asInteger();

        Query fields(
            "tbldef",
            QStringLiteral("SELECT * FROM \"FieldDefinitions\" WHERE \"Table ID\" = ? ORDER BY \"Field Number\""));
        fields.setSession(&session);
        fields.setParams({id});
        fields.open();
        int n = 0;
        // n counts the definition rows. The ASSERT stops the reading before n runs past the
        // shipped fields, and the check after the loop catches rows that are missing.
        for (fields.first(); !fields.eof(); fields.next(), ++n) {
            ASSERT_LT(n, shipped->fields.size());
            const FieldSpec& f = shipped->fields.at(n);
            EXPECT_EQ(fields.fieldByName("Field Name").asString(), f.name);
            const QString type = fields.fieldByName("Data Type").asString();
            // Both parsers of the Data Type text must give the catalog's type for the field.
            EXPECT_EQ(fieldTypeFromName(type), int(fieldType(f.code))) << type.toStdString();
            EXPECT_EQ(fieldTypeFromKeyword(type), fieldType(f.code)) << type.toStdString();
            bool whole = false;
            // Size is stored as text. whole confirms that it parsed as an integer, besides
            // matching the catalog size.
            EXPECT_EQ(fields.fieldByName("Size").asString().toInt(&whole), f.size);
            EXPECT_TRUE(whole);
            EXPECT_EQ(fields.fieldByName("Default").asString(), f.defaultValue);
            EXPECT_EQ(fields.fieldByName("Required").asString(), f.required ? "Yes" : "No");
        }
        EXPECT_EQ(n, shipped->fields.size());

        Query indexes("tbldef",
                      QStringLiteral("SELECT * FROM \"Indexes\" WHERE \"Table ID\" = ? ORDER BY \"Index ID\""));
        indexes.setSession(&session);
        indexes.setParams({id});
        indexes.open();
        QStringList names;
        for (indexes.first(); !indexes.eof(); indexes.next())
            names.append(indexes.fieldByName("Index Name").asString() + u'='
                         + indexes.fieldByName("Field Name").asString());
        QStringList expected;
        if (!shipped->primaryKey.isEmpty())
            expected.append("PRIMARY=" + shipped->primaryKey.join(u';'));
        for (const IndexSpec& i : shipped->indexes)
            expected.append(i.name + u'=' + i.fields.join(u';'));
        EXPECT_EQ(names, expected);
    }
}

TEST_F(ProgramLayoutTest, CommonTablesDescribeEveryPickList)
{
    // Both common folders are checked the same way, and each must describe 25 pick lists.
    for (const char* folder : {"Common", "UpdateCommonTables"}) {
        SCOPED_TRACE(folder);
        Database& common = openFolder(path(folder), folder);
        EXPECT_TRUE(common.hasTable("ListDescriptions.DB"));
        EXPECT_TRUE(common.hasTable("ReportsList.db"));
        EXPECT_EQ(common.rowCount("ListDescriptions.DB"), 25);
        Query lists(folder, QStringLiteral("SELECT * FROM \"ListDescriptions\""));
        lists.setSession(&session);
        lists.open();
        for (lists.first(); !lists.eof(); lists.next()) {
            // Each list names a herd table in the catalog, and its ID, description and sort fields
            // must all exist there.
            const TableSpec* t = shippedCatalog().find(lists.fieldByName("ListTableName").asString());
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->database, "herd");
            for (const char* field : {"IDFieldName", "DescriptionFieldName"})
                EXPECT_NE(t->field(lists.fieldByName(field).asString()), nullptr) << field;
            // SortBy may name several fields, and each one must exist in the listed table.
            for (const QString& f : IndexDef::splitFields(lists.fieldByName("SortBy").asString()))
                EXPECT_NE(t->field(f), nullptr);
            EXPECT_FALSE(lists.fieldByName("ListDescription").asString().isEmpty());
            EXPECT_FALSE(lists.fieldByName("GridSelection").asString().isEmpty());
        }
    }
    // The Common folder is opened again under a new alias. Its Databases.db must ship empty, and
    // Options.db must be present.
    Database& common = openFolder(path("Common"), "common-only");
    for (const char* t : {"Databases.db", "Options.db"})
        EXPECT_TRUE(common.hasTable(t)) << t;
    EXPECT_EQ(common.rowCount("Databases.db"), 0);
}

TEST_F(ProgramLayoutTest, LayingOutAgainKeepsTheUsersCommonRows)
{
    // A separate folder keeps the suite's shared layout untouched by the changes below.
    QTemporaryDir again;
    ASSERT_TRUE(layOutProgramFolder(shippedCatalog(), QStringLiteral(PASTORIN_DATA_DIR "/text"), again.path()).ok);
    {
        Database& common = openFolder(again.filePath("Common"), "user-common");
        // Imitates a user's work: a registered database, changed list selections and a dropped
        // Options.db.
        common.execute(
            QStringLiteral("INSERT INTO \"Databases\" (\"Description\", \"Database Path\", \"DatabasePrefix\") "
                           "VALUES (?, ?, ?)"),
            {"Main Database", "/somewhere/DB_1", "0001"});
        common.execute(QStringLiteral("UPDATE \"ListDescriptions\" SET \"Selected\" = 'N'"));
        common.dropTable("Options.db");
        // The folder is closed before the second layout writes into it.
        session.closeFolder(again.filePath("Common"));
    }
    const LayoutResult second =
        layOutProgramFolder(shippedCatalog(), QStringLiteral(PASTORIN_DATA_DIR "/text"), again.path());
    ASSERT_TRUE(second.ok) << second.errors.join(u'\n').toStdString();
    Database& common = openFolder(again.filePath("Common"), "user-common-2");
    // The user's database row survives the second layout, the dropped table comes back, and all 25
    // lists remain.
    EXPECT_EQ(common.scalar(QStringLiteral("SELECT \"Database Path\" FROM \"Databases\"")).toString(),
              "/somewhere/DB_1");
    EXPECT_TRUE(common.hasTable("Options.db"));
    EXPECT_EQ(common.rowCount("ListDescriptions.DB"), 25);
}

TEST(BuildProgramFolder, HoldsTheShippedData)
{
    // The same files the layout writes must also be present in the folder produced by the build.
    const QDir program(builtProgramFolder());
    for (const char* file : {"TblDef/Tables.sqlite", "Common/Tables.sqlite", "Common/EmptyTables.zip",
                             "Common/Local.zip", "UpdateCommonTables/Tables.sqlite",
                             "UpdateCommonTables/BreedingMethodsList.zip", "License.txt", "Readme.txt"})
        EXPECT_TRUE(QFileInfo(program.filePath(file)).isFile()) << file;
}

} // namespace
