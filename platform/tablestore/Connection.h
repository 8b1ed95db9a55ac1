#pragma once
// Internal: one SQLite connection on one folder's store file, shared by every Database
// (and every dataset) on that folder.

#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/TableDef.h"

#include <QVariant>

#include <QByteArray>
#include <QString>
#include <memory>
#include <set>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace Platform::TableStore {

class Statement;
class WalCheckpointer;

class Connection {
public:
    explicit Connection(const QString& folder); // opens; throws StoreError
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    sqlite3* handle() const { return db_; }
    const QString& folder() const { return folder_; }
    bool isOpen() const { return db_ != nullptr; }
    void ensureOpen(const QString& table, const QString& op) const;

    // Runs SQL without result rows (several statements allowed). Throws.
    void exec(const QString& sql, const QString& table = {}, const QString& op = {});
    sqlite3_stmt* prepare(const QString& sql, const QString& table, const QString& op);
    // One statement that can only read (a SELECT), calling only the functions a report
    // needs; anything that would write, change the connection (PRAGMA, ATTACH), another
    // function or a second statement after it throws a Usage error before it runs. For
    // SQL that a user wrote.
    sqlite3_stmt* prepareReadOnly(const QString& sql, const QString& table, const QString& op);

    // Copies the write-ahead log into the store file and empties it (a copy under way on the
    // checkpoint thread is waited for).
    void checkpoint();
    void close(); // finalizes every statement of the connection

    // Transactions nest as savepoints.
    void begin();
    void commit();
    void rollback();
    int transactionDepth() const { return depth_; }

    int nextTempId() { return ++tempCounter_; }
    void ensureChecksTable();

    void track(Statement* s) { statements_.insert(s); }
    void untrack(Statement* s) { statements_.erase(s); }

    static const char* StoreFileNameForConnection();

    [[noreturn]] void fail(int rc, const QString& table, const QString& op, const QString& context = {}) const;

private:
    // After each commit: a log of this many pages or more is copied into the store file, on
    // the checkpoint thread for the store itself (the engine's own size for its copy).
    static constexpr int kWalPages = 1000;
    static int walCommitted(void* self, sqlite3* db, const char* schema, int pages);

    sqlite3* db_ = nullptr;
    QString folder_;
    QByteArray file_;
    std::unique_ptr<WalCheckpointer> checkpointer_;
    int depth_ = 0;
    int tempCounter_ = 0;
    bool checksReady_ = false;
    std::set<Statement*> statements_;
    // The statements that open and end transactions and savepoints, by depth, prepared once:
    // every post of a record runs two of them.
    std::vector<sqlite3_stmt*> opens_, ends_;
    void execCached(std::vector<sqlite3_stmt*>& cache, int depth, const char* pattern, const QString& op);
    friend class Statement;
};

// Sets the engine up for this program; called before its first use (the first call starts
// the engine, after which it refuses settings).
void configureEngine();

[[noreturn]] void throwEngineError(sqlite3* db, int rc, const QString& table, const QString& op,
                                   const QString& context = {});

// The stored form of a value and its binding.
void bindValue(sqlite3_stmt* st, int pos, const QVariant& v);
QVariant columnValue(sqlite3_stmt* st, int col);

// Declared SQL types that keep our field type and size: "ALPHA_TEXT(30)".
QString declaredType(FieldType t, int size);
bool parseDeclaredType(const QString& decl, FieldType& type, int& size);

inline constexpr const char* ChecksTable = "_StoreChecks";
// SQL function of every connection: its text argument case-folded on whole characters.
inline constexpr const char* FoldFunction = "pastorin_fold";
// SQL function of every connection: the day of a stored value as a date field reads it.
inline constexpr const char* DayFunction = "pastorin_day";

} // namespace Platform::TableStore
