#pragma once

// The birth, weaning and yearling weights of an animal's vital statistics turned into
// weighing rows of "RateOfGain.db" (dated at birth, at weaning and 365 days after birth),
// unless the animal already has a real (not calculated) weighing on that date; then its average daily gain and
// most recent weight are brought up to date.

#include "platform/core/Failure.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Platform::TableStore {
class DataSet;
}

// A weighing of the animal (?1) on the date (?2) that the adjusted-weight calculation did
// not write: rows marked Calculated "Y" never keep a vital-stats weight out, and the copy
// never touches them.
extern const QString RealWeighingOnDateSql;

// One weighing row made from a vital-statistics weight.
struct TVitalStatsWeighing {
    QString description; // "Birth Weight", "Weaning Weight", "Yearling Weight"
    QDate dateWeighed;
    double weight = 0;
    int daysFromBirth = 0;
};

// The rows an animal's vital-statistics weights give, in birth, weaning, yearling order:
// birth with its weight and the date of birth, weaning with its weight and date (days from
// birth -1 when weaned before birth), yearling with its weight at date of birth + 365.
// None at all without a date of birth.
QList<TVitalStatsWeighing> VitalStatsWeighings(const QDate& dateOfBirth, const std::optional<double>& birthWeight,
                                               const std::optional<double>& weaningWeight, const QDate& weaningDate,
                                               const std::optional<double>& yearlingWeight);

// Copies the weights of the animal on which Animals ("LivestockData.DB") stands into
// Weighings (the caller's own dataset on "RateOfGain.db", so the data module's weighing
// rules do not run). A row the animal already has on the date is left as it is. New rows get
// their key as every weighing does (prefix and counter of the herd database) and the
// animal's "Avg Daily Gain Wt Units". Then the animal's gain and most recent weight are
// recomputed; a failed most recent weight is logged (and shown when ShowMessages).
// Done when it ran to its end, also when there was nothing to copy (and then nothing else is
// done); failed, with the failure's text and without a message, when a row could not be
// written: rows written before stay, and the caller tells it.
Platform::Outcome CopyWeightsToRateOfGain(Platform::TableStore::DataSet& Animals,
                                          Platform::TableStore::DataSet& Weighings, bool ShowMessages);
