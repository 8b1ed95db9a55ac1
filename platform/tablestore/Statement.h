#pragma once
// One prepared SQL statement on a database: prepare, bind, step, read, finalize (RAII).
// Values are always bound, never pasted into the SQL text.

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>
#include <memory>
#include <string_view>

struct sqlite3_stmt;
struct sqlite3_value;

namespace Platform::TableStore {

class Database;
class Connection;

class Statement {
public:
    // Prepares `sql` on the database (connecting it when needed). Throws StoreError.
    Statement(Database& db, const QString& sql);
    ~Statement();
    Statement(Statement&&) noexcept;
    Statement& operator=(Statement&&) noexcept;
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    // A statement that can only read: one SELECT over the database (and the folders
    // attached to it) calling only the functions a report needs (text, numbers, dates,
    // totals, windows). Writing, PRAGMA, ATTACH, any other function or a second statement
    // throw StoreError (Usage) before anything runs. For SQL that a user wrote.
    static Statement readOnly(Database& db, const QString& sql);

    // Parameters are "?", "?NNN", ":name", "@name" or "$name". Positions count from 1.
    // A null QVariant binds NULL; QDate/QDateTime/QTime bind ISO text; bool binds 1/0;
    // empty text binds NULL (the store keeps no empty text).
    Statement& bind(int position, const QVariant& value);
    Statement& bind(const QString& name, const QVariant& value); // ":name" or "name"
    Statement& bindAll(const QVariantList& values);              // positions 1..n
    // The same for a value whose type is known, without a QVariant on the way: for
    // statements run once per row of a long run. Empty text binds NULL, as above.
    Statement& bindText(int position, QStringView text);
    Statement& bindInteger(int position, qint64 value);
    // Binds the value of a column of another statement's current row as it is stored.
    Statement& bindColumn(int position, const Statement& row, int column);
    void clearBindings();

    // Steps once: true when a row is available, false when done. Throws StoreError.
    bool step();
    // Steps to the end; returns the number of rows changed.
    int execute();
    void reset() noexcept; // keeps the bindings

    // The storage class of a column of the current row.
    enum class ColumnType { Null, Integer, Real, Text, Blob };

    int columnCount() const;
    QString columnName(int column) const;
    int columnIndex(const QString& name) const; // no case; -1 when missing
    QVariant value(int column) const;           // NULL -> invalid QVariant
    QVariant value(const QString& name) const;
    bool isNull(int column) const;
    QString text(int column) const;
    qint64 integer(int column) const;
    double real(int column) const;
    ColumnType columnType(int column) const;
    // The stored bytes of a text (UTF-8) or blob column, valid until the next step or
    // reset; empty for other columns.
    std::string_view bytes(int column) const;
    // The same for a column whose type the caller has just read as Text: a reading loop asks
    // the engine for the type once, not twice.
    std::string_view textBytes(int column) const;
    // A column of the current row as the engine holds it, valid until the next step or reset:
    // its type and bytes are then read without taking the connection's lock for each (a reader
    // of a whole table's values).
    sqlite3_value* engineValue(int column) const;
    // The type the column was declared with in its table; empty for an expression.
    QString declaredType(int column) const;
    // The table column a result column is read from; empty names for an expression.
    struct Origin {
        QString database, table, column;
    };
    Origin origin(int column) const;
    // False once the connection closed under the statement.
    bool isPrepared() const { return stmt_ != nullptr; }

    qint64 lastInsertRowId() const;
    QString sql() const;

    // Internal: prepares on a connection directly (datasets' statement caches).
    Statement(std::shared_ptr<Connection> conn, const QString& sql, const QString& table);

private:
    friend class Connection;
    struct ReadOnlyTag {};
    Statement(std::shared_ptr<Connection> conn, const QString& sql, ReadOnlyTag);
    void detach(); // the connection closed under this statement
    void check(const char* op) const;
    void checkPosition(int position) const;
    std::shared_ptr<Connection> conn_;
    sqlite3_stmt* stmt_ = nullptr;
    QString table_; // for messages
};

// Resets the statement when the scope ends, however it ends, so a cached statement is
// ready for its next use (its bindings kept).
class StatementReset {
public:
    explicit StatementReset(Statement& statement) noexcept : statement_(statement) {}
    ~StatementReset() { statement_.reset(); }
    StatementReset(const StatementReset&) = delete;
    StatementReset& operator=(const StatementReset&) = delete;

private:
    Statement& statement_;
};

} // namespace Platform::TableStore
