// The modules' declarations against the shipped table definitions, and the modules'
// components in their declared order.

#include "tests/database/datamodule/HerdFolderFixture.h"

#include "data/catalog/TableCatalog.h"

namespace {

struct Module {
    const char* name;
    const QList<DataSetDecl>& decls;
};

QString databaseOf(const QString& name)
{
    if (name == QLatin1String("VRK_Common"))
        return QStringLiteral("common");
    if (name == QLatin1String("VRK_Local"))
        return QStringLiteral("local");
    return QStringLiteral("herd");
}

} // namespace

TEST(Declarations, EveryDeclaredTableFieldAndIndexIsShipped)
{
    const ShippedData::Catalog& catalog = ShippedData::shippedCatalog();
    ASSERT_TRUE(catalog.ok()) << catalog.errors.join("\n").toStdString();

    QStringList problems;
    for (const Module& m : {Module{"DM_Livestock", livestockDataSetDecls()}, Module{"DM_VRKLists", vrkListsDataSetDecls()}}) {
        for (const DataSetDecl& d : m.decls) {
            if (d.kind != DataSetKind::Table || d.tableName.isEmpty())
                continue;
            const QString where = QString::fromLatin1(m.name) + "." + d.name;
            const ShippedData::TableSpec* shipped = catalog.find(d.tableName);
            if (!shipped) {
                problems << where + ": no shipped table " + d.tableName;
                continue;
            }
            if (shipped->database != databaseOf(d.databaseName))
                problems << where + ": " + d.tableName + " is shipped in " + shipped->database;
            for (const FieldDecl& f : d.fields) {
                if (f.isLookup())
                    continue;
                const ShippedData::FieldSpec* field = shipped->field(f.name);
                if (!field)
                    problems << where + ": field \"" + f.name + "\" missing";
                else if (!f.type.isEmpty() && field->type != f.type)
                    problems << where + ": field \"" + f.name + "\" is " + field->type + ", declared " + f.type;
            }
            if (!d.indexName.isEmpty()) {
                bool found = false;
                for (const ShippedData::IndexSpec& i : shipped->indexes)
                    found = found || i.name.compare(d.indexName, Qt::CaseInsensitive) == 0;
                if (!found)
                    problems << where + ": index " + d.indexName + " missing";
            }
            for (const QString& f : d.indexFieldNames.split(';', Qt::SkipEmptyParts))
                if (!shipped->field(f))
                    problems << where + ": order field \"" + f + "\" missing";
            for (const FieldDecl& f : d.fields)
                if (f.isLookup() && !catalog.find(QStringLiteral("LivestockData.DB"))->field(f.lookupResultField))
                    problems << where + ": lookup of \"" + f.lookupResultField + "\" has no source field";
        }
    }
    EXPECT_TRUE(problems.isEmpty()) << problems.join("\n").toStdString();
}

using Components = HerdFolder;

TEST_F(Components, ModulesHoldTheirDatasetsInDeclarationOrder)
{
    startModules();
    int tables = 0;
    int queries = 0;
    for (ts::DataSet* ds : DM_Livestock->dataSets())
        (qobject_cast<ts::Table*>(ds) ? tables : queries)++;
    EXPECT_EQ(tables, 40);
    EXPECT_EQ(queries, 17);
    EXPECT_EQ(DM_Livestock->component(0), DM_Livestock->tblOptions);
    EXPECT_EQ(DM_Livestock->dataSets().back(), DM_Livestock->qryCurrentPastureSet);
    EXPECT_EQ(DM_Livestock->tblMedicalRecords->masterSource(), DM_Livestock->tblLivestockData);
    EXPECT_EQ(DM_Livestock->tblAnimalsPastured->masterSource(), DM_Livestock->tblPastureRecords);
    EXPECT_EQ(DM_Livestock->qryAvailableAnimals->tag(), 10);
    EXPECT_EQ(DM_Livestock->datLivestockData->dataSet(), DM_Livestock->tblLivestockData);

    EXPECT_EQ(DM_VRKLists->componentCount(), 37);
    EXPECT_EQ(DM_VRKLists->component(0), DM_VRKLists->tblCalvingEaseList);
    EXPECT_EQ(DM_VRKLists->tblPasturesLookupList->indexFieldNames(), QString());
    EXPECT_EQ(DM_VRKLists->tblTattooList->indexName(), "SI_Tattoo");
    for (ts::DataSet* ds : DM_VRKLists->dataSets())
        EXPECT_EQ(ds->tag(), 0) << ds->name().toStdString();
}

TEST_F(Components, PersistentFieldsCarryTheirLabelsAndFormats)
{
    startModules();
    ts::Field& unitCost = DM_Livestock->tblMedicalRecords->declareField("Unit_Cost");
    EXPECT_EQ(unitCost.displayLabel(), "Unit Cost");
    EXPECT_EQ(unitCost.displayFormat(), "$###0.00##");
    EXPECT_EQ(unitCost.editFormat(), "###0.00##");
    EXPECT_EQ(DM_Livestock->tblExpenses->declareField("Amount").displayLabel(), "Amount ($)");
    EXPECT_FALSE(DM_Livestock->qryDamLookup->declareField("Animal ID").isVisible());
}
