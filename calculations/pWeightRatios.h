#pragma once

// Weaning and yearling weight ratios: against the herd's average weight of the same sex
// ("WeaningWeightRatio", "YearlingWeightRatio") and against the dam's most recent weight
// ("CcWeaningWeightRatio", "CcYearlingWeightRatio"), percentages to 1 decimal in
// "LivestockData.DB"; for one animal after it is posted and for the whole herd with the log
// "WeightRatiosMessages.txt".
//
// The ratios are read and written straight in the table (no record rules run), animals found
// by "Animal ID" through its index. The database is the herd database ("VRK_Livestock") unless
// a name or folder is given.

#include <QString>

#include <optional>

namespace Platform::TableStore {
class DataSet;
}

// 0 = weaning, 1 = yearling.
enum TWeightKind { wkWeaning = 0, wkYearling = 1 };

// "M", "S" and "B" are males, "F" females (exact upper-case letters); others have no class.
// The herd ratio of a weight: weight / the average of its sex x 100 to 1 decimal, 0 when the
// weight is missing, the sex has no class or the average is 0.1 or less.
double HerdWeightRatio(const std::optional<double>& weight, const QString& sex, double MaleAverage,
                       double FemaleAverage);

// The herd's average weight of the kind for males ("M" and "S"; a bull's ratio is taken against
// it, but bulls are not part of it) and for females ("F"), to 4 decimals; 0 when nobody of that
// sex has the weight. False when they cannot be read.
bool GetHerdAverageWeights(int Kind, double& MaleAverage, double& FemaleAverage, const QString& databaseName = {});

// Stores the animal's herd ratio of the kind (0 when there is none). Msg names a missing weight
// ("The Weaning Weight is missing.") or the failure; false when the animal cannot be found or
// written.
bool CalculateWeightRatio(const QString& AnimalID, int Kind, QString& Msg, double MaleAverage, double FemaleAverage,
                          const QString& databaseName = {});

// Stores the animal's cow/calf ratio of the kind when the dam and both weights are known.
// True with Msg telling why nothing was written when the animal has no dam, the dam no most
// recent weight or the animal no weight of the kind; false when the dam or the animal cannot
// be found, the dam's weight is not above 0 (no ratio can be taken) or the row cannot be written.
bool CalculateCowCalfRatio(const QString& AnimalID, const QString& DamID, int Kind, QString& Msg,
                           const QString& databaseName = {});

// The four ratios of one animal (the animals table's after-post rule). False when the herd
// averages cannot be worked out (reported in an error box) or on another failure.
bool CalculateAnimalWeightRatios(const QString& AnimalID, const QString& DamID, const QString& databaseName = {});

// Counts the herd's weight sums that the ratios of one animal are taken against and keeps
// them up to date from then on (see KeptHerdWeights), so that no save has to. Called when
// the herd's tables are opened; a failure is left for the first save to meet.
void PrepareWeightRatios(const QString& databaseName = {});

// The four ratios of every animal in "Tag No" order, in one transaction, with the results log
// "WeightRatiosMessages.txt" in the herd database's folder, offered to the user at the end.
// LivestockData (tblLivestockData, may be null) is refreshed afterwards and kept on its animal.
// True when every animal succeeded; a failure of the run is reported in an error box.
bool CalculateWeightRatios(Platform::TableStore::DataSet* LivestockData = nullptr, const QString& databaseName = {});
