/*
 * Tests weighings on the herd fixture: days counted from birth, and how posting and deleting a
 * weighing keep the animal's most recent weight and average daily gain right. They also cover a
 * store refusal of the weight write, which must reach the user once and the error log once. The
 * last tests cover the refusal of a weight with no date and the correction of missing weight
 * units.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "database/ScreenHooks.h"
#include "database/pDetailRules.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/Exception.h"

#include <QDate>
#include <QFile>

using Weighings = DetailHerd;

// Days are counted from the birth date. Any date before birth gives -1, even two days before as
// here, and an invalid birth date gives a result that tests false.
TEST(WeighingDays, FromBirth)
{
    const QDate birth(2024, 3, 10);
    EXPECT_EQ(WeighingDaysFromBirth(birth, birth), 0);
    EXPECT_EQ(WeighingDaysFromBirth(birth, QDate(2024, 3, 20)), 10);
    EXPECT_EQ(WeighingDaysFromBirth(birth, QDate(2024, 3, 8)), -1);
    EXPECT_FALSE(WeighingDaysFromBirth(QDate(), birth));
}

TEST_F(Weighings, PostAndDeleteKeepGainAndMostRecentWeightRight)
{
    const QString id = addAnimal("Calf", {{"Date of Birth", QDate(2024, 1, 1)}, {"Birth Weight", 80}});
    ts::Table& weighings = *DM_Livestock->tblRateOfGain;
    addRow(weighings, "Rate Of Gain ID", {{"Date_Weighed", QDate(2024, 1, 11)}, {"Weight", 100}});
    // Weighed on January 11, ten days after the January 1 birth, in the default lbs units.
    EXPECT_EQ(weighings.fieldByName("Days_From_Birth").asInt(), 10);
    EXPECT_EQ(weighings.fieldByName("Weight_Units").asString(), "lbs");
    addRow(weighings, "Rate Of Gain ID", {{"Date_Weighed", QDate(2024, 1, 21)}, {"Weight", 130}});
    EXPECT_DOUBLE_EQ(stored(id, "Most Recent Weight").toDouble(), 130);
    EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 2.5); // (130 - 80) / 20

    // Deleting the later weighing makes the January 11 one the latest again.
    ASSERT_TRUE(weighings.locate("Weight", 130));
    weighings.deleteRecord();
    EXPECT_DOUBLE_EQ(stored(id, "Most Recent Weight").toDouble(), 100);
    EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 2); // (100 - 80) / 10
}

TEST_F(Weighings, AMostRecentWeightThatFailsIsLoggedOnceWhereItIsShown)
{
    const QString id = addAnimal("Calf", {{"Date of Birth", QDate(2024, 1, 1)}, {"Birth Weight", 80}});
    ts::Table& weighings = *DM_Livestock->tblRateOfGain;
    addRow(weighings, "Rate Of Gain ID", {{"Date_Weighed", QDate(2024, 1, 11)}, {"Weight", 100}});
    // The store refuses the first write of the weight (the animal's own rule and the weighing's
    // rule each make one); a refusal that fails the statement keeps the count it took.
    herd().execute("CREATE TABLE \"Refusals\" (\"Left\" INTEGER)");
    herd().execute("INSERT INTO \"Refusals\" VALUES (1)");
    herd().execute("CREATE TRIGGER refuse BEFORE UPDATE OF \"Most Recent Weight\" ON \"LivestockData\" "
                   "WHEN (SELECT \"Left\" FROM \"Refusals\") > 0 BEGIN "
                   "UPDATE \"Refusals\" SET \"Left\" = \"Left\" - 1; SELECT RAISE(FAIL, 'Disk full.'); END");
    // The log is removed first, so the line count below covers this delete only.
    QFile::remove(Platform::errorLogFileName());
    weighings.deleteRecord();
    const QString reason = "Cannot run a statement (table \"LivestockData.DB\"): Disk full. "
                           "[UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?]";
    // The user sees one error: what failed, then the store's reason.
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot update the most recent weight for the current animal."
                                               "\r\n\r\nException Message: "
                                               + reason});
    QFile log(Platform::errorLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(log.readAll()).split("\r\n", Qt::SkipEmptyParts);
    // The failure is logged once, as a header line with the error followed by the indented
    // exception message.
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].contains("  Error: cannot update the most recent weight for the current animal.  ["))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], "     Exception Message: " + reason);
    // The weighing's own rule wrote the weight the refused write would have.
    EXPECT_DOUBLE_EQ(stored(id, "Most Recent Weight").toDouble(), 80);
    m_messages.clear();
}

// A weight with no date is refused with an information message and kept for editing. A row holding
// only a comment posts without complaint, but nothing is stored.
TEST_F(Weighings, AWeightWithNothingToDateItIsRefusedAndAnEmptyRowRemoved)
{
    addAnimal("Calf", {{"Date of Birth", QDate(2024, 1, 1)}});
    ts::Table& weighings = *DM_Livestock->tblRateOfGain;
    weighings.open();
    weighings.append();
    weighings.fieldByName("Weight").setValue(300);
    EXPECT_THROW(weighings.post(), ts::Abort);
    EXPECT_TRUE(weighings.isEditing());
    EXPECT_FALSE(m_messages.texts(Platform::MessageKind::Information).isEmpty());
    weighings.cancel();

    weighings.append();
    weighings.fieldByName("Comments").setValue("nothing else");
    weighings.post();
    EXPECT_EQ(count("RateOfGain"), 0);
}

TEST_F(Weighings, MissingUnitsAreCorrectedInTheStoredRowAndTheWeighing)
{
    const QString id = addAnimal("Calf", {{"Date of Birth", QDate(2024, 1, 1)}});
    // Straight in the store, every animal's gain units are set empty and its birth weight units
    // set to kg.
    herd().execute("UPDATE \"LivestockData\" SET \"Avg Daily Gain Wt Units\" = NULL, \"Birth Weight Units\" = 'kg'");
    // Reloads the animal so its dataset holds the values just written.
    animals().refresh();
    ts::Table& weighings = *DM_Livestock->tblRateOfGain;
    addRow(weighings, "Rate Of Gain ID", {{"Date_Weighed", QDate(2024, 2, 1)}, {"Weight", 60}});
    // The weighing takes the birth weight's kg, and the missing gain units become kg both in the
    // store and in the open animal row.
    EXPECT_EQ(weighings.fieldByName("Weight_Units").asString(), "kg");
    EXPECT_EQ(stored(id, "Avg Daily Gain Wt Units").toString(), "kg");
    EXPECT_EQ(animals().fieldByName("Avg Daily Gain Wt Units").asString(), "kg");
    // A later save of the animal keeps the correction.
    animals().edit();
    animals().fieldByName("Name").setValue("Bess");
    animals().post();
    EXPECT_EQ(stored(id, "Avg Daily Gain Wt Units").toString(), "kg");
}
