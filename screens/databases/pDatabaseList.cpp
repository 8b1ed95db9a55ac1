#include "screens/databases/pDatabaseList.h"

#include "database/pVRKCommon.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/AppFolder.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreRecovery.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStorageInfo>

#include <algorithm>

namespace {

// The folder as the file system names it (links resolved), or its clean absolute path
// when it does not exist.
QString resolved(const QString& folder)
{
    const QFileInfo info(folder);
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

// Whether inner is the folder outer or lies inside it.
bool isSameOrInside(const QString& inner, const QString& outer)
{
    if (inner.isEmpty() || outer.isEmpty())
        return false;
    const Qt::CaseSensitivity cs =
#ifdef Q_OS_WIN
        Qt::CaseInsensitive;
#else
        Qt::CaseSensitive;
#endif
    if (inner.compare(outer, cs) == 0)
        return true;
    const QString prefix = outer.endsWith(QLatin1Char('/')) ? outer : outer + QLatin1Char('/');
    return inner.startsWith(prefix, cs);
}

// The program's own folders: no herd database lies in them.
QStringList programFolders()
{
    const QString program = GetApplicationFolder();
    QStringList folders;
    for (const char* sub : {"Common", "Local", "Settings", "Export", "Backup", "Temp", "TempLists", "TblDef",
                            "UpdateCommonTables", "Pictures", "Private", "Reports", "BDE"})
        folders << resolved(program + QLatin1Char('/') + QLatin1String(sub));
    if (!SavedSettings.ReportsPath.trimmed().isEmpty())
        folders << resolved(SavedSettings.ReportsPath);
    return folders;
}

// The folders a removal may never take with it: those above and the places a wrong path
// most likely names.
QStringList keptFolders()
{
    QStringList folders = programFolders();
    folders << resolved(GetApplicationFolder()) << resolved(QDir::homePath()) << resolved(QDir::rootPath())
            << resolved(QDir::tempPath());
    return folders;
}

QFileInfoList filesIn(const QString& folder)
{
    // Hidden files are listed too so the rule below can leave those starting with a point.
    return QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace

QString CreateDatabaseQuestion()
{
    return QStringLiteral("A new database will be created.\rAre you sure?");
}

QString NewDatabaseQuestion()
{
    return QStringLiteral("A new database will be created.\r\nAre you sure?");
}

QString BlankDescriptionMessage()
{
    return QStringLiteral("The Database Description cannot be blank.");
}

QString RemoveDatabaseQuestion()
{
    return QStringLiteral("WARNING: If you remove the highlighted database, \r"
                          "you will permanently DELETE ALL the data in that database.\r\r"
                          "Are you sure?");
}

QString MissingDatabaseFolderMessage(const QString& folder)
{
    return QStringLiteral("Error: the database directory: \"") + folder + QStringLiteral("\" does not exist.");
}

QString RemoveMissingDatabaseRowQuestion()
{
    return QStringLiteral("Do you want to remove the highlighted database from the database list?");
}

QString NotAHerdFolderMessage(const QString& folder)
{
    return QStringLiteral("Error: the folder \"") + folder
           + QStringLiteral(
               "\" is not a database folder of this program, so it was not removed.\r\n"
               "Please correct the Database Path of the highlighted database or remove the folder by hand.");
}

QString CannotDeleteFilesMessage()
{
    return QStringLiteral("Error: cannot delete files in the selected database.");
}

QString CannotRemoveFolderMessage(const QString& folder)
{
    return QStringLiteral("Error: cannot remove the directory: ") + folder;
}

QString OpenMissingDatabaseMessage(const QString& description, const QString& path)
{
    return QStringLiteral("The following database does not exist:\r\r"
                          "Description: %1\r"
                          "Database Path: %2\r\r"
                          "Please select a different database to open.")
        .arg(description, path);
}

QString OpenDatabaseFailedMessage(const QString& description)
{
    return QStringLiteral("Error: cannot open the database: ") + description
           + QStringLiteral("\r\nPlease select a different database to open.");
}

QString EditListHint()
{
    return QStringLiteral("To edit this list, press the Edit button.");
}

QString SavedDescription(const QString& typed)
{
    return typed.trimmed().isEmpty() ? QString() : typed;
}

QString WithTrailingSeparator(const QString& folder)
{
    return AddBackslash(folder);
}

bool IsRemovableHerdFolder(const QString& folder)
{
    if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
        return false;
    const QString target = resolved(folder);
    // A file system root (a drive or a mount point) is never a herd database.
    if (QStorageInfo(target).rootPath() == target)
        return false;
    for (const QString& kept : keptFolders())
        if (isSameOrInside(kept, target))
            return false;
    for (const QString& own : programFolders())
        if (isSameOrInside(target, own))
            return false;
    const QFileInfoList files = filesIn(folder);
    if (files.isEmpty())
        return true;
    for (const QFileInfo& f : files)
        if (f.fileName().compare(QLatin1String(Platform::TableStore::StoreFileName), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

FolderRemoval RemoveHerdFolder(const QString& folder)
{
    // The store's changes are written back into its file and every connection let go,
    // so no file is held open and no journal is left to replay into a half-deleted folder.
    Platform::TableStore::Session::instance().closeFolder(folder);

    QFileInfoList files = filesIn(folder);
    std::stable_partition(files.begin(), files.end(), [](const QFileInfo& f) {
        return f.fileName().startsWith(QLatin1String(Platform::TableStore::StoreFileName), Qt::CaseInsensitive);
    });
    for (const QFileInfo& f : files) {
        if (f.fileName().startsWith(QLatin1Char('.')))
            continue;
        // Another herd's journal still names it: deleted, that herd would keep a half-made
        // move for good.
        if (Platform::TableStore::IsSuperJournalInUse(f.absoluteFilePath()) || !QFile::remove(f.absoluteFilePath()))
            return FolderRemoval::FilesRemain;
    }
    // Off the folder before it goes: a process cannot remove the folder it stands in.
    QDir::setCurrent(GetApplicationFolder());
    QDir parent(QFileInfo(folder).absoluteFilePath());
    const QString name = parent.dirName();
    if (!parent.cdUp() || !parent.rmdir(name))
        return FolderRemoval::FolderRemains;
    return FolderRemoval::Removed;
}

QString DatabaseListSaveFailedMessage()
{
    return QStringLiteral("Error: cannot save the changes to the database list.");
}

QString DatabaseListRemoveFailedMessage()
{
    return QStringLiteral("Error: cannot remove the database from the database list.");
}

QString DatabaseListEditorOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Database List Editor.");
}

QString SelectDatabaseOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Select Database screen.");
}
