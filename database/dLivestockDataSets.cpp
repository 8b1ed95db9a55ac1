// The datasets of TDM_Livestock in the module's order (the tag groups walk it).

#include "database/DatabaseNames.h"
#include "database/dLivestockDecl.h"

namespace {

using E = DataSetEvent;

// Most datasets below name this same handler for OnPostError, whatever table or database they are
// on: the common tblOptions, the local temporary tables and the herd tables alike.
const QString kPostError = QStringLiteral("tblLivestockDataPostError");

// One list serves tblMedicalRecords, tblMedicalRecordsDest and qryMedicalRecordsSearch, so a
// change here reaches all three. tblTempMedicalRecords declares its own list, in another order and
// with a Comments field.
QList<FieldDecl> medicalRecordsFields()
{
    return {
        Fld("Date Administered", "D"),
        Fld("Medicine", "A100"),
        Fld("Amount", "F"),
        Fld("Amount Units", "A12").withLabel("Units"),
        Fld("Unit_Cost", "$").withLabel("Unit Cost").withDisplayFormat("$###0.00##").withEditFormat("###0.00##"),
        Fld("Total_Cost", "$").withLabel("Total Cost").withDisplayFormat("$###0.00##").withEditFormat("###0.00##"),
        Fld("Reason", "A250"),
        Fld("Animal ID", "A15"),
        Fld("Medical Record ID", "A15"),
    };
}

// Shared by tblFeedRecords, tblFeedRecordsDest, tblTempFeedRecords and qryFeedRecordsSearch. Only
// the edit format of the total cost can differ: the temporary table passes "###0.00", and the
// others keep the default "###0.00##".
QList<FieldDecl> feedRecordsFields(const QString& totalCostEditFormat = QStringLiteral("###0.00##"))
{
    return {
        Fld("Type of Feed", "A100"),
        Fld("Start Date", "D"),
        Fld("End Date", "D"),
        Fld("Number of Days Fed", "F"),
        Fld("Amount Per Day", "F").withDisplayFormat("###0.0###").withEditFormat("###0.0###"),
        Fld("Amount Units", "A5").withLabel("Units"),
        Fld("Unit Price", "$")
            .withLabel("Unit Price e.g. $/lb")
            .withDisplayFormat("###0.00##")
            .withEditFormat("###0.00##"),
        Fld("Cost Per Day", "$")
            .withLabel("Cost Per Day ($)")
            .withDisplayFormat("###0.00##")
            .withEditFormat("###0.00##"),
        Fld("Total Cost For Days Fed", "$")
            .withLabel("Total Cost For Days Fed ($)")
            .withDisplayFormat("#,##0.00")
            .withEditFormat(totalCostEditFormat),
        Fld("Comments", "M200"),
        Fld("Feed ID", "A15"),
        Fld("Animal ID", "A15"),
    };
}

// Weighing fields for tblRateOfGain and tblRateOfGainChart, both on RateOfGain.db, and for
// qryRateOfGainSearch.
QList<FieldDecl> rateOfGainFields()
{
    return {
        Fld("Date_Weighed", "D"),      Fld("Weight", "F"),          Fld("Weight_Description", "A40"),
        Fld("Weight_Units", "A5"),     Fld("Days_From_Birth", "I"), Fld("Comments", "M200"),
        Fld("Rate Of Gain ID", "A15"), Fld("Animal ID", "A15"),     Fld("Average Daily Gain", "F"),
    };
}

// Shared by tblTestRecords, tblTestRecordsDest and qryTestRecordsSearch. tblTempTestRecords
// declares the same six names in another order.
QList<FieldDecl> testRecordsFields()
{
    return {
        Fld("Date Tested", "D"), Fld("Test Description", "A40"), Fld("Test Result", "A40"),
        Fld("Reason", "A250"),   Fld("Test Record ID", "A15"),   Fld("Animal ID", "A15"),
    };
}

// The amount field is built on its own because its label and formats depend on the flag.
// tblTempExpenses passes false, while tblExpenses, tblExpensesDest and qryExpensesSearch take the
// default.
QList<FieldDecl> expensesFields(bool withFormats = true)
{
    FieldDecl amount = Fld("Amount", "$");
    if (withFormats)
        amount.withLabel("Amount ($)").withDisplayFormat("#,##0.00").withEditFormat("###0.00");
    return {
        Fld("Date", "D"),        Fld("Description of Expense", "A50"), amount, Fld("Expense ID", "A15"),
        Fld("Animal ID", "A15"),
    };
}

// Measurement fields for tblMeasurements and qryMeasurementsSearch.
QList<FieldDecl> measurementsFields()
{
    return {
        Fld("Measurement ID", "A15"), Fld("Animal ID", "A15"),
        Fld("Date Measured", "D"),    Fld("Frame Score", "A30"),
        Fld("Pelvis", "F"),           Fld("Pelvis Units", "A10"),
        Fld("Hip Height", "F"),       Fld("Hip Height Units", "A10"),
        Fld("Scrotal", "F"),          Fld("Scrotal Units", "A10"),
    };
}

// Pasture record fields. sourceFieldType searches this list first, so its types win for names it
// shares with the other two lists.
QList<FieldDecl> pastureRecordsFields()
{
    return {
        Fld("Pasture Records ID", "A15"), Fld("Pasture", "A40"),        Fld("Pasture Season", "A40"),
        Fld("Date Moved In", "D"),        Fld("Date Moved Out", "D"),   Fld("Number of Days Pastured", "F"),
        Fld("Cost Per Day", "$"),         Fld("Number of Cows", "I"),   Fld("Number of Calves", "I"),
        Fld("Number of Bulls", "I"),      Fld("Number of Steers", "I"), Fld("Total Number Pastured", "I"),
        Fld("Comments", "M200"),
    };
}

// Each LookupFld matches this row's Animal ID against tblLivestockLookup's Animal ID and shows the
// field named last. Most are prefixed "lk", but "Tag No", "Colour", "Date of Birth" and "Sex" keep
// the animal table's names.
QList<FieldDecl> animalsPasturedFields()
{
    const QString lk = QStringLiteral("tblLivestockLookup");
    const QString id = QStringLiteral("Animal ID");
    return {
        Fld("Date Moved In", "D"),
        Fld("Date Moved Out", "D"),
        Fld("Number of Days Pastured", "F"),
        Fld("Animals Pastured ID", "A15"),
        Fld("Pasture Records ID", "A15"),
        Fld("Animal ID", "A15"),
        LookupFld("Tag No", "A30", lk, id, id, "Tag No"),
        LookupFld("lkWeightUnits", "A10", lk, id, id, "Birth Weight Units"),
        LookupFld("lkReferenceTagNo", "A50", lk, id, id, "Reference Tag No"),
        LookupFld("lkTattooNo", "A50", lk, id, id, "Tattoo No"),
        LookupFld("lkRegistrationNo", "A50", lk, id, id, "Registration No"),
        LookupFld("lkName", "A50", lk, id, id, "Name"),
        LookupFld("lkGroup", "A50", lk, id, id, "Group"),
        LookupFld("lkBreed", "A50", lk, id, id, "Breed"),
        LookupFld("Colour", "A30", lk, id, id, "Colour"),
        LookupFld("Date of Birth", "D", lk, id, id, "Date of Birth"),
        LookupFld("Sex", "A1", lk, id, id, "Sex"),
        LookupFld("MostRecentWt", "F", lk, id, id, "Most Recent Weight").withLabel("Most Recent Weight"),
    };
}

// EPD values and their ACC fields. The ACC fields are declared without a type argument.
QList<FieldDecl> epdsFields()
{
    return {
        Fld("EPD ID", "A15"),
        Fld("Animal ID", "A15"),
        Fld("Birth_Weight_EPD", "F"),
        Fld("Weaning_Weight_EPD", "F"),
        Fld("Milk_EPD", "F"),
        Fld("Yearling_Weight_EPD", "F"),
        Fld("Maternal_Weaning_Wt_EPD", "F"),
        Fld("Birth_Weight_ACC"),
        Fld("Weaning_Weight_ACC"),
        Fld("Maternal_Weaning_Wt_ACC"),
        Fld("Yearling_Weight_ACC"),
        Fld("Milk_ACC"),
    };
}

// Carcass fields. "Weight Units" and "Rib Eye Area Units" are declared without a type argument.
QList<FieldDecl> carcassFields()
{
    return {
        Fld("Carcass ID", "A15"),   Fld("Animal ID", "A15"),
        Fld("Date Butchered", "D"), Fld("Weight Units"),
        Fld("Date Tested", "D"),    Fld("Live Weight", "F"),
        Fld("Tested Weight", "F"),  Fld("Carcass Weight", "F"),
        Fld("Percent Yield", "F"),  Fld("Actual Rib Eye Area", "F"),
        Fld("Rib Eye Area Units"),  Fld("REA Ratio", "F"),
        Fld("Age in Months", "F"),
    };
}

// The field names have no spaces. Spaced labels are added only in breedingSearchFields, so
// tblBreedingData shows the raw names.
QList<FieldDecl> breedingDataFields()
{
    return {
        Fld("BreedingDataID", "A15"),  Fld("Animal ID", "A15"),    Fld("BreedingMethod", "A30"),
        Fld("BreedingDate", "D"),      Fld("DueDate", "D"),        Fld("LastDateExposed", "D"),
        Fld("BredToSireTagNo", "A30"), Fld("BredToSireID", "A15"), Fld("Calved", "A1"),
    };
}

QList<FieldDecl> picturesFields()
{
    return {Fld("Picture ID", "A15"), Fld("Animal ID", "A15"), Fld("Path"), Fld("Date Taken"), Fld("Comments")};
}

// tblCustom declares only these three fields. tblCustomSearch and tblCustomShadowSearch, on the
// same file, declare none.
QList<FieldDecl> customFields()
{
    return {Fld("Custom ID", "A15"), Fld("Animal ID", "A15"), Fld("Tag No")};
}

// Fields of the local temporary medical table. It shares the herd table's BeforePost rule through
// the handler name "tblMedicalRecordsBeforePost".
QList<FieldDecl> tempMedicalRecordsFields()
{
    return {
        Fld("Medicine", "A100"),         Fld("Amount", "F"),      Fld("Amount Units", "A12"),
        Fld("Date Administered", "D"),   Fld("Reason", "A250"),   Fld("Comments", "M200"),
        Fld("Medical Record ID", "A15"), Fld("Animal ID", "A15"), Fld("Unit_Cost", "$"),
        Fld("Total_Cost", "$"),
    };
}

QList<FieldDecl> tempTestRecordsFields()
{
    return {
        Fld("Test Description", "A40"), Fld("Date Tested", "D"),      Fld("Test Result", "A40"),
        Fld("Reason", "A250"),          Fld("Test Record ID", "A15"), Fld("Animal ID", "A15"),
    };
}

// Animal ID is hidden, so a choice list shows tag, colour and birth date. With withName, Name is
// appended as a fifth field, matching the extra column that sireLookupSql(true) selects.
QList<FieldDecl> lookupQueryFields(bool withName)
{
    QList<FieldDecl> f = {Fld("Tag No", "A30"), Fld("Colour", "A30"), Fld("Date of Birth", "D"),
                          Fld("Animal ID", "A15").hidden()};
    if (withName)
        f << Fld("Name", "A50");
    return f;
}

// The hidden id field is named after the statement's alias. For example, "Animal_ID1" is both the
// AS name in epdLookupSql and the field declared here.
QList<FieldDecl> epdLookupFields(const QString& idField)
{
    return {Fld("Tag No", "A30"), Fld("Date of Birth", "D"), Fld("Name", "A50"), Fld("Breed", "A50"),
            Fld(idField, "A15").hidden()};
}

// Type of a field of the animals, pasture-record or stay tables, by name.
QString sourceFieldType(const QString& name)
{
    // The lists are searched in order, and the first non-lookup match wins. "Tag No" is a lookup
    // in animalsPasturedFields, so it is skipped there and found in livestockDataFields as "A30".
    // "Animals Pastured ID" is found in animalsPasturedFields as "A15". All three lists are
    // rebuilt on every call.
    for (const QList<FieldDecl>& list : {pastureRecordsFields(), animalsPasturedFields(), livestockDataFields()})
        for (const FieldDecl& f : list)
            if (f.name == name && !f.isLookup())
                return f.type;
    // A name found in none of the lists gets an empty type.
    return {};
}

// The view's field list takes each type from the table the column comes from, so the view's types
// follow those tables' declarations.
QList<FieldDecl> animalsInPasturesFields()
{
    QList<FieldDecl> out;
    // These 32 names are the same 32 columns that kAnimalsInPasturesSql returns, listed in display
    // order rather than select order. A column added to the statement needs its name added here
    // too.
    for (const char* name : {"Pasture",
                             "Pasture Season",
                             "Tag No",
                             "Date Moved In",
                             "Date Moved Out",
                             "Number of Days Pastured",
                             "Reference Tag No",
                             "Tag Colour",
                             "Tattoo No",
                             "Registration No",
                             "Current Pasture",
                             "Name",
                             "Breed",
                             "Group",
                             "Average Daily Gain",
                             "Avg Daily Gain Wt Units",
                             "Most Recent Weight",
                             "Date of Birth",
                             "Sex",
                             "Colour",
                             "Birth Weight",
                             "Birth Weight Units",
                             "Weaning Weight",
                             "Weaning Weight Units",
                             "Yearling Weight",
                             "Weaning Date",
                             "Maternal Score",
                             "Dam Tag No",
                             "Sire Tag No",
                             "Animal ID",
                             "Pasture Records ID",
                             "Animals Pastured ID"})
        out << Fld(QString::fromLatin1(name), sourceFieldType(QString::fromLatin1(name)));
    return out;
}

// Search queries: every animal field (hidden but "Tag No") then the detail fields.
// The detail's own "Animal ID" repeats the animal's and is not declared twice.
QList<FieldDecl> searchQueryFields(const QList<FieldDecl>& detail)
{
    QList<FieldDecl> out;
    // Each field is a copy, so hiding it changes only this list. Of the 73 animal fields, only
    // "Tag No" stays visible.
    for (FieldDecl f : livestockDataFields()) {
        if (f.name != QLatin1String("Tag No"))
            f.visible = false;
        out << f;
    }
    // For the medical search, the 9 medical fields less "Animal ID" follow the 73 animal fields,
    // giving 81 fields. No other repeated name is removed.
    for (const FieldDecl& f : detail)
        if (f.name != QLatin1String("Animal ID"))
            out << f;
    return out;
}

// Only labels change. The names stay as the BreedingData columns, so they still match the search
// statement's columns. BreedingDataID, Animal ID, BredToSireID and Calved keep their names as
// labels.
QList<FieldDecl> breedingSearchFields()
{
    QList<FieldDecl> d = breedingDataFields();
    for (FieldDecl& f : d) {
        if (f.name == QLatin1String("BreedingMethod"))
            f.label = QStringLiteral("Breeding Method");
        else if (f.name == QLatin1String("BreedingDate"))
            f.label = QStringLiteral("Breeding Date");
        else if (f.name == QLatin1String("DueDate"))
            f.label = QStringLiteral("Due Date");
        else if (f.name == QLatin1String("LastDateExposed"))
            f.label = QStringLiteral("Last Date Exposed");
        else if (f.name == QLatin1String("BredToSireTagNo"))
            f.label = QStringLiteral("Bred To Sire Tag No");
    }
    return d;
}

// A plain table declaration. The tag puts it in a group: tag 0 is the group OpenDatabaseTables
// opens, and tags 2, 3, 10 and 99 fall outside it.
DataSetDecl table(const QString& name, const QString& db, const QString& tableName, int tag)
{
    DataSetDecl d;
    d.name = name;
    d.kind = DataSetKind::Table;
    d.databaseName = db;
    d.tableName = tableName;
    d.tag = tag;
    return d;
}

// A query declaration has no table name. Its SQL runs on the named database, and the parameters
// are set on the returned value.
DataSetDecl query(const QString& name, const QString& db, int tag, const QString& sql)
{
    DataSetDecl d;
    d.name = name;
    d.kind = DataSetKind::Query;
    d.databaseName = db;
    d.tag = tag;
    d.sql = sql;
    return d;
}

// Links a table to the current animal: rows follow datLivestockData through "Animal ID" on the
// index named here. tblPictures passes an empty index name and sorts by index field names instead.
DataSetDecl detail(DataSetDecl d, const QString& index = QStringLiteral("SI_AnimalID"))
{
    d.indexName = index;
    d.masterSource = QStringLiteral("datLivestockData");
    d.masterFields = QStringLiteral("Animal ID");
    return d;
}

// Replaces any events already declared rather than adding to them, so each dataset's events are
// given in one call.
DataSetDecl withEvents(DataSetDecl d, QList<EventDecl> events)
{
    d.events = std::move(events);
    return d;
}

// Replaces the whole field list. A dataset never given a list, such as
// tblTempPurchasingSellingData, keeps the empty default.
DataSetDecl withFields(DataSetDecl d, QList<FieldDecl> fields)
{
    d.fields = std::move(fields);
    return d;
}

DataSetDecl caseInsensitive(DataSetDecl d)
{
    d.filterCaseInsensitive = true;
    return d;
}

DataSetDecl indexFields(DataSetDecl d, const QString& fields)
{
    d.indexFieldNames = fields;
    return d;
}

// Females only, without the animal whose tag is bound to :TagNo, sorted by tag. Unlike the sire
// lists, there is no "Show In Lists" condition.
const QString kDamLookupSql =
    QStringLiteral("SELECT DISTINCT LivestockData.\"Animal ID\", LivestockData.\"Tag No\", LivestockData.\"Colour\", "
                   "LivestockData.\"Date of Birth\" "
                   "FROM \"LivestockData\" LivestockData "
                   "WHERE (LivestockData.\"Tag No\" <> :TagNo) AND (LivestockData.\"Sex\" = 'F') "
                   "ORDER BY LivestockData.\"Tag No\"");

// Flags are "Y"/"N": the shown-in-lists test compares with 'Y'.
QString sireLookupSql(bool withName)
{
    // Males whose "Show In Lists" is 'Y', without the tag bound to :TagNo. The %1 is empty for
    // qrySireLookup, and ", LivestockData."Name"" for qryBredToSireLookup, whose field list adds
    // Name to match.
    return QStringLiteral(
               "SELECT DISTINCT LivestockData.\"Animal ID\", LivestockData.\"Tag No\", LivestockData.\"Colour\", "
               "LivestockData.\"Date of Birth\"%1 "
               "FROM \"LivestockData\" LivestockData "
               "WHERE (LivestockData.\"Tag No\" <> :TagNo) AND (LivestockData.\"Sex\" = 'M') "
               "AND (LivestockData.\"Show In Lists\" = 'Y') "
               "ORDER BY LivestockData.\"Tag No\"")
        .arg(withName ? QStringLiteral(", LivestockData.\"Name\"") : QString());
}

// Every field of the animals that have a stay under the pasture record bound to :PastureRecordsID,
// sorted by tag.
const QString kAvailableAnimalsSql = QStringLiteral(
    "SELECT LivestockData.* "
    "FROM \"AnimalsPastured\" AnimalsPastured "
    "INNER JOIN \"LivestockData\" LivestockData ON (AnimalsPastured.\"Animal ID\" = LivestockData.\"Animal ID\") "
    "WHERE AnimalsPastured.\"Pasture Records ID\" = :PastureRecordsID "
    "ORDER BY LivestockData.\"Tag No\"");

// Every column of every EPD row, declared in the tag-99 group.
const QString kEPDComparisonsSql = QStringLiteral("SELECT Epds.* FROM \"EPDs\" Epds");

// The alias names the Animal ID column so that it matches one id field of tblEPDComparisons. The
// inner join means only animals with at least one EPDs row appear.
QString epdLookupSql(const QString& idAlias)
{
    return QStringLiteral(
               "SELECT LivestockData.\"Animal ID\" AS %1, LivestockData.\"Tag No\", LivestockData.\"Date of Birth\", "
               "LivestockData.\"Name\", LivestockData.\"Breed\" "
               "FROM \"LivestockData\" LivestockData "
               "INNER JOIN \"EPDs\" Epds ON (LivestockData.\"Animal ID\" = Epds.\"Animal ID\") "
               "ORDER BY LivestockData.\"Tag No\"")
        .arg(idAlias);
}

// Only the animal fields the view declares: the whole animal row, copied for every stay
// of a large herd, made opening the view several times slower. Ordered by pasture, season
// and tag number through the dataset's row order (declared with it): sorting the kept
// rows' keys costs far less than sorting the joined rows in the statement.
const QString kAnimalsInPasturesSql = QStringLiteral(
    "SELECT PastureRecords.\"Pasture Records ID\", PastureRecords.\"Pasture\", PastureRecords.\"Pasture Season\", "
    "LivestockData.\"Animal ID\", LivestockData.\"Tag No\", LivestockData.\"Sex\", LivestockData.\"Reference Tag No\", "
    "LivestockData.\"Tag Colour\", LivestockData.\"Tattoo No\", LivestockData.\"Registration No\", "
    "LivestockData.\"Current Pasture\", LivestockData.\"Name\", LivestockData.\"Breed\", LivestockData.\"Group\", "
    "LivestockData.\"Average Daily Gain\", LivestockData.\"Avg Daily Gain Wt Units\", LivestockData.\"Most Recent Weight\", "
    "LivestockData.\"Date of Birth\", LivestockData.\"Colour\", LivestockData.\"Birth Weight\", "
    "LivestockData.\"Birth Weight Units\", LivestockData.\"Weaning Weight\", LivestockData.\"Weaning Weight Units\", "
    "LivestockData.\"Yearling Weight\", LivestockData.\"Weaning Date\", LivestockData.\"Maternal Score\", "
    "LivestockData.\"Dam Tag No\", LivestockData.\"Sire Tag No\", "
    "AnimalsPastured.\"Date Moved In\", AnimalsPastured.\"Date Moved Out\", "
    "AnimalsPastured.\"Number of Days Pastured\", AnimalsPastured.\"Animals Pastured ID\" "
    "FROM \"PastureRecords\" PastureRecords, \"AnimalsPastured\" AnimalsPastured, \"LivestockData\" LivestockData "
    "WHERE ((PastureRecords.\"Pasture Records ID\" = AnimalsPastured.\"Pasture Records ID\") "
    "AND (AnimalsPastured.\"Animal ID\" = LivestockData.\"Animal ID\"))");
// Given as the query's index field names, separated by semicolons. Each name must be one of the
// columns the statement returns.
const QString kAnimalsInPasturesOrder = QStringLiteral("Pasture;Pasture Season;Tag No");

// For example, searchSql("Med", "MedicalRecords") gives SELECT LD.*, Med.* FROM "LivestockData" LD
// INNER JOIN "MedicalRecords" Med ON (LD."Animal ID" = Med."Animal ID"). Because of the inner
// join, an animal with no detail rows is absent, and one with three rows appears three times.
QString searchSql(const QString& alias, const QString& tableName)
{
    return QStringLiteral("SELECT LD.*, %1.* FROM \"LivestockData\" LD "
                          "INNER JOIN \"%2\" %1 ON (LD.\"Animal ID\" = %1.\"Animal ID\")")
        .arg(alias, tableName);
}

// Only stays with no Date Moved Out count, one row per pasture record and animal. The pasture and
// season are joined with two spaces, a dash and two spaces: pasture "North" and season "Summer"
// give "North  -  Summer".
const QString kCurrentPastureSetSql = QStringLiteral(
    "SELECT PastureRecords.\"Pasture Records ID\", LivestockData.\"Animal ID\", "
    "(PastureRecords.\"Pasture\" || '  -  ' || PastureRecords.\"Pasture Season\") AS \"Current Pasture\" "
    "FROM \"LivestockData\" LivestockData, \"AnimalsPastured\" AnimalsPastured, \"PastureRecords\" PastureRecords "
    "WHERE ((LivestockData.\"Animal ID\" = AnimalsPastured.\"Animal ID\") "
    "AND (AnimalsPastured.\"Pasture Records ID\" = PastureRecords.\"Pasture Records ID\")) "
    "AND (AnimalsPastured.\"Date Moved Out\" IS NULL) "
    "ORDER BY PastureRecords.\"Pasture Records ID\", LivestockData.\"Animal ID\" ASC");

// The list order is the module's dataset order, which the tag groups walk. tblLivestockData comes
// ahead of every table that detail links to datLivestockData, and tblPastureRecords ahead of
// tblAnimalsPastured.
QList<DataSetDecl> buildLivestockDataSets()
{
    // One BeforeInsert handler name is shared by the medical, feed, picture, test, expense,
    // carcass and custom tables.
    const QString medBeforeInsert = QStringLiteral("tblMedicalRecordsBeforeInsert");
    QList<DataSetDecl> l;

    // The options table lives in the common database, not the herd, and declares only a post-error
    // event.
    l << withEvents(table("tblOptions", CommonDatabaseName, "Options.db", 0), {{E::OnPostError, kPostError}});

    // The main animal table, ordered by "Dam ID" with case-insensitive filters. No AfterPost is
    // declared here.
    l << caseInsensitive(
        withFields(withEvents(indexFields(table("tblLivestockData", HerdDatabaseName, "LivestockData.DB", 0), "Dam ID"),
                              {{E::BeforeInsert, "tblLivestockDataBeforeInsert"},
                               {E::AfterInsert, "tblLivestockDataAfterInsert"},
                               {E::AfterCancel, "tblLivestockDataAfterCancel"},
                               {E::BeforeDelete, "tblLivestockDataBeforeDelete"},
                               {E::AfterDelete, "tblLivestockDataAfterDelete"},
                               {E::OnPostError, kPostError}}),
                   livestockDataFields()));

    l << withFields(withEvents(detail(table("tblMedicalRecords", HerdDatabaseName, "MedicalRecords.DB", 0)),
                               {{E::BeforeInsert, medBeforeInsert},
                                {E::AfterInsert, "tblMedicalRecordsAfterInsert"},
                                {E::BeforePost, "tblMedicalRecordsBeforePost"},
                                {E::OnPostError, kPostError}}),
                    medicalRecordsFields());

    {
        // Ordered by pasture then season. The table is filtered, but it is not linked to the
        // animal table.
        DataSetDecl d =
            withFields(withEvents(indexFields(table("tblPastureRecords", HerdDatabaseName, "PastureRecords.DB", 0),
                                              "Pasture;Pasture Season"),
                                  {{E::AfterInsert, "tblPastureRecordsAfterInsert"},
                                   {E::BeforePost, "tblPastureRecordsBeforePost"},
                                   {E::AfterPost, "tblPastureRecordsAfterPost"},
                                   {E::BeforeDelete, "tblPastureRecordsBeforeDelete"},
                                   {E::OnCalcFields, "tblPastureRecordsCalcFields"},
                                   {E::OnPostError, kPostError}}),
                       pastureRecordsFields());
        // There is no helper for this flag, so it is set on d before caseInsensitive copies the
        // declaration.
        d.filtered = true;
        l << caseInsensitive(d);
    }

    // Feed rows share the medical table's BeforeInsert rule but have their own AfterInsert and
    // BeforePost.
    l << withFields(withEvents(detail(table("tblFeedRecords", HerdDatabaseName, "FeedRecords.DB", 0)),
                               {{E::BeforeInsert, medBeforeInsert},
                                {E::AfterInsert, "tblFeedRecordsAfterInsert"},
                                {E::BeforePost, "tblFeedRecordsBeforePost"},
                                {E::OnPostError, kPostError}}),
                    feedRecordsFields());

    // The only detail table with AfterPost and AfterDelete rules on its rows, besides EPDs and
    // carcass for AfterPost.
    l << caseInsensitive(withFields(withEvents(detail(table("tblRateOfGain", HerdDatabaseName, "RateOfGain.db", 0)),
                                               {{E::BeforeInsert, "tblRateOfGainBeforeInsert"},
                                                {E::AfterInsert, "tblRateOfGainAfterInsert"},
                                                {E::BeforePost, "tblRateOfGainBeforePost"},
                                                {E::AfterPost, "tblRateOfGainAfterPost"},
                                                {E::AfterDelete, "tblRateOfGainAfterDelete"},
                                                {E::OnPostError, kPostError}}),
                                    rateOfGainFields()));

    l << withFields(
        withEvents(detail(table("tblEPDs", HerdDatabaseName, "EPDs.db", 0)), {{E::BeforeInsert, "tblEPDsBeforeInsert"},
                                                                              {E::AfterInsert, "tblEPDsAfterInsert"},
                                                                              {E::BeforePost, "tblEPDsBeforePost"},
                                                                              {E::AfterPost, "tblEPDsAfterPost"},
                                                                              {E::OnPostError, kPostError}}),
        epdsFields());

    // One declared field, "ID", on the herd's IDTable.db.
    l << withFields(table("tblIDTable", HerdDatabaseName, "IDTable.db", 0), {Fld("ID")});

    {
        // d is reused for three queries. Each assignment replaces the whole declaration, which is
        // why the parameters are set again after each one.
        DataSetDecl d = withFields(query("qryDamLookup", HerdDatabaseName, 0, kDamLookupSql), lookupQueryFields(false));
        d.params = {{"TagNo", "1"}};
        l << d;
        d = withFields(query("qrySireLookup", HerdDatabaseName, 0, sireLookupSql(false)), lookupQueryFields(false));
        d.params = {{"TagNo", "1"}};
        l << d;
        // In the tag-10 group with no declared fields. SetTempTablesActive(false) closes it
        // alongside the temporary tables.
        d = caseInsensitive(query("qryAvailableAnimals", HerdDatabaseName, 10, kAvailableAnimalsSql));
        d.params = {{"PastureRecordsID", "1"}};
        l << d;
    }

    // The pasture name list, in the herd database despite being a lookup.
    l << withEvents(table("tblPasturesLookup", HerdDatabaseName, "PastureList.db", 0), {{E::OnPostError, kPostError}});

    // Herd rows live in the common database. Its BeforePost handler is the one bound in
    // dLivestock.cpp, which refuses a blank path.
    l << withFields(withEvents(table("tblDatabases", CommonDatabaseName, "Databases.db", 0),
                               {{E::BeforePost, "tblDatabasesBeforePost"}}),
                    {Fld("Description"), Fld("Database Path"), Fld("DatabasePrefix", "A4")});

    {
        // Built by hand rather than with detail, because its master is datPastureRecords on
        // "Pasture Records ID", not the animal source.
        DataSetDecl d = table("tblAnimalsPastured", HerdDatabaseName, "AnimalsPastured.DB", 0);
        d.indexName = QStringLiteral("SI_PastureRecordsID");
        d.masterSource = QStringLiteral("datPastureRecords");
        d.masterFields = QStringLiteral("Pasture Records ID");
        d.filtered = true;
        d = withEvents(d, {{E::AfterInsert, "tblAnimalsPasturedAfterInsert"},
                           {E::AfterEdit, "tblAnimalsPasturedAfterEdit"},
                           {E::BeforePost, "tblAnimalsPasturedBeforePost"},
                           {E::AfterPost, "tblAnimalsPasturedAfterPost"},
                           {E::AfterDelete, "tblAnimalsPasturedAfterDelete"},
                           {E::OnPostError, kPostError}});
        l << caseInsensitive(withFields(d, animalsPasturedFields()));
    }

    {
        // The empty index name leaves the link on "Animal ID" without SI_AnimalID; indexFieldNames
        // sorts on the same field instead.
        DataSetDecl d = detail(table("tblPictures", HerdDatabaseName, "Pictures.db", 0), QString());
        d.indexFieldNames = QStringLiteral("Animal ID");
        l << withFields(withEvents(d, {{E::BeforeInsert, medBeforeInsert},
                                       {E::AfterInsert, "tblPicturesAfterInsert"},
                                       {E::AfterCancel, "tblPicturesAfterCancel"},
                                       {E::OnPostError, kPostError}}),
                        picturesFields());
    }

    {
        // A tag-3 cursor over the same LivestockData.DB as tblLivestockData, ordered by SI_TagNo.
        DataSetDecl d =
            withFields(table("tblLivestockDataSearch", HerdDatabaseName, "LivestockData.DB", 3), livestockDataFields());
        d.indexName = QStringLiteral("SI_TagNo");
        l << d;
    }

    // tblSelectedAnimals and the five temporary tables after it are the local tag-2 tables that
    // SetTempTablesActive switches.
    l << caseInsensitive(
        withFields(table("tblSelectedAnimals", LocalDatabaseName, "SelectedAnimals.DB", 2), livestockDataFields()));
    // Declares no fields; only its BeforePost and post-error rules.
    l << withEvents(table("tblTempPurchasingSellingData", LocalDatabaseName, "TempPurchasingSellingData.DB", 2),
                    {{E::BeforePost, "tblTempPurchasingSellingDataBeforePost"}, {E::OnPostError, kPostError}});
    l << withFields(withEvents(table("tblTempMedicalRecords", LocalDatabaseName, "TempMedicalRecords.DB", 2),
                               {{E::AfterInsert, "tblTempMedicalRecordsAfterInsert"},
                                {E::BeforePost, "tblMedicalRecordsBeforePost"},
                                {E::OnPostError, kPostError}}),
                    tempMedicalRecordsFields());
    l << withFields(withEvents(table("tblTempFeedRecords", LocalDatabaseName, "TempFeedRecords.db", 2),
                               {{E::AfterInsert, "tblTempFeedRecordsAfterInsert"},
                                {E::BeforePost, "tblTempFeedRecordsBeforePost"},
                                {E::OnPostError, kPostError}}),
                    feedRecordsFields(QStringLiteral("###0.00")));

    {
        // The Dest tables are tag-2 cursors over the herd files. SetTempTablesActive does not
        // switch them.
        DataSetDecl d = withFields(withEvents(table("tblLivestockDataDest", HerdDatabaseName, "LivestockData.DB", 2),
                                              {{E::OnPostError, kPostError}}),
                                   livestockDataFields());
        d.indexName = QStringLiteral("SI_TagNo");
        l << d;
    }
    l << withFields(withEvents(indexFields(table("tblMedicalRecordsDest", HerdDatabaseName, "MedicalRecords.DB", 2),
                                           "Date Administered"),
                               {{E::AfterInsert, "tblMedicalRecordsDestAfterInsert"}, {E::OnPostError, kPostError}}),
                    medicalRecordsFields());
    l << withFields(
        withEvents(indexFields(table("tblFeedRecordsDest", HerdDatabaseName, "FeedRecords.db", 2), "Type of Feed"),
                   {{E::AfterInsert, "tblFeedRecordsDestAfterInsert"}, {E::OnPostError, kPostError}}),
        feedRecordsFields());

    // A tag-3 cursor over the local SelectedAnimals.DB, with no fields or events.
    l << table("tblSelectedAnimalsSearch", LocalDatabaseName, "SelectedAnimals.DB", 3);
    // A plain tag-0 cursor over LivestockData.DB. It is the table that tblAnimalsPastured's lookup
    // fields read.
    l << table("tblLivestockLookup", HerdDatabaseName, "LivestockData.DB", 0);

    // Test rows take the shared medical BeforeInsert and declare no BeforePost.
    l << caseInsensitive(withFields(withEvents(detail(table("tblTestRecords", HerdDatabaseName, "TestRecords.DB", 0)),
                                               {{E::BeforeInsert, medBeforeInsert},
                                                {E::AfterInsert, "tblTestRecordsAfterInsert"},
                                                {E::OnPostError, kPostError}}),
                                    testRecordsFields()));
    // Expense rows share their BeforePost name with tblTempExpenses.
    l << caseInsensitive(withFields(withEvents(detail(table("tblExpenses", HerdDatabaseName, "Expenses.db", 0)),
                                               {{E::BeforeInsert, medBeforeInsert},
                                                {E::AfterInsert, "tblExpensesAfterInsert"},
                                                {E::BeforePost, "tblExpensesBeforePost"},
                                                {E::OnPostError, kPostError}}),
                                    expensesFields()));

    l << withFields(withEvents(table("tblTempTestRecords", LocalDatabaseName, "TempTestRecords.DB", 2),
                               {{E::AfterInsert, "tblTempTestRecordsAfterInsert"}, {E::OnPostError, kPostError}}),
                    tempTestRecordsFields());
    l << withFields(withEvents(table("tblTempExpenses", LocalDatabaseName, "TempExpenses.DB", 2),
                               {{E::AfterInsert, "tblTempExpensesAfterInsert"},
                                {E::BeforePost, "tblExpensesBeforePost"},
                                {E::OnPostError, kPostError}}),
                    expensesFields(false));

    // Unlike the other Dest tables, neither this one nor tblExpensesDest declares a post-error
    // handler.
    l << withFields(withEvents(indexFields(table("tblTestRecordsDest", HerdDatabaseName, "TestRecords.DB", 2),
                                           "Date Tested;Test Record ID"),
                               {{E::AfterInsert, "tblTestRecordsDestAfterInsert"}}),
                    testRecordsFields());
    l << withFields(withEvents(indexFields(table("tblExpensesDest", HerdDatabaseName, "Expenses.db", 2), "Date"),
                               {{E::AfterInsert, "tblExpensesDestAfterInsert"}}),
                    expensesFields());

    // Declared with only a name and group: the table has no file name, and the query has neither a
    // database nor SQL.
    l << table("tblTempVRKTable", HerdDatabaseName, QString(), 99);
    l << query("qryGlobalTemp", QString(), 99, QString());

    // A second detail cursor on RateOfGain.db with the same fields, declaring only the post-error
    // event.
    l << withFields(withEvents(detail(table("tblRateOfGainChart", HerdDatabaseName, "RateOfGain.db", 0)),
                               {{E::OnPostError, kPostError}}),
                    rateOfGainFields());

    l << query("qryEPDComparisons", HerdDatabaseName, 99, kEPDComparisonsSql);
    // The two animal id fields share names with the hidden ids of the two EPD lookup queries
    // below.
    l << withFields(withEvents(table("tblEPDComparisons", HerdDatabaseName, "EPDComparisons.DB", 0),
                               {{E::AfterInsert, "tblEPDComparisonsAfterInsert"}, {E::OnPostError, kPostError}}),
                    {Fld("Comp_EPD_ID"), Fld("Animal_ID1"), Fld("Animal_ID2")});
    l << withFields(query("qryLivestockDataEPDLookup1", HerdDatabaseName, 0, epdLookupSql("Animal_ID1")),
                    epdLookupFields("Animal_ID1"));
    l << withFields(query("qryLivestockDataEPDLookup2", HerdDatabaseName, 0, epdLookupSql("Animal_ID2")),
                    epdLookupFields("Animal_ID2"));

    l << withFields(withEvents(detail(table("tblCarcassRecords", HerdDatabaseName, "CarcassRecords.DB", 0)),
                               {{E::BeforeInsert, medBeforeInsert},
                                {E::AfterInsert, "tblCarcassRecordsAfterInsert"},
                                {E::BeforePost, "tblCarcassRecordsBeforePost"},
                                {E::AfterPost, "tblCarcassRecordsAfterPost"},
                                {E::OnPostError, kPostError}}),
                    carcassFields());
    l << withFields(withEvents(detail(table("tblCustom", HerdDatabaseName, "Custom.db", 0)),
                               {{E::BeforeInsert, medBeforeInsert},
                                {E::AfterInsert, "tblCustomAfterInsert"},
                                {E::OnPostError, kPostError}}),
                    customFields());
    // Two tag-3 cursors over Custom.db, both ordered by "Tag No".
    l << indexFields(table("tblCustomSearch", HerdDatabaseName, "Custom.db", 3), "Tag No");
    l << indexFields(table("tblCustomShadowSearch", HerdDatabaseName, "Custom.db", 3), "Tag No");

    l << caseInsensitive(withFields(withEvents(detail(table("tblMeasurements", HerdDatabaseName, "Measurements.DB", 0)),
                                               {{E::BeforeInsert, "tblMeasurementsBeforeInsert"},
                                                {E::AfterInsert, "tblMeasurementsAfterInsert"},
                                                {E::OnPostError, kPostError}}),
                                    measurementsFields()));

    {
        // The only sire list with Name. It pairs sireLookupSql(true) with lookupQueryFields(true),
        // so its five columns and five fields agree.
        DataSetDecl d = caseInsensitive(withFields(
            query("qryBredToSireLookup", HerdDatabaseName, 0, sireLookupSql(true)), lookupQueryFields(true)));
        d.params = {{"TagNo", "1"}};
        l << d;
    }

    l << table("tblTempLivestockDataTable", HerdDatabaseName, "LivestockData.DB", 99);
    // A tag-0 cursor over LivestockData.DB ordered by "Tag No", feeding
    // datLivestockDataCompareADG.
    l << caseInsensitive(
        indexFields(table("tblLivestockDataCompareADG", HerdDatabaseName, "LivestockData.DB", 0), "Tag No"));
    {
        // Every stay with its pasture record and animal: joined by the program, the grouped
        // page's columns (pasture, season, the date sorted, its key) kept with the rows.
        DataSetDecl d = caseInsensitive(
            withFields(indexFields(query("qryAnimalsInPastures", HerdDatabaseName, 99, kAnimalsInPasturesSql),
                                   kAnimalsInPasturesOrder),
                       animalsInPasturesFields()));
        // The stay table is the base, keyed by its own id. Pasture records and animals are reached
        // through the stay's "Pasture Records ID" and "Animal ID", the same links as the
        // statement's WHERE.
        d.joinedTables = {{QStringLiteral("AnimalsPastured"), QStringLiteral("Animals Pastured ID"), {}},
                          {QStringLiteral("PastureRecords"), QStringLiteral("Pasture Records ID"),
                           QStringLiteral("AnimalsPastured.Pasture Records ID")},
                          {QStringLiteral("LivestockData"), QStringLiteral("Animal ID"),
                           QStringLiteral("AnimalsPastured.Animal ID")}};
        // A semicolon-separated list of two fields kept with the rows.
        d.keptFields = QStringLiteral("Date Moved In;Animals Pastured ID");
        l << d;
    }

    l << caseInsensitive(withFields(withEvents(detail(table("tblBreedingData", HerdDatabaseName, "BreedingData.DB", 0)),
                                               {{E::BeforeInsert, "tblBreedingDataBeforeInsert"},
                                                {E::AfterInsert, "tblBreedingDataAfterInsert"},
                                                {E::BeforePost, "tblBreedingDataBeforePost"},
                                                {E::OnPostError, kPostError}}),
                                    breedingDataFields()));

    // Each entry gives the query name, the SQL alias, the detail table and the detail fields for
    // searchQueryFields.
    const struct {
        const char* name;
        const char* alias;
        const char* table;
        QList<FieldDecl> fields;
    } searches[] = {
        {"qryMedicalRecordsSearch", "Med", "MedicalRecords", medicalRecordsFields()},
        {"qryFeedRecordsSearch", "Feed", "FeedRecords", feedRecordsFields()},
        {"qryTestRecordsSearch", "Test", "TestRecords", testRecordsFields()},
        {"qryMeasurementsSearch", "Measure", "Measurements", measurementsFields()},
        {"qryBreedingDataSearch", "Breed", "BreedingData", breedingSearchFields()},
        {"qryRateOfGainSearch", "RateOfGain", "RateOfGain", rateOfGainFields()},
        {"qryExpensesSearch", "Expenses", "Expenses", expensesFields()},
    };
    // All seven searches are herd queries in the tag-3 group.
    for (const auto& s : searches)
        l << withFields(query(s.name, HerdDatabaseName, 3, searchSql(s.alias, s.table)), searchQueryFields(s.fields));

    {
        DataSetDecl d = caseInsensitive(
            withFields(table("tblLivestockDataTemp", HerdDatabaseName, "LivestockData.DB", 99), livestockDataFields()));
        // A filtered tag-99 cursor over LivestockData.DB with the full animal field list.
        d.filtered = true;
        l << d;
    }
    // A tag-0 query with no declared fields. The constructor marks it to open on first use rather
    // than with the group.
    l << query("qryCurrentPastureSet", HerdDatabaseName, 0, kCurrentPastureSetSql);
    return l;
}

} // namespace

