// Deleting animals with their detail rows, and the questions the screens and
// calculations ask of the herd: ancestors, choice lists, whether there are animals.

#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "database/pCommonDB.h"

namespace {

// Every detail table with the field that holds its own key.
const char* const kDetailTables[][2] = {
    {"TestRecords", "Test Record ID"},
    {"MedicalRecords", "Medical Record ID"},
    {"FeedRecords", "Feed ID"},
    {"Expenses", "Expense ID"},
    {"Pictures", "Picture ID"},
    {"RateOfGain", "Rate Of Gain ID"},
    {"BreedingData", "BreedingDataID"},
    {"Measurements", "Measurement ID"},
    {"EPDs", "EPD ID"},
    {"AnimalsPastured", "Animals Pastured ID"},
    {"CarcassRecords", "Carcass ID"},
};

} // namespace

class AnimalDelete : public AnimalHerd {
protected:
    void SetUp() override
    {
        AnimalHerd::SetUp();
        if (HasFatalFailure())
            return;
        a = addAnimal("A");
        b = addAnimal("B");
        c = addAnimal("C");
        // Keys count up from 501 across all tables, so the 11 tables times 3 rows take the
        // distinct keys 501 to 533 and no insert repeats a key.
        int n = 500;
        for (const auto& table : kDetailTables)
            for (const QString& animal : {a, a, b}) {
                // The key is the herd prefix followed by the number padded to 11 digits, e.g. 501
                // becomes "00000000501".
                const QString key = prefix() + QString::number(++n).rightJustified(11, '0');
                herd().execute(
                    QStringLiteral("INSERT INTO \"%1\" (\"%2\", \"Animal ID\") VALUES (?, ?)").arg(table[0], table[1]),
                    {key, animal});
            }
        // The three comparisons form a ring (A with B, C with A, B with C), so each animal appears
        // in exactly two of them.
        const QStringList comparisons[] = {{"1", a, b}, {"2", c, a}, {"3", b, c}};
        for (const QStringList& row : comparisons)
            herd().execute(
                "INSERT INTO \"EPDComparisons\" (\"Comp_EPD_ID\", \"Animal_ID1\", \"Animal_ID2\") VALUES (?, ?, ?)",
                {row[0], row[1], row[2]});
    }

    // Counts the animal's rows in every detail table plus the comparisons naming it on either
    // side. After setup A has 11 * 2 + 2 = 24, B has 11 + 2 = 13 and C has 0 + 2 = 2.
    qint64 detailRows(const QString& animal)
    {
        qint64 n = 0;
        for (const auto& table : kDetailTables)
            n += count(table[0], "\"Animal ID\" = ?", {animal});
        return n + count("EPDComparisons", "\"Animal_ID1\" = ? OR \"Animal_ID2\" = ?", {animal, animal});
    }

    QString a, b, c;
};

TEST_F(AnimalDelete, DeletingAnAnimalRemovesEveryDetailRowOfItAndNothingElse)
{
    // The recorder is registered as the livestock screen so the test can see the collapses and
    // navigator bindings the delete sends.
    ScreenRecorder screens;
    SetLivestockScreen(&screens);
    ASSERT_EQ(detailRows(a), 11 * 2 + 2);
    const qint64 bBefore = detailRows(b);
    const qint64 cBefore = detailRows(c);

    ASSERT_TRUE(animals().locate("Animal ID", a));
    animals().deleteRecord();

    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(detailRows(a), 0);
    EXPECT_EQ(count("LivestockData", "\"Animal ID\" = ?", {a}), 0);
    // Comparisons with A on either side are gone; B's and C's other rows stay.
    EXPECT_EQ(count("EPDComparisons"), 1);
    // B loses only comparison 1 (13 becomes 12) and C loses only comparison 2 (2 becomes 1).
    // Comparison 3 between B and C is the one left.
    EXPECT_EQ(detailRows(b), bBefore - 1);
    EXPECT_EQ(detailRows(c), cBefore - 1);
    EXPECT_EQ(count("LivestockData"), 2);
    EXPECT_EQ(animals().recordCount(), 2);
    EXPECT_EQ(screens.collapses, 1);
    ASSERT_FALSE(screens.navigatorBinds.empty());
    EXPECT_FALSE(screens.navigatorBinds.back());
}

