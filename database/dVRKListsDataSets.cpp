// The datasets of TDM_VRKLists in the module's order.

#include "database/DatabaseNames.h"
#include "database/dLivestockDecl.h"

namespace {

using E = DataSetEvent;

// The two handler names are looked up as method names of TDM_VRKLists, so renaming
// tblCalvingEaseListAfterInsert or tblCalvingEaseListPostError there means changing these texts
// too; every list row with rules on uses both, and the list-descriptions table uses kInsert alone.
const QString kInsert = QStringLiteral("tblCalvingEaseListAfterInsert");
const QString kPostError = QStringLiteral("tblCalvingEaseListPostError");

// One pick-list file described once: each name in components becomes its own dataset over the same
// table, with the same order and fields, so the calving, feed and pasture lists open two or three
// copies of one file.
struct ListRow {
    QStringList components;
    QString table;
    // A row sets either orderFields or orderIndex: tattoo, gestation, group description and
    // breeding method use a named index, the test descriptions list sets neither and keeps the
    // table's own order.
    QString orderFields; // index fields
    QString orderIndex;  // or an index name
    QList<FieldDecl> fields;
    // False leaves the dataset with no shared insert or post-error handler; only the gestation
    // copy of the breed list and the breeding method list turn it off.
    bool rules = true;
};

// Turns the rows into one herd-database table declaration per component, then adds the reports and
// list-description tables of the common database and the two pasture queries, in that order.
QList<DataSetDecl> buildListDataSets()
{
    // The gestation row declares no fields and opens the breed file through its own index; the
    // weight adjustment row is the one whose key field comes first rather than last.
    const QList<ListRow> rows = {
        {{"tblCalvingEaseList", "tblCalvingEaseLookupList"},
         "CalvingEaseList.DB",
         "Score",
         {},
         {Fld("Calving Ease", "A50"), Fld("Score", "I"), Fld("Calving Ease ID", "A15")}},
        {{"tblCalvingPeriodList", "tblCalvingPeriodLookupList"},
         "CalvingPeriodList.DB",
         "Score",
         {},
         {Fld("Calving Period", "A50"), Fld("Score", "I"), Fld("Calving Period ID", "A15")}},
        {{"tblCowProblemsList", "tblCowProblemsLookupList"},
         "CowProblemsList.DB",
         "Score",
         {},
         {Fld("Cow Problems", "A50"), Fld("Score", "I"), Fld("Cow Problems ID", "A15")}},
        {{"tblCalfBirthConditionList", "tblCalfBirthConditionLookupList"},
         "CalfBirthConditionList.DB",
         "Score",
         {},
         {Fld("Calf Birth Condition", "A50"), Fld("Score", "I"), Fld("Calf Birth Condition ID", "A15")}},
        {{"tblRateOfGainDescList"},
         "RateOfGainDescList.db",
         "Rate of Gain Desc",
         {},
         {Fld("Rate of Gain Desc", "A40").withLabel("Rate of Gain Descriptions"),
          Fld("Usage_Type", "A50").withLabel("Usage Type"), Fld("Rate of Gain Desc ID", "A15")}},
        {{"tblTypeOfFeedList", "tblTypeOfFeedListQEW", "tblTypeOfFeedLookUpList"},
         "TypeOfFeedList.db",
         "Type of Feed",
         {},
         {Fld("Type of Feed", "A100"),
          Fld("Default Unit Price", "$").withDisplayFormat("###0.00##").withEditFormat("###0.00##"),
          Fld("Default Units", "A5"), Fld("Type of Feed ID", "A15")}},
        {{"tblColourList"}, "ColourList.DB", "Colour", {}, {Fld("Colour", "A30"), Fld("Colour ID", "A15")}},
        {{"tblHornCodeList"},
         "HornCodeList.db",
         "Horn Code",
         {},
         {Fld("Horn Code", "A15"), Fld("Horn Code ID", "A15")}},
        {{"tblMedicineList"},
         "MedicineList.db",
         "Medicine",
         {},
         {Fld("Medicine", "A100"), Fld("Unit_Cost", "$").withLabel("Unit Cost"), Fld("Units", "A12"),
          Fld("Medicine ID", "A15")}},
        {{"tblPurchasedFromList"},
         "PurchasedFromList.DB",
         "Purchased From",
         {},
         {Fld("Purchased From", "A30"), Fld("Purchased From ID", "A15")}},
        {{"tblSoldToList"}, "SoldToList.DB", "Sold To", {}, {Fld("Sold To", "A30"), Fld("Sold To ID", "A15")}},
        {{"tblPastureSeasonsList"},
         "PastureSeasonsList.db",
         "Pasture Season",
         {},
         {Fld("Pasture Season", "A40"), Fld("Pasture Season ID", "A15")}},
        {{"tblTimeOfBirthList"},
         "TimeOfBirthList.db",
         "Time Of Birth",
         {},
         {Fld("Time Of Birth", "A30"), Fld("Time Of Birth ID", "A15")}},
        {{"tblTestResultsList"},
         "TestResultsList.DB",
         "Test Result",
         {},
         {Fld("Test Result", "A40"), Fld("Test Result ID", "A15")}},
        {{"tblTattooList"},
         "TattooList.DB",
         {},
         "SI_Tattoo",
         {Fld("Tattoo No", "A30"), Fld("Year", "A4"), Fld("Tattoo ID", "A15")}},
        {{"tblTagColourList"},
         "TagColourList.db",
         "Tag Colour",
         {},
         {Fld("Tag Colour", "A30"), Fld("Tag Colour ID", "A15")}},
        {{"tblBreedList"},
         "BreedList.db",
         "Breed",
         {},
         {Fld("Breed", "A50"), Fld("Gestation Period", "I"), Fld("Breed ID", "A15")}},
        {{"tblBreedListGestation"}, "BreedList.DB", {}, "SI_GestationPeriod", {}, false},
        {{"tblPastureList", "tblPasturesLookupList"},
         "PastureList.db",
         "Pasture",
         {},
         {Fld("Pasture", "A40"), Fld("Pasture ID", "A15")}},
        {{"tblExpensesList"},
         "ExpensesList.DB",
         "Description of Expense",
         {},
         {Fld("Description of Expense", "A50"), Fld("Expense Desc ID", "A15"), Fld("CostPerAnimal", "$")}},
        {{"tblTestDescriptionsList"},
         "TestDescriptionsList.db",
         {},
         {},
         {Fld("Test Description", "A40"), Fld("Test Description ID", "A15")}},
        {{"tblGroupDescList"},
         "GroupDescList.db",
         {},
         "SI_GroupDescription",
         {Fld("GroupDescription", "A50"), Fld("GroupID", "A15")}},
        {{"tblWeightAdjustmentFactorsList"},
         "WeightAdjustmentFactorsList.db",
         "Age_of_Dam",
         {},
         {Fld("Adjustment_Factor_ID", "A15"), Fld("Age_of_Dam", "F"), Fld("Adjustment_Male_Calf", "F"),
          Fld("Adjustment_Female_Calf", "F")}},
        {{"tblFrameScoreList"},
         "FrameScoreList.db",
         "Frame Score",
         {},
         {Fld("Frame Score", "A30"), Fld("Frame Score ID", "A15")}},
        {{"tblBreedingMethodList"},
         "BreedingMethodList.DB",
         {},
         "SI_BreedingMethod",
         {Fld("BreedingMethod", "A30").withLabel("Breeding Method"), Fld("BreedingMethodID", "A15")},
         false},
        {{"tblTestedByList"},
         "TestedByList.db",
         "Tested By",
         {},
         {Fld("Tested By", "A50"), Fld("Tested By ID", "A15")}},
    };

    QList<DataSetDecl> l;
    for (const ListRow& row : rows) {
        for (const QString& component : row.components) {
            DataSetDecl d;
            d.name = component;
            d.kind = DataSetKind::Table;
            d.databaseName = HerdDatabaseName;
            d.tableName = row.table;
            d.tag = 0;
            // The pasture lookup copy keeps the table's own order.
            if (component != QLatin1String("tblPasturesLookupList")) {
                d.indexFieldNames = row.orderFields;
                d.indexName = row.orderIndex;
            }
            d.fields = row.fields;
            // The events list is replaced here, not appended to, so a dataset with rules has
            // exactly the two shared handlers before the feed step below.
            if (row.rules)
                d.events = {{E::AfterInsert, kInsert}, {E::OnPostError, kPostError}};
            // insert(1, ...) needs the two-entry list set above, which holds because the feed row
            // keeps rules on; the result runs AfterInsert, AfterPost, OnPostError in that order.
            // Only this first feed component gets it, not the Quick Entry or lookup copies.
            if (component == QLatin1String("tblTypeOfFeedList"))
                d.events.insert(1, {E::AfterPost, QStringLiteral("tblTypeOfFeedListAfterPost")});
            l << d;
        }
    }

    // No order and no shared insert rule: a new report gets no record key from the list rule, and
    // a save that fails goes only to tblReportsListPostError.
    DataSetDecl reports;
    reports.name = QStringLiteral("tblReportsList");
    reports.databaseName = CommonDatabaseName;
    reports.tableName = QStringLiteral("ReportsList.db");
    reports.fields = {Fld("Report Name"), Fld("Report Path")};
    reports.events = {{E::OnPostError, QStringLiteral("tblReportsListPostError")}};
    l << reports;

    // The list descriptions get the shared insert rule but not the shared post-error repair, and
    // declare no fields.
    DataSetDecl listDesc;
    listDesc.name = QStringLiteral("tblListDescTemp");
    listDesc.databaseName = CommonDatabaseName;
    listDesc.tableName = QStringLiteral("ListDescriptions.DB");
    listDesc.events = {{E::AfterInsert, kInsert}};
    l << listDesc;

    // DISTINCT compares all six columns, Animal ID included, so only a repeated identical row is
    // merged; the query takes no parameters.
    DataSetDecl available;
    available.name = QStringLiteral("qryPastureLivestockAvailableList");
    available.kind = DataSetKind::Query;
    available.databaseName = HerdDatabaseName;
    available.sql = QStringLiteral(
        "SELECT DISTINCT Lsdata.\"Tag No\", Lsdata.\"Date of Birth\", Lsdata.\"Sex\", Lsdata.\"Colour\", "
        "Lsdata.\"Animal ID\", Lsdata.\"Date of Death\" "
        "FROM \"LivestockData\" Lsdata "
        "ORDER BY Lsdata.\"Tag No\", Lsdata.\"Date of Birth\", Lsdata.\"Sex\", Lsdata.\"Colour\"");
    l << available;

    // Copying the available declaration keeps its Query kind and herd database; only the name,
    // statement and parameter are then replaced.
    DataSetDecl selected = available;
    selected.name = QStringLiteral("qryPastureLivestockSelectedList");
    selected.sql = QStringLiteral(
        "SELECT LivestockData.\"Tag No\", LivestockData.\"Date of Birth\", LivestockData.\"Sex\", "
        "LivestockData.\"Colour\", AnimalsPastured.\"Animal ID\", AnimalsPastured.\"Pasture Records ID\" "
        "FROM \"AnimalsPastured\" AnimalsPastured "
        "INNER JOIN \"LivestockData\" LivestockData ON (AnimalsPastured.\"Animal ID\" = LivestockData.\"Animal ID\") "
        "WHERE AnimalsPastured.\"Pasture Records ID\" = :PastureRecordsID "
        "ORDER BY LivestockData.\"Tag No\", LivestockData.\"Date of Birth\"");
    // The query opens with the text "1" bound to :PastureRecordsID until a caller sets another
    // value.
    selected.params = {{"PastureRecordsID", "1"}};
    l << selected;
    return l;
}

} // namespace

