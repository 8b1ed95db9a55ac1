/*
 * Packs files into ZIP archives and unpacks them through libzip. Writing goes through
 * writeArchive: it checks that the files can be read, adds them together with in-memory entries
 * and late entries whose bytes a callback makes while libzip writes, and lets libzip replace the
 * archive only in zip_close. Extraction flattens each entry to its last name part and writes it to
 * a hidden temporary in the destination, counting bytes against an optional total and hashing
 * chosen names. Only when all entries are written are they renamed over their targets. Listing and
 * reading open the archive read-only through ArchivePtr, which discards instead of writing.
 */
#include "platform/zip/ZipArchive.h"

#include "platform/zip/Sha256.h"

#include "platform/core/FilePaths.h"

#include <QDateTime>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QTemporaryFile>

#include <zip.h>

#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>
#include <vector>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

namespace Platform::Zip {

namespace {

// Turns a code from zip_open into text through a temporary zip_error_t, which is finalized only
// after its message has been copied.
QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

struct ArchiveCloser {
    // zip_discard frees the handle without writing, so a handle dropped on an error path leaves
    // the file on disk as it was. After a successful zip_close the handle is already freed and the
    // pointer must be released instead.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
using ArchivePtr = std::unique_ptr<zip_t, ArchiveCloser>;

ArchivePtr openForReading(const QString& archive, QString& error)
{
    // Checked first, so a missing file gets a plain message rather than libzip's code text.
    if (!QFileInfo(archive).isFile()) {
        error = QStringLiteral("The archive does not exist: ") + QDir::toNativeSeparators(archive);
        return nullptr;
    }
    int code = 0;
    zip_t* handle = zip_open(QFile::encodeName(archive).constData(), ZIP_RDONLY, &code);
    if (!handle) {
        error =
            QStringLiteral("Cannot read the archive %1: %2").arg(QDir::toNativeSeparators(archive), libzipError(code));
        return nullptr;
    }
    return ArchivePtr(handle);
}

QString entryName(zip_t* archive, zip_uint64_t index)
{
    // With ZIP_FL_ENC_GUESS libzip returns the name converted to UTF-8, hence fromUtf8. A name
    // libzip cannot give becomes an empty string, which flatEntryName later rejects.
    const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
    return name ? QString::fromUtf8(name) : QString();
}

bool isFolderEntry(const QString& name)
{
    // Both separators count, so "data/" and "data\" are folder entries that extraction skips.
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

// Starts writing the file's data to the disk without waiting, so that a later sync finds
// little left to do.
void startWriteBack(QFileDevice& file)
{
#ifdef Q_OS_LINUX
    ::sync_file_range(file.handle(), 0, 0, SYNC_FILE_RANGE_WRITE);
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
    // Used on the failure paths of extraction, so the hidden temporaries of a failed run are
    // removed.
    for (const PendingFile& file : pending)
        QFile::remove(file.temporary);
}

// What one extraction may still write, and the hashes it keeps.
struct ExtractBudget {
    qint64 remaining = -1; // negative: no bound
    // Flat file names whose contents are hashed while they are written.
    QStringList hashed;
    // Digests keyed by flat name, filled only for entries written whole.
    QMap<QString, QByteArray> sha256;
    // True: each file is fsynced before its rename. False: write-back is only started.
    bool sync = true;
};

// Streams one entry into a new hidden temporary in destFolder and records its path in
// pending.temporary; the caller must have set pending.target. The bytes are checked against the
// entry's stated size and the shared budget, and hashed when the flat name is listed. On false,
// error is set and any temporary is left for the caller to remove.
bool writeEntryToTemporary(zip_t* archive, zip_uint64_t index, const QString& destFolder, PendingFile& pending,
                           ExtractBudget& budget, QString& error)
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
    // The temporary sits in the destination folder, so the later rename stays on one file system
    // and replaces the target in one step.
    QTemporaryFile temporary(destFolder + QStringLiteral("/.unzip-XXXXXX"));
    // The file must outlive this object to be renamed by putInPlace; extractEntries removes it on
    // failure.
    temporary.setAutoRemove(false);
    if (!temporary.open()) {
        zip_fclose(entry);
        error = QStringLiteral("Cannot write into the folder %1: %2")
                    .arg(QDir::toNativeSeparators(destFolder), temporary.errorString());
        return false;
    }
    // Recorded as soon as the file exists, so a failure below still lets the caller remove it.
    pending.temporary = temporary.fileName();

    // Taken from the target, not the raw entry name, so an entry "sub/herd.db" matches the hashed
    // name "herd.db".
    const QString flat = QFileInfo(pending.target).fileName();
    std::unique_ptr<Sha256> hash;
    if (budget.hashed.contains(flat))
        hash = std::make_unique<Sha256>();
    // Without a stated size, neither the longer nor the shorter check applies, and only the budget
    // bounds the entry.
    const bool sized = stat.valid & ZIP_STAT_SIZE;

    // 256 KiB per thread, kept off the stack and reused for every entry.
    static thread_local char buffer[1 << 18];
    zip_uint64_t total = 0;
    bool good = true;
    for (;;) {
        const zip_int64_t read = zip_fread(entry, buffer, sizeof buffer);
        if (read < 0) {
            error = QStringLiteral("Cannot read the entry %1: %2")
                        .arg(name, QString::fromLocal8Bit(zip_file_strerror(entry)));
            good = false;
            break;
        }
        if (read == 0)
            break;
        // A lying size or a bomb: never more than the archive announced, never more
        // than the caller allows in all.
        if (sized && total + zip_uint64_t(read) > stat.size) {
            error = QStringLiteral("The entry %1 is longer than the archive says.").arg(name);
            good = false;
            break;
        }
        // The budget is shared by all entries of one extraction. With 1000 bytes allowed, entries
        // of 600 and 500 bytes fail on the second, at the read of 500 when only 400 remain.
        if (budget.remaining >= 0) {
            if (read > budget.remaining) {
                error = QStringLiteral("The archive expands to more than its files may take.");
                good = false;
                break;
            }
            budget.remaining -= read;
        }
        if (hash)
            hash->addData(QByteArrayView(buffer, read));
        if (temporary.write(buffer, read) != read) {
            error = QStringLiteral("Cannot write the file %1: %2")
                        .arg(QDir::toNativeSeparators(pending.target), temporary.errorString());
            good = false;
            break;
        }
        total += zip_uint64_t(read);
    }
    zip_fclose(entry);
    // Also catches an entry that ends early: one stated as 100 bytes that yields 90 is rejected
    // here.
    if (good && (stat.valid & ZIP_STAT_SIZE) && total != stat.size) {
        error = QStringLiteral("The entry %1 is shorter than the archive says.").arg(name);
        good = false;
    }
    // hexResult is called once per hash object, and only for an entry written whole.
    if (good && hash)
        budget.sha256.insert(flat, hash->hexResult());
    if (good && !temporary.flush()) {
        error = QStringLiteral("Cannot write the file %1: %2")
                    .arg(QDir::toNativeSeparators(pending.target), temporary.errorString());
        good = false;
    }
    if (good) {
        // With sync the data is on disk before the rename in putInPlace; otherwise the write-back
        // is only started, which returns sooner.
        if (budget.sync)
            syncToDisk(temporary);
        else
            startWriteBack(temporary);
        // The modification time stored in the archive, when there is one, goes onto the file.
        if (stat.valid & ZIP_STAT_MTIME)
            temporary.setFileTime(QDateTime::fromSecsSinceEpoch(qint64(stat.mtime)), QFileDevice::FileModificationTime);
    }
    temporary.close();
    return good;
}

// Renames the temporary over the target, replacing an existing file, and returns false with error
// set when the rename fails.
bool putInPlace(const PendingFile& file, QString& error)
{
    const QFileInfo target(file.target);
    // An existing read-only file is made writable first so that it can be replaced. A symbolic
    // link is left alone, since changing its permissions would change those of the file it points
    // to.
    if (target.exists() && !target.isSymLink() && !target.isWritable())
        QFile::setPermissions(file.target,
                              QFile::permissions(file.target) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    std::error_code code;
    // FileSystemPath converts the Qt paths for std::filesystem; the error_code form reports
    // failure without throwing.
    std::filesystem::rename(Platform::FileSystemPath(file.temporary), Platform::FileSystemPath(file.target), code);
    if (code) {
        error = QStringLiteral("Cannot replace the file %1: %2")
                    .arg(QDir::toNativeSeparators(file.target), QString::fromStdString(code.message()));
        return false;
    }
    // QTemporaryFile creates its file readable and writable by the owner only. This widens it to
    // read for group and others, whatever the entry or the replaced file had.
    QFile::setPermissions(file.target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser
                                           | QFileDevice::WriteUser | QFileDevice::ReadGroup | QFileDevice::ReadOther);
    return true;
}

// Writes the chosen entries into destFolder: all of them, or none when any fails
// before the files are put in place.
Outcome extractEntries(zip_t* archive, const QList<zip_uint64_t>& indexes, const QString& destFolderIn,
                       ExtractBudget budget = {})
{
    Outcome outcome;
    // Native separators are accepted.
    const QFileInfo destInfo(QDir::fromNativeSeparators(destFolderIn));
    if (!destInfo.isDir()) {
        outcome.error = QStringLiteral("The folder does not exist: ") + QDir::toNativeSeparators(destFolderIn);
        return outcome;
    }
    // Absolute, so targets and temporaries are full paths.
    const QString destFolder = destInfo.absoluteFilePath();

    QList<PendingFile> pending;
    // First pass: every entry is written to a temporary, and nothing is renamed until all have
    // been written.
    for (zip_uint64_t index : indexes) {
        const QString flat = flatEntryName(entryName(archive, index));
        PendingFile file;
        file.target = destFolder + u'/' + flat;
        const QFileInfo target(file.target);
        // A folder standing at a target's place fails the extraction before this entry is written,
        // and earlier temporaries are removed.
        if (target.isDir() && !target.isSymLink()) {
            outcome.error =
                QStringLiteral("A folder has the name of the file %1.").arg(QDir::toNativeSeparators(file.target));
            removeTemporaries(pending);
            return outcome;
        }
        const bool written = writeEntryToTemporary(archive, index, destFolder, file, budget, outcome.error);
        // Added even when the write failed, so its temporary is removed with the others.
        if (!file.temporary.isEmpty())
            pending.append(file);
        if (!written) {
            removeTemporaries(pending);
            return outcome;
        }
    }

    QSet<QString> seen;
    // Second pass, in entry order. If renaming entry i fails, the files before i stay in place and
    // only the temporaries from i on are removed.
    for (int i = 0; i < pending.size(); ++i) {
        if (!putInPlace(pending[i], outcome.error)) {
            removeTemporaries(pending.mid(i));
            return outcome;
        }
        const QString name = QFileInfo(pending[i].target).fileName();
        // Entries "a/x.txt" then "b/x.txt" are both renamed onto x.txt, the later one winning, and
        // x.txt is listed once.
        if (!seen.contains(name)) {
            seen.insert(name);
            outcome.names.append(name);
        }
    }
    // ok needs at least one file put in place.
    outcome.ok = !outcome.names.isEmpty();
    if (!outcome.ok)
        outcome.error = QStringLiteral("The archive holds no file.");
    // Empty when no name was hashed.
    outcome.sha256 = budget.sha256;
    return outcome;
}

// Writes files (relative to root) and entries from memory into archivePath, replacing it whole.
// The source of a late entry: its bytes are made when libzip first asks about it, which
// it does while writing the archive, right before writing that entry.
struct LateSource {
    // Supplies the entry's name and make(), which fills the bytes or gives a reason.
    LateEntry entry;
    QByteArray bytes;
    // make() runs at most once, although both STAT and OPEN ask for the bytes.
    bool made = false;
    // Read position in bytes, reset by each OPEN.
    zip_uint64_t offset = 0;
    // The error libzip fetches with ZIP_SOURCE_ERROR after a command returns -1; it is initialized
    // in the constructor and finalized in the destructor.
    zip_error_t error;
    // Why make() failed. While it is non-empty every later ensureMade fails too, and writeArchive
    // reports it in place of libzip's message.
    QString reason;
    LateSource() { zip_error_init(&error); }
    ~LateSource() { zip_error_fini(&error); }

    bool ensureMade()
    {
        if (!made) {
            made = true;
            QString why;
            // When make() gives no reason, a default naming the entry is used, so reason is
            // non-empty after any failure.
            if (!entry.make(bytes, why))
                reason = why.isEmpty() ? QStringLiteral("The entry %1 cannot be made.").arg(entry.name) : why;
        }
        if (reason.isEmpty())
            return true;
        // ZIP_ER_INTERNAL stands for any failure of make(); the text shown to the user comes from
        // reason.
        zip_error_set(&error, ZIP_ER_INTERNAL, 0);
        return false;
    }
};

zip_int64_t lateSourceCallback(void* state, void* data, zip_uint64_t length, zip_source_cmd_t command)
{
    // state is the LateSource that writeArchive passed to zip_source_function.
    auto* source = static_cast<LateSource*>(state);
    switch (command) {
    case ZIP_SOURCE_OPEN:
        source->offset = 0;
        return source->ensureMade() ? 0 : -1;
    case ZIP_SOURCE_READ: {
        // Copies what is left, at most length bytes. For 10 bytes at offset 8 with length 4096 it
        // copies 2; at the end it returns 0, which libzip takes as end of data.
        const zip_uint64_t n = qMin(zip_uint64_t(source->bytes.size()) - source->offset, length);
        if (n > 0)
            std::memcpy(data, source->bytes.constData() + source->offset, size_t(n));
        source->offset += n;
        return zip_int64_t(n);
    }
    case ZIP_SOURCE_CLOSE:
        return 0;
    case ZIP_SOURCE_STAT: {
        // ZIP_SOURCE_GET_ARGS checks that libzip's buffer can hold a zip_stat_t, and sets
        // source->error when it cannot.
        auto* st = ZIP_SOURCE_GET_ARGS(zip_stat_t, data, length, &source->error);
        if (!st || !source->ensureMade())
            return -1;
        zip_stat_init(st);
        st->size = zip_uint64_t(source->bytes.size());
        // No file stands behind the entry, so its time is the moment libzip asks.
        st->mtime = std::time(nullptr);
        st->valid |= ZIP_STAT_SIZE | ZIP_STAT_MTIME;
        return sizeof(zip_stat_t);
    }
    case ZIP_SOURCE_ERROR:
        // Copies the stored error into libzip's buffer.
        return zip_error_to_data(&source->error, data, length);
    case ZIP_SOURCE_FREE:
        return 0; // owned by writeArchive
    case ZIP_SOURCE_SUPPORTS:
        // Tells libzip which commands are handled here; any other command is refused below with
        // ZIP_ER_OPNOTSUPP.
        return zip_source_make_command_bitmap(ZIP_SOURCE_OPEN, ZIP_SOURCE_READ, ZIP_SOURCE_CLOSE, ZIP_SOURCE_STAT,
                                              ZIP_SOURCE_ERROR, ZIP_SOURCE_FREE, -1);
    default:
        zip_error_set(&source->error, ZIP_ER_OPNOTSUPP, 0);
        return -1;
    }
}

// Replaces archivePath with a new archive of files (named relative to root), extraEntries and
// lateEntries, each deflated at level clamped to 1..9. On success names lists files, extras and
// late entries in that order. An error before zip_close succeeds leaves the handle to zip_discard,
// so the old archive file is not overwritten.
Outcome writeArchive(const QDir& root, const QStringList& files, const QString& archivePath, int level,
                     const QList<std::pair<QString, QByteArray>>& extraEntries,
                     const QList<LateEntry>& lateEntries = {})
{
    Outcome outcome;
    // Every file must be readable now; libzip reads them only while closing, where
    // a failure would no longer name the file.
    for (const QString& name : files) {
        // Opened only as a test; each file closes at the end of its iteration.
        QFile file(root.filePath(name));
        if (!file.open(QIODevice::ReadOnly)) {
            outcome.error = QStringLiteral("Cannot read the file %1: %2")
                                .arg(QDir::toNativeSeparators(file.fileName()), file.errorString());
            return outcome;
        }
    }

    // The late entries' sources outlive the archive handle, which reads them until
    // zip_close or zip_discard: declared first, destroyed last.
    std::vector<std::unique_ptr<LateSource>> late;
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
    // Adds one source under name, or sets outcome.error and returns false. A null source means
    // libzip could not create it. With ZIP_FL_OVERWRITE a name added twice replaces the earlier
    // entry instead of failing.
    auto add = [&](const QString& name, zip_source_t* source) {
        if (!source) {
            outcome.error = QStringLiteral("Cannot add the file %1: %2")
                                .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get())));
            return false;
        }
        const zip_int64_t index =
            zip_file_add(archive.get(), name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            // libzip takes ownership of a source only when zip_file_add succeeds, so a rejected
            // one is freed here.
            zip_source_free(source);
            outcome.error = QStringLiteral("Cannot add the file %1: %2")
                                .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get())));
            return false;
        }
        // A level of 0 becomes 1, and 12 becomes 9.
        zip_set_file_compression(archive.get(), zip_uint64_t(index), ZIP_CM_DEFLATE, zip_uint32_t(qBound(1, level, 9)));
        return true;
    };
    for (const QString& name : files) {
        const QByteArray path = QFile::encodeName(root.filePath(name));
        // Start 0 and length 0 take the whole file, which libzip reads only during zip_close.
        if (!add(name, zip_source_file(archive.get(), path.constData(), 0, 0)))
            return outcome;
    }
    // The bytes must live until zip_close; the list is the caller's and outlives it.
    for (const auto& [name, bytes] : extraEntries)
        if (!add(name, zip_source_buffer(archive.get(), bytes.constData(), zip_uint64_t(bytes.size()), 0)))
            return outcome;
    for (const LateEntry& entry : lateEntries) {
        // Held through unique_ptr, so the address given to libzip as callback state stays put when
        // the vector grows.
        late.push_back(std::make_unique<LateSource>());
        late.back()->entry = entry;
        if (!add(entry.name, zip_source_function(archive.get(), lateSourceCallback, late.back().get())))
            return outcome;
    }
    // All sources are read and written here, so each late entry's make() runs during this call.
    if (zip_close(archive.get()) != 0) {
        QString reason;
        // When several late entries failed, the last reason found is reported.
        for (const auto& source : late)
            if (!source->reason.isEmpty())
                reason = source->reason;
        outcome.error = !reason.isEmpty() ? reason
                                          : QStringLiteral("Cannot write the archive %1: %2")
                                                .arg(QDir::toNativeSeparators(archivePath),
                                                     QString::fromLocal8Bit(zip_strerror(archive.get())));
        return outcome;
    }
    // A successful zip_close has freed the handle; release keeps ArchivePtr from discarding it a
    // second time.
    archive.release();
    outcome.names = files;
    for (const auto& extra : extraEntries)
        outcome.names.append(extra.first);
    for (const LateEntry& entry : lateEntries)
        outcome.names.append(entry.name);
    outcome.ok = true;
    return outcome;
}

