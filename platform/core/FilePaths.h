#pragma once

#include <QString>

#include <filesystem>

namespace Platform {

// Whether two paths name the same file or folder as the file system sees it: links and
// "." or ".." resolved, then compared with the file system's own case rule (without case
// on Windows, exactly elsewhere). Empty paths name nothing.
bool SameFileSystemPath(const QString& a, const QString& b);

// The path as the standard library's file operations take it: wide characters on Windows,
// the file system's own encoding elsewhere.
std::filesystem::path FileSystemPath(const QString& path);

// Whether the file lies directly in the folder (not in a sub-folder), by the same rule.
bool FileLiesInFolder(const QString& file, const QString& folder);

} // namespace Platform
