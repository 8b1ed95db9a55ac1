// The Quick Entry apply step over a small herd: new detail rows for every selected animal
// with keys of the herd's prefix, the purchase and sale data written only where entered,
// all or nothing on a failure, the questions on empty lists, the progress window; and the
// checks of the price calculator buttons as a table.

#include "tests/database/detailrules/DetailHerd.h"

#include "database/pAnimalLists.h"
#include "database/pQuickEntry.h"

#include "platform/core/Progress.h"

#include <QDate>

// Tests of ApplyQuickEntries and its helpers on the DetailHerd herd; the helpers below fill the
// Selected list, post records into a kind's temporary table and read a column back in a chosen
// order.
class QuickEntryApply : public DetailHerd {
protected:
    void SetUp() override
    {
        DetailHerd::SetUp();
        // A fatal failure in the base set-up ends this one too, so the temporary tables are never
        // switched on over a herd that did not build.
        if (HasFatalFailure())
            return;
        // Every test below appends to QuickEntryTempTable, so this step must succeed; a failure
        // stops the test here.
        ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    }

    // Adds the given Animal IDs to the Selected Animals table; the first test passes them in
    // reverse and still expects key order, so the order given here does not decide the order of
    // applying.
    void select(const QStringList& ids)
    {
        QVariantList keys;
        for (const QString& id : ids)
            keys << id;
        ASSERT_TRUE(AddSelectedAnimals(keys, DM_Livestock->tblSelectedAnimals));
    }
    // A posted temporary record of the kind with these fields.
    void addTemp(QuickEntryKind kind, const std::map<QString, QVariant>& fields)
    {
        // Each kind has its own temporary table; append and post leave one saved row per call, and
        // any field not in the map keeps what the table gives a new row, so an empty map posts a
        // blank record.
        ts::Table* t = QuickEntryTempTable(kind);
        t->append();
        for (const auto& [name, value] : fields)
            t->fieldByName(name).setValue(value);
        t->post();
    }
    // Reads one field of every row as text; the field and table names are quoted inside the SQL,
    // but order is inserted as it stands, so callers pass an already quoted expression.
    QStringList column(const QString& table, const QString& field, const QString& order)
    {
        QStringList out;
        ts::Query q(herdName(), QStringLiteral("SELECT \"%1\" FROM \"%2\" ORDER BY %3").arg(field, table, order));
        q.open();
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(field).asString();
        return out;
    }
};

TEST_F(QuickEntryApply, EveryTemporaryRecordBecomesARecordOfEverySelectedAnimal)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    select({b, a});
    addTemp(QuickEntryKind::Medical, {{"Medicine", "Ivomec"}, {"Amount", 5.0}, {"Unit_Cost", 2.5}});
    addTemp(QuickEntryKind::Medical, {{"Medicine", "Penicillin"}, {"Reason", "Foot rot"}, {"Total_Cost", 12.5}});
    addTemp(QuickEntryKind::Medical, {{"Medicine", "Vitamin"}});
    // The counter is read before applying so the test can check that it advances by exactly the
    // number of rows written.
    const qint64 before = counter().toLongLong();

    ASSERT_TRUE(ApplyQuickEntries(QuickEntryKind::Medical)) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(m_messages.recorded().isEmpty());
    // Two animals stay below the point where a progress window opens; EachKindWritesItsTable shows
    // that three animals do open one.
    EXPECT_EQ(Platform::progressState().windowsCreated, 0) << "two animals show no progress window";

    const QStringList keys = column("MedicalRecords", "Medical Record ID", "\"Medical Record ID\"");
    // Three temporary records times two animals gives six rows.
    ASSERT_EQ(keys.size(), 6);
    for (const QString& key : keys) {
        EXPECT_TRUE(key.startsWith(prefix())) << key.toStdString();
        // Fifteen characters: the herd's prefix followed by the counter, as
        // KeysNeverRepeatOnesAlreadyInTheTable shows with prefix() + "00000009001".
        EXPECT_EQ(key.size(), 15);
    }
    // Turning the list into a set checks that the six keys are all different.
    EXPECT_EQ(QSet<QString>(keys.begin(), keys.end()).size(), 6);
    EXPECT_EQ(counter().toLongLong(), before + 6);
    // Animal by animal (the Selected list's order), then the temporary table's order.
    const QStringList owners = column("MedicalRecords", "Animal ID", "\"Medical Record ID\"");
    // Animal IDs compare as text, so min and max give the key order of the Selected list whatever
    // order select received them in.
    const QString first = std::min(a, b), second = std::max(a, b);
    EXPECT_EQ(owners, (QStringList{first, first, first, second, second, second}));
    // Only the Penicillin record has a Reason, so of six rows the two from it are filled and the
    // other four stay NULL.
    EXPECT_EQ(count("MedicalRecords", "\"Reason\" IS NULL"), 4) << "an empty value stays empty";
    // The one Total_Cost of 12.5 is copied once per animal, giving two rows.
    EXPECT_EQ(count("MedicalRecords", "\"Total_Cost\" = 12.5"), 2);
    EXPECT_EQ(count("MedicalRecords", "\"Medicine\" = 'Ivomec' AND \"Unit_Cost\" = 2.5"), 2);
}

