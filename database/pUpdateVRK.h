#pragma once
// The local database (the program's Local folder): thrown away and refilled from
// "Local.zip" of the Common folder; and the seam of the database upgrade.

#include "platform/core/Failure.h"

#include <QString>

#include <functional>

// Disconnects the local database, deletes every file of the Local folder and extracts
// "Local.zip" into it (creating the folder when missing). Done when refilled, else failed
// with its reason. Reports and logs nothing; the callers tell it. The local database is
// left disconnected.
Platform::Outcome UpdateLocalTables();

// A wizard's opening: the temporary tables of DM_Livestock closed, the Local folder
// refilled (UpdateLocalTables), the local database connected again and the temporary
// tables opened. Failed with its reason when any of it fails; the caller tells it.
Platform::Outcome RefillTempTables();

// Whether the Local folder can serve as the local database: it exists and its store
// holds the local tables. A missing or emptied folder needs UpdateLocalTables.
bool LocalTablesPresent();

// The database upgrade that opening a herd database, the start-up, the restore and the
// copy destinations run (description, folder, refresh local tables): UpgradeDatabase of
// upgrade/pUpgradeDatabase.h, unless a test binds another in its place.
using UpgradeDatabaseFunction = std::function<bool(const QString&, const QString&, bool)>;
void SetUpgradeDatabase(UpgradeDatabaseFunction upgrade);
// Whether opening a herd database runs an upgrade: always, the bound one or else
// UpgradeDatabase.
bool IsUpgradeDatabaseBound();
// Runs the bound upgrade, else UpgradeDatabase.
bool RunUpgradeDatabase(const QString& description, const QString& folder, bool refreshLocalTables);
