#include "platform/tablestore/JoinedRows.h"

#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/TableDef.h"

#include <algorithm>
#include <functional>
#include <mutex>
#include <numeric>
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>

namespace Platform::TableStore {

namespace {

// The rows handed to the virtual table being created (its one argument names them).
std::mutex registryMutex;
std::unordered_map<qint64, std::shared_ptr<JoinedRows>> registry;
qint64 registryCounter = 0;

// A later table's rows by their key text: an open-addressed table of each key's first row
// (the rows of one key chained in the table's order through `next`). Far fewer cache misses
// than a node-based hash for the look-up of every row of the first table.
class KeyTable {
public:
    // Null keys are left out; false when a key is not a text.
    bool build(const std::vector<SortValue>& keys, std::vector<int>& next)
    {
        m_keys = &keys;
        size_t size = 16;
        while (size < keys.size() * 2)
            size *= 2;
        m_slots.assign(size, Slot());
        m_mask = size - 1;
        next.assign(keys.size(), -1);
        for (int r = int(keys.size()) - 1; r >= 0; --r) {
            const SortValue& v = keys[size_t(r)];
            if (v.cls == SortValue::Null)
                continue;
            if (v.cls != SortValue::Text)
                return false;
            const std::string_view key(v.bytes, size_t(v.size));
            const quint64 h = hashOf(key);
            for (size_t at = size_t(h) & m_mask;; at = (at + 1) & m_mask) {
                Slot& s = m_slots[at];
                if (s.row < 0) {
                    s = {h, r};
                    break;
                }
                if (s.hash == h && textOf(s.row) == key) {
                    next[size_t(r)] = s.row;
                    s.row = r;
                    break;
                }
            }
        }
        return true;
    }
    // The key's first row; -1 when no row holds it.
    int find(std::string_view key) const
    {
        const quint64 h = hashOf(key);
        for (size_t at = size_t(h) & m_mask;; at = (at + 1) & m_mask) {
            const Slot& s = m_slots[at];
            if (s.row < 0)
                return -1;
            if (s.hash == h && textOf(s.row) == key)
                return s.row;
        }
    }

private:
    struct Slot {
        quint64 hash = 0;
        int row = -1;
    };
    static quint64 hashOf(std::string_view key)
    {
        quint64 h = 14695981039346656037ull;
        for (const char c : key) {
            h ^= quint8(c);
            h *= 1099511628211ull;
        }
        return h ^ (h >> 29);
    }
    std::string_view textOf(int row) const
    {
        const SortValue& v = (*m_keys)[size_t(row)];
        return {v.bytes, size_t(v.size)};
    }
    const std::vector<SortValue>* m_keys = nullptr;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
};

} // namespace

// The virtual table over joined rows and its cursor (SQLite's module callbacks).
struct JoinedRowsTable : sqlite3_vtab {
    std::shared_ptr<JoinedRows> rows;
    sqlite3* db = nullptr;

    struct Cursor : sqlite3_vtab_cursor {
        qint64 pos = 0, end = 0;
        sqlite3_stmt* fetch = nullptr;
        qint64 fetchedPos = -1;
        bool fetchedRow = false;
    };

    static JoinedRowsTable* of(sqlite3_vtab_cursor* c) { return static_cast<JoinedRowsTable*>(c->pVtab); }

    static int create(sqlite3* db, void*, int argc, const char* const* argv, sqlite3_vtab** out, char** err)
    {
        std::shared_ptr<JoinedRows> rows;
        if (argc >= 4) {
            const std::lock_guard<std::mutex> lock(registryMutex);
            const auto it = registry.find(std::atoll(argv[3]));
            if (it != registry.end())
                rows = it->second;
        }
        if (!rows) {
            *err = sqlite3_mprintf("the joined rows are gone");
            return SQLITE_ERROR;
        }
        QByteArray schema("CREATE TABLE x(");
        for (size_t i = 0; i < rows->m_columns.size(); ++i)
            schema += (i ? ", \"c" : "\"c") + QByteArray::number(qulonglong(i)) + '"';
        schema += ')';
        const int rc = sqlite3_declare_vtab(db, schema.constData());
        if (rc != SQLITE_OK)
            return rc;
        auto* table = new JoinedRowsTable();
        table->rows = std::move(rows);
        table->db = db;
        *out = table;
        return SQLITE_OK;
    }