// The archive's path when it can be written at all, else empty with the reason.
QString checkedArchivePath(const QString& archiveIn, QString& error)
{
    // Native separators are accepted.
    const QFileInfo archiveInfo(QDir::fromNativeSeparators(archiveIn));
    // A path ending in a separator has an empty file name; an existing folder is refused too.
    if (archiveInfo.fileName().isEmpty() || archiveInfo.isDir()) {
        error = QStringLiteral("Not a file name for an archive: ") + QDir::toNativeSeparators(archiveIn);
        return {};
    }
    if (!archiveInfo.absoluteDir().exists()) {
        error = QStringLiteral("The folder of the archive does not exist: ")
                + QDir::toNativeSeparators(archiveInfo.absolutePath());
        return {};
    }
    // Absolute; the archive itself need not exist yet.
    return archiveInfo.absoluteFilePath();
}

// The folder to pack when it exists, else empty with the reason.
QString checkedFolderPath(const QString& folderIn, QString& error)
{
    const QFileInfo folderInfo(QDir::fromNativeSeparators(folderIn));
    // Native separators are accepted; a file or a missing path is refused.
    if (!folderInfo.isDir()) {
        error = QStringLiteral("The folder does not exist: ") + QDir::toNativeSeparators(folderIn);
        return {};
    }
    return folderInfo.absoluteFilePath();
}

