#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreRecovery.h"
#include "platform/tablestore/Values.h"
#include "platform/tablestore/WalCheckpointer.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTime>
#include <sqlite3.h>

#include <cstring>
#include <mutex>
#include <optional>

namespace Platform::TableStore {

namespace {
StoreError::Kind kindOf(int rc)
{
    switch (rc & 0xff) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return StoreError::Kind::NotADatabase;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return StoreError::Kind::ReadOnly;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return StoreError::Kind::Busy;
    case SQLITE_INTERRUPT:
        return StoreError::Kind::Interrupted;
    default:
        return StoreError::Kind::General;
    }
}
// A function's argument as text; none, with the result set to NULL, when it is NULL.
std::optional<QString> textArgument(sqlite3_context* ctx, sqlite3_value* value)
{
    if (sqlite3_value_type(value) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return std::nullopt;
    }
    const auto* text = static_cast<const char16_t*>(sqlite3_value_text16(value));
    return QString::fromUtf16(text, sqlite3_value_bytes16(value) / 2);
}

// Case folding of whole characters (all of Unicode, surrogate pairs included), for
// comparisons without case that the engine's own NOCASE (ASCII only) would miss.
void foldCase(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const std::optional<QString> text = textArgument(ctx, argv[0]);
    if (!text)
        return;
    const QString folded = text->toCaseFolded();
    sqlite3_result_text16(ctx, folded.utf16(), int(folded.size() * 2), SQLITE_TRANSIENT);
}

// The day of a stored value as a date field reads it, "yyyy-MM-dd"; NULL when it gives none.
void storedDay(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    // A date as the store keeps it, of a real day, is its own day: given back as it is,
    // without the conversions of the general reading (a whole herd's dates go through here).
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && sqlite3_value_bytes(argv[0]) == 10) {
        const unsigned char* t = sqlite3_value_text(argv[0]);
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (int i = 0, part = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7) {
                digits = t[i] == '-';
                ++part;
                continue;
            }
            digits = t[i] >= '0' && t[i] <= '9';
            parts[part] = parts[part] * 10 + (t[i] - '0');
        }
        if (digits && QDate(parts[0], parts[1], parts[2]).isValid()) {
            sqlite3_result_value(ctx, argv[0]);
            return;
        }
    }
    const std::optional<QString> text = textArgument(ctx, argv[0]);
    if (!text)
        return;
    const QDate day = parseDate(*text);
    if (!day.isValid()) {
        sqlite3_result_null(ctx);
        return;
    }
    const QByteArray iso = day.toString(Qt::ISODate).toLatin1();
    sqlite3_result_text(ctx, iso.constData(), int(iso.size()), SQLITE_TRANSIENT);
}

// A statement, or an engine message quoting a piece of one, as a failure tells it: a
// user's query may be megabytes long, and every failure is written to the error log.
QString shownInMessage(const QString& text)
{
    constexpr qsizetype kShown = 4000;
    if (text.size() <= kShown)
        return text;
    return text.left(kShown) + QStringLiteral("... (%1 characters in all)").arg(text.size());
}
} // namespace

void throwEngineError(sqlite3* db, int rc, const QString& table, const QString& op, const QString& context)
{
    QString msg = shownInMessage(db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc)));
    const int ext = db ? sqlite3_extended_errcode(db) : rc;
    if (!context.isEmpty())
        msg += QStringLiteral(" [") + shownInMessage(context) + QLatin1Char(']');
    if (ext == SQLITE_CONSTRAINT_UNIQUE || ext == SQLITE_CONSTRAINT_PRIMARYKEY)
        throw DuplicateKeyError(table, op, QString(), QStringLiteral("Key violation. ") + msg, ext);
    if ((rc & 0xff) == SQLITE_ERROR && msg.startsWith(QLatin1String("no such table")))
        throw StoreError(StoreError::Kind::MissingTable, table, op, msg, ext);
    throw StoreError(kindOf(rc), table, op, msg, ext);
}

void configureEngine()
{
    // The engine keeps no count of the memory it uses (nothing here asks for it): counting
    // takes a lock shared by every connection for each block it allocates or frees, which a
    // list of 100,000 rows copied once does hundreds of thousands of times.
    static const bool configured = [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        return true;
    }();
    (void)configured;
}