    static int drop(sqlite3_vtab* vt)
    {
        delete static_cast<JoinedRowsTable*>(vt);
        return SQLITE_OK;
    }

    static int bestIndex(sqlite3_vtab* vt, sqlite3_index_info* info)
    {
        const double rowCount = double(static_cast<JoinedRowsTable*>(vt)->rows->rowCount());
        info->idxNum = 0;
        for (int i = 0; i < info->nConstraint; ++i) {
            const auto& c = info->aConstraint[i];
            if (c.usable && c.iColumn == -1 && c.op == SQLITE_INDEX_CONSTRAINT_EQ) {
                info->aConstraintUsage[i].argvIndex = 1;
                info->aConstraintUsage[i].omit = 1;
                info->idxNum = 1;
                info->idxFlags = SQLITE_INDEX_SCAN_UNIQUE;
                info->estimatedCost = 1;
                info->estimatedRows = 1;
                return SQLITE_OK;
            }
        }
        info->estimatedCost = rowCount + 1;
        info->estimatedRows = sqlite3_int64(rowCount);
        // A whole pass gives the rows in their order.
        if (info->nOrderBy == 1 && info->aOrderBy[0].iColumn == -1 && !info->aOrderBy[0].desc)
            info->orderByConsumed = 1;
        return SQLITE_OK;
    }

    static int open(sqlite3_vtab*, sqlite3_vtab_cursor** out)
    {
        *out = new Cursor();
        return SQLITE_OK;
    }

    static int close(sqlite3_vtab_cursor* c)
    {
        auto* cursor = static_cast<Cursor*>(c);
        sqlite3_finalize(cursor->fetch);
        delete cursor;
        return SQLITE_OK;
    }

    static int filter(sqlite3_vtab_cursor* c, int idxNum, const char*, int argc, sqlite3_value** argv)
    {
        auto* cursor = static_cast<Cursor*>(c);
        const qint64 n = of(c)->rows->rowCount();
        cursor->pos = 0;
        cursor->end = n;
        if (idxNum == 1) {
            cursor->end = 0;
            if (argc < 1)
                return SQLITE_OK;
            qint64 id = 0;
            const int type = sqlite3_value_numeric_type(argv[0]);
            if (type == SQLITE_INTEGER) {
                id = sqlite3_value_int64(argv[0]);
            } else if (type == SQLITE_FLOAT) {
                const double d = sqlite3_value_double(argv[0]);
                if (d < 1 || d > double(n) || d != double(qint64(d)))
                    return SQLITE_OK;
                id = qint64(d);
            }
            if (id >= 1 && id <= n) {
                cursor->pos = id - 1;
                cursor->end = id;
            }
        }
        return SQLITE_OK;
    }

    static int next(sqlite3_vtab_cursor* c)
    {
        ++static_cast<Cursor*>(c)->pos;
        return SQLITE_OK;
    }

    static int eof(sqlite3_vtab_cursor* c)
    {
        const auto* cursor = static_cast<Cursor*>(c);
        return cursor->pos >= cursor->end;
    }

    static int rowid(sqlite3_vtab_cursor* c, sqlite3_int64* out)
    {
        *out = static_cast<Cursor*>(c)->pos + 1;
        return SQLITE_OK;
    }

