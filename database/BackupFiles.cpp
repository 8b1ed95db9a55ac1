/*
 * Holds the helpers that the backup, the restore and the start-up cleanup share. databaseFiles is
 * the fixed list of file names that travel in a backup, and databaseFileName looks names up in it
 * without regard to case. isReservedFolder turns down roots, the home folder and the program's own
 * folders. The manifest is written as a CRLF text block by manifestText and read back by
 * parseManifest, which accepts it only when it names the store file with a size and a 64-digit hex
 * SHA-256. step forwards to a hook that a test installs through SetRestoreStepHookForTesting.
 */
#include "database/BackupFiles.h"

#include "database/pBackupRestore.h"
#include "database/pDatabaseInfo.h"
#include "platform/core/ProgramFolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace BackupRestore {

namespace {

const QString kManifestSection = QStringLiteral("[Backup Manifest]");

// The files a herd database folder holds that the program itself writes there: only
// these travel in a backup and come back out of one.
const QStringList& databaseFiles()
{
    // The program's own spelling of each name; databaseFileName hands these spellings back, never
    // the caller's.
    static const QStringList names = {kStoreFile,
                                      DatabaseInfoFileName,
                                      QStringLiteral("UpdateLogFile.txt"),
                                      QStringLiteral("AdjustedWeightMessages.txt"),
                                      QStringLiteral("AverageDailyGainMessages.txt"),
                                      QStringLiteral("WeightRatiosMessages.txt"),
                                      QStringLiteral("MostRecentWeightsMessages.txt")};
    return names;
}

std::function<void(const char*)>& stepHook()
{
    // Empty until a test installs one, so step() checks it before calling.
    static std::function<void(const char*)> hook;
    return hook;
}

} // namespace

// For example "updatelogfile.txt" gives "UpdateLogFile.txt", and a name not in the list gives an
// empty string.
QString databaseFileName(const QString& name)
{
    for (const QString& known : databaseFiles())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    return {};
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

QStringList topLevelFiles(const QString& folder)
{
    // Only files in the folder itself, hidden and system ones included; QDir::Files leaves out
    // sub-folders such as the staging folder.
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

bool isReservedFolder(const QString& path)
{
    // Made absolute and cleaned first, so a relative path or one with ".." is compared as the
    // folder it names.
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QDir(clean).isRoot() || SameDatabasePath(clean, QDir::homePath()))
        return true;
    const QString app = GetApplicationFolder();
    if (SameDatabasePath(clean, app))
        return true;
    // Each listed sub-folder of the application folder is compared with SameDatabasePath; a folder
    // below one of them is not in this list.
    for (const char* sub : {"Common", "Local", "TblDef", "Backup", "Temp", "Settings", "Export", "Pictures",
                            "UpdateCommonTables", "Private"})
        if (SameDatabasePath(clean, filePath(app, QString::fromLatin1(sub))))
            return true;
    return false;
}

// A folder the restore may fill: an absolute native path, not reserved, and either a
// folder that does not exist yet under an existing parent, or one that already looks
bool syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    // The file is opened read-only only to fsync it; false when either the open or the fsync
    // fails.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    // On other systems nothing is flushed and the call reports success.
    Q_UNUSED(path);
    return true;
#endif
}

QByteArray manifestText(const Manifest& m)
{
    // The section line, then File, Size and SHA-256, each ending in CRLF; a size of 4096 is
    // written as "Size=4096".
    return (kManifestSection
            + QStringLiteral("\r\nFile=%1\r\nSize=%2\r\nSHA-256=%3\r\n")
                  .arg(m.file)
                  .arg(m.size)
                  .arg(QString::fromLatin1(m.sha256)))
        .toUtf8();
}

bool parseManifest(const QByteArray& bytes, Manifest& m)
{
    // Splitting on an optional CR before LF reads both line endings; empty lines are dropped.
    const QStringList lines =
        QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    // The first remaining line must be the section header, trimmed and compared without case.
    if (lines.isEmpty() || lines.first().trimmed().compare(kManifestSection, Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        // Any later line without '=' rejects the whole manifest.
        if (eq < 0)
            return false;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        // Keys are matched without case, an unknown key is ignored, and for a repeated key the
        // last one wins.
        if (key.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0) {
            m.file = value;
        } else if (key.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            // A Size that is not a whole number rejects the manifest.
            m.size = value.toLongLong(&ok);
            if (!ok)
                return false;
        } else if (key.compare(QLatin1String("SHA-256"), Qt::CaseInsensitive) == 0) {
            // Lower-cased so that an upper-case digest still passes the hex check below.
            m.sha256 = value.toLatin1().toLower();
        }
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    // A key missing from the text leaves that field as it was on entry; a default Manifest keeps
    // size -1 and fails here.
    return m.file.compare(kStoreFile, Qt::CaseInsensitive) == 0 && m.size >= 0
           && hex.match(QString::fromLatin1(m.sha256)).hasMatch();
}

} // namespace BackupRestore

void SetRestoreStepHookForTesting(std::function<void(const char* step)> hook)
{
    // Replaces any earlier hook; an empty function turns the steps off.
    BackupRestore::stepHook() = std::move(hook);
}
