#include "DataSetRowSource.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"

#include <QDateTime>
#include <QHash>

namespace Platform {

using TableStore::DataSet;
using TableStore::FieldType;

DataSetRowSource::DataSetRowSource(DataSet* dataSet, QObject* parent) : GridRowSource(parent)
{
    setDataSet(dataSet);
}

void DataSetRowSource::setDataSet(DataSet* dataSet)
{
    if (m_dataSet)
        disconnect(m_dataSet, nullptr, this, nullptr);
    m_dataSet = dataSet;
    if (m_dataSet) {
        connect(m_dataSet, &DataSet::changed, this,
                [this](DataSet::Change what, int row) { onChanged(int(what), row); });
        connect(m_dataSet, &QObject::destroyed, this, [this] { emit rowsReset(); });
        m_wasInserting = m_dataSet->state() == DataSet::State::Insert;
    }
    emit rowsReset();
    emit currentRowChanged(currentRow());
}

DataSet* DataSetRowSource::dataSet() const
{
    return m_dataSet;
}

int DataSetRowSource::insertRow() const
{
    return m_dataSet ? m_dataSet->insertRow() : -1;
}

int DataSetRowSource::storedRow(int row) const
{
    const int ins = insertRow();
    if (ins < 0 || row < ins)
        return row;
    return row == ins ? -1 : row - 1;
}

int DataSetRowSource::gridRow(int stored) const
{
    const int ins = insertRow();
    return ins >= 0 && stored >= ins ? stored + 1 : stored;
}

int DataSetRowSource::rowCount() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return 0;
    return m_dataSet->recordCount() + (insertRow() >= 0 ? 1 : 0);
}

int DataSetRowSource::fieldCount() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldCount() : 0;
}

QString DataSetRowSource::fieldName(int field) const
{
    return m_dataSet->field(field).fieldName();
}

FieldKind DataSetRowSource::fieldKind(int field) const
{
    switch (m_dataSet->field(field).type()) {
    case FieldType::Number:
    case FieldType::BCD: return FieldKind::Float;
    case FieldType::Money: return FieldKind::Currency;
    case FieldType::Short:
    case FieldType::LongInteger: return FieldKind::Integer;
    case FieldType::AutoIncrement: return FieldKind::AutoInc;
    case FieldType::Date: return FieldKind::Date;
    case FieldType::Time: return FieldKind::Time;
    case FieldType::TimeStamp: return FieldKind::DateTime;
    case FieldType::Memo:
    case FieldType::FormattedMemo: return FieldKind::Memo;
    case FieldType::Logical: return FieldKind::Boolean;
    case FieldType::Alpha: return FieldKind::Text;
    default: return FieldKind::Other;
    }
}

bool DataSetRowSource::fieldVisible(int field) const
{
    return m_dataSet->field(field).isVisible();
}

QString DataSetRowSource::fieldDisplayLabel(int field) const
{
    return m_dataSet->field(field).displayLabel();
}

QVariant DataSetRowSource::value(int row, int field) const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return {};
    try {
        const int stored = storedRow(row);
        if (stored < 0)
            return m_dataSet->field(field).value();
        return m_dataSet->valueAt(stored, field);
    } catch (const std::exception&) {
        return {};
    }
}

QString DataSetRowSource::displayText(int row, int field) const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return {};
    try {
        const int stored = storedRow(row);
        if (stored < 0)
            return m_dataSet->field(field).displayText();
        return m_dataSet->displayTextAt(stored, field);
    } catch (const std::exception&) {
        return {};
    }
}

bool DataSetRowSource::setValue(int row, int field, const QVariant& value)
{
    if (!canEdit())
        return false;
    try {
        const int stored = storedRow(row);
        if (stored >= 0 && stored != m_dataSet->recNo())
            m_dataSet->setRecNo(stored);
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        m_dataSet->field(field).setValue(value);
        return true;
    } catch (const std::exception&) {
        // The dataset's own rules report what they refuse; the cell keeps its value.
        return false;
    }
}

bool DataSetRowSource::canEdit() const
{
    return m_dataSet && m_dataSet->isActive() && !m_dataSet->isReadOnly();
}

int DataSetRowSource::currentRow() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return -1;
    const int ins = insertRow();
    if (ins >= 0)
        return ins;
    const int rec = m_dataSet->recNo();
    return rec;
}

void DataSetRowSource::setCurrentRow(int row)
{
    if (!m_dataSet || !m_dataSet->isActive() || row == currentRow())
        return;
    const int stored = storedRow(row);
    if (stored < 0)
        return;
    try {
        m_dataSet->setRecNo(stored);
    } catch (const std::exception&) {
        // A refused post keeps the record; the grid follows the dataset back.
        emit currentRowChanged(currentRow());
    }
}

bool DataSetRowSource::updatesSuspended() const
{
    return m_dataSet && m_dataSet->controlsDisabled();
}

void DataSetRowSource::refresh()
{
    if (!m_dataSet || !m_dataSet->isActive()) {
        emit rowsReset();
        return;
    }
    try {
        m_dataSet->refresh(); // sends a Reset itself
    } catch (const std::exception&) {
        emit rowsReset();
    }
}