// What both zipFiles check before writing: the folder, the archive's path, something to pack and
// names that are plain file names of the folder. False with the reason when one fails.
bool checkZipFilesArgs(const QString& folderIn, const QStringList& names, const QString& archiveIn, bool hasExtras,
                       QString& folderPath, QString& archivePath, QString& error)
{
    // The checks run in the order listed, and the first failure is reported.
    folderPath = checkedFolderPath(folderIn, error);
    if (folderPath.isEmpty())
        return false;
    archivePath = checkedArchivePath(archiveIn, error);
    if (archivePath.isEmpty())
        return false;
    // An empty name list is allowed when extra or late entries supply the contents.
    if (names.isEmpty() && !hasExtras) {
        error = QStringLiteral("The folder holds no file: ") + QDir::toNativeSeparators(folderIn);
        return false;
    }
    for (const QString& name : names)
        if (flatEntryName(name) != name) {
            error = QStringLiteral("Not a file name of the folder: ") + name;
            return false;
        }
    return true;
}

} // namespace

// Keeps what follows the last '/', '\' or ':', and returns empty for nothing, "." or "..".
// Examples: "a/b\c.txt" gives "c.txt", "C:x" gives "x", "dir/" gives "", "a/.." gives "".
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

// Packs every file of the folder, hidden ones included and symbolic links left out, plus the files
// of subfolders when recursive is set. Entries are named by their path relative to the folder and
// sorted, so their order does not depend on the order of the directory listing.
Outcome zipFolder(const QString& folderIn, const QString& archiveIn, bool recursive, int level)
{
    Outcome outcome;
    const QString folderPath = checkedFolderPath(folderIn, outcome.error);
    if (folderPath.isEmpty())
        return outcome;
    const QString archivePath = checkedArchivePath(archiveIn, outcome.error);
    if (archivePath.isEmpty())
        return outcome;
    // Empty while the archive does not exist; only the absolute-path comparison then applies.
    const QString archiveCanonical = QFileInfo(archivePath).canonicalFilePath();

    const QDir root(folderPath);
    QStringList files;
    QDirIterator it(root.absolutePath(), QDir::Files | QDir::Hidden | QDir::NoSymLinks,
                    recursive ? QDirIterator::Subdirectories : QDirIterator::NoIteratorFlags);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info = it.fileInfo();
        // The archive may lie inside the folder being packed; it is skipped by its path or,
        // through links, by its canonical path, so it is not packed into itself.
        if (info.absoluteFilePath() == archivePath
            || (!archiveCanonical.isEmpty() && info.canonicalFilePath() == archiveCanonical))
            continue;
        // With recursive set, names such as "sub/x.txt" keep their folder; extraction flattens
        // them again.
        files.append(root.relativeFilePath(path));
    }
    files.sort();
    if (files.isEmpty()) {
        outcome.error = QStringLiteral("The folder holds no file: ") + QDir::toNativeSeparators(folderIn);
        return outcome;
    }

    return writeArchive(root, files, archivePath, level, {});
}

