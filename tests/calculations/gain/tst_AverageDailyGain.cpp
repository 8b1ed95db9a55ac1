/*
 * Tests the average daily gain from the bottom up. First come the pure ComputeAverageDailyGain and
 * DaysFromBirth on hand-made weighings. Then CalculateAverageDailyGain and UpdateDaysFromBirth run
 * on one animal of the Herd fixture's database, and CalculateAverageDailyGainForAllAnimals runs
 * over every animal with its results log, progress window and closing question. Last comes the
 * results log format itself. The formula returns both the gain and a CR LF separated list of
 * missing items, and IsStoredGain with RoundToDecimals decide what reaches the Average Daily Gain
 * field.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "calculations/pPerformance.h"

#include "platform/core/Clock.h"
#include "platform/core/Progress.h"
#include "platform/core/Rounding.h"
#include "platform/tablestore/Table.h"

#include <cmath>

using namespace herdtest;

namespace {

// These are the missing-item texts as the formula reports them; when several apply, they are
// joined with CRLF in the order a case lists them.
const QString CRLF = QStringLiteral("\r\n");
const QString Weights = QStringLiteral("Weights");
const QString Dates = QStringLiteral("Dates Weighed");
const QString Range = QStringLiteral("Valid Date Range (Min Date and Max Dates cannot be equal)");
const QString Weighed = QStringLiteral("Valid Date Weighed (Max Date Weighed must be greater than the Date of Birth)");

// An invalid date stands for an undated row and an empty weight for no weight; days is the row's
// Days From Birth value.
TWeighing w(const QDate& date, std::optional<double> weight, std::optional<int> days = std::nullopt)
{
    return TWeighing{date, weight, days};
}

// One formula case. Weighings, a birth weight and whether a date of birth exists go in; the gain,
// the missing list, whether the gain is stored and its two-decimal value come out.
struct GainCase {
    const char* tag;
    QList<TWeighing> weighings;
    double birthWeight;
    bool hasDateOfBirth;
    // -1 is also a real result in the loss case, so the number alone does not mark "none".
    double expected; // -1: none
    QStringList missing;
    // In these cases, gains below 0.009, losses included, are not stored.
    bool stored;     // whether the gain goes into the field
    double storedAs; // to 2 decimals
};

} // namespace

// Without a usable birth weight, the gain is the net change from the first to the last dated,
// weighed row over the days between them. With a birth weight such as 1 or 80 (0.5 counts as
// none), it is (last weight - birth weight) / that row's days from birth. That path reports Valid
// Date Weighed when the days are missing or negative, and Date of Birth when there is none.
TEST(AverageDailyGainFormula, CasesWorkedOutByHand)
{
    // Worked cases: 300 to 400 over 100 days is 1.0, and (480 - 80) / 200 = 2.0. Net change from
    // 300 to 450 is 1.5, with the 500 peak ignored. On shared days the lightest weight opens and
    // the heaviest closes, and rows lacking a date or a weight are skipped. 0.85 / 100 = 0.0085 is
    // not stored, while 0.009 rounds to 0.01. 112.5 / 100 = 1.125 rounds to 1.13, and (334.5 -
    // 100) / 100 = 2.345 rounds to 2.35.
    const GainCase cases[] = {
        {"no weighing rows", {}, 0, true, -1, {Weights, Dates}, false, 0},
        {"weights without dates", {w({}, 300), w({}, 350)}, 0, true, -1, {Dates}, false, 0},
        {"dates without weights", {w(d(2003, 1, 1), {}), w(d(2003, 3, 1), {})}, 0, true, -1, {Weights}, false, 0},
        {"one weighing, born: days 0", {w(d(2003, 1, 1), 300)}, 0, true, -1, {Weighed}, false, 0},
        {"one weighing, no date of birth", {w(d(2003, 1, 1), 300)}, 0, false, -1, {}, false, 0},
        {"two weighings on one day",
         {w(d(2003, 1, 1), 300), w(d(2003, 1, 1), 320)},
         0,
         true,
         -1,
         {Range, Weighed},
         false,
         0},
        {"two on one day, no date of birth",
         {w(d(2003, 1, 1), 300), w(d(2003, 1, 1), 320)},
         0,
         false,
         -1,
         {Range},
         false,
         0},
        // 1 Jan to 11 Apr 2003 is 100 days.
        {"100 days, 300 to 400", {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 400)}, 0, true, 1.0, {}, true, 1.0},
        {"birth weight 0.5 counts as none",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 400)},
         0.5,
         true,
         1.0,
         {},
         true,
         1.0},
        {"birth weight 80, heaviest 480, 200 days",
         {w(d(2003, 1, 1), 300, 120), w(d(2003, 3, 22), 480, 200)},
         80,
         true,
         2.0,
         {},
         true,
         2.0},
        {"birth weight 1 uses the days from birth", {w(d(2003, 1, 1), 101, 50)}, 1.0, true, 2.0, {}, true, 2.0},
        {"birth weight, no days from birth", {w(d(2003, 1, 1), 300)}, 80, true, -1, {Weighed}, false, 0},
        {"birth weight, weighed before birth", {w(d(2003, 1, 1), 300, -1)}, 80, true, -1, {Weighed}, false, 0},
        // Without a date of birth there are no days from birth: the user is told why.
        {"birth weight, no date of birth",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 400)},
         80,
         false,
         -1,
         {QStringLiteral("Date of Birth")},
         false,
         0},
        // A loss is a loss: 500 on 1 Jan, 400 on 11 Apr is -1 a day, never +1.
        {"loss of weight without birth weight",
         {w(d(2003, 1, 1), 500), w(d(2003, 4, 11), 400)},
         0,
         true,
         -1.0,
         {},
         false,
         0},
        {"net change, not the extremes",
         {w(d(2003, 1, 1), 300), w(d(2003, 2, 1), 500), w(d(2003, 4, 11), 450)},
         0,
         true,
         1.5,
         {},
         true,
         1.5},
        {"same-day weighings: lightest first, heaviest last",
         {w(d(2003, 1, 1), 310), w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 395), w(d(2003, 4, 11), 400)},
         0,
         true,
         1.0,
         {},
         true,
         1.0},
        {"undated weights play no part",
         {w(d(2003, 1, 1), 300), w({}, 900), w(d(2003, 4, 11), 400)},
         0,
         true,
         1.0,
         {},
         true,
         1.0},
        // A row dated (or given days from birth) before its weight is entered spans no days.
        {"a date without a weight, no birth weight",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 400), w(d(2003, 7, 20), {})},
         0,
         true,
         1.0,
         {},
         true,
         1.0},
        {"days from birth without a weight",
         {w(d(2003, 3, 22), 480, 200), w(d(2003, 7, 20), {}, 320)},
         80,
         true,
         2.0,
         {},
         true,
         2.0},
        {"one weight and a date without one",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), {})},
         0,
         true,
         -1,
         {Weighed},
         false,
         0},
        // Thresholds and rounding.
        {"0.0085 is not stored", {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 300.85)}, 0, true, 0.0085, {}, false, 0},
        {"0.009 exactly is stored as 0.01",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 300.9)},
         0,
         true,
         0.009,
         {},
         true,
         0.01},
        {"0.0131 is stored as 0.01",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 301.31)},
         0,
         true,
         0.0131,
         {},
         true,
         0.01},
        {"a tie rounds half away from zero",
         {w(d(2003, 1, 1), 300), w(d(2003, 4, 11), 412.5)},
         0,
         true,
         1.125,
         {},
         true,
         1.13},
        {"2.345 rounds to 2.35",
         {w(d(2003, 1, 1), 100, 0), w(d(2003, 4, 11), 334.5, 100)},
         100,
         true,
         2.345,
         {},
         true,
         2.35},
    };
    // SCOPED_TRACE names the failing case in every expectation of this pass.
    for (const GainCase& c : cases) {
        SCOPED_TRACE(c.tag);
        QString missing;
        // missing is an out parameter, filled with the missing items joined by CR LF and empty
        // when nothing is missing.
        const double gain = ComputeAverageDailyGain(c.weighings, c.birthWeight, c.hasDateOfBirth, missing);
        EXPECT_NEAR(gain, c.expected, 1e-9);
        EXPECT_EQ(missing, c.missing.join(CRLF));
        EXPECT_EQ(IsStoredGain(gain), c.stored);
        // Rounding is checked only for gains that would be stored.
        if (c.stored) {
            EXPECT_DOUBLE_EQ(RoundToDecimals(gain, 2), c.storedAs);
        }
    }
}

TEST(AverageDailyGainFormula, DaysFromBirth)
{
    // Dates before birth all give -1 however early, so a week before is -1, not -7. An invalid
    // date on either side gives no value, and 31 Dec to 1 Jan is 1 day.
    struct Case {
        const char* tag;
        QDate birth, weighed;
        std::optional<int> expected;
    } cases[] = {
        {"on the day of birth", d(2003, 5, 1), d(2003, 5, 1), 0},
        {"ten days later", d(2003, 5, 1), d(2003, 5, 11), 10},
        {"across a year end", d(2003, 12, 31), d(2004, 1, 1), 1},
        {"the day before birth", d(2003, 5, 1), d(2003, 4, 30), -1},
        {"a week before birth", d(2003, 5, 1), d(2003, 4, 24), -1},
        {"no date of birth", {}, d(2003, 5, 1), std::nullopt},
        {"no date weighed", d(2003, 5, 1), {}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(DaysFromBirth(c.birth, c.weighed), c.expected);
    }
}

// ---- one animal on the herd database -------------------------------------------------------

class AverageDailyGain : public Herd {
protected:
    // Opens LivestockData through the table layer on the fixture's database and positions on the
    // animal, so that CalculateAverageDailyGain works on that row.
    void openAnimal(Table& t, const QString& id)
    {
        t.setDatabaseName(QStringLiteral("VRK_Livestock"));
        t.setTableName(QStringLiteral("LivestockData.DB"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Animal ID"), id));
    }
};

TEST_F(AverageDailyGain, StoresTheRoundedGainAndPostsTheRow)
{
    // A birth weight of 80 with 200 days on the heaviest row takes the birth-weight path.
    addAnimal("A1", "101", {{"Birth Weight", 80.0}, {"Date of Birth", d(2003, 1, 1)}});
    addWeighing("A1", d(2003, 3, 1), 300.0, {}, 59);
    addWeighing("A1", d(2003, 7, 20), 481.0, {}, 200);
    addWeighing("B9", d(2003, 7, 20), 900.0, {}, 300); // another animal's row
    Table t;
    openAnimal(t, "A1");
    // The message is preset to show that a successful call clears it.
    QString message = QStringLiteral("stale");
    ASSERT_TRUE(CalculateAverageDailyGain(t, true, message));
    EXPECT_TRUE(message.isEmpty());
    // The row was edited and posted, leaving the table in Browse.
    EXPECT_EQ(t.state(), DataSet::State::Browse);
    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 2.01); // (481 - 80) / 200 = 2.005
    // Success shows no message box.
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(AverageDailyGain, MissingDataEmptiesTheGainAndSaysWhat)
{
    // With no weighing rows, the old 1.5 is emptied and both missing items are reported.
    addAnimal("A1", "101", {{"Average Daily Gain", 1.5}, {"Date of Birth", d(2003, 1, 1)}});
    Table t;
    openAnimal(t, "A1");
    QString message;
    ASSERT_TRUE(CalculateAverageDailyGain(t, true, message));
    const QString expected = QStringLiteral("The following information has not been entered for this animal: ") + CRLF
                             + QStringLiteral("Weights") + CRLF + QStringLiteral("Dates Weighed");
    EXPECT_EQ(message, expected);
    EXPECT_FALSE(animalValue("A1", "Average Daily Gain").isValid());
    // With true as the second argument, the same text is shown once as an information box.
    ASSERT_EQ(messages.count(Platform::MessageKind::Information), 1);
    EXPECT_EQ(messages.lastText(), expected);

    messages.clear();
    // With false, the message is still returned but no box appears.
    ASSERT_TRUE(CalculateAverageDailyGain(t, false, message));
    EXPECT_EQ(message, expected);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(AverageDailyGain, AWeightLossEmptiesTheStoredGain)
{
    addAnimal("A1", "101", {{"Average Daily Gain", 1.0}});
    // A fall from 500 to 400 gives -1 a day. There are no missing items, yet the stored gain is
    // emptied because a loss is not stored.
    addWeighing("A1", d(2003, 1, 1), 500.0);
    addWeighing("A1", d(2003, 4, 11), 400.0);
    Table t;
    openAnimal(t, "A1");
    QString message;
    ASSERT_TRUE(CalculateAverageDailyGain(t, false, message));
    EXPECT_TRUE(message.isEmpty());
    EXPECT_FALSE(animalValue("A1", "Average Daily Gain").isValid());
}

TEST_F(AverageDailyGain, UnreadableWeighingsKeepTheStoredGainAndReportFailure)
{
    addAnimal("A1", "101", {{"Average Daily Gain", 1.25}});
    Table t;
    openAnimal(t, "A1");
    // Dropping the weighings table after the animal table is open makes reading the weighings
    // fail.
    db->dropTable(QStringLiteral("RateOfGain.db"));

    bool failed = false;
    QString missing;
    // A failed read returns -1 and sets the failed flag.
    EXPECT_EQ(GetAverageDailyGain("A1", QString(), missing, 0, &failed), -1);
    EXPECT_TRUE(failed);

    QString message;
    // The failure keeps the stored 1.25 and reports the animal's tag, 101. errors() strips any
    // exception detail before the comparison.
    EXPECT_FALSE(CalculateAverageDailyGain(t, true, message));
    EXPECT_EQ(message, QStringLiteral("Error: cannot calculate the Average Daily Gain for the animal: 101"));
    EXPECT_EQ(errors(), QStringList{message});
    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 1.25);
    EXPECT_EQ(t.state(), DataSet::State::Browse);

    messages.clear();
    // Without showing messages, the same failure raises no error box.
    EXPECT_FALSE(CalculateAverageDailyGain(t, false, message));
    EXPECT_EQ(messages.count(Platform::MessageKind::Error), 0); // logged only
}

TEST_F(AverageDailyGain, UpdateDaysFromBirthBringsTheAnimalsRowsUpToDate)
{
    // Days from birth are worked out only for the current animal (A1). Its Avg Daily Gain Wt Units
    // is copied as the weight units of each row whose days it sets or empties.
    addAnimal("A1", "101", {{"Date of Birth", d(2003, 5, 1)}, {"Avg Daily Gain Wt Units", "kg"}});
    addAnimal("A2", "102", {{"Date of Birth", d(2003, 5, 1)}, {"Avg Daily Gain Wt Units", "lbs"}});
    addWeighing("A1", d(2003, 5, 1), 40.0);     // day of birth: 0
    addWeighing("A1", d(2003, 4, 24), 38.0);    // a week before: -1
    addWeighing("A1", {}, 50.0, "Sale weight"); // no date: days emptied
    addWeighing("A1", {}, 60.0, {}, 77);        // neither date nor description: untouched
    addWeighing("A2", d(2003, 6, 1), 90.0);     // another animal: untouched
    Table animals;
    openAnimal(animals, "A1");
    Table weighings(QStringLiteral("VRK_Livestock"), QStringLiteral("RateOfGain.db"));
    weighings.setIndexName(QStringLiteral("SI_AnimalID"));
    weighings.open();
    ASSERT_TRUE(UpdateDaysFromBirth(animals, weighings));

    // Lists each row as weight, units and days, with - for an empty value, ordered by weight.
    const auto rows = [&](const QString& id) {
        QStringList out;
        Statement st(*db, QStringLiteral("SELECT \"Weight\", \"Weight_Units\", \"Days_From_Birth\" FROM \"RateOfGain\" "
                                         "WHERE \"Animal ID\" = ? ORDER BY \"Weight\""));
        st.bind(1, id);
        while (st.step())
            out << QStringLiteral("%1 %2 %3")
                       .arg(st.text(0), st.isNull(1) ? "-" : st.text(1), st.isNull(2) ? "-" : st.text(2));
        return out;
    };
    // The 60.0 row keeps days 77 and no units because it has neither a date nor a description;
    // A2's row is untouched.
    EXPECT_EQ(rows("A1"), (QStringList{"38.0 kg -1", "40.0 kg 0", "50.0 kg -", "60.0 - 77"}));
    EXPECT_EQ(rows("A2"), (QStringList{"90.0 - -"}));

    // An animal without weighings is done at once.
    ASSERT_TRUE(animals.locate(QStringLiteral("Animal ID"), QStringLiteral("A2")));
    db->execute(QStringLiteral("DELETE FROM \"RateOfGain\" WHERE \"Animal ID\" = 'A2'"));
    // Refreshing means the table no longer holds the deleted row.
    weighings.refresh();
    // An animal with no weighing rows still returns true.
    EXPECT_TRUE(UpdateDaysFromBirth(animals, weighings));
}

// ---- the run over all animals ----------------------------------------------------------------

class AverageDailyGainRun : public Herd {};

TEST_F(AverageDailyGainRun, WritesTheLogAndTheFiguresOfEveryAnimal)
{
    // Fixes the time written in the log header.
    const Platform::FixedClock clock(QDateTime(QDate(2026, 12, 12), QTime(23, 59, 59)));
    addAnimal("A1", "20", {{"Date of Birth", d(2003, 1, 1)}, {"Avg Daily Gain Wt Units", "lbs"}});
    // A2 has no weighings, so it gets no gain, and its Weaning Weight of 410 is expected as its
    // most recent weight.
    addAnimal("A2", "100", {{"Date of Birth", d(2003, 1, 1)}, {"Weaning Weight", 410.0}});
    addAnimal("A3", "3", {{"Birth Weight", 80.0}, {"Date of Birth", d(2003, 1, 1)}});
    addAnimal("A4", "ab", {});
    addWeighing("A1", d(2003, 1, 1), 100.0);
    addWeighing("A1", d(2003, 4, 11), 200.0); // 100 days: gain 1.0
    addWeighing("A3", d(2003, 7, 20), 481.0); // days from birth 200: (481-80)/200 -> 2.01
    addWeighing("A4", {}, {}, {}, {});        // an empty row: deleted by the run
    // A yes to the closing question opens the log viewer.
    messages.queueAnswer(true);

    // The run returns false because A2 and A4 lack data.
    EXPECT_FALSE(CalculateAverageDailyGainForAllAnimals());

    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 1.0);
    EXPECT_DOUBLE_EQ(animalValue("A1", "Most Recent Weight").toDouble(), 200.0);
    EXPECT_FALSE(animalValue("A2", "Average Daily Gain").isValid());
    EXPECT_DOUBLE_EQ(animalValue("A2", "Most Recent Weight").toDouble(), 410.0);
    EXPECT_DOUBLE_EQ(animalValue("A3", "Average Daily Gain").toDouble(), 2.01);
    // A3's row had no days, so the run set them: 1 Jan to 20 Jul 2003 is 200 days.
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT \"Days_From_Birth\" FROM \"RateOfGain\" WHERE \"Animal ID\" = 'A3'")).toInt(),
        200);
    // A1's units are copied onto its weighing rows.
    EXPECT_EQ(
        db->scalar(QStringLiteral("SELECT \"Weight_Units\" FROM \"RateOfGain\" WHERE \"Weight\" = 200")).toString(),
        QStringLiteral("lbs"));
    // A4's all-empty row is gone, and the log below reports A4 as lacking weights and dates.
    EXPECT_EQ(db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"RateOfGain\" WHERE \"Animal ID\" = 'A4'")).toInt(), 0);

    // Four animals: the progress window was shown and is closed again.
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
    EXPECT_FALSE(Platform::progressState().open);

    const QStringList log = logLines(QStringLiteral("AverageDailyGainMessages.txt"));
    // Guards the fixed indexes below.
    ASSERT_GE(log.size(), 7);
    EXPECT_EQ(log[0], QStringLiteral("Calculation Performed:  Average Daily Gain for all 4 animals"));
    EXPECT_EQ(log[1], QString());
    EXPECT_EQ(log[2], QStringLiteral("Database:                    Test Herd"));
    EXPECT_EQ(log[3], QStringLiteral("Calculation last run on: Saturday, December 12, 2026, at 11:59 PM"));
    const QStringList expected = {
        QString(),
        QStringLiteral("Below are the results of the \"Calculate Average Daily Gain\" function: "),
        QString(),
        // "100", "20", "3", "ab" in tag order; A2 has no weighing, A4 has none left.
        QString(60, QLatin1Char('-')),
        QStringLiteral("Tag No: 100"),
        QStringLiteral("The following information has not been entered for this animal: "),
        QStringLiteral("Weights"),
        QStringLiteral("Dates Weighed"),
        QString(),
        QString(60, QLatin1Char('-')),
        QStringLiteral("Tag No: ab"),
        QStringLiteral("The following information has not been entered for this animal: "),
        QStringLiteral("Weights"),
        QStringLiteral("Dates Weighed"),
        QString(),
    };
    EXPECT_EQ(log.mid(4), expected);

    // The queued yes answers this question, so the viewer opened the herd folder's log file.
    EXPECT_EQ(messages.texts(Platform::MessageKind::Question),
              QStringList{QStringLiteral("Warning: the calculations were not successfull for all animals.\r\n\r\n"
                                         "Do you want to view the results log?")});
    EXPECT_EQ(viewer.opened(), QStringList{QDir(herdFolder).filePath("AverageDailyGainMessages.txt")});
}

TEST_F(AverageDailyGainRun, ASuccessfulRunOffersNothingAndEndsWithTheSuccessLine)
{
    // The gains are 1.0, 2.0 and 3.0, from (100 + 100i - 100) / 100.
    for (int i = 1; i <= 3; ++i) {
        const QString id = QStringLiteral("A%1").arg(i);
        addAnimal(id, QString::number(i), {});
        addWeighing(id, d(2003, 1, 1), 100.0);
        addWeighing(id, d(2003, 4, 11), 100.0 + 100 * i);
    }
    // A log of an earlier run is replaced.
    QFile old(QDir(herdFolder).filePath("AverageDailyGainMessages.txt"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // Nine lines, more than the new log's eight, so any leftovers of the old file would show.
    old.write("an earlier run\r\nwith more lines\r\nthan\r\nthis\r\none\r\nwill\r\nhave\r\nat all\r\n");
    old.close();

    EXPECT_TRUE(CalculateAverageDailyGainForAllAnimals());
    // A full success asks nothing and shows no box.
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(Platform::progressState().windowsCreated, 0); // three animals: no window
    const QStringList log = logLines(QStringLiteral("AverageDailyGainMessages.txt"));
    // Exactly eight lines means the old file was replaced, not appended to or partly overwritten.
    ASSERT_EQ(log.size(), 8);
    EXPECT_EQ(log[0], QStringLiteral("Calculation Performed:  Average Daily Gain for all 3 animals"));
    EXPECT_EQ(log[7], QStringLiteral(
                          "Successfully calculated the Average Daily Gain for all animals in the current database."));
    EXPECT_DOUBLE_EQ(animalValue("A3", "Average Daily Gain").toDouble(), 3.0);
}

TEST_F(AverageDailyGainRun, AFailingStepEndsTheRunAndKeepsWhatWasWritten)
{
    addAnimal("A1", "1", {});
    addAnimal("A2", "2", {});
    addWeighing("A1", d(2003, 1, 1), 100.0);
    addWeighing("A1", d(2003, 4, 11), 200.0);
    // The gain of "2" cannot be written: the table refuses it.
    db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF \"Average Daily Gain\" ON \"LivestockData\" "
                               "WHEN NEW.\"Animal ID\" = 'A2' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    addWeighing("A2", d(2003, 1, 1), 100.0);
    addWeighing("A2", d(2003, 4, 11), 300.0);
    // A no to the question keeps the viewer closed.
    messages.queueAnswer(false);

    EXPECT_FALSE(CalculateAverageDailyGainForAllAnimals());
    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 1.0);
    EXPECT_FALSE(animalValue("A2", "Average Daily Gain").isValid());
    const QStringList log = logLines(QStringLiteral("AverageDailyGainMessages.txt"));
    const QStringList tail = {
        QStringLiteral("Error: cannot calculate the Average Daily Gain for all animals."),
        QStringLiteral("Please exit the program then re-open the program, run Optimize Current Database "),
        QStringLiteral("(under the Utilities menu), and try the calculation again."),
        QString(),
    };
    // The log ends with the general error block and a blank line.
    EXPECT_EQ(log.mid(log.size() - 4), tail);
    EXPECT_EQ(messages.count(Platform::MessageKind::Question), 1);
    EXPECT_TRUE(viewer.opened().isEmpty());
}

TEST_F(AverageDailyGainRun, TheCleanUpDeletesOnlyRowsThatHoldNothing)
{
    addAnimal("A1", "1", {});
    // No row has a date; they differ only in weight, description, days or comments.
    struct Row {
        const char* tag;
        QVariant weight, description, days;
        const char* comments;
        bool kept;
    } rows[] = {
        {"nothing at all", {}, {}, {}, nullptr, false},
        {"a weight only", 250.0, {}, {}, nullptr, true},
        {"comments only", {}, {}, {}, "scale broken", true},
        {"a description only", {}, QStringLiteral("Spring"), {}, nullptr, true},
        {"days from birth only", {}, {}, 120, nullptr, true},
    };
    for (const Row& r : rows) {
        addWeighing("A1", {}, r.weight, r.description, r.days);
        // addWeighing has no comments parameter, so the last inserted row is updated by its rowid.
        if (r.comments)
            db->execute(QStringLiteral("UPDATE \"RateOfGain\" SET \"Comments\" = ? WHERE rowid = last_insert_rowid()"),
                        {QString::fromLatin1(r.comments)});
    }
    // Any question is answered no, which keeps the viewer closed.
    messages.setDefaultAnswer(false);
    CalculateAverageDailyGainForAllAnimals();
    // Finds each row by the one value it holds. The empty row has none, so it counts as kept only
    // if more than the four other rows remain.
    const auto kept = [&](const Row& r) {
        if (r.weight.isValid())
            return db->scalar(QStringLiteral("SELECT 1 FROM \"RateOfGain\" WHERE \"Weight\" = ?"), {r.weight})
                .isValid();
        if (r.description.isValid())
            return db
                ->scalar(QStringLiteral("SELECT 1 FROM \"RateOfGain\" WHERE \"Weight_Description\" = ?"),
                         {r.description})
                .isValid();
        if (r.comments)
            return db->scalar(QStringLiteral("SELECT 1 FROM \"RateOfGain\" WHERE \"Comments\" IS NOT NULL")).isValid();
        if (r.days.isValid())
            return db->scalar(QStringLiteral("SELECT 1 FROM \"RateOfGain\" WHERE \"Days_From_Birth\" = ?"), {r.days})
                .isValid();
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"RateOfGain\"")).toInt() > 4;
    };
    for (const Row& r : rows)
        EXPECT_EQ(kept(r), r.kept) << r.tag;
}

TEST_F(AverageDailyGainRun, AFailedMostRecentWeightOffersTheLog)
{
    addAnimal("A1", "1", {});
    addWeighing("A1", d(2003, 1, 1), 100.0);
    addWeighing("A1", d(2003, 4, 11), 200.0);
    // Refuses every Most Recent Weight update, while the gain update still goes through.
    db->execute(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE OF \"Most Recent Weight\" ON \"LivestockData\" "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    messages.queueAnswer(true);

    EXPECT_FALSE(CalculateAverageDailyGainForAllAnimals());
    // The gain written before the failure stays.
    EXPECT_DOUBLE_EQ(animalValue("A1", "Average Daily Gain").toDouble(), 1.0);
    EXPECT_EQ(logLines(QStringLiteral("AverageDailyGainMessages.txt")).last(),
              QStringLiteral("Error: cannot update the most recent weight for this animal."));
    EXPECT_EQ(messages.count(Platform::MessageKind::Question), 1);
    // A yes to the question opens the log.
    EXPECT_EQ(viewer.opened(), QStringList{QDir(herdFolder).filePath("AverageDailyGainMessages.txt")});
}

TEST(ResultsLog, TimeStampAndBlocks)
{
    // Times use a 12-hour clock with AM or PM, the hour unpadded and the minutes in two digits;
    // hour 0 prints as 12 AM.
    EXPECT_EQ(ResultsLogTimeStamp(QDateTime(QDate(2026, 12, 12), QTime(15, 7))),
              QStringLiteral("Saturday, December 12, 2026, at 3:07 PM"));
    EXPECT_EQ(ResultsLogTimeStamp(QDateTime(QDate(2003, 7, 4), QTime(0, 5))),
              QStringLiteral("Friday, July 4, 2003, at 12:05 AM"));

    // The file name is the folder as given, followed by the kind's file name.
    TResultsLog log(TResultsLogKind::AdjustedWeights, QStringLiteral("/herd/"));
    EXPECT_EQ(log.fileName(), QStringLiteral("/herd/AdjustedWeightMessages.txt"));
    // The first argument becomes the first line. It is followed by the database and time lines and
    // by the results heading that names the function.
    log.WriteHeader(QStringLiteral("Calculations performed: \"205 Day\"."),
                    QStringLiteral("Calculate All Adjusted Weights"), QStringLiteral("Main Database"),
                    QDateTime(QDate(2026, 12, 12), QTime(15, 7)));
    // A block with missing items gets 60 dashes, the tag, the missing-data heading and the items.
    // A block with only a message, as for tag 8, keeps the message as one entry, CR LF included.
    // Each block ends with a blank line.
    log.AddAnimalBlock(QStringLiteral("7"), QStringLiteral("Weaning Weight"), QString());
    log.AddAnimalBlock(QStringLiteral("8"), QString(), QStringLiteral("line one\r\nline two"));
    const QStringList expected = {
        QStringLiteral("Calculations performed: \"205 Day\"."),
        QStringLiteral("Database:                    Main Database"),
        QStringLiteral("Calculation last run on: Saturday, December 12, 2026, at 3:07 PM"),
        QString(),
        QStringLiteral("Below are the results of the \"Calculate All Adjusted Weights\" function: "),
        QString(),
        QString(60, QLatin1Char('-')),
        QStringLiteral("Tag No: 7"),
        QStringLiteral("The following data is missing for this animal: "),
        QStringLiteral("Weaning Weight"),
        QString(),
        QString(60, QLatin1Char('-')),
        QStringLiteral("Tag No: 8"),
        QStringLiteral("line one\r\nline two"),
        QString(),
    };
    EXPECT_EQ(log.lines(), expected);
    // Each other kind named here has a log file name.
    for (auto kind :
         {TResultsLogKind::AverageDailyGain, TResultsLogKind::WeightRatios, TResultsLogKind::MostRecentWeights})
        EXPECT_FALSE(ResultsLogFileName(kind).isEmpty());
}
