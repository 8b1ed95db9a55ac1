#pragma once
// The structure upgrade: every herd table compared with the definitions shipped in the
// program's TblDef folder ("Tables.DB", "FieldDefinitions.DB", "Indexes.DB") and brought
// in line with them (fields added or changed with their validity checks, indexes added,
// renamed or re-added, missing tables created), with the first part of
// "UpdateLogFile.txt"; and whether a database needs the upgrade at all.

#include "platform/core/LogFile.h"

#include "platform/tablestore/TableDef.h"

#include <QList>
#include <QString>

namespace Platform::TableStore {
class Database;
}

// One row of "FieldDefinitions.DB", the texts as stored.
struct TFieldDefinition {
    int FieldNumber = 0;
    QString FieldName;
    QString DataType;
    QString Size;
    QString Min;
    QString Max;
    QString Default;
    QString Picture;
    QString Required;
};

// One row of "Indexes.DB".
struct TIndexDefinition {
    int IndexID = 0;
    QString IndexName; // "PRIMARY" (any case) for the primary index
    QString FieldName; // the fields joined with ";"
};

// One row of "Tables.DB" with its field and index definitions.
struct TTableDefinition {
    int TableID = 0;
    QString TableName;               // "LivestockData.DB"
    QList<TFieldDefinition> Fields;  // in "Field Number" order
    QList<TIndexDefinition> Indexes; // in "Index ID" order
};

// The definitions of the folder, tables in "Table ID" order. Throws StoreError.
QList<TTableDefinition> ReadTableDefinitions(const QString& definitionsFolder);

// True when the folder's "DatabaseInfo.dat" (its full name given) is missing, cannot be
// read, or names no version or an older one than the running program file's. A newer
// version needs no update (this program's definitions are older than its tables). The
// program file's path alone does not decide: a program moved to another folder is the
// same version.
bool DatabaseNeedsUpdate(const QString& infoFileName);

// Brings the tables of the database folder in line with the definitions folder and
// writes the log (replacing an older "UpdateLogFile.txt"), also when it fails. Works on
// the folder's store inside the caller's transaction when one is open. Reports its
// failures ("Error 90" to "Error 93") and gives false.
// keyPrefix not empty: a whole-number key field that becomes text gets its converted key
// (as ConvertIDs makes it, with this prefix) in the same copy of the table, which
// ConvertIDs then finds done: one rewrite of a table instead of two.
bool UpdateDatabaseStructures(const QString& definitionsFolder, const QString& databaseFolder,
                              const QString& logFileName, const QString& keyPrefix = {});

// The tables of the database folder (store names) whose fields the structure update will
// change. It rebuilds each of them: the rows copied into a fresh table, its indexes made
// afresh from them, which packs and re-indexes the table. Throws StoreError.
QStringList TablesRebuiltByStructureUpdate(const QString& definitionsFolder, const QString& databaseFolder);

// The run of one structure upgrade, with its log.
class TdmodUpdateDatabases {
public:
    enum TFieldStatus { fsChanged = 0, fsUnchanged = 1, fsNew = 2, fsError = 3 };

    explicit TdmodUpdateDatabases(TLogFile& log, const QString& keyPrefix = {}) : LogFile(log), m_keyPrefix(keyPrefix)
    {}

    // Both folders with a trailing separator.
    bool UpdateAllTables(const QString& definitionsFolder, const QString& databaseFolder);
    bool UpdateTableStructure(Platform::TableStore::Database& db, const TTableDefinition& table);
    bool AddIndexesToTable(Platform::TableStore::Database& db, const TTableDefinition& table);
    bool CreateNewTable(Platform::TableStore::Database& db, const TTableDefinition& table);
    // The field as the existing table has it compared with the wanted one (field number
    // set, 0 for a new field), logged.
    TFieldStatus GetFieldStatus(const Platform::TableStore::TableDef& existing,
                                const Platform::TableStore::FieldDef& wanted, int& fieldNumber);

    // The message of the failure reported last, for the log.
    const QString& LastError() const { return m_lastError; }

private:
    void log(const QString& line) { LogFile.Lines << line; }
    // Inside a catch block: reports the failure being handled with the message.
    void report(const QString& message);

    TLogFile& LogFile;
    QString m_keyPrefix;
    QString m_lastError;
};
