// Restoring a backup archive into the folder of its listed database or a new one: the
// files are put in place by renames, the store file last, so that a restore killed at any
// moment leaves either the old database or the restored one.
#include "database/pBackupRestore.h"

#include "database/BackupFiles.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pDatabaseInfo.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordKeys.h"
#include "database/pRestoreArchive.h"
#include "database/pVRKCommon.h"

#include "platform/core/Cursor.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Failure.h"
#include "platform/core/FilePaths.h"
#include "platform/core/Messages.h"
#include "platform/core/ProgramFolders.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreRecovery.h"
#include "platform/tablestore/Table.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

using namespace BackupRestore;
using Platform::TableStore::Database;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Session;
using Platform::TableStore::Table;

namespace {

const QString kContactSupport = QStringLiteral("Please contact Tolvane Development for support.");

bool isStoreCompanion(const QString& name)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (name.compare(kStoreFile + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// ---- target folders -----------------------------------------------------------------

bool isForeignPath(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    // A folder recorded on Windows ("C:\Herds\DB_1", "\\server\share") names nothing here.
    return path.contains(QLatin1Char('\\')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
#endif
}

// Folders of the program itself, the user's home and file system roots are never a
// herd database, whatever an archive or a list row says.

// A folder the restore may fill: an absolute native path, not reserved, and either a
// folder that does not exist yet under an existing parent, or one that already looks
// like a herd database (its store or its info file, or no files at all).
bool isUsableTarget(const QString& path)
{
    if (path.trimmed().isEmpty() || isForeignPath(path) || !QDir::isAbsolutePath(path) || isReservedFolder(path))
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return QFileInfo(QFileInfo(QDir::cleanPath(path)).path()).isDir();
    if (!info.isDir())
        return false;
    const QStringList files = topLevelFiles(path);
    return files.isEmpty() || QFileInfo::exists(filePath(path, kStoreFile))
           || QFileInfo::exists(filePath(path, DatabaseInfoFileName));
}

// ---- replacing the files of the target ----------------------------------------------

bool moveOrCopy(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(Platform::FileSystemPath(from), Platform::FileSystemPath(to), ec);
    if (!ec)
        return true;
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool renameReplacing(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(Platform::FileSystemPath(from), Platform::FileSystemPath(to), ec);
    return !ec;
}

// Puts the checked files of scratch in place of the files directly in target. Everything
// is first staged inside target; then the files are renamed over the old ones, the store
// file last, and only then are the old files that the archive did not hold removed.
// Subfolders of target are left alone. Before the renames a failure leaves target as it was.
// keepStaging: the emptied staging folder stays, so that until the caller removes it the
// folder reads as one a restore is still making (a new folder not yet listed).
bool replaceFolderFiles(const QString& scratch, const QString& target, bool keepStaging, QString& reason)
{
    Session::instance().closeFolder(target);
    const QString wal = filePath(target, kStoreFile + QStringLiteral("-wal"));
    if (QFileInfo(wal).size() > 0) {
        reason = QStringLiteral("The database is in use by another program.");
        return false;
    }

    const QString staging = filePath(target, kStagingFolder);
    QDir(staging).removeRecursively(); // left by a restore that was stopped
    if (!QDir().mkdir(staging)) {
        reason = QStringLiteral("Cannot create the folder ") + staging;
        return false;
    }
    QStringList files;
    for (const QString& name : topLevelFiles(scratch)) {
        if (isStoreCompanion(name))
            continue;
        const QString staged = filePath(staging, name);
        if (!moveOrCopy(filePath(scratch, name), staged) || !syncFile(staged)) {
            reason = QStringLiteral("Cannot write ") + staged;
            QDir(staging).removeRecursively();
            return false;
        }
        files << name;
    }
    step("staged");

    // The store file goes last: until it is renamed the folder holds the old tables.
    std::stable_partition(files.begin(), files.end(),
                          [](const QString& n) { return n.compare(kStoreFile, Qt::CaseInsensitive) != 0; });
    for (const QString& name : files) {
        if (name.compare(kStoreFile, Qt::CaseInsensitive) == 0) {
            step("files-replaced");
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                QFile::remove(filePath(target, kStoreFile + QLatin1String(suffix)));
        }
        if (!renameReplacing(filePath(staging, name), filePath(target, name))) {
            reason = QStringLiteral("Cannot replace ") + filePath(target, name);
            return false;
        }
    }
    syncFile(target);
    step("committed");

    QSet<QString> kept;
    for (const QString& name : files)
        kept.insert(name.toLower());
    // A super-journal another herd's journal still names stays: without it that herd would
    // keep a half-made move for good.
    for (const QString& name : topLevelFiles(target))
        if (!kept.contains(name.toLower()) && !Platform::TableStore::IsSuperJournalInUse(filePath(target, name)))
            QFile::remove(filePath(target, name));
    if (!keepStaging)
        QDir(staging).removeRecursively();
    return true;
}

// ---- the question before a herd is replaced ---------------------------------------------

// The animals of a database folder's store; -1 when they cannot be counted.
qint64 animalsIn(const QString& folder)
{
    try {
        Database db(Session::instance(), QString(), folder);
        return db.rowCount(QStringLiteral("LivestockData"));
    } catch (...) {
        Platform::loggedQuietly("animalsIn", "the animals are taken as not counted");
        return -1;
    }
}

QString animalCount(qint64 n)
{
    if (n < 0)
        return QStringLiteral("an unknown number of animals");
    return n == 1 ? QStringLiteral("1 animal") : QStringLiteral("%1 animals").arg(n);
}

QString replaceQuestion(const QString& description, qint64 backupAnimals, qint64 databaseAnimals)
{
    return QStringLiteral("The selected backup holds %1.").arg(animalCount(backupAnimals)) + kCrLf
           + QStringLiteral("The database \"%1\" holds %2 now; the backup will replace all of it.")
                 .arg(description, animalCount(databaseAnimals))
           + kCrLf + QStringLiteral("Do you want to restore the backup?");
}

// ---- the description ----------------------------------------------------------------

// Asks until a description is given; false when cancelled or when no input box exists.
bool askDescription(QString& description)
{
    InputQueryHook* input = InputQuery();
    if (!input)
        return false;
    for (;;) {
        QString value;
        if (!input->InputQuery(QStringLiteral("Database Description"),
                               QStringLiteral("Enter a new database description:"), value))
            return false;
        if (!value.trimmed().isEmpty()) {
            description = value.trimmed();
            return true;
        }
        Platform::messages().showWarning(QStringLiteral("The database description cannot be blank."));
    }
}

void reopenPrevious(const QString& description, const QString& path)
{
    if (description.isEmpty() || path.isEmpty() || !QFileInfo(path).isDir())
        return;
    QString d = description;
    QString p = path;
    if (!OpenHerdDatabase(d, p))
        ShowError(QStringLiteral("Error: cannot re-open the current database.") + kCrLf + kContactSupport, kSource);
}

// ---- restore ------------------------------------------------------------------------------

// What a restore has changed so far, so that a failure can take it back: the database
// that was open before it, whether the restore closed it, and the folder it made.
struct RestoreRun {
    QString previousDescription;
    QString previousPath;
    bool closed = false;
    QString createdFolder;
    bool createdFolderListed = false;
};

// The folder the restored files go to.
struct RestoreTarget {
    QString asListed;     // as the list names it, or the new folder
    QString folder;       // the same, native and clean: what is filled and listed
    bool listed = false;  // a row of the list has the archive's description
    bool repoint = false; // that row names no folder a restore may fill: a new one replaces it
};

enum class Way { Clear, Cancelled, Failed };

// A restore that fails after it closed the current database: the folder it made goes
// and the database that was open before is opened again.
void giveUp(const RestoreRun& run)
{
    if (!run.createdFolder.isEmpty())
        QDir(run.createdFolder).removeRecursively();
    reopenPrevious(run.previousDescription, run.previousPath);
}

// 1. The archive is read whole into scratch and checked before anything else is touched.
ArchiveCheck readArchive(const QString& zipFile, const QTemporaryDir& scratch)
{
    if (!scratch.isValid()) {
        ShowError(QStringLiteral("Error: cannot create a work folder in: ") + GetTempFolder(), kSource);
        return {};
    }
    ArchiveCheck check;
    {
        Platform::WaitCursor wait;
        check = readBackup(zipFile, scratch.path());
    }
    if (!check.ok) {
        const QString head =
            check.newer      ? QStringLiteral("Error: the selected backup was made by a newer version of the program "
                                                   "and cannot be restored by this one: ")
            : check.readable ? QStringLiteral("Error: the selected file is not a backup of a herd database: ")
                             : QStringLiteral("Error: cannot read the selected backup file: ");
        ShowError(head + zipFile + kCrLf + check.reason + kCrLf + QStringLiteral("No database was changed."), kSource);
    }
    return check;
}

// 2. Description and folder come from this archive only; false when the user cancelled
// the description asked for an archive that has none.
bool archiveDescription(const QString& scratch, QString& description)
{
    const TDatabaseInfo info =
        readArchiveInfo(scratch, "RestoreHerdDatabase", "the archive is read without its database information");
    description = info.DatabaseDescription.trimmed();
    return !description.isEmpty() || askDescription(description);
}

// 3. The folder to fill: the listed folder of the description when a restore may fill
// it, else a new folder of the program.
RestoreTarget folderToFill(Table* databases, const QString& description)
{
    if (!databases->isActive())
        databases->open();
    RestoreTarget target;
    target.listed = databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive);
    if (target.listed) {
        target.asListed = databases->fieldByName(QStringLiteral("Database Path")).asString();
        if (!isUsableTarget(target.asListed)) {
            target.asListed = NewDatabaseFolderName();
            target.repoint = true;
        }
    } else {
        // Never a folder the archive names: a crafted "Database Path" would pick where
        // the files are written. A new database gets a folder of the program's own.
        target.asListed = NewDatabaseFolderName();
    }
    target.folder = QDir::toNativeSeparators(QDir::cleanPath(target.asListed));
    return target;
}

// 3. A listed folder with tables is replaced only when the user agrees, and only once
// its present state is kept in the Temp folder as the way back.
Way makeWay(const QString& description, const RestoreTarget& target, qint64 backupAnimals, RestoreRun& run)
{
    // A folder that lost its tables has nothing to keep; it is what a restore is for.
    if (!target.listed || target.repoint || !QFileInfo(filePath(target.asListed, kStoreFile)).isFile())
        return Way::Clear;
    // The user sees what is about to replace what before anything is replaced.
    if (!Platform::messages().askYesNoDefaultNo(
            replaceQuestion(description, backupAnimals, animalsIn(target.asListed))))
        return Way::Cancelled;
    // Closed first: backing up the open database would open all its tables again
    // afterwards, only for the restore to close them.
    CloseHerdDatabase();
    run.closed = true;
    QString temporary;
    if (backupFolder(description, target.asListed, GetTempFolder(), QString(), temporary, false, 1) != BackupDone) {
        ShowError(QStringLiteral("Error: cannot restore the selected database: ") + target.asListed + kCrLf
                      + QStringLiteral("because of errors during ") + QStringLiteral("the temporary backup process. ")
                      + kCrLf + kContactSupport,
                  kSource);
        giveUp(run);
        return Way::Failed;
    }
    return Way::Clear;
}

// 4. Close, then put the files in place.
bool putFilesInPlace(const QString& scratch, const QString& target, RestoreRun& run)
{
    CloseHerdDatabase();
    run.closed = true;
    if (!QFileInfo(target).isDir()) {
        if (!QDir().mkdir(target)) {
            ShowError(QStringLiteral("Error: cannot create the destination folder: ") + target + kCrLf
                          + kContactSupport,
                      kSource);
            giveUp(run);
            return false;
        }
        run.createdFolder = target;
    }
    step("closed");
    QString reason;
    if (!replaceFolderFiles(scratch, target, !run.createdFolder.isEmpty(), reason)) {
        ShowError(QStringLiteral("Error: cannot restore the database files.") + kCrLf + kContactSupport + kCrLf
                      + reason,
                  kSource);
        giveUp(run);
        return false;
    }
    return true;
}

// 5. The list names the restored database only once its files are in place.
bool listRestoredDatabase(Table* databases, const QString& description, const RestoreTarget& target, RestoreRun& run)
{
    if (!target.listed || target.repoint) {
        // Closing the herd database closed the list too.
        if (!databases->isActive())
            databases->open();
        if (!target.listed) {
            databases->append();
            databases->fieldByName(QStringLiteral("Description")).setValue(description);
            databases->fieldByName(QStringLiteral("DatabasePrefix")).setValue(NewDatabasePrefix(GetCommonFolder()));
        } else {
            if (!databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive))
                throw std::runtime_error("the database row is gone");
            databases->edit();
        }
        databases->fieldByName(QStringLiteral("Database Path")).setValue(target.folder);
        if (const Platform::Outcome posted = PostDataSet(databases); !posted) {
            if (databases->isEditing())
                databases->cancel();
            ShowError(QStringLiteral("Error: cannot add the database \"%1\" to the database list.").arg(description),
                      kSource, posted.evenIfTold());
            giveUp(run);
            return false;
        }
    }
    run.createdFolderListed = true;
    if (!run.createdFolder.isEmpty())
        QDir(filePath(run.createdFolder, kStagingFolder)).removeRecursively();
    step("listed");
    return true;
}

// 6. Opening upgrades the restored tables when another program version wrote them.
bool openRestoredDatabase(const QString& description, const QString& target)
{
    QString openDescription = description;
    QString openPath = target;
    if (!OpenHerdDatabase(openDescription, openPath)) {
        ShowError(QStringLiteral("Error: cannot open the restored database.") + kCrLf + kContactSupport, kSource);
        return false;
    }
    return true;
}

} // namespace

int RestoreHerdDatabase(const QString& ZipFile)
{
    if (DM_Livestock && !PostTables(DM_Livestock, 0))
        return RestoreFailed;
    if (!DM_Livestock || !DM_Livestock->tblDatabases)
        return RestoreFailed;

    RestoreRun run;
    run.previousDescription = SavedSettings.DatabaseDescription;
    run.previousPath = SavedSettings.DatabasePath;
    try {
        QTemporaryDir scratch(filePath(GetTempFolder(), QStringLiteral("Restore_XXXXXX")));
        const ArchiveCheck check = readArchive(ZipFile, scratch);
        if (!check.ok)
            return RestoreFailed;

        QString description;
        if (!archiveDescription(scratch.path(), description))
            return RestoreCancelled;

        Platform::WaitCursor wait;
        Table* databases = DM_Livestock->tblDatabases;
        const RestoreTarget target = folderToFill(databases, description);
        switch (makeWay(description, target, check.animals, run)) {
        case Way::Clear:
            break;
        case Way::Cancelled:
            return RestoreCancelled;
        case Way::Failed:
            return RestoreFailed;
        }
        if (!putFilesInPlace(scratch.path(), target.folder, run))
            return RestoreFailed;
        if (!listRestoredDatabase(databases, description, target, run))
            return RestoreFailed;
        return openRestoredDatabase(description, target.folder) ? RestoreDone : RestoreFailed;
    } catch (...) {
        Platform::resetCursor();
        Platform::loggedQuietly("RestoreHerdDatabase", "the restore failed; the caller tells it in the user's words");
        // A folder this restore made and did not get into the list is nobody's database.
        if (!run.createdFolder.isEmpty() && !run.createdFolderListed) {
            Session::instance().closeFolder(run.createdFolder);
            QDir(run.createdFolder).removeRecursively();
        }
        if (run.closed)
            reopenPrevious(run.previousDescription, run.previousPath);
        return RestoreFailed;
    }
}
