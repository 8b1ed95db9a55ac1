#pragma once

// Whether two copies of a herd hold the same figures after a run: the gains, most recent
// weights and ratios of the animals, the weighing rows (all but their keys) and the rows of
// the birth averages.

#include <QString>
#include <QStringList>

struct HerdDifference {
    int animals = 0;       // animals whose figures differ
    int weighings = 0;     // weighing rows in one copy and not in the other
    int birthAverages = 0; // birth-average rows in one copy and not in the other
    QStringList sample;    // a few animals that differ, by "Animal ID"
    QString error;         // the copies could not be read
    bool same() const { return error.isEmpty() && animals == 0 && weighings == 0 && birthAverages == 0; }
};

HerdDifference CompareHerdFigures(const QString& storeFile, const QString& otherStoreFile);
