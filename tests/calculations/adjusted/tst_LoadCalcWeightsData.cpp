/*
 * Tests LoadCalcWeightsData, which reads the positioned animal from a livestock Table into a
 * recCalcWeights, looks up its dam and collects what is missing. The fixture's description list
 * gives the weaning usage in lower case, which shows that the description lookup does not depend
 * on case. Each test adds animals and lets load() open a fresh Table on one of them. It then
 * checks the status, the filled record and the missing text.
 */
#include "calculations/pAdjustedWeights.h"

#include "tests/calculations/gain/HerdFixture.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

using herdtest::d;

class LoadCalf : public herdtest::Herd {
protected:
    void createTables() override
    {
        Herd::createTables();
        db->createTable(herdtest::shippedDef(QStringLiteral("RateOfGainDescList.db")));
        db->execute(
            QStringLiteral("INSERT INTO \"RateOfGainDescList\" (\"Rate of Gain Desc ID\", \"Rate of Gain Desc\", "
                           "\"Usage_Type\") VALUES ('1', 'Adj. 205 Day Wt', 'calculate adjusted weaning weight'), "
                           "('2', 'Adj. 365 Day Wt', 'Calculate Adjusted Yearling Weight')"));
    }
    // These are all the fields the weaning calculation needs, for a calf whose dam is D1; tests
    // change or replace entries of this map.
    QVariantMap complete() const
    {
        return {{"Dam ID", "D1"},
                {"Sex", "M"},
                {"Date of Birth", d(2023, 3, 1)},
                {"Birth Weight", 80},
                {"Birth Weight Units", "lbs"},
                {"Weaning Date", d(2023, 9, 2)},
                {"Weaning Weight", 500}};
    }
    // An empty id skips the locate, so the load works on the table as open() leaves it. With no
    // rows this is the no-animal case.
    quint8 load(const QString& id, recCalcWeights& r, bool yearling, QString& missing)
    {
        animals = std::make_unique<Platform::TableStore::Table>(QStringLiteral("VRK_Livestock"),
                                                                QStringLiteral("LivestockData.DB"));
        animals->open();
        if (!id.isEmpty()) {
            EXPECT_TRUE(animals->locate(QStringLiteral("Animal ID"), id));
        }
        return LoadCalcWeightsData(*animals, r, yearling, missing);
    }
    void TearDown() override
    {
        animals.reset(); // before its database goes
        Herd::TearDown();
    }
    std::unique_ptr<Platform::TableStore::Table> animals;
};

} // namespace

TEST_F(LoadCalf, CompleteAnimalWithItsDam)
{
    addAnimal("D1", "Cow", {{"Date of Birth", d(2020, 1, 1)}});
    addAnimal("A1", "Calf", complete());
    recCalcWeights r;
    r.UseDamFactors = true;
    QString missing;
    // With UseDamFactors on, the dam's date of birth is read from D1's row.
    ASSERT_EQ(load("A1", r, false, missing), cwDone);
    EXPECT_TRUE(missing.isEmpty());
    EXPECT_EQ(r.AnimalID, "A1");
    EXPECT_EQ(r.TagNo, "Calf");
    EXPECT_EQ(r.DamDateOfBirth, d(2020, 1, 1));
    EXPECT_EQ(r.WeaningDate, d(2023, 9, 2));
    EXPECT_EQ(r.WeaningWeight, 500);
    EXPECT_EQ(r.BirthWeightUnits, "lbs");
    EXPECT_EQ(r.WeightDescription, "Adj. 205 Day Wt");
    // The yearling description comes from the row whose usage is the yearling calculation.
    EXPECT_EQ(GetCalculatedWeightDescription(true), "Adj. 365 Day Wt");
}

TEST_F(LoadCalf, MissingDataNamesEachField)
{
    addAnimal("A1", "Calf", {{"Sex", "F"}});
    recCalcWeights r;
    QString missing;
    // Only Sex is given, so every other field is named, in this order and separated by CR LF. The
    // yearling weight is listed because yearling is true.
    EXPECT_EQ(load("A1", r, true, missing), cwDataMissing);
    EXPECT_EQ(missing.split("\r\n"), QStringList({"Dam", "Date of Birth", "Birth Weight", "Birth Weight Units",
                                                  "Weaning Date", "Weaning Weight", "Yearling Weight"}));
}

TEST_F(LoadCalf, DamNotInTheHerdOrWithoutDateOfBirth)
{
    QVariantMap values = complete();
    values["Dam ID"] = "-1";
    addAnimal("A1", "Calf", values);
    values["Dam ID"] = "D2";
    addAnimal("A2", "Calf 2", values);
    // D2 has no date of birth. It is added after A2, since the dam is only looked up when loading.
    addAnimal("D2", "Cow");

    recCalcWeights r;
    r.UseDamFactors = true;
    QString missing;
    // Loaded; the factor step refuses the calf afterwards.
    EXPECT_EQ(load("A1", r, false, missing), cwDone);
    EXPECT_EQ(missing, "ID number for the Dam");
    // The unknown dam leaves DamDateOfBirth invalid.
    EXPECT_FALSE(r.DamDateOfBirth.isValid());

    // Cleared so that the second check sees only what the A2 load reports.
    missing.clear();
    EXPECT_EQ(load("A2", r, false, missing), cwDataMissing);
    EXPECT_EQ(missing, "Date of Birth of the Dam");
}

TEST_F(LoadCalf, NoAnimal)
{
    recCalcWeights r;
    QString missing;
    // With no animal added, the load stops and puts its message in r.Message.
    EXPECT_EQ(load(QString(), r, false, missing), cwDataMissing);
    EXPECT_EQ(r.Message, "There are no animal records in the database.\r\n"
                         "Please insert the appropriate animal record then try again.");
}
