#pragma once
// A dataset on an SQL statement (SQLite SQL, values bound as parameters), and the way to
// run statements without a result set. The rows of an open query are read once and kept
// in the connection's temporary store, so position, filter and locate stay cheap.

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/JoinedRows.h"

#include <QMap>

namespace Platform::TableStore {

class Query : public DataSet {
    Q_OBJECT
public:
    explicit Query(QObject* parent = nullptr);
    Query(const QString& databaseName, const QString& sql, QObject* parent = nullptr);
    ~Query() override;

    // Replacing the text closes the query and clears the parameters.
    void setSql(const QString& sql);
    const QString& sql() const { return sql_; }

    // ":name" parameters by name (with or without the colon), "?" ones by position (1..n).
    void setParam(const QString& name, const QVariant& value);
    void setParam(int position, const QVariant& value);
    void setParams(const QVariantList& positional);
    void clearParams();

    // The order of the kept rows by these result columns, ascending (names separated by
    // ";"), in place of an ORDER BY in the statement: the kept rows are ordered as that
    // ORDER BY would order them, from one reading of just those columns, not by sorting
    // whole result rows. Empty: the statement's own order. Takes effect at the next open.
    void setRowOrder(const QString& fieldNames) { rowOrder_ = fieldNames; }
    const QString& rowOrder() const { return rowOrder_; }

    // The statement is a join of these tables on equal keys (its WHERE, and nothing more): the
    // rows are joined and ordered here (see JoinedRows) instead of copied whole into a
    // temporary table, the row order's columns and `keptFields` (names separated by ";")
    // kept in memory, every other column read for the rows asked for. A statement whose
    // columns are not all plain columns of these tables, or with parameters, or keys that
    // are not texts, is copied as any other. Takes effect at the next open.
    void setJoinedRows(const QList<JoinedTable>& tables, const QString& keptFields)
    {
        joinedTables_ = tables;
        keptFields_ = keptFields;
    }
    // Whether the open rows are joined here (false for a copy).
    bool rowsJoinedHere() const { return joinedHere_; }

    // Runs a statement without a result set (UPDATE, DELETE, INSERT, CREATE ...).
    // Returns the rows changed. Throws StoreError.
    int execSql();
    int rowsAffected() const { return rowsAffected_; }

    bool isReadOnly() const override { return true; }
    // Runs the statement again, keeping the position.
    void refresh() override;

protected:
    void prepareOpen() override;
    void afterCloseCleanup() override;
    bool canModify() const override { return false; }
    bool readKeptColumn(int column, KeptValueReader& reader) const override;
    qint64 rowIdsCountedFromOne() const override { return joinedHere_ && joined_ ? joined_->rowCount() : -1; }

private:
    void bindParams(Statement& st) const;
    // Fill the open query's temporary table with the statement's rows; typed tells which
    // columns have their type, and is completed from the first values.
    bool copyResultInOneStatement(std::vector<bool>& typed);
    void copyResultRowByRow(Statement& sel, std::vector<bool>& typed, const QStringList& marks);
    // The rows joined here into the temporary (virtual) table; false when the statement is
    // to be copied instead.
    bool joinResultHere(Statement& sel, const std::vector<bool>& typed, const std::vector<int>& order);

    QString sql_;
    QMap<QString, QVariant> named_;
    QMap<int, QVariant> positional_;
    QString tempTable_;
    QString rowOrder_;
    QList<JoinedTable> joinedTables_;
    QString keptFields_;
    bool joinedHere_ = false;
    std::shared_ptr<JoinedRows> joined_; // the rows joined here while open
    int rowsAffected_ = 0;
};

} // namespace Platform::TableStore