bool DataSetRowSource::readStoredColumn(int field, QHash<qint64, QVariant>& stored) const
{
    auto* table = qobject_cast<TableStore::Table*>(m_dataSet.data());
    TableStore::Database* db = table && table->isActive() ? table->database() : nullptr;
    if (!db || field < 0 || field >= m_dataSet->fieldCount()
        || m_dataSet->field(field).kind() != TableStore::Field::Kind::Data)
        return false;
    QString name = table->tableName();
    if (const int dot = name.lastIndexOf(u'.'); dot > 0)
        name.truncate(dot);
    QString column = m_dataSet->field(field).fieldName();
    column.replace(u'"', QStringLiteral("\"\""));
    name.replace(u'"', QStringLiteral("\"\""));
    TableStore::Statement st(*db, QStringLiteral("SELECT rowid, \"%1\" FROM \"%2\"").arg(column, name));
    stored.clear();
    stored.reserve(m_dataSet->recordCount());
    while (st.step())
        stored.insert(st.value(0).toLongLong(), st.value(1));
    return true;
}

void DataSetRowSource::fetchDisplayTexts(int field, std::vector<QString>& out) const
{
    try {
        QHash<qint64, QVariant> stored;
        if (!readStoredColumn(field, stored)) {
            GridRowSource::fetchDisplayTexts(field, out);
            return;
        }
        const TableStore::Field& f = m_dataSet->field(field);
        const FieldKind kind = fieldKind(field);
        const int n = rowCount();
        const int current = m_dataSet->isEditing() ? currentRow() : -1;
        out.assign(size_t(n), QString());
        for (int r = 0; r < n; ++r) {
            const int s = storedRow(r);
            if (s < 0 || r == current) {
                out[size_t(r)] = displayText(r, field);
                continue;
            }
            QVariant v = stored.value(m_dataSet->bookmarkAt(s).rowId);
            if (!v.isValid() || v.isNull())
                continue;
            // The store keeps dates and times as ISO text; the field formats typed values.
            if (kind == FieldKind::Date)
                v = QDate::fromString(v.toString(), Qt::ISODate);
            else if (kind == FieldKind::Time)
                v = QTime::fromString(v.toString(), Qt::ISODate);
            else if (kind == FieldKind::DateTime)
                v = QDateTime::fromString(v.toString(), Qt::ISODate);
            out[size_t(r)] = f.formatValue(v);
        }
    } catch (const std::exception&) {
        GridRowSource::fetchDisplayTexts(field, out);
    }
}

void DataSetRowSource::fillSnapshot(int field, FieldSnapshot& out, const std::function<QVariant(int)>& valueOf) const
{
    const int n = rowCount();
    const FieldKind kind = fieldKind(field);
    const bool textual = !(isOrderedKind(kind) || kind == FieldKind::Boolean);
    out.kind = kind;
    out.nulls.assign(size_t(n), 0);
    out.texts.assign(textual ? size_t(n) : 0, QString());
    out.numbers.assign(textual ? 0 : size_t(n), 0.0);
    for (int r = 0; r < n; ++r) {
        const QVariant v = valueOf(r);
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            out.nulls[size_t(r)] = 1;
        } else if (textual) {
            out.texts[size_t(r)] = v.toString();
        } else {
            bool ok = false;
            out.numbers[size_t(r)] = numberOf(v, kind, &ok);
            out.nulls[size_t(r)] = ok ? 0 : 1;
        }
    }
}

void DataSetRowSource::fetchColumn(int field, FieldSnapshot& out) const
{
    try {
        QHash<qint64, QVariant> stored;
        if (!readStoredColumn(field, stored)) {
            // Queries: the dataset reads the whole column itself while it browses.
            if (m_dataSet && m_dataSet->isActive() && m_dataSet->state() == TableStore::DataSet::State::Browse
                && field >= 0 && field < m_dataSet->fieldCount()
                && m_dataSet->field(field).kind() == TableStore::Field::Kind::Data) {
                const std::vector<QVariant> values = m_dataSet->columnValues(field);
                if (int(values.size()) == rowCount()) {
                    fillSnapshot(field, out, [&](int r) { return values[size_t(r)]; });
                    return;
                }
            }
            GridRowSource::fetchColumn(field, out);
            return;
        }
        const int current = m_dataSet->isEditing() ? currentRow() : -1;
        fillSnapshot(field, out, [&](int r) {
            const int s = storedRow(r);
            // The record being edited or inserted shows its edit buffer, not the store.
            return (s < 0 || r == current) ? value(r, field) : stored.value(m_dataSet->bookmarkAt(s).rowId);
        });
    } catch (const std::exception&) {
        GridRowSource::fetchColumn(field, out);
    }
}

void DataSetRowSource::onChanged(int what, int row)
{
    switch (DataSet::Change(what)) {
    case DataSet::Change::Reset:
        m_wasInserting = m_dataSet && m_dataSet->state() == DataSet::State::Insert;
        emit rowsReset();
        emit currentRowChanged(currentRow());
        break;
    case DataSet::Change::RecordMoved:
        emit currentRowChanged(gridRow(row));
        break;
    case DataSet::Change::RowData:
        emit rowChanged(gridRow(row));
        break;
    case DataSet::Change::StateChanged: {
        const bool inserting = m_dataSet && m_dataSet->state() == DataSet::State::Insert;
        if (inserting != m_wasInserting) {
            // The unposted record came or went: the rows shift by one.
            m_wasInserting = inserting;
            emit rowsReset();
            emit currentRowChanged(currentRow());
        } else {
            emit rowChanged(currentRow());
        }
        break;
    }
    case DataSet::Change::FieldValue:
        emit rowChanged(currentRow());
        break;
    }
}

} // namespace Platform
