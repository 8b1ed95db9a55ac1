#include "platform/tablestore/JoinedRows.h"
#include "platform/tablestore/JoinedRowsSteps.h"

#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/TableDef.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <mutex>
#include <numeric>
// The engine tells of a row about to be deleted through its pre-update hook (the system's
// library is built with it; its declarations are given only on request).
#define SQLITE_ENABLE_PREUPDATE_HOOK 1
#include <sqlite3.h>
#include <string_view>
#include <unordered_map>
#include <utility>

namespace Platform::TableStore {

namespace {

// The rows handed to the virtual table being created (its one argument names them), and
// the rows open on each connection, told of its deletes.
std::mutex registryMutex;
std::unordered_map<qint64, std::shared_ptr<JoinedRows>> registry;
qint64 registryCounter = 0;
std::unordered_map<sqlite3*, std::vector<JoinedRows*>> watched;

// A value of a row as the engine gives it; its text or blob kept in the arena when one is
// given (else it is the engine's until the statement moves on).
SortValue keptValueOf(sqlite3_value* value, ByteArena* bytes)
{
    SortValue v;
    v.integer = 0;
    switch (value ? sqlite3_value_type(value) : SQLITE_NULL) {
    case SQLITE_INTEGER:
        v.cls = SortValue::Integer;
        v.integer = sqlite3_value_int64(value);
        break;
    case SQLITE_FLOAT:
        v.cls = SortValue::Real;
        v.real = sqlite3_value_double(value);
        break;
    case SQLITE_TEXT:
        v.cls = SortValue::Text;
        v.bytes = reinterpret_cast<const char*>(sqlite3_value_text(value));
        v.size = sqlite3_value_bytes(value);
        if (bytes)
            v.bytes = bytes->keep(v.bytes, v.size);
        break;
    case SQLITE_BLOB:
        v.cls = SortValue::Blob;
        v.bytes = static_cast<const char*>(sqlite3_value_blob(value));
        v.size = sqlite3_value_bytes(value);
        if (bytes)
            v.bytes = bytes->keep(v.bytes, v.size);
        break;
    default:
        break;
    }
    return v;
}

void resultOf(sqlite3_context* ctx, const SortValue& v)
{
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
}

int bindValue(sqlite3_stmt* st, int at, const SortValue& v)
{
    switch (v.cls) {
    case SortValue::Integer:
        return sqlite3_bind_int64(st, at, v.integer);
    case SortValue::Real:
        return sqlite3_bind_double(st, at, v.real);
    case SortValue::Text:
        return sqlite3_bind_text(st, at, v.bytes, v.size, SQLITE_STATIC);
    case SortValue::Blob:
        return sqlite3_bind_blob(st, at, v.bytes, v.size, SQLITE_STATIC);
    case SortValue::Null:
        break;
    }
    return sqlite3_bind_null(st, at);
}

// The positions of values in their order. Texts and blobs are sorted by their first eight
// bytes in one number first, and only those with equal leading bytes are compared whole: a
// sort comparing whole texts reads a big table's texts all over memory at every step.
std::vector<quint32> orderOfValues(const std::vector<SortValue>& values)
{
    struct Item {
        quint64 lead;
        quint32 at;
        SortValue::Class cls;
    };
    std::vector<Item> items(values.size());
    for (size_t i = 0; i < values.size(); ++i) {
        const SortValue& v = values[i];
        const bool bytes = v.cls == SortValue::Text || v.cls == SortValue::Blob;
        quint64 lead = 0;
        if (bytes) {
            unsigned char first[8] = {};
            std::memcpy(first, v.bytes, size_t(std::min(v.size, 8)));
            for (const unsigned char b : first)
                lead = (lead << 8) | b;
        }
        items[i] = {lead, quint32(i), v.cls};
    }
    std::sort(items.begin(), items.end(), [&values](const Item& a, const Item& b) {
        if (a.cls == b.cls && a.lead != b.lead)
            return a.lead < b.lead;
        return compareSortValues(values[a.at], values[b.at]) < 0;
    });
    std::vector<quint32> order(items.size());
    for (size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].at;
    return order;
}

// Items in their keys' order, ties in the order they came in: a stable radix sort over the
// keys' bits (from `lowest`, `bits` of them), a few straight passes over a herd's stays
// instead of a comparison sort's many steps through them.
template <class Item, class KeyOf>
void sortByPackedKeys(std::vector<Item>& items, int lowest, int bits, KeyOf keyOf)
{
    constexpr int Digit = 11;
    constexpr quint64 Mask = (quint64(1) << Digit) - 1;
    std::vector<Item> other(items.size());
    std::vector<size_t> starts(size_t(Mask) + 1);
    for (int shift = lowest; shift < lowest + bits; shift += Digit) {
        std::fill(starts.begin(), starts.end(), size_t(0));
        for (const Item& item : items)
            ++starts[size_t((keyOf(item) >> shift) & Mask)];
        size_t at = 0;
        for (size_t& s : starts)
            at += std::exchange(s, at);
        for (const Item& item : items)
            other[starts[size_t((keyOf(item) >> shift) & Mask)]++] = item;
        items.swap(other);
    }
}

} // namespace

// A later table's rows by their key text: an open-addressed table of each key's first row
// (the rows of one key chained in the table's order through `next`). Far fewer cache misses
// than a node-based hash for the look-up of every row of the first table.
class JoinKeyTable {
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
    // The key's first row; -1 when no row holds it. The key found before is tried first: the
    // rows looking keys up come grouped by them (an animal's stays one after the other).
    int find(std::string_view key)
    {
        if (m_lastFound >= 0 && textOf(m_lastFound) == key)
            return m_lastFound;
        const quint64 h = hashOf(key);
        for (size_t at = size_t(h) & m_mask;; at = (at + 1) & m_mask) {
            const Slot& s = m_slots[at];
            if (s.row < 0)
                return -1;
            if (s.hash == h && textOf(s.row) == key)
                return m_lastFound = s.row;
        }
    }

private:
    struct Slot {
        quint64 hash = 0;
        int row = -1;
    };
    // Eight bytes at a time (a key's last eight read whole, over the ones before them), then
    // every bit spread over the whole hash: the slot is chosen by its low bits, and keys that
    // differ in their last digits only (a herd's ids) must not crowd into neighbouring slots.
    static quint64 hashOf(std::string_view key)
    {
        const size_t size = key.size();
        quint64 h = 0x9e3779b97f4a7c15ull ^ size;
        const auto mix = [&h](quint64 word) {
            h = (h ^ word) * 0xff51afd7ed558ccdull;
            h ^= h >> 32;
        };
        const auto wordAt = [&key](size_t at) {
            quint64 word;
            std::memcpy(&word, key.data() + at, sizeof word);
            return word;
        };
        if (size >= 8) {
            for (size_t at = 0; at + 8 < size; at += 8)
                mix(wordAt(at));
            mix(wordAt(size - 8));
        } else {
            quint64 word = 0;
            for (const char c : key)
                word = (word << 8) | quint8(c);
            mix(word);
        }
        h ^= h >> 33;
        h *= 0xc4ceb9fe1a85ec53ull;
        return h ^ (h >> 33);
    }
    std::string_view textOf(int row) const
    {
        const SortValue& v = (*m_keys)[size_t(row)];
        return {v.bytes, size_t(v.size)};
    }
    const std::vector<SortValue>* m_keys = nullptr;
    std::vector<Slot> m_slots;
    size_t m_mask = 0;
    int m_lastFound = -1;
};

// The virtual table over joined rows and its cursor (SQLite's module callbacks).
struct JoinedRowsTable : sqlite3_vtab {
    std::shared_ptr<JoinedRows> rows;
    sqlite3* db = nullptr;

