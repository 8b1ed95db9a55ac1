/*
 * Tests weight ratios. HerdWeightRatio compares a weight with the average of the animal's sex
 * class, and GetHerdAverageWeights finds the male and female averages for weaning and yearling
 * weights. CalculateWeightRatio and CalculateCowCalfRatio compute one animal's ratios, return
 * their messages and look up keys with case folding. The herd weight totals kept by the connection
 * must always equal a fresh count after any write. CalculateWeightRatios runs the whole herd and
 * writes every ratio, a results log and a closing question. addHerd builds a five-animal herd, and
 * formulas and animalLines build the exact log text the herd run must write.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "calculations/pHerdWeightTotals.h"
#include "calculations/pPerformance.h"

#include "platform/core/Progress.h"
#include "platform/tablestore/Table.h"

using namespace herdtest;

// The ratio is weight / same-class average x 100, rounded to one decimal, with M, S and B using
// the male average and F the female one. For example, 800 / 600 x 100 = 133.33 gives 133.3. A
// missing weight, an unknown or lower-case sex, a zero average or one as small as 0.1 all give 0.
TEST(WeightRatioFormula, HerdRatioAgainstTheAverageOfTheSameSex)
{
    struct Case {
        const char* tag;
        std::optional<double> weight;
        const char* sex;
        double male, female, expected;
    } cases[] = {
        {"male 550 against 500", 550, "M", 500, 0, 110.0},
        {"steer against the males", 450, "S", 500, 0, 90.0},
        {"bull against the males", 800, "B", 600, 0, 133.3},
        {"female against a zero female average", 550, "F", 500, 0, 0},
        {"female 250 against 250", 250, "F", 500, 250, 100.0},
        {"no weight", std::nullopt, "M", 500, 500, 0},
        {"lower-case sex has no class", 550, "m", 500, 500, 0},
        {"unknown sex", 550, "X", 500, 500, 0},
        {"empty sex", 550, "", 500, 500, 0},
        {"average of 0.1 is too small", 550, "M", 0.1, 500, 0},
        {"a tie rounds half away from zero", 500.25, "F", 500, 500, 100.1}, // 100.05
        {"two thirds", 200, "F", 300, 300, 66.7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_DOUBLE_EQ(HerdWeightRatio(c.weight, QString::fromLatin1(c.sex), c.male, c.female), c.expected);
    }
}

namespace {

class WeightRatios : public Herd {
protected:
    // Dam D1 (500 most recent), her calf C1 weaned at 250; males M1 500, B1 800 (bull), S1 500.
    void addHerd()
    {
        addAnimal("D1", "D", {{"Sex", "F"}, {"Most Recent Weight", 500.0}, {"Dam ID", "-1"}});
        addAnimal("C1", "C", {{"Sex", "F"}, {"Weaning Weight", 250.0}, {"Dam ID", "D1"}});
        addAnimal("M1", "M", {{"Sex", "M"}, {"Weaning Weight", 500.0}, {"Dam ID", "-1"}});
        // B1 has no "Dam ID" at all, unlike the "-1" of the others, yet the herd run still reports
        // no dam for it.
        addAnimal("B1", "B", {{"Sex", "B"}, {"Weaning Weight", 800.0}});
        addAnimal("S1", "S", {{"Sex", "S"}, {"Weaning Weight", 500.0}, {"Dam ID", "-1"}});
    }
    QVariant ratio(const QString& id, const char* field) { return animalValue(id, QString::fromLatin1(field)); }
};

// The header lines that follow the log's preamble, with the four averages inserted as text. The
// spacing before each average must match the log exactly.
QStringList formulas(const QString& wm, const QString& wf, const QString& ym, const QString& yf)
{
    return {
        QStringLiteral("Formulas:"),
        QStringLiteral("Weight Ratio Calculation:"),
        QStringLiteral("     Weaning weight ratio = (weaning weight of calf / average weaning weight for the entire "
                       "herd of the same sex) X 100"),
        QString(),
        QStringLiteral("Cow/Calf Weight Ratio Calculation:"),
        QStringLiteral("     Cow/Calf Weaning weight ratio = (weaning weight of calf / most recent weight of cow) X "
                       "100"),
        QString(),
        QStringLiteral("Average Weaning Weight for Males:      ") + wm,
        QStringLiteral("Average Weaning Weight for Females:  ") + wf,
        QString(),
        QStringLiteral("Average Yearling Weight for Males:       ") + ym,
        QStringLiteral("Average Yearling Weight for Females:   ") + yf};
}

// One animal's lines: the rule, its tag, then per calculation with a message an empty line,
// the title and the indented message.
QStringList animalLines(const QString& tag, const QList<QPair<int, QString>>& messages)
{
    // Titles indexed by calculation number: 0 weaning, 1 yearling, 2 cow/calf weaning, 3 cow/calf
    // yearling.
    static const char* const titles[4] = {
        "Weaning Weight Ratio Calculation:", "Yearling Weight Ratio Calculation:",
        "Cow/Calf Weaning Weight Ratio Calculation:", "Cow/Calf Yearling Weight Ratio Calculation:"};
    // An 82-dash rule opens each animal's block, and a calculation with no message adds no lines.
    QStringList out{QString(82, QLatin1Char('-')), QStringLiteral("Tag No: ") + tag};
    for (const auto& [calc, msg] : messages)
        out << QString() << QString::fromLatin1(titles[calc]) << QStringLiteral("     ") + msg;
    return out;
}

const QString NoDam = QStringLiteral("There is no Dam selected for the given animal.");
const QString NoWeaning = QStringLiteral("The Weaning Weight is missing.");
const QString NoYearling = QStringLiteral("The Yearling Weight is missing.");

} // namespace

// Bulls are compared against the male average but are not part of it.
TEST_F(WeightRatios, HerdAveragesLeaveBullsOutOfTheMales)
{
    addHerd();
    double male = 0, female = 0;
    ASSERT_TRUE(GetHerdAverageWeights(wkWeaning, male, female));
    EXPECT_DOUBLE_EQ(male, 500.0); // M1 and S1: (500 + 500) / 2, B1's 800 left out
    EXPECT_DOUBLE_EQ(female, 250.0);
    // No animal has a yearling weight, so both yearling averages are 0.
    ASSERT_TRUE(GetHerdAverageWeights(wkYearling, male, female));
    EXPECT_DOUBLE_EQ(male, 0.0);
    EXPECT_DOUBLE_EQ(female, 0.0);
}

TEST_F(WeightRatios, HerdAveragesKeepTheKindsApartAndTheSexAsStored)
{
    addHerd();
    addAnimal("Y1", "Y", {{"Sex", "F"}, {"Yearling Weight", 700.0}});
    addAnimal("Y2", "Z", {{"Sex", "M"}, {"Yearling Weight", 1000.0}, {"Weaning Weight", 600.0}});
    // Letters in another case belong to no class, as the single-animal ratio treats them.
    addAnimal("L1", "L", {{"Sex", "m"}, {"Weaning Weight", 9000.0}, {"Yearling Weight", 9000.0}});
    addAnimal("L2", "K", {{"Sex", "f"}, {"Weaning Weight", 9000.0}, {"Yearling Weight", 9000.0}});
    double male = 0, female = 0;
    ASSERT_TRUE(GetHerdAverageWeights(wkWeaning, male, female));
    EXPECT_DOUBLE_EQ(male, 533.3333); // (500 + 500 + 600) / 3, to 4 decimals
    EXPECT_DOUBLE_EQ(female, 250.0);
    ASSERT_TRUE(GetHerdAverageWeights(wkYearling, male, female));
    // Only Y2 (male, 1000) and Y1 (female, 700) count for yearling, because L1 and L2 are outside
    // any class.
    EXPECT_DOUBLE_EQ(male, 1000.0);
    EXPECT_DOUBLE_EQ(female, 700.0);
}

TEST_F(WeightRatios, OneAnimalsRatiosAndTheirMessages)
{
    addHerd();
    QString msg;
    // The male average 600 is passed in, so B1 gives 800 / 600 x 100 = 133.3.
    EXPECT_TRUE(CalculateWeightRatio("B1", wkWeaning, msg, 600, 250));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_DOUBLE_EQ(ratio("B1", "WeaningWeightRatio").toDouble(), 133.3);

    // D1 has no weaning weight: the call still returns true, gives the message, and stores 0.
    EXPECT_TRUE(CalculateWeightRatio("d1", wkWeaning, msg, 600, 250)); // keys found without case
    EXPECT_EQ(msg, NoWeaning);
    EXPECT_DOUBLE_EQ(ratio("D1", "WeaningWeightRatio").toDouble(), 0.0); // 0, not empty

    EXPECT_FALSE(CalculateWeightRatio("X9", wkWeaning, msg, 600, 250));
    EXPECT_EQ(msg, QStringLiteral("Cannot locate the given animal."));

    // C1's weaning weight 250 over its dam's most recent weight 500 gives 50.
    EXPECT_TRUE(CalculateCowCalfRatio("C1", "D1", wkWeaning, msg));
    EXPECT_TRUE(msg.isEmpty());
    EXPECT_DOUBLE_EQ(ratio("C1", "CcWeaningWeightRatio").toDouble(), 50.0);

    struct Case {
        const char* tag;
        const char* animal;
        const char* dam;
        int kind;
        bool result;
        QString msg;
    } cases[] = {
        {"no dam", "M1", "-1", wkWeaning, true, NoDam},
        {"empty dam", "M1", "", wkYearling, true, NoDam},
        {"dam not in the herd", "C1", "Z9", wkWeaning, false, QStringLiteral("Cannot locate the mother.")},
        {"dam without a most recent weight", "D1", "C1", wkWeaning, true,
         QStringLiteral("There is no \"Most Recent Weight\" for the mother.")},
        {"calf not in the herd", "Z8", "D1", wkWeaning, false, QStringLiteral("Cannot locate the given animal.")},
        {"calf without a yearling weight", "C1", "D1", wkYearling, true, NoYearling},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_EQ(CalculateCowCalfRatio(c.animal, c.dam, c.kind, msg), c.result);
        EXPECT_EQ(msg, c.msg);
    }
    EXPECT_FALSE(ratio("C1", "CcYearlingWeightRatio").isValid()); // left as it was
}

// Keys are matched without case, the letters A-Z alone folded: a key with letters finds its
// animal in any spelling and never another animal whose key sorts between its spellings.
TEST_F(WeightRatios, AKeyFindsItsAnimalInAnySpellingAndNoOther)
{
    addAnimal("Ab7", "D", {{"Sex", "F"}, {"Most Recent Weight", 500.0}});
    addAnimal("AC7", "E", {{"Sex", "F"}, {"Most Recent Weight", 400.0}}); // between "AB7" and "ab7"
    addAnimal("B", "F", {{"Sex", "F"}, {"Most Recent Weight", 250.0}});   // between them too
    addAnimal("Äb7", "G", {{"Sex", "F"}, {"Most Recent Weight", 200.0}}); // Ä is not folded
    addAnimal("C1", "C", {{"Sex", "F"}, {"Weaning Weight", 250.0}});
    struct Case {
        const char* dam;
        bool found;
        double ratio;
    } cases[] = {
        {"Ab7", true, 50.0}, {"aB7", true, 50.0}, {"AB7", true, 50.0},  {"ab7", true, 50.0}, {"ac7", true, 62.5},
        {"b", true, 100.0},  {"äB7", false, 0},   {"Äb7", true, 125.0}, {"ab8", false, 0},   {"0007", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dam);
        QString msg;
        EXPECT_EQ(CalculateCowCalfRatio("c1", QString::fromUtf8(c.dam), wkWeaning, msg), c.found);
        EXPECT_EQ(msg, c.found ? QString() : QStringLiteral("Cannot locate the mother."));
        if (c.found) {
            EXPECT_DOUBLE_EQ(ratio("C1", "CcWeaningWeightRatio").toDouble(), c.ratio);
        }
    }
}

TEST_F(WeightRatios, ADamWeighingZeroStoresNoRatio)
{
    // A zero dam weight cannot be divided by: the call fails with a message and the earlier stored
    // 47.5 is kept.
    addAnimal("D0", "D", {{"Sex", "F"}, {"Most Recent Weight", 0.0}});
    addAnimal("C0", "C", {{"Sex", "F"}, {"Weaning Weight", 250.0}, {"Dam ID", "D0"}, {"CcWeaningWeightRatio", 47.5}});
    QString msg;
    EXPECT_FALSE(CalculateCowCalfRatio("C0", "D0", wkWeaning, msg));
    EXPECT_EQ(msg, QStringLiteral("Cannot set the Cow/Calf Weaning Weight Ratio field for the given animal"));
    EXPECT_DOUBLE_EQ(ratio("C0", "CcWeaningWeightRatio").toDouble(), 47.5);
}

TEST_F(WeightRatios, OneAnimalAfterItsPost)
{
    addHerd();
    // C1 against the female average 250 gives 100. With no yearling weight it stores 0. Its
    // cow/calf weaning ratio is 250 / 500 = 50, and the cow/calf yearling ratio is left unset.
    EXPECT_TRUE(CalculateAnimalWeightRatios("C1", "D1"));
    EXPECT_DOUBLE_EQ(ratio("C1", "WeaningWeightRatio").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(ratio("C1", "YearlingWeightRatio").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(ratio("C1", "CcWeaningWeightRatio").toDouble(), 50.0);
    EXPECT_FALSE(ratio("C1", "CcYearlingWeightRatio").isValid());
    EXPECT_EQ(messages.count(), 0);
}

// The totals a save's ratios come from, kept by the connection, against a count over the herd
// after every kind of write: they must never differ.
TEST_F(WeightRatios, KeptHerdTotalsEqualACountAfterEveryWrite)
{
    addHerd();
    // Compares the four sums in millionths and their counts. Index i / 2 picks the weight kind (0
    // and 1 weaning, 2 and 3 yearling) and i % 2 the class (even M and S, odd F).
    auto expectCounted = [&](const char* step) {
        SCOPED_TRACE(step);
        const HerdWeightTotals kept = KeptHerdWeights(*db);
        const HerdWeightTotals counted = CountHerdWeights(*db);
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(kept.millionths[i], counted.millionths[i]) << "sum " << i;
            EXPECT_EQ(kept.count[i], counted.count[i]) << "sum " << i;
        }
    };
    expectCounted("first count");
    const struct {
        const char* tag;
        const char* sql;
    } writes[] = {
        {"a new male with both weights",
         "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Weaning Weight\", \"Yearling Weight\") "
         "VALUES ('N1', 'N', 'M', 512.35, 1004.1)"},
        {"a weight changed", "UPDATE \"LivestockData\" SET \"Weaning Weight\" = 498.7 WHERE \"Animal ID\" = 'M1'"},
        {"a weight cleared", "UPDATE \"LivestockData\" SET \"Weaning Weight\" = NULL WHERE \"Animal ID\" = 'S1'"},
        {"a bull become a cow", "UPDATE \"LivestockData\" SET \"Sex\" = 'F' WHERE \"Animal ID\" = 'B1'"},
        {"a sex in lower case leaves its class",
         "UPDATE \"LivestockData\" SET \"Sex\" = 'm' WHERE \"Animal ID\" = 'M1'"},
        {"another field only", "UPDATE \"LivestockData\" SET \"Tag No\" = 'X' WHERE \"Animal ID\" = 'C1'"},
        {"an animal deleted", "DELETE FROM \"LivestockData\" WHERE \"Animal ID\" = 'N1'"},
    };
    for (const auto& w : writes) {
        db->execute(QString::fromLatin1(w.sql));
        expectCounted(w.tag);
    }

    {
        // The kept totals must follow the uncommitted update inside the transaction and the
        // restored values after the rollback.
        Transaction undone(*db);
        db->execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Weaning Weight\" = 1.5"));
        expectCounted("inside a transaction");
        undone.rollback();
    }
    expectCounted("the transaction rolled back");

    {
        // Another connection on the same store: its writes pass the triggers by.
        Session other;
        Database& same = other.addDatabase(QStringLiteral("Other"), herdFolder);
        same.open();
        same.execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Yearling Weight\" = 700 WHERE \"Sex\" = 'F'"));
        same.close();
    }
    expectCounted("another connection wrote");

    // Dropping and recreating the table, then adding one steer, must leave the kept totals equal
    // to the new table's count.
    db->dropTable(QStringLiteral("LivestockData.DB"));
    db->createTable(livestockDataDef());
    addAnimal("R1", "R", {{"Sex", "S"}, {"Weaning Weight", 450.0}});
    expectCounted("the table made anew");

    db->execute(QStringLiteral("DELETE FROM \"LivestockData\""));
    expectCounted("every animal deleted");
}

// The herd's count turns each weight as stored into millionths the way the triggers do,
// whatever is stored: repeated weights, whole numbers, texts (a number, a number with letters
// after it, none at all, an empty one), a blob; sexes in another case, with a space, missing
// or a blob belong to no class.
TEST_F(WeightRatios, TheCountIsEveryWeightInMillionthsAsTheEngineTurnsIt)
{
    addHerd();
    // Weights stored as reals, integers, numeric and non-numeric text, an empty text, blobs and
    // NULL, with sexes in odd forms, so the count must turn each stored value the same way the
    // engine does.
    db->execute(QStringLiteral(
        "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Sex\", \"Weaning Weight\", \"Yearling Weight\") VALUES "
        "('T1', 'F', 512.35, '1004.1'), ('T2', 'F', 512.35, 900), ('T3', 'M', '12.5kg', 'abc'), ('T4', 'S', '', "
        "x'3132'), ('T5', 'B', 0.0000004, 0.0000005), ('T6', 'f', 700, 700), ('T7', 'F ', 700, 700), "
        "('T8', NULL, 700, 700), ('T9', x'46', 700, 700), ('T10', 'M', -3.25, NULL), ('T11', 'F', NULL, 1e15)"));
    double expected[4];
    qint64 expectedCount[4];
    for (int i = 0; i < 4; ++i) {
        const QString weight =
            i / 2 == 0 ? QStringLiteral("\"Weaning Weight\"") : QStringLiteral("\"Yearling Weight\"");
        const QString sexClass = i % 2 == 1 ? QStringLiteral("\"Sex\" = 'F'") : QStringLiteral("\"Sex\" IN ('M', 'S')");
        // The expected values use the same SQL expression: each weight times a million, rounded
        // and cast to an integer, then TOTAL over the class. COUNT counts only non-null weights.
        expected[i] = db->scalar(QStringLiteral("SELECT TOTAL(CAST(round(%1 * 1000000) AS INTEGER)) FROM "
                                                "\"LivestockData\" WHERE %2")
                                     .arg(weight, sexClass))
                          .toDouble();
        expectedCount[i] =
            db->scalar(QStringLiteral("SELECT COUNT(%1) FROM \"LivestockData\" WHERE %2").arg(weight, sexClass))
                .toLongLong();
    }
    const HerdWeightTotals counted = CountHerdWeights(*db);
    const HerdWeightTotals kept = KeptHerdWeights(*db);
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(counted.millionths[i], expected[i]) << "sum " << i;
        EXPECT_EQ(counted.count[i], expectedCount[i]) << "sum " << i;
        EXPECT_EQ(kept.millionths[i], expected[i]) << "sum " << i;
        EXPECT_EQ(kept.count[i], expectedCount[i]) << "sum " << i;
    }
}

TEST_F(WeightRatios, TheHerdRunWritesEveryRatioAndTheLog)
{
    addHerd();
    Table livestock("VRK_Livestock", "LivestockData.DB");
    // The table sits on the Tag No index at M1, and the queued true answers the closing question,
    // so the log is opened in the viewer.
    livestock.setIndexName("SI_TagNo");
    livestock.open();
    ASSERT_TRUE(livestock.locate("Animal ID", "M1"));
    messages.queueAnswer(true);

    EXPECT_TRUE(CalculateWeightRatios(&livestock));

    // B1 gives 800 / 500 x 100 = 160. M1 and C1 sit on their class averages, so they give 100, and
    // C1's cow/calf ratio is 250 / 500 = 50. D1 has no weaning weight, so it gets 0, and every
    // yearling ratio is 0.
    EXPECT_DOUBLE_EQ(ratio("B1", "WeaningWeightRatio").toDouble(), 160.0);
    EXPECT_DOUBLE_EQ(ratio("M1", "WeaningWeightRatio").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(ratio("C1", "WeaningWeightRatio").toDouble(), 100.0);
    EXPECT_DOUBLE_EQ(ratio("C1", "CcWeaningWeightRatio").toDouble(), 50.0);
    EXPECT_DOUBLE_EQ(ratio("D1", "WeaningWeightRatio").toDouble(), 0.0);
    EXPECT_DOUBLE_EQ(ratio("D1", "YearlingWeightRatio").toDouble(), 0.0);
    // M1's dam is "-1", so no cow/calf ratio is written for it.
    EXPECT_FALSE(ratio("M1", "CcWeaningWeightRatio").isValid());

    const QStringList log = logLines("WeightRatiosMessages.txt");
    ASSERT_GE(log.size(), 6);
    EXPECT_EQ(log[0], QStringLiteral("Calculations performed:  Weight Ratios"));
    EXPECT_EQ(log[1], QStringLiteral("Database:                    Test Herd"));
    EXPECT_EQ(log[4], QStringLiteral("Below are the results of the \"Calculate All Weight Ratios\" function: "));
    QStringList expected = formulas("500.0", "250.0", "0.0", "0.0");
    // Animals appear in Tag No order, B, C, D, M, S. C1 has a dam, so it has no no-dam messages,
    // and its cow/calf weaning ratio succeeds without a message.
    expected << animalLines("B", {{1, NoYearling}, {2, NoDam}, {3, NoDam}})
             << animalLines("C", {{1, NoYearling}, {3, NoYearling}})
             << animalLines("D", {{0, NoWeaning}, {1, NoYearling}, {2, NoDam}, {3, NoDam}})
             << animalLines("M", {{1, NoYearling}, {2, NoDam}, {3, NoDam}})
             << animalLines("S", {{1, NoYearling}, {2, NoDam}, {3, NoDam}}) << QString()
             << QStringLiteral("Successfully calculated the weight ratios for all animals in the current database.");
    EXPECT_EQ(log.mid(6), expected);

    EXPECT_EQ(messages.texts(Platform::MessageKind::Question),
              QStringList{"Successfully calculated the weight ratios for all animals in the current database.\r\n\r\n"
                          "Do you want to view the results log?"});
    EXPECT_EQ(viewer.opened(), QStringList{QDir(herdFolder).filePath("WeightRatiosMessages.txt")});
    // The run opens one progress window and closes it at the end.
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
    EXPECT_FALSE(Platform::progressState().open);
    // The animals table was refreshed and still stands on its animal.
    EXPECT_EQ(livestock.fieldByName("Animal ID").asString(), QStringLiteral("M1"));
    EXPECT_DOUBLE_EQ(livestock.fieldByName("WeaningWeightRatio").asFloat(), 100.0);
}

TEST_F(WeightRatios, AFailingAnimalTurnsTheQuestionIntoAWarningAndTheRunGoesOn)
{
    addHerd();
    // The trigger refuses any update of the cow/calf weaning ratio, so C1, the only animal with a
    // dam, fails that step.
    db->execute("CREATE TRIGGER refuse BEFORE UPDATE OF \"CcWeaningWeightRatio\" ON \"LivestockData\" "
                "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(CalculateWeightRatios());
    const QStringList log = logLines("WeightRatiosMessages.txt");
    EXPECT_TRUE(log.contains("     Cannot set the Cow/Calf Weaning Weight Ratio field for the given animal"));
    EXPECT_FALSE(log.contains("Successfully calculated the weight ratios for all animals in the current database."));
    EXPECT_DOUBLE_EQ(ratio("S1", "WeaningWeightRatio").toDouble(), 100.0); // later animals still written
    EXPECT_EQ(messages.texts(Platform::MessageKind::Question),
              QStringList{"Warning: the calculations were not successfull for all animals.\r\n\r\n"
                          "Do you want to view the results log?"});
    EXPECT_TRUE(viewer.opened().isEmpty());
}

TEST_F(WeightRatios, AHerdWithoutWeightsHasNothingToCalculate)
{
    addAnimal("A1", "1", {{"Sex", "M"}});
    addAnimal("A2", "2", {{"Sex", "F"}});
    addAnimal("A3", "3", {{"Sex", "S"}});
    // With weights missing everywhere, the run stops after the formulas with the nothing line,
    // shows it as information, opens no progress window and writes no ratio.
    EXPECT_TRUE(CalculateWeightRatios());
    const QString nothing = QStringLiteral("The weaning and yearling weight averages are zero.  Nothing to calculate.");
    const QStringList log = logLines("WeightRatiosMessages.txt");
    QStringList expected = formulas("0.0", "0.0", "0.0", "0.0");
    expected << nothing;
    EXPECT_EQ(log.mid(6), expected);
    EXPECT_EQ(messages.texts(Platform::MessageKind::Information), QStringList{nothing});
    EXPECT_EQ(Platform::progressState().windowsCreated, 0);
    EXPECT_FALSE(ratio("A1", "WeaningWeightRatio").isValid());
}

TEST_F(WeightRatios, AnEmptyHerdDoesNothing)
{
    // With no animals at all, no log file is written and no message is shown.
    EXPECT_TRUE(CalculateWeightRatios());
    EXPECT_FALSE(QFile::exists(QDir(herdFolder).filePath("WeightRatiosMessages.txt")));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(WeightRatios, AFailedRunIsReported)
{
    addHerd();
    db->dropTable("LivestockData.DB");
    // With the table gone, the run fails with advice to optimize the database, and the progress
    // window is left closed.
    EXPECT_FALSE(CalculateWeightRatios());
    EXPECT_EQ(errors(),
              QStringList{"Error: cannot calculate the Weight Ratios for all animals.\r\n"
                          "Please exit the program then re-open the program, run Optimize Current Database (under the "
                          "utilities menu), and try the calculation again."});
    EXPECT_FALSE(Platform::progressState().open);
}