// The declarations are built on the first call only and kept in a function-local static, so every
// caller gets the same list for the life of the program.
const QList<DataSetDecl>& vrkListsDataSetDecls()
{
    static const QList<DataSetDecl> decls = buildListDataSets();
    return decls;
}

// Each data source names a dataset by the exact name given in vrkListsDataSetDecls; a name with no
// matching declaration there has no dataset to attach to.
const QList<DataSourceDecl>& vrkListsDataSourceDecls()
{
    static const QList<DataSourceDecl> decls = {
        {"datReportsList", "tblReportsList", {}},
        {"datPastureLivestockSelectedList", "qryPastureLivestockSelectedList", {}},
        {"datPastureLivestockAvailableList", "qryPastureLivestockAvailableList", {}},
        {"datMedicineList", "tblMedicineList", {}},
        {"datTypeOfFeedList", "tblTypeOfFeedList", {}},
        {"datExpensesList", "tblExpensesList", {}},
        {"datRateOfGainDescList", "tblRateOfGainDescList", {}},
        {"datFrameScoreList", "tblFrameScoreList", {}},
        {"datTestDescriptionsList", "tblTestDescriptionsList", {}},
        {"datTestResultsList", "tblTestResultsList", {}},
        {"datBreedingMethodList", "tblBreedingMethodList", {}},
    };
    return decls;
}
