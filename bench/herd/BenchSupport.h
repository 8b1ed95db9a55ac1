#pragma once

// Small helpers of the benchmark programs: folders, knobs, memory, medians.

#include <QString>

#include <vector>

// A copy of the folder and everything in it; false at the first file that cannot be copied.
bool CopyFolder(const QString& from, const QString& to);
// to becomes an exact copy of from (what was there is removed first).
bool ReplaceFolder(const QString& from, const QString& to);

// A positive whole number from the environment, else fallback.
int EnvInt(const char* name, int fallback);

// The peak resident memory of this process so far, in MB.
double PeakResidentMB();

// The median of the values (0 for none); the values are sorted.
double Median(std::vector<double>& values);
