/*
 * Checks that the shipped table definitions load without errors from the data folder and agree in
 * table count with the catalog from shippedCatalog. It also checks that each table the program
 * opens is declared in the right database folder, and that chosen field lists, types, key
 * placement, pick-list descriptions and default rows hold. Finally it checks that the loader
 * rejects deliberately broken table files, each with a matching message. The helpers load the
 * catalog once and look tables and field names up in it. Age-of-dam factors are checked through a
 * local copy of the lookup rule.
 */
#include "data/catalog/TableCatalog.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

using namespace ShippedData;

namespace {

const Catalog& catalog()
{
    // A function-local static, so the folder is read once, on the first call, and the same catalog
    // is shared by every test in the process; the path is the tables subfolder of the build's data
    // directory.
    static const Catalog c = loadCatalog(QStringLiteral(PASTORIN_DATA_DIR "/tables"));
    return c;
}

const TableSpec& table(const QString& name)
{
    // find returns null for an unknown name; throwing turns that into an error GoogleTest reports
    // for the test instead of a null dereference in the caller.
    const TableSpec* t = catalog().find(name);
    if (!t)
        throw std::runtime_error("missing table " + name.toStdString());
    return *t;
}

QStringList fieldNames(const TableSpec& t)
{
    // Names are appended in declared order, so comparing against an expected list checks order as
    // well as membership.
    QStringList names;
    for (const FieldSpec& f : t.fields)
        names.append(f.name);
    return names;
}

TEST(ShippedTables, FilesAreConsistentAndCompiledIn)
{
    // All loader errors are joined with newlines into the failure message, so every complaint is
    // shown rather than only the first.
    EXPECT_TRUE(catalog().ok()) << catalog().errors.join(u'\n').toStdString();
    EXPECT_TRUE(shippedCatalog().ok()) << shippedCatalog().errors.join(u'\n').toStdString();
    // Only the number of tables is compared between the folder and the shipped catalog, not their
    // contents.
    EXPECT_EQ(shippedCatalog().tables.size(), catalog().tables.size());
}

TEST(ShippedTables, EveryTableTheProgramOpensIsDefinedWhereItLives)
{
    // Each list names tables by the file name the program opens, grouped by the database folder
    // they must lie in; the herd list holds 17 data tables and 25 pick lists.
    const QStringList herd = {
        "LivestockData.DB", "MedicalRecords.DB", "FeedRecords.DB", "RateOfGain.db", "TestRecords.DB", "Expenses.db",
        "Measurements.DB", "PastureRecords.DB", "AnimalsPastured.DB", "EPDs.db", "CarcassRecords.DB", "BreedingData.DB",
        "Pictures.db", "Custom.db", "EPDComparisons.DB", "IDTable.db", "BirthAverages.DB",
        // the 25 pick lists
        "CalvingEaseList.DB", "CalvingPeriodList.DB", "CowProblemsList.DB", "CalfBirthConditionList.DB",
        "RateOfGainDescList.db", "TypeOfFeedList.db", "ColourList.DB", "HornCodeList.db", "MedicineList.db",
        "PurchasedFromList.DB", "SoldToList.DB", "PastureSeasonsList.db", "TimeOfBirthList.db", "TestResultsList.DB",
        "TattooList.DB", "TagColourList.db", "BreedList.db", "PastureList.db", "ExpensesList.DB",
        "TestDescriptionsList.db", "GroupDescList.db", "WeightAdjustmentFactorsList.db", "FrameScoreList.db",
        "BreedingMethodList.DB", "TestedByList.db"};
    const QStringList local = {"SelectedAnimals.DB", "TempPurchasingSellingData.DB", "TempMedicalRecords.DB",
                               "TempFeedRecords.db", "TempTestRecords.DB",           "TempExpenses.DB"};
    const QStringList common = {"Databases.db", "ListDescriptions.DB", "ReportsList.db", "Options.db"};
    const QStringList tbldef = {"Tables.DB", "FieldDefinitions.DB", "Indexes.DB"};
    // Structured binding over a braced list of pairs; each pair ties a database name to the tables
    // expected in it.
    for (const auto& [database, names] :
         {std::pair{QStringLiteral("herd"), herd}, std::pair{QStringLiteral("local"), local},
          std::pair{QStringLiteral("common"), common}, std::pair{QStringLiteral("tbldef"), tbldef}}) {
        for (const QString& name : names) {
            SCOPED_TRACE(name.toStdString());
            const TableSpec* t = catalog().find(name);
            // ASSERT ends the test at the first missing table, since t is dereferenced on the next
            // line.
            ASSERT_NE(t, nullptr);
            EXPECT_EQ(t->database, database);
        }
        // The count must match as well, so a table declared in a database but absent from its list
        // also fails.
        EXPECT_EQ(catalog().inDatabase(database).size(), names.size()) << database.toStdString();
    }
}

TEST(ShippedTables, AnimalsTableHasItsSeventyThreeFieldsInOrder)
{
    const QStringList expected = {"Animal ID",
                                  "Tag No",
                                  "Dam ID",
                                  "Sire ID",
                                  "Bred To Sire ID",
                                  "Dam Tag No",
                                  "Sire Tag No",
                                  "Bred To Sire Tag No",
                                  "Tag Colour",
                                  "Reference Tag No",
                                  "Tattoo No",
                                  "Registration No",
                                  "Name",
                                  "Breed",
                                  "Group",
                                  "Gestation Period",
                                  "Date Bred",
                                  "Expected Calving Date",
                                  "Date Preg Checked",
                                  "Days From Conception",
                                  "Date of Birth",
                                  "MonthOfBirth",
                                  "YearOfBirth",
                                  "Time of Birth",
                                  "Date of Death",
                                  "Dead",
                                  "Date Entered",
                                  "Date Last Modified",
                                  "Sex",
                                  "Image Number",
                                  "Colour",
                                  "Birth Weight",
                                  "Birth Weight Units",
                                  "Weaning Weight",
                                  "Weaning Weight Units",
                                  "Yearling Weight",
                                  "Weaning Date",
                                  "Maternal Score",
                                  "Calving Ease",
                                  "Calving Period",
                                  "Calf Birth Condition",
                                  "Cow Problems",
                                  "Twin",
                                  "Replacement",
                                  "Horn Code",
                                  "Comments",
                                  "Purchased",
                                  "Date Purchased",
                                  "Purchased From",
                                  "Purchase Weight",
                                  "Purchase Weight Units",
                                  "Purchase Price Per Weight",
                                  "Purchase Price",
                                  "Sold",
                                  "Sold To",
                                  "Date Sold",
                                  "Selling Weight",
                                  "Selling Weight Units",
                                  "Selling Price Per Weight",
                                  "Selling Price",
                                  "Show In Reports",
                                  "Show In Lists",
                                  "Average Daily Gain",
                                  "Avg Daily Gain Wt Units",
                                  "Most Recent Weight",
                                  "WeaningWeightRatio",
                                  "YearlingWeightRatio",
                                  "CcWeaningWeightRatio",
                                  "CcYearlingWeightRatio",
                                  "Butchered",
                                  "Current Pasture",
                                  "Culled",
                                  "Orphan"};
    // The selected-animals table must repeat the animals table field for field, so both are
    // compared with the same 73-name list.
    EXPECT_EQ(fieldNames(table("LivestockData.DB")), expected);
    EXPECT_EQ(fieldNames(table("SelectedAnimals.DB")), expected);

    QStringList indexes;
    for (const IndexSpec& i : table("LivestockData.DB").indexes)
        indexes.append(i.name);
    // Index names are compared in their declared order.
    EXPECT_EQ(indexes, (QStringList{"SI_RateOfGain", "SI_SireID", "SI_DamID", "SI_TagNo", "SI_SexWeights"}));
}

TEST(ShippedTables, FieldsTheCalculationsWriteAreThere)
{
    struct Case {
        const char* table;
        const char* field;
        const char* type;
    };
    // Each case pairs a table and field with its expected type code, compared as text, so "A10"
    // and "A15" differ.
    const Case cases[] = {
        {"RateOfGain.db", "Calculated", "A1"},
        {"EPDs.db", "Maternal_Weaning_Wt_EPD", "F"},
        {"EPDs.db", "Milk_ACC", "A10"},
        {"EPDs.db", "Max_Milk_EPD", "F"},
        {"CarcassRecords.DB", "REA Ratio", "F"},
        {"CarcassRecords.DB", "Age in Months", "F"},
        {"CarcassRecords.DB", "Rib Eye Area Units", "A10"},
        {"PastureRecords.DB", "Total Number Pastured", "I"},
        {"Pictures.db", "Path", "A255"},
        {"Custom.db", "Tag No", "A30"},
        {"IDTable.db", "ID", "A15"},
        {"Databases.db", "DatabasePrefix", "A4"},
        {"ListDescriptions.DB", "GridSelection", "M240"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field);
        // field returns null for an absent name; ASSERT stops the case before f is dereferenced.
        const FieldSpec* f = table(c.table).field(c.field);
        ASSERT_NE(f, nullptr);
        EXPECT_EQ(f->type, QString::fromLatin1(c.type));
    }
}

TEST(ShippedTables, RecordKeysComeFirstSoTheCounterRepairReadsThem)
{
    // Only herd tables are checked, and those with no primary key are skipped; for the rest the
    // first declared field must be the first key field and of type "A15".
    for (const TableSpec* t : catalog().inDatabase("herd")) {
        SCOPED_TRACE(t->table.toStdString());
        if (t->primaryKey.isEmpty())
            continue;
        EXPECT_EQ(t->fields.first().name, t->primaryKey.first());
        EXPECT_EQ(t->fields.first().type, "A15");
    }
}

TEST(ShippedTables, EveryPickListIsDescribed)
{
    int lists = 0;
    // A table counts as a pick list when its list member is set; each must have a record key
    // field, a description field that exists and a non-empty grid selection.
    for (const TableSpec* t : catalog().inDatabase("herd")) {
        if (!t->list)
            continue;
        ++lists;
        SCOPED_TRACE(t->table.toStdString());
        EXPECT_FALSE(t->recordKeyField().isEmpty());
        EXPECT_NE(t->field(t->list->descriptionField), nullptr);
        EXPECT_FALSE(t->list->gridSelection().isEmpty());
    }
    // Exactly 25 pick lists, the same number as the pick lists named in the folder test above.
    EXPECT_EQ(lists, 25);
}

// The calculation's rule: the first row, by ascending Age_of_Dam, whose Age_of_Dam x 365
// (rounded, halves to even) is not below the dam's age in days.
double damFactor(double damAgeDays, bool femaleCalf)
{
    // Column 0 is the age of dam in years; column 1 is read for male calves and column 2 for
    // female ones.
    const TableSpec& t = table("WeightAdjustmentFactorsList.db");
    // The rows are copied so sorting them leaves the shared catalog's order untouched.
    QList<QVariantList> rows = t.rows;
    std::sort(rows.begin(), rows.end(),
              [](const QVariantList& a, const QVariantList& b) { return a[0].toDouble() < b[0].toDouble(); });
    // For a dam of 1.8 years (657 days), a row of age 2 gives 2 × 365 = 730, which is not below
    // 657, so it matches unless a younger row already reaches 657.
    for (const QVariantList& r : rows)
        if (std::nearbyint(r[0].toDouble() * 365) >= damAgeDays)
            return r[femaleCalf ? 2 : 1].toDouble();
    // -1 marks a dam older than every row allows; no expected factor is negative, so such a miss
    // fails the comparison.
    return -1;
}

TEST(ShippedTables, AgeOfDamFactorsAreTheBeefImprovementFederationOnes)
{
    struct Case {
        const char* tag;
        double years;
        double male;
        double female;
    };
    const Case cases[] = {
        {"heifer calving at 2", 2.0, 60, 54},
        {"young 2-year-old", 1.8, 60, 54},
        {"3 years", 3.0, 40, 36},
        {"4 years", 4.2, 20, 18},
        {"5 years", 5.0, 0, 0},
        {"10 years", 10.4, 0, 0},
        {"11 years", 11.0, 20, 18},
        {"16 years", 16.0, 20, 18},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Ages in years become days by multiplying by 365, e.g. 4.2 years gives 1533 days; factors
        // are compared with exact double equality, so the stored values must equal these whole
        // numbers.
        EXPECT_EQ(damFactor(c.years * 365, false), c.male);
        EXPECT_EQ(damFactor(c.years * 365, true), c.female);
    }
}

TEST(ShippedTables, DefaultRowsACattleProducerNeeds)
{
    // Each comparison adds 0 or 1, counting rows whose column-1 text matches; each description
    // must occur exactly once.
    int weaning = 0, yearling = 0;
    for (const QVariantList& r : table("RateOfGainDescList.db").rows) {
        weaning += r[1].toString() == QLatin1String("Calculate Adjusted Weaning Weight");
        yearling += r[1].toString() == QLatin1String("Calculate Adjusted Yearling Weight");
    }
    EXPECT_EQ(weaning, 1);
    EXPECT_EQ(yearling, 1);

    // The maternal score bars are designed for these ranges.
    struct Range {
        const char* table;
        int low, high;
    };
    for (const Range& r : {Range{"CalvingEaseList.DB", 1, 5}, Range{"CalvingPeriodList.DB", 1, 3},
                           Range{"CalfBirthConditionList.DB", 1, 3}, Range{"CowProblemsList.DB", 0, 6}}) {
        SCOPED_TRACE(r.table);
        // The start values lie outside every expected range, so the first row replaces both; an
        // empty table keeps 1000 and -1000 and fails both checks.
        int low = 1000, high = -1000;
        for (const QVariantList& row : table(r.table).rows) {
            low = std::min(low, row[1].toInt());
            high = std::max(high, row[1].toInt());
        }
        EXPECT_EQ(low, r.low);
        EXPECT_EQ(high, r.high);
    }
    for (const QVariantList& r : table("BreedList.db").rows)
        EXPECT_TRUE(r[1].toInt() >= 270 && r[1].toInt() <= 300) << r[0].toString().toStdString();
    for (const char* t : {"ColourList.DB", "TagColourList.db", "HornCodeList.db", "FrameScoreList.db",
                          "BreedingMethodList.DB", "BreedList.db"})
        EXPECT_GE(table(t).rows.size(), 4) << t;
}

// A table file broken in one way each; the loader names the fault.
TEST(CatalogLoader, RefusesInconsistentFiles)
{
    // A minimal valid table file; each case below replaces one substring of it to break it in
    // exactly one way.
    const QString good = R"({"table": "X.DB", "database": "herd",
        "primaryKey": ["X ID"],
        "fields": [{"name": "X ID", "type": "A15"}, {"name": "Name", "type": "A10"}, {"name": "Count", "type": "I"}],
        "indexes": [{"name": "SI_Name", "fields": ["Name"]}],
        "columns": ["Name", "Count"], "rows": [["abc", 1]]})";
    struct Case {
        const char* tag;
        QString from;
        QString to;
        const char* says;
    };
    // "text too long" puts 12 characters into the A10 field; "row too short" leaves 1 value for 2
    // columns; "repeated field" expects "name" to be taken as repeating "Name".
    const Case cases[] = {
        {"unknown type", R"("type": "I"})", R"("type": "Q"})", "unknown type"},
        {"text too long", R"(["abc", 1])", R"(["abcdefghijkl", 1])", "longer than 10"},
        {"row too short", R"(["abc", 1])", R"(["abc"])", "1 values for 2 columns"},
        {"not a whole number", R"(["abc", 1])", R"(["abc", 1.5])", "whole number"},
        {"unknown index field", R"("fields": ["Name"])", R"("fields": ["Nome"])", "unknown field"},
        {"key not first", R"("primaryKey": ["X ID"])", R"("primaryKey": ["Name"])", "key fields first"},
        {"repeated field", R"({"name": "Count", "type": "I"})", R"({"name": "name", "type": "I"})",
         "repeats the field"},
        {"ID field that is no key", R"({"name": "Count", "type": "I"})", R"({"name": "Valid", "type": "I"})", "\"ID\""},
        {"wrong folder", R"("database": "herd")", R"("database": "local")", "lies in the folder"},
        {"typo in a key", R"("rows")", R"("rowz")", "unknown key"},
    };
    {
        QTemporaryDir dir;
        // The file goes under herd because its "database" key says herd; the "wrong folder" case
        // shows the loader checks the two agree.
        QDir().mkpath(dir.filePath("herd"));
        QFile f(dir.filePath("herd/X.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(good.toUtf8());
        f.close();
        // Loading the unedited file first shows that each failure below comes from its single
        // edit.
        const Catalog ok = loadCatalog(dir.path());
        ASSERT_TRUE(ok.ok()) << ok.errors.join(u'\n').toStdString();
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Stops a case whose from text is not in the file; replace would then change nothing and
        // the case would test nothing.
        ASSERT_TRUE(good.contains(c.from));
        QTemporaryDir dir;
        QDir().mkpath(dir.filePath("herd"));
        QFile f(dir.filePath("herd/X.json"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // QString(good) makes a copy because replace works in place and good is const.
        f.write(QString(good).replace(c.from, c.to).toUtf8());
        f.close();
        const Catalog broken = loadCatalog(dir.path());
        EXPECT_FALSE(broken.ok());
        // A substring match on all errors joined, so the loader's message need only contain the
        // expected phrase.
        EXPECT_TRUE(broken.errors.join(u'\n').contains(QString::fromUtf8(c.says)))
            << broken.errors.join(u'\n').toStdString();
    }
}

} // namespace