Outcome zipFiles(const QString& folderIn, const QStringList& names, const QString& archiveIn, int level,
                 const QList<std::pair<QString, QByteArray>>& extraEntries)
{
    Outcome outcome;
    QString folderPath, archivePath;
    if (!checkZipFilesArgs(folderIn, names, archiveIn, !extraEntries.isEmpty(), folderPath, archivePath, outcome.error))
        return outcome;
    return writeArchive(QDir(folderPath), names, archivePath, level, extraEntries);
}

Outcome extractAll(const QString& archiveIn, const QString& destFolder)
{
    return extractAll(archiveIn, destFolder, ExtractOptions());
}

// Collects every entry except folder entries and names in options.skip (matched against the full
// entry name), fails when one has no file name, and extracts the rest with the options' byte
// limit, hashed names and sync choice.
Outcome extractAll(const QString& archiveIn, const QString& destFolder, const ExtractOptions& options)
{
    Outcome outcome;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), outcome.error);
    if (!archive)
        return outcome;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    QList<zip_uint64_t> indexes;
    for (zip_int64_t i = 0; i < count; ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (isFolderEntry(name) || options.skip.contains(name))
            continue;
        // An entry without a name fails the whole extraction before anything is written; it is not
        // just skipped.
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
    ExtractBudget budget;
    budget.remaining = options.maxTotalBytes;
    budget.hashed = options.hashed;
    budget.sync = options.syncToDisk;
    return extractEntries(archive.get(), indexes, destFolder, std::move(budget));
}

