/*
 * Checks CalculateEPDRanking, which works out each breed's minimum and maximum EPDs and writes
 * them onto that breed's EPDs rows; the display callback then receives ranking bars. The fixture
 * turns page refresh on and collects every set of bars the callback is given, undoing both in
 * TearDown. Its helpers add an animal of a breed with an optional birth weight EPD and read a
 * stored range back.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pEPDRanking.h"

class EPDRanking : public DetailHerd {
protected:
    void SetUp() override
    {
        DetailHerd::SetUp();
        SuspendPageRefresh = false;
        SetEPDRankingDisplay([this](const TEPDRankingBars& b) { bars.push_back(b); });
    }
    void TearDown() override
    {
        SetEPDRankingDisplay({});
        SuspendPageRefresh = true;
        DetailHerd::TearDown();
    }
    QString withBW(const QString& tag, const QString& breed, std::optional<double> bw)
    {
        const QString id = addAnimal(tag, {{"Breed", breed}});
        // Without a weight no EPD row is made, so the animal takes no part in its breed's range.
        if (bw)
            addRow(*DM_Livestock->tblEPDs, "EPD ID", {{"Birth_Weight_EPD", *bw}, {"Milk_EPD", 1.0}});
        return id;
    }
    QVariant range(const QString& id, const char* field)
    {
        return herd().scalar(QStringLiteral("SELECT \"%1\" FROM \"EPDs\" WHERE \"Animal ID\" = ?").arg(field), {id});
    }
    std::vector<TEPDRankingBars> bars;
};

TEST_F(EPDRanking, EachBreedGetsItsOwnRangeAndTheBarsFollow)
{
    const QString a = withBW("A", "Angus", 1.5);
    const QString b = withBW("B", "Angus", -0.5);
    withBW("C", "Angus", std::nullopt);
    const QString h = withBW("H", "Hereford", 3.256);
    const QString none = withBW("N", "", 7);
    // N's breed is set to NULL rather than left empty, so it belongs to no breed and gets no
    // range.
    herd().execute("UPDATE \"LivestockData\" SET \"Breed\" = NULL WHERE \"Animal ID\" = ?", {none});
    animals().locate("Animal ID", a);
    CalculateEPDRanking();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();

    for (const QString& id : {a, b}) {
        EXPECT_DOUBLE_EQ(range(id, "Min_BW_EPD").toDouble(), -0.5);
        EXPECT_DOUBLE_EQ(range(id, "Max_BW_EPD").toDouble(), 1.5);
        EXPECT_DOUBLE_EQ(range(id, "Max_Milk_EPD").toDouble(), 1);
        EXPECT_DOUBLE_EQ(range(id, "Min_YW_EPD").toDouble(), 0); // no yearling EPD in the breed
    }
    // A breed with one value has an equal minimum and maximum, rounded to two decimals: 3.256
    // gives 3.26.
    EXPECT_DOUBLE_EQ(range(h, "Min_BW_EPD").toDouble(), 3.26);
    EXPECT_DOUBLE_EQ(range(h, "Max_BW_EPD").toDouble(), 3.26);
    EXPECT_TRUE(range(none, "Min_BW_EPD").isNull());

    // The bars are computed from the EPDs table's current row, A's, located before the run.
    const TEPDRankingBars current = EPDRankingBars(*DM_Livestock->tblEPDs);
    EXPECT_EQ(current[0], (TEPDRankingBar{-50, 150, 150}));
    EXPECT_EQ(current[3], (TEPDRankingBar{0, 100, 0})); // no yearling EPD on the row
    ASSERT_FALSE(bars.empty());
}

TEST_F(EPDRanking, NoBreedsChangesNothing)
{
    const QString id = withBW("A", "", 1);
    herd().execute("UPDATE \"LivestockData\" SET \"Breed\" = NULL");
    CalculateEPDRanking();
    // With no breeds, no range is written and no error is shown.
    EXPECT_TRUE(range(id, "Max_BW_EPD").isNull());
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(EPDRanking, ABreedNameWithQuotesIsAValueNotSql)
{
    // The breed name holds both kinds of quote and a comment marker; the test passes only if it is
    // bound as a value.
    const QString odd = withBW("A", "Red \"Angus\" ' --", 2);
    const QString other = withBW("B", "Angus", 1);
    CalculateEPDRanking();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_DOUBLE_EQ(range(odd, "Max_BW_EPD").toDouble(), 2);
    EXPECT_DOUBLE_EQ(range(other, "Max_BW_EPD").toDouble(), 1);
}

TEST_F(EPDRanking, ARunThatFailsIsTold)
{
    const QString id = withBW("A", "Angus", 1.5);
    // The herd's breeds cannot be read: the command the user started says it did not run.
    herd().execute("ALTER TABLE \"LivestockData\" RENAME COLUMN \"Breed\" TO \"Race\"");
    CalculateEPDRanking();
    ASSERT_EQ(m_messages.errors().size(), 1) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        QStringLiteral("Error: cannot calculate the EPD Ranking.\r\n\r\nException Message: ")))
        << m_messages.errors().first().toStdString();
    EXPECT_TRUE(range(id, "Max_BW_EPD").isNull());
}
