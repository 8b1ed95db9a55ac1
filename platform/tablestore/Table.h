#pragma once
// A dataset on one table of a database: order by an index name or index fields,
// master/detail, read-only, and the table's own definition and checks.

#include "platform/tablestore/DataSet.h"

namespace Platform::TableStore {

class Table : public DataSet {
    Q_OBJECT
public:
    explicit Table(QObject* parent = nullptr);
    Table(const QString& databaseName, const QString& tableName, QObject* parent = nullptr);
    ~Table() override;

    // The table's file name: "LivestockData.DB" (extension and case ignored).
    void setTableName(const QString& name);
    const QString& tableName() const { return tableName_; }

    // Order by a named index ("SI_AnimalID"; "" = primary) or by fields
    // ("Pasture;Pasture Season"); setting one clears the other. Re-reads when open.
    void setIndexName(const QString& name);
    const QString& indexName() const { return indexName_; }
    void setIndexFieldNames(const QString& fields);
    const QString& indexFieldNames() const { return indexFieldNames_; }
    // The fields of the current order (from the index name or the index fields).
    QStringList orderFields() const;

    // Detail of a master dataset: the rows whose first index fields equal the master's
    // masterFields ("Animal ID"; several joined with ';') in its current record. The
    // detail follows every move, post and refresh of the master. A new detail record
    // gets the master's values; a record linked to another master may still be posted.
    void setMasterSource(DataSet* master);
    DataSet* masterSource() const { return master_; }
    void setMasterFields(const QString& fields);
    const QString& masterFields() const { return masterFields_; }

    // Only the rows whose fields ("A" or "A;B") hold exactly these values: the rows of one
    // key are read through the table's index instead of every row of the table. Empty
    // fields lift the range. Re-reads when open.
    void setRange(const QString& fields, const QVariantList& values);
    void cancelRange() { setRange(QString(), {}); }
    bool hasRange() const { return !rangeFields_.isEmpty(); }

    bool exists() const;       // the table exists in its database
    TableDef tableDef() const; // from the store
    QStringList indexNames() const;
    void emptyTable(); // every row deleted (the dataset re-reads when open)

protected:
    void prepareOpen() override;
    void assignMasterValues() override;
    QStringList keyFieldsForPosting() const override;
    void rebuildRows() override;
    bool rowsCanWait() const override { return !master_ && rangeFields_.isEmpty(); }
    void masterChanged() override;
    void masterGone() override;

private:
    QStringList detailFields() const;
    void changeOrder(const QString& indexName, const QString& indexFields);
    void updateMasterCondition();
    void addRangeCondition();

    QString tableName_;
    QString indexName_;
    QString indexFieldNames_;
    DataSet* master_ = nullptr;
    QString masterFields_;
    QVariantList lastMasterValues_;
    QString rangeFields_;
    QVariantList rangeValues_;
    TableDef def_;
};

} // namespace Platform::TableStore
