/*
 * Runs a query's SQL statement once at open and makes its rows a temporary table named _q<n> that
 * the dataset reads: either a virtual table over rows joined in memory by JoinedRows, or a real
 * temporary table filled by one INSERT ... SELECT or, failing that, row by row. prepareOpen
 * derives the result columns' names and types, resolves the row order's names to columns and picks
 * the path; afterCloseCleanup lets go of the joined rows and drops the table. Parameters set by
 * name or position are bound to every statement built from the text.
 */
#include "platform/tablestore/Query.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/TableDef.h"
#include "platform/tablestore/Values.h"

#include <algorithm>
#include <string_view>
#include <unordered_map>

#include <sqlite3.h>

namespace Platform::TableStore {

Query::Query(QObject* parent) : DataSet(parent) {}

Query::Query(const QString& databaseName, const QString& sql, QObject* parent) : DataSet(parent)
{
    setDatabaseName(databaseName);
    setSql(sql);
}

Query::~Query()
{
    close();
}

void Query::setSql(const QString& sql)
{
    // Closing first keeps an open result from belonging to a text other than sql_.
    close();
    sql_ = sql;
    named_.clear();
    positional_.clear();
}

void Query::setParam(const QString& name, const QVariant& value)
{
    QString n = name;
    // A leading ':', '@' or '$' is dropped, so "name" and ":name" set the same entry.
    if (!n.isEmpty() && QStringLiteral(":@$").contains(n[0]))
        n = n.mid(1);
    named_[n] = value;
}

void Query::setParam(int position, const QVariant& value)
{
    positional_[position] = value;
}

void Query::setParams(const QVariantList& positional)
{
    positional_.clear();
    // List index 0 becomes position 1.
    for (int i = 0; i < positional.size(); ++i)
        positional_[i + 1] = positional[i];
}

void Query::clearParams()
{
    named_.clear();
    positional_.clear();
}

void Query::bindParams(Statement& st) const
{
    // Positional values first, then named; every statement made from sql_, the INSERT wrapper
    // included, gets both sets.
    for (auto it = positional_.begin(); it != positional_.end(); ++it)
        st.bind(it.key(), it.value());
    for (auto it = named_.begin(); it != named_.end(); ++it)
        st.bind(it.key(), it.value());
}

namespace {
QString trimmedSql(const QString& sql)
{
    QString s = sql.trimmed();
    // Trailing semicolons go, e.g. "SELECT 1 ;;" becomes "SELECT 1", so the text can follow
    // "INSERT INTO ..." and still count as one statement.
    while (s.endsWith(QLatin1Char(';')))
        s = s.left(s.size() - 1).trimmed();
    return s;
}
} // namespace

int Query::execSql()
{
    Database* db = database();
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, name(), QStringLiteral("run the statement"),
                         QStringLiteral("unknown database \"%1\"").arg(databaseName()));
    Statement st(db->connection(), trimmedSql(sql_), name());
    bindParams(st);
    rowsAffected_ = st.execute();
    return rowsAffected_;
}

