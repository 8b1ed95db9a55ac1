/*
 * Adapts a TableStore dataset to the grid's row-source interface. Grid rows map to stored rows
 * around the dataset's unposted insert record, which takes its own grid row at the dataset's
 * insertRow. Reads of counts, cells and rows catch the dataset's exceptions, note them in counters
 * and return empty or partial results, so the view keeps drawing. Whole-column reads reach the
 * dataset in one statement or, for columns the dataset keeps in memory, go through SnapshotOfKept
 * straight into FieldSnapshot arrays; afterwards the edited row and the unposted row are
 * overwritten from the edit buffer. onChanged turns the dataset's change notices into the row
 * source's signals, tracking an insert under way in m_wasInserting and m_insertRow.
 */
#include "platform/grid/DataSetRowSource.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Table.h"

#include "platform/core/Messages.h"

#include <QDateTime>

namespace Platform {

using TableStore::DataSet;
using TableStore::FieldType;

namespace {
// The grid row of a dataset row while the unposted record shows at `inserting` (-1: none).
int gridRowOf(int stored, int inserting)
{
    // Stored rows at or after the unposted row move down one. With inserting 3, stored row 2 stays
    // 2 and stored row 3 becomes grid row 4, which leaves grid row 3 to the unposted record.
    return inserting >= 0 && stored >= inserting ? stored + 1 : stored;
}
} // namespace

DataSetRowSource::DataSetRowSource(DataSet* dataSet, QObject* parent) : GridRowSource(parent)
{
    // Goes through setDataSet, so the connections, the insert tracking and the first rowsReset and
    // currentRowChanged signals are set up as for any later change of dataset.
    setDataSet(dataSet);
}

DataSetRowSource::~DataSetRowSource()
{
    // Turns off the dataset's dropping of untouched inserts when this source had turned it on.
    if (m_dataSet && m_dropsUntouchedNewRows)
        m_dataSet->setDropsUntouchedInserts(false);
}

void DataSetRowSource::setDataSet(DataSet* dataSet)
{
    if (m_dataSet) {
        // Drops every connection from the old dataset to this source before the new one is
        // connected, so its change notices no longer reach onChanged.
        disconnect(m_dataSet, nullptr, this, nullptr);
        // The drop setting follows the source: it is turned off on the dataset given up and turned
        // on, below, on the one taken.
        if (m_dropsUntouchedNewRows)
            m_dataSet->setDropsUntouchedInserts(false);
    }
    m_dataSet = dataSet;
    if (m_dataSet) {
        if (m_dropsUntouchedNewRows)
            m_dataSet->setDropsUntouchedInserts(true);
        connect(m_dataSet, &DataSet::changed, this,
                [this](DataSet::Change what, int row) { onChanged(int(what), row); });
        // A destroyed dataset makes the grid re-read its rows at once.
        connect(m_dataSet, &QObject::destroyed, this, [this] { emit rowsReset(); });
        // Seeds the insert tracking that onChanged compares against, so a dataset that is already
        // inserting is not later taken for a new insert.
        m_wasInserting = m_dataSet->state() == DataSet::State::Insert;
        m_insertRow = insertRow();
    }
    // Sent even for a null dataset, so the grid empties itself.
    emit rowsReset();
    emit currentRowChanged(currentRow());
}

DataSet* DataSetRowSource::dataSet() const
{
    return m_dataSet;
}

int DataSetRowSource::insertRow() const
{
    // -1 when no unposted record shows, and also when there is no dataset.
    return m_dataSet ? m_dataSet->insertRow() : -1;
}

int DataSetRowSource::storedRow(int row) const
{
    // The inverse of gridRowOf. With the unposted record at grid row 3, rows 0 to 2 map to
    // themselves, row 3 maps to -1 (the edit buffer, not a stored row) and row 5 maps to stored
    // row 4.
    const int ins = insertRow();
    if (ins < 0 || row < ins)
        return row;
    return row == ins ? -1 : row - 1;
}

int DataSetRowSource::gridRow(int stored) const
{
    return gridRowOf(stored, insertRow());
}

int DataSetRowSource::rowCount() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return 0;
    // The unposted record counts as one row more than the stored records.
    const int unposted = insertRow() >= 0 ? 1 : 0;
    try {
        // A table reads its rows when first asked for them, which can fail here, inside the view.
        return m_dataSet->recordCount() + unposted;
    } catch (...) {
        // A failed read is counted and the grid sees only the unposted row, if there is one, so it
        // keeps drawing.
        m_rowReads.note();
        return unposted;
    }
}

