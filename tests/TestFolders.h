#pragma once
// Copies a folder tree; the fixtures lay out their program folders from the build's.

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

// The build's untouched layout of the shipped program folder (never run from, so a
// herd opened by hand in build/Pastorin cannot change what the tests start from).
// Given by CTest's environment rather than compiled in, so that a clone in another
// folder reuses the compiled tests from the cache; run by hand, a test finds it above
// its working folder.
inline QString builtProgramFolder()
{
    const QString given = qEnvironmentVariable("PASTORIN_PROGRAM_DIR");
    if (!given.isEmpty())
        return given;
    for (QDir dir = QDir::current();;) {
        if (QFileInfo(dir.filePath("ShippedProgram/Common")).isDir())
            return dir.filePath("ShippedProgram");
        if (!dir.cdUp())
            return {};
    }
}

inline bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + it.fileName();
        if (it.fileInfo().isDir()) {
            if (!copyFolder(source, target))
                return false;
        } else if (!QFile::copy(source, target)) {
            return false;
        }
    }
    return true;
}

// The shipped part of a program folder (Common/, TblDef/, UpdateCommonTables/) copied
// from the build's into root, so a test starts the program as a fresh install would.
inline bool copyShippedProgramFolder(const QString& root)
{
    const QString shipped = builtProgramFolder();
    for (const char* sub : {"Common", "TblDef", "UpdateCommonTables"}) {
        if (!copyFolder(shipped + "/" + sub, root + "/" + sub))
            return false;
    }
    return true;
}
