#pragma once
// Reading a backup archive for a restore: it is extracted into a scratch folder and
// checked there, and its store made to hold only what the table definitions name, before
// anything of the database it replaces is touched. For pRestore.cpp.

#include "database/pDatabaseInfo.h"

#include <QString>

namespace BackupRestore {

struct ArchiveCheck {
    bool ok = false;
    bool readable = true; // false: the file is no zip archive we can read whole
    bool newer = false;   // a backup of a later program version
    QString reason;
    qint64 animals = -1; // rows of the animals table, once the store is checked
};

// Extracts the archive into scratch and checks that it is a backup of a herd database
// that may be used as it is. Nothing outside scratch is written.
ArchiveCheck readBackup(const QString& archive, const QString& scratch);

// The database information of an archive extracted into scratch; empty when it has none
// or it cannot be read (logged as not shown with why, naming source).
TDatabaseInfo readArchiveInfo(const QString& scratch, const char* source, const char* why);

} // namespace BackupRestore