void Query::prepareOpen()
{
    tableLabel_ = name().isEmpty() ? QStringLiteral("query") : name();
    const QString op = QStringLiteral("open the query");
    Statement sel(conn_, trimmedSql(sql_), tableLabel_);
    // A statement with no result columns (an UPDATE) cannot be opened; execSql runs those.
    const int n = sel.columnCount();
    if (n == 0)
        throw StoreError(StoreError::Kind::Usage, tableLabel_, op,
                         QStringLiteral("the statement gives no result set: %1").arg(sql_));
    bindParams(sel);

    columns_.clear();
    std::vector<bool> typed(n, false);
    QStringList defs, marks;
    for (int i = 0; i < n; ++i) {
        Column c;
        QString base = sel.columnName(i);
        c.name = base;
        // Repeated names (SELECT a.*, b.*) get _1, _2 ...
        for (int k = 1;; ++k) {
            bool clash = false;
            for (const Column& o : columns_)
                clash = clash || o.name.compare(c.name, Qt::CaseInsensitive) == 0;
            if (!clash)
                break;
            c.name = QStringLiteral("%1_%2").arg(base).arg(k);
        }
        // The temporary table's columns are c0, c1 ... by position, as are the joined rows'
        // virtual table columns, so either path gives the same column names.
        c.sql = QStringLiteral("\"c%1\"").arg(i);
        const QString decl = sel.declaredType(i);
        // A declared type that parses makes the column typed; any other column is None until its
        // values are seen.
        if (!decl.isEmpty() && parseDeclaredType(decl, c.type, c.size))
            typed[i] = true;
        else
            c.type = FieldType::None;
        c.def.name = c.name;
        c.def.type = c.type;
        c.def.size = c.size;
        columns_.push_back(c);
        defs << c.sql;
        marks << QStringLiteral("?");
    }
    // The row order's columns.
    std::vector<int> orderColumns;
    // An order name that matches no result column fails the open with a Usage error.
    for (const QString& name : IndexDef::splitFields(rowOrder_)) {
        const auto c = std::find_if(columns_.begin(), columns_.end(), [&](const Column& col) {
            return col.name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (c == columns_.end())
            throw StoreError(StoreError::Kind::Usage, tableLabel_, op,
                             QStringLiteral("the rows cannot be ordered by \"%1\": no such column").arg(name));
        orderColumns.push_back(int(c - columns_.begin()));
    }
    // The connection's counter gives each open its own table name.
    tempTable_ = QStringLiteral("_q%1").arg(conn_->nextTempId());
    source_ = QStringLiteral("temp.\"%1\"").arg(tempTable_);
    order_.clear();
    orderColumns_.clear();
    // Tried before any temporary table is created, so a refusal leaves the name free for the copy;
    // on success order_ stays empty because row ids already follow the order.
    joinedHere_ = joinResultHere(sel, typed, orderColumns);
    if (joinedHere_) {
        // The rows are in their order already: row id order.
        baseWhere_.clear();
        baseParams_.clear();
        return;
    }
    // The columns carry no declared types, so each value keeps the storage class the statement
    // gave it.
    conn_->exec(QStringLiteral("CREATE TEMP TABLE \"%1\" (%2)").arg(tempTable_, defs.join(QStringLiteral(", "))),
                tableLabel_, op);
    if (!copyResultInOneStatement(typed))
        copyResultRowByRow(sel, typed, marks);
    // A column whose type no value showed (no rows, or only nulls) becomes Alpha.
    for (int i = 0; i < n; ++i)
        if (!typed[i])
            columns_[i].type = FieldType::Alpha;
    for (Column& c : columns_)
        c.def.type = c.type;
    QStringList order;
    // order_ lists the c<i> names in the row order's sequence.
    for (int c : orderColumns) {
        order << columns_[size_t(c)].sql;
        orderColumns_.push_back(c);
    }
    order_ = order.join(QStringLiteral(", "));
    baseWhere_.clear();
    baseParams_.clear();
}

bool Query::copyResultInOneStatement(std::vector<bool>& typed)
{
    // The engine copies the rows itself, in the statement's order: far cheaper than a
    // round trip per row. Statements that cannot follow INSERT (PRAGMA ...) are copied
    // row by row instead.
    sqlite3_stmt* raw = nullptr;
    const QByteArray text = (QStringLiteral("INSERT INTO %1 ").arg(source_) + trimmedSql(sql_)).toUtf8();
    const char* tail = nullptr;
    // Statements that cannot follow INSERT fail to prepare here, and the caller copies row by row
    // instead.
    if (sqlite3_prepare_v2(conn_->handle(), text.constData(), int(text.size()), &raw, &tail) != SQLITE_OK || !raw) {
        sqlite3_finalize(raw);
        return false;
    }
    // A non-empty tail means the text holds more than one statement, of which only the first would
    // run.
    const bool onlyOne = !tail || QByteArray(tail).trimmed().isEmpty();
    sqlite3_finalize(raw);
    if (!onlyOne)
        return false;
    // Prepared again through Statement so the parameters can be bound.
    Statement ins(conn_, QString::fromUtf8(text), tableLabel_);
    bindParams(ins);
    ins.execute();

    // A column without a declared type takes the type of its first value.
    QStringList probes;
    std::vector<int> untyped;
    for (int i = 0; i < int(columns_.size()); ++i)
        if (!typed[size_t(i)]) {
            // One scalar subquery per untyped column: the storage class of its first non-null
            // value in row id order, the order the rows were inserted.
            probes << QStringLiteral("(SELECT typeof(%1) FROM %2 WHERE %1 IS NOT NULL ORDER BY rowid LIMIT 1)")
                          .arg(columns_[size_t(i)].sql, source_);
            untyped.push_back(i);
        }
    if (untyped.empty())
        return true;
    Statement probe(conn_, QStringLiteral("SELECT ") + probes.join(QStringLiteral(", ")), tableLabel_);
    // No answer row leaves every untyped column as it is.
    if (!probe.step())
        return true;
    for (size_t k = 0; k < untyped.size(); ++k) {
        const QString kind = probe.text(int(k));
        Column& c = columns_[size_t(untyped[k])];
        bool known = true;
        if (kind == QLatin1String("integer"))
            c.type = FieldType::LongInteger;
        else if (kind == QLatin1String("real"))
            c.type = FieldType::Number;
        else if (kind == QLatin1String("text"))
            c.type = FieldType::Alpha;
        else if (kind == QLatin1String("blob"))
            c.type = FieldType::Binary;
        else
            known = false;
        typed[size_t(untyped[k])] = known;
    }
    return true;
}

void Query::copyResultRowByRow(Statement& sel, std::vector<bool>& typed, const QStringList& marks)
{
    const int n = int(columns_.size());
    Statement ins(conn_, QStringLiteral("INSERT INTO %1 VALUES (%2)").arg(source_, marks.join(QStringLiteral(", "))),
                  tableLabel_);
    using Type = Statement::ColumnType;
    // Each result row is bound column by column and inserted; the first non-null value of an
    // untyped column fixes its type, later values do not change it.
    while (sel.step()) {
        for (int i = 0; i < n; ++i) {
            if (!typed[size_t(i)]) {
                switch (sel.columnType(i)) {
                case Type::Integer:
                    columns_[size_t(i)].type = FieldType::LongInteger;
                    typed[size_t(i)] = true;
                    break;
                case Type::Real:
                    columns_[size_t(i)].type = FieldType::Number;
                    typed[size_t(i)] = true;
                    break;
                case Type::Text:
                    columns_[size_t(i)].type = FieldType::Alpha;
                    typed[size_t(i)] = true;
                    break;
                case Type::Blob:
                    columns_[size_t(i)].type = FieldType::Binary;
                    typed[size_t(i)] = true;
                    break;
                case Type::Null:
                    break;
                }
            }
            ins.bindColumn(i + 1, sel, i);
        }
        ins.execute();
    }
}

bool Query::joinResultHere(Statement& sel, const std::vector<bool>& typed, const std::vector<int>& order)
{
    // The in-memory join needs named tables and a statement without parameters.
    if (joinedTables_.isEmpty() || !positional_.isEmpty() || !named_.isEmpty())
        return false;
    // Every result column a typed column of one of the joined tables.
    std::vector<JoinedColumn> columns(columns_.size());
    for (size_t i = 0; i < columns_.size(); ++i) {
        const Statement::Origin o = sel.origin(int(i));
        // A column that is an expression, not a plain table column, or has no parsed type, sends
        // the whole query to the copy path.
        if (!typed[i] || o.table.isEmpty() || o.column.isEmpty())
            return false;
        // Table names are compared case-insensitively; when a name occurs twice the last match
        // wins.
        for (int t = 0; t < joinedTables_.size(); ++t)
            if (joinedTables_[t].table.compare(o.table, Qt::CaseInsensitive) == 0)
                columns[i].table = t;
        if (columns[i].table < 0)
            return false;
        columns[i].database = o.database;
        columns[i].column = o.column;
    }
    // The order columns are always kept, since the order is computed from their values in memory.
    for (int c : order)
        columns[size_t(c)].kept = true;
    for (const QString& name : IndexDef::splitFields(keptFields_))
        for (size_t i = 0; i < columns_.size(); ++i)
            if (columns_[i].name.compare(name, Qt::CaseInsensitive) == 0)
                columns[i].kept = true;
    std::shared_ptr<JoinedRows> rows = JoinedRows::read(conn_, joinedTables_, columns, order);
    // Null when a key is not a text: the statement is copied instead.
    if (!rows)
        return false;
    JoinedRows::createTable(*conn_, tempTable_, rows);
    joined_ = std::move(rows);
    return true;
}

// Hands the reader each distinct value once, under a slot number, and then the slot of every row,
// so repeated values are converted only once.
bool Query::readKeptColumn(int column, KeptValueReader& reader) const
{
    if (!joinedHere_ || !joined_ || !joined_->isKept(column))
        return false;
    const qint64 n = joined_->rowCount();
    std::vector<int> slotOf(size_t(n), -1);
    if (!joined_->isOfFirstTable(column)) {
        // A row of a later table recurs in the rows it joins: converted once.
        std::vector<char> done(joined_->tableRowCount(column), 0);
        for (qint64 r = 0; r < n; ++r) {
            int at = 0;
            const SortValue& v = joined_->keptValue(r, column, &at);
            if (!done[size_t(at)]) {
                reader.convert(at, v);
                done[size_t(at)] = 1;
            }
            slotOf[size_t(r)] = at;
        }
        reader.take(slotOf);
        return true;
    }
    // The first table's values are the rows' own: a text met before (a date) shares the value
    // converted then, up to a number of texts; past them only a repeat of the row before.
    constexpr size_t KeptTexts = 4096;
    // The views point into the values joined_ holds, which outlive this loop.
    std::unordered_map<std::string_view, int> seen;
    int next = 0, last = -1;
    std::string_view lastText;
    for (qint64 r = 0; r < n; ++r) {
        const SortValue& v = joined_->keptValue(r, column);
        // A value that is not a text always gets a fresh slot and breaks the run of repeats.
        if (v.cls != SortValue::Text) {
            reader.convert(next, v);
            slotOf[size_t(r)] = next++;
            last = -1;
            continue;
        }
        const std::string_view text(v.bytes, size_t(v.size));
        // Example: texts "A", "A", "B", "A" give slots 0, 0, 1, 0, the last from the map.
        if (last < 0 || text != lastText) {
            if (const auto found = seen.find(text); found != seen.end()) {
                last = found->second;
            } else {
                last = next++;
                reader.convert(last, v);
                if (seen.size() < KeptTexts)
                    seen.emplace(text, last);
            }
            lastText = text;
        }
        slotOf[size_t(r)] = last;
    }
    reader.take(slotOf);
    return true;
}

void Query::afterCloseCleanup()
{
    joined_.reset();
    joinedHere_ = false;
    // Skipped when the connection is already closed.
    if (!tempTable_.isEmpty() && conn_ && conn_->isOpen())
        conn_->exec(QStringLiteral("DROP TABLE IF EXISTS temp.\"%1\"").arg(tempTable_), tableLabel_,
                    QStringLiteral("close the query"));
    tempTable_.clear();
}

} // namespace Platform::TableStore

namespace Platform::TableStore {

void Query::refresh()
{
    if (!isActive()) {
        open();
        return;
    }
    // recNo before closing; it is restored only when the reopened query still has rows.
    const int row = recNo();
    disableControls();
    // Controls stay disabled across close and open; the Tidy object holds the call that enables
    // them again.
    const Platform::Tidy enable("Query::refresh", [this] { enableControls(); });
    close();
    open();
    if (row > 0 && recordCount() > 0)
        setRecNo(row);
}

} // namespace Platform::TableStore
