#pragma once
// The record rules of the pasture records (tblPastureRecords, "PastureRecords.DB": a
// pasture in a season) and of their stays (tblAnimalsPastured, "AnimalsPastured.DB":
// an animal moved in and out): keys, days pastured, the record's first moved-in and
// last moved-out dates, the "Current Pasture" text of the animals, the automatic head
// count and the removal of a deleted record's stays.
//
//     BindPastureRules(*DM_Livestock);   // done by BindRecordRules when the module is made
//
// The data rules run on every post and delete, whether the Pasture screen exists or not;
// only the screen's own refreshes (AnimalsInPasturesStale, its grids and its
// UpdatePastureCurrentPasture) wait for PastureScreen(). The head count runs through
// Calculations().CalculateAnimalsInPasture when SavedSettings.CalcAnimalsInPastureAutomatically
// is on (after a stay is posted or deleted) and no SuspendAutomaticPastureCount lives; an
// unbound count is skipped.
//
// After a pasture record is posted, its animals' "Current Pasture" is rewritten: by the
// Pasture screen's UpdatePastureCurrentPasture hook while the screen exists (the screen
// implements it with UpdatePastureCurrentPasture of pCurrentPasture.h for its current
// record, which is the posted one), else by the rule itself. A stay posted rewrites its
// animal's text (and that of the animal it had before an edit); a stay deleted, that of
// the record's animals.

#include "platform/core/Failure.h"

#include <QString>

class TDM_Livestock;

namespace Platform::TableStore {
class DataSet;
}

void BindPastureRules(TDM_Livestock& module);

// While one lives, a posted or deleted stay does not count its record's heads, whatever
// the setting says: a caller that writes many stays counts once at the end.
class SuspendAutomaticPastureCount {
public:
    SuspendAutomaticPastureCount();
    ~SuspendAutomaticPastureCount();
    SuspendAutomaticPastureCount(const SuspendAutomaticPastureCount&) = delete;
    SuspendAutomaticPastureCount& operator=(const SuspendAutomaticPastureCount&) = delete;
};
bool AutomaticPastureCountSuspended();

// The stay's save rule refuses a "Date Moved Out" before its "Date Moved In" with this
// information and leaves the row in edit state.
QString StayDatesRefusedText();

// "Number of Days Pastured" of the current row of a pasture-record or stay dataset in
// edit or insert state: "Date Moved Out" - "Date Moved In" in days (the 1st to the 11th
// is 10; out before in gives a negative count), cleared when either date is empty.
// Nothing for a closed dataset; failures are ignored.
void CalculateDaysPastured(Platform::TableStore::DataSet* dataSet);

// Rewrites "Date Moved In" (first moved-in date of its stays), "Date Moved Out" (latest
// moved-out date; stays still open are left out) and the days of one pasture record in
// the table, moving to the record when it is not the current one, and posts it. False
// (no message) when the table is closed, the ID empty, the record not found or the
// update fails; the record may then stay in edit state. Its post rewrites no animal's
// "Current Pasture" unless the record's pasture or season changed with it.
bool UpdatePastureDates(Platform::TableStore::DataSet* pastureTable, const QString& pastureRecordsID);
// The same with the record's first-in and last-out dates already read from its stays (as
// GetPastureDateRange gives them), for a caller that reads the stays for more than these.
bool UpdatePastureDates(Platform::TableStore::DataSet* pastureTable, const QString& pastureRecordsID,
                        const QString& firstIn, const QString& lastOut);

// The earliest moved-in and the latest moved-out date of the stays of a pasture record
// as month/day/year texts (DateToText), each empty when there is none. The database is a
// name or folder; empty means that of DM_Livestock's tblAnimalsPastured. False on failure.
bool GetPastureDateRange(const QString& pastureRecordsID, QString& firstIn, QString& lastOut,
                         const QString& databaseName = {});
// A stay's date as the store keeps it (ISO text), as GetPastureDateRange gives it: a
// month/day/year text, empty when it is no date.
QString PastureDateText(const QString& stored);

// Deletes the stays of a pasture record: all of them, or those of one animal (animalID
// neither "-1" nor empty), and with movedOutOnly only those with a "Date Moved Out".
// Values are bound. All or nothing; false on failure, with nothing else undone (other
// datasets keep their unsaved edits). The database as for GetPastureDateRange.
bool RemoveAnimalFromPasture(const QString& pastureRecordsID, const QString& animalID, bool movedOutOnly,
                             const QString& databaseName = {});

// Deletes a pasture record, its stays and its place in the animals' "Current Pasture" in
// one transaction (the before-delete rule of tblPastureRecords). Failed, with the failure's
// text for the caller to tell, when any step fails; then nothing is changed.
Platform::Outcome DeletePastureRecordRows(const QString& pastureRecordsID, const QString& databaseName = {});
