#include "database/pRestoreArchive.h"

#include "database/BackupFiles.h"
#include "database/pCommon.h"
#include "database/pDatabaseInfo.h"
#include "database/pUpdateVRK.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Failure.h"
#include "platform/core/FileVersion.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/zip/ZipArchive.h"

#include <QFileInfo>
#include <QHash>
#include <QSet>
#include <QStorageInfo>

#include <future>

using namespace BackupRestore;
using Platform::TableStore::Database;
using Platform::TableStore::Session;
using Platform::TableStore::Statement;
using Platform::TableStore::StoreError;

namespace {

// An archive may expand to this many times its own size, and always to this many bytes:
// a herd store packs five to twenty fold, a zip bomb a thousand fold.
constexpr qint64 kMaxExpansionRatio = 100;
constexpr qint64 kMinExpansionBound = qint64(64) << 20;
// Room kept free on the disk after the extracted files.
constexpr qint64 kFreeSpaceMargin = qint64(16) << 20;

// ---- what a restored store may hold -------------------------------------------------------

struct DefinedTable {
    QString name; // stored name, without extension
    QStringList fields;
    QSet<QString> indexes; // stored index names, lower case ("table.$primary", "table.si_x")
};

// The herd tables and their fields as the TblDef folder defines them; empty when it
// cannot be read (the restore then refuses rather than guess).
QList<DefinedTable> definedHerdTables(QString& reason)
{
    QList<DefinedTable> tables;
    Session& session = Session::instance();
    const QString folder = GetTblDefFolder();
    try {
        Database defs(session, QString(), folder);
        defs.open();
        QHash<qint64, int> byId;
        {
            Statement st(defs,
                         QStringLiteral("SELECT \"Table ID\", \"Table Name\" FROM \"Tables\" ORDER BY \"Table ID\""));
            while (st.step()) {
                DefinedTable t;
                t.name = st.text(1).section(QLatin1Char('.'), 0, 0);
                byId.insert(st.integer(0), int(tables.size()));
                tables << t;
            }
        }
        {
            Statement st(defs, QStringLiteral("SELECT \"Table ID\", \"Field Name\" FROM \"FieldDefinitions\" "
                                              "ORDER BY \"Table ID\", \"Field Number\""));
            while (st.step())
                if (byId.contains(st.integer(0)))
                    tables[byId.value(st.integer(0))].fields << st.text(1);
        }
        {
            Statement st(defs, QStringLiteral("SELECT \"Table ID\", \"Index Name\" FROM \"Indexes\""));
            while (st.step()) {
                if (!byId.contains(st.integer(0)))
                    continue;
                DefinedTable& t = tables[byId.value(st.integer(0))];
                const QString name = st.text(1);
                t.indexes.insert(
                    (t.name + QLatin1Char('.')
                     + (name.compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0 ? QStringLiteral("$primary")
                                                                                         : name))
                        .toLower());
            }
        }
        defs.close();
    } catch (const StoreError& e) {
        tables.clear();
        reason = QStringLiteral("The table definitions cannot be read: ") + e.message();
    }
    session.closeFolder(folder);
    if (tables.isEmpty() && reason.isEmpty())
        reason = QStringLiteral("The table definitions cannot be read.");
    return tables;
}

// How the archive's info file stands to this program: no version or an older one is a
// herd of an older shape that the upgrade brings up to the definitions when the database
// is opened (as the upgrade itself decides); a newer one was written by a later program.
TVersionAge archiveAge(const TDatabaseInfo& info)
{
    return CompareDatabaseVersion(info.Version, GetFileVersion(Platform::applicationFilePath()));
}

bool upgradeWillRun(const TDatabaseInfo& info)
{
    return IsUpgradeDatabaseBound() && archiveAge(info) == TVersionAge::Older;
}

// Tables a herd of an older shape may lack, which the upgrade makes: the pick lists it
// adds and fills, the breeding records that older versions kept on the animal itself,
// and the pictures. Every other table every version of the herd had.
bool upgradeMakesTable(const QString& name)
{
    return name.contains(QLatin1String("List"), Qt::CaseInsensitive)
           || name.compare(QLatin1String("BreedingData"), Qt::CaseInsensitive) == 0
           || name.compare(QLatin1String("Pictures"), Qt::CaseInsensitive) == 0;
}

// Makes the store hold only what the definitions name: triggers and views (code that
// would run on the user's next save), tables the definitions do not name and indexes
// they do not name or that compute values are dropped. Then every defined table with its
// fields must be there, or (olderShapesAllowed) every table that every older shape of the
// herd had, whatever its fields. Empty when the store may be used.
QString sanitizeRestoredStore(Database& store, const QList<DefinedTable>& defined, bool olderShapesAllowed)
{
    QHash<QString, const DefinedTable*> byName;
    for (const DefinedTable& t : defined)
        byName.insert(t.name.toLower(), &t);

    struct Item {
        QString type, name, table, sql;
    };
    QList<Item> items;
    {
        Statement st(store, QStringLiteral("SELECT type, name, tbl_name, sql FROM sqlite_master"));
        while (st.step())
            items << Item{st.text(0), st.text(1), st.text(2), st.isNull(3) ? QString() : st.text(3)};
    }
    const auto isStoreOwn = [](const QString& name) {
        return name.startsWith(QLatin1Char('_')) || name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
    };
    QStringList drops;
    for (const Item& item : items) {
        const QString quoted =
            QStringLiteral("\"%1\"").arg(QString(item.name).replace(QLatin1Char('"'), QLatin1String("\"\"")));
        if (item.type == QLatin1String("trigger"))
            drops << QStringLiteral("DROP TRIGGER IF EXISTS ") + quoted;
        else if (item.type == QLatin1String("view"))
            drops << QStringLiteral("DROP VIEW IF EXISTS ") + quoted;
        else if (item.type == QLatin1String("table") && !isStoreOwn(item.name) && !byName.contains(item.name.toLower()))
            drops << QStringLiteral("DROP TABLE IF EXISTS ") + quoted;
        else if (item.type == QLatin1String("index") && !item.sql.isEmpty()) {
            const DefinedTable* t = byName.value(item.table.toLower());
            const bool named = t && t->indexes.contains(item.name.toLower());
            // A partial index or one over an expression runs code of the file's making.
            bool plain = !item.sql.contains(QLatin1String(" WHERE "), Qt::CaseInsensitive);
            if (named && plain) {
                Statement xi(store, QStringLiteral("PRAGMA index_xinfo(%1)").arg(quoted));
                while (xi.step())
                    if (xi.integer(1) == -2)
                        plain = false;
            }
            if (t && !(named && plain))
                drops << QStringLiteral("DROP INDEX IF EXISTS ") + quoted;
        }
    }
    if (!drops.isEmpty()) {
        Platform::TableStore::Transaction tr(store);
        for (const QString& sql : drops)
            store.execute(sql);
        tr.commit();
    }

    // Every column of every table in one query, rather than a table definition each.
    QHash<QString, QSet<QString>> columns;
    {
        Statement st(store,
                     QStringLiteral("SELECT m.name, p.name FROM sqlite_master AS m, pragma_table_info(m.name) AS p "
                                    "WHERE m.type = 'table'"));
        while (st.step())
            columns[st.text(0).toLower()].insert(st.text(1).toLower());
    }
    for (const DefinedTable& t : defined) {
        const bool present = columns.contains(t.name.toLower());
        const bool required = !olderShapesAllowed || !upgradeMakesTable(t.name);
        if (!present) {
            if (required)
                return QStringLiteral("The table \"%1\" is missing.").arg(t.name);
            continue;
        }
        if (olderShapesAllowed)
            continue;
        const QSet<QString>& have = columns[t.name.toLower()];
        for (const QString& field : t.fields)
            if (!have.contains(field.toLower()))
                return QStringLiteral("The table \"%1\" has no field \"%2\".").arg(t.name, field);
    }
    return {};
}

// ---- reading the archive ------------------------------------------------------------

ArchiveCheck fail(bool readable, const QString& reason)
{
    ArchiveCheck check;
    check.readable = readable;
    check.reason = reason;
    return check;
}

QString megabytes(qint64 bytes)
{
    return QString::number(double(bytes) / (1 << 20), 'f', 1);
}

// Looks at the archive's entries before anything is extracted: only the files a backup
// makes, each once, expanding within a bound; returns the total bytes it will write.
ArchiveCheck checkEntries(const QString& archive, const QString& scratch, bool& hasManifest, qint64& total)
{
    bool readable = false;
    const QList<Platform::Zip::EntryInfo> entries = Platform::Zip::entryInfos(archive, &readable);
    if (!readable)
        return fail(false, QStringLiteral("The file is not a zip archive, or it is damaged."));
    if (entries.isEmpty())
        return fail(true, QStringLiteral("The archive holds no files."));
    QSet<QString> seen;
    hasManifest = false;
    total = 0;
    for (const Platform::Zip::EntryInfo& entry : entries) {
        const QString& name = entry.name;
        // A backup holds the files of one folder without paths; anything else (folders,
        // "../" names, absolute names, files the program never writes) is no backup.
        const bool manifest = name.compare(kManifestFile, Qt::CaseInsensitive) == 0;
        if (Platform::Zip::flatEntryName(name) != name || (!manifest && databaseFileName(name).isEmpty()))
            return fail(
                true, QStringLiteral("The archive holds \"%1\", which is not a file of a database backup.").arg(name));
        if (seen.contains(name.toLower()))
            return fail(true, QStringLiteral("The archive holds \"%1\" twice.").arg(name));
        seen.insert(name.toLower());
        if (entry.size < 0)
            return fail(false, QStringLiteral("The size of \"%1\" cannot be read.").arg(name));
        if (manifest)
            hasManifest = true;
        else
            total += entry.size;
    }
    if (!seen.contains(kStoreFile.toLower()))
        return fail(true, QStringLiteral("The archive holds no herd database tables."));

    const qint64 archiveSize = QFileInfo(archive).size();
    const qint64 bound = qMax(kMinExpansionBound, archiveSize * kMaxExpansionRatio);
    if (total > bound)
        return fail(true, QStringLiteral("Its files would take %1 MB out of %2 MB, far more than a backup expands.")
                              .arg(megabytes(total), megabytes(archiveSize)));
    const QStorageInfo disk(scratch);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && total + kFreeSpaceMargin > disk.bytesAvailable())
        return fail(false,
                    QStringLiteral("There is not enough free disk space for its files: %1 MB needed, %2 MB free.")
                        .arg(megabytes(total + kFreeSpaceMargin), megabytes(disk.bytesAvailable())));
    ArchiveCheck ok;
    ok.ok = true;
    return ok;
}

} // namespace

