#pragma once

#include <QString>
#include <QStringList>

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

    int count() const { return int(names.size()); }
    explicit operator bool() const { return ok; }
};

// Puts the files of folder into archive (compressed at the given level, 9 = best).
// Not recursive: the regular files directly in the folder, stored without paths.
// Recursive: every file below the folder, stored with its path relative to it.
// Symbolic links are not followed and an archive lying in the folder itself is
// left out. A folder without files gives a failure and no archive is written.
Outcome zipFolder(const QString& folder, const QString& archive, bool recursive, int level = 9);

// Extracts every file entry of archive into the existing folder destFolder,
// replacing files of the same name (read-only ones too). Folder entries are skipped.
Outcome extractAll(const QString& archive, const QString& destFolder);

// Extracts the one entry entryName into the existing folder destFolder. The entry
// is found by its exact name, else by its file name without regard to case.
Outcome extractEntry(const QString& archive, const QString& entryName, const QString& destFolder);

// The entry names of an archive in archive order; ok tells whether it could be read.
QStringList entryNames(const QString& archive, bool* ok = nullptr);

// The name a file entry gets when extracted flat: the text after the last "/" or "\",
// or an empty text when that is empty, "." or ".." (the entry is then refused).
QString flatEntryName(const QString& entryName);

} // namespace Platform::Zip
