#include "database/pBackupRestore.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommon.h"
#include "database/pCommonDB.h"
#include "database/pCommonZip.h"
#include "database/pDatabaseInfo.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordKeys.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FilePaths.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/StoreRecovery.h"
#include "platform/tablestore/Table.h"
#include "platform/zip/Sha256.h"
#include "platform/zip/ZipArchive.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QTemporaryDir>

#include <algorithm>
#include <filesystem>
#include <future>
#include <optional>
#include <stdexcept>
#include <system_error>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <unistd.h>
#endif

using Platform::TableStore::Database;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Session;
using Platform::TableStore::Statement;
using Platform::TableStore::StoreError;
using Platform::TableStore::Table;

namespace {

const QString kSource = QStringLiteral("pBackupRestore");
const QString kCrLf = QStringLiteral("\r\n");
const QString kContactSupport = QStringLiteral("Please contact Tolvane Development for support.");
const QString kStoreFile = QString::fromLatin1(Platform::TableStore::StoreFileName);
// Staged files wait here, inside the target folder, so the final renames never cross a
// file system; a folder, so a backup of the database never takes them along.
const QString kStagingFolder = QStringLiteral(".restoring");
// Written by the backup beside the files: the store file's name, size and SHA-256 after
// its full check, so a restore needs only the quick check. Never extracted.
const QString kManifestFile = QStringLiteral("BackupManifest.dat");
const QString kManifestSection = QStringLiteral("[Backup Manifest]");
// A backup is being written under "<archive>.part"; this file in Temp names it until the
// archive has its final name, so the next start can remove what a killed backup left.
const QString kPendingSuffix = QStringLiteral(".backup-pending");
const QString kPartSuffix = QStringLiteral(".part");

// The files a herd database folder holds that the program itself writes there: only
// these travel in a backup and come back out of one.
const QStringList& databaseFiles()
{
    static const QStringList names = {kStoreFile,
                                      DatabaseInfoFileName,
                                      QStringLiteral("UpdateLogFile.txt"),
                                      QStringLiteral("AdjustedWeightMessages.txt"),
                                      QStringLiteral("AverageDailyGainMessages.txt"),
                                      QStringLiteral("WeightRatiosMessages.txt"),
                                      QStringLiteral("MostRecentWeightsMessages.txt")};
    return names;
}

// The program's spelling of a database file name, empty when it is none.
QString databaseFileName(const QString& name)
{
    for (const QString& known : databaseFiles())
        if (known.compare(name, Qt::CaseInsensitive) == 0)
            return known;
    return {};
}

// An archive may expand to this many times its own size, and always to this many bytes:
// a herd store packs five to twenty fold, a zip bomb a thousand fold.
constexpr qint64 kMaxExpansionRatio = 100;
constexpr qint64 kMinExpansionBound = qint64(64) << 20;
// Room kept free on the disk after the extracted files.
constexpr qint64 kFreeSpaceMargin = qint64(16) << 20;

std::function<void(const char*)>& stepHook()
{
    static std::function<void(const char*)> hook;
    return hook;
}

void step(const char* name)
{
    if (stepHook())
        stepHook()(name);
}

QString filePath(const QString& folder, const QString& name)
{
    return QDir(folder).filePath(name);
}

bool isStoreCompanion(const QString& name)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        if (name.compare(kStoreFile + QLatin1String(suffix), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QStringList topLevelFiles(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// ---- archive names ------------------------------------------------------------------

// "<name>_<n>.zip" (or "<name>_<n>" when the file name has no ".zip" ending).
QString numberedName(const QString& archive, int n)
{
    const QFileInfo info(archive);
    QString name = info.fileName();
    const QString suffix = QStringLiteral("_%1").arg(n);
    if (name.endsWith(QLatin1String(".zip"), Qt::CaseInsensitive))
        name.insert(name.size() - 4, suffix);
    else
        name += suffix;
    return filePath(info.path(), name);
}

// Renames the finished archive to the first free name; a rename never replaces a file,
// so a backup made in the same second as another keeps both.
QString placeWithoutReplacing(const QString& finished, const QString& wanted)
{
    for (int n = 1; n < 10000; ++n) {
        const QString candidate = n == 1 ? wanted : numberedName(wanted, n);
        if (QFileInfo::exists(candidate))
            continue;
        if (QFile::rename(finished, candidate))
            return candidate;
    }
    return {};
}

// ---- target folders -----------------------------------------------------------------

bool isForeignPath(const QString& path)
{
#ifdef Q_OS_WIN
    Q_UNUSED(path);
    return false;
#else
    // A folder recorded on Windows ("C:\Herds\DB_1", "\\server\share") names nothing here.
    return path.contains(QLatin1Char('\\')) || (path.size() >= 2 && path.at(1) == QLatin1Char(':'));
#endif
}

// Folders of the program itself, the user's home and file system roots are never a
// herd database, whatever an archive or a list row says.
bool isReservedFolder(const QString& path)
{
    const QString clean = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    if (QDir(clean).isRoot() || SameDatabasePath(clean, QDir::homePath()))
        return true;
    const QString app = GetApplicationFolder();
    if (SameDatabasePath(clean, app))
        return true;
    for (const char* sub : {"Common", "Local", "TblDef", "Backup", "Temp", "Settings", "Export", "Pictures",
                            "UpdateCommonTables", "Private"})
        if (SameDatabasePath(clean, filePath(app, QString::fromLatin1(sub))))
            return true;
    return false;
}

// A folder the restore may fill: an absolute native path, not reserved, and either a
// folder that does not exist yet under an existing parent, or one that already looks
// like a herd database (its store or its info file, or no files at all).
bool isUsableTarget(const QString& path)
{
    if (path.trimmed().isEmpty() || isForeignPath(path) || !QDir::isAbsolutePath(path) || isReservedFolder(path))
        return false;
    const QFileInfo info(path);
    if (!info.exists())
        return QFileInfo(QFileInfo(QDir::cleanPath(path)).path()).isDir();
    if (!info.isDir())
        return false;
    const QStringList files = topLevelFiles(path);
    return files.isEmpty() || QFileInfo::exists(filePath(path, kStoreFile))
           || QFileInfo::exists(filePath(path, DatabaseInfoFileName));
}

bool syncFile(const QString& path)
{
#ifdef Q_OS_UNIX
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    ::close(fd);
    return ok;
#else
    Q_UNUSED(path);
    return true;
#endif
}

// ---- the manifest -------------------------------------------------------------------

struct Manifest {
    QString file;
    qint64 size = -1;
    QByteArray sha256; // lower-case hex
};

QByteArray manifestText(const Manifest& m)
{
    return (kManifestSection
            + QStringLiteral("\r\nFile=%1\r\nSize=%2\r\nSHA-256=%3\r\n")
                  .arg(m.file)
                  .arg(m.size)
                  .arg(QString::fromLatin1(m.sha256)))
        .toUtf8();
}

bool parseManifest(const QByteArray& bytes, Manifest& m)
{
    const QStringList lines =
        QString::fromUtf8(bytes).split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts);
    if (lines.isEmpty() || lines.first().trimmed().compare(kManifestSection, Qt::CaseInsensitive) != 0)
        return false;
    for (const QString& line : lines.mid(1)) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0)
            return false;
        const QString key = line.left(eq).trimmed();
        const QString value = line.mid(eq + 1).trimmed();
        if (key.compare(QLatin1String("File"), Qt::CaseInsensitive) == 0) {
            m.file = value;
        } else if (key.compare(QLatin1String("Size"), Qt::CaseInsensitive) == 0) {
            bool ok = false;
            m.size = value.toLongLong(&ok);
            if (!ok)
                return false;
        } else if (key.compare(QLatin1String("SHA-256"), Qt::CaseInsensitive) == 0) {
            m.sha256 = value.toLatin1().toLower();
        }
    }
    static const QRegularExpression hex(QStringLiteral("^[0-9a-f]{64}$"));
    return m.file.compare(kStoreFile, Qt::CaseInsensitive) == 0 && m.size >= 0
           && hex.match(QString::fromLatin1(m.sha256)).hasMatch();
}

// The closed store of a folder checked whole and hashed for the manifest, each on a
// thread of its own, so that both run while the store is zipped.
class StoreDescription {
public:
    explicit StoreDescription(const QString& folder) : m_store(filePath(folder, kStoreFile))
    {
        m_size = QFileInfo(m_store).size();
        m_check = std::async(std::launch::async, [folder] {
            try {
                const QString integrity = Database::integrityCheckOfFolder(folder);
                return integrity == QLatin1String("ok")
                           ? QString()
                           : QStringLiteral("Its tables are damaged: ") + integrity.left(400);
            } catch (const StoreError& e) {
                return QStringLiteral("Its tables cannot be opened: ") + e.message();
            } catch (const std::exception& e) {
                return QStringLiteral("Its tables cannot be opened: ") + QString::fromLocal8Bit(e.what());
            }
        });
        m_hash = std::async(std::launch::async, [store = m_store] { return Platform::Zip::Sha256::hexOfFile(store); });
    }
    ~StoreDescription() { finish(); }
    StoreDescription(const StoreDescription&) = delete;
    StoreDescription& operator=(const StoreDescription&) = delete;

