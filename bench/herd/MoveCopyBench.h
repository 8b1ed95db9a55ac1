#pragma once

// Moving animals with all their records from the generated herd into a new herd database,
// against a raw-SQLite copy and delete of the same rows; the backup the wizard takes before
// a move timed on its own.

#include <QString>

struct MoveTimes {
    int animals = 0;                            // moved per run
    double moveMs = 0, rawMs = 0, backupMs = 0; // medians
    QString error;                              // empty when every run succeeded and agreed
};

// masterFolder: the generated herd; work: a scratch folder. Every tenth animal, at most
// `animals` of them, is moved from a copy of the herd into an empty herd database of the
// same tables.
MoveTimes MeasureMoveAnimals(const QString& masterFolder, const QString& work, int animals, int runs);
