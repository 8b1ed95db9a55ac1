#pragma once
// A database: a folder known under a database name ("VRK_Livestock"), all of whose
// tables live in the one store file "Tables.sqlite" in that folder. Every Database on
// the same folder shares one connection, so all datasets of a folder see one another's
// posts at once (after a refresh of the dataset that did not post).

#include "platform/tablestore/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <memory>
#include <vector>

namespace Platform::TableStore {

class Session;
class Connection;
class DataSet;
class Statement;

inline constexpr const char* StoreFileName = "Tables.sqlite";

// A field's value rewritten while restructureInEngine copies a table: sql is an SQL
// expression in which "{value}" stands for the value as the conversion gives it and
// "{column}" for the field's value as the old table holds it, with named parameters
// (":prefix") bound from params. It names no other column of the table.
struct FieldRewrite {
    QString field;
    QString sql;
    QVariantMap params;
};

// SQL giving the day of a stored value as a date field reads it ("yyyy-MM-dd", "m/d/yyyy",
// with or without a time of day) as "yyyy-MM-dd", NULL when it gives none: for set-based
// work that must read dates exactly as a dataset does.
QString storedDaySql(const QString& expression);

class Database {
public:
    Database(Session& session, const QString& name, const QString& folder = {});
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const QString& name() const { return name_; }
    const QString& folder() const { return folder_; }
    Session& session() const { return session_; }

    // Disconnects (closing its datasets) when the folder changes.
    void setFolder(const QString& folder);
    // Connects to the folder's store, creating an empty store file when the folder has
    // none. Throws StoreError: MissingFolder, NotADatabase, ReadOnly ...
    void open();
    // Closes every open dataset of this database and releases the connection.
    void close();
    bool isOpen() const;

    // --- tables ---------------------------------------------------------------------
    QStringList tables() const;                         // store names ("LivestockData"), sorted, no system tables
    bool hasTable(const QString& name) const;           // "LivestockData.DB" and "livestockdata" alike
    QString storedTableName(const QString& name) const; // exact stored name, empty when missing
    TableDef tableDef(const QString& name) const;       // fields, checks and indexes; throws MissingTable
    void createTable(const TableDef& def);              // throws when it exists
    void dropTable(const QString& name);                // no failure when missing
    void emptyTable(const QString& name);               // delete every row
    qint64 rowCount(const QString& name) const;

    // --- structure changes (each keeps the data; one rebuild, packing the table) ----
    // Fields are matched by name without case; data converted to the new types, text cut
    // to the new size; values that do not convert become null.
    void restructure(const QString& name, const TableDef& newDef);
    // The same result in one copy made by the engine (INSERT ... SELECT with a conversion
    // per field), for large tables: Long Integer 42 becomes "42", numbers become their
    // shortest text, text is cut to the new size. When a stored value would need the
    // row-by-row conversion (text to number, dates to text ...), restructure() does the work.
    // Inside an open transaction it becomes part of it.
    // rewrites: fields whose value is rewritten in the same copy. True when the engine
    // made the copy with them; false when the row copy of restructure() was needed (the
    // rewrites are then not applied).
    bool restructureInEngine(const QString& name, const TableDef& newDef, const QList<FieldRewrite>& rewrites = {});
    int fieldNumber(const QString& table, const QString& field) const; // 1-based, 0 when missing
    FieldDef fieldDef(const QString& table, int fieldNumber) const;    // 1-based
    void addField(const QString& table, const FieldDef& field);
    void changeField(const QString& table, int fieldNumber, const FieldDef& field);
    QStringList indexNames(const QString& table) const; // secondary names; "" not listed
    // The index on exactly these fields, else one whose fields start with them. Throws
    // StoreError when there is none.
    IndexDef findIndexForFields(const QString& table, const QStringList& fields) const;
    void addIndex(const QString& table, const IndexDef& index);       // primary when index.primary
    void deleteIndex(const QString& table, const QString& indexName); // "" = primary

    // --- maintenance -----------------------------------------------------------------
    void pack(const QString& table = {});    // verify the table, then VACUUM the store
    void reindex(const QString& table = {}); // REINDEX one table or the whole store
    QString integrityCheck() const;          // "ok" when sound, else the engine's findings
    // The same check of a folder's closed store on a connection of its own, outside the
    // session: it may run on another thread while the store file is read elsewhere (zipped,
    // hashed). Nothing may write the store meanwhile. Throws StoreError.
    static QString integrityCheckOfFolder(const QString& folder);
    // Writes the WAL back into the store file and closes the connection of this folder
    // (every Database on it), so the folder's files can be zipped, copied or replaced.
    void checkpointAndClose();
    // Copies a table from another store file (e.g. extracted into a scratch folder),
    // replacing the table of the same name here with its definition and rows.
    void importTable(const QString& otherStoreFile, const QString& table);

    // --- SQL ---------------------------------------------------------------------------
    int execute(const QString& sql, const QVariantList& params = {});     // rows changed
    QVariant scalar(const QString& sql, const QVariantList& params = {}); // first column of first row
    // Makes another folder's tables reachable as alias."Table" in this connection's SQL.
    void attachFolder(const QString& alias, const QString& folder);
    void detach(const QString& alias);
    // Whether the store file attached under alias was deleted or replaced on disk after it
    // was attached: the connection still reads the old file. False when nothing is
    // attached under alias.
    bool attachedFileReplaced(const QString& alias);

    bool inTransaction() const;

    // Internal: the shared connection (connecting on demand).
    std::shared_ptr<Connection> connection();
    void registerDataSet(DataSet* ds);
    void unregisterDataSet(DataSet* ds);

private:
    void closeDataSets();
    QVariant scalarOf(const QString& sql) const;

    Session& session_;
    QString name_;
    QString folder_;
    std::shared_ptr<Connection> conn_;
    std::vector<DataSet*> dataSets_;
    friend class Session;
};

// All-or-nothing work on one database. Nested inside another transaction of the same
// connection it becomes a savepoint. Rolls back when destroyed without commit().
class Transaction {
public:
    explicit Transaction(Database& db);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit();
    void rollback();
    bool isActive() const { return active_; }

private:
    std::shared_ptr<Connection> conn_;
    QString savepoint_; // empty for the outermost transaction
    bool active_ = false;
};

// Runs work in one transaction that is committed also when work throws: what a run over
// the herd wrote before a failure stays written. The exception goes on to the caller.
// Inside a transaction of the caller the work goes with it, without a savepoint of its own
// (see DataSet::post).
template <class Work>
void RunKeepingWrites(Database& db, Work&& work)
{
    if (db.inTransaction()) {
        work();
        return;
    }
    Transaction transaction(db);
    try {
        work();
    } catch (...) {
        if (transaction.isActive())
            transaction.commit();
        throw;
    }
    transaction.commit();
}

} // namespace Platform::TableStore
