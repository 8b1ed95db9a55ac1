/*
 * Runs CalculateAdjustedWeights end to end on a small herd: a dam and one calf in the livestock
 * table, the rate-of-gain description list and a two-row dam factor list. Each test positions a
 * Table on the calf and calls the calculation with a key maker. It then reads the stored rows in
 * RateOfGain, the calf's Most Recent Weight and the recorded messages. The cases cover a dam
 * factor run and its rerun, a missing yearling weight, a stored yearling weight, a dam outside the
 * herd and a key maker that gives no key.
 */
#include "calculations/pAdjustedWeights.h"

#include "tests/calculations/gain/HerdFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using herdtest::d;

class AdjustedRun : public herdtest::Herd {
protected:
    // The factor list has two rows: the 2.5-year row adds 30 for a male and 27 for a female calf,
    // and the 10.5-year row adds nothing.
    void createTables() override
    {
        Herd::createTables();
        db->createTable(herdtest::shippedDef(QStringLiteral("RateOfGainDescList.db")));
        db->createTable(herdtest::shippedDef(QStringLiteral("WeightAdjustmentFactorsList.db")));
        db->execute(
            QStringLiteral("INSERT INTO \"RateOfGainDescList\" (\"Rate of Gain Desc ID\", \"Rate of Gain Desc\", "
                           "\"Usage_Type\") VALUES ('1', 'Adj. 205 Day Wt', 'Calculate Adjusted Weaning Weight'), "
                           "('2', 'Adj. 365 Day Wt', 'Calculate Adjusted Yearling Weight')"));
        db->execute(QStringLiteral("INSERT INTO \"WeightAdjustmentFactorsList\" VALUES ('1', 2.5, 30, 27), "
                                   "('2', 10.5, 0, 0)"));
        addAnimal("D1", "Cow", {{"Date of Birth", d(2021, 1, 1)}});
        // The calf is a steer ("S"), which takes the male column of the factor list.
        addAnimal("A1", "Calf",
                  {{"Dam ID", "D1"},
                   {"Sex", "S"},
                   {"Date of Birth", d(2023, 3, 1)},
                   {"Birth Weight", 80},
                   {"Birth Weight Units", "lbs"},
                   {"Weaning Date", d(2023, 9, 2)},
                   {"Weaning Weight", 500}});
    }
    // The table is freed before the herd's database is torn down.
    void TearDown() override
    {
        animals.reset();
        Herd::TearDown();
    }
    // A fresh Table is opened on each call, so a rerun reads what the previous run wrote. Keys are
    // handed out as K1, K2, ..., counting across all runs of one test.
    quint8 run(bool yearling, bool damFactors, QString& message, QString& missing)
    {
        animals = std::make_unique<Platform::TableStore::Table>(QStringLiteral("VRK_Livestock"),
                                                                QStringLiteral("LivestockData.DB"));
        animals->open();
        EXPECT_TRUE(animals->locate(QStringLiteral("Animal ID"), QStringLiteral("A1")));
        return CalculateAdjustedWeights(*animals, yearling, damFactors, true, message, missing,
                                        [this] { return QStringLiteral("K%1").arg(++keys); });
    }
    QVariant weight(const QString& description)
    {
        // Only rows marked Calculated 'Y' count. An absent row gives an invalid QVariant, which
        // the refused case checks for.
        return db->scalar(QStringLiteral("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Weight_Description\" = ? "
                                         "AND \"Calculated\" = 'Y'"),
                          {description});
    }
    std::unique_ptr<Platform::TableStore::Table> animals;
    int keys = 0;
};

} // namespace

