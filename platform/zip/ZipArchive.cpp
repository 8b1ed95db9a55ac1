#include "ZipArchive.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <filesystem>
#include <memory>
#include <system_error>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Platform::Zip {

namespace {

std::filesystem::path fsPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

ArchivePtr openForReading(const QString& archive, QString& error)
{
    if (!QFileInfo(archive).isFile()) {
        error = QStringLiteral("The archive does not exist: ") + QDir::toNativeSeparators(archive);
        return nullptr;
    }
    int code = 0;
    zip_t* handle = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!handle) {
        error = QStringLiteral("Cannot read the archive %1: %2").arg(QDir::toNativeSeparators(archive), libzipError(code));
        return nullptr;
    }
    return ArchivePtr(handle);
}

QString entryName(zip_t* archive, zip_uint64_t index)
{
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

bool isFolderEntry(const QString& name)
{
    return name.endsWith(u'/') || name.endsWith(u'\\');
}

void syncToDisk(QFileDevice& file)
{
#ifdef Q_OS_UNIX
    ::fsync(file.handle());
#else
    Q_UNUSED(file);
#endif
}

// One entry written to a temporary file in the target folder, waiting to be renamed.
struct PendingFile {
    QString temporary;
    QString target;
};

void removeTemporaries(const QList<PendingFile>& pending)
{
    for (const PendingFile& file : pending)
        QFile::remove(file.temporary);
}

bool writeEntryToTemporary(zip_t* archive, zip_uint64_t index, const QString& destFolder, PendingFile& pending,
                           QString& error)
{
    const QString name = entryName(archive, index);
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(archive, index, 0, &stat) != 0) {
        error = QStringLiteral("Cannot read the entry %1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(archive)));
        return false;
    }
    zip_file_t* entry = zip_fopen_index(archive, index, 0);
    if (!entry) {
        error = QStringLiteral("Cannot open the entry %1: %2").arg(name, QString::fromLocal8Bit(zip_strerror(archive)));
        return false;
    }
    QTemporaryFile temporary(destFolder + QStringLiteral("/.unzip-XXXXXX"));
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        zip_fclose(entry);
        error = QStringLiteral("Cannot write into the folder %1: %2")
                    .arg(QDir::toNativeSeparators(destFolder), temporary.errorString());
        return false;
    }
    pending.temporary = temporary.fileName();

    char buffer[1 << 16];
    zip_uint64_t total = 0;
    bool good = true;
    for (;;) {
        const zip_int64_t read = zip_fread(entry, buffer, sizeof buffer);
        if (read < 0) {
            error = QStringLiteral("Cannot read the entry %1: %2").arg(name, QString::fromLocal8Bit(zip_file_strerror(entry)));
            good = false;
            break;
        }
        if (read == 0)
            break;
        if (temporary.write(buffer, read) != read) {
            error = QStringLiteral("Cannot write the file %1: %2")
                        .arg(QDir::toNativeSeparators(pending.target), temporary.errorString());
            good = false;
            break;
        }
        total += zip_uint64_t(read);
    }
    zip_fclose(entry);
    if (good && (stat.valid & ZIP_STAT_SIZE) && total != stat.size) {
        error = QStringLiteral("The entry %1 is shorter than the archive says.").arg(name);
        good = false;
    }
    if (good && !temporary.flush()) {
        error = QStringLiteral("Cannot write the file %1: %2")
                    .arg(QDir::toNativeSeparators(pending.target), temporary.errorString());
        good = false;
    }
    if (good) {
        syncToDisk(temporary);
        if (stat.valid & ZIP_STAT_MTIME)
            temporary.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(stat.mtime)), QFileDevice::FileModificationTime);
    }
    temporary.close();
    return good;
}

