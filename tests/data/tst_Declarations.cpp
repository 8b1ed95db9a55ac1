// The data modules declare the fields and orders they rely on; the shipped table
// definitions must hold every one of them with the same type and size.

#include "data/catalog/ProgramLayout.h"
#include "data/catalog/TableCatalog.h"

#include "database/dLivestockDecl.h"

#include "platform/tablestore/TableStore.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ShippedData;

namespace {

// Checks each table dataset declared by the data modules against the shipped catalog, then against
// real tables. The first test needs only the catalog. Besides table, database, field types, named
// index and ordering prefix, it requires the result field of each lookup to exist in
// LivestockData.DB. The second test compares the animals table field by field, in order. The third
// lays out a program folder, fills a herd folder and a local folder from the shipped archives,
// registers all three aliases on one TableStore session, and opens each dataset in its declared
// order. There, every declared non-lookup field must be found.
QString databaseOf(const QString& databaseName)
{
    if (databaseName == QLatin1String("VRK_Livestock"))
        return QStringLiteral("herd");
    if (databaseName == QLatin1String("VRK_Common"))
        return QStringLiteral("common");
    if (databaseName == QLatin1String("VRK_Local"))
        return QStringLiteral("local");
    return {};
}

bool startsWith(const QStringList& fields, const QStringList& wanted)
{
    if (wanted.size() > fields.size())
        return false;
    for (int i = 0; i < wanted.size(); ++i)
        if (fields.at(i).compare(wanted.at(i), Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

void expectAgrees(const DataSetDecl& decl)
{
    SCOPED_TRACE(decl.name.toStdString() + " on " + decl.tableName.toStdString());
    const TableSpec* shipped = shippedCatalog().find(decl.tableName);
    ASSERT_NE(shipped, nullptr) << "no shipped definition";
    if (!decl.databaseName.isEmpty()) {
        EXPECT_EQ(shipped->database, databaseOf(decl.databaseName));
    }
    for (const FieldDecl& f : decl.fields) {
        if (f.isLookup()) {
            // The result field is looked up in LivestockData.DB, whatever table the declaration
            // itself is on.
            EXPECT_NE(shippedCatalog().find(QStringLiteral("LivestockData.DB"))->field(f.lookupResultField), nullptr)
                << "the lookup of " << f.lookupResultField.toStdString() << " has no source field";
            continue;
        }
        const FieldSpec* field = shipped->field(f.name);
        // A failed ASSERT ends only this helper call, leaving the other declarations to be
        // checked.
        ASSERT_NE(field, nullptr) << "field " << f.name.toStdString();
        if (!f.type.isEmpty()) {
            EXPECT_EQ(field->type, f.type) << "field " << f.name.toStdString();
        }
    }
    if (!decl.indexName.isEmpty()) {
        bool found = false;
        for (const IndexSpec& i : shipped->indexes)
            found = found || i.name.compare(decl.indexName, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << "index " << decl.indexName.toStdString();
    }
    if (!decl.indexFieldNames.isEmpty()) {
        // Empty parts are skipped, so "A;;B;" asks for [A, B].
        const QStringList wanted = decl.indexFieldNames.split(u';', Qt::SkipEmptyParts);
        // The primary key counts as an order here, as well as every named index.
        bool found = startsWith(shipped->primaryKey, wanted);
        for (const IndexSpec& i : shipped->indexes)
            found = found || startsWith(i.fields, wanted);
        EXPECT_TRUE(found) << "no index on " << decl.indexFieldNames.toStdString();
    }
    // The detail index is matched by name, ignoring case, and its leading fields must be the
    // master fields.
    if (!decl.masterFields.isEmpty() && !decl.indexName.isEmpty()) {
        for (const IndexSpec& i : shipped->indexes) {
            if (i.name.compare(decl.indexName, Qt::CaseInsensitive) == 0) {
                EXPECT_TRUE(startsWith(i.fields, decl.masterFields.split(u';')))
                    << "the detail index does not start with the master fields";
            }
        }
    }
}

TEST(Declarations, EveryTableDataSetAgreesWithTheShippedDefinitions)
{
    ASSERT_TRUE(shippedCatalog().ok());
    int tables = 0;
    for (const QList<DataSetDecl>* decls : {&livestockDataSetDecls(), &vrkListsDataSetDecls()})
        for (const DataSetDecl& decl : *decls)
            if (decl.kind == DataSetKind::Table && !decl.tableName.isEmpty()) {
                ++tables;
                expectAgrees(decl);
            }
    // A floor on the count, so a declaration list that came up empty cannot pass.
    EXPECT_GT(tables, 60);
}

TEST(Declarations, AnimalsTableFieldsMatchInOrder)
{
    const TableSpec* shipped = shippedCatalog().find(QStringLiteral("LivestockData.DB"));
    ASSERT_NE(shipped, nullptr);
    const QList<FieldDecl> declared = livestockDataFields();
    // Sizes are asserted first so that indexing both lists by i stays in range.
    ASSERT_EQ(declared.size(), shipped->fields.size());
    for (int i = 0; i < declared.size(); ++i) {
        EXPECT_EQ(declared[i].name, shipped->fields[i].name);
        EXPECT_EQ(declared[i].type, shipped->fields[i].type) << declared[i].name.toStdString();
    }
}

// A herd database made from the template, the local folder refilled from its archive
// and the common folder as laid out: every table dataset of the modules opens in its
// order, with every field it declares.
TEST(Declarations, EveryTableDataSetOpensOnTheShippedTables)
{
    using namespace Platform::TableStore;
    QTemporaryDir program;
    const ShippedData::LayoutResult laid =
        layOutProgramFolder(shippedCatalog(), QStringLiteral(PASTORIN_DATA_DIR "/text"), program.path());
    ASSERT_TRUE(laid.ok) << laid.errors.join(u'\n').toStdString();
    const QDir dir(program.path());
    // The herd folder DB_1 and the Local folder must exist before the archives are extracted into
    // them.
    ASSERT_TRUE(dir.mkpath("DB_1") && dir.mkpath("Local"));
    ASSERT_TRUE(Platform::Zip::extractAll(dir.filePath("Common/EmptyTables.zip"), dir.filePath("DB_1")).ok);
    ASSERT_TRUE(Platform::Zip::extractAll(dir.filePath("Common/Local.zip"), dir.filePath("Local")).ok);

    Session session;
    // These aliases are the database names the declarations carry, so each Table below resolves to
    // one of these folders.
    session.addDatabase("VRK_Livestock", dir.filePath("DB_1"));
    session.addDatabase("VRK_Common", dir.filePath("Common"));
    session.addDatabase("VRK_Local", dir.filePath("Local"));
    int opened = 0;
    for (const QList<DataSetDecl>* decls : {&livestockDataSetDecls(), &vrkListsDataSetDecls()}) {
        for (const DataSetDecl& decl : *decls) {
            // Unlike the catalog test, declarations without a database alias are skipped here,
            // since they cannot be opened.
            if (decl.kind != DataSetKind::Table || decl.tableName.isEmpty() || decl.databaseName.isEmpty())
                continue;
            SCOPED_TRACE(decl.name.toStdString());
            Table table(decl.databaseName, decl.tableName);
            table.setSession(&session);
            // An index name, when present, decides the order. The field-name ordering is used only
            // without one.
            if (!decl.indexName.isEmpty())
                table.setIndexName(decl.indexName);
            else if (!decl.indexFieldNames.isEmpty())
                table.setIndexFieldNames(decl.indexFieldNames);
            // A StoreError from open or field lookup becomes a failure for this declaration only.
            // The loop goes on, and opened counts only datasets that opened.
            try {
                table.open();
                for (const FieldDecl& f : decl.fields) {
                    if (!f.isLookup()) {
                        EXPECT_NE(table.findField(f.name), nullptr) << f.name.toStdString();
                    }
                }
                ++opened;
            } catch (const StoreError& e) {
                ADD_FAILURE() << e.message().toStdString();
            }
            // Closed whether or not the open succeeded, before the next declaration reuses the
            // session.
            table.close();
        }
    }
    EXPECT_GT(opened, 60);
    session.closeAll();
}

} // namespace
