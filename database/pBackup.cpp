// Backups of herd database folders: the archive checked and hashed while it is zipped,
// built under a name of its own and named only when complete.
#include "database/pBackupRestore.h"

#include "database/BackupFiles.h"
#include "database/dLivestock.h"
#include "database/pCommon.h"
#include "database/pCommonDB.h"
#include "database/pCommonZip.h"
#include "database/pDatabaseInfo.h"
#include "database/pVRKCommon.h"

#include "platform/core/Cursor.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Failure.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/TextHelpers.h"
#include "platform/core/TimeStamp.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreError.h"
#include "platform/zip/Sha256.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <future>
#include <optional>

using namespace BackupRestore;
using Platform::TableStore::Database;
using Platform::TableStore::Session;
using Platform::TableStore::StoreError;

namespace {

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

// The closed store of a folder checked whole and hashed for the manifest, each on a
// thread of its own, so that both run while the store is zipped.
class StoreDescription {
public:
    explicit StoreDescription(const QString& folder) : m_store(filePath(folder, kStoreFile))
    {
        m_size = QFileInfo(m_store).size();
        m_check = std::async(std::launch::async, [folder] {
            try {
                const QString integrity = Database::integrityCheckOfFolder(folder);
                return integrity == QLatin1String("ok")
                           ? QString()
                           : QStringLiteral("Its tables are damaged: ") + integrity.left(400);
            } catch (const StoreError& e) {
                return QStringLiteral("Its tables cannot be opened: ") + e.message();
            } catch (const std::exception& e) {
                return QStringLiteral("Its tables cannot be opened: ") + QString::fromLocal8Bit(e.what());
            }
        });
        m_hash = std::async(std::launch::async, [store = m_store] { return Platform::Zip::Sha256::hexOfFile(store); });
    }
    ~StoreDescription() { finish(); }
    StoreDescription(const StoreDescription&) = delete;
    StoreDescription& operator=(const StoreDescription&) = delete;

    // Empty when the store is sound, with the manifest filled in; else why not.
    QString wait(Manifest& m)
    {
        finish();
        if (!m_reason.isEmpty())
            return m_reason;
        m.file = kStoreFile;
        m.size = m_size;
        m.sha256 = m_sha256;
        return {};
    }

    void finish()
    {
        if (m_check.valid())
            m_reason = m_check.get();
        if (m_hash.valid()) {
            m_sha256 = m_hash.get();
            if (m_reason.isEmpty() && m_sha256.isEmpty())
                m_reason = QStringLiteral("Cannot read ") + m_store;
        }
    }

private:
    QString m_store;
    qint64 m_size = -1;
    std::future<QString> m_check;
    std::future<QByteArray> m_hash;
    QString m_reason;
    QByteArray m_sha256;
};

// Names the archive being built in a file of the Temp folder for as long as it is built.
class PendingBackup {
public:
    explicit PendingBackup(const QString& building)
    {
        static int counter = 0;
        m_journal = GetTempFolder()
                    + QStringLiteral("Backup_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter)
                    + kPendingSuffix;
        QFile file(m_journal);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QDir::cleanPath(QFileInfo(building).absoluteFilePath()).toUtf8());
    }
    ~PendingBackup() { QFile::remove(m_journal); }
    PendingBackup(const PendingBackup&) = delete;
    PendingBackup& operator=(const PendingBackup&) = delete;

private:
    QString m_journal;
};

} // namespace

QString AutomaticBackupFileName(const QString& Destination, const QString& Description, const QString& TimeStamp)
{
    return AddBackslash(Destination) + FilterNameCharacters(Description) + QStringLiteral(" Backup_") + TimeStamp
           + QStringLiteral(".zip");
}