bool putInPlace(const PendingFile& file, QString& error)
{
    const QFileInfo target(file.target);
    if (target.exists() && !target.isSymLink() && !target.isWritable())
        QFile::setPermissions(file.target,
                              QFile::permissions(file.target) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    std::error_code code;
    std::filesystem::rename(fsPath(file.temporary), fsPath(file.target), code);
    if (code) {
        error = QStringLiteral("Cannot replace the file %1: %2")
                    .arg(QDir::toNativeSeparators(file.target), QString::fromStdString(code.message()));
        return false;
    }
    QFile::setPermissions(file.target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                                           QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

// Writes the chosen entries into destFolder: all of them, or none when any fails
// before the files are put in place.
Outcome extractEntries(zip_t* archive, const QList<zip_uint64_t>& indexes, const QString& destFolderIn)
{
    Outcome outcome;
    const QFileInfo destInfo(QDir::fromNativeSeparators(destFolderIn));
    if (!destInfo.isDir()) {
        outcome.error = QStringLiteral("The folder does not exist: ") + QDir::toNativeSeparators(destFolderIn);
        return outcome;
    }
    const QString destFolder = destInfo.absoluteFilePath();

    QList<PendingFile> pending;
    for (zip_uint64_t index : indexes) {
        const QString flat = flatEntryName(entryName(archive, index));
        PendingFile file;
        file.target = destFolder + u'/' + flat;
        const QFileInfo target(file.target);
        if (target.isDir() && !target.isSymLink()) {
            outcome.error = QStringLiteral("A folder has the name of the file %1.").arg(QDir::toNativeSeparators(file.target));
            removeTemporaries(pending);
            return outcome;
        }
        const bool written = writeEntryToTemporary(archive, index, destFolder, file, outcome.error);
        if (!file.temporary.isEmpty())
            pending.append(file);
        if (!written) {
            removeTemporaries(pending);
            return outcome;
        }
    }

    QSet<QString> seen;
    for (int i = 0; i < pending.size(); ++i) {
        if (!putInPlace(pending[i], outcome.error)) {
            removeTemporaries(pending.mid(i));
            return outcome;
        }
        const QString name = QFileInfo(pending[i].target).fileName();
        if (!seen.contains(name)) {
            seen.insert(name);
            outcome.names.append(name);
        }
    }
    outcome.ok = !outcome.names.isEmpty();
    if (!outcome.ok)
        outcome.error = QStringLiteral("The archive holds no file.");
    return outcome;
}

} // namespace

QString flatEntryName(const QString& entryName)
{
    qsizetype start = 0;
    for (qsizetype i = 0; i < entryName.size(); ++i) {
        const QChar c = entryName.at(i);
        // ":" too, so that "C:x" or an alternate data stream name cannot steer the path.
        if (c == u'/' || c == u'\\' || c == u':')
            start = i + 1;
    }
    const QString name = entryName.mid(start);
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return {};
    return name;
}

Outcome zipFolder(const QString& folderIn, const QString& archiveIn, bool recursive, int level)
{
    Outcome outcome;
    const QFileInfo folderInfo(QDir::fromNativeSeparators(folderIn));
    if (!folderInfo.isDir()) {
        outcome.error = QStringLiteral("The folder does not exist: ") + QDir::toNativeSeparators(folderIn);
        return outcome;
    }
    const QFileInfo archiveInfo(QDir::fromNativeSeparators(archiveIn));
    if (archiveInfo.fileName().isEmpty() || archiveInfo.isDir()) {
        outcome.error = QStringLiteral("Not a file name for an archive: ") + QDir::toNativeSeparators(archiveIn);
        return outcome;
    }
    if (!archiveInfo.absoluteDir().exists()) {
        outcome.error = QStringLiteral("The folder of the archive does not exist: ") +
                        QDir::toNativeSeparators(archiveInfo.absolutePath());
        return outcome;
    }
    const QString archivePath = archiveInfo.absoluteFilePath();
    const QString archiveCanonical = archiveInfo.canonicalFilePath();

    const QDir root(folderInfo.absoluteFilePath());
    QStringList files;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        if (info.absoluteFilePath() == archivePath ||
            (!archiveCanonical.isEmpty() && info.canonicalFilePath() == archiveCanonical))
            continue;
        files.append(root.relativeFilePath(path));
    }
    files.sort();
    if (files.isEmpty()) {
        outcome.error = QStringLiteral("The folder holds no file: ") + QDir::toNativeSeparators(folderIn);
        return outcome;
    }

    // Every file must be readable now; libzip reads them only while closing, where
    // a failure would no longer name the file.
    for (const QString& name : files) {
        QFile file(root.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("Cannot read the file %1: %2")
                                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
            return outcome;
        }
    }

    // ZIP_TRUNCATE starts an empty archive without reading the old file; libzip writes
    // into a temporary file and renames it over the archive only in zip_close.
    int code = 0;
    zip_t* handle = zip_open(QFile::encodeName(archivePath).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!handle) {
        outcome.error = QStringLiteral("Cannot create the archive %1: %2")
                            .arg(QDir::toNativeSeparators(archivePath), libzipError(code));
        return outcome;
    }
    ArchivePtr archive(handle);
    for (const QString& name : files) {
        const QByteArray path = QFile::encodeName(root.filePath(name));
        zip_source_t* source = zip_source_file(archive.get(), path.constData(), 0, 0);
        if (!source) {
            outcome.error = QStringLiteral("Cannot add the file %1: %2")
                                .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get())));
            return outcome;
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(source);
            outcome.error = QStringLiteral("Cannot add the file %1: %2")
                                .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get())));
            return outcome;
        }
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(qBound(1, level, 9)));
    }
    if (zip_close(archive.get()) != 0) {
        outcome.error = QStringLiteral("Cannot write the archive %1: %2")
                            .arg(QDir::toNativeSeparators(archivePath), QString::fromLocal8Bit(zip_strerror(archive.get())));
        return outcome;
    }
    archive.release();
    outcome.names = files;
    outcome.ok = true;
    return outcome;
}

