/*
 * Checks how StoreCalculatedWeight writes a calculated weight into the RateOfGain table. The first
 * call for an animal and step inserts a row under a key from the supplied generator. A later call
 * for the same step edits that row instead, rows not marked as calculated are left alone, and an
 * empty key fails the call. The fixture builds one calf record, hands out keys K1, K2 and so on
 * from a counter it shares across every generator it returns, and reads rows back with plain SQL.
 */
#include "calculations/pAdjustedWeights.h"

#include "calculations/pHerdSql.h"

#include "tests/calculations/gain/HerdFixture.h"

#include <gtest/gtest.h>

namespace {

using herdtest::d;

class CalculatedRows : public herdtest::Herd {
protected:
    recCalcWeights calf(const QString& description)
    {
        recCalcWeights r;
        r.AnimalID = QStringLiteral("A1");
        r.WeightDescription = description;
        r.BirthWeightUnits = QStringLiteral("lbs");
        return r;
    }
    std::function<QString()> keys()
    {
        // The counter is a fixture member, so keys keep rising across calls within a test: an edit
        // that asks for no key leaves the next insert with the following number.
        return [this] { return QStringLiteral("K%1").arg(++keyCounter); };
    }
    int count(const QString& where = QStringLiteral("1"))
    {
        // The default "1" makes the filter match every row.
        return db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"RateOfGain\" WHERE ") + where).toInt();
    }
    QVariant value(const QString& key, const QString& field)
    {
        // The field name is spliced into the SQL text while the key is bound, so callers pass only
        // fixed column names.
        return db->scalar(QStringLiteral("SELECT \"%1\" FROM \"RateOfGain\" WHERE \"Rate Of Gain ID\" = ?").arg(field),
                          {key});
    }
    int keyCounter = 0;
};

} // namespace

TEST_F(CalculatedRows, InsertedThenEditedInPlace)
{
    recCalcWeights r = calf(QStringLiteral("Adj. 205 Day Weight"));
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 22), 545.4, 205, false, keys()), cwDone);
    EXPECT_EQ(value("K1", "Weight").toDouble(), 545.4);
    EXPECT_EQ(value("K1", "Weight_Units").toString(), "lbs");
    EXPECT_EQ(value("K1", "Calculated").toString(), "Y");
    EXPECT_EQ(value("K1", "Days_From_Birth").toInt(), 205);

    // A rerun (description in another case) edits the row; the weaning step keeps the units.
    r.WeightDescription = QStringLiteral("ADJ. 205 DAY WEIGHT");
    r.BirthWeightUnits = QStringLiteral("kg");
    // The row is found despite the case difference: the count stays 1, and K1 carries the new
    // weight and date.
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 23), 575.4, 205, false, keys()), cwDone);
    EXPECT_EQ(count(), 1);
    EXPECT_EQ(value("K1", "Weight").toDouble(), 575.4);
    EXPECT_EQ(value("K1", "Weight_Units").toString(), "lbs");
    EXPECT_EQ(StoredDate(value("K1", "Date_Weighed")), d(2023, 9, 23));

    // The yearling step sets the units also on an edit.
    r.WeightDescription = QStringLiteral("Adj. 365 Day Weight");
    // K2 rather than K3 here shows the edit above took no key from its generator.
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2024, 2, 29), 901, 365, true, keys()), cwDone);
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2024, 2, 29), 902, 365, true, keys()), cwDone);
    EXPECT_EQ(count(), 2);
    EXPECT_EQ(value("K2", "Weight").toDouble(), 902.0);
    EXPECT_EQ(value("K2", "Weight_Units").toString(), "kg");
}

TEST_F(CalculatedRows, WeighingsThatWereNotCalculatedAreNeverOverwritten)
{
    // A real weighing with the same description, and one with no description at all.
    addWeighing("A1", d(2023, 9, 1), 480, QStringLiteral("Adj. 205 Day Weight"), 184);
    addWeighing("A1", d(2023, 9, 2), 500, QVariant(), 185);
    addWeighing("A2", d(2023, 9, 2), 300, QVariant(), 205);

    recCalcWeights r = calf(QStringLiteral("Adj. 205 Day Weight"));
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 22), 545.4, 205, false, keys()), cwDone);
    // No description in the list: the weaning and yearling rows still stay apart.
    r.WeightDescription.clear();
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 22), 545.4, 205, false, keys()), cwDone);
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2024, 2, 29), 901, 365, true, keys()), cwDone);
    ASSERT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 22), 546, 205, false, keys()), cwDone);

    // Three real weighings plus K1, K2 and K3; the last call edited K2 to 546 rather than adding a
    // row.
    EXPECT_EQ(count(), 6);
    EXPECT_EQ(count("\"Calculated\" = 'Y'"), 3);
    EXPECT_EQ(count("\"Weight\" = 480 OR \"Weight\" = 500 OR \"Weight\" = 300"), 3);
    EXPECT_EQ(value("K2", "Weight").toDouble(), 546.0);
}

TEST_F(CalculatedRows, NoKeyNoRow)
{
    recCalcWeights r = calf(QStringLiteral("Adj. 205 Day Weight"));
    // This generator always returns an empty key.
    EXPECT_EQ(StoreCalculatedWeight(*db, r, d(2023, 9, 22), 545.4, 205, false, [] { return QString(); }), cwFailed);
    EXPECT_EQ(r.Message, QStringLiteral("Error: cannot insert the \"Adj. 205 Day Weight\" record."));
    EXPECT_EQ(count(), 0);
}