Connection::Connection(const QString& folder) : folder_(folder)
{
    configureEngine();
    const QString op = QStringLiteral("open the database");
    QFileInfo fi(folder);
    if (folder.isEmpty() || !fi.exists() || !fi.isDir())
        throw StoreError(StoreError::Kind::MissingFolder, QString(), op,
                         QStringLiteral("the folder does not exist: %1").arg(folder));
    // A commit of several stores cut short is rolled back in all of them before this one is
    // read (opened alone, a store would keep the others' half-made commit for good once
    // anything deleted what ties them together).
    RecoverInterruptedCommits(folder);
    const QString file = QDir(folder).filePath(QString::fromLatin1(StoreFileNameForConnection()));
    file_ = file.toUtf8();
    int rc = sqlite3_open_v2(file_.constData(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                             nullptr);
    if (rc != SQLITE_OK) {
        QString msg = db_ ? QString::fromUtf8(sqlite3_errmsg(db_)) : QString();
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(kindOf(rc), QString(), op, msg + QStringLiteral(": ") + file, rc);
    }
    sqlite3_extended_result_codes(db_, 1);
    sqlite3_busy_timeout(db_, 5000);
    // A misspelt column in double quotes is an error, not a text; a store file cannot
    // run its own code or be edited below the engine (it may come from an archive).
    for (const int option : {SQLITE_DBCONFIG_DQS_DML, SQLITE_DBCONFIG_DQS_DDL, SQLITE_DBCONFIG_WRITABLE_SCHEMA})
        sqlite3_db_config(db_, option, 0, nullptr);
    sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
    sqlite3_create_function_v2(db_, FoldFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               foldCase, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db_, DayFunction, 1, SQLITE_UTF16 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS, nullptr,
                               storedDay, nullptr, nullptr, nullptr);
    try {
        // Reading the schema is what tells a store from any other file.
        exec(QStringLiteral("SELECT count(*) FROM sqlite_master"), QString(), op);
        exec(QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL; "
                            "PRAGMA foreign_keys=OFF; PRAGMA temp_store=MEMORY; "
                            "PRAGMA trusted_schema=OFF"),
             QString(), op);
        sqlite3_wal_hook(db_, &Connection::walCommitted, this);
    } catch (StoreError& e) {
        sqlite3_close_v2(db_);
        db_ = nullptr;
        throw StoreError(e.kind(), QString(), op, e.detail() + QStringLiteral(": ") + file, e.engineCode());
    }
}

Connection::~Connection()
{
    close();
}

const char* Connection::StoreFileNameForConnection()
{
    return "Tables.sqlite";
}

void Connection::ensureOpen(const QString& table, const QString& op) const
{
    if (!db_)
        throw StoreError(StoreError::Kind::Usage, table, op,
                         QStringLiteral("the database of folder %1 is closed").arg(folder_));
}

void Connection::fail(int rc, const QString& table, const QString& op, const QString& context) const
{
    throwEngineError(db_, rc, table, op, context);
}

void Connection::exec(const QString& sql, const QString& table, const QString& op)
{
    ensureOpen(table, op);
    char* err = nullptr;
    int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (err)
        sqlite3_free(err);
    if (rc != SQLITE_OK)
        fail(rc, table, op.isEmpty() ? QStringLiteral("run SQL") : op, sql);
}

sqlite3_stmt* Connection::prepare(const QString& sql, const QString& table, const QString& op)
{
    ensureOpen(table, op);
    sqlite3_stmt* st = nullptr;
    const QByteArray utf8 = sql.toUtf8();
    int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK)
        fail(rc, table, op, sql);
    return st;
}