// The 73 animal fields in table order. tblLivestockData, the Search, Dest, Temp and
// selected-animal tables, and every search query start from this list, and sourceFieldType
// searches it last.
QList<FieldDecl> livestockDataFields()
{
    return {
        Fld("Animal ID", "A15"),
        Fld("Tag No", "A30"),
        Fld("Dam ID", "A15"),
        Fld("Sire ID", "A15"),
        Fld("Bred To Sire ID", "A15"),
        Fld("Dam Tag No", "A30"),
        Fld("Sire Tag No", "A30"),
        Fld("Bred To Sire Tag No", "A30"),
        Fld("Tag Colour", "A30"),
        Fld("Reference Tag No", "A30"),
        Fld("Tattoo No", "A30"),
        Fld("Registration No", "A30"),
        Fld("Name", "A50"),
        Fld("Breed", "A50"),
        Fld("Group", "A50"),
        Fld("Gestation Period", "I"),
        Fld("Date Bred", "D"),
        Fld("Expected Calving Date", "D"),
        Fld("Date Preg Checked", "D"),
        Fld("Days From Conception", "I"),
        Fld("Date of Birth", "D"),
        Fld("MonthOfBirth", "I"),
        Fld("YearOfBirth", "I"),
        Fld("Time of Birth", "A30"),
        Fld("Date of Death", "D"),
        Fld("Dead", "A1"),
        Fld("Date Entered", "T"),
        Fld("Date Last Modified", "T"),
        Fld("Sex", "A1"),
        Fld("Image Number", "I"),
        Fld("Colour", "A30"),
        Fld("Birth Weight", "F"),
        Fld("Birth Weight Units", "A3"),
        Fld("Weaning Weight", "F"),
        Fld("Weaning Weight Units", "A3"),
        Fld("Yearling Weight", "F"),
        Fld("Weaning Date", "D"),
        Fld("Maternal Score", "I"),
        Fld("Calving Ease", "I"),
        Fld("Calving Period", "I"),
        Fld("Calf Birth Condition", "I"),
        Fld("Cow Problems", "I"),
        Fld("Twin", "A1"),
        Fld("Replacement", "A1"),
        Fld("Horn Code", "A15"),
        Fld("Comments", "M200"),
        Fld("Purchased", "A1"),
        Fld("Date Purchased", "D"),
        Fld("Purchased From", "A30"),
        Fld("Purchase Weight", "F"),
        Fld("Purchase Weight Units", "A3"),
        Fld("Purchase Price Per Weight", "$"),
        Fld("Purchase Price", "$"),
        Fld("Sold", "A1"),
        Fld("Sold To", "A30"),
        Fld("Date Sold", "D"),
        Fld("Selling Weight", "F"),
        Fld("Selling Weight Units", "A3"),
        Fld("Selling Price Per Weight", "$"),
        Fld("Selling Price", "$"),
        Fld("Show In Reports", "A1"),
        Fld("Show In Lists", "A1"),
        Fld("Average Daily Gain", "F"),
        Fld("Avg Daily Gain Wt Units", "A5"),
        Fld("Most Recent Weight", "F"),
        Fld("WeaningWeightRatio", "F"),
        Fld("YearlingWeightRatio", "F"),
        Fld("CcWeaningWeightRatio", "F"),
        Fld("CcYearlingWeightRatio", "F"),
        Fld("Butchered", "A1"),
        Fld("Current Pasture", "A100"),
        Fld("Culled", "A1"),
        Fld("Orphan", "A1"),
    };
}

