/*
 * Checks the adjusted weaning and yearling weight formulas on hand-built records, with no herd
 * behind them. Each test fills a recCalcWeights through calf(), calls ComputeAdjustedWeaningWeight
 * or ComputeAdjustedYearlingWeight, and reads back the status code, the weight and Message.
 * Refused inputs must leave the result untouched, so several cases seed it with a marker value
 * first. The weaning figure found here (545.4) is also the one the first yearling case builds on.
 */
#include "calculations/pAdjustedWeights.h"

#include <gtest/gtest.h>

namespace {

// Only the fields the two formulas read are set, and Sex is fixed to "M"; tests change the rest on
// the record afterwards.
recCalcWeights calf(const QDate& born, const QDate& weaned, double birth, double weaning)
{
    recCalcWeights r;
    r.DateOfBirth = born;
    r.WeaningDate = weaned;
    r.BirthWeight = birth;
    r.WeaningWeight = weaning;
    r.Sex = QStringLiteral("M");
    return r;
}

// Born on 1 March 2023, day 205 falls on 22 September 2023 and day 365 on 29 February 2024, across
// the leap day.
const QDate Born(2023, 3, 1);

} // namespace

TEST(AdjustedWeaningWeight, WorkedCasesWithAndWithoutDamFactor)
{
    // 1 March to 2 September is 185 days: 80 + 205 x 420 / 185 = 545.405.
    recCalcWeights r = calf(Born, QDate(2023, 9, 2), 80, 500);
    ASSERT_EQ(ComputeAdjustedWeaningWeight(r, std::nullopt), cwDone);
    // The result is rounded to one decimal, so 545.405 is stored as 545.4.
    EXPECT_DOUBLE_EQ(r.AdjustedWeight, 545.4);
    EXPECT_EQ(Born.addDays(205), QDate(2023, 9, 22));

    r.UseDamFactors = true;
    // The given factor is added to the adjusted figure: 545.405 + 30 = 575.405, stored as 575.4.
    ASSERT_EQ(ComputeAdjustedWeaningWeight(r, 30.0), cwDone);
    EXPECT_DOUBLE_EQ(r.AdjustedWeight, 575.4);

    // A mature dam adds nothing but is no failure.
    ASSERT_EQ(ComputeAdjustedWeaningWeight(r, 0.0), cwDone);
    EXPECT_DOUBLE_EQ(r.AdjustedWeight, 545.4);
}

TEST(AdjustedWeaningWeight, RefusedInputs)
{
    const QString tooEarly = QStringLiteral("The Weaning Date must be 185 to 205 days greater than the Birth Date.");
    struct Case {
        const char* name;
        QDate weaned;
        double birth, weaning;
        bool damFactors;
        std::optional<double> factor;
        QString message;
    } cases[] = {
        {"weaned 180 days after birth", QDate(2023, 8, 28), 80, 500, false, {}, tooEarly},
        {"weaned 183 days after birth", Born.addDays(183), 80, 500, false, {}, tooEarly},
        {"weaning lighter than birth",
         QDate(2023, 9, 2),
         80,
         70,
         false,
         {},
         QStringLiteral("The Weaning Weight must be greater than the Birth Weight.")},
        {"no gain",
         QDate(2023, 9, 2),
         80,
         80,
         false,
         {},
         QStringLiteral("The Average Daily Gain cannot be calculated correctly.")},
        {"no dam factor",
         QDate(2023, 9, 2),
         80,
         500,
         true,
         {},
         QStringLiteral("Cannot get the adjustment factor for the current animal.")},
        {"no weaning date", QDate(), 80, 500, false, {}, tooEarly},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recCalcWeights r = calf(Born, c.weaned, c.birth, c.weaning);
        r.UseDamFactors = c.damFactors;
        // This is a marker value: a refused record must still hold it, which shows the formula
        // stopped before writing.
        r.AdjustedWeight = 1;
        EXPECT_EQ(ComputeAdjustedWeaningWeight(r, c.factor), cwDataMissing);
        EXPECT_EQ(r.Message, c.message);
        EXPECT_EQ(r.AdjustedWeight, 1); // untouched
    }
}

