#pragma once

// Average daily gain of an animal from its weighing rows ("RateOfGain.DB") and its
// birth weight, stored in "Average Daily Gain" of "LivestockData.DB" (2 decimals); the
// days from birth of the weighing rows; and the run over all animals with its log
// "AverageDailyGainMessages.txt".

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace Platform::TableStore {
class DataSet;
class Database;
} // namespace Platform::TableStore

// One weighing row as the gain needs it.
struct TWeighing {
    QDate dateWeighed; // invalid when empty
    std::optional<double> weight;
    std::optional<int> daysFromBirth;
};

// The value that means no gain can be worked out.
constexpr double NoAverageDailyGain = -1.0;

// The gain from the animal's weighings, or -1, adding the reasons to missing (AddLine).
// With a birth weight of 1.0 or more: (heaviest weighing - birth weight) / largest days from
// birth of a row with a weight. Below that: (last weighing - first weighing) / days between
// the earliest and the latest date that has a weight, so a loss of weight comes out negative
// and is never stored, and a row dated ahead of its weight does not shrink the gain.
// With a birth weight but no date of birth (so no days from birth) missing names "Date of Birth".
double ComputeAverageDailyGain(const QList<TWeighing>& weighings, double birthWeight, bool hasDateOfBirth,
                               QString& missing);

// A gain is stored when it is at least 0.009 (a decimal 0.009 computed in binary counts).
bool IsStoredGain(double gain);

// Days from birth of a weighing: the weighing's day number minus the birth's, never below
// -1; empty when either date is empty.
std::optional<int> DaysFromBirth(const QDate& dateOfBirth, const QDate& dateWeighed);

// The animal's weighings, read through the "Animal ID" index.
QList<TWeighing> ReadWeighings(Platform::TableStore::Database& db, const QString& animalID);

// The gain of one animal on the herd database (name or folder; "VRK_Livestock" when empty),
// or -1. DateOfBirthText is empty when the animal has no date of birth. When the weighings
// cannot be read the result is -1 and, when given, failed is set: such a -1 is no answer and
// must not empty a stored gain.
double GetAverageDailyGain(const QString& AnimalID, const QString& DateOfBirthText, QString& Missing,
                           double BirthWeight, bool* failed = nullptr, const QString& databaseName = {});

// Works out the gain of the animal on which Animals stands and posts it into its row
// ("Average Daily Gain" := the gain to 2 decimals, emptied below 0.009). True when the run
// went to its end, whether or not a gain could be worked out; Message then names what is
// missing (shown in an information box when ShowMessages). False when the weighings could not
// be read or the row not posted: the stored gain is left as it was, Message is
// "Error: cannot calculate the Average Daily Gain for the animal: " + Tag No, and the error is
// logged (and shown when ShowMessages).
bool CalculateAverageDailyGain(Platform::TableStore::DataSet& Animals, bool ShowMessages, QString& Message);

// Brings "Weight_Units" (the animal's "Avg Daily Gain Wt Units") and "Days_From_Birth" of the
// animal's weighing rows up to date. Weighings is a dataset on "RateOfGain.DB" ordered by
// "Animal ID"; rows with neither a date nor a description are left alone. False when a post
// fails; Weighings is left on the first row after the animal's rows.
bool UpdateDaysFromBirth(Platform::TableStore::DataSet& Animals, Platform::TableStore::DataSet& Weighings);

// The clean-up before the run over all animals: deletes the weighing rows that hold nothing.
extern const QString EmptyWeighingRowsDeleteSql;

// The run over all animals of the Livestock screen's "Re-calculate Average Daily Gain for all
// animals": removes the weighing rows that hold nothing, then per animal in "Tag No" order brings its days from
// birth up to date, works out its gain and its most recent weight, writes the results log
// "AverageDailyGainMessages.txt" into the herd database's folder and, when not every animal
// succeeded (a failed most recent weight included), offers to show it. One transaction; what
// was written before a failure stays.
// The caller posts its pending edits first and refreshes its datasets afterwards.
// True when every animal succeeded.
bool CalculateAverageDailyGainForAllAnimals(const QString& databaseName = {});
