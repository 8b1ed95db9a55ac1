// The structure upgrade against the shipped table definitions, and whether a database
// needs the upgrade at all.
#include "tests/database/upgrade/UpgradeFixture.h"

#include "database/pCommon.h"
#include "database/upgrade/dUpdateDatabases.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniHelpers.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/AppFolder.h"

using namespace Platform::TableStore;

namespace {
// Splits the log on CRLF, the line end the upgrade log uses, and returns every line that contains
// the text. The tests check whether the result is empty or count its entries.
QStringList linesWith(const QString& log, const QString& text)
{
    QStringList out;
    for (const QString& line : log.split(QStringLiteral("\r\n")))
        if (line.contains(text))
            out << line;
    return out;
}

// Each index of the table as the engine keeps it, in name order.
QStringList indexesOf(const TableDef& def)
{
    QStringList out;
    // Each index is written as name(fields) followed by its flags. Two lists therefore compare
    // equal only when names, fields and all four flags agree.
    for (const IndexDef& ix : def.indexes)
        out << QStringLiteral("%1(%2)%3%4%5%6")
                   .arg(ix.name, ix.fieldsText(), ix.primary ? QStringLiteral(" primary") : QString(),
                        ix.unique ? QStringLiteral(" unique") : QString(),
                        ix.caseInsensitive ? QStringLiteral(" nocase") : QString(),
                        ix.descending ? QStringLiteral(" desc") : QString());
    // Sorting makes the comparison independent of the order in which the definition holds its
    // indexes.
    out.sort();
    return out;
}
} // namespace

TEST_F(UpgradeFixture, AHerdMadeFromTheShippedTablesMatchesTheDefinitions)
{
    const QStringList before = dump();
    // UpdateDatabaseStructures takes the definitions folder, the herd folder and the log file, and
    // returns false when the walk over the tables stops on an error.
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    // The dump is taken before the run, so any rewritten row or reshaped table in a herd that
    // already matches its definitions shows up as a difference here.
    EXPECT_EQ(dump(), before);
    const QString log = readLog();
    EXPECT_TRUE(log.startsWith(QStringLiteral("[Properties]\r\nDate Time="))) << log.left(200);
    EXPECT_TRUE(log.contains(QStringLiteral("\r\nUpdate Log:\r\nTable: ") + AddBackslash(m_herd)));
    EXPECT_TRUE(linesWith(log, QStringLiteral(", Changed")).isEmpty()) << linesWith(log, QStringLiteral(", Changed"));
    EXPECT_TRUE(linesWith(log, QStringLiteral(", New")).isEmpty());
    EXPECT_TRUE(linesWith(log, QStringLiteral("Add ")).isEmpty()) << linesWith(log, QStringLiteral("Add "));
    EXPECT_TRUE(linesWith(log, QStringLiteral("CreateNewTable")).isEmpty());
    // Exactly one success line means the walk over the tables reached its end once.
    EXPECT_TRUE(linesWith(log, QStringLiteral("Successfully completed updating the table structures.  ")).size() == 1);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors();
}