Outcome extractAll(const QString& archiveIn, const QString& destFolder)
{
    Outcome outcome;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), outcome.error);
    if (!archive)
        return outcome;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<zip_uint64_t> indexes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (isFolderEntry(name))
            continue;
        if (flatEntryName(name).isEmpty()) {
            outcome.error = QStringLiteral("The archive holds an entry without a file name: \"%1\"").arg(name);
            return outcome;
        }
        indexes.append(zip_uint64_t(i));
    }
    if (indexes.isEmpty()) {
        outcome.error = QStringLiteral("The archive holds no file: ") + QDir::toNativeSeparators(archiveIn);
        return outcome;
    }
    return extractEntries(archive.get(), indexes, destFolder);
}

Outcome extractEntry(const QString& archiveIn, const QString& wanted, const QString& destFolder)
{
    Outcome outcome;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), outcome.error);
    if (!archive)
        return outcome;
    const QString wantedFlat = flatEntryName(wanted);
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    zip_int64_t found = -1;
    for (zip_int64_t i = 0; i < count && found < 0; ++i)
        if (entryName(archive.get(), zip_uint64_t(i)) == wanted)
            found = i;
    for (zip_int64_t i = 0; i < count && found < 0 && !wantedFlat.isEmpty(); ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (!isFolderEntry(name) && flatEntryName(name).compare(wantedFlat, Qt::CaseInsensitive) == 0)
            found = i;
    }
    if (found < 0 || isFolderEntry(entryName(archive.get(), zip_uint64_t(found))) ||
        flatEntryName(entryName(archive.get(), zip_uint64_t(found))).isEmpty()) {
        outcome.error = QStringLiteral("The archive %1 holds no entry %2.").arg(QDir::toNativeSeparators(archiveIn), wanted);
        return outcome;
    }
    return extractEntries(archive.get(), {zip_uint64_t(found)}, destFolder);
}

QStringList entryNames(const QString& archiveIn, bool* ok)
{
    QString error;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), error);
    if (ok)
        *ok = bool(archive);
    QStringList names;
    if (!archive)
        return names;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i)
        names.append(entryName(archive.get(), zip_uint64_t(i)));
    return names;
}

} // namespace Platform::Zip
