#pragma once
// The database upgrade that runs whenever the program takes a herd database into use:
// nothing when the database was last upgraded by this program version; otherwise a
// backup into the Temp folder, the optimize, the structure upgrade, the once-only steps
// not yet flagged in "DatabaseInfo.dat", the steps of every upgrade, the key conversion,
// the local tables when asked, the counter repair and the program's identity in the
// info file, with "UpdateLogFile.txt" in the database folder.
//
// Everything done to the herd's store after the optimize is one transaction: a failure
// leaves the tables and the flags as they were (the log says how far the run came), and
// the backup stays in the Temp folder, as it does after a success: it is the way back to the
// database as it was.

#include <QString>

bool UpgradeDatabase(const QString& description, const QString& databaseFolder, bool refreshLocalTables);
