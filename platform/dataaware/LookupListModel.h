#pragma once

#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

namespace Platform {

// One column of a lookup drop-down: the list's field, its width in characters
// (0: the field's display width) and its title (empty: the field's label).
struct LookupColumn {
    QString field;
    int width = 0;
    QString title{};
};

// The rows of a pick-list dataset for a drop-down grid. Reads only the rows shown
// (by position, without moving the list) and resets when the list changes.
class LookupListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    explicit LookupListModel(QObject* parent = nullptr);

    void setDataSet(TableStore::DataSet* dataSet);
    TableStore::DataSet* dataSet() const { return m_dataSet; }
    void setColumns(const QList<LookupColumn>& columns);
    const QList<LookupColumn>& columns() const { return m_columns; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The width in characters a column asks for.
    int columnChars(int column) const;

private:
    int fieldIndex(int column) const;

    QPointer<TableStore::DataSet> m_dataSet;
    // A read that fails fails again at every repaint: logged once.
    mutable FailureTally m_readFailures{"LookupListModel::data", "the cell shows empty"};
    QMetaObject::Connection m_conn;
    QList<LookupColumn> m_columns;
};

} // namespace Platform
