#pragma once

// The 205-day adjusted weaning weight and the 365-day adjusted yearling weight of an animal,
// with the optional age-of-dam factor from "WeightAdjustmentFactorsList.db". The results are
// stored as calculated weighing rows (Calculated "Y") of the animal in "RateOfGain.db".

#include <QDate>
#include <QList>
#include <QString>

#include <QVariant>

#include <functional>
#include <memory>
#include <optional>

namespace Platform::TableStore {
class Database;
class DataSet;
} // namespace Platform::TableStore

// Result codes of the steps and of the whole calculation.
constexpr quint8 cwFailed = 0;
constexpr quint8 cwDataMissing = 2;
constexpr quint8 cwDone = 4;

// The working record of one calculation.
struct recCalcWeights {
    QString AnimalID;
    QString TagNo;
    QString DamID;
    QString Sex;
    QString WeightDescription;
    QString BirthWeightUnits;
    QString Message;
    QDate DateOfBirth;
    QDate DamDateOfBirth;
    QDate WeaningDate;
    double BirthWeight = 0;
    double WeaningWeight = 0;
    double YearlingWeight = 0;
    double AdjustedWeight = 0;
    bool UseDamFactors = false;
};

// Empties every text, date and number; UseDamFactors is kept.
void ClearCalcWeights(recCalcWeights& rec);

// One row of the age-of-dam factor list; empty values stay empty.
struct TDamFactorRow {
    std::optional<double> ageOfDam; // years
    std::optional<double> maleCalf;
    std::optional<double> femaleCalf;
};

// The dam's age in days at the calf's birth, whole years counted as 365 days plus the days
// since the dam's last birthday (either order of the dates); 0 when a date is missing.
int DamAgeInDays(const QDate& DamDateOfBirth, const QDate& DateOfBirth);

// The factor of the first row (by ascending age) whose age x 365, rounded half to even, is not
// below DamAge, to 2 decimals; the female column for "F" in any case, the male column
// otherwise. Rows with an empty age or an empty value in the column are passed by. Empty when
// no row applies or DamAge is 0. A factor of 0 is a factor (mature dams).
std::optional<double> DamAdjustmentFactor(const QList<TDamFactorRow>& rows, const QString& Sex, int DamAge);

// The rows of "WeightAdjustmentFactorsList.db" of the herd database (name or folder;
// "VRK_Livestock" when empty). Throws when the table cannot be read.
QList<TDamFactorRow> ReadDamAdjustmentFactors(const QString& databaseName = {});

// The weight to add for the dam's age, or -1 when there is none (or the list cannot be read).
double GetDamAdjustmentFactor(const QString& Sex, const QDate& DamDateOfBirth, const QDate& DateOfBirth,
                              const QString& databaseName = {});

// The 205-day adjusted weaning weight of the record into AdjustedWeight (1 decimal), nothing
// stored. Factor is the dam factor (used only with UseDamFactors; empty = none found).
// cwDataMissing with the record's Message when the dates, weights or factor do not allow it.
quint8 ComputeAdjustedWeaningWeight(recCalcWeights& rec, const std::optional<double>& Factor);

// The 365-day adjusted yearling weight of the record (1 decimal) into Weight, nothing stored.
// cwDataMissing with the record's Message when the weaning date leaves fewer than 2 days.
quint8 ComputeAdjustedYearlingWeight(recCalcWeights& rec, double& Weight);

// Writes the calculated weighing row of the record's animal in "RateOfGain.db": the animal's
// row marked Calculated "Y" whose description equals WeightDescription (ignoring case) is
// edited (with an empty description, only the one of the same days from birth, so the weaning
// and yearling rows stay apart); weighings that were not calculated are never touched.
// Otherwise a row is inserted with the key NewKey gives (empty = none could be had: Message
// "Error: cannot insert the "<description>" record." and cwFailed). Weight_Units is set on an
// insert, and on an edit only when SetUnits. Throws when the table cannot be written.
quint8 StoreCalculatedWeight(Platform::TableStore::Database& db, recCalcWeights& rec, const QDate& DateWeighed,
                             double Weight, int DaysFromBirth, bool SetUnits, const std::function<QString()>& NewKey);

// The description of the calculated rows: the "Rate of Gain Desc" of "RateOfGainDescList.db"
// whose Usage_Type is "Calculate Adjusted Weaning Weight" (or "... Yearling Weight"), ignoring
// case; empty when there is none or the list cannot be read.
QString GetCalculatedWeightDescription(bool Yearling, const QString& databaseName = {});