int DataSetRowSource::fieldCount() const
{
    return m_dataSet && m_dataSet->isActive() ? m_dataSet->fieldCount() : 0;
}

QString DataSetRowSource::fieldName(int field) const
{
    // Precondition: a dataset is set and field lies below fieldCount(). fieldKind, fieldVisible,
    // fieldDisplayLabel and fieldDisplayFormat have the same precondition.
    return m_dataSet->field(field).fieldName();
}

FieldKind DataSetRowSource::fieldKind(int field) const
{
    // Maps the store's field types onto the grid's kinds. BCD reads as Float, Money as Currency,
    // and any type not listed here as Other.
    switch (m_dataSet->field(field).type()) {
    case FieldType::Number:
    case FieldType::BCD:
        return FieldKind::Float;
    case FieldType::Money:
        return FieldKind::Currency;
    case FieldType::Short:
    case FieldType::LongInteger:
        return FieldKind::Integer;
    case FieldType::AutoIncrement:
        return FieldKind::AutoInc;
    case FieldType::Date:
        return FieldKind::Date;
    case FieldType::Time:
        return FieldKind::Time;
    case FieldType::TimeStamp:
        return FieldKind::DateTime;
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return FieldKind::Memo;
    case FieldType::Logical:
        return FieldKind::Boolean;
    case FieldType::Alpha:
        return FieldKind::Text;
    default:
        return FieldKind::Other;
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
        // The unposted record has no stored row, so its value comes from the field's current
        // buffer.
        if (stored < 0)
            return m_dataSet->field(field).value();
        return m_dataSet->valueAt(stored, field);
    } catch (...) {
        // A failed read is counted and the cell shows empty.
        m_cellReads.note();
        return {};
    }
}

void DataSetRowSource::readRow(int row) const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    try {
        const int stored = storedRow(row);
        // Nothing is read for the unposted record, since it has no stored row.
        if (stored >= 0)
            m_dataSet->readRowAt(stored);
    } catch (...) {
        m_cellReads.note();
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
    } catch (...) {
        m_cellReads.note();
        return {};
    }
}

bool DataSetRowSource::setValue(int row, int field, const QVariant& value)
{
    if (!canEdit())
        return false;
    try {
        const int stored = storedRow(row);
        // Moves the dataset to the stored row before editing, unless it is already there. For the
        // unposted record the dataset stays where it is.
        if (stored >= 0 && stored != m_dataSet->recNo())
            m_dataSet->setRecNo(stored);
        // Puts the dataset into edit only when it is not yet editing, so a second cell of the same
        // record stays in the same edit.
        if (!m_dataSet->isEditing())
            m_dataSet->edit();
        TableStore::Field& f = m_dataSet->field(field);
        // Typed text is taken whole by the field's type or refused in words naming the field.
        if (value.typeId() == QMetaType::QString) {
            QString refusal;
            if (!f.setTypedText(value.toString(), &refusal)) {
                messages().showError(refusal);
                return false;
            }
            return true;
        }
        // A value of any other type is handed to the field as it is.
        f.setValue(value);
        return true;
    } catch (...) {
        // The dataset's own rules report what they refuse; the cell keeps its value.
        Platform::loggedQuietly("DataSetRowSource::setValue", "the cell keeps its value");
        return false;
    }
}

bool DataSetRowSource::canEdit() const
{
    // setValue and appendRow both require an active dataset that is not read-only.
    return m_dataSet && m_dataSet->isActive() && !m_dataSet->isReadOnly();
}

