#pragma once
// The "Current Pasture" text of the animals ("LivestockData.DB"): where each animal is
// now, written from the stays of the pasture records. Data-level, so the record rules
// keep it right whether the Pasture screen exists or not; the screen calls these too.
//
//     UpdatePastureCurrentPasture(pastureRecordsID);   // after a pasture record changed
//     UpdateAllCurrentPastures();                      // after the wizard or a deletion
//
// An animal's current pasture is its open stay (no "Date Moved Out"); when it has open
// stays in several pasture records, the record with the greatest "Pasture Records ID"
// (the one made last) wins. An animal without an open stay has no current pasture
// (empty text). Every operation here gives the same text for the same stays, whichever
// ran last.
//
// The database is a name or folder; empty means the herd database of DM_Livestock.

#include "platform/core/Failure.h"

#include <QString>

// The pasture alone when the season is empty, else pasture + "  -  " + season.
QString FormatCurrentPasture(const QString& pasture, const QString& season);

// Rewrites the text of the animals of one pasture record: every animal with a stay in it
// and every animal whose text names it (its pasture alone or its full text, without
// case). One set-based statement; a failure (nothing changed) is handed back, not logged:
// the caller tells it.
[[nodiscard]] Platform::Outcome UpdatePastureCurrentPasture(const QString& pastureRecordsID,
                                                            const QString& databaseName = {});

// Rewrites the text of one animal from its open stays; a failure is handed back as above.
[[nodiscard]] Platform::Outcome UpdateAnimalCurrentPasture(const QString& animalID, const QString& databaseName = {});

// Rewrites the text of the animals of a pasture record as it will be without that record
// and its stays (the record is about to be deleted). For a caller's transaction.
// A failure is handed back for the caller to tell.
[[nodiscard]] Platform::Outcome ClearPastureRecordFromAnimals(const QString& pastureRecordsID,
                                                              const QString& databaseName = {});

// Empties the text of every animal. False when it fails.
bool ClearAllCurrentPastures(const QString& databaseName = {});

// Every animal's text from the open stays, row by row with the progress window
// "Updating Current Pasture Status" from 31 open stays up. A failed clear reports
// "Error: cannot initialize the Current Pasture status for all Animals." and goes on;
// failed rows report "Error: cannot update the Current Pasture status for all Animals."
// once. All in one transaction: when the run itself fails (false) every text stays as
// it was.
bool UpdateAllCurrentPastures(const QString& databaseName = {});
