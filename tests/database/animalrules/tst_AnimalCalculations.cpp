// The after-post work with the herd calculations bound as the program binds them: the
// maternal score, the weight ratios against the herd and the dam, the most recent weight.

#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "calculations/pPerformanceHooks.h"

class AnimalCalculations : public AnimalHerd {
protected:
    void SetUp() override
    {
        AnimalHerd::SetUp();
        Calculations() = CalculationHooks();
        BindPerformanceCalculations();
    }
};

TEST_F(AnimalCalculations, PostingACalfUpdatesItsScoreRatiosAndMostRecentWeight)
{
    addAnimal("M1", {{"Sex", "M"}, {"Weaning Weight", 500.0}});
    addAnimal("S1", {{"Sex", "S"}, {"Weaning Weight", 600.0}});
    const QString dam = addAnimal("D1", {{"Sex", "F"},
                                         {"Birth Weight", 80.0},
                                         {"Weaning Weight", 1100.0},
                                         {"Calving Ease", 2},
                                         {"Calving Period", 1},
                                         {"Cow Problems", 0}});
    EXPECT_EQ(stored(dam, "Most Recent Weight").toDouble(), 1100.0);
    EXPECT_EQ(stored(dam, "Maternal Score").toInt(), 3);

    // Males average (500 + 600 + 550) / 3 = 550 with the calf; its dam weighs 1100.
    const QString calf = addAnimal(
        "K1", {{"Sex", "M"}, {"Dam ID", dam}, {"Weaning Weight", 550.0}, {"Date of Birth", QDate(2004, 3, 1)}});
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_DOUBLE_EQ(stored(calf, "WeaningWeightRatio").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(stored(calf, "CcWeaningWeightRatio").toDouble(), 50.0);
    EXPECT_EQ(stored(calf, "Most Recent Weight").toDouble(), 550.0);
    EXPECT_DOUBLE_EQ(animals().fieldByName("CcWeaningWeightRatio").asFloat(), 50.0)
        << "the table shows what was written";

    // A later weighing becomes the most recent weight at the next save.
    herd().execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\") "
                   "VALUES ('000100000000990', ?, '2004-12-01', 640)",
                   {calf});
    ASSERT_TRUE(animals().locate("Animal ID", calf));
    animals().edit();
    animals().fieldByName("Name").setValue("Kit");
    animals().post();
    EXPECT_EQ(stored(calf, "Most Recent Weight").toDouble(), 640.0);
}
