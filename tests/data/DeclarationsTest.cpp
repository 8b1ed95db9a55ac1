// The data modules declare the fields and orders they rely on; the shipped table
// definitions must hold every one of them with the same type and size.

#include "TableCatalog.h"

#include "dLivestockDecl.h"

#include <gtest/gtest.h>

using namespace ShippedData;

namespace {

// Checks each table dataset declared by the data modules against the shipped catalog. The table
// must exist, must sit in the database its alias maps to, and must hold each non-lookup field with
// the declared type. A named index must exist, and an ordering given as field names must be a
// leading part of the primary key or of some index. databaseOf maps the three aliases to catalog
// database names, and startsWith is the case-insensitive prefix test that the ordering checks use.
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
    // A wanted list longer than the fields can never be a prefix. For example, fields [A, B] with
    // wanted [a] gives true, and wanted [a, b, c] gives false. An empty wanted list gives true.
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
    const TableSpec* spec = shippedCatalog().find(decl.tableName);
    // A failed ASSERT only returns from this helper, so the remaining declarations are still
    // checked.
    ASSERT_NE(spec, nullptr) << "no shipped definition";
    if (!decl.databaseName.isEmpty())
        EXPECT_EQ(spec->database, databaseOf(decl.databaseName));
    for (const FieldDecl& f : decl.fields) {
        // Lookup fields are not matched against the table's fields here.
        if (f.isLookup())
            continue;
        const FieldSpec* field = spec->field(f.name);
        ASSERT_NE(field, nullptr) << "field " << f.name.toStdString();
        // A declaration with no type has only its presence checked.
        if (!f.type.isEmpty())
            EXPECT_EQ(field->type, f.type) << "field " << f.name.toStdString();
    }
    if (!decl.indexName.isEmpty()) {
        bool found = false;
        for (const IndexSpec& i : spec->indexes)
            found = found || i.name.compare(decl.indexName, Qt::CaseInsensitive) == 0;
        EXPECT_TRUE(found) << "index " << decl.indexName.toStdString();
    }
    if (!decl.indexFieldNames.isEmpty()) {
        // "A;B;" splits into [A, B]. Empty parts are dropped, so a trailing separator does no
        // harm.
        const QStringList wanted = decl.indexFieldNames.split(u';', Qt::SkipEmptyParts);
        // The primary key counts as an order the dataset may use, alongside the named indexes.
        bool found = startsWith(spec->primaryKey, wanted);
        for (const IndexSpec& i : spec->indexes)
            found = found || startsWith(i.fields, wanted);
        EXPECT_TRUE(found) << "no index on " << decl.indexFieldNames.toStdString();
    }
    // Only when a dataset has both master fields and an index name: the named index must begin
    // with the master fields, in order.
    if (!decl.masterFields.isEmpty() && !decl.indexName.isEmpty()) {
        for (const IndexSpec& i : spec->indexes)
            if (i.name.compare(decl.indexName, Qt::CaseInsensitive) == 0)
                EXPECT_TRUE(startsWith(i.fields, decl.masterFields.split(u';')))
                    << "the detail index does not start with the master fields";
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
    // A lower bound, so a declaration list that came up empty, or mostly skipped, cannot pass
    // unnoticed.
    EXPECT_GT(tables, 60);
}

TEST(Declarations, AnimalsTableFieldsMatchInOrder)
{
    const TableSpec* spec = shippedCatalog().find(QStringLiteral("LivestockData.DB"));
    ASSERT_NE(spec, nullptr);
    const QList<FieldDecl> declared = livestockDataFields();
    // Equal sizes are asserted first, so the indexed loop below stays within both lists. The loop
    // then requires the same order, field by field.
    ASSERT_EQ(declared.size(), spec->fields.size());
    for (int i = 0; i < declared.size(); ++i) {
        EXPECT_EQ(declared[i].name, spec->fields[i].name);
        EXPECT_EQ(declared[i].type, spec->fields[i].type) << declared[i].name.toStdString();
    }
}

} // namespace