TEST_F(AdjustedRun, WeaningWithDamFactorThenRerunInPlace)
{
    QString message, missing;
    // The dam is 2 years and 59 days old: the 2.5-year row, 30 for a steer.
    ASSERT_EQ(run(false, true, message, missing), cwDone) << message.toStdString();
    // The dam is 730 + 59 = 789 days old, within the 912 days of the 2.5-year row: 545.405 + 30 =
    // 575.405, stored as 575.4.
    EXPECT_EQ(weight("Adj. 205 Day Wt").toDouble(), 575.4);
    EXPECT_EQ(messages.texts(Platform::MessageKind::Information).last(),
              "Successfully calculated the adjusted weights.");
    // The result also becomes the calf's Most Recent Weight.
    EXPECT_EQ(animalValue("A1", "Most Recent Weight").toDouble(), 575.4);

    // Without the factor, the same row is overwritten with 545.4 rather than a second row being
    // added, as the count of one shows.
    ASSERT_EQ(run(false, false, message, missing), cwDone);
    EXPECT_EQ(weight("Adj. 205 Day Wt").toDouble(), 545.4);
    EXPECT_EQ(db->scalar("SELECT COUNT(*) FROM \"RateOfGain\"").toInt(), 1);
}

TEST_F(AdjustedRun, YearlingWeightMissingStillUpdatesTheFigures)
{
    QString message, missing;
    // With no yearling weight the run reports missing data but still stores the weaning result.
    // The information message then names what is missing instead of giving the success text.
    EXPECT_EQ(run(true, false, message, missing), cwDataMissing);
    EXPECT_EQ(missing, "Yearling Weight");
    EXPECT_EQ(weight("Adj. 205 Day Wt").toDouble(), 545.4);
    EXPECT_EQ(animalValue("A1", "Most Recent Weight").toDouble(), 545.4);
    ASSERT_FALSE(messages.texts(Platform::MessageKind::Information).isEmpty());
    EXPECT_TRUE(messages.texts(Platform::MessageKind::Information)
                    .last()
                    .startsWith("The following data is missing for the current animal: "));
    EXPECT_FALSE(
        messages.texts(Platform::MessageKind::Information).contains("Successfully calculated the adjusted weights."));
}

TEST_F(AdjustedRun, YearlingStored)
{
    // With 900 at a year, the yearling step builds on the 545.4 weaning figure: (900 - 500) / 180
    // x 160 + 545.4 = 900.955, stored as 901.0.
    db->execute("UPDATE \"LivestockData\" SET \"Yearling Weight\" = 900 WHERE \"Animal ID\" = 'A1'");
    QString message, missing;
    ASSERT_EQ(run(true, false, message, missing), cwDone) << message.toStdString();
    EXPECT_EQ(weight("Adj. 365 Day Wt").toDouble(), 901.0);
}

TEST_F(AdjustedRun, DamNotInTheHerdIsRefusedByTheFactorStep)
{
    // '-1' names no animal, so loading passes the calf and the dam factor step refuses it. Nothing
    // is stored, and the refusal is the last message shown.
    db->execute("UPDATE \"LivestockData\" SET \"Dam ID\" = '-1' WHERE \"Animal ID\" = 'A1'");
    QString message, missing;
    EXPECT_EQ(run(false, true, message, missing), cwDataMissing);
    EXPECT_EQ(missing, "ID number for the Dam");
    EXPECT_EQ(message, "Cannot get the adjustment factor for the current animal.");
    EXPECT_EQ(messages.lastText(), "Cannot get the adjustment factor for the current animal.");
    EXPECT_FALSE(weight("Adj. 205 Day Wt").isValid());
}

TEST_F(AdjustedRun, NoRecordKeyIsReported)
{
    // The table is set up by hand rather than through run(), so that the key maker can be one that
    // returns an empty key.
    animals = std::make_unique<Platform::TableStore::Table>(QStringLiteral("VRK_Livestock"),
                                                            QStringLiteral("LivestockData.DB"));
    animals->open();
    ASSERT_TRUE(animals->locate(QStringLiteral("Animal ID"), QStringLiteral("A1")));
    QString message, missing;
    // An empty key stops the insert of the weight row. The run fails, shows that one error and
    // never reports success.
    EXPECT_EQ(CalculateAdjustedWeights(*animals, false, false, true, message, missing, [] { return QString(); }),
              cwFailed);
    EXPECT_EQ(message, "Error: cannot insert the \"Adj. 205 Day Wt\" record.");
    ASSERT_EQ(errors().size(), 1);
    EXPECT_EQ(errors().first(), message);
    EXPECT_FALSE(
        messages.texts(Platform::MessageKind::Information).contains("Successfully calculated the adjusted weights."));
}
