/*
 * Supplies the default behaviour of a grid's row source and one source that keeps its rows in
 * memory. The base class makes every field visible, labels it by its name, gives no display mask
 * or text size, and refuses editing and appending. Display texts are formatted from raw values,
 * and the bulk reads call value() once per row. MemoryRowSource pads each row to the field count
 * and tracks a current row. While its suspend counter is above zero it emits no signals, then
 * sends one reset and the current row when the last resume comes.
 */
#include "platform/grid/GridRowSource.h"

#include "platform/grid/GridFormat.h"

namespace Platform {

bool GridRowSource::fieldVisible(int) const
{
    return true;
}

QString GridRowSource::fieldDisplayLabel(int field) const
{
    return fieldName(field);
}

QString GridRowSource::fieldDisplayFormat(int) const
{
    return {};
}

int GridRowSource::fieldTextSize(int) const
{
    return 0;
}

void GridRowSource::readRow(int) const {}

QString GridRowSource::displayText(int row, int field) const
{
    // Goes through displayTextOf, so a source that overrides only displayTextOf changes both the
    // cell text and the texts that exports and printing format in bulk.
    return displayTextOf(field, value(row, field));
}

QString GridRowSource::displayTextOf(int field, const QVariant& value) const
{
    return formatValue(value, fieldKind(field), fieldDisplayFormat(field));
}

bool GridRowSource::setValue(int, int, const QVariant&)
{
    return false;
}

bool GridRowSource::canEdit() const
{
    return false;
}

bool GridRowSource::appendRow()
{
    return false;
}

void GridRowSource::setDropsUntouchedNewRows(bool) {}

bool GridRowSource::updatesSuspended() const
{
    return false;
}

void GridRowSource::refresh()
{
    emit rowsReset();
}

bool GridRowSource::displaysSnapshotText(int) const
{
    return false;
}

void GridRowSource::fetchColumns(const std::vector<int>& fields, std::vector<FieldSnapshot>& out) const
{
    // assign leaves exactly one fresh snapshot per requested field, even if out held more or stale
    // ones before.
    out.assign(fields.size(), FieldSnapshot());
    for (size_t i = 0; i < fields.size(); ++i)
        fetchColumn(fields[i], out[i]);
}

void GridRowSource::fetchColumn(int field, FieldSnapshot& out) const
{
    const int n = rowCount();
    const FieldKind kind = fieldKind(field);
    out.kind = kind;
    out.nulls.assign(size_t(n), 0);
    // Ordered kinds (numbers, dates, times) and Boolean go into numbers; Text, Memo and Other go
    // into texts. Only one of the two vectors is sized to the row count and the other is emptied.
    const bool textual = !(isOrderedKind(kind) || kind == FieldKind::Boolean);
    if (textual) {
        out.texts.assign(size_t(n), QString());
        out.numbers.clear();
    } else {
        out.numbers.assign(size_t(n), 0.0);
        out.texts.clear();
    }
    for (int r = 0; r < n; ++r) {
        const QVariant v = value(r, field);
        // An invalid or null variant, or an empty QString, counts as null. For example "" in a
        // Text field groups and sorts with the nulls, not as a text.
        if (!v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty())) {
            out.nulls[size_t(r)] = 1;
            continue;
        }
        if (textual) {
            out.texts[size_t(r)] = v.toString();
        } else {
            bool ok = false;
            out.numbers[size_t(r)] = numberOf(v, kind, &ok);
            // A value numberOf cannot convert, such as "abc" in an Integer field, is marked null
            // and keeps the number 0.
            if (!ok)
                out.nulls[size_t(r)] = 1;
        }
    }
}

void GridRowSource::fetchDisplayTexts(int field, std::vector<QString>& out) const
{
    const int n = rowCount();
    out.resize(size_t(n));
    for (int r = 0; r < n; ++r)
        out[size_t(r)] = displayText(r, field);
}

void GridRowSource::fetchValues(const std::vector<int>& fields, std::vector<std::vector<QVariant>>& out) const
{
    const int n = rowCount();
    out.assign(fields.size(), {});
    for (size_t i = 0; i < fields.size(); ++i) {
        out[i].resize(size_t(n));
        // A negative field index leaves its vector as row-count invalid QVariants instead of
        // reading value().
        if (fields[i] < 0)
            continue;
        for (int r = 0; r < n; ++r)
            out[i][size_t(r)] = value(r, fields[i]);
    }
}

