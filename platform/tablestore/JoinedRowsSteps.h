#pragma once
// The steps JoinedRows::read takes, each a function of its own, and the rows it keeps of each
// table. Only the join's own code and its tests include it: the rest of the program knows
// JoinedRows alone.

#include "platform/tablestore/JoinedRows.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <unordered_map>
#include <vector>

namespace Platform::TableStore {

class Statement;

struct JoinedRows::TableRows {
    QString database, name;
    std::vector<qint64> rowIds;                 // in the table's order
    std::vector<int> columns;                   // the table's columns read: result columns, or -1 (a key)
    std::vector<QString> names;                 // their names
    std::vector<std::vector<SortValue>> values; // by column read, by row
    int identity = -1;                          // the column read that holds its key, -1
    std::vector<int> onDemand;                  // its result columns read for the rows asked for
    std::vector<int> onDemandAt;                // their places among the table's own columns
    QByteArray databaseUtf8, nameUtf8;
    // The values read on demand of its rows deleted since the read, by row id.
    std::unordered_map<qint64, std::vector<SortValue>> deleted;
};

// A later table's rows by their key text (defined with the steps).
class JoinKeyTable;

// One join being read. JoinedRows::read takes the steps in their order; a step that answers
// false leaves the join to the engine (a key that is not compared byte by byte, or not a text).
class JoinedRowsReader {
public:
    JoinedRowsReader(std::shared_ptr<Connection> conn, const QList<JoinedTable>& tables,
                     const std::vector<JoinedColumn>& columns, const std::vector<int>& order);
    ~JoinedRowsReader();
    JoinedRowsReader(const JoinedRowsReader&) = delete;
    JoinedRowsReader& operator=(const JoinedRowsReader&) = delete;

    // 1. The keys compared, each with the column of an earlier table it is compared with; the
    // columns kept, and the key that tells each table's rows apart. Throws StoreError when a
    // table matches no table before it.
    bool linkTables();
    // 2. A later table's columns each from the narrowest whole index holding it, when every one
    // has such an index; false (nothing read) when a column has none or the indexes did not hold
    // the same rows.
    bool readFromIndexes(JoinedRows::TableRows& t) const;
    // 3. The later tables whole, each in its own order, and their rows by their key text.
    bool readLaterTables();
    // 4. The first table in one pass: each row with its matches in the later tables.
    bool joinFirstTable();
    // 5. The joined rows' order by the order columns, ties in the join's order.
    std::vector<int> orderOfRows() const;
    // 6. The rows in that order, the first table's row ids and kept values too.
    void arrangeRows(std::vector<int> sorted);
    // 7. The columns read on demand, and where each is among its table's own columns.
    void prepareReadOnDemand();
    // 8. The statement that reads one row's every column from the tables.
    void composeFetchSql();

    const std::shared_ptr<JoinedRows>& rows() const { return m_joined; }

private:
    struct Link {
        int key = -1, table = -1, column = -1;
    };
    int readColumn(int table, const QString& column);
    bool binaryColumn(size_t table, const QString& column) const;
    Statement selectAll(const JoinedRows::TableRows& t) const;
    // A value of the row a statement stands on; texts and blobs kept in the arena when asked.
    SortValue valueOf(const Statement& st, int col, bool keep) const;

    std::shared_ptr<Connection> m_conn;
    QList<JoinedTable> m_tableList;
    std::vector<int> m_order;
    std::shared_ptr<JoinedRows> m_joined;
    size_t m_count = 0;
    std::vector<Link> m_links;
    std::vector<JoinKeyTable> m_firstOfKey;
    std::vector<std::vector<int>> m_nextOfKey;
    std::vector<char> m_keptFirst; // by column read of the first table: kept by joined row
    std::vector<int> m_rows;       // the joined rows in the join's order, a table row per table
};

} // namespace Platform::TableStore
