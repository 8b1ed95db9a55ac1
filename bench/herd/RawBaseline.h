#pragma once

// The herd runs written straight on SQLite's C API: the same walks, look-ups, formulas and
// writes as the program's runs, without the table store. What the runs are measured against.

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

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
// One prepared statement of a raw run; every step and preparation checked with RawCheck.
class RawStatement {
public:
    RawStatement(sqlite3* db, const char* sql);
    ~RawStatement();
    RawStatement(const RawStatement&) = delete;
    RawStatement& operator=(const RawStatement&) = delete;
    sqlite3_stmt* operator*() const { return m_st; }
    // True while there is a row.
    bool step();
    void reset();
    void text(int i, const std::string& s);
    void number(int i, const std::optional<double>& v);
    void integer(int i, qint64 v);
    void date(int i, const QDate& d) { text(i, d.toString(Qt::ISODate).toStdString()); }
    void null(int i);
    std::string column(int i) const;

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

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
// their calves read once, every cow's row written in one transaction, then the list of the
// Views screen read once (the program refreshes its query over it).
void RawBirthAveragesRun(RawHerd& herd);