int GridRowSource::fieldIndex(const QString& name) const
{
    const int n = fieldCount();
    // Linear scan returning the first match, so "name" finds a field called "NAME".
    for (int i = 0; i < n; ++i)
        if (fieldName(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

MemoryRowSource::MemoryRowSource(QObject* parent) : GridRowSource(parent) {}

MemoryRowSource::MemoryRowSource(std::vector<Field> fields, QObject* parent)
    : GridRowSource(parent), m_fields(std::move(fields))
{}

void MemoryRowSource::setRows(std::vector<std::vector<QVariant>> rows)
{
    m_rows = std::move(rows);
    // Rows are padded or cut to the field count so value() can index any field; missing cells are
    // invalid QVariants and so read as null.
    for (auto& r : m_rows)
        r.resize(m_fields.size());
    // A new set of rows always makes the first row current, or -1 when there are none.
    m_current = m_rows.empty() ? -1 : 0;
    if (!m_suspend) {
        emit rowsReset();
        emit currentRowChanged(m_current);
    }
}

void MemoryRowSource::appendRow(std::vector<QVariant> row)
{
    row.resize(m_fields.size());
    m_rows.push_back(std::move(row));
    // The appended row becomes current. A full rowsReset is emitted, not rowInserted.
    m_current = int(m_rows.size()) - 1;
    if (!m_suspend) {
        emit rowsReset();
        emit currentRowChanged(m_current);
    }
}

void MemoryRowSource::clear()
{
    setRows({});
}

int MemoryRowSource::rowCount() const
{
    return int(m_rows.size());
}
int MemoryRowSource::fieldCount() const
{
    return int(m_fields.size());
}
QString MemoryRowSource::fieldName(int field) const
{
    return m_fields[size_t(field)].name;
}
FieldKind MemoryRowSource::fieldKind(int field) const
{
    return m_fields[size_t(field)].kind;
}
bool MemoryRowSource::fieldVisible(int field) const
{
    return m_fields[size_t(field)].visible;
}

QString MemoryRowSource::fieldDisplayLabel(int field) const
{
    const Field& f = m_fields[size_t(field)];
    return f.displayLabel.isEmpty() ? f.name : f.displayLabel;
}

QString MemoryRowSource::fieldDisplayFormat(int field) const
{
    return m_fields[size_t(field)].displayFormat;
}

QVariant MemoryRowSource::value(int row, int field) const
{
    // Counts every call, out-of-range ones included.
    ++valueReads;
    if (row < 0 || row >= int(m_rows.size()) || field < 0 || field >= int(m_fields.size()))
        return {};
    return m_rows[size_t(row)][size_t(field)];
}

bool MemoryRowSource::setValue(int row, int field, const QVariant& value)
{
    // Refused when the source is not editable or the indices are out of range. While suspended, no
    // rowChanged is sent; the reset on the last resume covers it.
    if (!m_editable || row < 0 || row >= int(m_rows.size()) || field < 0 || field >= int(m_fields.size()))
        return false;
    m_rows[size_t(row)][size_t(field)] = value;
    if (!m_suspend)
        emit rowChanged(row);
    return true;
}

bool MemoryRowSource::canEdit() const
{
    return m_editable;
}

int MemoryRowSource::currentRow() const
{
    return m_current;
}

void MemoryRowSource::setCurrentRow(int row)
{
    // -1 is accepted to clear the current row. Setting the row that is already current does
    // nothing and emits nothing.
    if (row < -1 || row >= int(m_rows.size()) || row == m_current)
        return;
    m_current = row;
    if (!m_suspend)
        emit currentRowChanged(row);
}

bool MemoryRowSource::updatesSuspended() const
{
    return m_suspend > 0;
}

void MemoryRowSource::refresh()
{
    if (!m_suspend)
        emit rowsReset();
}

void MemoryRowSource::suspendUpdates()
{
    // The counter nests: only the first suspend emits, and two suspends need two resumes.
    if (m_suspend++ == 0)
        emit updatesSuspendedChanged(true);
}

void MemoryRowSource::resumeUpdates()
{
    // An unmatched resume is ignored, so the counter never drops below zero.
    if (m_suspend == 0)
        return;
    // Only the last resume emits, sending one reset and the current row so views reload everything
    // changed meanwhile at once.
    if (--m_suspend == 0) {
        emit updatesSuspendedChanged(false);
        emit rowsReset();
        emit currentRowChanged(m_current);
    }
}

} // namespace Platform