TEST_F(QuickEntryApply, EachKindWritesItsTable)
{
    const QString a = addAnimal("A"), b = addAnimal("B"), c = addAnimal("C");
    select({a, b, c});
    // One record per kind, the table it lands in and a WHERE clause that must match one row per
    // selected animal.
    struct Case {
        QuickEntryKind kind;
        const char* table;
        std::map<QString, QVariant> fields;
        const char* check;
    };
    const Case cases[] = {
        {QuickEntryKind::Feed,
         "FeedRecords",
         {{"Type of Feed", "Hay"}, {"Unit Price", 3.0}},
         "\"Type of Feed\" = 'Hay'"},
        {QuickEntryKind::Test,
         "TestRecords",
         {{"Test Description", "BVD"}, {"Test Result", "Negative"}},
         "\"Test Result\" = 'Negative'"},
        {QuickEntryKind::Expense, "Expenses", {{"Description of Expense", "Vet"}, {"Amount", 40.0}}, "\"Amount\" = 40"},
    };
    for (const Case& k : cases) {
        // The progress counters are reset so that each kind's window count starts from zero.
        Platform::resetProgressForTesting();
        addTemp(k.kind, k.fields);
        ASSERT_TRUE(ApplyQuickEntries(k.kind)) << k.table << m_messages.errors().join("\n").toStdString();
        // Three animals times one record gives three matching rows.
        EXPECT_EQ(count(k.table, k.check), 3) << k.table;
        // Every new row refers to an animal that exists in LivestockData.
        EXPECT_EQ(count(k.table, "\"Animal ID\" IN (SELECT \"Animal ID\" FROM \"LivestockData\")"), 3) << k.table;
        EXPECT_EQ(Platform::progressState().windowsCreated, 1) << "three animals show the progress window";
        // The progress maximum equals the number of selected animals, and the window is closed
        // again once the apply returns.
        EXPECT_EQ(Platform::progressState().current.maximum, 3);
        EXPECT_FALSE(Platform::progressState().open);
    }
}

// Nothing entered, no record or only records left blank: nothing is applied and the question
// asks whether to exit without applying (Yes closes the wizard, No keeps it open). A blank
// record beside an entered one is skipped.
TEST_F(QuickEntryApply, NothingEnteredAppliesNothingAndAsks)
{
    select({addAnimal("A")});
    // blankRecords says how many empty records to post first, answer is the queued reply to the
    // question, which ApplyQuickEntries then returns, and said is the kind's own sentence.
    struct Case {
        QuickEntryKind kind;
        int blankRecords;
        bool answer;
        const char* table;
        const char* said;
    };
    const Case cases[] = {
        {QuickEntryKind::Test, 0, true, "TestRecords", "You did not enter any test records."},
        {QuickEntryKind::Medical, 2, false, "MedicalRecords", "You did not enter any medical records."},
        {QuickEntryKind::Feed, 1, true, "FeedRecords", "You did not enter any feed records."},
        {QuickEntryKind::Expense, 1, false, "Expenses", "You did not enter any expense records."},
    };
    for (const Case& c : cases) {
        // Each case uses another kind and so another temporary table; the Test case posts none,
        // leaving its table without any record.
        for (int i = 0; i < c.blankRecords; ++i)
            addTemp(c.kind, {});
        m_messages.clear();
        // Yes makes ApplyQuickEntries return true, closing the wizard; No makes it return false,
        // keeping it open.
        m_messages.queueAnswer(c.answer);
        EXPECT_EQ(ApplyQuickEntries(c.kind), c.answer) << c.table;
        EXPECT_EQ(count(c.table), 0) << c.table;
        // The question is the kind's sentence, a CR LF, then the shared question, asked once per
        // call.
        EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
                  QStringList{QString::fromUtf8(c.said) + "\r\nDo you want to exit without applying any data?"});
    }
    // The two blank Medical records from the loop are still in the table; with one entered record
    // beside them only one row is written, so blanks are skipped, and no question is asked.
    addTemp(QuickEntryKind::Medical, {{"Medicine", "Ivomec"}});
    m_messages.clear();
    EXPECT_TRUE(ApplyQuickEntries(QuickEntryKind::Medical));
    EXPECT_EQ(count("MedicalRecords"), 1);
    EXPECT_EQ(count("MedicalRecords", "\"Medicine\" = 'Ivomec'"), 1);
    EXPECT_TRUE(m_messages.recorded().isEmpty());
}