const QList<DataSetDecl>& livestockDataSetDecls()
{
    // Built on the first call and kept, so every call returns the same list.
    static const QList<DataSetDecl> decls = buildLivestockDataSets();
    return decls;
}

const QList<DataSourceDecl>& livestockDataSourceDecls()
{
    // Each entry gives the source name, the dataset it shows and its data-change handler name.
    // Only the animal, picture and carcass sources declare a handler, and datEPDTemp has no
    // dataset.
    static const QList<DataSourceDecl> decls = {
        {"datLivestockData", "tblLivestockData", "datLivestockDataDataChange"},
        {"datMedicalRecords", "tblMedicalRecords", {}},
        {"datFeedRecords", "tblFeedRecords", {}},
        {"datRateOfGain", "tblRateOfGain", {}},
        {"datEPDs", "tblEPDs", {}},
        {"datAnimalsPastured", "tblAnimalsPastured", {}},
        {"datPastureRecords", "tblPastureRecords", {}},
        {"datDatabases", "tblDatabases", {}},
        {"datPictures", "tblPictures", "datPicturesDataChange"},
        {"datSelectedAnimals", "tblSelectedAnimals", {}},
        {"datTempPurchasingSellingData", "tblTempPurchasingSellingData", {}},
        {"datTempMedicalRecords", "tblTempMedicalRecords", {}},
        {"datTempFeedRecords", "tblTempFeedRecords", {}},
        {"datTempTestRecords", "tblTempTestRecords", {}},
        {"datTempExpenses", "tblTempExpenses", {}},
        {"datAvailableAnimals", "qryAvailableAnimals", {}},
        {"datTestRecords", "tblTestRecords", {}},
        {"datExpenses", "tblExpenses", {}},
        {"dsEPDComparisons", "tblEPDComparisons", {}},
        {"datCarcassRecords", "tblCarcassRecords", "datCarcassRecordsDataChange"},
        {"datCustom", "tblCustom", {}},
        {"datMeasurements", "tblMeasurements", {}},
        {"datBreedingData", "tblBreedingData", {}},
        {"datBredToSireLookup", "qryBredToSireLookup", {}},
        {"datLivestockDataCompareADG", "tblLivestockDataCompareADG", {}},
        {"datAnimalsInPastures", "qryAnimalsInPastures", {}},
        {"datEPDTemp", {}, {}},
    };
    return decls;
}
