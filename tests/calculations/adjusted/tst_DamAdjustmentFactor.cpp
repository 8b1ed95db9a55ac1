#include "calculations/pAdjustedWeights.h"

#include "tests/calculations/gain/HerdFixture.h"

#include <gtest/gtest.h>

namespace {

// The factors the program ships (age of dam in years, male calf, female calf).
const QList<TDamFactorRow> Shipped = {
    {10.5, 0, 0}, {2.5, 60, 54}, {99, 20, 18}, {4.5, 20, 18}, {3.5, 40, 36},
};

} // namespace

TEST(DamAdjustmentFactor, ClassEdgesForEverySex)
{
    // Row days, halves to even: 2.5 -> 912, 3.5 -> 1278, 4.5 -> 1642, 10.5 -> 3832, 99 -> 36135.
    struct Case {
        int damAge;
        std::optional<double> male, female;
    } cases[] = {
        {1, 60, 54},  {912, 60, 54}, {913, 40, 36},  {1277, 40, 36},  {1278, 40, 36},  {1279, 20, 18}, {1642, 20, 18},
        {1643, 0, 0}, {3832, 0, 0},  {3833, 20, 18}, {36135, 20, 18}, {36136, {}, {}}, {0, {}, {}},
    };
    for (const Case& c : cases) {
        for (const char* sex : {"F", "f", "M", "B", "S"}) {
            SCOPED_TRACE(::testing::Message() << "dam age " << c.damAge << " sex " << sex);
            const bool female = QString::fromLatin1(sex).toUpper() == QLatin1String("F");
            EXPECT_EQ(DamAdjustmentFactor(Shipped, QString::fromLatin1(sex), c.damAge), female ? c.female : c.male);
        }
    }
}

TEST(DamAdjustmentFactor, EmptyRowsArePassedByAndValuesRounded)
{
    const QList<TDamFactorRow> rows = {
        {std::nullopt, 5, 5}, // no age
        {2.5, 60.123, std::nullopt},
        {3.5, 40.555, 36.004},
    };
    EXPECT_EQ(DamAdjustmentFactor(rows, QStringLiteral("F"), 800), 36.0);
    EXPECT_EQ(DamAdjustmentFactor(rows, QStringLiteral("M"), 800), 60.12);
    EXPECT_EQ(DamAdjustmentFactor(rows, QStringLiteral("S"), 1000), 40.56);
    EXPECT_EQ(DamAdjustmentFactor({}, QStringLiteral("M"), 800), std::nullopt);
}

TEST(DamAdjustmentFactor, DamAgeInDaysCountsYearsAs365Days)
{
    // 2 years (730) and 1 January to 1 July 2022 (181 days).
    EXPECT_EQ(DamAgeInDays(QDate(2020, 1, 1), QDate(2022, 7, 1)), 911);
    EXPECT_EQ(DamAgeInDays(QDate(2022, 7, 1), QDate(2020, 1, 1)), 911); // either order
    // The leap day of 2020 is not counted: 3 whole years.
    EXPECT_EQ(DamAgeInDays(QDate(2019, 6, 10), QDate(2022, 6, 10)), 1095);
    EXPECT_EQ(DamAgeInDays(QDate(2019, 6, 10), QDate(2022, 6, 9)), 2 * 365 + 364);
    EXPECT_EQ(DamAgeInDays(QDate(), QDate(2022, 6, 9)), 0);
}

namespace {

class DamFactorList : public herdtest::Herd {
protected:
    void createTables() override
    {
        Herd::createTables();
        db->createTable(herdtest::shippedDef(QStringLiteral("WeightAdjustmentFactorsList.db")));
        int id = 0;
        for (const QVariantList& row : QList<QVariantList>{
                 {2.5, 60, 54}, {3.5, 40, 36}, {4.5, 20, 18}, {10.5, 0, 0}, {99, 20, 18}, {QVariant(), 7, 7}})
            db->execute(QStringLiteral("INSERT INTO \"WeightAdjustmentFactorsList\" (\"Adjustment_Factor_ID\", "
                                       "\"Age_of_Dam\", \"Adjustment_Male_Calf\", \"Adjustment_Female_Calf\") "
                                       "VALUES (?,?,?,?)"),
                        {QString::number(++id), row[0], row[1], row[2]});
    }
};

} // namespace

TEST_F(DamFactorList, LookedUpFromTheHerdList)
{
    // Dam 911 days old at the calf's birth: the 2.5-year row.
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("M"), QDate(2020, 1, 1), QDate(2022, 7, 1)), 60.0);
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("f"), QDate(2020, 1, 1), QDate(2022, 7, 1)), 54.0);
    // Five years old: a mature dam, factor 0 (not missing).
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("S"), QDate(2015, 4, 1), QDate(2020, 4, 1)), 0.0);
    // No dam date of birth, or older than the last row.
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("M"), QDate(), QDate(2022, 7, 1)), -1.0);
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("M"), QDate(1900, 1, 1), QDate(2022, 7, 1)), -1.0);
    // No list table at all.
    db->execute(QStringLiteral("DROP TABLE \"WeightAdjustmentFactorsList\""));
    EXPECT_EQ(GetDamAdjustmentFactor(QStringLiteral("M"), QDate(2020, 1, 1), QDate(2022, 7, 1)), -1.0);
}