bool DataSetRowSource::appendRow()
{
    if (!canEdit())
        return false;
    try {
        // Success is judged by the dataset being in Insert state afterwards, not by the call
        // returning.
        m_dataSet->append();
        return m_dataSet->state() == DataSet::State::Insert;
    } catch (...) {
        // The record left (posted) or the new one refused: the rules said why.
        Platform::loggedQuietly("DataSetRowSource::appendRow", "the grid stays on its row");
        return false;
    }
}

void DataSetRowSource::setDropsUntouchedNewRows(bool on)
{
    // The dataset is told only on a real change. With no dataset the flag is only kept, and
    // setDataSet applies it later.
    if (m_dataSet && on != m_dropsUntouchedNewRows)
        m_dataSet->setDropsUntouchedInserts(on);
    m_dropsUntouchedNewRows = on;
}

int DataSetRowSource::currentRow() const
{
    if (!m_dataSet || !m_dataSet->isActive())
        return -1;
    const int ins = insertRow();
    // While an unposted record shows, it is the current row, whatever recNo holds.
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
    // The unposted row has no stored row to move to.
    if (stored < 0)
        return;
    try {
        m_dataSet->setRecNo(stored);
    } catch (...) {
        // A refused post keeps the record; the grid follows the dataset back.
        Platform::loggedQuietly("DataSetRowSource::setCurrentRow", "the grid stays on the dataset's record");
        // The grid is told the dataset's actual row, so its current row goes back to where the
        // dataset stayed.
        emit currentRowChanged(currentRow());
    }
}

bool DataSetRowSource::updatesSuspended() const
{
    // The grid holds back its updates while the dataset's controls are disabled.
    return m_dataSet && m_dataSet->controlsDisabled();
}

void DataSetRowSource::refresh()
{
    if (!m_dataSet || !m_dataSet->isActive()) {
        // Without an active dataset no Reset notice will come, so the grid is reset here.
        emit rowsReset();
        return;
    }
    try {
        m_dataSet->refresh(); // sends a Reset itself
    } catch (...) {
        Platform::loggedQuietly("DataSetRowSource::refresh", "the grid reads the rows as they are");
        // On failure the grid still resets and reads whatever the dataset holds.
        emit rowsReset();
    }
}

void DataSetRowSource::fetchDisplayTexts(int field, std::vector<QString>& out) const
{
    // A missing dataset and out-of-range fields fall back to the base class's texts.
    if (!m_dataSet || field < 0 || field >= fieldCount()) {
        GridRowSource::fetchDisplayTexts(field, out);
        return;
    }
    std::vector<std::vector<QVariant>> values;
    // Values come from fetchValues, so the edit buffer and the unposted row are included; each
    // value is then formatted by the field.
    fetchValues({field}, values);
    out.assign(values[0].size(), QString());
    for (size_t r = 0; r < out.size(); ++r)
        out[r] = displayTextOf(field, values[0][r]);
}

QString DataSetRowSource::displayTextOf(int field, const QVariant& value) const
{
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return {};
    return m_dataSet->field(field).formatValue(value);
}