    static int column(sqlite3_vtab_cursor* c, sqlite3_context* ctx, int i)
    {
        auto* cursor = static_cast<Cursor*>(c);
        JoinedRowsTable* table = of(c);
        const JoinedRows& j = *table->rows;
        if (i < 0 || size_t(i) >= j.m_columns.size()) {
            sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        const size_t tables = j.m_tables.size();
        if (const int at = j.m_keptAt[size_t(i)]; at >= 0) {
            const int t = j.m_columns[size_t(i)].table;
            const SortValue& v =
                j.m_tables[size_t(t)].values[size_t(at)][size_t(j.m_rows[size_t(cursor->pos) * tables + size_t(t)])];
            switch (v.cls) {
            case SortValue::Null:
                sqlite3_result_null(ctx);
                break;
            case SortValue::Integer:
                sqlite3_result_int64(ctx, v.integer);
                break;
            case SortValue::Real:
                sqlite3_result_double(ctx, v.real);
                break;
            case SortValue::Text:
                sqlite3_result_text(ctx, v.bytes, v.size, SQLITE_STATIC);
                break;
            case SortValue::Blob:
                sqlite3_result_blob(ctx, v.bytes, v.size, SQLITE_STATIC);
                break;
            }
            return SQLITE_OK;
        }
        // A column not kept: the row's values read from its tables, once for all its columns.
        if (cursor->fetchedPos != cursor->pos) {
            if (!cursor->fetch
                && sqlite3_prepare_v2(table->db, j.m_fetchSql.constData(), int(j.m_fetchSql.size()), &cursor->fetch,
                                      nullptr)
                       != SQLITE_OK) {
                sqlite3_result_error(ctx, sqlite3_errmsg(table->db), -1);
                return SQLITE_ERROR;
            }
            sqlite3_reset(cursor->fetch);
            for (size_t t = 0; t < tables; ++t)
                sqlite3_bind_int64(cursor->fetch, int(t) + 1,
                                   j.m_tables[t].rowIds[size_t(j.m_rows[size_t(cursor->pos) * tables + t])]);
            const int rc = sqlite3_step(cursor->fetch);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                sqlite3_result_error(ctx, sqlite3_errmsg(table->db), -1);
                return rc;
            }
            cursor->fetchedRow = rc == SQLITE_ROW;
            cursor->fetchedPos = cursor->pos;
        }
        if (cursor->fetchedRow)
            sqlite3_result_value(ctx, sqlite3_column_value(cursor->fetch, i));
        else
            sqlite3_result_null(ctx); // its row was deleted since
        return SQLITE_OK;
    }