TEST_F(UpgradeFixture, AnOlderShapeIsBroughtInLineWithTheDefinitions)
{
    // Captured before olderShape alters the table, so it is the reference the upgraded indexes are
    // compared against further down.
    const QStringList shippedIndexes = indexesOf(herd().tableDef(QStringLiteral("LivestockData.DB")));
    olderShape();
    olderAnimals();
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile())) << m_messages.errors();
    const QString log = readLog();

    // Fields: added, and changed (type or checks) with their values converted.
    const TableDef animals = herd().tableDef(QStringLiteral("LivestockData.DB"));
    EXPECT_GE(animals.fieldIndex(QStringLiteral("Orphan")), 0);
    EXPECT_EQ(animals.fields[animals.fieldIndex(QStringLiteral("Dead"))].defaultValue, QStringLiteral("N"));
    // The first field of the older shape is converted to Alpha of size 15, and its stored values
    // become text, as the typeof check below shows.
    EXPECT_EQ(animals.fields[0].type, FieldType::Alpha);
    EXPECT_EQ(animals.fields[0].size, 15);
    EXPECT_EQ(value(QStringLiteral("SELECT \"Dam ID\" FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("42"));
    EXPECT_EQ(value(QStringLiteral("SELECT typeof(\"Animal ID\") FROM \"LivestockData\" WHERE \"Tag No\" = 'K43'")),
              QStringLiteral("text"));
    EXPECT_TRUE(log.contains(QStringLiteral("    Add Field, strFieldName = Orphan\r\n")));
    EXPECT_TRUE(log.contains(QStringLiteral("      dmodUpdateDatabases.GetFieldStatus, Field: Dead, Changed\r\n"
                                            "    Change Field, strFieldName = Dead, FieldByName(strFieldName) = ")));

    // Indexes: renamed, added, and the primary index of a table that had none.
    const QStringList names = herd().indexNames(QStringLiteral("LivestockData.DB"));
    EXPECT_TRUE(names.contains(QStringLiteral("SI_TagNo")));
    EXPECT_TRUE(names.contains(QStringLiteral("SI_DamID")));
    EXPECT_FALSE(names.contains(QStringLiteral("TagNoIndex")));
    // The renamed index is the shipped one, made once under its own name.
    EXPECT_EQ(indexesOf(herd().tableDef(QStringLiteral("LivestockData.DB"))), shippedIndexes);
    EXPECT_NE(herd().tableDef(QStringLiteral("LivestockData.DB")).primaryIndex(), nullptr);
    EXPECT_TRUE(log.contains(QStringLiteral("      Add Secondary Index = SI_TagNo, Field Name = Tag No\r\n")));
    const TableDef custom = herd().tableDef(QStringLiteral("Custom.db"));
    ASSERT_NE(custom.primaryIndex(), nullptr);
    EXPECT_EQ(custom.primaryIndex()->fieldsText(), QStringLiteral("Custom ID"));
    EXPECT_TRUE(log.contains(QStringLiteral("      Add Primary Index, Field Name = Custom ID\r\n")));

    // A missing table is created with its fields, indexes and validity checks.
    ASSERT_TRUE(herd().hasTable(QStringLiteral("Pictures.db")));
    const TableDef pictures = herd().tableDef(QStringLiteral("Pictures.db"));
    EXPECT_EQ(pictures.fields.size(), 5);
    // The validity check of the created table is applied too: its first field is required.
    EXPECT_TRUE(pictures.fields[0].required);
    EXPECT_EQ(herd().indexNames(QStringLiteral("Pictures.db")), QStringList{QStringLiteral("SI_AnimalID")});
    // Either spelling of the table's extension is accepted in the log entry.
    EXPECT_TRUE(log.contains(QStringLiteral("  dmodUpdateDatabases.CreateNewTable: Pictures.DB\r\n"))
                || log.contains(QStringLiteral("  dmodUpdateDatabases.CreateNewTable: Pictures.db\r\n")));

    // A second run finds nothing left to do, the created table's checks included.
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    // Splitting on the table header gives one piece per table, and mid(1) drops the properties
    // before the first table. A "Change Field" in any remaining piece means that table still
    // differed from its definition.
    const QStringList tables = readLog().split(QStringLiteral("\r\nTable: "));
    for (const QString& section : tables.mid(1))
        EXPECT_FALSE(section.contains(QStringLiteral("Change Field"))) << section.left(300);
    // The first run logged "Add Secondary Index" for SI_TagNo. Passing here therefore shows that
    // each run writes a fresh log rather than appending to the old one.
    EXPECT_TRUE(linesWith(readLog(), QStringLiteral("Add Secondary Index")).isEmpty());
    EXPECT_TRUE(linesWith(readLog(), QStringLiteral("Add Field")).isEmpty());
}

// A picture in the definitions is applied, so the next upgrade finds the field unchanged
// instead of rewriting it every time.
TEST_F(UpgradeFixture, APictureIsAppliedAndComparedAlike)
{
    Database& defs = RequireDatabase(path(QStringLiteral("TblDef")));
    // The definitions database is edited in place, and the subquery picks the Sex row of
    // LivestockData only. Other tables with a Sex field keep their picture.
    defs.execute(QStringLiteral("UPDATE \"FieldDefinitions\" SET \"Picture\" = '&&&' WHERE \"Field Name\" = 'Sex' "
                                "AND \"Table ID\" = (SELECT \"Table ID\" FROM \"Tables\" "
                                "WHERE \"Table Name\" = 'LivestockData.DB')"));
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    EXPECT_TRUE(readLog().contains(QStringLiteral("Field: Sex, Changed")));
    const TableDef animals = herd().tableDef(QStringLiteral("LivestockData.DB"));
    EXPECT_EQ(animals.fields[animals.fieldIndex(QStringLiteral("Sex"))].picture, QStringLiteral("&&&"));
    // The second run must compare the stored picture with the definition the same way it applied
    // it. Otherwise the field would be reported Changed again.
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    EXPECT_TRUE(readLog().contains(QStringLiteral("Field: Sex, Unchanged")));
}

// A failing table stops the walk; the error is reported and the log is written anyway.
TEST_F(UpgradeFixture, AFailedStructureUpdateReportsAndKeepsItsLog)
{
    Database& defs = RequireDatabase(path(QStringLiteral("TblDef")));
    // A NULL size for Sex makes this table's update fail, and the walk stops at LivestockData.
    defs.execute(QStringLiteral("UPDATE \"FieldDefinitions\" SET \"Size\" = NULL WHERE \"Field Name\" = 'Sex' "
                                "AND \"Table ID\" = (SELECT \"Table ID\" FROM \"Tables\" "
                                "WHERE \"Table Name\" = 'LivestockData.DB')"));
    EXPECT_FALSE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    const QString error = QStringLiteral("Error 92: cannot update the database structures.\r\n"
                                         "Table: LivestockData.DB, Field: Sex");
    // Exactly one error is reported: the failure is not repeated for later tables.
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors().first().startsWith(error)) << m_messages.errors();
    const QString log = readLog();
    EXPECT_TRUE(log.contains(QStringLiteral("  dmodUpdateDatabases.UpdateTableStructure: LivestockData.DB")));
    // The same error text also goes into the log, followed by the two spaces that end the log's
    // entries.
    EXPECT_TRUE(log.contains(error + QStringLiteral("  "))) << log.right(300);
    // The walk stopped at the failing table, so no completion line is written.
    EXPECT_FALSE(log.contains(QStringLiteral("Successfully completed")));
}

TEST_F(UpgradeFixture, WhetherADatabaseNeedsTheUpgrade)
{
    // The running program's path and its file version are what each recorded info file is compared
    // against.
    const QString program = Platform::applicationFilePath();
    const QString version = GetFileVersion(program);
    struct Case {
        const char* tag;
        QString application, version;
        bool needed;
    };
    // The cases show that the application path, whether in other case or another folder, never
    // decides the result. Versions compare numerically part by part: "0.10" is older, version plus
    // ".10" is newer, and a trailing ".0" is equal. An unreadable or missing version always asks
    // for the upgrade.
    const Case cases[] = {
        {"this program and version", program, version, false},
        {"the program in other letter case", program.toUpper(), version, false},
        {"a program moved to another folder, same version", QStringLiteral("/elsewhere/Pastorin"), version, false},
        {"an older version", program, QStringLiteral("0.0.1"), true},
        {"an older version counted in parts, not letters", program, QStringLiteral("0.10"), true},
        {"the same version with its zero parts", program, version + QStringLiteral(".0"), false},
        // A newer program's tables are not cut back to this program's definitions.
        {"a newer version", program, QStringLiteral("99.0"), false},
        {"a newer version counted in parts, not letters", program, version + QStringLiteral(".10"), false},
        {"a text that is no version", program, QStringLiteral("unknown"), true},
        {"no version (written by a backup only)", program, QString(), true},
    };
    // With no info file at all, the database counts as needing the upgrade.
    EXPECT_TRUE(DatabaseNeedsUpdate(infoFile())) << "no info file";
    for (const Case& c : cases) {
        // The file is removed for each case, so a Version key from the previous case cannot
        // remain. This matters for the case with no version.
        QFile::remove(infoFile());
        ASSERT_TRUE(
            IniWriteString(infoFile(), QStringLiteral("Database Info"), QStringLiteral("Application"), c.application));
        // An empty version writes no Version key at all, rather than an empty one.
        if (!c.version.isEmpty()) {
            ASSERT_TRUE(
                IniWriteString(infoFile(), QStringLiteral("Database Info"), QStringLiteral("Version"), c.version));
        }
        EXPECT_EQ(DatabaseNeedsUpdate(infoFile()), c.needed) << c.tag;
    }
}