void DataSetRowSource::fetchValues(const std::vector<int>& fields, std::vector<std::vector<QVariant>>& out) const
{
    try {
        // n counts the unposted row, and every column of out ends with n values.
        const int n = rowCount();
        out.assign(fields.size(), {});
        if (n == 0)
            return;
        std::vector<int> stored; // the data fields, read at once
        std::vector<size_t> targets;
        for (size_t i = 0; i < fields.size(); ++i)
            if (readsAtOnce(fields[i])) {
                stored.push_back(fields[i]);
                targets.push_back(i);
            }
        std::vector<char> filled(fields.size(), 0);
        if (!stored.empty()) {
            // One statement for every stored field over the dataset's own rows: a detail
            // grid reads its few rows, not the whole table.
            // The values are handed over, not copied: a column of the whole herd is a
            // million of them for a printout.
            std::vector<std::vector<QVariant>> values = m_dataSet->columnValues(stored);
            const int count = m_dataSet->recordCount();
            // With no unposted row and matching counts, grid rows equal stored rows, so a column
            // is moved over whole.
            const bool sameRows = insertRow() < 0 && count == n;
            for (size_t k = 0; k < targets.size(); ++k) {
                // A column whose length differs from recordCount is left unfilled and is read
                // value by value below.
                if (int(values[k].size()) != count)
                    continue;
                std::vector<QVariant>& column = out[targets[k]];
                if (sameRows) {
                    column = std::move(values[k]);
                } else {
                    column.resize(size_t(n));
                    for (int s = 0; s < count; ++s)
                        column[size_t(gridRow(s))] = std::move(values[k][size_t(s)]);
                }
                filled[targets[k]] = 1;
            }
        }
        // Columns that were never filled, including those of negative fields, are sized to n here.
        for (std::vector<QVariant>& column : out)
            column.resize(size_t(n));
        // The record being edited or inserted shows its edit buffer, not the store.
        const int current = m_dataSet->isEditing() ? currentRow() : -1;
        for (size_t i = 0; i < fields.size(); ++i) {
            if (fields[i] < 0)
                continue;
            // Unfilled columns are read through value(), which covers the unposted row and catches
            // failures cell by cell.
            if (!filled[i]) {
                for (int r = 0; r < n; ++r)
                    out[i][size_t(r)] = value(r, fields[i]);
            } else if (current >= 0 && current < n) {
                // In a filled column only the current row is overwritten, because its stored value
                // may differ from the edit buffer.
                out[i][size_t(current)] = value(current, fields[i]);
            }
        }
    } catch (...) {
        m_columnReads.note();
        // On any failure the base class's own reading of the columns is used instead.
        GridRowSource::fetchValues(fields, out);
    }
}

void DataSetRowSource::noteBinaryRead(int field) const
{
    // Grows the per-field flags on demand. Nothing in this file clears a flag once it is set.
    if (field >= int(m_binaryRead.size()))
        m_binaryRead.resize(size_t(field) + 1, 0);
    m_binaryRead[size_t(field)] = 1;
}

bool DataSetRowSource::displaysSnapshotText(int field) const
{
    // Snapshots of such a field come from one reading, which notes binary values; the field
    // formats every other value as its plain text, as the snapshot holds it.
    if (!readsAtOnce(field) || (field < int(m_binaryRead.size()) && m_binaryRead[size_t(field)]))
        return false;
    // Only Alpha and memo fields qualify, because their snapshot texts are the values themselves.
    switch (m_dataSet->field(field).type()) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        return true;
    default:
        return false;
    }
}

bool DataSetRowSource::readsAtOnce(int field) const
{
    // Calculated fields, out-of-range fields and an inactive or missing dataset always go value by
    // value.
    if (!m_dataSet || !m_dataSet->isActive() || field < 0 || field >= m_dataSet->fieldCount()
        || m_dataSet->field(field).kind() == TableStore::Field::Kind::Calculated)
        return false;
    // Tables in every state; queries read a whole column themselves while they browse.
    return qobject_cast<TableStore::Table*>(m_dataSet.data())
           || m_dataSet->state() == TableStore::DataSet::State::Browse;
}

int DataSetRowSource::fieldTextSize(int field) const
{
    if (!m_dataSet || field < 0 || field >= m_dataSet->fieldCount())
        return 0;
    const TableStore::Field& f = m_dataSet->field(field);
    // Only Alpha fields report a text size; every other type gives 0.
    return f.type() == FieldType::Alpha ? f.size() : 0;
}

QString DataSetRowSource::fieldDisplayFormat(int field) const
{
    const TableStore::Field& f = m_dataSet->field(field);
    const QString& mask = f.displayFormat();
    switch (f.type()) {
    case FieldType::Money:
        // Money without a display format gets a default currency mask. Time always gets its fixed
        // mask and ignores the field's own.
        return mask.isEmpty() ? QStringLiteral("$#,##0.00") : mask;
    case FieldType::Time:
        return QStringLiteral("h:nn:ss am/pm");
    case FieldType::TimeStamp:
        // TimeStamp joins the field's date mask, or a default one, with the time mask.
        return (mask.isEmpty() ? QStringLiteral("m/d/yyyy") : mask) + QStringLiteral(" h:nn:ss am/pm");
    default:
        return mask;
    }
}