TEST_F(AnimalDelete, AFailureHalfWayLeavesTheAnimalAndAllItsRowsInPlace)
{
    // The last table refuses: every table before it was already emptied in the transaction.
    herd().execute("CREATE TRIGGER keep_carcass BEFORE DELETE ON \"CarcassRecords\" "
                   "BEGIN SELECT RAISE(ABORT, 'locked'); END");
    const qint64 before = detailRows(a);
    ASSERT_TRUE(animals().locate("Animal ID", a));
    m_messages.clear();
    EXPECT_THROW(animals().deleteRecord(), ts::Abort);

    EXPECT_EQ(m_messages.errors(), QStringList({"Error: cannot delete the carcass records for the current animal."}));
    // The rollback brings back the rows that were already removed from the earlier tables, so the
    // count equals the 24 taken before.
    EXPECT_EQ(detailRows(a), before);
    EXPECT_EQ(count("LivestockData", "\"Animal ID\" = ?", {a}), 1);
    EXPECT_EQ(animals().recordCount(), 3);

    // The same for the operation that the move of animals uses, which leaves the animal's row.
    EXPECT_FALSE(DeleteAnimalDetails(herdName(), a));
    EXPECT_EQ(detailRows(a), before);

    herd().execute("DROP TRIGGER keep_carcass");
    EXPECT_TRUE(DeleteAnimalDetails(herd().folder(), a));
    EXPECT_EQ(detailRows(a), 0);
    // The animal's own LivestockData row survives, because this call removes only detail and
    // comparison rows.
    EXPECT_EQ(count("LivestockData", "\"Animal ID\" = ?", {a}), 1);
}

TEST_F(AnimalDelete, KeyWithQuotesIsBoundNotSqlText)
{
    // If this key were spliced into the statement text, the OR '1'='1' part would match every row.
    // Bound as a value it matches no animal, so A keeps its 24 rows and all three comparisons
    // stay.
    const QString hostile = QStringLiteral("x' OR '1'='1");
    EXPECT_TRUE(DeleteAnimalDetails(herdName(), hostile));
    EXPECT_EQ(detailRows(a), 11 * 2 + 2);
    EXPECT_EQ(count("EPDComparisons"), 3);
}

TEST_F(AnimalDelete, AncestorsFollowTheDamOrSireLine)
{
    const QString bull = addAnimal("Bull", {{"Sex", "B"}});
    const QString granddam = addAnimal("GD", {{"Sex", "F"}});
    // Two generations on the dam line (D, then GD) and one on the sire line (Bull, which has no
    // sire), so each case below ends at a known or unknown parent.
    const QString dam = addAnimal("D", {{"Sex", "F"}, {"Dam ID", granddam}});
    const QString calf = addAnimal("K", {{"Dam ID", dam}, {"Sire ID", bull}});

    struct Case {
        const char* tag;
        QString animal;
        int generations;
        bool damLine;
        QString expected;
    };
    // Generations counts steps up the chosen line, and 0 returns the animal itself. Running past
    // the last known parent, or starting from an unknown animal, gives "-1".
    const Case cases[] = {
        {"itself", calf, 0, true, calf},
        {"dam", calf, 1, true, dam},
        {"granddam", calf, 2, true, granddam},
        {"past the known line", calf, 3, true, "-1"},
        {"sire", calf, 1, false, bull},
        {"no sire's sire", calf, 2, false, "-1"},
        {"unknown animal", "000199999999999", 0, true, "-1"},
    };
    for (const Case& k : cases) {
        // Seeded with "?" so that a call which leaves the output unset fails the comparison.
        QString found = "?";
        GetAncestorID(k.animal, k.generations, k.damLine, found);
        EXPECT_EQ(found, k.expected) << k.tag;
    }
}

