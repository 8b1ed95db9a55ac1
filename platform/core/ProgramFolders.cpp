/*
 * Builds the program's folder paths from the application folder and the platform separator, and
 * creates the fixed subfolders Settings, Export, Temp and TempLists on request. Only the Temp
 * getters append a trailing separator; AddBackslash adds one only when it is missing.
 */
#include "platform/core/ProgramFolders.h"

#include "platform/core/AppFolder.h"
#include "platform/core/FilePaths.h"

#include <QDir>
#include <QFileInfo>

QString GetProgramSubFolder(const QString& name, bool create)
{
    const QString folder = GetApplicationFolder() + Platform::pathSeparator() + name;
    // mkdir makes only this one level. Its result is ignored, so the path is returned either way.
    if (create && !QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return folder;
}

QString GetApplicationFolder()
{
    return Platform::applicationFolder();
}

QString AddBackslash(const QString& folder)
{
    // A forward slash also counts as a trailing separator, so "C:/data/" comes back unchanged.
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(Platform::pathSeparator()))
        return folder;
    return folder + Platform::pathSeparator();
}

QString GetSettingsFolder()
{
    return GetProgramSubFolder(QStringLiteral("Settings"), true);
}

QString GetExportFolder()
{
    return GetProgramSubFolder(QStringLiteral("Export"), true);
}

QString GetTempFolder()
{
    return GetProgramSubFolder(QStringLiteral("Temp"), true) + Platform::pathSeparator();
}

QString GetTempListsFolder()
{
    return GetProgramSubFolder(QStringLiteral("TempLists"), true) + Platform::pathSeparator();
}
