#pragma once
// The record rules of an animal's detail tables (treatments, feed, tests, expenses,
// weighings, EPDs, measurements, breeding, carcass, pictures, the custom row), of the
// Quick Entry wizard's copy-destination and temporary tables, and of the EPD comparison
// table: the record key of a new row, the derived fields before a row is written and the
// follow-up work after a weighing, an EPD or a carcass row is written.
//
//     BindDetailRules(*DM_Livestock);   // done by BindRecordRules when the module is made
//
// Calculations (gain, most recent weight, carcass figures, EPDs) run only through
// Calculations() of ScreenHooks.h; an unbound calculation is skipped.

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

class TDM_Livestock;

namespace Platform::TableStore {
class DataSet;
}

void BindDetailRules(TDM_Livestock& module);

// ---- record keys ----------------------------------------------------------------------

// Gives the new row of dataSet the database prefix and the next counter in idFieldName
// and the master's "Animal ID". A counter that cannot be advanced is repaired from the
// keys in use once (unless noRepair). On a failure: "Error: cannot insert a new <kind>
// record." (or failMessage when given), the insert cancelled, aborted silently.
void AssignRecordID(Platform::TableStore::DataSet& master, Platform::TableStore::DataSet& dataSet,
                    const QString& idFieldName, const QString& kind, bool noRepair = false,
                    const QString& failMessage = {});
// The same for a copy-destination table: no repair, "Animal ID" from the current row of
// tblSelectedAnimals.
void AssignDestRecordID(Platform::TableStore::DataSet& dataSet, const QString& kind, const QString& idFieldName);

// The key of the next EPD comparison row: "1" for the first, then the largest number in
// use plus one in 15 digits. Keys are compared as numbers, so "1" and the padded keys that
// follow it never give the same key twice. Throws when the table cannot be read: the
// caller tells it.
QString NextComparisonID(const QString& databaseName, const QString& tableName);

// ---- derived fields (each ignores its own failures) -----------------------------------

// Money as stored: four decimals, halves to the even neighbour.
double RoundMoney(double value);

// "Total_Cost" := "Amount" x "Unit_Cost"; cleared when either is empty.
void CalculateTotalCost(Platform::TableStore::DataSet* dataSet);
// "Number of Days Fed" := "End Date" - "Start Date" in days; cleared when either is empty.
void CalculateDaysFed(Platform::TableStore::DataSet* dataSet);
// "Cost Per Day" := "Amount Per Day" x "Unit Price", then "Total Cost For Days Fed" :=
// "Cost Per Day" x "Number of Days Fed"; each cleared when a factor is empty.
void CalculateFeedCosts(Platform::TableStore::DataSet* dataSet);

// The due date of the current row of tblBreedingData for a cow (current animal of
// tblLivestockData): the last exposure date (taken from the breeding date when empty)
// plus her gestation period. A failure is reported, the row cancelled, aborted silently.
void CalculateDueDate();

// Days from birth of a weighing: whole days from the birth date, -1 for a weighing
// dated before birth; empty when either date is missing.
std::optional<int> WeighingDaysFromBirth(const QDate& dateOfBirth, const QDate& dateWeighed);
