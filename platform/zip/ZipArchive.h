#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <utility>

// Zip archives of folders. No messages and no knowledge of what the files are:
// callers decide what a failure means to the user.
//
// Guarantees:
//  - an archive is always built from scratch into a temporary file beside it and
//    renamed over the old one only when it is complete, so a failed zip leaves any
//    older archive of that name exactly as it was;
//  - extraction is flat: every entry lands directly in the target folder under the
//    last component of its name, so no entry ("../../x", "/etc/x", "C:\x") can
//    write outside that folder; entries without a usable file name are refused;
//  - extraction is all or nothing as far as the file system allows: every entry is
//    first written to a temporary file in the target folder and the files are put in
//    place only when every entry was read completely and its checksum matched.
namespace Platform::Zip {

struct Outcome {
    // True only when every file (or entry) was handled and there was at least one.
    bool ok = false;
    // Files stored in the archive, or files written into the target folder.
    QStringList names;
    // Why it failed, in plain words for the error log; empty on success.
    QString error;
    // SHA-256 (lower-case hex) of the entries asked for in ExtractOptions::hashed, by the
    // name they were written under; computed from the bytes as they were written.
    QMap<QString, QByteArray> sha256;

    int count() const { return int(names.size()); }
    explicit operator bool() const { return ok; }
};

// Puts the files of folder into archive (compressed at the given level, 9 = best).
// Not recursive: the regular files directly in the folder, stored without paths.
// Recursive: every file below the folder, stored with its path relative to it.
// Symbolic links are not followed and an archive lying in the folder itself is
// left out. A folder without files gives a failure and no archive is written.
Outcome zipFolder(const QString& folder, const QString& archive, bool recursive, int level = 9);

// Like zipFolder without recursion, but only the named files of folder (each must
// exist), followed by entries made from memory (name, bytes), e.g. a manifest.
Outcome zipFiles(const QString& folder, const QStringList& names, const QString& archive, int level,
                 const QList<std::pair<QString, QByteArray>>& extraEntries = {});

// An entry whose bytes are made only when the archive is written, after every file
// before it: work done meanwhile (a check of the files being zipped) can decide them.
// make returns false with a reason to stop the archive; it is then not written.
struct LateEntry {
    QString name;
    std::function<bool(QByteArray& bytes, QString& error)> make;
};

// zipFiles with late entries after the files.
Outcome zipFiles(const QString& folder, const QStringList& names, const QString& archive, int level,
                 const QList<LateEntry>& lateEntries);

// Extracts every file entry of archive into the existing folder destFolder,
// replacing files of the same name (read-only ones too). Folder entries are skipped.
Outcome extractAll(const QString& archive, const QString& destFolder);

struct ExtractOptions {
    // Entry names (exact) left in the archive.
    QStringList skip;
    // Refuses the archive as soon as more than this many bytes would be written in all;
    // negative: no bound. An entry is never written beyond the size the archive gives it.
    qint64 maxTotalBytes = -1;
    // Flat names whose SHA-256 is wanted in Outcome::sha256.
    QStringList hashed;
    // False: each file is only handed to the disk to write (not waited for), for a caller
    // that syncs the files itself before it relies on them.
    bool syncToDisk = true;
};
Outcome extractAll(const QString& archive, const QString& destFolder, const ExtractOptions& options);

struct EntryInfo {
    QString name;
    qint64 size = -1; // uncompressed, as the archive gives it; -1 when unknown
    qint64 compressedSize = -1;
};
// The entries of an archive in archive order; ok tells whether it could be read.
QList<EntryInfo> entryInfos(const QString& archive, bool* ok = nullptr);

// The bytes of the entry of exactly this name, when it is there and no larger than
// maxBytes; ok false otherwise (error says why).
QByteArray readEntry(const QString& archive, const QString& name, qint64 maxBytes, bool* ok = nullptr,
                     QString* error = nullptr);

// Extracts the one entry entryName into the existing folder destFolder. The entry
// is found by its exact name, else by its file name without regard to case.
Outcome extractEntry(const QString& archive, const QString& entryName, const QString& destFolder);

// The entry names of an archive in archive order; ok tells whether it could be read.
QStringList entryNames(const QString& archive, bool* ok = nullptr);

// The name a file entry gets when extracted flat: the text after the last "/" or "\",
// or an empty text when that is empty, "." or ".." (the entry is then refused).
QString flatEntryName(const QString& entryName);

} // namespace Platform::Zip