TEST_F(QuickEntryApply, AFailureInTheMiddleLeavesNoRowAndFinishCanRunAgain)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    select({a, b});
    addTemp(QuickEntryKind::Medical, {{"Medicine", "Ivomec"}});
    const QString before = counter();
    // The trigger refuses only the animal that sorts second, so the first animal's row has already
    // been inserted when the failure comes; the later checks show that row and the counter step
    // are undone.
    herd().execute(
        QStringLiteral("CREATE TRIGGER refuse BEFORE INSERT ON \"MedicalRecords\" WHEN NEW.\"Animal ID\" = '%1' "
                       "BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .arg(std::max(a, b)));
    EXPECT_FALSE(ApplyQuickEntries(QuickEntryKind::Medical));
    // Told as it is told inside the failure's handler: the step's text, then the failure's.
    ASSERT_EQ(m_messages.errors().size(), 1);
    // The message is the step's text, a blank line, "Exception Message: " and then the store's own
    // text, which holds 'refused'.
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        "Error: cannot save the new medical records.\r\n\r\nException Message: "))
        << m_messages.errors().first().toStdString();
    EXPECT_TRUE(m_messages.errors().first().contains("refused")) << m_messages.errors().first().toStdString();
    EXPECT_EQ(count("MedicalRecords"), 0);
    EXPECT_EQ(counter(), before);

    // The temporary records survive the failed apply, so after the trigger is dropped the same
    // Finish writes two rows, one per animal, and not a third left over from the first try.
    herd().execute("DROP TRIGGER refuse");
    m_messages.clear();
    EXPECT_TRUE(ApplyQuickEntries(QuickEntryKind::Medical));
    EXPECT_EQ(count("MedicalRecords"), 2) << "the second Finish adds each row once";
}

TEST_F(QuickEntryApply, KeysNeverRepeatOnesAlreadyInTheTable)
{
    const QString a = addAnimal("A");
    select({a});
    addTemp(QuickEntryKind::Expense, {{"Amount", 1.0}});
    // A counter left behind the keys in use.
    herd().execute("INSERT INTO \"Expenses\" (\"Expense ID\", \"Animal ID\") VALUES (?, ?)",
                   {prefix() + "00000009000", a});
    // The new key must pass the highest key already in the table: with 9000 in use the next is
    // 9001, and the counter is set to 9001 as well.
    ASSERT_TRUE(ApplyQuickEntries(QuickEntryKind::Expense));
    EXPECT_EQ(count("Expenses", "\"Expense ID\" = ?", {prefix() + "00000009001"}), 1);
    EXPECT_EQ(counter().toLongLong(), 9001);
}