    // A table's values read on demand for a whole pass, each table in one pass of its own:
    // by its row (a joined row for the first table), the columns the pass reads.
    struct Pass {
        bool read = false;
        std::vector<int> usedAt;       // by the table's onDemand: its place among the columns read, -1
        int width = 0;                 // columns read
        std::vector<SortValue> values; // by row, by column read
        std::vector<char> found;       // by row: read with its key
    };

    struct Cursor : sqlite3_vtab_cursor {
        qint64 pos = 0, end = 0;
        sqlite3_stmt* fetch = nullptr;
        qint64 fetchedPos = -1;
        bool fetchedRow = false;
        // A whole pass reading columns not kept: the tables are read in one pass each instead
        // of the rows one by one.
        bool whole = false;
        quint64 used = ~quint64(0); // result columns the pass reads (bit 63: any past 62)
        std::vector<Pass> passes;   // by table
        ByteArena bytes;
    };

    static bool usedBy(quint64 used, size_t column) { return (used >> std::min<size_t>(column, 63)) & 1; }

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
        // A whole pass reading a column not kept: which columns it reads.
        const JoinedRows& j = *static_cast<JoinedRowsTable*>(vt)->rows;
        for (size_t c = 0; c < j.m_onDemandAt.size(); ++c)
            if (j.m_onDemandAt[c] >= 0 && usedBy(quint64(info->colUsed), c)) {
                info->idxNum = 2;
                info->idxStr = sqlite3_mprintf("%llx", static_cast<unsigned long long>(info->colUsed));
                info->needToFreeIdxStr = 1;
                break;
            }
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