    static const sqlite3_module* module()
    {
        static const sqlite3_module m = [] {
            sqlite3_module mod{};
            mod.xCreate = create;
            mod.xConnect = create;
            mod.xBestIndex = bestIndex;
            mod.xDisconnect = drop;
            mod.xDestroy = drop;
            mod.xOpen = open;
            mod.xClose = close;
            mod.xFilter = filter;
            mod.xNext = next;
            mod.xEof = eof;
            mod.xColumn = column;
            mod.xRowid = rowid;
            return mod;
        }();
        return &m;
    }
};

const SortValue& JoinedRows::keptValue(qint64 row, int column, int* tableRow) const
{
    const int t = m_columns[size_t(column)].table;
    const int at = m_rows[size_t(row) * m_tables.size() + size_t(t)];
    if (tableRow)
        *tableRow = at;
    return m_tables[size_t(t)].values[size_t(m_keptAt[size_t(column)])][size_t(at)];
}

int JoinedRows::readIndex(int table, const QString& column) const
{
    const TableRows& t = m_tables[size_t(table)];
    for (size_t i = 0; i < t.names.size(); ++i)
        if (t.names[i].compare(column, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::shared_ptr<JoinedRows> JoinedRows::read(const std::shared_ptr<Connection>& conn, const QList<JoinedTable>& tables,
                                             const std::vector<JoinedColumn>& columns, const std::vector<int>& order)
{
    const QString op = QStringLiteral("join the query's tables");
    auto joined = std::make_shared<JoinedRows>();
    JoinedRows& j = *joined;
    const size_t count = size_t(tables.size());
    j.m_columns = columns;
    j.m_tables.resize(count);
    for (size_t t = 0; t < count; ++t) {
        j.m_tables[t].name = tables[int(t)].table;
        j.m_tables[t].database = QStringLiteral("main");
    }
    for (const JoinedColumn& c : columns)
        j.m_tables[size_t(c.table)].database = c.database;
    const auto readColumn = [&j](int table, const QString& column) {
        int at = j.readIndex(table, column);
        if (at < 0) {
            j.m_tables[size_t(table)].names.push_back(column);
            at = int(j.m_tables[size_t(table)].names.size()) - 1;
        }
        return at;
    };
    // The keys compared, and the column of an earlier table each is compared with.
    struct Link {
        int key = -1, table = -1, column = -1;
    };
    std::vector<Link> links(count);
    sqlite3* db = conn->handle();
    const auto binaryColumn = [&](size_t table, const QString& column) {
        const char* collation = nullptr;
        const int rc = sqlite3_table_column_metadata(
            db, j.m_tables[table].database.toUtf8().constData(), j.m_tables[table].name.toUtf8().constData(),
            column.toUtf8().constData(), nullptr, &collation, nullptr, nullptr, nullptr);
        return rc == SQLITE_OK && collation && qstricmp(collation, "BINARY") == 0;
    };
    for (size_t t = 1; t < count; ++t) {
        const JoinedTable& jt = tables[int(t)];
        const int dot = jt.matches.indexOf(QLatin1Char('.'));
        int other = -1;
        for (size_t u = 0; u < t && dot > 0; ++u)
            if (j.m_tables[u].name.compare(jt.matches.left(dot), Qt::CaseInsensitive) == 0)
                other = int(u);
        if (other < 0)
            throw StoreError(StoreError::Kind::Usage, jt.table, op,
                             QStringLiteral("\"%1\" names no table before it").arg(jt.matches));
        const QString otherColumn = jt.matches.mid(dot + 1);
        // Keys compared in another way than byte by byte are left to the engine.
        if (!binaryColumn(t, jt.key) || !binaryColumn(size_t(other), otherColumn))
            return nullptr;
        links[t] = {readColumn(int(t), jt.key), other, readColumn(other, otherColumn)};
    }
    j.m_keptAt.assign(columns.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].kept)
            j.m_keptAt[c] = readColumn(columns[c].table, columns[c].column);

    // A value of the row a statement stands on; texts and blobs kept in the arena when asked.
    const auto valueOf = [&j](const Statement& st, int col, bool keep) {
        SortValue v;
        const Statement::ColumnType type = st.columnType(col);
        switch (type) {
        case Statement::ColumnType::Null:
            v.integer = 0;
            break;
        case Statement::ColumnType::Integer:
            v.cls = SortValue::Integer;
            v.integer = st.integer(col);
            break;
        case Statement::ColumnType::Real:
            v.cls = SortValue::Real;
            v.real = st.real(col);
            break;
        case Statement::ColumnType::Text:
        case Statement::ColumnType::Blob: {
            v.cls = type == Statement::ColumnType::Text ? SortValue::Text : SortValue::Blob;
            const std::string_view bytes = st.bytes(col);
            v.bytes = keep ? j.m_bytes.keep(bytes.data(), int(bytes.size())) : bytes.data();
            v.size = int(bytes.size());
            break;
        }
        }
        return v;
    };
    const auto selectAll = [&conn](const TableRows& t) {
        QStringList cols{QStringLiteral("rowid")};
        for (const QString& n : t.names)
            cols << quoteIdentifier(n);
        return Statement(
            conn,
            QStringLiteral("SELECT %1 FROM %2.%3")
                .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(t.database), quoteIdentifier(t.name)),
            t.name);
    };

    // The later tables whole, each in one pass in its own order, and their rows by their key
    // text, the rows of one key chained in the table's order.
    std::vector<KeyTable> firstOfKey(count);
    std::vector<std::vector<int>> nextOfKey(count);
    for (size_t t = 1; t < count; ++t) {
        TableRows& rowsOf = j.m_tables[t];
        Statement st = selectAll(rowsOf);
        rowsOf.values.assign(rowsOf.names.size(), {});
        while (st.step()) {
            rowsOf.rowIds.push_back(st.integer(0));
            for (size_t k = 0; k < rowsOf.names.size(); ++k)
                rowsOf.values[k].push_back(valueOf(st, int(k) + 1, true));
        }
        if (!firstOfKey[t].build(rowsOf.values[size_t(links[t].key)], nextOfKey[t]))
            return nullptr;
    }

    // The first table in one pass: each row with its matches in the later tables. Its kept
    // values are stored by joined row (only those: its keys are compared as read).
    TableRows& first = j.m_tables[0];
    first.values.assign(first.names.size(), {});
    std::vector<char> keptFirst(first.names.size(), 0);
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].table == 0 && j.m_keptAt[c] >= 0)
            keptFirst[size_t(j.m_keptAt[c])] = 1;
    std::vector<SortValue> current(first.names.size());
    qint64 currentRowId = 0;
    std::vector<int> tuple(count, 0);
    bool notText = false;
    std::vector<int> rows;
    std::function<void(size_t)> extend = [&](size_t t) {
        if (t == count) {
            tuple[0] = int(first.rowIds.size());
            first.rowIds.push_back(currentRowId);
            for (size_t k = 0; k < current.size(); ++k)
                if (keptFirst[k]) {
                    SortValue v = current[k];
                    if (v.cls == SortValue::Text || v.cls == SortValue::Blob)
                        v.bytes = j.m_bytes.keep(v.bytes, v.size);
                    first.values[k].push_back(v);
                }
            rows.insert(rows.end(), tuple.begin(), tuple.end());
            return;
        }
        const Link& l = links[t];
        const SortValue& v = l.table == 0
                                 ? current[size_t(l.column)]
                                 : j.m_tables[size_t(l.table)].values[size_t(l.column)][size_t(tuple[size_t(l.table)])];
        if (v.cls == SortValue::Null)
            return;
        if (v.cls != SortValue::Text) {
            notText = true;
            return;
        }
        for (int r = firstOfKey[t].find(std::string_view(v.bytes, size_t(v.size))); r >= 0;
             r = nextOfKey[t][size_t(r)]) {
            tuple[t] = r;
            extend(t + 1);
        }
    };
    {
        Statement st = selectAll(first);
        while (!notText && st.step()) {
            currentRowId = st.integer(0);
            for (size_t k = 0; k < current.size(); ++k)
                current[k] = valueOf(st, int(k) + 1, false);
            extend(1);
        }
    }
    if (notText)
        return nullptr;

