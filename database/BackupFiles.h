#pragma once
// What the backup, the restore and the start-up cleanup of herd databases share: the
// names of the files they write, the files that travel in a backup, the manifest, and
// the steps a test may stop a restore at. For pBackup.cpp, pRestore.cpp,
// pRestoreArchive.cpp and pBackupLeftovers.cpp only; the program uses pBackupRestore.h.

#include "platform/tablestore/Database.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace BackupRestore {

inline const QString kSource = QStringLiteral("pBackupRestore");
inline const QString kCrLf = QStringLiteral("\r\n");
inline const QString kStoreFile = QString::fromLatin1(Platform::TableStore::StoreFileName);
// Staged files wait here, inside the target folder, so the final renames never cross a
// file system; a folder, so a backup of the database never takes them along.
inline const QString kStagingFolder = QStringLiteral(".restoring");
// Written by the backup beside the files: the store file's name, size and SHA-256 after
// its full check, so a restore needs only the quick check. Never extracted.
inline const QString kManifestFile = QStringLiteral("BackupManifest.dat");
// A backup is being written under "<archive>.part"; this file in Temp names it until the
// archive has its final name, so the next start can remove what a killed backup left.
inline const QString kPendingSuffix = QStringLiteral(".backup-pending");
inline const QString kPartSuffix = QStringLiteral(".part");

// The program's spelling of a database file name, empty when it is none: only the files
// the program itself writes in a herd database folder travel in a backup and come back
// out of one.
QString databaseFileName(const QString& name);

// Calls the hook a test set with SetRestoreStepHookForTesting.
void step(const char* name);

QString filePath(const QString& folder, const QString& name);
QStringList topLevelFiles(const QString& folder);

// Folders of the program itself, the user's home and file system roots are never a
// herd database, whatever an archive or a list row says.
bool isReservedFolder(const QString& path);

bool syncFile(const QString& path);

struct Manifest {
    QString file;
    qint64 size = -1;
    QByteArray sha256; // lower-case hex
};

QByteArray manifestText(const Manifest& m);
bool parseManifest(const QByteArray& bytes, Manifest& m);

// The backup of a folder (pBackup.cpp). checkStore false: the store is zipped as it is,
// without the whole check and without a manifest (the restore then checks it whole).
// Only the way back that a restore keeps of the database it replaces is made so: a
// damaged database must still be replaceable. Reason (when given) receives why the
// backup failed, as the error log has it.
int backupFolder(const QString& Description, const QString& Folder, const QString& DestFolder, const QString& FileName,
                 QString& ZipFileName, bool checkStore, int level, QString* Reason = nullptr);

} // namespace BackupRestore
