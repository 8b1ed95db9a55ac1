#pragma once
// Optimizing the tables of a database folder: every table is verified (a table whose
// indexes are damaged gets them rebuilt) and the folder's store is packed, then every
// index is rebuilt. A table that fails is named in the error log and the walk goes on.
//
//   switch (OptimizeDatabaseTables(folder)) { case OptimizeDone: ... case OptimizeSomeFailed: ... }

#include <QString>
#include <QStringList>

// Result codes.
inline constexpr int OptimizeDone = 4;
inline constexpr int OptimizeSomeFailed = 1;
inline constexpr int OptimizeFailed = 0;

// Packs and re-indexes every table of the folder's store. 4 done (also for a folder
// without tables), 1 at least one table failed, 0 the folder cannot be listed (no
// message). Every dataset open on the folder is closed first.
int OptimizeDatabaseTables(const QString& folder);
// The same before a structure update that rebuilds the tables rebuiltLater (store names):
// their rebuild packs them and makes their indexes afresh, so they are only verified here (a
// damaged one is still repaired or named). The store is packed only when a table kept as it
// is holds rows or most of the file is free. checkedWhole: the caller has just checked the
// whole store and found it sound (the upgrade's backup does), so the tables rebuilt later
// are not verified again.
int OptimizeDatabaseTables(const QString& folder, const QStringList& rebuiltLater, bool checkedWhole = false);

// The two passes on the listed tables (store names, "LivestockData" or "LivestockData.DB").
// A listed table that does not exist is skipped. 4 done, 1 some table failed (each named
// in the error log), 0 the pass itself failed (reported in an error box). The tables of
// rebuiltLater are only verified, as OptimizeDatabaseTables says.
int PackTables(const QString& folder, const QStringList& tables, const QStringList& rebuiltLater = {},
               bool checkedWhole = false);
int ReindexTables(const QString& folder, const QStringList& tables);