    static int filter(sqlite3_vtab_cursor* c, int idxNum, const char* idxStr, int argc, sqlite3_value** argv)
    {
        auto* cursor = static_cast<Cursor*>(c);
        const qint64 n = of(c)->rows->rowCount();
        cursor->pos = 0;
        cursor->end = n;
        cursor->whole = idxNum == 2;
        cursor->used = idxNum == 2 && idxStr ? std::strtoull(idxStr, nullptr, 16) : ~quint64(0);
        cursor->passes.clear();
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
        const int t = j.m_columns[size_t(i)].table;
        const int tableRow = j.m_rows[size_t(cursor->pos) * tables + size_t(t)];
        if (const int at = j.m_keptAt[size_t(i)]; at >= 0) {
            resultOf(ctx, j.m_tables[size_t(t)].values[size_t(at)][size_t(tableRow)]);
            return SQLITE_OK;
        }
        // A column not kept: a row deleted since the read gives the values it had then.
        const JoinedRows::TableRows& rowsOf = j.m_tables[size_t(t)];
        if (!rowsOf.deleted.empty()) {
            const auto gone = rowsOf.deleted.find(rowsOf.rowIds[size_t(tableRow)]);
            if (gone != rowsOf.deleted.end()) {
                resultOf(ctx, gone->second[size_t(j.m_onDemandAt[size_t(i)])]);
                return SQLITE_OK;
            }
        }
        if (cursor->whole) {
            if (cursor->passes.empty())
                cursor->passes.resize(tables);
            Pass& pass = cursor->passes[size_t(t)];
            if (!pass.read) {
                const int rc = readPass(*table, *cursor, size_t(t));
                if (rc != SQLITE_OK) {
                    sqlite3_result_error(ctx, sqlite3_errmsg(table->db), -1);
                    return rc;
                }
            }
            const int at = pass.usedAt[size_t(j.m_onDemandAt[size_t(i)])];
            if (at >= 0 && pass.found[size_t(tableRow)])
                resultOf(ctx, pass.values[size_t(tableRow) * size_t(pass.width) + size_t(at)]);
            else
                sqlite3_result_null(ctx);
            return SQLITE_OK;
        }
        // Else the row's values read from its tables, once for all its columns.
        if (cursor->fetchedPos != cursor->pos) {
            if (!cursor->fetch
                && sqlite3_prepare_v2(table->db, j.m_fetchSql.constData(), int(j.m_fetchSql.size()), &cursor->fetch,
                                      nullptr)
                       != SQLITE_OK) {
                sqlite3_result_error(ctx, sqlite3_errmsg(table->db), -1);
                return SQLITE_ERROR;
            }
            sqlite3_reset(cursor->fetch);
            for (size_t u = 0; u < tables; ++u) {
                sqlite3_bind_int64(cursor->fetch, int(u) + 1,
                                   j.m_tables[u].rowIds[size_t(j.m_rows[size_t(cursor->pos) * tables + u])]);
                if (j.m_tables[u].identity >= 0)
                    bindValue(cursor->fetch, int(tables + u) + 1,
                              j.identityAt(u, size_t(j.m_rows[size_t(cursor->pos) * tables + u])));
            }
            const int rc = sqlite3_step(cursor->fetch);
            if (rc != SQLITE_ROW && rc != SQLITE_DONE) {
                sqlite3_result_error(ctx, sqlite3_errmsg(table->db), -1);
                return rc;
            }
            cursor->fetchedRow = rc == SQLITE_ROW;
            cursor->fetchedPos = cursor->pos;
        }
        // A row gone, or holding another key (its id taken by a later row, written by another
        // connection), shows nothing rather than another row's values.
        if (cursor->fetchedRow && sqlite3_column_type(cursor->fetch, int(j.m_columns.size()) + t) != SQLITE_NULL)
            sqlite3_result_value(ctx, sqlite3_column_value(cursor->fetch, i));
        else
            sqlite3_result_null(ctx);
        return SQLITE_OK;
    }

