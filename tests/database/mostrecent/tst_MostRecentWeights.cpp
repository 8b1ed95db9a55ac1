/*
 * Tests how an animal's most recent weight is chosen and stored. ChooseMostRecentWeight picks the
 * value from the latest weighing or, failing that, from the vital-stats weights.
 * UpdateMostRecentWeight writes that value into the located row of an open animals table.
 * UpdateAllMostRecentWeights does this for the whole herd, writes a results log, shows progress
 * and asks whether to open the log. The Herd fixture supplies the animals, the weighings, the
 * message queue and the log viewer.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "database/pMostRecentWeights.h"
#include "platform/core/Failure.h"

#include "platform/core/Clock.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Table.h"

using namespace herdtest;

TEST(MostRecentWeightChoice, LatestWeighingElseTheLatestVitalStatsWeight)
{
    using W = std::optional<double>;
    struct Case {
        const char* tag;
        // Order of the columns: latest weighing, birth, weaning and yearling weights, then the
        // value the choice must return; nullopt means no weight recorded.
        W weighing, birth, weaning, yearling, expected;
    } cases[] = {
        {"the latest weighing wins", 150, 80, 400, std::nullopt, 150},
        {"latest weighing without weight: vital stats", std::nullopt, 80, 400, std::nullopt, 400},
        {"birth and yearling, no weaning", std::nullopt, 80, std::nullopt, 700, 700},
        {"birth weight only", std::nullopt, 80, std::nullopt, std::nullopt, 80},
        {"no weights at all", std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt},
        {"a weighing of 0 is no weight", 0, 80, 400, 700, std::nullopt},
        {"rounded to two decimals", 512.345, std::nullopt, std::nullopt, std::nullopt, 512.35},
        {"a tie rounds half away from zero", 100.125, std::nullopt, std::nullopt, std::nullopt, 100.13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Comparing optionals checks both presence and value, so a missing weight must come back
        // as nullopt, not 0.
        EXPECT_EQ(ChooseMostRecentWeight(c.weighing, c.birth, c.weaning, c.yearling), c.expected);
    }
}

namespace {

class MostRecentWeights : public Herd {
protected:
    // UpdateMostRecentWeight works on the table's current row, so each test opens the table here
    // and locates an animal before calling it.
    void openAnimals(Table& t)
    {
        t.setDatabaseName(QStringLiteral("VRK_Livestock"));
        t.setTableName(QStringLiteral("LivestockData.DB"));
        t.open();
    }
    // An invalid QVariant here means the stored weight is null.
    QVariant recent(const QString& id) { return animalValue(id, QStringLiteral("Most Recent Weight")); }
};

} // namespace

TEST_F(MostRecentWeights, OneAnimalFromItsWeighingsOrItsVitalStats)
{
    addAnimal("A1", "1", {{"Weaning Weight", 400.0}});
    addWeighing("A1", d(2003, 1, 1), 100.0);
    addWeighing("A1", d(2003, 3, 1), 150.0);
    // This undated 999 row must not be picked even though it was added last.
    addWeighing("A1", {}, 999.0, "undated"); // undated rows sort first, never latest
    addAnimal("A2", "2", {{"Birth Weight", 80.0}, {"Yearling Weight", 700.0}, {"Most Recent Weight", 5.0}});
    // A3 has no weights, so its stale stored 5 must be cleared to null rather than kept.
    addAnimal("A3", "3", {{"Most Recent Weight", 5.0}});
    Table t;
    openAnimals(t);
    for (const char* id : {"A1", "A2", "A3"}) {
        ASSERT_TRUE(t.locate("Animal ID", QString::fromLatin1(id)));
        ASSERT_TRUE(UpdateMostRecentWeight(t)) << id;
        // After each update the table must be back in Browse state, ready for the next locate.
        EXPECT_EQ(t.state(), DataSet::State::Browse);
    }
    EXPECT_DOUBLE_EQ(recent("A1").toDouble(), 150.0);
    EXPECT_DOUBLE_EQ(recent("A2").toDouble(), 700.0);
    EXPECT_FALSE(recent("A3").isValid());

    // The 3/1 weighing loses its weight: the vital stats count, not the earlier weighing.
    db->execute("UPDATE \"RateOfGain\" SET \"Weight\" = NULL WHERE \"Weight\" = 150");
    // The update acts on the located row, so A1 is located again before it is recomputed.
    ASSERT_TRUE(t.locate("Animal ID", QStringLiteral("A1")));
    ASSERT_TRUE(UpdateMostRecentWeight(t));
    // 400 is A1's weaning weight, not the 100 from the earlier 1/1 weighing.
    EXPECT_DOUBLE_EQ(recent("A1").toDouble(), 400.0);
}

TEST_F(MostRecentWeights, AFailedComputationKeepsTheStoredWeight)
{
    addAnimal("A1", "1", {{"Most Recent Weight", 321.5}});
    Table t;
    openAnimals(t);
    // Without the weighings table the weight cannot be computed, so the update must fail without
    // writing anything.
    db->dropTable("RateOfGain.db");
    const Platform::Outcome updated = UpdateMostRecentWeight(t);
    EXPECT_FALSE(updated);
    EXPECT_EQ(t.state(), DataSet::State::Browse);
    EXPECT_DOUBLE_EQ(recent("A1").toDouble(), 321.5);
    EXPECT_EQ(messages.count(), 0); // the callers report
    // ... with the reason handed back: their report is the one line in the log.
    EXPECT_FALSE(updated.reason().isEmpty());
    // The function neither shows a message nor writes the error log; the reason returned is left
    // for the caller to report.
    EXPECT_FALSE(QFile::exists(Platform::errorLogFileName()));
}

TEST_F(MostRecentWeights, TheHerdRunLogsAndOffersTheLog)
{
    // The fixed clock gives the "12:05 AM" timestamp expected in the log header.
    const Platform::FixedClock clock(QDateTime(QDate(2003, 7, 4), QTime(0, 5)));
    addAnimal("A1", "b", {{"Weaning Weight", 400.0}});
    addAnimal("A2", "a", {{"Birth Weight", 80.0}});
    addAnimal("A3", "C", {});
    addWeighing("A1", d(2003, 3, 1), 450.0);
    Table temp;
    openAnimals(temp);
    // Answers yes to the closing question, so the viewer is expected to open the log.
    messages.queueAnswer(true);

    EXPECT_TRUE(UpdateAllMostRecentWeights(temp));
    EXPECT_DOUBLE_EQ(recent("A1").toDouble(), 450.0);
    EXPECT_DOUBLE_EQ(recent("A2").toDouble(), 80.0);
    EXPECT_FALSE(recent("A3").isValid());
    // With three animals no progress window is created; the four-animal test below expects one.
    EXPECT_EQ(Platform::progressState().windowsCreated, 0); // three animals: no window
    // The caller's own open table reads the new value, so the run refreshes it.
    EXPECT_DOUBLE_EQ(temp.lookup("Animal ID", {"A1"}, "Most Recent Weight").toDouble(), 450.0); // refreshed

    const QStringList log = logLines("MostRecentWeightsMessages.txt");
    // Three header lines, a blank line, the heading, a blank line and the single result line.
    ASSERT_EQ(log.size(), 7);
    EXPECT_EQ(log[0], QStringLiteral("Calculations performed:  Update Most Recent Weights"));
    EXPECT_EQ(log[1], QStringLiteral("Database:                    Test Herd"));
    EXPECT_EQ(log[2], QStringLiteral("Calculation last run on: Friday, July 4, 2003, at 12:05 AM"));
    EXPECT_EQ(
        log.mid(3),
        (QStringList{QString(), "Below are the results of the \"Update Most Recent Weights\" function: ", QString(),
                     "Successfully updated the most recent weight for all animals in the current "
                     "database."}));
    EXPECT_EQ(messages.texts(Platform::MessageKind::Question),
              QStringList{"Successfully updated the most recent weight for all animals in the current database.\r\n\r\n"
                          "Do you want to view the results log?"});
    EXPECT_EQ(viewer.opened(), QStringList{QDir(herdFolder).filePath("MostRecentWeightsMessages.txt")});
}

TEST_F(MostRecentWeights, AFailingAnimalIsLoggedByTagAndTheRunGoesOn)
{
    for (int i = 1; i <= 4; ++i)
        addAnimal(QStringLiteral("A%1").arg(i), QStringLiteral("T%1").arg(i), {{"Birth Weight", 70.0 + i}});
    // The trigger aborts only A2's write, so A1 and A4 must still be updated around it.
    db->execute("CREATE TRIGGER refuse BEFORE UPDATE OF \"Most Recent Weight\" ON \"LivestockData\" "
                "WHEN NEW.\"Animal ID\" = 'A2' BEGIN SELECT RAISE(ABORT, 'refused'); END");
    Table temp;
    openAnimals(temp);

    EXPECT_FALSE(UpdateAllMostRecentWeights(temp));
    EXPECT_DOUBLE_EQ(recent("A1").toDouble(), 71.0);
    EXPECT_FALSE(recent("A2").isValid());
    EXPECT_DOUBLE_EQ(recent("A4").toDouble(), 74.0);
    const QStringList log = logLines("MostRecentWeightsMessages.txt");
    // After the six lines of header and heading, the failure line names the animal by its tag
    // rather than its ID, in place of the success line.
    EXPECT_EQ(log.mid(6), QStringList{"Cannot update the most recent weight for: T2"});
    EXPECT_EQ(messages.texts(Platform::MessageKind::Question),
              QStringList{"Warning: the update was not successfull for all animals.\r\n\r\n"
                          "Do you want to view the results log?"});
    // No answer was queued in this test, and the log is not opened.
    EXPECT_TRUE(viewer.opened().isEmpty());
    // Four animals: the progress window with its text, closed at the end.
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
    EXPECT_EQ(Platform::progressState().currentMessage,
              QStringLiteral("Updating the Most Recent Weights for all 4 animals..."));
    EXPECT_FALSE(Platform::progressState().open);
}