TEST(AdjustedWeaningWeight, TheWindowStartsOnDay185AsItsMessageSays)
{
    // Day 184 is refused: the message names 185 to 205 days.
    struct Case {
        const char* name;
        int days;
        quint8 code;
        double adjusted; // 100 + 205 x 368 / days
    } cases[] = {
        {"day 184 refused", 184, cwDataMissing, 0},
        {"day 185 accepted", 185, cwDone, 507.8},
        {"day 205 accepted", 205, cwDone, 468.0},
        {"later than 205 still accepted", 240, cwDone, 414.3},
    };
    // Worked: 185 days gives 100 + 407.78 = 507.8, 205 days gives exactly 468.0, and 240 days
    // gives 100 + 314.33 = 414.3, so nothing past day 205 is refused.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        recCalcWeights r = calf(Born, Born.addDays(c.days), 100, 468);
        ASSERT_EQ(ComputeAdjustedWeaningWeight(r, std::nullopt), c.code);
        if (c.code == cwDone) {
            EXPECT_DOUBLE_EQ(r.AdjustedWeight, c.adjusted);
            EXPECT_TRUE(r.Message.isEmpty());
        } else {
            EXPECT_EQ(r.Message, "The Weaning Date must be 185 to 205 days greater than the Birth Date.");
        }
    }
}

TEST(AdjustedYearlingWeight, FormulaAndEdge)
{
    // Weaned 2 September, day 365 is 29 February 2024 (leap year): 180 days between.
    // (900 - 500) / 180 x 160 + 545.4 = 900.955... -> 901.0
    recCalcWeights r = calf(Born, QDate(2023, 9, 2), 80, 500);
    // The adjusted weaning weight is read from the record, not recomputed; the second case shows
    // the yearling figure adds to whatever AdjustedWeight holds.
    r.YearlingWeight = 900;
    r.AdjustedWeight = 545.4;
    double weight = 0;
    // 160 is the 365 - 205 days between the two standard ages.
    ASSERT_EQ(ComputeAdjustedYearlingWeight(r, weight), cwDone);
    EXPECT_EQ(Born.addDays(365), QDate(2024, 2, 29));
    EXPECT_DOUBLE_EQ(weight, 901.0);

    // 2 days before day 365 still gives a weight: 300 / 2 x 160 + 500 = 24500.
    r.WeaningDate = Born.addDays(363);
    r.WeaningWeight = 600;
    r.AdjustedWeight = 500;
    ASSERT_EQ(ComputeAdjustedYearlingWeight(r, weight), cwDone);
    EXPECT_DOUBLE_EQ(weight, 24500.0);

    // Weaning on day 364 leaves one day to day 365, day 365 leaves none and day 400 lies past it.
    // All three are refused, and the -5 marker shows that the out weight is not written.
    for (int weanedOn : {364, 365, 400}) {
        SCOPED_TRACE(weanedOn);
        r.WeaningDate = Born.addDays(weanedOn);
        weight = -5;
        EXPECT_EQ(ComputeAdjustedYearlingWeight(r, weight), cwDataMissing);
        EXPECT_EQ(r.Message, QStringLiteral("Invalide Date of Birth or Weaning Date."));
        EXPECT_EQ(weight, -5);
    }
}

TEST(CalcWeightsRecord, ClearKeepsTheDamFactorChoice)
{
    recCalcWeights r = calf(Born, Born, 1, 2);
    r.UseDamFactors = true;
    r.Message = QStringLiteral("x");
    // Everything is reset except UseDamFactors, so the dam factor choice survives a clear.
    ClearCalcWeights(r);
    EXPECT_TRUE(r.UseDamFactors);
    EXPECT_TRUE(r.Message.isEmpty());
    EXPECT_FALSE(r.DateOfBirth.isValid());
    EXPECT_EQ(r.WeaningWeight, 0);
}
