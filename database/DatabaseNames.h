#pragma once
// The names the store's session knows the program's three databases by, spelled once.

#include <QString>

// The open herd.
inline const QString HerdDatabaseName = QStringLiteral("VRK_Livestock");
// The program's Common folder: the pick lists, reports and the list of herd databases.
inline const QString CommonDatabaseName = QStringLiteral("VRK_Common");
// The program's Local folder.
inline const QString LocalDatabaseName = QStringLiteral("VRK_Local");
