#pragma once

// The animals a run over the whole herd walks: one read of the animal table, with the
// figures stored before the run so that a run writes only what changed.

#include "calculations/pAdjustedWeights.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

namespace Platform::TableStore {
class Database;
}

struct RunAnimal {
    qint64 rowId = 0;
    TCalcWeightsAnimal fields; // as the adjusted weights read them
    QString animalID;
    QString tagNo;
    QDate dateOfBirth;
    QDate weaningDate;
    std::optional<double> birthWeight, weaningWeight, yearlingWeight;
    QVariant units; // "Avg Daily Gain Wt Units"
    std::optional<double> storedGain, storedRecentWeight;
};

// Every animal of "LivestockData.DB", in the order of `orderBy` (SQL of our own constant
// column names, never a user's text).
QList<RunAnimal> ReadRunAnimals(Platform::TableStore::Database& db, const QString& orderBy);

// The orders the runs walk in.
inline const QString RunAnimalsByTagNo = QStringLiteral("\"Tag No\" COLLATE NOCASE, rowid");
inline const QString RunAnimalsByAnimalID = QStringLiteral("\"Animal ID\"");
