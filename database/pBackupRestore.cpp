#include "pBackupRestore.h"

#include "ScreenHooks.h"
#include "dLivestock.h"
#include "pCommon.h"
#include "pCommonDB.h"
#include "pCommonZip.h"
#include "pDatabaseInfo.h"
#include "pHerdDatabase.h"
#include "pRecordKeys.h"
#include "pVRKCommon.h"

#include "core/AppFolder.h"
#include "core/Cursor.h"
#include "core/Messages.h"
#include "tablestore/Database.h"
#include "tablestore/Session.h"
#include "tablestore/StoreError.h"
#include "tablestore/Table.h"
#include "zip/ZipArchive.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using Platform::TableStore::Database;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Session;
using Platform::TableStore::StoreError;
using Platform::TableStore::Table;

namespace {

const QString kSource = QStringLiteral("pBackupRestore");
const QString kCrLf = QStringLiteral("\r\n");
const QString kContactSupport = QStringLiteral("Please contact Tolvane Development for support.");
const QString kStoreFile = QString::fromLatin1(Platform::TableStore::StoreFileName);
// Staged files wait here, inside the target folder, so the final renames never cross a
// file system; a folder, so a backup of the database never takes them along.
const QString kStagingFolder = QStringLiteral(".restoring");

std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

QString filePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

bool isStoreCompanion(const QString& name)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (name.compare(kStoreFile + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList topLevelFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ---- archive names ------------------------------------------------------------------

// "<name>_<n>.zip" (or "<name>_<n>" when the file name has no ".zip" ending).
QString numberedName(const QString& archive, int n)
{
    const QFileInfo info(archive);
    QString name = info.fileName();
    const QString suffix = QStringLiteral("_%1").arg(n);
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name.insert(name.size() - 4, suffix);
    else
        name += suffix;
    return filePath(info.path(), name);
}

// Renames the finished archive to the first free name; a rename never replaces a file,
// so a backup made in the same second as another keeps both.
QString placeWithoutReplacing(const QString& finished, const QString& wanted)
{
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? wanted : numberedName(wanted, n);
        if (QFileInfo::exists(candidate))
            continue;
        if (QFile::rename(finished, candidate))
            return candidate;
    }
    return {};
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
bool isReservedFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QDir(clean).isRoot() || SameDatabasePath(clean, QDir::homePath()))
        return true;
    const QString app = GetApplicationFolder();
    if (SameDatabasePath(clean, app))
        return true;
    for (const char* sub : {"Common", "Local", "TblDef", "Backup", "Temp", "Settings", "Export", "Pictures",
                            "UpdateCommonTables", "Private"})
        if (SameDatabasePath(clean, filePath(app, QString::fromLatin1(sub))))
            return true;
    return false;
}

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
    return files.isEmpty() || QFileInfo::exists(filePath(path, kStoreFile)) ||
           QFileInfo::exists(filePath(path, DatabaseInfoFileName));
}

// ---- reading the archive ------------------------------------------------------------

struct ArchiveCheck {
    bool ok = false;
    bool readable = true; // false: the file is no zip archive we can read whole
    QString reason;
};

ArchiveCheck fail(bool readable, const QString& reason)
{
    return ArchiveCheck{false, readable, reason};
}

