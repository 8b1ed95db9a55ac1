#pragma once

// The herd runs written straight on SQLite's C API: the same walks, look-ups, formulas and
// writes as the program's runs, without the table store. What the runs are measured against.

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

void RawAverageDailyGainRun(RawHerd& herd);
void RawMostRecentWeightRun(RawHerd& herd);
void RawWeightRatioRun(RawHerd& herd);
