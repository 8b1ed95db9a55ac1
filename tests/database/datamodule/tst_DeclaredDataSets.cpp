// The declarations of the data modules: order, tags, links and handler names.

#include "database/dLivestockDecl.h"

#include <gtest/gtest.h>

#include <QSet>

namespace {

// Collects the declaration names in list order, so the index comparisons in the tests below check
// declaration order.
QStringList names(const QList<DataSetDecl>& decls)
{
    QStringList out;
    for (const DataSetDecl& d : decls)
        out << d.name;
    return out;
}

} // namespace

// Tables are counted by adding each comparison's bool to an int. Any declaration that is not a
// table counts toward the 17. Names must not repeat, which is checked by comparing the size of a
// set built from them with the list's size.
TEST(DeclaredDataSets, HerdModuleHas40TablesAnd17QueriesInOrder)
{
    const QList<DataSetDecl>& decls = livestockDataSetDecls();
    int tables = 0;
    for (const DataSetDecl& d : decls)
        tables += d.kind == DataSetKind::Table;
    EXPECT_EQ(tables, 40);
    EXPECT_EQ(decls.size() - tables, 17);
    const QStringList n = names(decls);
    EXPECT_EQ(n.first(), "tblOptions");
    EXPECT_EQ(n.last(), "qryCurrentPastureSet");
    // These pin two pairs of datasets to their relative places in the declared order.
    EXPECT_LT(n.indexOf("tblLivestockData"), n.indexOf("tblMedicalRecords"));
    EXPECT_LT(n.indexOf("tblAnimalsPastured"), n.indexOf("tblLivestockLookup"));
    EXPECT_EQ(QSet<QString>(n.begin(), n.end()).size(), n.size()) << "component names repeat";
}

// Each row gives the expected tag, index name, index field list and master source. An empty string
// means nothing is declared. An index over several fields is written as names separated by
// semicolons.
TEST(DeclaredDataSets, TagsMasterLinksAndOrdersAreThoseOfTheModule)
{
    const struct {
        const char* name;
        int tag;
        const char* index;
        const char* indexFields;
        const char* master;
    } cases[] = {
        {"tblOptions", 0, "", "", ""},
        {"tblLivestockData", 0, "", "Dam ID", ""},
        {"tblMedicalRecords", 0, "SI_AnimalID", "", "datLivestockData"},
        {"tblPastureRecords", 0, "", "Pasture;Pasture Season", ""},
        {"tblAnimalsPastured", 0, "SI_PastureRecordsID", "", "datPastureRecords"},
        {"tblPictures", 0, "", "Animal ID", "datLivestockData"},
        {"qryAvailableAnimals", 10, "", "", ""},
        {"tblLivestockDataSearch", 3, "SI_TagNo", "", ""},
        {"tblSelectedAnimals", 2, "", "", ""},
        {"tblTestRecordsDest", 2, "", "Date Tested;Test Record ID", ""},
        {"tblTempVRKTable", 99, "", "", ""},
        {"qryEPDComparisons", 99, "", "", ""},
        {"qryAnimalsInPastures", 99, "", "Pasture;Pasture Season;Tag No", ""},
        {"qryExpensesSearch", 3, "", "", ""},
        {"tblLivestockDataTemp", 99, "", "", ""},
    };
    for (const auto& c : cases) {
        const DataSetDecl* d = findDataSetDecl(livestockDataSetDecls(), c.name);
        // ASSERT ends the test at a name that cannot be found, because the checks that follow
        // would read through a null pointer.
        ASSERT_NE(d, nullptr) << c.name;
        EXPECT_EQ(d->tag, c.tag) << c.name;
        EXPECT_EQ(d->indexName, c.index) << c.name;
        EXPECT_EQ(d->indexFieldNames, c.indexFields) << c.name;
        EXPECT_EQ(d->masterSource, c.master) << c.name;
    }
}

// Both modules' declarations are joined and only the queries are scanned. No query's SQL may hold
// a quoted '1', an = 'T' test or a .DB" table name in any letter case. The sire lookup then shows
// that the flag is tested against 'Y'.
TEST(DeclaredDataSets, DesignTimeSqlBindsItsValuesAndTestsFlagsAsYes)
{
    for (const DataSetDecl& d : livestockDataSetDecls() + vrkListsDataSetDecls()) {
        if (d.kind != DataSetKind::Query)
            continue;
        EXPECT_FALSE(d.sql.contains("'1'")) << d.name.toStdString();
        EXPECT_FALSE(d.sql.contains("= 'T'")) << d.name.toStdString();
        EXPECT_FALSE(d.sql.contains(".DB\"", Qt::CaseInsensitive)) << d.name.toStdString();
    }
    const DataSetDecl* sire = findDataSetDecl(livestockDataSetDecls(), "qrySireLookup");
    ASSERT_NE(sire, nullptr);
    EXPECT_TRUE(sire->sql.contains("\"Show In Lists\" = 'Y'"));
}

// All 37 list declarations have tag 0. Every table except the three named ones shares the
// tblCalvingEaseList insert handler, and queries have no insert handler.
TEST(DeclaredDataSets, ListModuleSharesOneInsertAndOnePostErrorRule)
{
    const QList<DataSetDecl>& decls = vrkListsDataSetDecls();
    EXPECT_EQ(decls.size(), 37);
    for (const DataSetDecl& d : decls) {
        EXPECT_EQ(d.tag, 0) << d.name.toStdString();
        const bool noRules = d.name == "tblBreedingMethodList" || d.name == "tblBreedListGestation"
                             || d.name == "tblReportsList" || d.kind == DataSetKind::Query;
        if (noRules)
            EXPECT_TRUE(d.handlerFor(DataSetEvent::AfterInsert).isEmpty()) << d.name.toStdString();
        else
            EXPECT_EQ(d.handlerFor(DataSetEvent::AfterInsert), "tblCalvingEaseListAfterInsert") << d.name.toStdString();
    }
    // On top of the shared insert rule, the feed list has its own after-post handler and the
    // reports list has its own post-error handler.
    EXPECT_EQ(findDataSetDecl(decls, "tblTypeOfFeedList")->handlerFor(DataSetEvent::AfterPost),
              "tblTypeOfFeedListAfterPost");
    EXPECT_EQ(findDataSetDecl(decls, "tblReportsList")->handlerFor(DataSetEvent::OnPostError),
              "tblReportsListPostError");
}

// The animal table and its search, destination and temporary copies must each declare 73 fields.
TEST(DeclaredDataSets, TheAnimalTablesDeclareTheSame73Fields)
{
    for (const char* name :
         {"tblLivestockData", "tblLivestockDataSearch", "tblLivestockDataDest", "tblLivestockDataTemp"}) {
        const DataSetDecl* d = findDataSetDecl(livestockDataSetDecls(), name);
        ASSERT_NE(d, nullptr) << name;
        EXPECT_EQ(d->fields.size(), 73) << name;
    }
}