    // Empty when the store is sound, with the manifest filled in; else why not.
    QString wait(Manifest& m)
    {
        finish();
        if (!m_reason.isEmpty())
            return m_reason;
        m.file = kStoreFile;
        m.size = m_size;
        m.sha256 = m_sha256;
        return {};
    }

    void finish()
    {
        if (m_check.valid())
            m_reason = m_check.get();
        if (m_hash.valid()) {
            m_sha256 = m_hash.get();
            if (m_reason.isEmpty() && m_sha256.isEmpty())
                m_reason = QStringLiteral("Cannot read ") + m_store;
        }
    }

private:
    QString m_store;
    qint64 m_size = -1;
    std::future<QString> m_check;
    std::future<QByteArray> m_hash;
    QString m_reason;
    QByteArray m_sha256;
};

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

struct ArchiveCheck {
    bool ok = false;
    bool readable = true; // false: the file is no zip archive we can read whole
    bool newer = false;   // a backup of a later program version
    QString reason;
    qint64 animals = -1; // rows of the animals table, once the store is checked
};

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

// Extracts the archive into scratch and checks that it is a backup of a herd database
// that may be used as it is. Nothing outside scratch is written.
ArchiveCheck readBackup(const QString& archive, const QString& scratch)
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

    TDatabaseInfo databaseInfo;
    const QString infoFile = filePath(scratch, DatabaseInfoFileName);
    if (QFileInfo(infoFile).isFile()) {
        try {
            databaseInfo = ReadDatabaseInfo(infoFile);
        } catch (...) {
            Platform::loggedQuietly("readBackup", "the backup is read without its database information");
            databaseInfo = TDatabaseInfo();
        }
    }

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

// ---- replacing the files of the target ----------------------------------------------

bool moveOrCopy(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(Platform::FileSystemPath(from), Platform::FileSystemPath(to), ec);
    if (!ec)
        return true;
    QFile::remove(to);
    return QFile::copy(from, to);
}

bool renameReplacing(const QString& from, const QString& to)
{
    std::error_code ec;
    std::filesystem::rename(Platform::FileSystemPath(from), Platform::FileSystemPath(to), ec);
    return !ec;
}

// Puts the checked files of scratch in place of the files directly in target. Everything
// is first staged inside target; then the files are renamed over the old ones, the store
// file last, and only then are the old files that the archive did not hold removed.
// Subfolders of target are left alone. Before the renames a failure leaves target as it was.
// keepStaging: the emptied staging folder stays, so that until the caller removes it the
// folder reads as one a restore is still making (a new folder not yet listed).
bool replaceFolderFiles(const QString& scratch, const QString& target, bool keepStaging, QString& reason)
{
    Session::instance().closeFolder(target);
    const QString wal = filePath(target, kStoreFile + QStringLiteral("-wal"));
    if (QFileInfo(wal).size() > 0) {
        reason = QStringLiteral("The database is in use by another program.");
        return false;
    }

    const QString staging = filePath(target, kStagingFolder);
    QDir(staging).removeRecursively(); // left by a restore that was stopped
    if (!QDir().mkdir(staging)) {
        reason = QStringLiteral("Cannot create the folder ") + staging;
        return false;
    }
    QStringList files;
    for (const QString& name : topLevelFiles(scratch)) {
        if (isStoreCompanion(name))
            continue;
        const QString staged = filePath(staging, name);
        if (!moveOrCopy(filePath(scratch, name), staged) || !syncFile(staged)) {
            reason = QStringLiteral("Cannot write ") + staged;
            QDir(staging).removeRecursively();
            return false;
        }
        files << name;
    }
    step("staged");

    // The store file goes last: until it is renamed the folder holds the old tables.
    std::stable_partition(files.begin(), files.end(),
                          [](const QString& n) { return n.compare(kStoreFile, Qt::CaseInsensitive) != 0; });
    for (const QString& name : files) {
        if (name.compare(kStoreFile, Qt::CaseInsensitive) == 0) {
            step("files-replaced");
            for (const char* suffix : {"-wal", "-shm", "-journal"})
                QFile::remove(filePath(target, kStoreFile + QLatin1String(suffix)));
        }
        if (!renameReplacing(filePath(staging, name), filePath(target, name))) {
            reason = QStringLiteral("Cannot replace ") + filePath(target, name);
            return false;
        }
    }
    syncFile(target);
    step("committed");

    QSet<QString> kept;
    for (const QString& name : files)
        kept.insert(name.toLower());
    // A super-journal another herd's journal still names stays: without it that herd would
    // keep a half-made move for good.
    for (const QString& name : topLevelFiles(target))
        if (!kept.contains(name.toLower()) && !Platform::TableStore::IsSuperJournalInUse(filePath(target, name)))
            QFile::remove(filePath(target, name));
    if (!keepStaging)
        QDir(staging).removeRecursively();
    return true;
}

// ---- the question before a herd is replaced ---------------------------------------------

// The animals of a database folder's store; -1 when they cannot be counted.
qint64 animalsIn(const QString& folder)
{
    try {
        Database db(Session::instance(), QString(), folder);
        return db.rowCount(QStringLiteral("LivestockData"));
    } catch (...) {
        Platform::loggedQuietly("animalsIn", "the animals are taken as not counted");
        return -1;
    }
}

QString animalCount(qint64 n)
{
    if (n < 0)
        return QStringLiteral("an unknown number of animals");
    return n == 1 ? QStringLiteral("1 animal") : QStringLiteral("%1 animals").arg(n);
}

QString replaceQuestion(const QString& description, qint64 backupAnimals, qint64 databaseAnimals)
{
    return QStringLiteral("The selected backup holds %1.").arg(animalCount(backupAnimals)) + kCrLf
           + QStringLiteral("The database \"%1\" holds %2 now; the backup will replace all of it.")
                 .arg(description, animalCount(databaseAnimals))
           + kCrLf + QStringLiteral("Do you want to restore the backup?");
}

// ---- the description ----------------------------------------------------------------

// Asks until a description is given; false when cancelled or when no input box exists.
bool askDescription(QString& description)
{
    InputQueryHook* input = InputQuery();
    if (!input)
        return false;
    for (;;) {
        QString value;
        if (!input->InputQuery(QStringLiteral("Database Description"),
                               QStringLiteral("Enter a new database description:"), value))
            return false;
        if (!value.trimmed().isEmpty()) {
            description = value.trimmed();
            return true;
        }
        Platform::messages().showWarning(QStringLiteral("The database description cannot be blank."));
    }
}

// Names the archive being built in a file of the Temp folder for as long as it is built.
class PendingBackup {
public:
    explicit PendingBackup(const QString& building)
    {
        static int counter = 0;
        m_journal = GetTempFolder()
                    + QStringLiteral("Backup_%1_%2").arg(QCoreApplication::applicationPid()).arg(++counter)
                    + kPendingSuffix;
        QFile file(m_journal);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            file.write(QDir::cleanPath(QFileInfo(building).absoluteFilePath()).toUtf8());
    }
    ~PendingBackup() { QFile::remove(m_journal); }
    PendingBackup(const PendingBackup&) = delete;
    PendingBackup& operator=(const PendingBackup&) = delete;

private:
    QString m_journal;
};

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

void reopenPrevious(const QString& description, const QString& path)
{
    if (description.isEmpty() || path.isEmpty() || !QFileInfo(path).isDir())
        return;
    QString d = description;
    QString p = path;
    if (!OpenHerdDatabase(d, p))
        ShowError(QStringLiteral("Error: cannot re-open the current database.") + kCrLf + kContactSupport, kSource);
}

} // namespace