TEST_F(QuickEntryApply, PurchaseDataLeavesSaleDataUntouched)
{
    // Animal A has sale data and B has purchase data of its own; the entered record must change
    // neither.
    const QString a =
        addAnimal("A", {{"Date Sold", QDate(2005, 3, 1)}, {"Sold To", "Smith"}, {"Selling Price", 900.0}});
    const QString b = addAnimal("B", {{"Purchased From", "Jones"}, {"Purchase Weight", 400.0}});
    select({a, b});
    // Only the purchase date and price are entered, so only they and the derived Purchased flag
    // may change.
    addTemp(QuickEntryKind::PurchasingSelling, {{"Date Purchased", QDate(2004, 6, 1)}, {"Purchase Price", 750.0}});

    ASSERT_TRUE(ApplyQuickEntries(QuickEntryKind::PurchasingSelling)) << m_messages.errors().join("\n").toStdString();
    for (const QString& id : {a, b}) {
        EXPECT_EQ(stored(id, "Date Purchased").toString(), "2004-06-01");
        EXPECT_EQ(stored(id, "Purchased").toString(), "Y") << "derived from the date";
        EXPECT_EQ(stored(id, "Purchase Price").toDouble(), 750.0);
    }
    EXPECT_EQ(stored(a, "Sold To").toString(), "Smith");
    EXPECT_EQ(stored(a, "Sold").toString(), "Y");
    EXPECT_EQ(stored(a, "Date Sold").toString(), "2005-03-01");
    EXPECT_EQ(stored(a, "Selling Price").toDouble(), 900.0);
    EXPECT_EQ(stored(b, "Purchased From").toString(), "Jones") << "a value not entered is kept";
    EXPECT_EQ(stored(b, "Purchase Weight").toDouble(), 400.0);
    // B had no sale, and its Sold flag stays "N" after a purchase-only entry.
    EXPECT_EQ(stored(b, "Sold").toString(), "N");
}

TEST_F(QuickEntryApply, PurchaseAndSaleQuestionsAndAMissingAnimal)
{
    const QString a = addAnimal("A"), b = addAnimal("B");
    select({a, b});
    // Nothing entered: the question; Yes closes with nothing applied, No keeps the wizard.
    m_messages.queueAnswer(true);
    EXPECT_TRUE(ApplyQuickEntries(QuickEntryKind::PurchasingSelling));
    m_messages.queueAnswer(false);
    EXPECT_FALSE(ApplyQuickEntries(QuickEntryKind::PurchasingSelling));
    // One question per call; both share the text checked on the first.
    ASSERT_EQ(m_messages.count(Platform::MessageKind::Question), 2);
    EXPECT_EQ(
        m_messages.recorded()[0].text,
        "You did not enter any Purchasing or Selling information.\r\nDo you want to exit without applying any data?");

    addTemp(QuickEntryKind::PurchasingSelling, {{"Sold To", "Smith"}});
    // The second animal is deleted from LivestockData while it stays in the Selected list, so the
    // apply cannot find its record.
    herd().execute("DELETE FROM \"LivestockData\" WHERE \"Animal ID\" = ?", {std::max(a, b)});
    m_messages.clear();
    EXPECT_FALSE(ApplyQuickEntries(QuickEntryKind::PurchasingSelling));
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot locate the current Purchasing/Selling record."});
    // The first animal, found and written before the failure, keeps no Sold To either: the whole
    // apply is undone.
    EXPECT_TRUE(stored(std::min(a, b), "Sold To").isNull()) << "all or nothing";
}

TEST_F(QuickEntryApply, NoAnimalSelectedAsksWhetherToExit)
{
    // With nothing selected the answer decides the result in the same way: No gives false, Yes
    // gives true.
    m_messages.queueAnswer(false);
    EXPECT_FALSE(ApplyQuickEntries(QuickEntryKind::Medical));
    m_messages.queueAnswer(true);
    EXPECT_TRUE(ApplyQuickEntries(QuickEntryKind::Medical));
    EXPECT_EQ(m_messages.lastText(),
              "There are no animals selected.\r\nDo you want to exit without applying any data?");
}

