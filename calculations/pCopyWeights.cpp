/*
 * Turns an animal's birth, weaning and yearling weights into weighing rows, then recomputes the
 * animal's gain and most recent weight. VitalStatsWeighings builds the rows from plain values and
 * touches no dataset. CopyWeightsToRateOfGain reads those values from the current animal row and
 * checks each row's date against the herd database with RealWeighingOnDateSql. It appends and
 * posts only the rows whose date has no real weighing. The recomputations run only after every row
 * has been posted.
 */
#include "calculations/pCopyWeights.h"

#include "calculations/pAverageDailyGain.h"
#include "calculations/pHerdSql.h"

#include "database/pDetailRules.h"
#include "database/pMostRecentWeights.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Field.h"

using namespace Platform::TableStore;

namespace {

const QString Source = QStringLiteral("pPerformance.CopyWeightsToRateOfGain");

} // namespace

// ?1 is bound to the animal ID and ?2 to the row's date. LIMIT 1 makes the scalar either a single
// 1 or no value, which the loop tests with isValid.
const QString RealWeighingOnDateSql =
    QStringLiteral("SELECT 1 FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                   "AND \"Date_Weighed\" = ?2 AND IFNULL(\"Calculated\", 'N') <> 'Y' LIMIT 1");

namespace {

// A null field gives no value rather than 0, so a weight that was never entered makes no weighing
// row.
std::optional<double> numberOf(const DataSet& ds, const QString& name)
{
    const Field& f = ds.fieldByName(name);
    if (f.isNull())
        return std::nullopt;
    return f.asFloat();
}

} // namespace

QList<TVitalStatsWeighing> VitalStatsWeighings(const QDate& dateOfBirth, const std::optional<double>& birthWeight,
                                               const std::optional<double>& weaningWeight, const QDate& weaningDate,
                                               const std::optional<double>& yearlingWeight)
{
    QList<TVitalStatsWeighing> rows;
    // Every row is dated from the birth date, so without it nothing can be dated.
    if (!dateOfBirth.isValid())
        return rows;
    if (birthWeight)
        rows.append({QStringLiteral("Birth Weight"), dateOfBirth, *birthWeight, 0});
    // A weaning weight without its date is dropped. Days from birth is 0 when DaysFromBirth gives
    // no value.
    if (weaningWeight && weaningDate.isValid())
        rows.append({QStringLiteral("Weaning Weight"), weaningDate, *weaningWeight,
                     DaysFromBirth(dateOfBirth, weaningDate).value_or(0)});
    // The yearling row is fixed at 365 days: born on day d, it is dated d + 365 with
    // Days_From_Birth 365, whatever the real weighing date was.
    if (yearlingWeight)
        rows.append({QStringLiteral("Yearling Weight"), dateOfBirth.addDays(365), *yearlingWeight, 365});
    return rows;
}

Platform::Outcome CopyWeightsToRateOfGain(DataSet& Animals, DataSet& Weighings, bool ShowMessages)
{
    try {
        const QList<TVitalStatsWeighing> rows = VitalStatsWeighings(
            Animals.fieldByName(QStringLiteral("Date of Birth")).asDate(),
            numberOf(Animals, QStringLiteral("Birth Weight")), numberOf(Animals, QStringLiteral("Weaning Weight")),
            Animals.fieldByName(QStringLiteral("Weaning Date")).asDate(),
            numberOf(Animals, QStringLiteral("Yearling Weight")));
        // With nothing to copy this returns done at once, and the gain and most recent weight are
        // left untouched.
        if (rows.isEmpty())
            return {};

        const QVariant animalID = Animals.fieldByName(QStringLiteral("Animal ID")).value();
        const QVariant units = Animals.fieldByName(QStringLiteral("Avg Daily Gain Wt Units")).value();
        Database& db = DatabaseOf(Weighings);
        for (const TVitalStatsWeighing& row : rows) {
            // Only a real weighing takes the date: the adjusted yearling row on birth + 365
            // must not keep the real yearling weight out.
            if (db.scalar(RealWeighingOnDateSql, {animalID, row.dateWeighed}).isValid())
                continue;
            // AssignRecordID runs right after append, so the new row has its key before the other
            // fields are set.
            Weighings.append();
            AssignRecordID(Animals, Weighings, QStringLiteral("Rate Of Gain ID"), QStringLiteral("rate of gain"));
            Weighings.fieldByName(QStringLiteral("Animal ID")).setValue(animalID);
            Weighings.fieldByName(QStringLiteral("Date_Weighed")).setValue(row.dateWeighed);
            Weighings.fieldByName(QStringLiteral("Weight_Description")).setValue(row.description);
            Weighings.fieldByName(QStringLiteral("Weight")).setValue(row.weight);
            Weighings.fieldByName(QStringLiteral("Weight_Units")).setValue(units);
            Weighings.fieldByName(QStringLiteral("Days_From_Birth")).setValue(row.daysFromBirth);
            Weighings.post();
        }

        QString message;
        CalculateAverageDailyGain(Animals, ShowMessages, message);
        // A failed most recent weight is only reported. The copy still counts as done, since its
        // rows are already posted.
        if (const Platform::Outcome updated = UpdateMostRecentWeight(Animals); !updated)
            ShowError(QStringLiteral("Error: cannot update the most recent weight for the current animal."), Source,
                      updated.evenIfTold(), ShowMessages);
        return {};
    } catch (...) {
        // The failure is captured first, before the tidying runs, and that captured failure is
        // what the caller gets.
        const Platform::Outcome failed = Platform::Outcome::caught();
        Platform::quietly("pCopyWeights", "tidying after a failure the caller reports", [&] {
            // A row that was appended but not yet posted is cancelled, so no half-filled weighing
            // stays in the dataset.
            if (Weighings.isEditing())
                Weighings.cancel();
        });
        return failed;
    }
}
