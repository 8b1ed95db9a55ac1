#pragma once

// Backing up and restoring a herd database against "zip -r" and "unzip" of the same folder.
// Needs the data modules running (the restore opens the restored database and lists it).

#include <QString>

struct BackupTimes {
    double backupMs = 0, zipMs = 0, restoreMs = 0, unzipMs = 0; // medians
    qint64 storeBytes = 0;
    QString restoreSteps; // ms from the start of the last restore at each of its steps
    QString error;        // empty when every run succeeded
};

// runs of each; work is a scratch folder. The herd folder is backed up under the description
// "Bench Herd"; each restore makes a new database that is removed again afterwards (the
// "Main Database" is opened again), so every run has the same work.
BackupTimes MeasureBackupRestore(const QString& herdFolder, const QString& work, int runs);