    // The order: each order column's values ranked once per table row (equal values share a
    // rank), the rows sorted by their ranks, ties in the join's order.
    const size_t n = count ? rows.size() / count : 0;
    std::vector<int> sorted(n);
    std::iota(sorted.begin(), sorted.end(), 0);
    if (!order.empty()) {
        std::vector<std::vector<quint32>> ranks;
        std::vector<int> widths;
        int bits = 0;
        for (int c : order) {
            const int t = columns[size_t(c)].table;
            const std::vector<SortValue>& values = j.m_tables[size_t(t)].values[size_t(j.m_keptAt[size_t(c)])];
            std::vector<quint32> byOrder(values.size());
            std::iota(byOrder.begin(), byOrder.end(), 0u);
            std::sort(byOrder.begin(), byOrder.end(),
                      [&](quint32 a, quint32 b) { return compareSortValues(values[a], values[b]) < 0; });
            std::vector<quint32> rank(values.size(), 0);
            quint32 at = 0;
            for (size_t i = 0; i < byOrder.size(); ++i) {
                if (i > 0 && compareSortValues(values[byOrder[i - 1]], values[byOrder[i]]) != 0)
                    ++at;
                rank[byOrder[i]] = at;
            }
            int width = 0;
            while (width < 32 && (quint64(at) >> width) != 0)
                ++width;
            widths.push_back(width);
            bits += width;
            ranks.push_back(std::move(rank));
        }
        const auto rankOf = [&](size_t row, size_t k) {
            const int t = columns[size_t(order[k])].table;
            return ranks[k][size_t(rows[row * count + size_t(t)])];
        };
        if (bits <= 64) {
            std::vector<std::pair<quint64, int>> packed(n);
            for (size_t r = 0; r < n; ++r) {
                quint64 key = 0;
                for (size_t k = 0; k < order.size(); ++k)
                    if (widths[k] > 0)
                        key = (key << widths[k]) | rankOf(r, k);
                packed[r] = {key, int(r)};
            }
            std::sort(packed.begin(), packed.end());
            for (size_t r = 0; r < n; ++r)
                sorted[r] = packed[r].second;
        } else {
            std::stable_sort(sorted.begin(), sorted.end(), [&](int a, int b) {
                for (size_t k = 0; k < order.size(); ++k) {
                    const quint32 x = rankOf(size_t(a), k), y = rankOf(size_t(b), k);
                    if (x != y)
                        return x < y;
                }
                return false;
            });
        }
    }
    // The rows in their order; the first table's row ids and kept values too, so that a
    // column of them is read straight through.
    j.m_rows.resize(rows.size());
    std::vector<qint64> firstIds(n);
    std::vector<std::vector<SortValue>> firstValues(first.values.size());
    for (size_t k = 0; k < firstValues.size(); ++k)
        if (keptFirst[k])
            firstValues[k].resize(n);
    for (size_t r = 0; r < n; ++r) {
        const size_t from = size_t(sorted[r]);
        std::copy_n(rows.begin() + qsizetype(from * count), count, j.m_rows.begin() + qsizetype(r * count));
        const size_t firstRow = size_t(rows[from * count]);
        firstIds[r] = first.rowIds[firstRow];
        for (size_t k = 0; k < firstValues.size(); ++k)
            if (keptFirst[k])
                firstValues[k][r] = first.values[k][firstRow];
        j.m_rows[r * count] = int(r);
    }
    first.rowIds = std::move(firstIds);
    first.values = std::move(firstValues);