ArchiveCheck BackupRestore::readBackup(const QString& archive, const QString& scratch)
{
    const QFileInfo info(archive);
    if (!info.isFile())
        return fail(false, QStringLiteral("The file does not exist."));
    if (info.size() == 0)
        return fail(false, QStringLiteral("The file is empty."));

    bool hasManifest = false;
    qint64 total = 0;
    ArchiveCheck entries = checkEntries(archive, scratch, hasManifest, total);
    if (!entries.ok)
        return entries;

    Manifest manifest;
    if (hasManifest) {
        bool read = false;
        QString why;
        const QByteArray bytes = Platform::Zip::readEntry(archive, kManifestFile, 64 * 1024, &read, &why);
        if (!read)
            return fail(false, QStringLiteral("Its manifest cannot be read: ") + why);
        if (!parseManifest(bytes, manifest))
            return fail(true, QStringLiteral("Its manifest is not one a backup writes."));
    }

    QString definitionsProblem;
    const QList<DefinedTable> defined = definedHerdTables(definitionsProblem);
    if (defined.isEmpty())
        return fail(true, definitionsProblem);

    Platform::Zip::ExtractOptions options;
    options.skip = {kManifestFile};
    options.maxTotalBytes = total;
    // The files are synced when staged in the target folder, before anything is replaced.
    options.syncToDisk = false;
    if (hasManifest)
        options.hashed = {kStoreFile};
    const Platform::Zip::Outcome extracted = Platform::Zip::extractAll(archive, scratch, options);
    if (!extracted.ok)
        return fail(false, QStringLiteral("The archive cannot be read whole: ") + extracted.error);
    step("extracted");
    // The extracted files go to the disk while the store is checked; staging them in the
    // target folder then finds them written. The future waits for it on every return.
    std::future<void> synced = std::async(std::launch::async, [names = extracted.names, scratch] {
        for (const QString& name : names)
            syncFile(filePath(scratch, name));
    });

    const QString storePath = filePath(scratch, kStoreFile);
    if (!QFileInfo(storePath).isFile())
        return fail(true, QStringLiteral("The archive holds no herd database tables."));
    if (hasManifest
        && (QFileInfo(storePath).size() != manifest.size || extracted.sha256.value(kStoreFile) != manifest.sha256))
        return fail(true, QStringLiteral("Its tables are not those the backup wrote."));

    const TDatabaseInfo databaseInfo =
        readArchiveInfo(scratch, "readBackup", "the backup is read without its database information");

    // This program's definitions are older than such a herd's tables: restoring it would
    // drop what it does not know and stamp the herd with this version.
    if (archiveAge(databaseInfo) == TVersionAge::Newer) {
        ArchiveCheck newer =
            fail(true, QStringLiteral("It was made by version %1 of the program; this is version %2.")
                           .arg(databaseInfo.Version.trimmed(), GetFileVersion(Platform::applicationFilePath())));
        newer.newer = true;
        return newer;
    }

    Session& session = Session::instance();
    ArchiveCheck result;
    try {
        Database store(session, QString(), scratch);
        store.open();
        // The backup checked the store whole and recorded it; the same bytes need only
        // the quick look. Without a record the whole check is made here.
        QString check;
        if (hasManifest) {
            store.execute(QStringLiteral("PRAGMA mmap_size=1073741824"));
            check = store.scalar(QStringLiteral("PRAGMA quick_check")).toString();
        } else {
            check = store.integrityCheck();
        }
        if (check != QLatin1String("ok")) {
            result = fail(true, QStringLiteral("Its tables are damaged: ") + check.left(400));
        } else {
            step("checked-store");
            const QString shape = sanitizeRestoredStore(store, defined, upgradeWillRun(databaseInfo));
            if (!shape.isEmpty()) {
                result = fail(true, QStringLiteral("Its tables are not those of a herd database: ") + shape);
            } else {
                result.ok = true;
                result.animals = store.rowCount(QStringLiteral("LivestockData"));
            }
        }
        store.close();
    } catch (const StoreError& e) {
        result = fail(true, QStringLiteral("Its tables cannot be opened: ") + e.message());
    } catch (const std::exception& e) {
        result = fail(true, QStringLiteral("Its tables cannot be opened: ") + QString::fromLocal8Bit(e.what()));
    }
    // Writes the journal back so the scratch store file is whole on its own.
    session.closeFolder(scratch);
    if (result.ok)
        step("checked");
    return result;
}

TDatabaseInfo BackupRestore::readArchiveInfo(const QString& scratch, const char* source, const char* why)
{
    const QString infoFile = filePath(scratch, DatabaseInfoFileName);
    if (!QFileInfo(infoFile).isFile())
        return {};
    try {
        return ReadDatabaseInfo(infoFile);
    } catch (...) {
        Platform::loggedQuietly(source, why);
        return {};
    }
}
