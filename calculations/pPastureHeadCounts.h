#pragma once

// How many bulls, cows, calves and steers are in a pasture record now, counted from its
// stays ("AnimalsPastured.DB") and stored in "Number of Bulls", "Number of Cows",
// "Number of Calves", "Number of Steers" and "Total Number Pastured" of
// "PastureRecords.DB".
//
//     CalculateAnimalsInPasture(pastureRecordsID);   // the Count button, Count Automatically
//
// An animal is present when its stay has no "Date Moved Out" or one after today; an animal
// with several such stays counts once. Its class, tested in this order: calf (under a
// year old today), none (no sex), bull ("M", "B"), cow ("F"), steer ("S"), none (any
// other sex).

#include <QDate>
#include <QString>
#include <QStringList>

namespace Platform::TableStore {
class Query;
}

struct PastureHeadCounts {
    int bulls = 0;
    int cows = 0;
    int calves = 0;
    int steers = 0;
    int total() const { return bulls + cows + calves + steers; }
    bool operator==(const PastureHeadCounts&) const = default;
};

// Whether an animal born on dateOfBirth counts as a calf on countDay (date of birth +
// 365 days later than that day). No date of birth: never a calf.
bool IsCalfOnCountDay(const QDate& dateOfBirth, const QDate& countDay);

// Counts the animals present in the pasture record on today (the program's clock, which
// a test can fix), with the query the caller gives (set to the herd database; its text is
// replaced). False on any failure, no message; the counts are then left as they were.
bool CountPastureAnimals(Platform::TableStore::Query* query, const QString& pastureRecordsID, int& bulls, int& cows,
                         int& calves, int& steers);
bool CountPastureAnimals(Platform::TableStore::Query* query, const QString& pastureRecordsID, const QDate& today,
                         PastureHeadCounts& counts);

// Recounts and stores the five counts of the pasture record, all in one statement. A
// record that is not there reports "Error: cannot locate the current pasture."; a count
// that fails reports "Error: cannot calculate the number of animals in the current
// pasture." and leaves the stored counts as they were. False in both cases.
bool CalculateAnimalsInPasture(const QString& pastureRecordsID);

// Recounts and stores the counts of each listed pasture record of the herd database given
// by a name or a folder (records it does not hold are passed over): after animals were
// moved or copied, in both databases. False when any count failed; no message.
bool RecountPastureRecords(const QString& database, const QStringList& pastureRecordsIDs);

// Counts again the pasture records that a file of PastureRecountsDue names, in each herd it
// names (a folder that holds no tables any more is passed over), then removes the file. An
// empty name is nothing to count. False when a count failed; the file then stays for the
// next start. No message.
bool RecountPastureRecordsDue(const QString& fileName);
// At start-up, before a herd is opened: the counts of every move or copy that was cut short
// before it made them (a failure is written to the error log).
void RecountAllPastureRecordsDue();

// Fills Calculations().CalculateAnimalsInPasture.
void BindPastureCalculations();
