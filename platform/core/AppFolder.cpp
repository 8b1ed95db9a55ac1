/*
 * Resolves the running program's folder and file path in native separators. A test override, kept
 * in a function-local static, is checked first by both functions; otherwise the path comes from
 * Qt, or from the operating system when no QCoreApplication exists yet.
 */
#include "platform/core/AppFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace Platform {

namespace {

// An empty string means no override is set.
QString& testFolder()
{
    static QString folder;
    return folder;
}

QString runningFilePath()
{
    if (QCoreApplication::instance())
        return QCoreApplication::applicationFilePath();
#ifdef Q_OS_WIN
    wchar_t buffer[32768];
    // A null module handle names the running executable; the length returned is the number of
    // characters written, which can be cut short at the buffer's size.
    const DWORD length = GetModuleFileNameW(nullptr, buffer, DWORD(std::size(buffer)));
    return QString::fromWCharArray(buffer, int(length));
#else
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
#endif
}

QString withoutTrailingSeparator(QString path)
{
    // The size check keeps a lone root: "/" stays "/", while "C:\" becomes "C:".
    while (path.size() > 1 && (path.endsWith(u'/') || path.endsWith(u'\\')))
        path.chop(1);
    return path;
}

} // namespace

QString applicationFolder()
{
    if (!testFolder().isEmpty())
        return testFolder();
    return QDir::toNativeSeparators(QFileInfo(runningFilePath()).absolutePath());
}

QString applicationFilePath()
{
    const QString running = runningFilePath();
    // Under the override, only the real executable's file name is kept and joined to the test
    // folder.
    if (!testFolder().isEmpty())
        return testFolder() + pathSeparator() + QFileInfo(running).fileName();
    return QDir::toNativeSeparators(running);
}

void setApplicationFolderForTesting(const QString& folder)
{
    // An empty argument clears the override.
    testFolder() =
        folder.isEmpty() ? QString() : withoutTrailingSeparator(QDir::toNativeSeparators(QDir(folder).absolutePath()));
}

QString pathSeparator()
{
    return QString(QDir::separator());
}

} // namespace Platform