    QStringList selected, from, where;
    for (const JoinedColumn& c : columns)
        selected << QStringLiteral("t%1.%2").arg(c.table).arg(quoteIdentifier(c.column));
    for (size_t t = 0; t < count; ++t) {
        from << QStringLiteral("%1.%2 AS t%3")
                    .arg(quoteIdentifier(j.m_tables[t].database), quoteIdentifier(j.m_tables[t].name))
                    .arg(t);
        where << QStringLiteral("t%1.rowid = ?%2").arg(t).arg(t + 1);
    }
    j.m_fetchSql = QStringLiteral("SELECT %1 FROM %2 WHERE %3")
                       .arg(selected.join(QStringLiteral(", ")), from.join(QStringLiteral(", ")),
                            where.join(QStringLiteral(" AND ")))
                       .toUtf8();
    return joined;
}

void JoinedRows::createTable(Connection& conn, const QString& name, std::shared_ptr<JoinedRows> rows)
{
    // Registered again on each table: the same module replaces itself.
    sqlite3_create_module_v2(conn.handle(), "pastorin_joined_rows", JoinedRowsTable::module(), nullptr, nullptr);
    qint64 id = 0;
    {
        const std::lock_guard<std::mutex> lock(registryMutex);
        id = ++registryCounter;
        registry.emplace(id, std::move(rows));
    }
    const auto forget = [id] {
        const std::lock_guard<std::mutex> lock(registryMutex);
        registry.erase(id);
    };
    try {
        conn.exec(QStringLiteral("CREATE VIRTUAL TABLE temp.%1 USING pastorin_joined_rows(%2)")
                      .arg(quoteIdentifier(name))
                      .arg(id),
                  name, QStringLiteral("open the query"));
    } catch (...) {
        forget();
        throw;
    }
    forget();
}

} // namespace Platform::TableStore
