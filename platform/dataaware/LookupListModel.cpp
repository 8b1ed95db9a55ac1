/*
 * Presents a pick-list dataset as a table model: each column names a dataset field, the rows are
 * the dataset's records, and cells show display text read by row position. setDataSet subscribes
 * to the dataset's changed signal. Resets, state changes and inserts become model resets, and a
 * row's data change becomes dataChanged for that row only.
 */
#include "platform/dataaware/LookupListModel.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/Field.h"

namespace Platform {

using TableStore::DataSet;

LookupListModel::LookupListModel(QObject* parent) : QAbstractTableModel(parent) {}

void LookupListModel::setDataSet(DataSet* dataSet)
{
    beginResetModel();
    // Only one dataset connection is held at a time. The old one is dropped inside the reset, so
    // views never see a half-finished switch.
    if (m_conn)
        disconnect(m_conn);
    m_dataSet = dataSet;
    if (dataSet) {
        m_conn = connect(dataSet, &DataSet::changed, this, [this](DataSet::Change what, int row) {
            if (what == DataSet::Change::Reset || what == DataSet::Change::StateChanged
                || what == DataSet::Change::RowInserted) {
                beginResetModel();
                endResetModel();
            } else if (what == DataSet::Change::RowData && row >= 0 && row < rowCount()) {
                emit dataChanged(index(row, 0), index(row, columnCount() - 1));
            }
        });
    }
    endResetModel();
}

void LookupListModel::setColumns(const QList<LookupColumn>& columns)
{
    beginResetModel();
    m_columns = columns;
    endResetModel();
}

int LookupListModel::rowCount(const QModelIndex& parent) const
{
    // An inactive or missing dataset shows no rows.
    if (parent.isValid() || !m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount();
}

int LookupListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(m_columns.size());
}

int LookupListModel::fieldIndex(int column) const
{
    if (!m_dataSet || column < 0 || column >= m_columns.size())
        return -1;
    // The field is looked up by name on each call, so a column naming an absent field gives -1 and
    // empty cells.
    const auto* f = m_dataSet->findField(m_columns.at(column).field);
    return f ? f->index() : -1;
}

QVariant LookupListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const int fi = fieldIndex(index.column());
    if (fi < 0 || index.row() >= rowCount())
        return {};
    // A throwing read is counted in the tally, and the cell shows empty instead of the exception
    // leaving the model.
    try {
        return m_dataSet->displayTextAt(index.row(), fi);
    } catch (...) {
        m_readFailures.note();
        return {};
    }
}

QVariant LookupListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= m_columns.size())
        return QAbstractTableModel::headerData(section, orientation, role);
    const LookupColumn& c = m_columns.at(section);
    // The title is taken from the column's own title first, then the field's display label, then
    // the raw field name.
    if (!c.title.isEmpty())
        return c.title;
    if (m_dataSet)
        if (const auto* f = m_dataSet->findField(c.field))
            return f->displayLabel();
    return c.field;
}

int LookupListModel::columnChars(int column) const
{
    // A column of width 0 on a field of display width 60 asks for 40 characters. An index out of
    // range or an unknown field asks for 10.
    if (column < 0 || column >= m_columns.size())
        return 10;
    if (m_columns.at(column).width > 0)
        return m_columns.at(column).width;
    if (m_dataSet)
        if (const auto* f = m_dataSet->findField(m_columns.at(column).field))
            return qMin(f->displayWidth(), 40);
    return 10;
}

} // namespace Platform