// ---- backup -------------------------------------------------------------------------------

QString AutomaticBackupFileName(const QString& Destination, const QString& Description, const QString& TimeStamp)
{
    return AddBackslash(Destination) + FilterNameCharacters(Description) + QStringLiteral(" Backup_") + TimeStamp
           + QStringLiteral(".zip");
}

namespace {

// checkStore false: the store is zipped as it is, without the whole check and without a
// manifest (the restore then checks it whole). Only the way back that a restore keeps of
// the database it replaces is made so: a damaged database must still be replaceable.
// Reason (when given) receives why the backup failed, as the error log has it.
int backupFolder(const QString& Description, const QString& Folder, const QString& DestFolder, const QString& FileName,
                 QString& ZipFileName, bool checkStore, int level, QString* Reason = nullptr)
{
    ZipFileName.clear();
    if (Reason)
        Reason->clear();
    // Logged only: the caller tells the user in its own words, with the reason if it asked.
    const auto failed = [Reason](const QString& message, const QString& reason) {
        ShowError(message, kSource, false);
        if (Reason)
            *Reason = reason;
        return BackupFailed;
    };
    // There is nothing to back up, and no caller may take that for a backup made.
    if (Folder.trimmed().isEmpty() || !QFileInfo(Folder).isDir()) {
        const QString message =
            QStringLiteral("Error: cannot backup the database: the folder does not exist: ") + Folder;
        return failed(message, message);
    }
    // An archive without the tables would restore nothing.
    if (!QFileInfo(filePath(Folder, kStoreFile)).isFile()) {
        const QString message =
            QStringLiteral("Error: cannot backup the database: the folder holds no tables: ") + Folder;
        return failed(message, message);
    }
    try {
        Platform::WaitCursor wait;
        if (DM_Livestock && !PostTables(DM_Livestock, 0))
            return BackupFailed;

        const QString destination = DestFolder.isEmpty() ? GetBackupFolder() : AddBackslash(DestFolder);
        if (!WriteBackupIdentity(DatabaseInfoFilePath(Folder), Description, Folder))
            ShowError(QStringLiteral("Error: cannot write the database information file in: ") + Folder, kSource,
                      false);
        if (!QFileInfo(destination).isDir() && !QDir().mkpath(destination)) {
            const QString message = QStringLiteral("Error: cannot create the backup folder: ") + destination;
            return failed(message, message);
        }

        const QString wanted =
            ZipArchiveName(FileName.isEmpty() ? AutomaticBackupFileName(destination, Description, GetTimeStamp())
                                              : destination + FileName);
        // Built under a name of its own and renamed only when complete and only onto a
        // free name: no older archive is ever replaced or left half-written.
        const QString building = wanted + kPartSuffix;
        // A consistent snapshot: the store writes its journal back and closes first.
        // That closes the herd tables too when this is the open herd database (the move
        // wizard backs it up while it works on it): they are opened again afterwards.
        const bool reopen =
            DM_Livestock && DM_Livestock->dbLivestock && DM_Livestock->tblLivestockData
            && DM_Livestock->tblLivestockData->isActive()
            && Session::canonicalFolder(DM_Livestock->dbLivestock->folder()) == Session::canonicalFolder(Folder);
        struct Reopen {
            bool wanted;
            ~Reopen()
            {
                if (wanted && DM_Livestock)
                    DM_Livestock->OpenDatabaseTables();
            }
        } reopenAfterwards{reopen};
        Session::instance().closeFolder(Folder);
        QStringList names;
        for (const QString& name : topLevelFiles(Folder))
            if (!databaseFileName(name).isEmpty())
                names << name;
        // The whole check is made here, where the store is closed anyway; the archive
        // records what was checked so that a restore can trust the same bytes. The check
        // and the hash read the store on threads of their own while it is zipped; the
        // manifest, written after the files, waits for them, and a damaged store stops
        // the archive there.
        std::optional<StoreDescription> description;
        QList<Platform::Zip::LateEntry> late;
        if (checkStore) {
            description.emplace(Folder);
            late.append({kManifestFile, [&](QByteArray& bytes, QString& error) {
                             Manifest manifest;
                             error = description->wait(manifest);
                             bytes = manifestText(manifest);
                             return error.isEmpty();
                         }});
        }
        PendingBackup pending(building);
        const Platform::Zip::Outcome zipped = Platform::Zip::zipFiles(Folder, names, building, level, late);
        if (description) // whatever the zip gave, the threads end before the folder is used again
            description->finish();
        if (!zipped.ok) {
            QFile::remove(building);
            return failed(QStringLiteral("Error: cannot backup the database folder: ") + Folder + kCrLf + zipped.error,
                          zipped.error);
        }
        step("backup-zipped");
        const QString placed = placeWithoutReplacing(building, wanted);
        if (placed.isEmpty()) {
            QFile::remove(building);
            const QString message = QStringLiteral("Error: cannot name the backup file: ") + wanted;
            return failed(message, message);
        }
        ZipFileName = placed;
        return BackupDone;
    } catch (...) {
        Platform::resetCursor();
        Platform::reportFailure("backupFolder", QStringLiteral("Error: cannot backup the current database."));
        return BackupFailed;
    }
}

} // namespace