TEST_F(AnimalDelete, ChoiceListsOfTheLivestockScreen)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    addAnimal("Hidden cow", {{"Sex", "F"}, {"Show In Lists", "N"}});
    addAnimal("Old bull", {{"Sex", "B"}, {"Date of Birth", QDate::currentDate().addYears(-3)}});
    addAnimal("Young bull", {{"Sex", "M"}, {"Date of Birth", QDate::currentDate().addDays(-30)}});
    addAnimal("Undated bull", {{"Sex", "M"}});
    addAnimal("Steer", {{"Sex", "S"}});

    // Collects the Tag No of every row of a query, walking it from first to eof.
    const auto tags = [](ts::DataSet& q) {
        QStringList l;
        for (q.first(); !q.eof(); q.next())
            l << q.fieldByName("Tag No").asString();
        return l;
    };
    ASSERT_TRUE(animals().locate("Animal ID", cow));
    // With the cow current the list is empty: the only other female hides itself through Show In
    // Lists "N".
    ASSERT_TRUE(SetDamLookupList());
    EXPECT_EQ(tags(*DM_Livestock->qryDamLookup), QStringList()) << "the cow itself is left out";
    ASSERT_TRUE(animals().locate("Animal ID", a));
    ASSERT_TRUE(SetDamLookupList());
    EXPECT_EQ(tags(*DM_Livestock->qryDamLookup), QStringList({"Cow"}));

    ASSERT_TRUE(SetSireLookupList(DM_Livestock->qrySireLookup));
    // Old bull (three years old) and Undated bull are listed. Young bull (30 days old) and the
    // steer are not.
    EXPECT_EQ(tags(*DM_Livestock->qrySireLookup), QStringList({"Old bull", "Undated bull"}));

    // The cow gets three breeding rows. The latest due date, 2005-02-01, decides the result, and
    // the row with a NULL due date does not win.
    const QStringList breeding[] = {{"000100000000801", "2004-01-10", "S1", "Early"},
                                    {"000100000000802", "2005-02-01", "S2", "Late"},
                                    {"000100000000803", "", "S3", "Undated"}};
    for (const QStringList& r : breeding)
        herd().execute(
            "INSERT INTO \"BreedingData\" (\"BreedingDataID\", \"Animal ID\", \"DueDate\", \"BredToSireID\", "
            "\"BredToSireTagNo\") VALUES (?, ?, ?, ?, ?)",
            {r[0], cow, r[1].isEmpty() ? QVariant() : QVariant(r[1]), r[2], r[3]});
    QString sireID = "?", sireTag = "?";
    ASSERT_TRUE(SetBredToSireInfo(cow, DM_Livestock->qryBredToSireLookup, sireID, sireTag));
    EXPECT_EQ(sireID, "S2");
    EXPECT_EQ(sireTag, "Late");
    ASSERT_TRUE(SetBredToSireInfo(c, DM_Livestock->qryBredToSireLookup, sireID, sireTag));
    // C has no breeding rows, so both outputs are set to empty strings and the "?" seeds are
    // replaced.
    EXPECT_EQ(sireID, "");
    EXPECT_EQ(sireTag, "");
}

TEST_F(AnimalHerd, EmptyHerdRefusesDetailRowsWithItsMessage)
{
    // This test runs on the plain AnimalHerd fixture, so the herd has no animals yet. The check
    // with false shows no message.
    EXPECT_FALSE(HasAnimalRecords(false));
    EXPECT_EQ(m_messages.count(), 0);
    ts::Table detail(herdName(), "MedicalRecords.DB");
    detail.open();
    // The insert hook runs CheckAnimalRecords, which shows the information message and aborts the
    // append, so the table stays in Browse.
    detail.beforeInsert = [](ts::DataSet& d) { CheckAnimalRecords(d); };
    EXPECT_THROW(detail.append(), ts::Abort);
    EXPECT_EQ(detail.state(), ts::DataSet::State::Browse);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList({"There are no animal records in the database.\r\n"
                           "Please insert the appropriate animal record then try again."}));
    addAnimal("A");
    EXPECT_TRUE(HasAnimalRecords(true));
}
