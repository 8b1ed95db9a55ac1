/*
 * Tests the maternal score. CalculateMaternalScore sums four score fields of a livestock row that
 * is being edited and writes the total to "Maternal Score". GetScoreRange and LoadScoreRanges set
 * gauge ranges from four pick-list tables, and ShowMaternalScore puts a row's values into those
 * gauges, clamped to each range. The fixture creates the livestock table and the four lists.
 * addScores fills a list with keys "K<n>" scored n, and openAnimals opens the livestock table the
 * calculations read.
 */
#include "tests/calculations/gain/HerdFixture.h"

#include "calculations/pPerformance.h"

#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

using namespace herdtest;

namespace {

class MaternalScore : public Herd {
protected:
    void createTables() override
    {
        db->createTable(livestockDataDef());
        for (const char* list :
             {"CalvingEaseList.DB", "CalvingPeriodList.DB", "CalfBirthConditionList.DB", "CowProblemsList.DB"})
            db->createTable(scoreListDef(QString::fromLatin1(list)));
    }
    void addScores(const QString& list, std::initializer_list<int> scores)
    {
        // The list name arrives quoted for the SQL. mid(1, size - 2) strips the quotes to look up
        // the table definition, whose first field is the key column filled with "K" plus the
        // score.
        for (int s : scores)
            db->execute(QStringLiteral("INSERT INTO %1 (%2, \"Score\") VALUES (?, ?)")
                            .arg(list, quoteIdentifier(db->tableDef(list.mid(1, list.size() - 2)).fields[0].name)),
                        {QStringLiteral("K%1").arg(s), s});
    }
    void openAnimals(Table& t)
    {
        t.setDatabaseName(QStringLiteral("VRK_Livestock"));
        t.setTableName(QStringLiteral("LivestockData.DB"));
        t.open();
    }
};

} // namespace

