/*
 * Tests that BindPerformanceCalculations puts three working hooks into Calculations() and how
 * their failures surface. A failed maternal score throws Abort and keeps the edit, and a failed
 * gain with messages off goes to the error log. SetUp binds the hooks after the herd fixture is
 * ready. TearDown replaces them with a default CalculationHooks before the herd is torn down, so
 * no later test starts with them bound.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "calculations/pPerformance.h"
#include "database/ScreenHooks.h"

#include "platform/core/ErrorLog.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

using namespace herdtest;

namespace {

class PerformanceHooks : public Herd {
protected:
    void SetUp() override
    {
        Herd::SetUp();
        BindPerformanceCalculations();
    }
    void TearDown() override
    {
        Calculations() = CalculationHooks();
        Herd::TearDown();
    }
};

} // namespace

TEST_F(PerformanceHooks, TheRecordRulesReachTheCalculations)
{
    const CalculationHooks& hooks = Calculations();
    // Each hook is checked to be set before any of them is called.
    ASSERT_TRUE(hooks.CalculateMaternalScore && hooks.CalculateAnimalWeightRatios && hooks.CalculateAverageDailyGain);

    addAnimal("A1", "1", {{"Sex", "M"}, {"Weaning Weight", 500.0}, {"Calving Ease", 2}, {"Cow Problems", 1}});
    // The two weighings are 100 days and 100 in weight apart, so the expected gain is 1.0 per day.
    addWeighing("A1", d(2003, 1, 1), 300.0);
    addWeighing("A1", d(2003, 4, 11), 400.0);
    Table t("VRK_Livestock", "LivestockData.DB");
    t.open();

    t.edit();
    // Calving Ease 2 plus Cow Problems 1, with the other scores empty, gives a maternal score of
    // 3.
    hooks.CalculateMaternalScore(t);
    EXPECT_EQ(t.fieldByName("Maternal Score").asInt(), 3);
    t.post();

    EXPECT_TRUE(hooks.CalculateAverageDailyGain(t, true));
    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 1.0);
    // A1 is the only male, at 500, so its weaning ratio is 500 / 500 x 100 = 100. A dam of "-1"
    // gives no cow/calf ratio.
    EXPECT_TRUE(hooks.CalculateAnimalWeightRatios("A1", "-1"));
    EXPECT_DOUBLE_EQ(animalValue("A1", "WeaningWeightRatio").toDouble(), 100.0);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(PerformanceHooks, AFailedMaternalScoreStopsThePostSilentlyAndKeepsTheEdit)
{
    db->dropTable("LivestockData.DB");
    db->createTable(livestockDataDef(false));
    addAnimal("A1", "1");
    Table t("VRK_Livestock", "LivestockData.DB");
    t.open();
    t.edit();
    t.setValue("Calving Ease", 4);
    // The maternal score hook reports the error and throws Abort, which stops the post, and the
    // record stays in Edit.
    EXPECT_THROW(Calculations().CalculateMaternalScore(t), Platform::TableStore::Abort);
    EXPECT_EQ(t.state(), DataSet::State::Edit);
    EXPECT_EQ(errors(), QStringList{"Error: cannot calculate the maternal score."});
}

TEST_F(PerformanceHooks, AGainThatFailsWithMessagesOffIsLoggedWithTheAnimalsTagNo)
{
    // As after a weighing is deleted: no box, and the log names the animal.
    addAnimal("A1", "Red 7", {{"Birth Weight", 80.0}});
    Table t("VRK_Livestock", "LivestockData.DB");
    t.open();
    // Dropping the gain table makes the calculation fail, and false turns the message box off.
    db->dropTable("RateOfGain.db");
    EXPECT_FALSE(Calculations().CalculateAverageDailyGain(t, false));
    EXPECT_EQ(messages.errors(), QStringList{});
    QFile log(Platform::errorLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    // Log lines end in CRLF. The two expected lines are the error with the animal's Tag No and the
    // function name in brackets, then the exception message.
    const QStringList lines = QString::fromUtf8(log.readAll()).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral(
        "  Error: cannot calculate the Average Daily Gain for the animal: Red 7  [CalculateAverageDailyGain]")))
        << qPrintable(lines[0]);
    EXPECT_TRUE(lines[1].startsWith(QStringLiteral("     Exception Message: "))) << qPrintable(lines[1]);
}
