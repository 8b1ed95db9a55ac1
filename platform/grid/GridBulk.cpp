/*
 * Reads grid columns for an export or printout in one request to the row source and turns their
 * values into display text cheaply. readColumnsInBulk fills each BulkColumn with its model, kind,
 * format mask and the values of every source row from a single fetchValues call. text formats one
 * row's value, while textsByRow formats each distinct value once and maps every row to that text.
 * BulkProgress shows a hundred-step progress bar for long runs and closes it when it is destroyed.
 */
#include "platform/grid/GridBulk.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridModel.h"

#include "platform/core/Progress.h"

#include <QDate>
#include <QHash>

#include <bit>
#include <unordered_map>

namespace Platform {

QString BulkColumn::text(int sourceRow) const
{
    // A column with no values (no field, or no source) gives empty text. A column with its own
    // display format formats the value itself; otherwise the source formats it the way its field
    // shows it.
    if (values.empty() || !m_model || !m_model->source())
        return {};
    const QVariant& v = values[size_t(sourceRow)];
    if (m_ownFormat)
        return formatValue(v, kind, column->displayFormat());
    return m_model->source()->displayTextOf(column->field(), v);
}

std::vector<int> BulkColumn::textsByRow(std::vector<QString>& texts) const
{
    texts.clear();
    std::vector<int> byRow;
    if (values.empty() || !m_model || !m_model->source())
        return byRow;
    byRow.resize(values.size());
    // A value is known by its type and its bits (numbers, flags, days); a text by itself.
    // Values of any other type are formatted row by row.
    struct Key {
        int type;
        quint64 bits;
        bool operator==(const Key& o) const { return type == o.type && bits == o.bits; }
    };
    struct KeyHash {
        size_t operator()(const Key& k) const { return std::hash<quint64>()(k.bits ^ (quint64(k.type) << 56)); }
    };
    std::unordered_map<Key, int, KeyHash> byValue;
    QHash<QString, int> byText;
    auto add = [&](int sourceRow) {
        texts.push_back(text(sourceRow));
        return int(texts.size()) - 1;
    };
    // The store reads a text that repeats the row before it into the same block, so a
    // column's runs of one value (a sex, a pasture) are known by that alone.
    const QString* lastText = nullptr;
    // Type -1 matches no real key, so the first row starts a fresh lookup, and so does any keyed
    // value that follows a text or an unkeyed type. Example: 5, 5, a text, the same shared text,
    // then 7.5 gives three texts and byRow 0, 0, 1, 1, 2.
    Key lastKey{-1, 0};
    for (size_t r = 0; r < values.size(); ++r) {
        const QVariant& v = values[r];
        const int type = v.typeId();
        Key key{type, 0};
        switch (type) {
        // An invalid value keys as UnknownType with bits 0, so all such values share one formatted
        // text.
        case QMetaType::UnknownType:
            break;
        case QMetaType::Double:
            key.bits = std::bit_cast<quint64>(v.toDouble());
            break;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::Bool:
            key.bits = quint64(v.toLongLong());
            break;
        case QMetaType::QDate:
            key.bits = quint64(v.toDate().toJulianDay());
            break;
        case QMetaType::QString: {
            const QString* s = static_cast<const QString*>(v.constData());
            // The same data pointer and size mean the same shared string as the row before, so the
            // row reuses that row's index without hashing; any other string is looked up by its
            // content.
            if (lastText && lastText->constData() == s->constData() && lastText->size() == s->size()) {
                byRow[r] = byRow[r - 1];
            } else {
                auto it = byText.constFind(*s);
                if (it == byText.constEnd())
                    it = byText.insert(*s, add(int(r)));
                byRow[r] = *it;
            }
            lastText = s;
            lastKey.type = -1;
            continue;
        }
        default:
            byRow[r] = add(int(r));
            lastText = nullptr;
            lastKey.type = -1;
            continue;
        }
        lastText = nullptr;
        if (key == lastKey) {
            byRow[r] = byRow[r - 1];
            continue;
        }
        // try_emplace inserts a placeholder, and the value is formatted only the first time it is
        // seen.
        auto [it, added] = byValue.try_emplace(key, 0);
        if (added)
            it->second = add(int(r));
        byRow[r] = it->second;
        lastKey = key;
    }
    return byRow;
}

std::vector<BulkColumn> readColumnsInBulk(const GridModel& model, const std::vector<GridColumn*>& columns)
{
    std::vector<BulkColumn> result(columns.size());
    const GridRowSource* src = model.source();
    std::vector<int> fields;
    std::vector<size_t> targets;
    for (size_t i = 0; i < columns.size(); ++i) {
        BulkColumn& b = result[i];
        b.column = columns[i];
        b.m_model = &model;
        b.kind = model.columnKind(columns[i]);
        b.m_ownFormat = !columns[i]->displayFormat().isEmpty();
        if (!src || columns[i]->field() < 0)
            continue;
        b.mask = b.m_ownFormat ? columns[i]->displayFormat() : src->fieldDisplayFormat(columns[i]->field());
        fields.push_back(columns[i]->field());
        targets.push_back(i);
    }
    if (!src || fields.empty())
        return result;
    std::vector<std::vector<QVariant>> values;
    src->fetchValues(fields, values);
    for (size_t k = 0; k < targets.size() && k < values.size(); ++k)
        result[targets[k]].values = std::move(values[k]);
    return result;
}

BulkProgress::BulkProgress(const QString& message, qint64 rows) : m_rows(rows)
{
    // Below the threshold, or while another operation holds the progress window, nothing shows and
    // advance does nothing. A shown bar gets a hundred steps, one per percent.
    if (rows < progressRowThreshold || progressState().open)
        return;
    ShowProgressBar(message, 100);
    m_shown = true;
}

BulkProgress::~BulkProgress()
{
    if (m_shown)
        CloseProgressBar();
}

void BulkProgress::advance(qint64 done)
{
    if (!m_shown || m_rows <= 0)
        return;
    // Example: 5000 rows with 1250 done give 25, so the bar steps up to 25. It never moves back
    // and stops at 100.
    const int percent = int(std::min<qint64>(100, done * 100 / m_rows));
    while (m_percent < percent) {
        StepProgressBar();
        ++m_percent;
    }
}

} // namespace Platform
