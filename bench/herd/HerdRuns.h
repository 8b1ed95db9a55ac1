#pragma once

// The runs over all animals, each timed as the program does it and as the raw-SQLite baseline
// does it, on equal copies of a generated herd, and the two results compared.
// Needs the data modules running with "Main Database" (in herdFolder) as the herd database.

#include "bench/herd/HerdCompare.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

struct HerdRunTimes {
    QString name;              // "ADG for all" ...
    QString how;               // which program call was timed
    double programMs = 0;      // median
    double rawMs = 0;          // median
    bool measured = false;     // false when the program has no such run yet
    bool compared = false;     // false when the program's run did not finish
    HerdDifference difference; // after the last run
    QString error;
};

// How many runs there are; the program's side of run i, timed in ms, on the herd database that
// is open (it is run in a process of its own, see MeasureHerdRuns).
int HerdRunCount();
double TimeProgramHerdRun(int run);
// The raw-SQLite side of run i on a store file (figures emptied first, as in a measured run),
// timed in ms: with TimeProgramHerdRun, one side of a run can be profiled alone.
double TimeRawHerdRun(int run, const QString& storeFile, const QString& prefix);

// Runs the program's side of run i in a process of its own and gives its time, or nothing with
// error set (it failed, or took longer than allowed and was stopped).
using ProgramRunner = std::function<std::optional<double>(int run, QString& error)>;

// herdFolder (the folder of "Main Database") is refilled from masterFolder before every program
// run and rawFolder before every baseline run; prefix is the herd database's record-key prefix.
// The herd database is closed while the runs go on and open again at the end. Only the runs
// whose index is in only are measured when it is not empty.
std::vector<HerdRunTimes> MeasureHerdRuns(const QString& herdFolder, const QString& masterFolder,
                                          const QString& rawFolder, const QString& prefix, int runs,
                                          const ProgramRunner& runProgram, const std::vector<int>& only = {});
