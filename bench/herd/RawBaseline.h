#pragma once

// The herd runs written straight on SQLite's C API: the same walks, look-ups, formulas and
// writes as the program's runs, without the table store. What the runs are measured against.

#include <QString>

struct sqlite3;

// Opens its own connection on the folder's store file.
class RawHerd {
public:
    explicit RawHerd(const char* storeFile);
    ~RawHerd();
    RawHerd(const RawHerd&) = delete;
    RawHerd& operator=(const RawHerd&) = delete;
    sqlite3* handle() const { return m_db; }

private:
    sqlite3* m_db = nullptr;
};

// Throws SQLite's message unless rc is OK, ROW or DONE.
void RawCheck(sqlite3* db, int rc);
// Runs SQL text (one or more statements); throws on an error.
void RawExec(RawHerd& herd, const char* sql);

void RawAverageDailyGainRun(RawHerd& herd);
void RawMostRecentWeightRun(RawHerd& herd);
void RawWeightRatioRun(RawHerd& herd);
// The 205-day (and 365-day) adjusted weights of every animal in "Tag No" order as calculated
// weighing rows, then its gain and most recent weight; new rows keyed prefix + counter.
void RawAdjustedWeightsRun(RawHerd& herd, bool CalcYearling, bool UseDamFactors, const QString& prefix);
// The vital-statistics weights of every animal copied into weighing rows where the animal has
// none on that date, then its gain and most recent weight.
void RawCopyWeightsRun(RawHerd& herd, const QString& prefix);
// The birth averages of every cow for all years ("[All Years]", "[All Groups]"): the cows,
// their calves read once, every cow's row written in one transaction.
void RawBirthAveragesRun(RawHerd& herd);
