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
// their guarded hooks: an unbound calculation or a missing screen is skipped. What the herd
// database works out itself (the most recent weight) is called directly.
//
// ---- what runs when an animal is saved --------------------------------------------------
// A post of tblLivestockData (the Save button, a page change, Fast Inserts, any code that
// posts it) is announced by the data module to the subscribers of its saves
// (SaveAnnouncements.h), step by step as AnimalSaveStep orders them:
//
//  Before the row is written
//   1. RecordRules (this unit):
//      a. a blank "Tag No" asks "The Tag No field is blank.\rDo you want to cancel the
//         current record?"; either answer stops the post (yes cancels the record);
//      b. input no herd can hold is refused with a warning (dates before the birth date,
//         negative amounts, an animal as its own parent, a dam that is male, a sire that is
//         female, a parent born after the calf);
//      c. SetDerivedFields; the parents' tag numbers taken from their rows;
//      d. the maternal score (Calculations().CalculateMaternalScore);
//      e. SetExpectedCalvingDate.
//      A refusal or failure stops the post silently: the record stays in edit as typed and
//      no later step runs.
//   2. LivestockScreen (screens/livestock/LivestockCalculations.cpp), while the Livestock
//      screen exists and its "Calculate Automatically" is ticked: notes whether the save
//      changes what the adjusted weights are worked out from (dates, weights, sex, dam).
//  The row is written. A refused write goes to the shared repair tblLivestockDataPostError
//  (a repeated record key, or the store's own words) and ends the post there.
//  After the row is written
//   1. RecordRules:
//      a. the Pasture screen's animals marked stale;
//      b. SetCalvedStatus of the dam's breeding rows (a dam and a birth date given);
//      c. the weight ratios (Calculations().CalculateAnimalWeightRatios) when the animal
//         has a weaning or yearling weight;
//      d. the most recent weight (UpdateMostRecentWeight, pMostRecentWeights.h: the herd
//         database's own, called directly) on the animal's row of tblLivestockDataTemp;
//      e. the animal's row read again; the Livestock screen's pedigree collapsed.
//      Nothing here undoes the save: a failure is told or logged and the next step runs.
//   2. LivestockScreen, when its step before the write noted a change: the saved animal's
//      adjusted weights worked out again without boxes, the animals and the rate-of-gain
//      tables and chart refreshed.
//  Then the screens follow the moved or changed row through datLivestockData's data-change
//  hook (pLivestockScreenHooks.h).
enum class AnimalSaveStep { RecordRules = 0, LivestockScreen = 1 };

#include <QDate>
#include <QString>

#include <optional>

class TDM_Livestock;

namespace Platform::TableStore {
class DataSet;
class Query;
} // namespace Platform::TableStore

// Subscribes the record rules to the saves of tblLivestockData (module.animalRuleSaves)
// and binds its other events, the shared post-error repair tblLivestockDataPostError and
// the before-post rule of tblTempPurchasingSellingData.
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
