#pragma once
// Names of fields that several units address by name, spelled once.

#include <QString>

inline const QString kAnimalID = QStringLiteral("Animal ID");

// The pasture tables.
inline const QString kRecordID = QStringLiteral("Pasture Records ID");
inline const QString kStayID = QStringLiteral("Animals Pastured ID");
inline const QString kMovedIn = QStringLiteral("Date Moved In");
inline const QString kMovedOut = QStringLiteral("Date Moved Out");

// The list of herd databases.
inline const QString kDescription = QStringLiteral("Description");
