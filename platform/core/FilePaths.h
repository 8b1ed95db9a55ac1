#pragma once

#include <QString>

namespace Platform {

// Whether two paths name the same file or folder as the file system sees it: links and
// "." or ".." resolved, then compared with the file system's own case rule (without case
// on Windows, exactly elsewhere). Empty paths name nothing.
bool SameFileSystemPath(const QString& a, const QString& b);

// Whether the file lies directly in the folder (not in a sub-folder), by the same rule.
bool FileLiesInFolder(const QString& file, const QString& folder);

} // namespace Platform