int BackupRestore::backupFolder(const QString& Description, const QString& Folder, const QString& DestFolder,
                                const QString& FileName, QString& ZipFileName, bool checkStore, int level,
                                QString* Reason)
{
    ZipFileName.clear();
    if (Reason)
        Reason->clear();
    // Logged only: the caller tells the user in its own words, with the reason if it asked.
    const auto failed = [Reason](const QString& message, const QString& reason) {
        ShowError(message, kSource, false);
        if (Reason)
            *Reason = reason;
        return BackupFailed;
    };
    // There is nothing to back up, and no caller may take that for a backup made.
    if (Folder.trimmed().isEmpty() || !QFileInfo(Folder).isDir()) {
        const QString message =
            QStringLiteral("Error: cannot backup the database: the folder does not exist: ") + Folder;
        return failed(message, message);
    }
    // An archive without the tables would restore nothing.
    if (!QFileInfo(filePath(Folder, kStoreFile)).isFile()) {
        const QString message =
            QStringLiteral("Error: cannot backup the database: the folder holds no tables: ") + Folder;
        return failed(message, message);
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
            const QString message = QStringLiteral("Error: cannot create the backup folder: ") + destination;
            return failed(message, message);
        }

        const QString wanted =
            ZipArchiveName(FileName.isEmpty() ? AutomaticBackupFileName(destination, Description, GetTimeStamp())
                                              : destination + FileName);
        // Built under a name of its own and renamed only when complete and only onto a
        // free name: no older archive is ever replaced or left half-written.
        const QString building = wanted + kPartSuffix;
        // A consistent snapshot: the store writes its journal back and closes first.
        // That closes the herd tables too when this is the open herd database (the move
        // wizard backs it up while it works on it): they are opened again afterwards.
        const bool reopen =
            DM_Livestock && DM_Livestock->dbLivestock && DM_Livestock->tblLivestockData
            && DM_Livestock->tblLivestockData->isActive()
            && Session::canonicalFolder(DM_Livestock->dbLivestock->folder()) == Session::canonicalFolder(Folder);
        struct Reopen {
            bool wanted;
            ~Reopen()
            {
                if (wanted && DM_Livestock)
                    DM_Livestock->OpenDatabaseTables();
            }
        } reopenAfterwards{reopen};
        Session::instance().closeFolder(Folder);
        QStringList names;
        for (const QString& name : topLevelFiles(Folder))
            if (!databaseFileName(name).isEmpty())
                names << name;
        // The whole check is made here, where the store is closed anyway; the archive
        // records what was checked so that a restore can trust the same bytes. The check
        // and the hash read the store on threads of their own while it is zipped; the
        // manifest, written after the files, waits for them, and a damaged store stops
        // the archive there.
        std::optional<StoreDescription> description;
        QList<Platform::Zip::LateEntry> late;
        if (checkStore) {
            description.emplace(Folder);
            late.append({kManifestFile, [&](QByteArray& bytes, QString& error) {
                             Manifest manifest;
                             error = description->wait(manifest);
                             bytes = manifestText(manifest);
                             return error.isEmpty();
                         }});
        }
        PendingBackup pending(building);
        const Platform::Zip::Outcome zipped = Platform::Zip::zipFiles(Folder, names, building, level, late);
        if (description) // whatever the zip gave, the threads end before the folder is used again
            description->finish();
        if (!zipped.ok) {
            QFile::remove(building);
            return failed(QStringLiteral("Error: cannot backup the database folder: ") + Folder + kCrLf + zipped.error,
                          zipped.error);
        }
        step("backup-zipped");
        const QString placed = placeWithoutReplacing(building, wanted);
        if (placed.isEmpty()) {
            QFile::remove(building);
            const QString message = QStringLiteral("Error: cannot name the backup file: ") + wanted;
            return failed(message, message);
        }
        ZipFileName = placed;
        return BackupDone;
    } catch (...) {
        Platform::resetCursor();
        Platform::reportFailure("backupFolder", QStringLiteral("Error: cannot backup the current database."));
        return BackupFailed;
    }
}

int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName)
{
    QString reason;
    return BackupHerdDatabase(Description, Folder, DestFolder, FileName, ZipFileName, reason);
}

int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName, QString& Reason)
{
    // Deflate level 6 packs a store file within a few percent of level 9 in a third of
    // the time.
    return backupFolder(Description, Folder, DestFolder, FileName, ZipFileName, true, 6, &Reason);
}

int BackupBeforeUpgrade(const QString& Description, const QString& Folder, QString& ZipFileName)
{
    // Level 1 packs a store file about a tenth larger than level 6 in less than half the
    // time; the archive stays in Temp as the way back to the database before the upgrade.
    return backupFolder(Description, Folder, GetTempFolder(), QString(), ZipFileName, true, 1);
}

int BackupBeforeMove(const QString& FileName)
{
    QString archive;
    return BackupHerdDatabase(GetDatabaseDescription(), GetDatabaseFolder(), GetBackupFolder(), FileName, archive);
}