// Extracts the whole archive into scratch and checks that it is a backup of a herd
// database. Nothing outside scratch is written.
ArchiveCheck readBackup(const QString& archive, const QString& scratch)
{
    const QFileInfo info(archive);
    if (!info.isFile())
        return fail(false, QStringLiteral("The file does not exist."));
    if (info.size() == 0)
        return fail(false, QStringLiteral("The file is empty."));

    bool readable = false;
    const QStringList names = Platform::Zip::entryNames(archive, &readable);
    if (!readable)
        return fail(false, QStringLiteral("The file is not a zip archive, or it is damaged."));
    if (names.isEmpty())
        return fail(true, QStringLiteral("The archive holds no files."));
    for (const QString& name : names) {
        // A backup holds the files of one folder without paths; anything else (folders,
        // "../" names, absolute names) was not written by a backup.
        if (Platform::Zip::flatEntryName(name) != name)
            return fail(true, QStringLiteral("The archive holds \"%1\", which is not a file of a database folder.")
                                  .arg(name));
    }

    const Platform::Zip::Outcome extracted = Platform::Zip::extractAll(archive, scratch);
    if (!extracted.ok)
        return fail(false, QStringLiteral("The archive cannot be read whole: ") + extracted.error);
    step("extracted");

    if (!QFileInfo(filePath(scratch, kStoreFile)).isFile())
        return fail(true, QStringLiteral("The archive holds no herd database tables."));
    Session& session = Session::instance();
    ArchiveCheck result;
    try {
        Database store(session, QString(), scratch);
        store.open();
        const QString integrity = store.integrityCheck();
        if (integrity != QLatin1String("ok"))
            result = fail(true, QStringLiteral("Its tables are damaged: ") + integrity.left(400));
        else if (!store.hasTable(QStringLiteral("LivestockData.DB")))
            result = fail(true, QStringLiteral("The archive holds no herd database tables."));
        else
            result.ok = true;
        store.close();
    } catch (const StoreError& e) {
        result = fail(true, QStringLiteral("Its tables cannot be opened: ") + e.message());
    } catch (const std::exception& e) {
        result = fail(true, QStringLiteral("Its tables cannot be opened: ") + QString::fromLocal8Bit(e.what()));
    }
    // Writes the journal back so the scratch store file is whole on its own.
    session.closeFolder(scratch);
    if (result.ok)
        step("checked");
    return result;
}

// ---- replacing the files of the target ----------------------------------------------

bool syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    return true;
#endif
}

bool moveOrCopy(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    if (!ec)
        return true;
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool renameReplacing(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(QFile::encodeName(from).toStdString(), QFile::encodeName(to).toStdString(), ec);
    return !ec;
}

// Puts the checked files of scratch in place of the files directly in target. Everything
// is first staged inside target; then the files are renamed over the old ones, the store
// file last, and only then are the old files that the archive did not hold removed.
// Subfolders of target are left alone. Before the renames a failure leaves target as it was.
bool replaceFolderFiles(const QString& scratch, const QString& target, QString& reason)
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
    for (const QString& name : topLevelFiles(target))
        if (!kept.contains(name.toLower()))
            QFile::remove(filePath(target, name));
    QDir(staging).removeRecursively();
    return true;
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
        if (!input->InputQuery(QStringLiteral("Database Description"), QStringLiteral("Enter a new database description:"),
                               value))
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

} // namespace

// ---- backup -------------------------------------------------------------------------------

QString AutomaticBackupFileName(const QString& Destination, const QString& Description, const QString& TimeStamp)
{
    return AddBackslash(Destination) + FilterNameCharacters(Description) + QStringLiteral(" Backup_") + TimeStamp +
           QStringLiteral(".zip");
}