// Looks first for the exact entry name. Only when none matches does it take the first non-folder
// entry whose flat name equals wanted's, ignoring case: "HERD.DB" finds "backup/herd.db". The
// default budget sets no limit, hashes nothing and syncs.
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
    // Skipped when wanted has no flat name, such as "dir/".
    for (zip_int64_t i = 0; i < count && found < 0 && !wantedFlat.isEmpty(); ++i) {
        const QString name = entryName(archive.get(), zip_uint64_t(i));
        if (!isFolderEntry(name) && flatEntryName(name).compare(wantedFlat, Qt::CaseInsensitive) == 0)
            found = i;
    }
    // An exact match may still be a folder entry or one without a name, and is refused here.
    if (found < 0 || isFolderEntry(entryName(archive.get(), zip_uint64_t(found)))
        || flatEntryName(entryName(archive.get(), zip_uint64_t(found))).isEmpty()) {
        outcome.error =
            QStringLiteral("The archive %1 holds no entry %2.").arg(QDir::toNativeSeparators(archiveIn), wanted);
        return outcome;
    }
    return extractEntries(archive.get(), {zip_uint64_t(found)}, destFolder);
}

// Raw names in archive order, folder entries included. When the archive cannot be opened the list
// is empty, *ok is false and the reason is dropped.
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