namespace {
// The functions a report's SELECT may call: the engine's own for text, numbers, dates,
// totals and windows, and our case folding. Nothing that reaches outside the query's
// values (fts3_tokenizer hands out and takes code addresses) or the connection.
bool isReportFunction(const char* name)
{
    static const std::set<QByteArray> allowed = {
        // text
        "char",
        "coalesce",
        "concat",
        "concat_ws",
        "format",
        "glob",
        "hex",
        "ifnull",
        "iif",
        "instr",
        "length",
        "like",
        "likelihood",
        "likely",
        "lower",
        "ltrim",
        "nullif",
        "octet_length",
        "printf",
        "quote",
        "replace",
        "rtrim",
        "soundex",
        "substr",
        "substring",
        "trim",
        "typeof",
        "unhex",
        "unicode",
        "unlikely",
        "upper",
        // numbers
        "abs",
        "max",
        "min",
        "random",
        "round",
        "sign",
        "acos",
        "acosh",
        "asin",
        "asinh",
        "atan",
        "atan2",
        "atanh",
        "ceil",
        "ceiling",
        "cos",
        "cosh",
        "degrees",
        "exp",
        "floor",
        "ln",
        "log",
        "log10",
        "log2",
        "mod",
        "pi",
        "pow",
        "power",
        "radians",
        "sin",
        "sinh",
        "sqrt",
        "tan",
        "tanh",
        "trunc",
        // dates
        "date",
        "time",
        "datetime",
        "julianday",
        "unixepoch",
        "strftime",
        "timediff",
        // totals
        "avg",
        "count",
        "group_concat",
        "string_agg",
        "sum",
        "total",
        // windows
        "row_number",
        "rank",
        "dense_rank",
        "percent_rank",
        "cume_dist",
        "ntile",
        "lag",
        "lead",
        "first_value",
        "last_value",
        "nth_value",
        // ours
        FoldFunction,
    };
    return name && allowed.count(QByteArray(name).toLower()) > 0;
}

// Only reading passes while a user's statement is prepared, calling only the functions
// a report needs.
// refusedFunction (a QByteArray) gets the name of a function it refused.
int readOnlyAuthorizer(void* refusedFunction, int action, const char*, const char* function, const char*, const char*)
{
    switch (action) {
    case SQLITE_SELECT:
    case SQLITE_READ:
    case SQLITE_RECURSIVE:
        return SQLITE_OK;
    case SQLITE_FUNCTION:
        if (isReportFunction(function))
            return SQLITE_OK;
        *static_cast<QByteArray*>(refusedFunction) = function ? QByteArray(function) : QByteArray("?");
        return SQLITE_DENY;
    default:
        return SQLITE_DENY;
    }
}
} // namespace

sqlite3_stmt* Connection::prepareReadOnly(const QString& sql, const QString& table, const QString& op)
{
    ensureOpen(table, op);
    const QByteArray utf8 = sql.toUtf8();
    sqlite3_stmt* st = nullptr;
    sqlite3_stmt* second = nullptr;
    const char* tail = nullptr;
    QByteArray refusedFunction;
    sqlite3_set_authorizer(db_, readOnlyAuthorizer, &refusedFunction);
    int rc = sqlite3_prepare_v3(db_, utf8.constData(), int(utf8.size()), 0, &st, &tail);
    // What follows the first statement must be nothing but blanks, semicolons or comments.
    if (rc == SQLITE_OK && tail && *tail)
        rc = sqlite3_prepare_v3(db_, tail, -1, 0, &second, nullptr);
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    const auto refuse = [&](const QString& why) {
        sqlite3_finalize(st);
        sqlite3_finalize(second);
        throw StoreError(StoreError::Kind::Usage, table, op, why + QStringLiteral(": ") + shownInMessage(sql));
    };
    if (rc != SQLITE_OK && !refusedFunction.isEmpty())
        refuse(QStringLiteral("the function %1 cannot be used here").arg(QString::fromUtf8(refusedFunction)));
    if (rc == SQLITE_AUTH)
        refuse(QStringLiteral("only reading is allowed"));
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        sqlite3_finalize(second);
        fail(rc, table, op, sql);
    }
    if (!st)
        refuse(QStringLiteral("there is no statement"));
    if (second)
        refuse(QStringLiteral("only one statement is allowed"));
    if (!sqlite3_stmt_readonly(st) || sqlite3_column_count(st) == 0)
        refuse(QStringLiteral("only reading is allowed"));
    return st;
}

int Connection::walCommitted(void* self, sqlite3* db, const char* schema, int pages)
{
    if (pages < kWalPages)
        return SQLITE_OK;
    auto* connection = static_cast<Connection*>(self);
    // The log starts again only after a copy that ends between two commits: commits in quick
    // succession (a run, not a user's saves) outpace the thread, and past four copies' worth
    // the commit copies the log itself, as the engine would, so that the log stays bounded.
    if (std::strcmp(schema, "main") == 0 && pages < 4 * kWalPages) {
        if (!connection->checkpointer_)
            connection->checkpointer_ = std::make_unique<WalCheckpointer>(connection->file_);
        if (connection->checkpointer_->request())
            return SQLITE_OK;
    }
    // An attached store's log, a log past its bound, or no thread: copied here, after the
    // thread's copy under way (the engine would refuse a second copy at once).
    std::unique_lock<std::mutex> threadHeldBack;
    if (connection->checkpointer_ && std::strcmp(schema, "main") == 0)
        threadHeldBack = connection->checkpointer_->holdCopies();
    sqlite3_wal_checkpoint(db, schema);
    return SQLITE_OK;
}