int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName)
{
    ZipFileName.clear();
    // There is nothing to back up, and no caller may take that for a backup made.
    if (Folder.trimmed().isEmpty() || !QFileInfo(Folder).isDir()) {
        ShowError(QStringLiteral("Error: cannot backup the database: the folder does not exist: ") + Folder, kSource,
                  false);
        return BackupFailed;
    }
    // An archive without the tables would restore nothing.
    if (!QFileInfo(filePath(Folder, kStoreFile)).isFile()) {
        ShowError(QStringLiteral("Error: cannot backup the database: the folder holds no tables: ") + Folder, kSource,
                  false);
        return BackupFailed;
    }
    try {
        Platform::WaitCursor wait;
        if (DM_Livestock && !PostTables(DM_Livestock, 0))
            return BackupFailed;

        const QString destination = DestFolder.isEmpty() ? GetBackupFolder() : AddBackslash(DestFolder);
        if (!WriteBackupIdentity(DatabaseInfoFilePath(Folder), Description, Folder))
            ShowError(QStringLiteral("Error: cannot write the database information file in: ") + Folder, kSource,
                      false);
        if (!QFileInfo(destination).isDir() && !QDir().mkpath(destination)) {
            ShowError(QStringLiteral("Error: cannot create the backup folder: ") + destination, kSource, false);
            return BackupFailed;
        }

        const QString wanted = ZipArchiveName(FileName.isEmpty()
                                                  ? AutomaticBackupFileName(destination, Description, GetTimeStamp())
                                                  : destination + FileName);
        // Built under a name of its own and renamed only when complete and only onto a
        // free name: no older archive is ever replaced or left half-written.
        const QString building = wanted + QStringLiteral(".part");
        // A consistent snapshot: the store writes its journal back and closes first.
        // That closes the herd tables too when this is the open herd database (the move
        // wizard backs it up while it works on it): they are opened again afterwards.
        const bool reopen = DM_Livestock && DM_Livestock->dbLivestock && DM_Livestock->tblLivestockData &&
                            DM_Livestock->tblLivestockData->isActive() &&
                            Session::canonicalFolder(DM_Livestock->dbLivestock->folder()) ==
                                Session::canonicalFolder(Folder);
        struct Reopen {
            bool wanted;
            ~Reopen()
            {
                if (wanted && DM_Livestock)
                    DM_Livestock->OpenDatabaseTables();
            }
        } reopenAfterwards{reopen};
        Session::instance().closeFolder(Folder);
        // Deflate level 6 packs a store file within a few percent of level 9 in a third
        // of the time; backups run before every upgrade and every move of animals.
        const Platform::Zip::Outcome zipped = Platform::Zip::zipFolder(Folder, building, false, 6);
        if (!zipped.ok) {
            QFile::remove(building);
            ShowError(QStringLiteral("Error: cannot backup the database folder: ") + Folder + kCrLf + zipped.error,
                      kSource, false);
            return BackupFailed;
        }
        const QString placed = placeWithoutReplacing(building, wanted);
        if (placed.isEmpty()) {
            QFile::remove(building);
            ShowError(QStringLiteral("Error: cannot name the backup file: ") + wanted, kSource, false);
            return BackupFailed;
        }
        ZipFileName = placed;
        return BackupDone;
    } catch (...) {
        Platform::resetCursor();
        ShowError(QStringLiteral("Error: cannot backup the current database."), kSource);
        return BackupFailed;
    }
}

int BackupBeforeMove(const QString& FileName)
{
    QString archive;
    return BackupHerdDatabase(GetDatabaseDescription(), GetDatabaseFolder(), GetBackupFolder(), FileName, archive);
}

// ---- restore ------------------------------------------------------------------------------

void SetRestoreStepHookForTesting(std::function<void(const char* step)> hook)
{
    stepHook() = std::move(hook);
}