namespace {
// A value into a snapshot's row; a row written again takes the later value.
void putInSnapshot(FieldSnapshot& out, bool textual, size_t r, const QVariant& v)
{
    // A text is taken as it is, and a date's day straight from it: QVariant::toString and
    // numberOf go through the type system's conversion, for every row of a herd.
    const int type = v.typeId();
    // text points into the variant's own string when it holds one, and is null otherwise.
    const QString* text = type == QMetaType::QString ? static_cast<const QString*>(v.constData()) : nullptr;
    // Fast path for a non-empty text going into a textual snapshot.
    if (textual && text && !text->isEmpty()) {
        out.nulls[r] = 0;
        out.texts[r] = *text;
        return;
    }
    // Dates in a Date snapshot are stored as their Julian day number, so they sort and compare as
    // numbers.
    if (!textual && type == QMetaType::QDate && out.kind == FieldKind::Date) {
        if (const QDate& date = *static_cast<const QDate*>(v.constData()); date.isValid()) {
            out.nulls[r] = 0;
            out.numbers[r] = double(date.toJulianDay());
            return;
        }
    }
    // Invalid, null and empty-string values all count as null. A textual row also drops any text
    // written to it earlier.
    if (!v.isValid() || v.isNull() || (text && text->isEmpty())) {
        out.nulls[r] = 1;
        if (textual)
            out.texts[r] = QString();
    } else if (textual) {
        out.nulls[r] = 0;
        out.texts[r] = text ? *text : v.toString();
    } else {
        bool ok = false;
        // A value that numberOf cannot convert is marked null.
        out.numbers[r] = numberOf(v, out.kind, &ok);
        out.nulls[r] = ok ? 0 : 1;
    }
}

// A kept column's values straight into a snapshot: a value the column repeats (a pasture's
// name over its animals) converted once and shared by its rows, with no QVariant for a text
// or a number. Every other value goes through putInSnapshot as one read value by value.
class SnapshotOfKept final : public TableStore::KeptValueReader {
public:
    SnapshotOfKept(FieldSnapshot& out, FieldType type, bool textual, int inserting)
        : out_(out), type_(type), textual_(textual), inserting_(inserting)
    {
        // scratch_ takes the output's kind, so putInSnapshot converts its one row as it would a
        // row of the real snapshot.
        scratch_.kind = out.kind;
    }
    void convert(int slot, const TableStore::SortValue& value) override
    {
        // Slots may arrive in any order; the table grows to the largest slot seen.
        if (size_t(slot) >= slots_.size())
            slots_.resize(size_t(slot) + 1);
        slots_[size_t(slot)] = entryOf(value);
    }
    void take(const std::vector<int>& slotOf) override
    {
        // The snapshot's arrays taken once: writes through them would otherwise make the
        // compiler read the vectors again at every row.
        const size_t n = out_.nulls.size();
        unsigned char* nulls = out_.nulls.data();
        QString* texts = textual_ ? out_.texts.data() : nullptr;
        double* numbers = textual_ ? nullptr : out_.numbers.data();
        const Entry* entries = slots_.data();
        bool binary = false;
        // slotOf gives, for each stored row, the slot of its value. Rows with a negative slot or
        // past the snapshot's size keep what they had, which is null as fetchColumns sets them up.
        for (size_t stored = 0; stored < slotOf.size(); ++stored) {
            const int slot = slotOf[stored];
            // Stored rows move around the unposted row just as gridRowOf moves them everywhere
            // else.
            const size_t r = size_t(gridRowOf(int(stored), inserting_));
            if (slot < 0 || r >= n)
                continue;
            const Entry& e = entries[slot];
            nulls[r] = e.null;
            if (texts)
                texts[r] = e.text;
            else
                numbers[r] = e.number;
            binary = binary || e.binary;
        }
        // Accumulates over calls, so one binary value in any take marks the field.
        binaryRead_ = binaryRead_ || binary;
    }
    bool binaryRead() const { return binaryRead_; }

private:
    struct Entry {
        QString text;
        double number = 0;
        unsigned char null = 1;
        bool binary = false;
    };
    // Texts and numbers that the kind can hold are taken from the sort value directly. Anything
    // else is typed through KeptValueReader::typed and converted by putInSnapshot on the one-row
    // scratch.
    Entry entryOf(const TableStore::SortValue& v)
    {
        using TableStore::SortValue;
        Entry e;
        const FieldKind kind = out_.kind;
        const bool integral = kind == FieldKind::Integer || kind == FieldKind::AutoInc;
        const bool real = kind == FieldKind::Float || kind == FieldKind::Currency;
        // A null sort value gives a null entry.
        if (v.cls == SortValue::Null)
            return e;
        if (v.cls == SortValue::Text && textual_) {
            // An empty text stays null, as an empty string does in putInSnapshot.
            if (v.size > 0) {
                e.text = QString::fromUtf8(v.bytes, v.size);
                e.null = 0;
            }
            return e;
        }
        // Integers suit integral and real kinds, reals only real kinds. For example, integer 7 in
        // a Currency column becomes 7.0.
        if ((v.cls == SortValue::Integer && (integral || real)) || (v.cls == SortValue::Real && real)) {
            e.number = v.cls == SortValue::Integer ? double(v.integer) : v.real;
            e.null = 0;
            return e;
        }
        const QVariant typed = KeptValueReader::typed(type_, v);
        // A byte array in a textual column is flagged, so displaysSnapshotText stops using the
        // snapshot's text for that field.
        e.binary = textual_ && typed.typeId() == QMetaType::QByteArray;
        scratch_.nulls.assign(1, 1);
        scratch_.texts.assign(textual_ ? 1 : 0, QString());
        scratch_.numbers.assign(textual_ ? 0 : 1, 0.0);
        putInSnapshot(scratch_, textual_, 0, typed);
        e.null = scratch_.nulls[0];
        if (textual_)
            e.text = std::move(scratch_.texts[0]);
        else
            e.number = scratch_.numbers[0];
        return e;
    }

