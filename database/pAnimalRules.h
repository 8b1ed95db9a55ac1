#pragma once
// The record rules of the animals table tblLivestockData ("LivestockData.DB"): the key
// and defaults of a new animal, the checks and derived fields before a row is written,
// the follow-up work after it is written (the dam's breeding rows, weight ratios, the
// most recent weight, the screens), the cascade delete of an animal's detail rows and
// the repair that follows a failed post of any table of the module.
//
//     BindAnimalRules(*DM_Livestock);   // done by BindRecordRules when the module is made
//
// Calculations run only through Calculations() (ScreenHooks.h) and screens only through
// their guarded hooks: an unbound calculation or a missing screen is skipped.

#include <QDate>
#include <QString>

#include <optional>

class TDM_Livestock;

namespace Platform::TableStore {
class DataSet;
class Query;
} // namespace Platform::TableStore

// Binds the events of tblLivestockData, the shared post-error repair
// tblLivestockDataPostError and the before-post rule of tblTempPurchasingSellingData.
void BindAnimalRules(TDM_Livestock& module);

// ---- derived fields -----------------------------------------------------------------

// The expected calving date of a bred female: the breeding date plus the gestation
// period; without a breeding date, the pregnancy-check date plus the gestation period
// less the days from conception. Empty when neither can be worked out (a missing
// gestation period included: a date taken from 0 days would lie in the past).
std::optional<QDate> ExpectedCalvingDate(const QDate& dateBred, std::optional<int> gestationPeriod,
                                         const QDate& datePregChecked, std::optional<int> daysFromConception);

// The derived fields of the current row of an animals dataset in edit or insert state:
// date last modified, "-1" parents, flags, month and year of birth, picture index,
// expected calving date of a female, purchase and sale flags (never set back to "N").
// False after reporting "Error: cannot update the main livestock information.".
bool SetDerivedFields(Platform::TableStore::DataSet& animals);

// The expected calving date of the row of DM_Livestock->tblLivestockData being edited
// (females only; nothing in browse state). False after reporting "Error: cannot
// calculate the Expected Calving Date.".
bool SetExpectedCalvingDate();
bool SetExpectedCalvingDate(Platform::TableStore::DataSet& animals);

// ---- follow-up work -------------------------------------------------------------------

// Marks calved every breeding row of the dam whose breeding date or last exposure date
// lies before the birth date. The database is a name or folder (default: the database of
// tblLivestockData). Failures are ignored; a dam of "-1" matches no row.
void SetCalvedStatus(const QString& damID, const QDate& birthDate, const QString& databaseName = {});

// Deletes every detail row of one animal in the herd database given by a name or folder,
// all or nothing: at the first failing table its message is reported and no row of any
// table is deleted. The animal's own row and its "Custom.db" row are left.
bool DeleteAnimalDetails(const QString& databaseName, const QString& animalID);

// The detail tables DeleteAnimalDetails empties, in its order: the table, the condition on
// an animal's rows (its key bound as ?1, the rows seen as tbl) and the message of a failure.
// For those who delete many animals with statements prepared once.
struct AnimalDetailTable {
    QString table;
    QString condition;
    QString failure;
};
const QList<AnimalDetailTable>& AnimalDetailTables();

// ---- questions on the herd --------------------------------------------------------------

// Whether the current row of tblLivestockData has an "Animal ID"; when it has none and
// showMessage is true, says so in an information box.
bool HasAnimalRecords(bool showMessage);
// For the BeforeInsert events of the detail tables: refuses (silently, after the message
// of HasAnimalRecords) a detail row while the herd has no animal.
void CheckAnimalRecords(Platform::TableStore::DataSet& dataSet);

// Follows "Dam ID" (damLine) or "Sire ID" from the animal generations times; "-1" when
// a link or row is missing or on any failure. Generations 0 gives the animal itself.
void GetAncestorID(const QString& animalID, int generations, bool damLine, QString& ancestorID);

// ---- choice lists of the Livestock screen -------------------------------------------------

// qryDamLookup: every female shown in lists except the current animal.
bool SetDamLookupList();
// Every male or bull shown in lists that is at least 180 days old or has no birth date.
bool SetSireLookupList(Platform::TableStore::Query* query);
// The bred-to sire of the cow's breeding row with the latest due date; both empty when
// she has none.
bool SetBredToSireInfo(const QString& animalID, Platform::TableStore::Query* query, QString& sireID,
                       QString& sireTagNo);
