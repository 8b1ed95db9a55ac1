/*
 * Wraps one prepared engine statement held on a shared Connection. The constructors prepare
 * through the connection and register the object with track(). The destructor and the move
 * operations keep that registration on whichever object holds the handle. The connection calls
 * detach() when it closes, leaving stmt_ null. From then on bind, step and value throw a Usage
 * StoreError through check(), while the typed readers return empty or zero. Engine failures in
 * step and bindText are handed to the connection's fail() with the table name and SQL text.
 */
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"

#include <QStringEncoder>

#include <sqlite3.h>

namespace Platform::TableStore {

// Delegates with an empty table name, so messages from this statement name no table.
Statement::Statement(Database& db, const QString& sql) : Statement(db.connection(), sql, QString()) {}

Statement::Statement(std::shared_ptr<Connection> conn, const QString& sql, const QString& table)
    : conn_(std::move(conn)), table_(table)
{
    stmt_ = conn_->prepare(sql, table_, QStringLiteral("prepare a statement"));
    conn_->track(this);
}

// table_ is still empty here, so read-only statements report no table.
Statement::Statement(std::shared_ptr<Connection> conn, const QString& sql, ReadOnlyTag) : conn_(std::move(conn))
{
    stmt_ = conn_->prepareReadOnly(sql, table_, QStringLiteral("prepare a statement"));
    conn_->track(this);
}

Statement Statement::readOnly(Database& db, const QString& sql)
{
    return Statement(db.connection(), sql, ReadOnlyTag{});
}

// Only a statement still holding a handle is tracked, so a detached or moved-from one skips
// untrack.
Statement::~Statement()
{
    if (stmt_) {
        sqlite3_finalize(stmt_);
        conn_->untrack(this);
    }
}

// The registration moves from o to this so that a closing connection reaches the live object; o is
// left null so its destructor neither finalizes nor untracks.
Statement::Statement(Statement&& o) noexcept : conn_(std::move(o.conn_)), stmt_(o.stmt_), table_(std::move(o.table_))
{
    o.stmt_ = nullptr;
    if (stmt_) {
        conn_->untrack(&o);
        conn_->track(this);
    }
}

Statement& Statement::operator=(Statement&& o) noexcept
{
    // Without this guard a self-move would finalize the handle and then keep it.
    if (this != &o) {
        if (stmt_) {
            sqlite3_finalize(stmt_);
            conn_->untrack(this);
        }
        conn_ = std::move(o.conn_);
        stmt_ = o.stmt_;
        table_ = std::move(o.table_);
        o.stmt_ = nullptr;
        if (stmt_) {
            conn_->untrack(&o);
            conn_->track(this);
        }
    }
    return *this;
}

// Called by the connection as it closes; the null stmt_ makes later calls throw or return
// defaults.
void Statement::detach()
{
    if (stmt_)
        sqlite3_finalize(stmt_);
    stmt_ = nullptr;
}

void Statement::check(const char* op) const
{
    if (!stmt_)
        throw StoreError(StoreError::Kind::Usage, table_, QString::fromLatin1(op),
                         QStringLiteral("the database was closed"));
}

void Statement::checkPosition(int position) const
{
    check("bind a value");
    // Valid positions run from 1 to the highest parameter number, e.g. 3 for "?1 ... ?3".
    if (position < 1 || position > sqlite3_bind_parameter_count(stmt_))
        throw StoreError(StoreError::Kind::Usage, table_, QStringLiteral("bind a value"),
                         QStringLiteral("no parameter %1 in: %2").arg(position).arg(sql()));
}

Statement& Statement::bind(int position, const QVariant& value)
{
    checkPosition(position);
    bindValue(stmt_, position, value);
    return *this;
}

Statement& Statement::bindText(int position, QStringView text)
{
    checkPosition(position);
    if (text.isEmpty()) {
        sqlite3_bind_null(stmt_, position);
        return *this;
    }
    // Encoded straight into a block the engine takes over, instead of a QByteArray the
    // engine copies again.
    QStringEncoder utf8(QStringEncoder::Utf8, QStringConverter::Flag::Stateless);
    // requiredSpace is an upper bound; end - block is the real encoded length, and sqlite3_free as
    // destructor gives the block to the engine.
    char* block = static_cast<char*>(sqlite3_malloc64(sqlite3_uint64(utf8.requiredSpace(text.size()))));
    if (!block)
        conn_->fail(SQLITE_NOMEM, table_, QStringLiteral("bind a value"), sql());
    const char* end = utf8.appendToBuffer(block, text);
    sqlite3_bind_text64(stmt_, position, block, sqlite3_uint64(end - block), sqlite3_free, SQLITE_UTF8);
    return *this;
}

Statement& Statement::bindInteger(int position, qint64 value)
{
    checkPosition(position);
    sqlite3_bind_int64(stmt_, position, value);
    return *this;
}

Statement& Statement::bind(const QString& name, const QVariant& value)
{
    check("bind a value");
    int pos = 0;
    // A name with its prefix is looked up as given; "id" tries ":id", then "@id", then "$id", and
    // the first found wins.
    if (!name.isEmpty() && QStringLiteral(":@$").contains(name[0]))
        pos = sqlite3_bind_parameter_index(stmt_, name.toUtf8().constData());
    else
        for (const char* prefix : {":", "@", "$"}) {
            pos = sqlite3_bind_parameter_index(stmt_, (QLatin1String(prefix) + name).toUtf8().constData());
            if (pos > 0)
                break;
        }
    if (pos <= 0)
        throw StoreError(StoreError::Kind::Usage, table_, QStringLiteral("bind a value"),
                         QStringLiteral("no parameter %1 in: %2").arg(name, sql()));
    bindValue(stmt_, pos, value);
    return *this;
}

Statement& Statement::bindAll(const QVariantList& values)
{
    // values[0] goes to position 1; a value past the parameter count throws through checkPosition.
    for (int i = 0; i < values.size(); ++i)
        bind(i + 1, values[i]);
    return *this;
}

Statement& Statement::bindColumn(int position, const Statement& row, int column)
{
    check("bind a value");
    row.check("read a value");
    // The value keeps its stored type and bytes; no QVariant conversion takes place.
    sqlite3_bind_value(stmt_, position, sqlite3_column_value(row.stmt_, column));
    return *this;
}

void Statement::clearBindings()
{
    if (stmt_)
        sqlite3_clear_bindings(stmt_);
}

bool Statement::step()
{
    check("run a statement");
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    // The SQL text is taken first, then the statement is reset, so it can be stepped again after
    // the error is thrown.
    const QString s = sql();
    sqlite3_reset(stmt_);
    conn_->fail(rc, table_, QStringLiteral("run a statement"), s);
}

int Statement::execute()
{
    while (step()) {
    }
    // The count is the connection's most recent change count, read right after stepping; the reset
    // keeps the bindings for a rerun.
    const int n = sqlite3_changes(conn_->handle());
    sqlite3_reset(stmt_);
    return n;
}

void Statement::reset() noexcept
{
    if (stmt_)
        sqlite3_reset(stmt_);
}

int Statement::columnCount() const
{
    // These readers return defaults on a detached statement instead of throwing as value() does.
    return stmt_ ? sqlite3_column_count(stmt_) : 0;
}

QString Statement::columnName(int column) const
{
    return stmt_ ? QString::fromUtf8(sqlite3_column_name(stmt_, column)) : QString();
}

int Statement::columnIndex(const QString& name) const
{
    // The leftmost column matching without regard to case wins when names repeat.
    for (int i = 0; i < columnCount(); ++i)
        if (columnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariant Statement::value(int column) const
{
    check("read a value");
    return columnValue(stmt_, column);
}

QVariant Statement::value(const QString& name) const
{
    const int i = columnIndex(name);
    if (i < 0)
        throw StoreError(StoreError::Kind::Usage, table_, QStringLiteral("read a value"),
                         QStringLiteral("no column %1").arg(name));
    return value(i);
}

bool Statement::isNull(int column) const
{
    return !stmt_ || sqlite3_column_type(stmt_, column) == SQLITE_NULL;
}

QString Statement::text(int column) const
{
    if (!stmt_)
        return {};
    // The text is fetched before its byte count, so the count is that of the UTF-8 form.
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column)),
                             sqlite3_column_bytes(stmt_, column));
}

