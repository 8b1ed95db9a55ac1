/*
 * Wraps a dataset for bound controls: its single changed notification becomes fieldChanged,
 * stateChanged and recordChanged signals plus the onDataChange callback, all suppressed while the
 * source is disabled. m_lastState remembers the previous dataset state so that leaving Edit or
 * Insert can be told apart from other state changes.
 */
#include "platform/dataaware/DataSource.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Field.h"
#include "platform/tablestore/StoreError.h"

namespace Platform {

using TableStore::DataSet;

bool runGuarded(const char* source, const std::function<void()>& op)
{
    return guarded(source, op);
}

DataSource::DataSource(QObject* parent) : QObject(parent) {}

DataSource::DataSource(DataSet* dataSet, QObject* parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(DataSet* dataSet)
{
    // Setting the same dataset again emits nothing.
    if (m_dataSet == dataSet)
        return;
    if (m_conn)
        disconnect(m_conn);
    m_dataSet = dataSet;
    // Seeded from the new dataset so its first StateChanged is compared against its real state.
    m_lastState = dataSet ? dataSet->state() : DataSet::State::Inactive;
    if (dataSet)
        m_conn = connect(dataSet, &DataSet::changed, this, &DataSource::onChange);
    // These are emitted for a null dataset too; onDataChange with an empty name stands for the
    // whole record.
    emit dataSetReplaced();
    emit stateChanged();
    emit recordChanged();
    if (onDataChange)
        onDataChange(QString());
}

void DataSource::setEnabled(bool on)
{
    if (m_enabled == on)
        return;
    m_enabled = on;
    emit stateChanged();
    emit recordChanged();
}

bool DataSource::isActive() const
{
    // A disabled source reads as inactive, so state() is Inactive and isEditing() false.
    return m_enabled && m_dataSet && m_dataSet->isActive();
}

DataSet::State DataSource::state() const
{
    return isActive() ? m_dataSet->state() : DataSet::State::Inactive;
}

bool DataSource::isEditing() const
{
    return isActive() && m_dataSet->isEditing();
}

bool DataSource::edit()
{
    if (!isActive())
        return false;
    // Already editing counts as success even when autoEdit is off.
    if (m_dataSet->isEditing())
        return true;
    if (!m_autoEdit || m_dataSet->isReadOnly())
        return false;
    // True only when the guarded edit succeeded and the dataset then really is editing.
    return runGuarded("DataSource::edit", [this] { m_dataSet->edit(); }) && m_dataSet->isEditing();
}

void DataSource::onChange(DataSet::Change what, int row)
{
    // Changes arriving while disabled are dropped; setEnabled emits stateChanged and recordChanged
    // so controls catch up when re-enabled.
    if (!m_enabled || !m_dataSet)
        return;
    switch (what) {
    case DataSet::Change::FieldValue: {
        QString name;
        // For FieldValue the row is a field index; an out-of-range index gives an empty name.
        if (row >= 0 && row < m_dataSet->fieldCount())
            name = m_dataSet->field(row).fieldName();
        emit fieldChanged(name);
        if (onDataChange)
            onDataChange(name);
        return;
    }
    case DataSet::Change::StateChanged: {
        const auto s = m_dataSet->state();
        const bool wasEditing = m_lastState == DataSet::State::Edit || m_lastState == DataSet::State::Insert;
        m_lastState = s;
        emit stateChanged();
        // Cancel and post put the record back as stored; inserts show a fresh record.
        if (wasEditing || s == DataSet::State::Insert || s == DataSet::State::Inactive) {
            emit recordChanged();
            if (onDataChange)
                onDataChange(QString());
        }
        return;
    }
    case DataSet::Change::RowData:
        // Another row's data does not change what the controls show.
        if (row >= 0 && row != m_dataSet->recNo())
            return;
        [[fallthrough]];
    case DataSet::Change::Reset:
    case DataSet::Change::RecordMoved:
    case DataSet::Change::RowInserted:
        // A move, reset or insert can change the state without a StateChanged notice, so the state
        // is re-checked here.
        if (m_lastState != m_dataSet->state()) {
            m_lastState = m_dataSet->state();
            emit stateChanged();
        }
        emit recordChanged();
        if (onDataChange)
            onDataChange(QString());
        return;
    }
}

} // namespace Platform
