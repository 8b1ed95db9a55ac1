#pragma once

// Pedigree EPDs: an animal's birth weight, weaning weight, milk and yearling weight EPDs
// from its sire, dam, maternal grandsire and that grandsire's sire (weights 1/2, 1/2, 1/4,
// 1/8), and the maternal weaning weight EPD of an EPD row (weaning weight / 2 + milk).
// TEPDs holds one animal's EPDs and one breed's EPD range (the ranking uses it too).

#include <QString>

#include <memory>

namespace Platform::TableStore {
class DataSet;
class Query;
} // namespace Platform::TableStore

// The value of a missing EPD inside TEPDs and CombinePedigreeEPD (a null field in the tables).
inline constexpr long double MissingEPD = -100.0L;

class TEPDs {
public:
    TEPDs();
    ~TEPDs();
    TEPDs(const TEPDs&) = delete;
    TEPDs& operator=(const TEPDs&) = delete;

    // Fills the five EPDs and accuracies from the EPD row of AnimalID; an animal without an
    // EPD row (or "-1") gives all EPDs missing and all accuracies empty. False after
    // reporting "Error: cannot get the EPD values for the given animal.".
    bool LoadEPDs();
    // The ten range values of Breed (a range no EPD row has reads as 0). False after
    // reporting.
    bool LoadBreedEPDRange();
    // Writes the range (2 decimals) into every EPD row of Breed, refreshes the data module's
    // EPD table and redraws the ranking bars. False after reporting.
    bool UpdateBreedEPDRange();

    std::unique_ptr<Platform::TableStore::Query> Query;
    QString AnimalID;
    QString Breed;
    long double BWEPD = MissingEPD, WWEPD = MissingEPD, MWWEPD = MissingEPD, YWEPD = MissingEPD, MilkEPD = MissingEPD;
    QString BWACC, WWACC, MWWACC, YWACC, MilkACC;
    long double MinBWEPD = 0, MinWWEPD = 0, MinMWWEPD = 0, MinYWEPD = 0, MinMilkEPD = 0;
    long double MaxBWEPD = 0, MaxWWEPD = 0, MaxMWWEPD = 0, MaxYWEPD = 0, MaxMilkEPD = 0;

private:
    Platform::TableStore::Query& query();
};

// Sire/2 + Dam/2; without the dam Sire/2 + MGS/4 (+ MGGS/8 when present); missing
// (-100) without the sire, or without both the dam and the maternal grandsire.
long double CombinePedigreeEPD(long double Sire, long double Dam, long double MaternalGrandsire,
                               long double MaternalGreatGrandsire);

// Fills the EPD row of the data module's current animal from its pedigree (asks before
// overwriting EPDs already there; inserts the row when the animal has none).
void CalculatePedigreeEPDs();

// "Maternal_Weaning_Wt_EPD" := weaning weight EPD / 2 + milk EPD, 2 decimals; emptied
// when either is empty. Nothing for a row without "Animal ID". Not posted here.
void CalculateMaternalWeaningEPD(Platform::TableStore::DataSet& DataSet);