int RestoreHerdDatabase(const QString& ZipFile)
{
    if (DM_Livestock && !PostTables(DM_Livestock, 0))
        return RestoreFailed;
    if (!DM_Livestock || !DM_Livestock->tblDatabases)
        return RestoreFailed;

    const QString previousDescription = SavedSettings.DatabaseDescription;
    const QString previousPath = SavedSettings.DatabasePath;
    bool closed = false;
    QString createdFolder;
    bool createdFolderListed = false;
    try {
        // 1. The archive is read whole and checked before anything else is touched.
        QTemporaryDir scratch(filePath(GetTempFolder(), QStringLiteral("Restore_XXXXXX")));
        if (!scratch.isValid()) {
            ShowError(QStringLiteral("Error: cannot create a work folder in: ") + GetTempFolder(), kSource);
            return RestoreFailed;
        }
        ArchiveCheck check;
        {
            Platform::WaitCursor wait;
            check = readBackup(ZipFile, scratch.path());
        }
        if (!check.ok) {
            const QString head = check.readable
                                     ? QStringLiteral("Error: the selected file is not a backup of a herd database: ")
                                     : QStringLiteral("Error: cannot read the selected backup file: ");
            ShowError(head + ZipFile + kCrLf + check.reason + kCrLf + QStringLiteral("No database was changed."),
                      kSource);
            return RestoreFailed;
        }

        // 2. Description and folder come from this archive only.
        TDatabaseInfo info;
        const QString infoFile = filePath(scratch.path(), DatabaseInfoFileName);
        if (QFileInfo(infoFile).isFile()) {
            try {
                info = ReadDatabaseInfo(infoFile);
            } catch (...) {
                info = TDatabaseInfo();
            }
        }
        QString description = info.DatabaseDescription.trimmed();
        if (description.isEmpty() && !askDescription(description))
            return RestoreCancelled;

        Platform::WaitCursor wait;

        // 3. The folder to fill.
        Table* databases = DM_Livestock->tblDatabases;
        if (!databases->isActive())
            databases->open();
        const bool listed =
            databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive);
        QString target;
        bool repoint = false;
        if (listed) {
            target = databases->fieldByName(QStringLiteral("Database Path")).asString();
            if (!isUsableTarget(target)) {
                target = NewDatabaseFolderName();
                repoint = true;
            } else if (QFileInfo(filePath(target, kStoreFile)).isFile()) {
                // A folder that lost its tables has nothing to keep; it is what a restore is for.
                QString temporary;
                if (BackupHerdDatabase(description, target, GetTempFolder(), QString(), temporary) != BackupDone) {
                    ShowError(QStringLiteral("Error: cannot restore the selected database: ") + target + kCrLf +
                                  QStringLiteral("because of errors during ") +
                                  QStringLiteral("the temporary backup process. ") + kCrLf + kContactSupport,
                              kSource);
                    return RestoreFailed;
                }
            }
        } else {
            target = info.DatabasePath;
            if (!isUsableTarget(target) || QFileInfo::exists(target))
                target = NewDatabaseFolderName();
        }
        target = QDir::toNativeSeparators(QDir::cleanPath(target));

        // 4. Close, then put the files in place.
        CloseHerdDatabase();
        closed = true;
        if (!QFileInfo(target).isDir()) {
            if (!QDir().mkdir(target)) {
                ShowError(QStringLiteral("Error: cannot create the destination folder: ") + target + kCrLf +
                              kContactSupport,
                          kSource);
                reopenPrevious(previousDescription, previousPath);
                return RestoreFailed;
            }
            createdFolder = target;
        }
        step("closed");
        QString reason;
        if (!replaceFolderFiles(scratch.path(), target, reason)) {
            ShowError(QStringLiteral("Error: cannot restore the database files.") + kCrLf + kContactSupport + kCrLf +
                          reason,
                      kSource);
            if (!createdFolder.isEmpty())
                QDir(createdFolder).removeRecursively();
            reopenPrevious(previousDescription, previousPath);
            return RestoreFailed;
        }

        // 5. The list names the restored database only once its files are in place.
        if (!listed || repoint) {
            // Closing the herd database closed the list too.
            if (!databases->isActive())
                databases->open();
            if (!listed) {
                databases->append();
                databases->fieldByName(QStringLiteral("Description")).setValue(description);
                databases->fieldByName(QStringLiteral("DatabasePrefix")).setValue(NewDatabasePrefix(GetCommonFolder()));
            } else {
                if (!databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive))
                    throw std::runtime_error("the database row is gone");
                databases->edit();
            }
            databases->fieldByName(QStringLiteral("Database Path")).setValue(target);
            if (!PostDataSet(databases)) {
                if (databases->isEditing())
                    databases->cancel();
                ShowError(QStringLiteral("Error: cannot add the database \"%1\" to the database list.").arg(description),
                          kSource);
                if (!createdFolder.isEmpty())
                    QDir(createdFolder).removeRecursively();
                reopenPrevious(previousDescription, previousPath);
                return RestoreFailed;
            }
        }
        createdFolderListed = true;

        // 6. Opening upgrades the restored tables when another program version wrote them.
        QString openDescription = description;
        QString openPath = target;
        if (!OpenHerdDatabase(openDescription, openPath)) {
            ShowError(QStringLiteral("Error: cannot open the restored database.") + kCrLf + kContactSupport, kSource);
            return RestoreFailed;
        }
        return RestoreDone;
    } catch (...) {
        Platform::resetCursor();
        ShowError(QStringLiteral("Error: cannot restore the selected database."), kSource, false);
        // A folder this restore made and did not get into the list is nobody's database.
        if (!createdFolder.isEmpty() && !createdFolderListed) {
            Session::instance().closeFolder(createdFolder);
            QDir(createdFolder).removeRecursively();
        }
        if (closed)
            reopenPrevious(previousDescription, previousPath);
        return RestoreFailed;
    }
}