    FieldSnapshot& out_;
    FieldSnapshot scratch_; // one row, filled as a snapshot's row is
    FieldType type_;
    bool textual_;
    int inserting_;
    std::vector<Entry> slots_;
    bool binaryRead_ = false;
};
} // namespace

void DataSetRowSource::fetchColumn(int field, FieldSnapshot& out) const
{
    // Fields that are not read at once use the base class. The others go through fetchColumns as a
    // single field.
    if (!readsAtOnce(field)) {
        GridRowSource::fetchColumn(field, out);
        return;
    }
    std::vector<FieldSnapshot> one;
    fetchColumns({field}, one);
    out = std::move(one.front());
}

void DataSetRowSource::fetchColumns(const std::vector<int>& fields, std::vector<FieldSnapshot>& out) const
{
    // Every output starts empty. Fields that are not read at once are filled by the base class
    // inside this loop.
    out.assign(fields.size(), FieldSnapshot());
    std::vector<int> together;
    std::vector<size_t> targets;
    for (size_t i = 0; i < fields.size(); ++i)
        if (readsAtOnce(fields[i])) {
            together.push_back(fields[i]);
            targets.push_back(i);
        } else {
            GridRowSource::fetchColumn(fields[i], out[i]);
        }
    if (together.empty())
        return;
    try {
        // Straight from the dataset's reading into the snapshots: no column of values kept
        // in between.
        const size_t n = size_t(rowCount());
        std::vector<char> textual(together.size());
        for (size_t k = 0; k < together.size(); ++k) {
            FieldSnapshot& s = out[targets[k]];
            s.kind = fieldKind(together[k]);
            // Ordered kinds and Boolean hold numbers; every other kind holds text.
            textual[k] = !(isOrderedKind(s.kind) || s.kind == FieldKind::Boolean);
            // Every row starts null, so rows that no read reaches stay null.
            s.nulls.assign(n, 1);
            s.texts.assign(textual[k] ? n : 0, QString());
            s.numbers.assign(textual[k] ? 0 : n, 0.0);
        }
        // Notes binary values before storing them, for displaysSnapshotText.
        auto put = [&](size_t k, size_t r, const QVariant& v) {
            if (textual[k] && v.typeId() == QMetaType::QByteArray)
                noteBinaryRead(together[k]);
            putInSnapshot(out[targets[k]], textual[k], r, v);
        };
        // The unposted record's row asked for once, not for every value.
        const int inserting = insertRow();
        // Columns kept in memory go straight into their snapshots; the rest in one reading.
        std::vector<int> read;
        std::vector<size_t> readAt;
        for (size_t k = 0; k < together.size(); ++k) {
            SnapshotOfKept kept(out[targets[k]], m_dataSet->field(together[k]).type(), textual[k], inserting);
            // When readKeptValues returns false, the field is queued for the shared readColumns
            // pass.
            if (!m_dataSet->readKeptValues(together[k], kept)) {
                read.push_back(together[k]);
                readAt.push_back(k);
            } else if (kept.binaryRead()) {
                noteBinaryRead(together[k]);
            }
        }
        if (!read.empty())
            m_dataSet->readColumns(read, [&](int stored, size_t j, const QVariant& v) {
                const int r = gridRowOf(stored, inserting);
                if (r >= 0 && size_t(r) < n)
                    put(readAt[j], size_t(r), v);
            });
        // The record being edited or inserted shows its edit buffer, not the store.
        const int current = m_dataSet->isEditing() ? currentRow() : -1;
        const int inserted = insertRow();
        // After the reads, the edited row and the unposted row take their buffered values over
        // what the store gave. When both are the same row, it is written twice with the same
        // value.
        for (size_t k = 0; k < together.size(); ++k)
            for (const int r : {current, inserted})
                if (r >= 0 && size_t(r) < n)
                    put(k, size_t(r), value(r, together[k]));
    } catch (...) {
        m_columnReads.note();
        // On failure every read-at-once field is rebuilt by the base class.
        for (size_t i : targets)
            GridRowSource::fetchColumn(fields[i], out[i]);
    }
}