    // A table's columns the pass reads, for all its rows in one pass in the order of their
    // row ids; a row is taken only while its key is the key read.
    static int readPass(JoinedRowsTable& table, Cursor& cursor, size_t t)
    {
        const JoinedRows& j = *table.rows;
        const JoinedRows::TableRows& rowsOf = j.m_tables[t];
        Pass& pass = cursor.passes[t];
        pass.read = true;
        pass.usedAt.assign(rowsOf.onDemand.size(), -1);
        QStringList cols{QStringLiteral("rowid")};
        if (rowsOf.identity >= 0)
            cols << quoteIdentifier(rowsOf.names[size_t(rowsOf.identity)]);
        for (size_t k = 0; k < rowsOf.onDemand.size(); ++k)
            if (usedBy(cursor.used, size_t(rowsOf.onDemand[k]))) {
                pass.usedAt[k] = pass.width++;
                cols << quoteIdentifier(j.m_columns[size_t(rowsOf.onDemand[k])].column);
            }
        const size_t rows = rowsOf.rowIds.size();
        pass.values.assign(rows * size_t(pass.width), SortValue());
        pass.found.assign(rows, 0);
        if (pass.width == 0 || rows == 0)
            return SQLITE_OK;
        // The table's rows by row id, to be met in the same order as the pass reads them.
        std::vector<int> byId(rows);
        std::iota(byId.begin(), byId.end(), 0);
        std::sort(byId.begin(), byId.end(),
                  [&](int a, int b) { return rowsOf.rowIds[size_t(a)] < rowsOf.rowIds[size_t(b)]; });
        const QByteArray sql =
            QStringLiteral("SELECT %1 FROM %2.%3 ORDER BY rowid")
                .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(rowsOf.database), quoteIdentifier(rowsOf.name))
                .toUtf8();
        sqlite3_stmt* st = nullptr;
        if (const int rc = sqlite3_prepare_v2(table.db, sql.constData(), int(sql.size()), &st, nullptr);
            rc != SQLITE_OK) {
            sqlite3_finalize(st);
            return rc;
        }
        const int first = rowsOf.identity >= 0 ? 2 : 1;
        size_t at = 0;
        int rc = SQLITE_OK;
        while (at < rows && (rc = sqlite3_step(st)) == SQLITE_ROW) {
            const qint64 id = sqlite3_column_int64(st, 0);
            while (at < rows && rowsOf.rowIds[size_t(byId[at])] < id)
                ++at;
            for (; at < rows && rowsOf.rowIds[size_t(byId[at])] == id; ++at) {
                const size_t row = size_t(byId[at]);
                if (rowsOf.identity >= 0) {
                    const SortValue key = keptValueOf(sqlite3_column_value(st, 1), nullptr);
                    const SortValue& read = j.identityAt(t, row);
                    if (key.cls != read.cls || compareSortValues(key, read) != 0)
                        continue;
                }
                pass.found[row] = 1;
                for (int k = 0; k < pass.width; ++k)
                    pass.values[row * size_t(pass.width) + size_t(k)] =
                        keptValueOf(sqlite3_column_value(st, first + k), &cursor.bytes);
            }
        }
        sqlite3_finalize(st);
        return rc == SQLITE_ROW || rc == SQLITE_DONE || rc == SQLITE_OK ? SQLITE_OK : rc;
    }

