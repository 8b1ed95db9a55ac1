#include "../../database/detailrules/DetailHerd.h"

#include "calculations/pCarcass.h"

TEST(CarcassFigures, Table)
{
    EXPECT_DOUBLE_EQ(PercentYield(1200, 750), 62.5);
    EXPECT_DOUBLE_EQ(PercentYield(0.994, 750), 0);
    EXPECT_DOUBLE_EQ(PercentYield(std::nullopt, 750), 0);
    EXPECT_DOUBLE_EQ(PercentYield(3, 1), 33.33);
    EXPECT_DOUBLE_EQ(REARatio(800, 12), 1.5);
    EXPECT_DOUBLE_EQ(REARatio(800, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(REARatio(0.5, 12), 0);
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2000, 1, 15), QDate(2001, 3, 20)), 14.25);
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2000, 1, 31), QDate(2000, 3, 1)), 1);
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2001, 3, 20), QDate(2000, 1, 15)), 14.25);
}

using Carcass = DetailHerd;

TEST_F(Carcass, PostedRowCarriesItsFiguresAndKeepsAnAgeUntilItIsCleared)
{
    const QString id = addAnimal("Steer", {{"Sex", "S"}, {"Date of Birth", QDate(2000, 1, 15)}});
    ts::Table& carcass = *DM_Livestock->tblCarcassRecords;
    addRow(carcass, "Carcass ID",
           {{"Live Weight", 1200}, {"Carcass Weight", 750}, {"Tested Weight", 800}, {"Actual Rib Eye Area", 12},
            {"Date Tested", QDate(2001, 3, 20)}, {"Weight Units", "kg"}});
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Percent Yield").asFloat(), 62.5);
    EXPECT_DOUBLE_EQ(carcass.fieldByName("REA Ratio").asFloat(), 1.5);
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), 14.25);
    EXPECT_EQ(carcass.fieldByName("Weight Units").asString(), "kg");
    EXPECT_EQ(carcass.fieldByName("Rib Eye Area Units").asString(), "in");

    // A new test date leaves the age; a typed age is kept; a cleared one is worked out again.
    const struct {
        const char* tag;
        QVariant age;
        double expected;
    } cases[] = {
        {"date changed, age kept", 14.25, 14.25},
        {"typed age kept", 15.5, 15.5},
        {"cleared age from the dates", QVariant(), 1.75}, // to 1 March 2000: 1 month and 17 days
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        carcass.edit();
        carcass.fieldByName("Date Tested").setValue(QDate(2000, 3, 1));
        if (c.age.isValid())
            carcass.fieldByName("Age in Months").setValue(c.age);
        else
            carcass.fieldByName("Age in Months").clear();
        carcass.fieldByName("Live Weight").clear();
        carcass.post();
        EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), c.expected);
        EXPECT_DOUBLE_EQ(carcass.fieldByName("Percent Yield").asFloat(), 0);
    }
    EXPECT_EQ(count("CarcassRecords", "\"Animal ID\" = ?", {id}), 1);
}

TEST_F(Carcass, FiguresForAnAnimalWithoutACarcassRowInsertNothing)
{
    addAnimal("Steer");
    DM_Livestock->tblCarcassRecords->open();
    CalculatePercentYield();
    CalculateREARatio();
    SetCarcassDefaults();
    EXPECT_EQ(DM_Livestock->tblCarcassRecords->state(), ts::DataSet::State::Browse);
    EXPECT_EQ(count("CarcassRecords"), 0);
}
