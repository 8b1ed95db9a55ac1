/*
 * Checks the carcass figures. It tests the pure functions for percent yield, rib eye area ratio
 * and age in months, then how a carcass row gets those figures when posted. An age the user typed
 * must survive date changes until it is cleared. The calculation calls must insert nothing when
 * the animal has no carcass row.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pCarcass.h"

TEST(CarcassFigures, Table)
{
    // 750 / 1200 × 100 = 62.5. A live weight below 1, or a missing one, gives 0, and 1 / 3 × 100
    // is kept to two decimals as 33.33.
    EXPECT_DOUBLE_EQ(PercentYield(1200, 750), 62.5);
    EXPECT_DOUBLE_EQ(PercentYield(0.994, 750), 0);
    EXPECT_DOUBLE_EQ(PercentYield(std::nullopt, 750), 0);
    EXPECT_DOUBLE_EQ(PercentYield(3, 1), 33.33);
    // 12 / 800 × 100 = 1.5; a missing area or a tested weight below 1 gives 0.
    EXPECT_DOUBLE_EQ(REARatio(800, 12), 1.5);
    EXPECT_DOUBLE_EQ(REARatio(800, std::nullopt), 0);
    EXPECT_DOUBLE_EQ(REARatio(0.5, 12), 0);
    // 15 January 2000 to 20 March 2001 is 14 months 5 days, read as 14.25. A day over a whole
    // month gives 1, and the order of the two dates does not matter.
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2000, 1, 15), QDate(2001, 3, 20)), 14.25);
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2000, 1, 31), QDate(2000, 3, 1)), 1);
    EXPECT_DOUBLE_EQ(AgeInMonths(QDate(2001, 3, 20), QDate(2000, 1, 15)), 14.25);
}

using Carcass = DetailHerd;

TEST_F(Carcass, PostedRowCarriesItsFiguresAndAnAgeThatFollowsTheDatesUnlessTyped)
{
    const QString id = addAnimal("Steer", {{"Sex", "S"}, {"Date of Birth", QDate(2000, 1, 15)}});
    ts::Table& carcass = *DM_Livestock->tblCarcassRecords;
    addRow(carcass, "Carcass ID",
           {{"Live Weight", 1200},
            {"Carcass Weight", 750},
            {"Tested Weight", 800},
            {"Actual Rib Eye Area", 12},
            {"Date Tested", QDate(2001, 3, 20)},
            {"Weight Units", "kg"}});
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Percent Yield").asFloat(), 62.5);
    EXPECT_DOUBLE_EQ(carcass.fieldByName("REA Ratio").asFloat(), 1.5);
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), 14.25);
    EXPECT_EQ(carcass.fieldByName("Weight Units").asString(), "kg");
    // Weight units stay as entered, while the rib eye area units are filled in with "in".
    EXPECT_EQ(carcass.fieldByName("Rib Eye Area Units").asString(), "in");

    // An age the dates gave follows them; one the user typed stays until it is cleared. Ages:
    // to 1 March 2000 1 month 17 days, to 30 June 2000 5 months 15 days, to 20 March 2001 14
    // months 5 days.
    const QVariant untouched = QStringLiteral("untouched");
    // untouched is a marker meaning leave the age field as it is; an invalid age means clear it.
    const struct {
        const char* tag;
        QDate tested;
        QVariant age;
        double expected;
    } cases[] = {
        {"date changed: the worked-out age follows", QDate(2000, 3, 1), untouched, 1.75},
        {"typed with a new date: kept", QDate(2000, 6, 30), 15.5, 15.5},
        {"typed age kept when the date changes later", QDate(2001, 3, 20), untouched, 15.5},
        {"cleared: worked out again", QDate(2001, 3, 20), QVariant(), 14.25},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        carcass.edit();
        carcass.fieldByName("Date Tested").setValue(c.tested);
        if (!c.age.isValid())
            carcass.fieldByName("Age in Months").clear();
        else if (c.age != untouched)
            carcass.fieldByName("Age in Months").setValue(c.age);
        // Live weight is cleared each time, so the zero percent yield below shows the figures are
        // worked out again on every post.
        carcass.fieldByName("Live Weight").clear();
        carcass.post();
        EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), c.expected);
        EXPECT_DOUBLE_EQ(carcass.fieldByName("Percent Yield").asFloat(), 0);
    }

    // The test date changed twice before the row is saved, as leaving the date picker does.
    carcass.edit();
    carcass.fieldByName("Date Tested").setValue(QDate(2000, 6, 30));
    // Called mid-edit, it works the age out from the date as it stands: 5 months 15 days gives
    // 5.75. It does so again after the second change, before the post.
    CalculateAgeInMonths();
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), 5.75);
    carcass.fieldByName("Date Tested").setValue(QDate(2000, 3, 1));
    CalculateAgeInMonths();
    carcass.post();
    EXPECT_DOUBLE_EQ(carcass.fieldByName("Age in Months").asFloat(), 1.75);
    EXPECT_EQ(count("CarcassRecords", "\"Animal ID\" = ?", {id}), 1);
}

TEST_F(Carcass, FiguresForAnAnimalWithoutACarcassRowInsertNothing)
{
    addAnimal("Steer");
    // The carcass table is open but holds no row for this animal, so each call finds nothing to
    // update and must not start a row.
    DM_Livestock->tblCarcassRecords->open();
    CalculatePercentYield();
    CalculateREARatio();
    SetCarcassDefaults();
    EXPECT_EQ(DM_Livestock->tblCarcassRecords->state(), ts::DataSet::State::Browse);
    EXPECT_EQ(count("CarcassRecords"), 0);
}
