#include "database/pOptimize.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/TableDef.h"

#include <QDir>
#include <QFileInfo>

using Platform::TableStore::Database;
using Platform::TableStore::Session;

namespace {

const QString kSource = QStringLiteral("pOptimize");
const QString kCrLf = QStringLiteral("\r\n");

QString storeFile(const QString& folder)
{
    return QDir(folder).filePath(QString::fromLatin1(Platform::TableStore::StoreFileName));
}

QString tablePath(const QString& folder, const QString& table)
{
    return AddBackslash(folder) + table;
}

// The engine's own check of one table and its indexes; "ok" when sound.
QString checkTable(Database& db, const QString& stored)
{
    return db.scalar(QStringLiteral("PRAGMA quick_check(%1)").arg(Platform::TableStore::quoteIdentifier(stored)))
        .toString();
}

// The walk shared by both passes: hourglass, progress window with one step per table,
// each table handled on its own, a failed table logged and counted.
struct TableWalk {
    TableWalk(const QString& folder, const QString& progressText, int count) : folder(folder)
    {
        // Packing and re-indexing need the store to themselves.
        Session::instance().closeFolder(folder);
        ShowProgressBar(progressText, count);
    }
    ~TableWalk()
    {
        CloseProgressBar();
        Platform::quietly("pOptimize", "a walk ending cannot report; the folder opens again when next used", [&] {
            db.close();
            Session::instance().closeFolder(folder);
        });
    }

    void failed(const QString& heading, const QString& table, const QString& detail)
    {
        ++failures;
        ShowError(heading + kCrLf + tablePath(folder, table) + kCrLf + detail, kSource, false);
    }
    // Inside a catch block: the table is named with the failure's own text.
    void failedHere(const char* source, const QString& heading, const QString& table)
    {
        ++failures;
        Platform::reportFailure(source, heading + kCrLf + tablePath(folder, table), false);
    }

    QString folder;
    Platform::WaitCursor wait;
    Database db{Session::instance(), QString(), folder};
    int failures = 0;
};

} // namespace

namespace {

bool listed(const QStringList& tables, const QString& stored)
{
    return tables.contains(stored, Qt::CaseInsensitive);
}

// Whether the store needs its pack although the tables rebuilt later are left to their
// rebuild: a table kept as it is holds rows (and may hold the space of deleted ones), or
// more of the file is free than in use (the rebuilds take free pages before growing the
// file, but not that many).
bool packNeeded(Database& db, const QStringList& verified, const QStringList& rebuiltLater)
{
    if (rebuiltLater.isEmpty())
        return true;
    for (const QString& stored : verified)
        if (!listed(rebuiltLater, stored)
            && db.scalar(QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(Platform::TableStore::quoteIdentifier(stored)))
                   .isValid())
            return true;
    const qint64 pages = db.scalar(QStringLiteral("PRAGMA page_count")).toLongLong();
    const qint64 free = db.scalar(QStringLiteral("PRAGMA freelist_count")).toLongLong();
    return free > pages - free;
}

} // namespace

int PackTables(const QString& folder, const QStringList& tables, const QStringList& rebuiltLater, bool checkedWhole)
{
    const QString heading = QStringLiteral("Error: cannot repair table: ");
    QString current = folder;
    try {
        TableWalk walk(folder, QStringLiteral("Optimizing tables..."), int(tables.size()));
        const bool hasStore = QFileInfo(storeFile(folder)).isFile();
        QStringList verified;
        for (const QString& table : tables) {
            current = tablePath(folder, table);
            const QString stored = hasStore ? walk.db.storedTableName(table) : QString();
            if (!stored.isEmpty() && checkedWhole && listed(rebuiltLater, stored)) {
                verified << stored; // found sound by the caller's check of the whole store
            } else if (!stored.isEmpty()) {
                try {
                    QString result = checkTable(walk.db, stored);
                    if (result != QLatin1String("ok")) {
                        // Damaged indexes are rebuilt from the rows, as a rebuild of the table would.
                        walk.db.reindex(stored);
                        result = checkTable(walk.db, stored);
                    }
                    if (result == QLatin1String("ok"))
                        verified << stored;
                    else
                        walk.failed(heading, table, result.left(400));
                } catch (const std::exception&) {
                    walk.failedHere("PackTables", heading, table);
                }
            }
            StepProgressBar();
        }
        // One store file holds every table: it is packed once, and only when every table
        // in it is sound (the engine refuses to pack around a damaged one).
        if (!verified.isEmpty() && walk.failures == 0 && packNeeded(walk.db, verified, rebuiltLater)) {
            current = storeFile(folder);
            try {
                walk.db.pack();
            } catch (const std::exception&) {
                walk.failedHere("PackTables", heading, QString::fromLatin1(Platform::TableStore::StoreFileName));
            }
        }
        return walk.failures > 0 ? OptimizeSomeFailed : OptimizeDone;
    } catch (...) {
        Platform::reportFailure("PackTables", heading + kCrLf + current);
        return OptimizeFailed;
    }
}

int ReindexTables(const QString& folder, const QStringList& tables)
{
    const QString heading = QStringLiteral("Error: cannot re-index table: ");
    QString current = folder;
    try {
        TableWalk walk(folder, QStringLiteral("Re-indexing tables..."), int(tables.size()));
        const bool hasStore = QFileInfo(storeFile(folder)).isFile();
        for (const QString& table : tables) {
            current = tablePath(folder, table);
            const QString stored = hasStore ? walk.db.storedTableName(table) : QString();
            if (!stored.isEmpty()) {
                try {
                    walk.db.reindex(stored);
                } catch (const std::exception&) {
                    walk.failedHere("ReindexTables", heading, table);
                }
            }
            StepProgressBar();
        }
        return walk.failures > 0 ? OptimizeSomeFailed : OptimizeDone;
    } catch (...) {
        Platform::reportFailure("ReindexTables", heading + kCrLf + current);
        return OptimizeFailed;
    }
}

int OptimizeDatabaseTables(const QString& folder)
{
    return OptimizeDatabaseTables(folder, {});
}

int OptimizeDatabaseTables(const QString& folder, const QStringList& rebuiltLater, bool checkedWhole)
{
    try {
        if (folder.trimmed().isEmpty() || !QFileInfo(folder).isDir())
            return OptimizeFailed;
        QStringList tables;
        if (QFileInfo(storeFile(folder)).isFile()) {
            Session::instance().closeFolder(folder);
            Database db(Session::instance(), QString(), folder);
            tables = db.tables();
            db.close();
        }
        bool failed = PackTables(folder, tables, rebuiltLater, checkedWhole) < 2;
        // Re-indexing runs whatever packing gave; a table rebuilt later gets its indexes made
        // afresh by its rebuild.
        QStringList reindexed;
        for (const QString& table : tables)
            if (!listed(rebuiltLater, table))
                reindexed << table;
        failed = ReindexTables(folder, reindexed) < 2 || failed;
        return failed ? OptimizeSomeFailed : OptimizeDone;
    } catch (...) {
        Platform::loggedQuietly("OptimizeDatabaseTables", "the caller gets the optimize as failed");
        return OptimizeFailed;
    }
}
