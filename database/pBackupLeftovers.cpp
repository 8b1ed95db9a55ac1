// What killed backups and restores leave behind, removed at the next start.
#include "database/pBackupRestore.h"

#include "database/BackupFiles.h"
#include "database/pCommon.h"
#include "database/pDatabaseInfo.h"
#include "database/pVRKCommon.h"

#include "platform/core/Failure.h"
#include "platform/core/ProgramFolders.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>

using namespace BackupRestore;
using Platform::TableStore::Database;
using Platform::TableStore::Session;
using Platform::TableStore::Statement;

namespace {

// What a backup killed while building "<archive>.part" left beside it: the part itself
// and the library's own temporary "<archive>.part.XXXXXX".
void removePartFiles(const QString& part)
{
    const QFileInfo info(part);
    if (!info.fileName().endsWith(QStringLiteral(".zip") + kPartSuffix, Qt::CaseInsensitive))
        return;
    QFile::remove(part);
    const QString pattern = QRegularExpression::escape(info.fileName()) + QStringLiteral("\\.[A-Za-z0-9]{6}");
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(pattern));
    for (const QString& name : QDir(info.path()).entryList(QDir::Files | QDir::Hidden))
        if (temporary.match(name).hasMatch())
            QFile::remove(filePath(info.path(), name));
}

} // namespace

void RemoveBackupLeftovers()
{
    const QString temp = GetTempFolder();
    const QDir::Filters anyFile = QDir::Files | QDir::Hidden | QDir::System;

    // Scratch folders of restores: their files were never anybody's database.
    for (const QString& name :
         QDir(temp).entryList({QStringLiteral("Restore_*")}, QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot))
        QDir(filePath(temp, name)).removeRecursively();

    // Archives of backups that never got their name: those the journals in Temp name
    // (any destination folder), and any in the program's own backup folders.
    for (const QString& name : QDir(temp).entryList({QStringLiteral("*") + kPendingSuffix}, anyFile)) {
        QFile journal(filePath(temp, name));
        if (journal.open(QIODevice::ReadOnly))
            removePartFiles(QString::fromUtf8(journal.read(4096)).trimmed());
        journal.close();
        QFile::remove(journal.fileName());
    }
    static const QRegularExpression part(QStringLiteral("^(.*\\.zip\\.part)(\\.[A-Za-z0-9]{6})?$"),
                                         QRegularExpression::CaseInsensitiveOption);
    for (const QString& folder : {temp, GetBackupFolder()})
        for (const QString& name : QDir(folder).entryList(anyFile)) {
            const QRegularExpressionMatch m = part.match(name);
            if (m.hasMatch())
                removePartFiles(filePath(folder, m.captured(1)));
        }

    // Staging folders in database folders. A listed database holds its old or its
    // restored files whole either way; a folder of the program that no row names and
    // that a restore was still filling is removed whole, never taken for a database.
    QStringList listed;
    Session& session = Session::instance();
    try {
        Database common(session, QString(), GetCommonFolder());
        common.open();
        if (common.hasTable(QStringLiteral("Databases.db"))) {
            Statement st(common, QStringLiteral("SELECT \"Database Path\" FROM \"Databases\""));
            while (st.step())
                if (!st.isNull(0))
                    listed << st.text(0);
        }
        common.close();
    } catch (...) {
        // Without the list nothing but the staging folders of listed databases is removed.
        Platform::loggedQuietly("RemoveBackupLeftovers",
                                "the database list is unread: every database folder of the program is kept");
        listed.clear();
        for (const QString& name :
             QDir(GetApplicationFolder()).entryList({QStringLiteral("DB_*")}, QDir::Dirs | QDir::NoDotAndDotDot))
            listed << filePath(GetApplicationFolder(), name);
    }
    const auto isListed = [&](const QString& folder) {
        return std::any_of(listed.begin(), listed.end(),
                           [&](const QString& path) { return SameDatabasePath(path, folder); });
    };
    for (const QString& folder : listed)
        if (!folder.trimmed().isEmpty() && QDir::isAbsolutePath(folder) && !isReservedFolder(folder)
            && QFileInfo(filePath(folder, kStagingFolder)).isDir())
            QDir(filePath(folder, kStagingFolder)).removeRecursively();
    const QString app = GetApplicationFolder();
    for (const QString& name : QDir(app).entryList({QStringLiteral("DB_*")}, QDir::Dirs | QDir::NoDotAndDotDot)) {
        const QString folder = filePath(app, name);
        if (isListed(folder))
            continue;
        if (QFileInfo(filePath(folder, kStagingFolder)).isDir()) {
            session.closeFolder(folder);
            QDir(folder).removeRecursively();
        } else {
            QDir(app).rmdir(name); // only when empty
        }
    }
}