void Connection::checkpoint()
{
    checkpointer_.reset();
    if (db_)
        sqlite3_wal_checkpoint_v2(db_, nullptr, SQLITE_CHECKPOINT_TRUNCATE, nullptr, nullptr);
}

void Connection::close()
{
    if (!db_)
        return;
    for (Statement* s : std::set<Statement*>(statements_))
        s->detach();
    statements_.clear();
    while (sqlite3_stmt* st = sqlite3_next_stmt(db_, nullptr))
        sqlite3_finalize(st);
    opens_.clear();
    ends_.clear();
    if (depth_ > 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    depth_ = 0;
    checkpoint();
    sqlite3_close_v2(db_);
    db_ = nullptr;
}

void Connection::execCached(std::vector<sqlite3_stmt*>& cache, int depth, const char* pattern, const QString& op)
{
    ensureOpen(QString(), op);
    if (cache.size() <= size_t(depth))
        cache.resize(size_t(depth) + 1, nullptr);
    sqlite3_stmt*& st = cache[size_t(depth)];
    auto sql = [&] {
        const QString text = QString::fromLatin1(pattern);
        return text.contains(QLatin1String("%1")) ? text.arg(depth) : text;
    };
    if (!st)
        st = prepare(sql(), QString(), op);
    const int rc = sqlite3_step(st);
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        fail(rc, QString(), op, sql());
}

void Connection::begin()
{
    const QString op = QStringLiteral("begin a transaction");
    if (depth_ == 0)
        execCached(opens_, 0, "BEGIN IMMEDIATE", op);
    else
        execCached(opens_, depth_, "SAVEPOINT sp%1", op);
    ++depth_;
}

void Connection::commit()
{
    if (depth_ <= 0)
        return;
    if (db_ && sqlite3_get_autocommit(db_)) {
        // The engine rolled the transaction back after a failure (disk full, I/O).
        depth_ = 0;
        throw StoreError(StoreError::Kind::General, QString(), QStringLiteral("commit a transaction"),
                         QStringLiteral("the engine rolled the transaction back"));
    }
    const QString op = QStringLiteral("commit a transaction");
    if (depth_ == 1)
        execCached(ends_, 0, "COMMIT", op);
    else
        execCached(ends_, depth_ - 1, "RELEASE sp%1", op);
    --depth_;
}

void Connection::rollback()
{
    if (depth_ <= 0 || !db_)
        return;
    --depth_;
    if (depth_ == 0)
        sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    else {
        const QByteArray sp = QStringLiteral("ROLLBACK TO sp%1; RELEASE sp%1").arg(depth_).toUtf8();
        sqlite3_exec(db_, sp.constData(), nullptr, nullptr, nullptr);
    }
}

void Connection::ensureChecksTable()
{
    if (checksReady_)
        return;
    exec(QStringLiteral("CREATE TABLE IF NOT EXISTS \"%1\" (tbl TEXT NOT NULL COLLATE NOCASE, "
                        "field TEXT NOT NULL COLLATE NOCASE, required INTEGER, minv TEXT, "
                        "maxv TEXT, defv TEXT, picture TEXT, PRIMARY KEY (tbl, field))")
             .arg(QLatin1String(ChecksTable)),
         QString(), QStringLiteral("keep the validity checks"));
    checksReady_ = true;
}

void bindValue(sqlite3_stmt* st, int pos, const QVariant& v)
{
    if (!v.isValid() || v.isNull()) {
        sqlite3_bind_null(st, pos);
        return;
    }
    switch (v.typeId()) {
    case QMetaType::Bool:
        sqlite3_bind_int64(st, pos, v.toBool() ? 1 : 0);
        break;
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::ULongLong:
    case QMetaType::ULong:
        sqlite3_bind_int64(st, pos, v.toLongLong());
        break;
    case QMetaType::Double:
    case QMetaType::Float:
        sqlite3_bind_double(st, pos, v.toDouble());
        break;
    case QMetaType::QByteArray: {
        const QByteArray b = v.toByteArray();
        sqlite3_bind_blob64(st, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
        break;
    }
    case QMetaType::QDate:
        sqlite3_bind_text(st, pos, v.toDate().toString(Qt::ISODate).toUtf8().constData(), -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QDateTime:
        sqlite3_bind_text(st, pos, v.toDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toUtf8().constData(),
                          -1, SQLITE_TRANSIENT);
        break;
    case QMetaType::QTime:
        sqlite3_bind_text(st, pos, v.toTime().toString(QStringLiteral("HH:mm:ss")).toUtf8().constData(), -1,
                          SQLITE_TRANSIENT);
        break;
    default: {
        const QString s = v.toString();
        if (s.isEmpty()) {
            sqlite3_bind_null(st, pos);
        } else {
            const QByteArray b = s.toUtf8();
            sqlite3_bind_text64(st, pos, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT, SQLITE_UTF8);
        }
    }
    }
}

QVariant columnValue(sqlite3_stmt* st, int col)
{
    switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER:
        return QVariant(qint64(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT:
        return QVariant(sqlite3_column_double(st, col));
    case SQLITE_TEXT:
        return QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)),
                                          sqlite3_column_bytes(st, col)));
    case SQLITE_BLOB:
        return QVariant(
            QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
    default:
        return QVariant();
    }
}

namespace {
// Each declared type carries our field type and keeps SQLite's column affinity right
// (TEXT for text and dates, REAL for numbers, INTEGER for integers, BLOB for bytes).
struct Decl {
    FieldType type;
    const char* name;
};
const Decl decls[] = {
    {FieldType::Alpha, "ALPHA_TEXT"},
    {FieldType::Number, "NUMBER_REAL"},
    {FieldType::Money, "MONEY_REAL"},
    {FieldType::Short, "SHORT_INT"},
    {FieldType::LongInteger, "LONG_INT"},
    {FieldType::BCD, "BCD_REAL"},
    {FieldType::Date, "DATE_TEXT"},
    {FieldType::Time, "TIME_TEXT"},
    {FieldType::TimeStamp, "TIMESTAMP_TEXT"},
    {FieldType::Memo, "MEMO_TEXT"},
    {FieldType::FormattedMemo, "FMEMO_TEXT"},
    {FieldType::Graphic, "GRAPHIC_BLOB"},
    {FieldType::OLE, "OLE_BLOB"},
    {FieldType::Logical, "LOGICAL_INT"},
    {FieldType::AutoIncrement, "AUTOINC_INT"},
    {FieldType::Binary, "BINARY_BLOB"},
    {FieldType::Bytes, "BYTES_BLOB"},
};
} // namespace

QString declaredType(FieldType t, int size)
{
    for (const auto& d : decls)
        if (d.type == t) {
            QString s = QString::fromLatin1(d.name);
            if (size > 0)
                s += QStringLiteral("(%1)").arg(size);
            return s;
        }
    return QStringLiteral("BLOB");
}

bool parseDeclaredType(const QString& decl, FieldType& type, int& size)
{
    static const QRegularExpression re(QStringLiteral("^\\s*([A-Za-z_]+)\\s*(?:\\(\\s*(\\d+)\\s*\\))?"));
    const auto m = re.match(decl);
    size = 0;
    if (!m.hasMatch()) {
        type = FieldType::None;
        return false;
    }
    const QString n = m.captured(1).toUpper();
    if (!m.captured(2).isEmpty())
        size = m.captured(2).toInt();
    for (const auto& d : decls)
        if (n == QLatin1String(d.name)) {
            type = d.type;
            return true;
        }
    // Plain SQLite types of tables made by hand.
    if (n.contains(QLatin1String("INT")))
        type = FieldType::LongInteger;
    else if (n.contains(QLatin1String("CHAR")) || n.contains(QLatin1String("TEXT"))
             || n.contains(QLatin1String("CLOB")))
        type = size > 0 ? FieldType::Alpha : FieldType::Memo;
    else if (n.contains(QLatin1String("REAL")) || n.contains(QLatin1String("FLOA")) || n.contains(QLatin1String("DOUB"))
             || n.contains(QLatin1String("NUM")))
        type = FieldType::Number;
    else if (n.contains(QLatin1String("BLOB")))
        type = FieldType::Binary;
    else if (n == QLatin1String("DATE"))
        type = FieldType::Date;
    else {
        type = FieldType::None;
        return false;
    }
    return true;
}

} // namespace Platform::TableStore
