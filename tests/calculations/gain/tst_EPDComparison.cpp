/*
 * Tests the EPD comparison panel. FormatEPD turns a value into one- or two-decimal text. The
 * panel's three columns are filled from the EPDs table for the two animals named in the single
 * EPDComparisons row: the first animal, the second animal, and index 0 for their difference. The
 * fixture creates the three tables and inserts EPD rows, and choose rewrites the comparison row
 * and reopens the table. fill then runs the first-animal update, the second-animal update and the
 * show step in that order, sharing one query and one panel. The last two tests check that the
 * animal key is bound as a value and that a failed load is reported.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "calculations/pPerformance.h"

#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

using namespace herdtest;

// Halves round away from zero in these expectations (1.115 gives "1.12", -2.345 gives "-2.35").
// Whole values keep one decimal ("2.0"), and -0.001 shows as "0.0" with no minus sign.
TEST(EPDComparisonFormat, ShowsOneOrTwoDecimals)
{
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        {12.5, "12.5"},  {10.25, "10.25"}, {1.234, "1.23"},       {2, "2.0"},
        {0, "0.0"},      {-0.5, "-0.5"},   {1.115, "1.12"},       {-2.345, "-2.35"},
        {-0.001, "0.0"}, {-100, "-100.0"}, {1234.567, "1234.57"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatEPD(c.value), QString::fromLatin1(c.expected)) << c.value;
}

namespace {

class EPDComparison : public Herd {
protected:
    void createTables() override
    {
        db->createTable(livestockDataDef());
        db->createTable(epdsDef());
        db->createTable(epdComparisonsDef());
    }
    void addEPDs(const QString& id, const QVariantList& epds, const QVariantList& accs)
    {
        // Eleven placeholders take the "E"-prefixed EPD ID, the animal id, five EPDs and four
        // accuracies, while Maternal_Weaning_Wt_ACC is fixed at 0.99. Callers must pass exactly
        // five EPDs and four accuracies in the column order shown, or the bind count no longer
        // matches.
        db->execute(
            QStringLiteral("INSERT INTO \"EPDs\" (\"EPD ID\", \"Animal ID\", \"Birth_Weight_EPD\", "
                           "\"Weaning_Weight_EPD\", \"Milk_EPD\", \"Maternal_Weaning_Wt_EPD\", "
                           "\"Yearling_Weight_EPD\", \"Birth_Weight_ACC\", \"Weaning_Weight_ACC\", \"Milk_ACC\", "
                           "\"Yearling_Weight_ACC\", \"Maternal_Weaning_Wt_ACC\") "
                           "VALUES (?,?,?,?,?,?,?,?,?,?,?,0.99)"),
            QVariantList{QStringLiteral("E") + id, id} + epds + accs);
    }
    void choose(const QVariant& first, const QVariant& second)
    {
        // Clearing first leaves exactly one comparison row, keyed '1', so choose can be called
        // again within a test.
        db->execute(QStringLiteral("DELETE FROM \"EPDComparisons\""));
        db->execute(QStringLiteral("INSERT INTO \"EPDComparisons\" VALUES ('1', ?, ?)"), {first, second});
        comparisons.setDatabaseName("VRK_Livestock");
        comparisons.setTableName("EPDComparisons.DB");
        // Closing before opening makes a second choose reopen the table on the freshly inserted
        // row.
        comparisons.close();
        comparisons.open();
    }
    // Reads the panel text of each named label in order, so a list comparison checks the order of
    // the labels as well as their values.
    QStringList column(const QStringList& labels) const
    {
        QStringList out;
        for (const QString& l : labels)
            out << panel.text(l);
        return out;
    }
    void fill()
    {
        UpdateEPDComparisonFirst(comparisons, query, panel);
        UpdateEPDComparisonSecond(comparisons, query, panel);
        ShowEPDComparison(panel);
    }

    // The comparison table holding the chosen pair, the query that both update calls reuse, and
    // the panel whose labels are read back.
    Table comparisons;
    Platform::TableStore::Query query;
    TEPDComparisonPanel panel;
};

} // namespace

TEST_F(EPDComparison, ShowsBothAnimalsAndTheirDifferences)
{
    // A1's Milk EPD is -100 and its third accuracy is empty; A2's Maternal Weaning EPD is empty.
    addEPDs("A1", {1.234, 12.5, -100.0, 3.0, 20.0}, {0.25, 0.3, QVariant(), 0.5});
    addEPDs("A2", {1.1, 10.25, 4.0, QVariant(), 21.5}, {0.1, 0.2, 0.3, 0.4});
    choose("A1", "A2");
    fill();
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(1)), (QStringList{"1.23", "12.5", "-100.0", "3.0", "20.0"}));
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(2)), (QStringList{"1.1", "10.25", "4.0", "", "21.5"}));
    // -100 is shown but counts as missing; an empty value gives no difference either.
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(0)), (QStringList{"0.13", "2.25", "", "", "-1.5"}));
    // A missing accuracy shows as an empty label, not "0.0".
    EXPECT_EQ(column(TEPDComparisonPanel::AccuracyLabels(1)), (QStringList{"0.25", "0.3", "", "0.5"}));
    EXPECT_EQ(panel.text("lblBWEPDComp1"), "1.23");
    EXPECT_EQ(panel.text("lblYWEPDAcc2"), "0.4");
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(EPDComparison, AnUnchosenAnimalOrOneWithoutEPDsLeavesItsColumnEmpty)
{
    addEPDs("A1", {1.0, 2.0, 3.0, 4.0, 5.0}, {0.1, 0.2, 0.3, 0.4});
    // With no EPD row for the second animal, both its column and the difference column stay empty.
    choose("A1", "A9"); // A9 has no EPD row
    fill();
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(2)), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(column(TEPDComparisonPanel::AccuracyLabels(2)), (QStringList{"", "", "", ""}));
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(0)), (QStringList{"", "", "", "", ""}));

    // An unset first animal empties the first column while the second still fills.
    choose(QVariant(), "A1");
    fill();
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(1)), (QStringList{"", "", "", "", ""}));
    EXPECT_EQ(column(TEPDComparisonPanel::EPDLabels(2)), (QStringList{"1.0", "2.0", "3.0", "4.0", "5.0"}));
}

TEST_F(EPDComparison, AnAnimalKeyIsBoundNotPastedIntoTheQuery)
{
    addEPDs("A1", {1.0, 2.0, 3.0, 4.0, 5.0}, {0.1, 0.2, 0.3, 0.4});
    // A key holding quotes and OR 1=1 opens without error but matches nothing, so it was compared
    // as a value. The real key A1 then finds exactly one row.
    ASSERT_TRUE(OpenEPDComparisonQuery(query, QStringLiteral("x\" OR 1=1 OR \"")));
    EXPECT_TRUE(query.isEmpty());
    ASSERT_TRUE(OpenEPDComparisonQuery(query, QStringLiteral("A1")));
    EXPECT_EQ(query.recordCount(), 1);
}

TEST_F(EPDComparison, AFailedLoadIsReported)
{
    addEPDs("A1", {1.0, 2.0, 3.0, 4.0, 5.0}, {0.1, 0.2, 0.3, 0.4});
    // A default Table that was never named or opened stands in for an unreadable comparison row.
    Table closed; // no comparison row to read
    UpdateEPDComparisonSecond(closed, query, panel);
    EXPECT_EQ(errors(), QStringList{"Error: cannot update the EPD comparison values for the second animal.\r\n"
                                    "Please contact Tolvane Development for support."});
}
