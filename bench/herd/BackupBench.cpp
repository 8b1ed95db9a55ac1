/*
 * Times the program's own backup and restore of a herd folder against the external zip -r and
 * unzip tools, returning the median of each. Each run backs up into work/Archives, zips the
 * folder, restores the archive while a step hook records times, drops the restored database and
 * reopens "Main Database", then unzips the archive into work/Unzipped. The first failure records
 * an error and ends the runs. Medians cover only the timings recorded before that point. The
 * restore hook shares the loop's timer, so its step times count from the start of the restore.
 */
#include "bench/herd/BackupBench.h"

#include "bench/herd/BenchSupport.h"

#include "database/dLivestock.h"
#include "database/pBackupRestore.h"
#include "database/pHerdDatabase.h"

#include "platform/tablestore/Session.h"
#include "platform/tablestore/Table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStringList>

#include <vector>

namespace ts = Platform::TableStore;

namespace {

// The description the backup is stored under, and the one forgetRestored later uses to find the
// restored database's entry.
const QString Description = QStringLiteral("Bench Herd");

// Waits with no time limit. Returns true only for a normal exit with code 0. A program that cannot
// start makes waitForFinished return false.
bool runTool(const QString& program, const QStringList& args, const QString& workingFolder)
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// Drops the database a restore added and opens "Main Database" again.
void forgetRestored()
{
    // Opens the list of databases if it is closed. The path is read before deleteRecord, because
    // the record is gone afterwards.
    ts::Table* list = DM_Livestock->tblDatabases;
    if (!list->isActive())
        list->open();
    QString restored;
    if (list->locate(QStringLiteral("Description"), Description, ts::LocateOption::CaseInsensitive)) {
        restored = list->fieldByName(QStringLiteral("Database Path")).asString();
        list->deleteRecord();
    }
    QString description = QStringLiteral("Main Database");
    QString path;
    GetDatabasePath(description, path);
    // "Main Database" is opened again before the restored folder is closed in the session and
    // deleted from disk.
    OpenHerdDatabase(description, path);
    if (!restored.isEmpty()) {
        ts::Session::instance().closeFolder(restored);
        QDir(restored).removeRecursively();
    }
}

double elapsedMs(const QElapsedTimer& t)
{
    // Converts nanoseconds to fractional milliseconds, so 1,500,000 ns gives 1.5.
    return t.nsecsElapsed() / 1e6;
}

} // namespace

BackupTimes MeasureBackupRestore(const QString& herdFolder, const QString& work, int runs)
{
    BackupTimes times;
    // The size of Tables.sqlite in the herd folder. QFileInfo reports 0 when the file is missing.
    times.storeBytes = QFileInfo(herdFolder + QStringLiteral("/Tables.sqlite")).size();
    const QString archives = work + QStringLiteral("/Archives");
    const QString unzipped = work + QStringLiteral("/Unzipped");
    QDir().mkpath(archives);
    std::vector<double> backup, zip, restore, unzip;
    QString archive;
    QElapsedTimer t;
    for (int r = 0; r < runs && times.error.isEmpty(); ++r) {
        // Removes the previous run's archive, whose path BackupHerdDatabase wrote into archive, so
        // each backup starts with none there.
        if (!archive.isEmpty())
            QFile::remove(archive);
        t.start();
        if (BackupHerdDatabase(Description, herdFolder, archives, QStringLiteral("Bench Herd.zip"), archive)
            != BackupDone) {
            times.error = QStringLiteral("the backup failed");
            break;
        }
        backup.push_back(elapsedMs(t));

        // The zip is written into work, outside the herd folder that "." archives.
        const QString zipFile = work + QStringLiteral("/zip-r.zip");
        QFile::remove(zipFile);
        t.start();
        if (!runTool(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), zipFile, QStringLiteral(".")},
                     herdFolder)) {
            times.error = QStringLiteral("zip -r failed (is zip installed?)");
            break;
        }
        zip.push_back(elapsedMs(t));
        QFile::remove(zipFile);

        QStringList steps;
        // The hook captures steps and t by reference. t is restarted right after, so each entry
        // reads like "name 120", in whole milliseconds since the restore began. The hook is
        // cleared once the restore returns.
        SetRestoreStepHookForTesting([&](const char* step) {
            steps << QStringLiteral("%1 %2").arg(QString::fromLatin1(step)).arg(elapsedMs(t), 0, 'f', 0);
        });
        t.start();
        const int restored = RestoreHerdDatabase(archive);
        restore.push_back(elapsedMs(t));
        SetRestoreStepHookForTesting({});
        if (restored != RestoreDone) {
            times.error = QStringLiteral("the restore failed");
            break;
        }
        // Overwritten every run, so it ends up holding the last restore's steps followed by its
        // total time.
        times.restoreSteps =
            steps.join(QStringLiteral(", ")) + QStringLiteral(", done %1").arg(restore.back(), 0, 'f', 0);
        forgetRestored();

        QDir().mkpath(unzipped);
        t.start();
        // Runs in work and overwrites existing files (-o). The Unzipped folder is deleted after
        // each run.
        if (!runTool(QStringLiteral("unzip"),
                     {QStringLiteral("-q"), QStringLiteral("-o"), archive, QStringLiteral("-d"), unzipped}, work)) {
            times.error = QStringLiteral("unzip failed (is unzip installed?)");
            break;
        }
        unzip.push_back(elapsedMs(t));
        QDir(unzipped).removeRecursively();
    }
    // Each median covers only the runs that reached that stage, and an empty list gives 0.
    times.backupMs = Median(backup);
    times.zipMs = Median(zip);
    times.restoreMs = Median(restore);
    times.unzipMs = Median(unzip);
    return times;
}