int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName)
{
    QString reason;
    return BackupHerdDatabase(Description, Folder, DestFolder, FileName, ZipFileName, reason);
}

int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName, QString& Reason)
{
    // Deflate level 6 packs a store file within a few percent of level 9 in a third of
    // the time.
    return backupFolder(Description, Folder, DestFolder, FileName, ZipFileName, true, 6, &Reason);
}

int BackupBeforeUpgrade(const QString& Description, const QString& Folder, QString& ZipFileName)
{
    // Level 1 packs a store file about a tenth larger than level 6 in less than half the
    // time; the archive stays in Temp as the way back to the database before the upgrade.
    return backupFolder(Description, Folder, GetTempFolder(), QString(), ZipFileName, true, 1);
}

int BackupBeforeMove(const QString& FileName)
{
    QString archive;
    return BackupHerdDatabase(GetDatabaseDescription(), GetDatabaseFolder(), GetBackupFolder(), FileName, archive);
}

// ---- restore ------------------------------------------------------------------------------

void SetRestoreStepHookForTesting(std::function<void(const char* step)> hook)
{
    stepHook() = std::move(hook);
}

int RestoreHerdDatabase(const QString& ZipFile)
{
    if (DM_Livestock && !PostTables(DM_Livestock, 0))
        return RestoreFailed;
    if (!DM_Livestock || !DM_Livestock->tblDatabases)
        return RestoreFailed;

    const QString previousDescription = SavedSettings.DatabaseDescription;
    const QString previousPath = SavedSettings.DatabasePath;
    bool closed = false;
    QString createdFolder;
    bool createdFolderListed = false;
    try {
        // 1. The archive is read whole and checked before anything else is touched.
        QTemporaryDir scratch(filePath(GetTempFolder(), QStringLiteral("Restore_XXXXXX")));
        if (!scratch.isValid()) {
            ShowError(QStringLiteral("Error: cannot create a work folder in: ") + GetTempFolder(), kSource);
            return RestoreFailed;
        }
        ArchiveCheck check;
        {
            Platform::WaitCursor wait;
            check = readBackup(ZipFile, scratch.path());
        }
        if (!check.ok) {
            const QString head =
                check.newer ? QStringLiteral("Error: the selected backup was made by a newer version of the program "
                                             "and cannot be restored by this one: ")
                : check.readable ? QStringLiteral("Error: the selected file is not a backup of a herd database: ")
                                 : QStringLiteral("Error: cannot read the selected backup file: ");
            ShowError(head + ZipFile + kCrLf + check.reason + kCrLf + QStringLiteral("No database was changed."),
                      kSource);
            return RestoreFailed;
        }

        // 2. Description and folder come from this archive only.
        TDatabaseInfo info;
        const QString infoFile = filePath(scratch.path(), DatabaseInfoFileName);
        if (QFileInfo(infoFile).isFile()) {
            try {
                info = ReadDatabaseInfo(infoFile);
            } catch (...) {
                Platform::loggedQuietly("RestoreHerdDatabase", "the archive is read without its database information");
                info = TDatabaseInfo();
            }
        }
        QString description = info.DatabaseDescription.trimmed();
        if (description.isEmpty() && !askDescription(description))
            return RestoreCancelled;

        Platform::WaitCursor wait;

        // 3. The folder to fill.
        Table* databases = DM_Livestock->tblDatabases;
        if (!databases->isActive())
            databases->open();
        const bool listed =
            databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive);
        QString target;
        bool repoint = false;
        if (listed) {
            target = databases->fieldByName(QStringLiteral("Database Path")).asString();
            if (!isUsableTarget(target)) {
                target = NewDatabaseFolderName();
                repoint = true;
            } else if (QFileInfo(filePath(target, kStoreFile)).isFile()) {
                // The user sees what is about to replace what before anything is replaced.
                if (!Platform::messages().askYesNoDefaultNo(
                        replaceQuestion(description, check.animals, animalsIn(target)))) {
                    return RestoreCancelled;
                }
                // A folder that lost its tables has nothing to keep; it is what a restore is for.
                // Closed first: backing up the open database would open all its tables
                // again afterwards, only for the restore to close them.
                CloseHerdDatabase();
                closed = true;
                QString temporary;
                if (backupFolder(description, target, GetTempFolder(), QString(), temporary, false, 1) != BackupDone) {
                    ShowError(QStringLiteral("Error: cannot restore the selected database: ") + target + kCrLf
                                  + QStringLiteral("because of errors during ")
                                  + QStringLiteral("the temporary backup process. ") + kCrLf + kContactSupport,
                              kSource);
                    reopenPrevious(previousDescription, previousPath);
                    return RestoreFailed;
                }
            }
        } else {
            // Never a folder the archive names: a crafted "Database Path" would pick where
            // the files are written. A new database gets a folder of the program's own.
            target = NewDatabaseFolderName();
        }
        target = QDir::toNativeSeparators(QDir::cleanPath(target));

        // 4. Close, then put the files in place.
        CloseHerdDatabase();
        closed = true;
        if (!QFileInfo(target).isDir()) {
            if (!QDir().mkdir(target)) {
                ShowError(QStringLiteral("Error: cannot create the destination folder: ") + target + kCrLf
                              + kContactSupport,
                          kSource);
                reopenPrevious(previousDescription, previousPath);
                return RestoreFailed;
            }
            createdFolder = target;
        }
        step("closed");
        QString reason;
        if (!replaceFolderFiles(scratch.path(), target, !createdFolder.isEmpty(), reason)) {
            ShowError(QStringLiteral("Error: cannot restore the database files.") + kCrLf + kContactSupport + kCrLf
                          + reason,
                      kSource);
            if (!createdFolder.isEmpty())
                QDir(createdFolder).removeRecursively();
            reopenPrevious(previousDescription, previousPath);
            return RestoreFailed;
        }

        // 5. The list names the restored database only once its files are in place.
        if (!listed || repoint) {
            // Closing the herd database closed the list too.
            if (!databases->isActive())
                databases->open();
            if (!listed) {
                databases->append();
                databases->fieldByName(QStringLiteral("Description")).setValue(description);
                databases->fieldByName(QStringLiteral("DatabasePrefix")).setValue(NewDatabasePrefix(GetCommonFolder()));
            } else {
                if (!databases->locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive))
                    throw std::runtime_error("the database row is gone");
                databases->edit();
            }
            databases->fieldByName(QStringLiteral("Database Path")).setValue(target);
            if (const Platform::Outcome posted = PostDataSet(databases); !posted) {
                if (databases->isEditing())
                    databases->cancel();
                ShowError(
                    QStringLiteral("Error: cannot add the database \"%1\" to the database list.").arg(description),
                    kSource, posted.evenIfTold());
                if (!createdFolder.isEmpty())
                    QDir(createdFolder).removeRecursively();
                reopenPrevious(previousDescription, previousPath);
                return RestoreFailed;
            }
        }
        createdFolderListed = true;
        if (!createdFolder.isEmpty())
            QDir(filePath(createdFolder, kStagingFolder)).removeRecursively();
        step("listed");

        // 6. Opening upgrades the restored tables when another program version wrote them.
        QString openDescription = description;
        QString openPath = target;
        if (!OpenHerdDatabase(openDescription, openPath)) {
            ShowError(QStringLiteral("Error: cannot open the restored database.") + kCrLf + kContactSupport, kSource);
            return RestoreFailed;
        }
        return RestoreDone;
    } catch (...) {
        Platform::resetCursor();
        Platform::loggedQuietly("RestoreHerdDatabase", "the restore failed; the caller tells it in the user's words");
        // A folder this restore made and did not get into the list is nobody's database.
        if (!createdFolder.isEmpty() && !createdFolderListed) {
            Session::instance().closeFolder(createdFolder);
            QDir(createdFolder).removeRecursively();
        }
        if (closed)
            reopenPrevious(previousDescription, previousPath);
        return RestoreFailed;
    }
}

// ---- leftovers of killed backups and restores -------------------------------------------------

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