// Empty scores count as 0 (2 + 1 + 0 + 0 = 3), and a negative list score subtracts (1 + 1 + 1 - 2
// = 1).
TEST_F(MaternalScore, SumsTheFourScoresOfTheRowBeingEdited)
{
    struct Case {
        const char* tag;
        QVariant ease, period, condition, problems;
        int expected;
    } cases[] = {
        {"2 + 1 + empty + 0", 2, 1, QVariant(), 0, 3},
        {"all empty", QVariant(), QVariant(), QVariant(), QVariant(), 0},
        {"5 + 3 + 3 + 6", 5, 3, 3, 6, 17},
        {"a negative list score", 1, 1, 1, -2, 1},
    };
    addAnimal("A1", "1");
    Table t;
    openAnimals(t);
    // One row is edited, scored and posted for every case, and each case overwrites all four
    // inputs, so no value carries over.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        t.edit();
        t.setValue("Calving Ease", c.ease);
        t.setValue("Calving Period", c.period);
        t.setValue("Calf Birth Condition", c.condition);
        t.setValue("Cow Problems", c.problems);
        // The score must already be in the row before post, so the calculation works on the edit
        // buffer.
        ASSERT_TRUE(CalculateMaternalScore(&t));
        EXPECT_EQ(t.fieldByName("Maternal Score").asInt(), c.expected);
        t.post();
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(MaternalScore, LeavesRowsAloneThatAreNotBeingEditedOrHaveNoKey)
{
    addAnimal("A1", "1", {{"Calving Ease", 2}, {"Maternal Score", 9}});
    Table t;
    openAnimals(t);
    // When the table is only browsing, the call returns true and the stored 9 is not recalculated.
    // A null table also returns true.
    EXPECT_TRUE(CalculateMaternalScore(&t)); // browsing
    EXPECT_EQ(t.fieldByName("Maternal Score").asInt(), 9);
    EXPECT_TRUE(CalculateMaternalScore(nullptr));

    // An appended row with no "Animal ID" is skipped: the call returns true and leaves the score
    // null. cancel discards the row.
    t.append(); // a new row without "Animal ID"
    t.setValue("Calving Ease", 4);
    EXPECT_TRUE(CalculateMaternalScore(&t));
    EXPECT_TRUE(t.fieldByName("Maternal Score").isNull());
    t.cancel();
}

TEST_F(MaternalScore, AFailureIsReportedAndKeepsTheRecordInEdit)
{
    db->dropTable("LivestockData.DB");
    db->createTable(livestockDataDef(false)); // no "Cow Problems": the sum cannot be taken
    addAnimal("A1", "1");
    Table t;
    openAnimals(t);
    t.edit();
    t.setValue("Calving Ease", 3);
    // On failure the call returns false, reports the error, keeps the record in Edit and keeps the
    // typed value, so the user can correct and retry.
    EXPECT_FALSE(CalculateMaternalScore(&t));
    EXPECT_EQ(errors(), QStringList{"Error: cannot calculate the maternal score."});
    EXPECT_EQ(t.state(), DataSet::State::Edit);
    EXPECT_EQ(t.fieldByName("Calving Ease").asInt(), 3); // what the user typed is still there
}

TEST_F(MaternalScore, ScoreRangesFollowThePickLists)
{
    addScores("\"CalvingEaseList\"", {1, 2, 3, 4, 5});
    addScores("\"CalvingPeriodList\"", {1, 2, 3});
    addScores("\"CalfBirthConditionList\"", {1, 3});
    addScores("\"CowProblemsList\"", {0, 6});

    Platform::TableStore::Query q;
    // Starting both outputs at -5 shows that they are written on success and reset to 0 when the
    // list table is missing.
    int low = -5, high = -5;
    EXPECT_TRUE(GetScoreRange(q, "CalvingEaseList.DB", low, high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 5);
    EXPECT_FALSE(GetScoreRange(q, "NoSuchList.DB", low, high));
    EXPECT_EQ(low, 0);
    EXPECT_EQ(high, 0);

    // The gauges start with ranges different from the lists (maternal 3 to 16) to show that
    // LoadScoreRanges overwrites them.
    TScoreGauge ease(1, 5), period(1, 3), condition(1, 3), problems(0, 6), maternal(3, 16);
    const TMaternalScoreBars<TScoreGauge> bars{&ease, &period, &condition, &problems, &maternal};
    LoadScoreRanges(bars);
    EXPECT_EQ(std::make_pair(ease.minimum(), ease.maximum()), std::make_pair(1, 5));
    EXPECT_EQ(std::make_pair(period.minimum(), period.maximum()), std::make_pair(1, 3));
    EXPECT_EQ(std::make_pair(condition.minimum(), condition.maximum()), std::make_pair(1, 3));
    EXPECT_EQ(std::make_pair(problems.minimum(), problems.maximum()), std::make_pair(0, 6));
    // The maternal bar runs from 0 to the sum of the four maxima, 5 + 3 + 3 + 6 = 17, not from the
    // sum of the minima.
    EXPECT_EQ(std::make_pair(maternal.minimum(), maternal.maximum()), std::make_pair(0, 17));

    // An empty list gives its bar 0 to 0.
    db->emptyTable("CowProblemsList.DB");
    LoadScoreRanges(bars);
    EXPECT_EQ(std::make_pair(problems.minimum(), problems.maximum()), std::make_pair(0, 0));
    // Emptying the problems list gives its bar 0 to 0 and the maternal maximum 5 + 3 + 3 + 0 = 11.
    EXPECT_EQ(std::make_pair(maternal.minimum(), maternal.maximum()), std::make_pair(0, 11));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(MaternalScore, BarsShowTheRowClampedToTheirRanges)
{
    // Calving Period 9, Cow Problems -1 and Maternal Score 20 are all outside their gauge ranges,
    // and Calf Birth Condition is left empty.
    addAnimal("A1", "1", {{"Calving Ease", 2}, {"Calving Period", 9}, {"Cow Problems", -1}, {"Maternal Score", 20}});
    Table t;
    openAnimals(t);
    TScoreGauge ease(1, 5), period(1, 3), condition(1, 3), problems(0, 6), maternal(0, 17);
    ShowMaternalScore(t, TMaternalScoreBars<TScoreGauge>{&ease, &period, &condition, &problems, &maternal});
    EXPECT_EQ(ease.value(), 2);
    EXPECT_EQ(period.value(), 3);    // 9 beyond the end
    EXPECT_EQ(condition.value(), 1); // empty reads 0, below the start
    EXPECT_EQ(problems.value(), 0);
    EXPECT_EQ(maternal.value(), 17); // a full bar
    EXPECT_EQ(messages.count(), 0);

    // A Table never opened makes the show step report an error instead of reading fields.
    Table closed;
    ShowMaternalScore(closed, TMaternalScoreBars<TScoreGauge>{&ease, &period, &condition, &problems, &maternal});
    EXPECT_EQ(errors(), QStringList{"Error: cannot update the maternal score graphs."});
}
