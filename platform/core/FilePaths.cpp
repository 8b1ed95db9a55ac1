/*
 * Compares paths by the location they resolve to, and converts a path to the standard library's
 * type. resolved() gives the canonical path when the target exists and otherwise the cleaned
 * absolute path, so missing files still compare. SameFileSystemPath compares two resolved paths,
 * and FileLiesInFolder applies it to the file's containing folder.
 */
#include "platform/core/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Platform {

namespace {

QString resolved(const QString& path)
{
    const QFileInfo info(path);
    const QString canonical = info.canonicalFilePath();
    // canonicalFilePath() is empty for a path that does not exist, so such a path falls back to
    // the absolute path. For that path ".." is cleaned away but links are not followed.
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

bool SameFileSystemPath(const QString& a, const QString& b)
{
    // Without this check, blank paths would both resolve to the current folder and compare equal.
    if (a.trimmed().isEmpty() || b.trimmed().isEmpty())
        return false;
#ifdef Q_OS_WIN
    return resolved(a).compare(resolved(b), Qt::CaseInsensitive) == 0;
#else
    return resolved(a) == resolved(b);
#endif
}

bool FileLiesInFolder(const QString& file, const QString& folder)
{
    if (file.trimmed().isEmpty() || folder.trimmed().isEmpty())
        return false;
    // absolutePath() is the folder holding the file, so "dir/sub/f.txt" lies in "dir/sub" but not
    // in "dir".
    return SameFileSystemPath(QFileInfo(file).absolutePath(), folder);
}

std::filesystem::path FileSystemPath(const QString& path)
{
#ifdef Q_OS_WIN
    return std::filesystem::path(path.toStdWString());
#else
    // QFile::encodeName uses the local 8-bit file-name encoding.
    return std::filesystem::path(QFile::encodeName(path).toStdString());
#endif
}

} // namespace Platform
