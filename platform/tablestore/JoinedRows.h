#pragma once
// A query's rows joined and ordered here instead of by the engine: each table is read once
// in one pass, the rows are matched on their key texts in memory, and the result is kept as
// the joined rows' row ids. The query's temporary table is then a virtual table over them:
// the columns the query keeps (its order and the fields named) come from memory, every
// other column is read from the tables for the row asked for. A large join (every stay of
// a herd with its animal and pasture record) opens without copying every column of every
// row into a temporary table.
//
// The rows stay the rows that were read: a row of a table deleted since (through this
// connection) keeps the values it had, taken as it is deleted, and a row read for a joined
// row is taken only while its key is the key read, so a row that took a deleted row's id
// never shows in its place.

#include "platform/tablestore/SortValues.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

struct sqlite3;

namespace Platform::TableStore {

class Connection;

// One table of the join. The first is read whole; each later one gives a row of the tables
// before it its rows whose key equals that row's `matches` column (an inner join: a row
// without a match is left out).
struct JoinedTable {
    QString table; // "AnimalsPastured"
    // Its column compared ("Animal ID"); for the first table, the column that tells its rows
    // apart ("Animals Pastured ID"), or empty when it has none.
    QString key;
    QString matches; // "Table.Column" of a table before it ("AnimalsPastured.Animal ID")
};

// Where a result column of the query is read from.
struct JoinedColumn {
    QString database; // "main"
    int table = -1;   // index of its table in the join
    QString column;
    bool kept = false; // read with the rows and kept in memory
};

class JoinedRows {
public:
    JoinedRows() = default;
    ~JoinedRows();
    JoinedRows(const JoinedRows&) = delete;
    JoinedRows& operator=(const JoinedRows&) = delete;

    // Reads and joins the tables, ordered by the result columns `order` (ascending, as the
    // engine's BINARY collation orders them, ties in the join's order). Null when a key holds
    // a value that is not a text (the engine would compare it otherwise): the caller runs
    // the statement instead. Throws StoreError when a table cannot be read.
    static std::shared_ptr<JoinedRows> read(const std::shared_ptr<Connection>& conn, const QList<JoinedTable>& tables,
                                            const std::vector<JoinedColumn>& columns, const std::vector<int>& order);

    // The virtual table temp.<name> over the rows: row id = position + 1, columns "c0", "c1" ...
    // as the result columns. Dropping the table lets the rows go.
    static void createTable(Connection& conn, const QString& name, std::shared_ptr<JoinedRows> rows);

    // Whether a result column is kept in memory, its value at a row (0 the first in the
    // order), and the row of its table the value is of (a later table's row recurs in the
    // rows it joins; the first table's rows are the joined rows').
    bool isKept(int column) const
    {
        return column >= 0 && size_t(column) < m_keptAt.size() && m_keptAt[size_t(column)] >= 0;
    }
    const SortValue& keptValue(qint64 row, int column, int* tableRow = nullptr) const;
    bool isOfFirstTable(int column) const { return m_columns[size_t(column)].table == 0; }
    size_t tableRowCount(int column) const;

    qint64 rowCount() const;

    // The rows read of one table (platform/tablestore/JoinedRowsSteps.h, with the steps of read).
    struct TableRows;

private:
    friend struct JoinedRowsTable;
    friend class JoinedRowsReader;

    int readIndex(int table, const QString& column) const;
    // The key a row of a table was read with (a row of the first table: a joined row).
    const SortValue& identityAt(size_t table, size_t tableRow) const;
    // A row of a table is about to be deleted: its values read on demand are taken.
    void keepDeleted(sqlite3* db, const char* database, const char* table, qint64 rowId);
    void watch(const std::shared_ptr<Connection>& conn);

    std::vector<TableRows> m_tables;
    std::vector<JoinedColumn> m_columns;
    std::vector<int> m_keptAt;     // by result column: its index among its table's columns read, -1
    std::vector<int> m_onDemandAt; // by result column: its index among its table's onDemand, -1
    std::vector<int> m_rows;       // row r, table t: the table's row m_rows[r * tables + t]
    // One row's every result column from the tables by their row ids and keys, then each
    // table's row id (null when its row is gone or holds another key).
    QByteArray m_fetchSql;
    ByteArena m_bytes;
    sqlite3* m_db = nullptr; // the connection whose deletes are watched
    std::weak_ptr<Connection> m_conn;
};

} // namespace Platform::TableStore