void DataSetRowSource::onChanged(int what, int row)
{
    switch (DataSet::Change(what)) {
    case DataSet::Change::Reset:
        // A reset re-reads the insert state before the grid is told.
        m_wasInserting = m_dataSet && m_dataSet->state() == DataSet::State::Insert;
        m_insertRow = insertRow();
        emit rowsReset();
        emit currentRowChanged(currentRow());
        break;
    case DataSet::Change::RecordMoved:
        // The dataset reports stored rows, and gridRow moves them past the unposted row.
        emit currentRowChanged(gridRow(row));
        break;
    case DataSet::Change::RowData:
        emit rowChanged(gridRow(row));
        break;
    case DataSet::Change::StateChanged: {
        const bool inserting = m_dataSet && m_dataSet->state() == DataSet::State::Insert;
        // Entering Insert adds just the unposted row, with no full reset.
        if (inserting && !m_wasInserting) {
            // The unposted record came: one row more.
            m_wasInserting = true;
            m_insertRow = insertRow();
            emit rowInserted(m_insertRow);
            emit currentRowChanged(currentRow());
        } else if (inserting != m_wasInserting) {
            // Leaving Insert through a state change resets both the tracking and the grid.
            m_wasInserting = inserting;
            m_insertRow = insertRow();
            emit rowsReset();
            emit currentRowChanged(currentRow());
        } else {
            // Any other state change redraws only the current row.
            emit rowChanged(currentRow());
        }
        break;
    }
    case DataSet::Change::FieldValue:
        // A field value changed in the buffer, which belongs to the current row.
        emit rowChanged(currentRow());
        break;
    case DataSet::Change::RowInserted:
        // A posted new record: the unposted one shown goes to the row it is stored at.
        if (m_wasInserting && m_insertRow >= 0)
            emit rowMoved(m_insertRow, row);
        else
            emit rowInserted(row);
        // The insert is over either way, so the tracking is cleared before the current row is
        // reported.
        m_wasInserting = false;
        m_insertRow = -1;
        emit currentRowChanged(currentRow());
        break;
    }
}

} // namespace Platform