    // Told by the engine before a row of a table on the connection is deleted or changed.
    static void rowsChanging(void*, sqlite3* db, int op, const char* database, const char* name, sqlite3_int64 rowId,
                             sqlite3_int64 newRowId)
    {
        // A row that keeps its id and its key stays the row read (its key is checked as it is
        // read); one deleted or given another id is no longer there to be read.
        if (op != SQLITE_DELETE && !(op == SQLITE_UPDATE && rowId != newRowId))
            return;
        const std::lock_guard<std::mutex> lock(registryMutex);
        const auto it = watched.find(db);
        if (it == watched.end())
            return;
        for (JoinedRows* rows : it->second)
            rows->keepDeleted(db, database, name, rowId);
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

JoinedRows::~JoinedRows()
{
    if (!m_db)
        return;
    const std::lock_guard<std::mutex> lock(registryMutex);
    const auto it = watched.find(m_db);
    if (it == watched.end())
        return;
    std::erase(it->second, this);
    if (!it->second.empty())
        return;
    watched.erase(it);
    // The engine is told no more while its connection is open (a closed one is gone).
    if (const std::shared_ptr<Connection> conn = m_conn.lock(); conn && conn->handle() == m_db)
        sqlite3_preupdate_hook(m_db, nullptr, nullptr);
}

void JoinedRows::watch(const std::shared_ptr<Connection>& conn)
{
    m_db = conn->handle();
    m_conn = conn;
    const std::lock_guard<std::mutex> lock(registryMutex);
    watched[m_db].push_back(this);
    sqlite3_preupdate_hook(m_db, &JoinedRowsTable::rowsChanging, nullptr);
}

const SortValue& JoinedRows::identityAt(size_t table, size_t tableRow) const
{
    const TableRows& t = m_tables[table];
    return t.values[size_t(t.identity)][tableRow];
}

void JoinedRows::keepDeleted(sqlite3* db, const char* database, const char* table, qint64 rowId)
{
    for (TableRows& t : m_tables) {
        if (t.onDemand.empty() || qstricmp(t.nameUtf8.constData(), table) != 0
            || qstricmp(t.databaseUtf8.constData(), database) != 0 || t.deleted.count(rowId))
            continue;
        std::vector<SortValue> values(t.onDemand.size());
        for (size_t k = 0; k < values.size(); ++k) {
            sqlite3_value* old = nullptr;
            if (t.onDemandAt[k] >= 0 && sqlite3_preupdate_old(db, t.onDemandAt[k], &old) == SQLITE_OK)
                values[k] = keptValueOf(old, &m_bytes);
            else
                values[k].integer = 0;
        }
        t.deleted.emplace(rowId, std::move(values));
    }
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
    JoinedRowsReader reader(conn, tables, columns, order);
    if (!reader.linkTables() || !reader.readLaterTables() || !reader.joinFirstTable())
        return nullptr;
    reader.arrangeRows(reader.orderOfRows());
    reader.prepareReadOnDemand();
    reader.composeFetchSql();
    reader.rows()->watch(conn);
    return reader.rows();
}

size_t JoinedRows::tableRowCount(int column) const
{
    return m_tables[size_t(m_columns[size_t(column)].table)].rowIds.size();
}

qint64 JoinedRows::rowCount() const
{
    return qint64(m_rows.size() / std::max<size_t>(m_tables.size(), 1));
}

JoinedRowsReader::JoinedRowsReader(std::shared_ptr<Connection> conn, const QList<JoinedTable>& tables,
                                   const std::vector<JoinedColumn>& columns, const std::vector<int>& order)
    : m_conn(std::move(conn)), m_tableList(tables), m_order(order), m_joined(std::make_shared<JoinedRows>()),
      m_count(size_t(tables.size())), m_links(m_count), m_firstOfKey(m_count), m_nextOfKey(m_count)
{
    JoinedRows& j = *m_joined;
    j.m_columns = columns;
    j.m_tables.resize(m_count);
    for (size_t t = 0; t < m_count; ++t) {
        j.m_tables[t].name = tables[int(t)].table;
        j.m_tables[t].database = QStringLiteral("main");
    }
    for (const JoinedColumn& c : columns)
        j.m_tables[size_t(c.table)].database = c.database;
}

JoinedRowsReader::~JoinedRowsReader() = default;

int JoinedRowsReader::readColumn(int table, const QString& column)
{
    JoinedRows& j = *m_joined;
    int at = j.readIndex(table, column);
    if (at < 0) {
        j.m_tables[size_t(table)].names.push_back(column);
        at = int(j.m_tables[size_t(table)].names.size()) - 1;
    }
    return at;
}

bool JoinedRowsReader::binaryColumn(size_t table, const QString& column) const
{
    const JoinedRows& j = *m_joined;
    const char* collation = nullptr;
    const int rc = sqlite3_table_column_metadata(
        m_conn->handle(), j.m_tables[table].database.toUtf8().constData(), j.m_tables[table].name.toUtf8().constData(),
        column.toUtf8().constData(), nullptr, &collation, nullptr, nullptr, nullptr);
    return rc == SQLITE_OK && collation && qstricmp(collation, "BINARY") == 0;
}

Statement JoinedRowsReader::selectAll(const JoinedRows::TableRows& t) const
{
    QStringList cols{QStringLiteral("rowid")};
    for (const QString& n : t.names)
        cols << quoteIdentifier(n);
    return Statement(m_conn,
                     QStringLiteral("SELECT %1 FROM %2.%3")
                         .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(t.database), quoteIdentifier(t.name)),
                     t.name);
}

SortValue JoinedRowsReader::valueOf(const Statement& st, int col, bool keep) const
{
    return keptValueOf(st.engineValue(col), keep ? &m_joined->m_bytes : nullptr);
}

bool JoinedRowsReader::linkTables()
{
    JoinedRows& j = *m_joined;
    for (size_t t = 1; t < m_count; ++t) {
        const JoinedTable& jt = m_tableList[int(t)];
        const int dot = jt.matches.indexOf(QLatin1Char('.'));
        int other = -1;
        for (size_t u = 0; u < t && dot > 0; ++u)
            if (j.m_tables[u].name.compare(jt.matches.left(dot), Qt::CaseInsensitive) == 0)
                other = int(u);
        if (other < 0)
            throw StoreError(StoreError::Kind::Usage, jt.table, QStringLiteral("join the query's tables"),
                             QStringLiteral("\"%1\" names no table before it").arg(jt.matches));
        const QString otherColumn = jt.matches.mid(dot + 1);
        // Keys compared in another way than byte by byte are left to the engine.
        if (!binaryColumn(t, jt.key) || !binaryColumn(size_t(other), otherColumn))
            return false;
        m_links[t] = {readColumn(int(t), jt.key), other, readColumn(other, otherColumn)};
    }
    j.m_keptAt.assign(j.m_columns.size(), -1);
    for (size_t c = 0; c < j.m_columns.size(); ++c)
        if (j.m_columns[c].kept)
            j.m_keptAt[c] = readColumn(j.m_columns[c].table, j.m_columns[c].column);
    // The key that tells each table's rows apart: a later table's is the one compared.
    if (m_count > 0 && !m_tableList[0].key.isEmpty())
        j.m_tables[0].identity = readColumn(0, m_tableList[0].key);
    for (size_t t = 1; t < m_count; ++t)
        j.m_tables[t].identity = m_links[t].key;
    return true;
}

// A wide table (the animals) is read from a few small indexes instead of from every page of its
// rows. Its rows in their row ids' order, as a pass over the table gives them.
bool JoinedRowsReader::readFromIndexes(JoinedRows::TableRows& t) const
{
    std::vector<QString> indexOf(t.names.size());
    std::vector<int> widthOf(t.names.size(), 0);
    Statement list(m_conn,
                   QStringLiteral("PRAGMA %1.index_list(%2)").arg(quoteIdentifier(t.database), quoteIdentifier(t.name)),
                   t.name);
    QStringList whole;
    while (list.step())
        if (list.integer(4) == 0)
            whole << list.text(1);
    for (const QString& index : whole) {
        Statement info(
            m_conn, QStringLiteral("PRAGMA %1.index_info(%2)").arg(quoteIdentifier(t.database), quoteIdentifier(index)),
            t.name);
        QStringList columns;
        while (info.step())
            columns << info.text(2);
        for (size_t k = 0; k < t.names.size(); ++k)
            if (columns.contains(t.names[k], Qt::CaseInsensitive)
                && (indexOf[k].isEmpty() || columns.size() < widthOf[k])) {
                indexOf[k] = index;
                widthOf[k] = int(columns.size());
            }
    }
    if (t.names.empty() || std::any_of(indexOf.begin(), indexOf.end(), [](const QString& i) { return i.isEmpty(); }))
        return false;
    t.rowIds.clear();
    t.values.assign(t.names.size(), {});
    std::vector<char> read(t.names.size(), 0);
    for (size_t k = 0; k < t.names.size(); ++k) {
        if (read[k])
            continue;
        // The columns of one index in one pass over it.
        std::vector<size_t> together;
        QStringList cols{QStringLiteral("rowid")};
        for (size_t other = k; other < t.names.size(); ++other)
            if (indexOf[other] == indexOf[k]) {
                together.push_back(other);
                read[other] = 1;
                cols << quoteIdentifier(t.names[other]);
            }
        Statement st(m_conn,
                     QStringLiteral("SELECT %1 FROM %2.%3 INDEXED BY %4")
                         .arg(cols.join(QStringLiteral(", ")), quoteIdentifier(t.database), quoteIdentifier(t.name),
                              quoteIdentifier(indexOf[k])),
                     t.name);
        std::vector<qint64> ids;
        ids.reserve(t.rowIds.size());
        for (const size_t c : together)
            t.values[c].reserve(t.rowIds.size());
        while (st.step()) {
            ids.push_back(st.integer(0));
            for (size_t c = 0; c < together.size(); ++c)
                t.values[together[c]].push_back(valueOf(st, int(c) + 1, true));
        }
        if (!std::is_sorted(ids.begin(), ids.end())) {
            std::vector<size_t> byId(ids.size());
            std::iota(byId.begin(), byId.end(), size_t(0));
            std::sort(byId.begin(), byId.end(), [&ids](size_t a, size_t b) { return ids[a] < ids[b]; });
            std::vector<qint64> sortedIds(ids.size());
            for (size_t r = 0; r < byId.size(); ++r)
                sortedIds[r] = ids[byId[r]];
            ids = std::move(sortedIds);
            for (const size_t c : together) {
                std::vector<SortValue> sorted(byId.size());
                for (size_t r = 0; r < byId.size(); ++r)
                    sorted[r] = t.values[c][byId[r]];
                t.values[c] = std::move(sorted);
            }
        }
        if (k == 0)
            t.rowIds = std::move(ids);
        else if (ids != t.rowIds)
            return false;
    }
    return true;
}

bool JoinedRowsReader::readLaterTables()
{
    JoinedRows& j = *m_joined;
    for (size_t t = 1; t < m_count; ++t) {
        JoinedRows::TableRows& rowsOf = j.m_tables[t];
        if (!readFromIndexes(rowsOf)) {
            Statement st = selectAll(rowsOf);
            rowsOf.rowIds.clear();
            rowsOf.values.assign(rowsOf.names.size(), {});
            while (st.step()) {
                rowsOf.rowIds.push_back(st.integer(0));
                for (size_t k = 0; k < rowsOf.names.size(); ++k)
                    rowsOf.values[k].push_back(valueOf(st, int(k) + 1, true));
            }
        }
        if (!m_firstOfKey[t].build(rowsOf.values[size_t(m_links[t].key)], m_nextOfKey[t]))
            return false;
    }
    return true;
}

// Its kept values are stored by joined row (only those: its keys are compared as read).
bool JoinedRowsReader::joinFirstTable()
{
    JoinedRows& j = *m_joined;
    const size_t count = m_count;
    const std::vector<JoinedColumn>& columns = j.m_columns;
    const std::vector<Link>& links = m_links;
    std::vector<JoinKeyTable>& firstOfKey = m_firstOfKey;
    const std::vector<std::vector<int>>& nextOfKey = m_nextOfKey;
    std::vector<int>& rows = m_rows;
    JoinedRows::TableRows& first = j.m_tables[0];
    first.values.assign(first.names.size(), {});
    m_keptFirst.assign(first.names.size(), 0);
    std::vector<char>& keptFirst = m_keptFirst;
    for (size_t c = 0; c < columns.size(); ++c)
        if (columns[c].table == 0 && j.m_keptAt[c] >= 0)
            keptFirst[size_t(j.m_keptAt[c])] = 1;
    if (first.identity >= 0)
        keptFirst[size_t(first.identity)] = 1;
    std::vector<SortValue> current(first.names.size());
    qint64 currentRowId = 0;
    std::vector<int> tuple(count, 0);
    bool notText = false;
    {
        // About as many joined rows as the first table's highest row id: the lists are made that
        // long at once (the pages never reached are never touched) instead of copied each time
        // they grow.
        Statement highest(m_conn,
                          QStringLiteral("SELECT max(rowid) FROM %1.%2")
                              .arg(quoteIdentifier(first.database), quoteIdentifier(first.name)),
                          first.name);
        const size_t expected = highest.step() ? size_t(std::clamp<qint64>(highest.integer(0), 0, 1 << 24)) : 0;
        rows.reserve(expected * count);
        first.rowIds.reserve(expected);
        for (size_t k = 0; k < first.values.size(); ++k)
            if (keptFirst[k])
                first.values[k].reserve(expected);
    }
    const auto extend = [&](const auto& self, size_t t) -> void {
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
            self(self, t + 1);
        }
    };
    {
        Statement st = selectAll(first);
        while (!notText && st.step()) {
            currentRowId = st.integer(0);
            for (size_t k = 0; k < current.size(); ++k)
                current[k] = valueOf(st, int(k) + 1, false);
            extend(extend, 1);
        }
    }
    return !notText;
}