qint64 Statement::integer(int column) const
{
    return stmt_ ? sqlite3_column_int64(stmt_, column) : 0;
}

double Statement::real(int column) const
{
    return stmt_ ? sqlite3_column_double(stmt_, column) : 0.0;
}

Statement::ColumnType Statement::columnType(int column) const
{
    switch (stmt_ ? sqlite3_column_type(stmt_, column) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        return ColumnType::Integer;
    case SQLITE_FLOAT:
        return ColumnType::Real;
    case SQLITE_TEXT:
        return ColumnType::Text;
    case SQLITE_BLOB:
        return ColumnType::Blob;
    default:
        return ColumnType::Null;
    }
}

std::string_view Statement::textBytes(int column) const
{
    if (!stmt_)
        return {};
    const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return {text, size_t(sqlite3_column_bytes(stmt_, column))};
}

sqlite3_value* Statement::engineValue(int column) const
{
    return stmt_ ? sqlite3_column_value(stmt_, column) : nullptr;
}

std::string_view Statement::bytes(int column) const
{
    if (!stmt_)
        return {};
    switch (sqlite3_column_type(stmt_, column)) {
    case SQLITE_TEXT: {
        const char* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return {text, size_t(sqlite3_column_bytes(stmt_, column))};
    }
    case SQLITE_BLOB: {
        const char* blob = static_cast<const char*>(sqlite3_column_blob(stmt_, column));
        const int size = sqlite3_column_bytes(stmt_, column);
        // An empty blob gives an empty view without using its pointer.
        return size > 0 ? std::string_view(blob, size_t(size)) : std::string_view();
    }
    default:
        return {};
    }
}

QString Statement::declaredType(int column) const
{
    const char* decl = stmt_ ? sqlite3_column_decltype(stmt_, column) : nullptr;
    return decl ? QString::fromUtf8(decl) : QString();
}

Statement::Origin Statement::origin(int column) const
{
    Origin o;
    if (!stmt_)
        return o;
    const auto text = [](const char* t) { return t ? QString::fromUtf8(t) : QString(); };
    // Expression columns give null names, turned into empty strings.
    o.database = text(sqlite3_column_database_name(stmt_, column));
    o.table = text(sqlite3_column_table_name(stmt_, column));
    o.column = text(sqlite3_column_origin_name(stmt_, column));
    return o;
}

qint64 Statement::lastInsertRowId() const
{
    // The rowid is the connection's, set by the last insert of any statement on it.
    return conn_->isOpen() ? sqlite3_last_insert_rowid(conn_->handle()) : 0;
}

QString Statement::sql() const
{
    return stmt_ ? QString::fromUtf8(sqlite3_sql(stmt_)) : QString();
}

} // namespace Platform::TableStore
