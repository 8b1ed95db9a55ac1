/*
 * Checks the rules that fill and guard rows of an animal's detail tables, on the herd fixture with
 * the real calculations bound. Rows go in through addRow, which opens the table, appends, sets
 * fields and posts. The tests then read back keys, defaults and derived costs and dates from the
 * dataset or the store. Refusals show as ts::Abort from append or post, plus the texts collected
 * in m_messages, with the table left in the state each test checks. RoundMoney and
 * NextComparisonID are also called directly.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "database/pDetailRules.h"

#include <QDate>

using DetailKeys = DetailHerd;

// Each detail table's key is 15 characters long, starts with prefix() and differs from the
// animal's key and from every earlier key. Each row also takes the current animal's ID.
TEST_F(DetailKeys, EveryDetailTableGivesItsRowAKeyAndTheAnimal)
{
    const QString animal = addAnimal("A1", {{"Sex", "F"}});
    struct Case {
        ts::Table* table;
        const char* key;
    };
    const Case cases[] = {
        {DM_Livestock->tblMedicalRecords, "Medical Record ID"},
        {DM_Livestock->tblTestRecords, "Test Record ID"},
        {DM_Livestock->tblExpenses, "Expense ID"},
        {DM_Livestock->tblRateOfGain, "Rate Of Gain ID"},
        {DM_Livestock->tblEPDs, "EPD ID"},
        {DM_Livestock->tblMeasurements, "Measurement ID"},
        {DM_Livestock->tblBreedingData, "BreedingDataID"},
        {DM_Livestock->tblFeedRecords, "Feed ID"},
        {DM_Livestock->tblCarcassRecords, "Carcass ID"},
        {DM_Livestock->tblCustom, "Custom ID"},
    };
    // The animal's own key is listed first, so a detail key equal to it also fails.
    QStringList keys{animal};
    for (const Case& c : cases) {
        std::map<QString, QVariant> fields;
        // A weighing needs a date and a weight to be kept, so this row gets both.
        if (c.table == DM_Livestock->tblRateOfGain)
            fields = {{"Date_Weighed", QDate(2024, 5, 1)}, {"Weight", 500}};
        const QString key = addRow(*c.table, c.key, fields);
        EXPECT_EQ(key.size(), 15) << c.key;
        EXPECT_TRUE(key.startsWith(prefix())) << c.key;
        EXPECT_FALSE(keys.contains(key)) << c.key;
        keys << key;
        EXPECT_EQ(c.table->fieldByName("Animal ID").asString(), animal) << c.key;
    }
    // The defaults below are read from the row each table has just posted.
    EXPECT_EQ(DM_Livestock->tblMeasurements->fieldByName("Pelvis Units").asString(), "in");
    EXPECT_EQ(DM_Livestock->tblMeasurements->fieldByName("Scrotal Units").asString(), "in");
    EXPECT_EQ(DM_Livestock->tblBreedingData->fieldByName("Calved").asString(), "N");
    // The custom row copies the animal's tag number.
    EXPECT_EQ(DM_Livestock->tblCustom->fieldByName("Tag No").asString(), "A1");
    EXPECT_EQ(DM_Livestock->tblCarcassRecords->fieldByName("Rib Eye Area Units").asString(), "in");
    EXPECT_EQ(DM_Livestock->tblCarcassRecords->fieldByName("Weight Units").asString(), "lbs");
}

// With the counter not a number, a test record still gets a prefixed key and no error. A feed
// insert is refused instead, before any row exists.
TEST_F(DetailKeys, ABrokenCounterIsRepairedForTestsButNotForFeed)
{
    addAnimal("A1");
    setCounter("x");
    const QString test = addRow(*DM_Livestock->tblTestRecords, "Test Record ID");
    EXPECT_TRUE(test.startsWith(prefix()));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();

    setCounter("x");
    ts::Table& feed = *DM_Livestock->tblFeedRecords;
    feed.open();
    // The refusal comes from append itself, so the table is back in Browse rather than Insert.
    EXPECT_THROW(feed.append(), ts::Abort);
    EXPECT_EQ(feed.state(), ts::DataSet::State::Browse);
    EXPECT_TRUE(m_messages.errors().contains("Error: cannot insert a new feed record."));
}

// The first comparison key is the bare "1". Later keys go on counting as numbers, padded with
// zeros to 15 digits, so 2, 3 and 4 follow it.
TEST_F(DetailKeys, ComparisonKeysCountAsNumbersAndNeverRepeat)
{
    ts::Table& comparisons = *DM_Livestock->tblEPDComparisons;
    comparisons.open();
    QStringList keys;
    for (int i = 0; i < 4; ++i) {
        comparisons.append();
        keys << comparisons.fieldByName("Comp_EPD_ID").asString();
        comparisons.post();
    }
    EXPECT_EQ(keys, QStringList({"1", "000000000000002", "000000000000003", "000000000000004"}));
    // A table that cannot be read hands its failure to the insert that tells it.
    EXPECT_ANY_THROW(NextComparisonID(comparisons.databaseName(), "NoSuchTable.db"));
}

// March 1 to March 31 is 30 days fed. At 2.5 a day and 0.12 each, that costs 0.3 a day, and 30
// days of that is 9.
TEST_F(DetailKeys, FeedAndMedicalCosts)
{
    addAnimal("A1");
    addRow(*DM_Livestock->tblFeedRecords, "Feed ID",
           {{"Start Date", QDate(2003, 3, 1)},
            {"End Date", QDate(2003, 3, 31)},
            {"Amount Per Day", 2.5},
            {"Unit Price", 0.12}});
    ts::Table& feed = *DM_Livestock->tblFeedRecords;
    EXPECT_EQ(feed.fieldByName("Number of Days Fed").asFloat(), 30);
    EXPECT_DOUBLE_EQ(feed.fieldByName("Cost Per Day").asFloat(), 0.3);
    EXPECT_DOUBLE_EQ(feed.fieldByName("Total Cost For Days Fed").asFloat(), 9);

    // An end before the start is refused, the row kept for correcting.
    feed.edit();
    // The new end date falls a month before the start.
    feed.fieldByName("End Date").setValue(QDate(2003, 2, 1));
    EXPECT_THROW(feed.post(), ts::Abort);
    EXPECT_TRUE(feed.isEditing());
    EXPECT_FALSE(m_messages.texts(Platform::MessageKind::Warning).isEmpty());
    feed.cancel();

    // 3 at 0.00005 is 0.00015, which rounds to the even 0.0002, as in the money test below.
    addRow(*DM_Livestock->tblMedicalRecords, "Medical Record ID", {{"Amount", 3}, {"Unit_Cost", 0.00005}});
    EXPECT_DOUBLE_EQ(DM_Livestock->tblMedicalRecords->fieldByName("Total_Cost").asFloat(), 0.0002);
    // Without a unit cost the total stays null rather than zero.
    addRow(*DM_Livestock->tblMedicalRecords, "Medical Record ID", {{"Amount", 2}});
    EXPECT_TRUE(DM_Livestock->tblMedicalRecords->fieldByName("Total_Cost").isNull());
}

// A negative weight, price or amount is refused naming the field, on every table that takes
// one (the Quick Entry wizard's temporary rows included), the row kept as typed; a weighing
// dated before the birth date is still taken, with -1 days from birth.
TEST_F(DetailKeys, NegativeWeightsPricesAndAmountsAreRefusedNamingTheField)
{
    // Turning on the temporary tables lets the Quick Entry cases below open them.
    addAnimal("A1", {{"Date of Birth", QDate(2024, 5, 10)}});
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true)) << m_messages.errors().join("\n").toStdString();
    struct Case {
        ts::Table* table;
        const char* field;
        const char* label;
    };
    const Case cases[] = {
        {DM_Livestock->tblRateOfGain, "Weight", "Weight"},
        {DM_Livestock->tblMedicalRecords, "Amount", "Amount"},
        {DM_Livestock->tblMedicalRecords, "Unit_Cost", "Unit Cost"},
        {DM_Livestock->tblTempMedicalRecords, "Amount", "Amount"},
        {DM_Livestock->tblFeedRecords, "Amount Per Day", "Amount Per Day"},
        {DM_Livestock->tblTempFeedRecords, "Unit Price", "Unit Price e.g. $/lb"},
        {DM_Livestock->tblExpenses, "Amount", "Amount ($)"},
        {DM_Livestock->tblTempExpenses, "Amount", "Amount"},
        {DM_Livestock->tblTempPurchasingSellingData, "Selling Weight", "Selling Weight"},
        {DM_Livestock->tblTempPurchasingSellingData, "Purchase Price", "Purchase Price"},
        {DM_Livestock->tblCarcassRecords, "Price Per Unit", "Price Per Unit"},
    };
    // Each case posts -5 into one field and expects exactly one warning naming the field by its
    // label. The label can differ from the field name, as Unit_Cost shows as "Unit Cost".
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        // Messages are cleared per case, so the comparison sees only this post's warning.
        m_messages.clear();
        ts::Table& t = *c.table;
        if (!t.isActive())
            t.open();
        t.append();
        // Tables with a weighing date get one, so the row is judged on the negative value alone.
        if (t.findField("Date_Weighed"))
            t.fieldByName("Date_Weighed").setValue(QDate(2024, 6, 1));
        t.fieldByName(c.field).setValue(-5.0);
        EXPECT_THROW(t.post(), ts::Abort);
        EXPECT_EQ(
            m_messages.texts(Platform::MessageKind::Warning),
            QStringList{QStringLiteral("The \"%1\" field cannot be negative.\r\nPlease correct it and save again.")
                            .arg(c.label)});
        // The row stays in Insert with -5 kept. It is then cancelled, so a table used twice can
        // append again.
        EXPECT_EQ(t.state(), ts::DataSet::State::Insert);
        EXPECT_EQ(t.fieldByName(c.field).asFloat(), -5.0);
        t.cancel();
    }

    m_messages.clear();
    ts::Table& weighings = *DM_Livestock->tblRateOfGain;
    // This weighing is dated May 8, two days before the May 10 birth, with a weight of 0. Zero is
    // not negative, so it posts without a warning, and a date before birth still counts as -1
    // days.
    addRow(weighings, "Rate Of Gain ID", {{"Date_Weighed", QDate(2024, 5, 8)}, {"Weight", 0.0}});
    EXPECT_EQ(weighings.fieldByName("Days_From_Birth").asInteger(), -1);
    EXPECT_TRUE(m_messages.texts(Platform::MessageKind::Warning).isEmpty());
}

// RoundMoney keeps four decimals and rounds halves to the even digit. So 0.00005 goes down to 0,
// 0.00015 goes up to 0.0002, and negatives mirror positives.
TEST(DetailMoney, HalvesGoToEven)
{
    EXPECT_DOUBLE_EQ(RoundMoney(0.00005), 0.0);
    EXPECT_DOUBLE_EQ(RoundMoney(0.00015), 0.0002);
    EXPECT_DOUBLE_EQ(RoundMoney(1.23456), 1.2346);
    EXPECT_DOUBLE_EQ(RoundMoney(-0.00015), -0.0002);
}

// The due date is the breeding date plus the dam's 283-day gestation period, and the last date
// exposed defaults to the breeding date. With no breeding date there is no due date.
TEST_F(DetailKeys, DueDateFromTheBreedingDate)
{
    addAnimal("Cow", {{"Sex", "F"}, {"Gestation Period", 283}});
    addRow(*DM_Livestock->tblBreedingData, "BreedingDataID", {{"BreedingDate", QDate(2024, 1, 1)}});
    ts::Table& breeding = *DM_Livestock->tblBreedingData;
    EXPECT_EQ(breeding.fieldByName("LastDateExposed").asDate(), QDate(2024, 1, 1));
    EXPECT_EQ(breeding.fieldByName("DueDate").asDate(), QDate(2024, 1, 1).addDays(283));

    addRow(breeding, "BreedingDataID");
    EXPECT_TRUE(breeding.fieldByName("DueDate").isNull());
}

// Butchering writes the date of death to the stored animal. If the animal is being edited, the
// date goes into the edited row instead and nothing is posted for it.
TEST_F(DetailKeys, ButcheringPostsTheAnimalDeadOnlyWhenItHasNoPendingEdits)
{
    addAnimal("Steer", {{"Sex", "S"}});
    addRow(*DM_Livestock->tblCarcassRecords, "Carcass ID", {{"Date Butchered", QDate(2024, 6, 1)}});
    EXPECT_EQ(stored(animals().fieldByName("Animal ID").asString(), "Date of Death").toDate(), QDate(2024, 6, 1));

    addAnimal("Other", {{"Sex", "S"}});
    const QString other = animals().fieldByName("Animal ID").asString();
    animals().edit();
    animals().fieldByName("Name").setValue("unsaved");
    // This carcass belongs to Other, the current animal, which is still being edited.
    addRow(*DM_Livestock->tblCarcassRecords, "Carcass ID", {{"Date Butchered", QDate(2024, 7, 1)}});
    EXPECT_TRUE(animals().isEditing());
    // The unsaved name never reached the store, so the animal was not posted.
    EXPECT_TRUE(stored(other, "Name").toString().isEmpty());
    EXPECT_EQ(animals().fieldByName("Date of Death").asDate(), QDate(2024, 7, 1));
}

// With no animals, a medical row is refused at append with an information message and nothing is
// stored. With a broken counter and no IDTable, the carcass insert fails with an error.
TEST_F(DetailKeys, NoRowWithoutAnAnimalAndTheCarcassKeyMessage)
{
    ts::Table& medical = *DM_Livestock->tblMedicalRecords;
    medical.open();
    EXPECT_THROW(medical.append(), ts::Abort);
    EXPECT_EQ(count("MedicalRecords"), 0);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList{"There are no animal records in the database.\r\n"
                          "Please insert the appropriate animal record then try again."});

    addAnimal("A1");
    // A counter that is no number and a herd folder without keys to repair it from.
    setCounter("x");
    herd().execute("DROP TABLE \"IDTable\"");
    ts::Table& carcass = *DM_Livestock->tblCarcassRecords;
    carcass.open();
    EXPECT_THROW(carcass.append(), ts::Abort);
    // The repair's own failure, then the insert's: what failed, and below it why.
    ASSERT_FALSE(m_messages.errors().isEmpty());
    EXPECT_TRUE(
        m_messages.errors().last().startsWith("Error: cannot insert a new caracass record.\r\n\r\nException Message: "))
        << m_messages.errors().join("\n").toStdString();
    // The failed append leaves no row in Insert.
    EXPECT_EQ(carcass.state(), ts::DataSet::State::Browse);
}

// A destination row takes its Animal ID from the selected-animals table, not from the current
// animal, and temporary rows get prefixed keys.
TEST_F(DetailKeys, DestinationRowsTakeTheSelectedAnimalAndTemporaryRowsAKey)
{
    const QString first = addAnimal("A1");
    const QString selected = addAnimal("A2");
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true)) << m_messages.errors().join("\n").toStdString();
    ts::Table& chosen = *DM_Livestock->tblSelectedAnimals;
    if (!chosen.isActive())
        chosen.open();
    chosen.append();
    chosen.fieldByName("Animal ID").setValue(selected);
    chosen.post();

    // The current animal is moved to the other animal, so the destination row's ID can only come
    // from the selection.
    animals().locate("Animal ID", first);
    ts::Table& dest = *DM_Livestock->tblMedicalRecordsDest;
    if (!dest.isActive())
        dest.open();
    dest.append();
    EXPECT_TRUE(dest.fieldByName("Medical Record ID").asString().startsWith(prefix()));
    EXPECT_EQ(dest.fieldByName("Animal ID").asString(), selected);
    // The row is cancelled, so it is never stored.
    dest.cancel();

    ts::Table& temp = *DM_Livestock->tblTempMedicalRecords;
    if (!temp.isActive())
        temp.open();
    temp.append();
    EXPECT_TRUE(temp.fieldByName("Medical Record ID").asString().startsWith(prefix()));
    temp.cancel();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}