// Each order column's values ranked once per table row (equal values share a rank), the rows
// sorted by their ranks.
std::vector<int> JoinedRowsReader::orderOfRows() const
{
    const JoinedRows& j = *m_joined;
    const size_t count = m_count;
    const std::vector<JoinedColumn>& columns = j.m_columns;
    const std::vector<int>& order = m_order;
    const std::vector<int>& rows = m_rows;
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
            const std::vector<quint32> byOrder = orderOfValues(values);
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
        const auto keyOf = [&](size_t r) {
            quint64 key = 0;
            for (size_t k = 0; k < order.size(); ++k)
                if (widths[k] > 0)
                    key = (key << widths[k]) | rankOf(r, k);
            return key;
        };
        int rowBits = 0;
        while ((quint64(n) >> rowBits) != 0)
            ++rowBits;
        if (bits + rowBits <= 64) {
            // Key and row in one word (a herd's stays: about 45 bits): half the memory moved
            // and touched of a key beside its row.
            std::vector<quint64> packed(n);
            for (size_t r = 0; r < n; ++r)
                packed[r] = (keyOf(r) << rowBits) | r;
            sortByPackedKeys(packed, rowBits, bits, [](quint64 item) { return item; });
            const quint64 rowMask = (quint64(1) << rowBits) - 1;
            for (size_t r = 0; r < n; ++r)
                sorted[r] = int(packed[r] & rowMask);
        } else if (bits <= 64) {
            std::vector<std::pair<quint64, int>> packed(n);
            for (size_t r = 0; r < n; ++r)
                packed[r] = {keyOf(r), int(r)};
            sortByPackedKeys(packed, 0, bits, [](const std::pair<quint64, int>& item) { return item.first; });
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
    return sorted;
}

// A column of the first table's is then read straight through.
void JoinedRowsReader::arrangeRows(std::vector<int> sorted)
{
    JoinedRows& j = *m_joined;
    const size_t count = m_count;
    const size_t n = sorted.size();
    const std::vector<char>& keptFirst = m_keptFirst;
    JoinedRows::TableRows& first = j.m_tables[0];
    std::vector<std::vector<SortValue>*> kept;
    for (size_t k = 0; k < first.values.size(); ++k)
        if (keptFirst[k])
            kept.push_back(&first.values[k]);
    // Row r of the join holds the first table's row r (joinFirstTable lists them together),
    // so one permutation orders the rows and the first table's ids and kept values. It is
    // carried out where they lie, a cycle of moves at a time: a herd's stays are not copied
    // a second time, into memory the process has not touched yet.
    std::vector<int>& rows = m_rows;
    std::vector<int> heldRow(count);
    std::vector<SortValue> heldValues(kept.size());
    for (size_t start = 0; start < n; ++start) {
        if (sorted[start] < 0 || size_t(sorted[start]) == start)
            continue;
        std::copy_n(rows.begin() + qsizetype(start * count), count, heldRow.begin());
        const qint64 heldId = first.rowIds[start];
        for (size_t k = 0; k < kept.size(); ++k)
            heldValues[k] = (*kept[k])[start];
        size_t at = start;
        for (;;) {
            const size_t from = size_t(sorted[at]);
            sorted[at] = -1; // placed
            if (from == start) {
                std::copy_n(heldRow.begin(), count, rows.begin() + qsizetype(at * count));
                first.rowIds[at] = heldId;
                for (size_t k = 0; k < kept.size(); ++k)
                    (*kept[k])[at] = heldValues[k];
                break;
            }
            Q_ASSERT(rows[from * count] == int(from));
            std::copy_n(rows.begin() + qsizetype(from * count), count, rows.begin() + qsizetype(at * count));
            first.rowIds[at] = first.rowIds[from];
            for (std::vector<SortValue>* v : kept)
                (*v)[at] = (*v)[from];
            at = from;
        }
    }
    for (size_t r = 0; r < n; ++r)
        rows[r * count] = int(r);
    j.m_rows = std::move(rows);
}

// A deleted row's values are taken by that place.
void JoinedRowsReader::prepareReadOnDemand()
{
    JoinedRows& j = *m_joined;
    const std::vector<JoinedColumn>& columns = j.m_columns;
    j.m_onDemandAt.assign(columns.size(), -1);
    for (size_t c = 0; c < columns.size(); ++c)
        if (j.m_keptAt[c] < 0) {
            JoinedRows::TableRows& t = j.m_tables[size_t(columns[c].table)];
            j.m_onDemandAt[c] = int(t.onDemand.size());
            t.onDemand.push_back(int(c));
        }
    for (JoinedRows::TableRows& t : j.m_tables) {
        t.databaseUtf8 = t.database.toUtf8();
        t.nameUtf8 = t.name.toUtf8();
        if (t.onDemand.empty())
            continue;
        const Statement all(
            m_conn, QStringLiteral("SELECT * FROM %1.%2").arg(quoteIdentifier(t.database), quoteIdentifier(t.name)),
            t.name);
        for (const int c : t.onDemand) {
            int at = -1;
            for (int k = 0; k < all.columnCount() && at < 0; ++k)
                if (all.columnName(k).compare(columns[size_t(c)].column, Qt::CaseInsensitive) == 0)
                    at = k;
            t.onDemandAt.push_back(at);
        }
    }
}

// Each table's row id follows (null when its row is gone or holds another key).
void JoinedRowsReader::composeFetchSql()
{
    JoinedRows& j = *m_joined;
    const size_t count = m_count;
    const std::vector<JoinedColumn>& columns = j.m_columns;
    QStringList selected, from;
    for (const JoinedColumn& c : columns)
        selected << QStringLiteral("t%1.%2").arg(c.table).arg(quoteIdentifier(c.column));
    for (size_t t = 0; t < count; ++t) {
        selected << QStringLiteral("t%1.rowid").arg(t);
        QString on = QStringLiteral("t%1.rowid = ?%2").arg(t).arg(t + 1);
        if (j.m_tables[t].identity >= 0)
            on += QStringLiteral(" AND t%1.%2 IS ?%3")
                      .arg(t)
                      .arg(quoteIdentifier(j.m_tables[t].names[size_t(j.m_tables[t].identity)]))
                      .arg(count + t + 1);
        from << QStringLiteral(" LEFT JOIN %1.%2 AS t%3 ON %4")
                    .arg(quoteIdentifier(j.m_tables[t].database), quoteIdentifier(j.m_tables[t].name))
                    .arg(t)
                    .arg(on);
    }
    j.m_fetchSql = QStringLiteral("SELECT %1 FROM (SELECT 1)%2")
                       .arg(selected.join(QStringLiteral(", ")), from.join(QString()))
                       .toUtf8();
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