TEST(QuickEntryPrices, CalculatorChecks)
{
    using P = PriceCalculation;
    // Inputs are QVariants so a blank (an invalid QVariant) and a text that is no number can be
    // passed; an empty expected text means no problem.
    struct Case {
        const char* tag;
        P calculation;
        QVariant weight, price, perWeight;
        const char* expected;
    };
    const QVariant none;
    // The weight is tested first, then the input the calculation reads besides it: a price for a
    // price per weight, a price per weight for a price; a weight of 0.001 is still accepted.
    const Case cases[] = {
        {"per weight computes", P::PurchasePricePerWeight, 0.001, 5.0, none, ""},
        {"blank weight", P::PurchasePricePerWeight, none, 5.0, none, "The \"Purchase Weight\" field is blank."},
        {"weight below 0.001", P::PurchasePricePerWeight, 0.0005, 5.0, none,
         "The \"Purchase Weight\" field cannot be zero."},
        {"negative weight says so", P::SellingPricePerWeight, -3.0, 5.0, none,
         "The \"Selling Weight\" field cannot be negative."},
        {"weight that is no number", P::PurchasePrice, QString("abc"), none, 2.0,
         "The \"Purchase Weight\" field is not a number."},
        {"blank price", P::SellingPricePerWeight, 10.0, none, none, "The \"Selling Price\" field is blank."},
        {"negative price", P::PurchasePricePerWeight, 10.0, -1.0, none,
         "The \"Purchase Price\" field cannot be negative."},
        {"price: no zero test on the weight", P::PurchasePrice, 0.0, none, 2.0, ""},
        {"price needs the price per weight", P::SellingPrice, 10.0, none, none,
         "The \"Selling Price Per Weight\" field is blank."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PriceCalculationProblem(c.calculation, c.weight, c.price, c.perWeight), QString::fromUtf8(c.expected))
            << c.tag;
    // 5.0 divided by a weight of 0.001 gives a price per weight of 5000.
    EXPECT_DOUBLE_EQ(PriceCalculationResult(P::PurchasePricePerWeight, 0.001, 5.0, 0), 5000.0);
    // A weight of 400 times 1.25 per weight gives a price of 500.
    EXPECT_DOUBLE_EQ(PriceCalculationResult(P::SellingPrice, 400, 0, 1.25), 500.0);
}

TEST_F(QuickEntryApply, ChoosingFromAPickListFillsTheRecordsDefaults)
{
    // before holds the fields typed into the record, chosen the pick-list row that was picked, and
    // field and expected the value the record must hold afterwards.
    struct Case {
        const char* tag;
        QuickEntryKind kind;
        const char* column;
        std::map<QString, QVariant> before;
        QVariantMap chosen;
        const char* field;
        QVariant expected;
    };
    const QVariant none;
    // A Unit_Cost of 0 counts as no cost and takes the medicine's, while a cost of 1.0 is kept; an
    // expense's CostPerAnimal replaces a typed amount unless it is blank.
    const Case cases[] = {
        {"no unit cost yet takes the medicine's",
         QuickEntryKind::Medical,
         "Medicine",
         {{"Unit_Cost", 0.0}},
         {{"Unit_Cost", 2.5}, {"Units", "ml"}},
         "Unit_Cost",
         2.5},
        {"a unit cost of its own is kept",
         QuickEntryKind::Medical,
         "Medicine",
         {{"Unit_Cost", 1.0}},
         {{"Unit_Cost", 2.5}},
         "Unit_Cost",
         1.0},
        {"empty units take the medicine's",
         QuickEntryKind::Medical,
         "Medicine",
         {},
         {{"Units", "ml"}},
         "Amount Units",
         "ml"},
        {"the feed's price when none",
         QuickEntryKind::Feed,
         "Type of Feed",
         {},
         {{"Default Unit Price", 3.0}},
         "Unit Price",
         3.0},
        {"a feed price of its own is kept",
         QuickEntryKind::Feed,
         "Type of Feed",
         {{"Unit Price", 4.0}},
         {{"Default Unit Price", 3.0}},
         "Unit Price",
         4.0},
        {"an expense's own cost replaces the amount",
         QuickEntryKind::Expense,
         "Description of Expense",
         {{"Amount", 9.0}},
         {{"CostPerAnimal", 15.0}},
         "Amount",
         15.0},
        {"a description without a cost keeps the typed amount",
         QuickEntryKind::Expense,
         "Description of Expense",
         {{"Amount", 9.0}},
         {{"CostPerAnimal", none}},
         "Amount",
         9.0},
    };
    for (const Case& c : cases) {
        ts::Table* temp = QuickEntryTempTable(c.kind);
        // The record is appended and left in edit state, as while typing, and cancelled at the end
        // so the next case starts with an empty table.
        temp->append();
        for (const auto& [name, value] : c.before)
            temp->fieldByName(name).setValue(value);
        FillPickListDefaults(c.kind, c.column, c.chosen, *temp);
        // Both sides are compared as text so numbers and unit names are checked alike.
        EXPECT_EQ(temp->fieldByName(c.field).value().toString(), c.expected.toString()) << c.tag;
        temp->cancel();
    }
    // A record only browsed is left alone.
    ts::Table* temp = QuickEntryTempTable(QuickEntryKind::Expense);
    addTemp(QuickEntryKind::Expense, {{"Amount", 9.0}});
    FillPickListDefaults(QuickEntryKind::Expense, "Description of Expense", {{"CostPerAnimal", 15.0}}, *temp);
    EXPECT_EQ(temp->fieldByName("Amount").asFloat(), 9.0);
}