// The animal's fields the calculation reads, as stored (null when empty).
struct TCalcWeightsAnimal {
    QVariant AnimalID, TagNo, DamID, Sex, DateOfBirth, BirthWeight, BirthWeightUnits, WeaningDate, WeaningWeight,
        YearlingWeight;
};
TCalcWeightsAnimal ReadCalcWeightsAnimal(const Platform::TableStore::DataSet& Animals);

// What the calculations of many animals on one herd database share, read or prepared once:
// the descriptions of the calculated rows, the factor list, the statements that look up the
// dam and store the calculated rows, and the record keys. One calculation makes its own.
class TCalcWeightsRun {
public:
    // NewKey gives the key of each inserted row (empty text: none could be had).
    TCalcWeightsRun(Platform::TableStore::Database& db, std::function<QString()> NewKey);
    ~TCalcWeightsRun();
    TCalcWeightsRun(const TCalcWeightsRun&) = delete;
    TCalcWeightsRun& operator=(const TCalcWeightsRun&) = delete;

    Platform::TableStore::Database& database() const;
    // GetCalculatedWeightDescription, looked up once per run.
    QString Description(bool Yearling);
    // The factor list, read once per run; empty when it cannot be read.
    const QList<TDamFactorRow>& Factors();
    // The dam's date of birth (invalid when she has none); empty when she is not in the herd.
    std::optional<QDate> DamDateOfBirth(const QString& DamID);
    // As StoreCalculatedWeight, with the run's statements and keys.
    quint8 Store(recCalcWeights& rec, const QDate& DateWeighed, double Weight, int DaysFromBirth, bool SetUnits);

    // Whether the data module's weighing table is re-read after each animal's weaning row
    // (a run re-reads it once at its end).
    bool RefreshWeighingsPerAnimal = true;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// LoadCalcWeightsData on the animal's fields, with the run's look-ups.
quint8 LoadCalcWeights(const TCalcWeightsAnimal& Animal, recCalcWeights& rec, bool Yearling, QString& Missing,
                       TCalcWeightsRun& Run);

// Fills the record from the animal on which Animals stands (and the dam's date of birth from
// the same table when UseDamFactors). Missing gets one line per empty field ("Dam", "Sex",
// "Date of Birth", "Birth Weight", "Birth Weight Units", "Weaning Date", "Weaning Weight",
// "Yearling Weight", "Date of Birth of the Dam"; "ID number for the Dam" when the dam is not
// in the herd, which leaves the factor to be refused later). cwDataMissing when something is
// missing or there is no animal (the record's Message says so), cwFailed on an exception.
quint8 LoadCalcWeightsData(Platform::TableStore::DataSet& Animals, recCalcWeights& rec, bool Yearling,
                           QString& Missing);

// A new record key of the herd database: its prefix and the next counter of the data
// module's ID table; empty when none can be had.
QString NewHerdRecordKey();

// Brings the gain and most recent weight of the animal up to date after a calculated row was
// written; Message gets the gain's message, or the error. False when the most recent weight
// could not be updated (reported: logged, shown when ShowMessages).
using TUpdateWeightFigures = std::function<bool(bool ShowMessages, QString& Message)>;

// CalculateAdjustedWeights for one animal of a run: its fields, the run's look-ups and keys,
// and the run's own way of writing the gain and most recent weight.
quint8 CalculateAnimalAdjustedWeights(const TCalcWeightsAnimal& Animal, TCalcWeightsRun& Run, bool CalcYearling,
                                      bool UseDamFactors, bool ShowMessages, QString& Message, QString& Missing,
                                      const TUpdateWeightFigures& UpdateFigures);

// The adjusted weights of the animal on which Animals stands, then its average daily gain and
// most recent weight. Boxes only when ShowMessages. cwDone; cwDataMissing (Missing lists the
// missing fields or Message says what is wrong); cwFailed (Message says why, logged).
// A weaning row stored before the yearling step stopped still brings the gain and the most
// recent weight up to date.
quint8 CalculateAdjustedWeights(Platform::TableStore::DataSet& Animals, bool CalcYearling, bool UseDamFactors,
                                bool ShowMessages, QString& Message, QString& Missing,
                                const std::function<QString()>& NewKey = {});