// As entryNames, with each entry's size and compressed size when libzip's stat has them; an entry
// whose stat fails keeps EntryInfo's own defaults.
QList<EntryInfo> entryInfos(const QString& archiveIn, bool* ok)
{
    QString error;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), error);
    if (ok)
        *ok = bool(archive);
    QList<EntryInfo> entries;
    if (!archive)
        return entries;
    const zip_int64_t count = zip_get_num_entries(archive.get(), 0);
    for (zip_int64_t i = 0; i < count; ++i) {
        EntryInfo entry;
        entry.name = entryName(archive.get(), zip_uint64_t(i));
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive.get(), zip_uint64_t(i), 0, &stat) == 0) {
            if (stat.valid & ZIP_STAT_SIZE)
                entry.size = qint64(stat.size);
            if (stat.valid & ZIP_STAT_COMP_SIZE)
                entry.compressedSize = qint64(stat.comp_size);
        }
        entries.append(entry);
    }
    return entries;
}

// Reads one entry, found by its exact name, into memory after checking its stated size against
// maxBytes, and requires exactly that many bytes followed by the end of the data. On failure the
// array is empty, so ok, when given, is what tells an empty entry from a failure.
QByteArray readEntry(const QString& archiveIn, const QString& name, qint64 maxBytes, bool* ok, QString* error)
{
    QString why;
    QByteArray bytes;
    bool good = false;
    ArchivePtr archive = openForReading(QDir::fromNativeSeparators(archiveIn), why);
    if (archive) {
        // Flags 0: the name must match as stored, case included.
        const zip_int64_t index = zip_name_locate(archive.get(), name.toUtf8().constData(), 0);
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (index < 0 || zip_stat_index(archive.get(), zip_uint64_t(index), 0, &stat) != 0
            || !(stat.valid & ZIP_STAT_SIZE)) {
            why = QStringLiteral("The archive holds no entry %1.").arg(name);
        } else if (qint64(stat.size) > maxBytes) {
            why = QStringLiteral("The entry %1 is larger than expected.").arg(name);
        } else if (zip_file_t* entry = zip_fopen_index(archive.get(), zip_uint64_t(index), 0)) {
            bytes.resize(qsizetype(stat.size));
            zip_int64_t total = 0;
            while (total < zip_int64_t(stat.size)) {
                const zip_int64_t read = zip_fread(entry, bytes.data() + total, stat.size - zip_uint64_t(total));
                // An error or an early end stops the loop; the atEnd check below turns it into a
                // failure.
                if (read <= 0)
                    break;
                total += read;
            }
            char probe = 0;
            // Reading on to the end lets libzip check the entry's checksum.
            const bool atEnd = total == zip_int64_t(stat.size) && zip_fread(entry, &probe, 1) == 0;
            if (!atEnd)
                why = QStringLiteral("Cannot read the entry %1: %2")
                          .arg(name, QString::fromLocal8Bit(zip_file_strerror(entry)));
            good = atEnd;
            zip_fclose(entry);
        } else {
            why = QStringLiteral("Cannot open the entry %1: %2")
                      .arg(name, QString::fromLocal8Bit(zip_strerror(archive.get())));
        }
    }
    if (ok)
        *ok = good;
    if (error)
        *error = good ? QString() : why;
    // Bytes read before a failure are dropped.
    return good ? bytes : QByteArray();
}

} // namespace Platform::Zip

namespace Platform::Zip {

Outcome zipFiles(const QString& folderIn, const QStringList& names, const QString& archiveIn, int level,
                 const QList<LateEntry>& lateEntries)
{
    Outcome outcome;
    QString folderPath, archivePath;
    if (!checkZipFilesArgs(folderIn, names, archiveIn, !lateEntries.isEmpty(), folderPath, archivePath, outcome.error))
        return outcome;
    return writeArchive(QDir(folderPath), names, archivePath, level, {}, lateEntries);
}

} // namespace Platform::Zip
