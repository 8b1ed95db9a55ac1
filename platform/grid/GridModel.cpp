/*
 * Presents the rows of a GridRowSource as a Qt item model, either flat or grouped into a tree of
 * nodes by the grouping columns, with sorting, filtering, summaries and key look-ups. Field values
 * are read from the source into per-field snapshots on first need. relayout sorts every row into
 * m_sorted, filters that into m_order (view position to source row, with m_position as its
 * inverse) and splits m_order into group nodes whose leaves hold runs of data rows. Each index's
 * internal pointer is the node that holds its row, so group, data and footer rows are told apart
 * by their position within that node. Source changes either patch these caches for one row (a
 * changed, inserted or moved row in a flat grid) or mark the data stale for a full relayout.
 * beginUpdate/endUpdate and a suspended source hold relayouts until the hold ends.
 */
#include "platform/grid/GridModel.h"

#include "platform/grid/GridFormat.h"

#include <QBrush>
#include <QFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <numeric>

namespace Platform {

namespace {
// Joins the key texts of each grouping level in a node's pathKey, so a level-1 group's path is its
// parent's key, this separator, then its own key.
const QChar pathSeparator(0x1f);

// Turns a LIKE pattern into an anchored regular expression: % and * match any run, _ and ? match
// one character, and every other character is escaped. So AB% matches AB and ABC but not XAB,
// because the whole text must match.
QString likeToRegex(const QString& pattern)
{
    QString rx;
    for (QChar c : pattern) {
        if (c == u'%' || c == u'*')
            rx += QStringLiteral(".*");
        else if (c == u'_' || c == u'?')
            rx += u'.';
        else
            rx += QRegularExpression::escape(QString(c));
    }
    return QRegularExpression::anchoredPattern(rx);
}

// Texts copied from one another (a column's repeated values) share their characters: equal
// without comparing them.
bool sharesText(const QString& a, const QString& b)
{
    // The same data pointer and length prove equality in constant time. Different pointers prove
    // nothing, so when this is false, callers go on to compare the texts.
    return a.constData() == b.constData() && a.size() == b.size();
}

// The element at `from` goes to `to`, the ones between shifting by one towards `from`. Types
// Qt may move by their bytes (texts, numbers) shift in one memmove: a posted record moving
// across a whole herd moves every cached column by that many rows.
template <class T>
void moveElement(std::vector<T>& v, int from, int to)
{
    if (from == to)
        return;
    // Example: moving from 1 to 3 in [a,b,c,d,e] gives [a,c,d,b,e], and moving from 3 to 1 gives
    // [a,d,b,c,e]. Both branches give the same result. The relocatable branch copies the moving
    // element aside, shifts the block between in one memmove and drops the element into the gap,
    // without running any constructor or destructor.
    if constexpr (QTypeInfo<T>::isRelocatable) {
        alignas(T) unsigned char held[sizeof(T)];
        auto* bytes = reinterpret_cast<unsigned char*>(v.data());
        std::memcpy(held, bytes + size_t(from) * sizeof(T), sizeof(T));
        if (from < to)
            std::memmove(bytes + size_t(from) * sizeof(T), bytes + size_t(from + 1) * sizeof(T),
                         size_t(to - from) * sizeof(T));
        else
            std::memmove(bytes + size_t(to + 1) * sizeof(T), bytes + size_t(to) * sizeof(T),
                         size_t(from - to) * sizeof(T));
        std::memcpy(bytes + size_t(to) * sizeof(T), held, sizeof(T));
    } else if (from < to) {
        std::rotate(v.begin() + from, v.begin() + from + 1, v.begin() + to + 1);
    } else {
        std::rotate(v.begin() + to, v.begin() + from, v.begin() + from + 1);
    }
}

// A value put in at `at`, the ones after it shifting by one: in one memmove as above.
template <class T>
void insertElement(std::vector<T>& v, size_t at, T value)
{
    // Inserting costs one push_back plus one shift. For example, inserting x at 1 in [a,b,c] first
    // gives [a,b,c,x], then [a,x,b,c].
    v.push_back(std::move(value));
    moveElement(v, int(v.size()) - 1, int(at));
}

// Source row numbers after the row at `from` went to `to` (from -1: a new row came in at `to`
// and every row from there on is one further down). Without branches, so that a walk through
// every row of a herd is a few vector instructions per eight rows.
struct Renumbering {
    int from, to;
    int operator()(int r) const
    {
        if (from < 0)
            return r + int(r >= to);
        // Example of a move from 2 to 5: row 2 becomes 5, rows 3, 4 and 5 become 2, 3 and 4, and
        // all other rows stay. For an insert (from -1) at 3, rows 3 and up gain one and rows below
        // 3 keep their number.
        const int down = int(from < to && r > from && r <= to);
        const int up = int(to < from && r >= to && r < from);
        return r == from ? to : r - down + up;
    }
    void apply(std::vector<int>& rows) const
    {
        for (int& r : rows)
            r = (*this)(r);
    }
};
} // namespace

GridModel::GridModel(QObject* parent) : QAbstractItemModel(parent)
{
    // Holds the texts of up to 4096 source rows, because rowTexts inserts each row with QCache's
    // default cost of one.
    m_rowCache.setMaxCost(4096);
}

GridModel::~GridModel() = default;

void GridModel::setSource(GridRowSource* source)
{
    if (m_source == source)
        return;
    // The old source's signals are cut first, so none of them reach this model after the switch.
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    if (m_updateLock > 0 && !m_order.empty()) {
        // The rows laid out are the old source's until the held rebuild: none show meanwhile.
        beginResetModel();
        m_order.clear();
        m_position.clear();
        m_nodes.clear();
        m_leaves.clear();
        m_pathIndex.clear();
        m_root = Node();
        m_rowCache.clear();
        endResetModel();
    }
    m_source = source;
    if (m_source) {
        connect(m_source, &GridRowSource::rowsReset, this, &GridModel::onSourceReset);
        connect(m_source, &GridRowSource::rowChanged, this, &GridModel::onSourceRowChanged);
        connect(m_source, &GridRowSource::rowInserted, this, &GridModel::onSourceRowInserted);
        connect(m_source, &GridRowSource::rowMoved, this, &GridModel::onSourceRowMoved);
        connect(m_source, &GridRowSource::updatesSuspendedChanged, this, &GridModel::onSourceSuspended);
        connect(m_source, &QObject::destroyed, this, [this] { rebuild(); });
        // The suspension state is taken from the source, so later requestRebuild calls are held
        // while it stays suspended.
        m_sourceSuspended = m_source->updatesSuspended();
    }
    rebuild();
}

// The column's name falls back to its field name when none is given. Its field index is looked up
// here only when a source is set; otherwise it is resolved by resolveFields at the next relayout.
// Numeric kinds default to right alignment.
GridColumn* GridModel::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    const int index = int(m_columns.size());
    auto column = std::make_unique<GridColumn>(this, index, name.isEmpty() ? fieldName : name, fieldName);
    column->m_state.caption = caption;
    if (m_source)
        column->m_field = m_source->fieldIndex(fieldName);
    const FieldKind kind = column->m_field >= 0 ? m_source->fieldKind(column->m_field) : FieldKind::Text;
    if (isNumericKind(kind))
        column->m_state.alignment = Qt::AlignRight;
    GridColumn* raw = column.get();
    // A column more, the rows as they are: a reset would have the views lay every row out again
    // for each column a screen adds to a grid that shows rows.
    beginInsertColumns({}, index, index);
    m_columns.push_back(std::move(column));
    m_visualOrder.push_back(index);
    // Cached row texts are sized to the old column count, so they are dropped.
    m_rowCache.clear();
    endInsertColumns();
    emit columnsChanged();
    return raw;
}

// The sort and group lists hold pointers into m_columns, so they are emptied with it. The rebuild
// then lays the rows out with no keys.
void GridModel::removeAllColumns()
{
    beginResetModel();
    m_sortColumns.clear();
    m_groupColumns.clear();
    m_columns.clear();
    m_visualOrder.clear();
    m_rowCache.clear();
    endResetModel();
    rebuild();
    emit columnsChanged();
}

// Out-of-range indexes, negative ones included, give nullptr.
GridColumn* GridModel::column(int index) const
{
    return index >= 0 && index < int(m_columns.size()) ? m_columns[size_t(index)].get() : nullptr;
}

// Names are matched ignoring case. When several columns share a name, the first one wins;
// columnByField matches fields the same way.
GridColumn* GridModel::columnByName(const QString& name) const
{
    for (const auto& c : m_columns)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

GridColumn* GridModel::columnByField(const QString& fieldName) const
{
    for (const auto& c : m_columns)
        if (c->fieldName().compare(fieldName, Qt::CaseInsensitive) == 0)
            return c.get();
    return nullptr;
}

// Example with four columns: the order {2, 2, 7, 0} becomes {2, 0, 1, 3}. The repeated 2 and the
// unknown 7 are dropped, and columns 1 and 3 are appended in index order. columnsChanged fires
// only when the result differs from the current order.
void GridModel::setVisualOrder(const std::vector<int>& order)
{
    // Keep only known columns once each; append any the order forgot.
    std::vector<int> result;
    std::vector<char> seen(m_columns.size(), 0);
    for (int i : order) {
        if (i >= 0 && i < int(m_columns.size()) && !seen[size_t(i)]) {
            seen[size_t(i)] = 1;
            result.push_back(i);
        }
    }
    for (int i = 0; i < int(m_columns.size()); ++i)
        if (!seen[size_t(i)])
            result.push_back(i);
    if (result == m_visualOrder)
        return;
    m_visualOrder = result;
    emit columnsChanged();
}

// toVisual is a position in the order without the moved column. With order {0,1,2,3},
// moveColumn(0, 2) removes 0 to get {1,2,3}, then inserts it at 2 to give {1,2,0,3}. An unknown
// column does nothing, and positions past the end put the column last.
void GridModel::moveColumn(int logical, int toVisual)
{
    auto order = m_visualOrder;
    const auto it = std::find(order.begin(), order.end(), logical);
    if (it == order.end())
        return;
    order.erase(it);
    toVisual = std::clamp(toVisual, 0, int(order.size()));
    order.insert(order.begin() + toVisual, logical);
    setVisualOrder(order);
}

// Returns the columns in visual order that are visible and do not group the rows.
std::vector<GridColumn*> GridModel::shownColumns() const
{
    std::vector<GridColumn*> result;
    for (int i : m_visualOrder) {
        GridColumn* c = m_columns[size_t(i)].get();
        if (c->isVisible() && c->groupIndex() < 0)
            result.push_back(c);
    }
    return result;
}

// Updates nest: each beginUpdate needs one endUpdate, and relayouts requested meanwhile are held
// until the last one ends.
void GridModel::beginUpdate()
{
    ++m_updateLock;
}

void GridModel::endUpdate()
{
    // An unmatched endUpdate is ignored, so the count never goes negative.
    if (m_updateLock == 0)
        return;
    // Only the outermost endUpdate lays out, and only if something asked for a layout while
    // updates were held.
    if (--m_updateLock == 0 && m_rebuildPending)
        relayout();
}

// Other sort columns are cleared first, so column ends up as the only plain sort key. The loop
// walks a copy because setColumnSort erases from m_sortColumns while the loop runs. The update
// hold turns the separate changes into one relayout.
void GridModel::sortBy(GridColumn* column, SortOrder order)
{
    beginUpdate();
    for (GridColumn* c : std::vector<GridColumn*>(m_sortColumns))
        if (c != column)
            setColumnSort(c, SortOrder::None);
    setColumnSort(column, order);
    endUpdate();
}

void GridModel::clearSorting()
{
    beginUpdate();
    for (GridColumn* c : std::vector<GridColumn*>(m_sortColumns))
        setColumnSort(c, SortOrder::None);
    endUpdate();
}

// Each column leaves grouping with its sort order set to None by setColumnGroup(-1).
void GridModel::clearGrouping()
{
    beginUpdate();
    for (GridColumn* c : std::vector<GridColumn*>(m_groupColumns))
        setColumnGroup(c, -1);
    endUpdate();
}

// Folded texts depend on the case rule, so they are dropped. The sort order and the Like patterns
// are rebuilt under the new rule.
void GridModel::setCaseInsensitive(bool on)
{
    if (m_caseInsensitive == on)
        return;
    m_caseInsensitive = on;
    m_folded.clear();
    requestRebuild();
}

// Equal conditions change nothing, so setting the same filter again costs no relayout.
void GridModel::setFilter(std::vector<GridFilterCondition> conditions)
{
    if (m_filter == conditions)
        return;
    m_filter = std::move(conditions);
    requestRebuild();
    emit filterChanged();
}

void GridModel::setSummaryGroups(std::vector<GridSummaryGroup> groups)
{
    m_summaryGroups = std::move(groups);
    summariesChanged();
}

void GridModel::summariesChanged()
{
    // Footer rows appear or vanish with the items: cheapest to lay the rows out again.
    requestRebuild();
    emit summariesUpdated();
}

void GridModel::setShowRowFooter(bool on)
{
    if (m_showRowFooter == on)
        return;
    m_showRowFooter = on;
    requestRebuild();
}

// Row texts hold the preview text in their extra last slot, so cached ones are dropped. Without a
// source the field index stays -1 until resolveFields runs.
void GridModel::setPreviewFieldName(const QString& fieldName)
{
    m_previewField = fieldName;
    m_previewFieldIndex = m_source ? m_source->fieldIndex(fieldName) : -1;
    m_rowCache.clear();
}

// Appearance changes alter the shown texts (a display format, for example), so cached row texts
// go. Summary changes only need every node's cached totals dropped. Sort, group and field changes
// alter row order or grouping and need a relayout.
void GridModel::columnChanged(GridColumn* column, Change change)
{
    Q_UNUSED(column);
    switch (change) {
    case Change::Appearance:
        m_rowCache.clear();
        emit columnsChanged();
        break;
    case Change::Visibility:
        emit columnsChanged();
        break;
    case Change::Summary:
        for (auto& n : m_nodes)
            n->totals.clear();
        m_root.totals.clear();
        emit summariesUpdated();
        break;
    case Change::Sort:
    case Change::Group:
    case Change::Field:
        requestRebuild();
        break;
    }
}

// Grouped columns stay out of m_sortColumns and cannot become unsorted: None turns into Ascending
// for them. A plain column joins the end of the sort list (lowest priority) when it gets a
// direction, and leaves the list at None. Nothing is emitted when neither the direction nor the
// list changed.
void GridModel::setColumnSort(GridColumn* column, SortOrder order)
{
    if (!column)
        return;
    const bool grouped = std::find(m_groupColumns.begin(), m_groupColumns.end(), column) != m_groupColumns.end();
    if (grouped && order == SortOrder::None)
        order = SortOrder::Ascending; // a grouping column is always ordered
    bool changed = column->m_state.sortOrder != order;
    const auto it = std::find(m_sortColumns.begin(), m_sortColumns.end(), column);
    if (!grouped) {
        if (order == SortOrder::None && it != m_sortColumns.end()) {
            m_sortColumns.erase(it);
            changed = true;
        } else if (order != SortOrder::None && it == m_sortColumns.end()) {
            m_sortColumns.push_back(column);
            changed = true;
        }
    }
    if (!changed)
        return;
    column->m_state.sortOrder = order;
    emit sortingChanged();
    requestRebuild();
}

// A level of -1 removes the column from grouping and clears its sort; any other level inserts it
// there, clamped to one past the last level. Asking to move the last grouped column past the end
// does nothing: with groups {A, B}, setColumnGroup(B, 5) returns at once, while setColumnGroup(A,
// 5) gives {B, A}.
void GridModel::setColumnGroup(GridColumn* column, int level)
{
    if (!column)
        return;
    const auto it = std::find(m_groupColumns.begin(), m_groupColumns.end(), column);
    const int old = it == m_groupColumns.end() ? -1 : int(it - m_groupColumns.begin());
    if (old == level || (level >= int(m_groupColumns.size()) && old == int(m_groupColumns.size()) - 1 && old >= 0))
        return;
    if (it != m_groupColumns.end())
        m_groupColumns.erase(it);
    if (level >= 0) {
        level = std::min(level, int(m_groupColumns.size()));
        m_groupColumns.insert(m_groupColumns.begin() + level, column);
        // A grouped column is ordered as a group key, so it leaves the plain sort list. It keeps
        // its direction, or becomes ascending if it had none.
        const auto s = std::find(m_sortColumns.begin(), m_sortColumns.end(), column);
        if (s != m_sortColumns.end())
            m_sortColumns.erase(s);
        if (column->m_state.sortOrder == SortOrder::None)
            column->m_state.sortOrder = SortOrder::Ascending;
    } else {
        column->m_state.sortOrder = SortOrder::None;
    }
    emit groupingChanged();
    emit columnsChanged();
    requestRebuild();
}

// The layout is held while updates are locked or the source is suspended; endUpdate or the
// source's resume then lays out once.
void GridModel::requestRebuild()
{
    if (m_updateLock > 0 || m_sourceSuspended) {
        m_rebuildPending = true;
        return;
    }
    relayout();
}

// Marks the cached values stale, so the next relayout reads every field again.
void GridModel::onSourceReset()
{
    m_dataStale = true;
    requestRebuild();
}

void GridModel::onSourceRowChanged(int row)
{
    // While the source is suspended, nothing is patched row by row; the whole layout is rebuilt
    // from fresh data once it resumes.
    if (m_sourceSuspended) {
        m_rebuildPending = true;
        m_dataStale = true;
        return;
    }
    m_rowCache.remove(row);
    const int n = m_source ? m_source->rowCount() : 0;
    // The cached columns can be patched in place only if each has exactly one entry per current
    // source row. Otherwise they are all dropped and read again when next needed.
    bool sized = true;
    for (const auto& [field, snap] : m_snapshots)
        sized = sized && snap.size() == n;
    for (const auto& [field, texts] : m_filterTexts)
        sized = sized && int(texts.size()) == n;
    if (row < 0 || row >= n) {
        // No row of the source: nothing cached to bring up to date.
    } else if (sized) {
        // Keep the cached columns in step with the one row instead of re-reading them all.
        std::vector<std::pair<QString, QString>> oldKeys;
        // The old key texts are taken before the row is stored, so each key index can move the row
        // from its old key to its new one.
        for (auto it = m_keyIndex.begin(); it != m_keyIndex.end(); ++it)
            oldKeys.push_back({it.key(), keyTextOf(it.key(), row)});
        m_source->readRow(row);
        storeRowValues(row, false);
        for (const auto& [fieldName, oldKey] : oldKeys)
            updateKeyIndex(fieldName, row, oldKey);
    } else {
        m_snapshots.clear();
        m_folded.clear();
        m_filterTexts.clear();
        m_keyIndex.clear();
        m_sortedValid = false;
    }
    // Any total may include this row, so every cached total goes. The row keeps its place in the
    // view; if a sort key changed, storeRowValues has already marked the kept order invalid, so
    // the next relayout sorts again.
    for (auto& node : m_nodes)
        node->totals.clear();
    m_root.totals.clear();
    // Only a row shown in the view gets dataChanged, because a filtered-out row has no index.
    const QModelIndex first = indexOfSourceRow(row, 0);
    if (first.isValid())
        emit dataChanged(first, indexOfSourceRow(row, int(m_columns.size()) - 1));
    emit summariesUpdated();
}

// Returns a row's key text as the key indexes store it: empty for a null, the text for a text
// field, and a number written with 17 significant digits otherwise. Only cached snapshots are
// read, so an uncached field gives an empty text.
QString GridModel::keyTextOf(const QString& fieldName, int row) const
{
    const int field = m_source ? m_source->fieldIndex(fieldName) : -1;
    const auto it = m_snapshots.find(field);
    if (it == m_snapshots.end() || row < 0 || row >= it->second.size())
        return {};
    const FieldSnapshot& s = it->second;
    if (s.isNull(row))
        return {};
    return s.texts.empty() ? QString::number(s.numbers[size_t(row)], 'g', 17) : s.texts[size_t(row)];
}

// Only fields that already have a key index are updated. The new key is stored under this row when
// it has no row yet, or only a later one.
void GridModel::updateKeyIndex(const QString& fieldName, int row, const QString& oldKey)
{
    auto found = m_keyIndex.find(fieldName);
    if (found == m_keyIndex.end())
        return;
    KeyIndex& index = found.value();
    const int field = m_source->fieldIndex(fieldName);
    const auto snap = m_snapshots.find(field);
    if (snap == m_snapshots.end()) {
        index.clear();
        return;
    }
    const QString key = keyTextOf(fieldName, row);
    // The key is unchanged and already indexed, so the first row holding it cannot have changed.
    if (key == oldKey && index.contains(key))
        return;
    // The index keeps the first row of each key.
    if (index.value(oldKey, -1) == row) {
        index.remove(oldKey);
        // The next row with the old key, read straight from the snapshot: a look-up of the
        // field per row would cost more than the whole index.
        const FieldSnapshot& s = snap->second;
        const bool textual = !(isOrderedKind(s.kind) || s.kind == FieldKind::Boolean);
        // Since row was the first to hold oldKey, any other row holding it comes later, so a scan
        // from row 0 finds the new first row. If none is left, the key stays removed.
        for (int r = 0; r < s.size(); ++r) {
            if (r == row)
                continue;
            // Nulls match an empty old key, because keyTextOf writes nulls as empty text.
            const bool same = s.isNull(r) ? oldKey.isEmpty()
                              : textual   ? s.texts[size_t(r)] == oldKey
                                          : QString::number(s.numbers[size_t(r)], 'g', 17) == oldKey;
            if (same) {
                index.insert(oldKey, r);
                break;
            }
        }
    }
    const int first = index.value(key, -1);
    if (first < 0 || first > row)
        index.insert(key, row);
}

quint32 GridModel::KeyIndex::hashOf(const QString& key)
{
    // Four characters at a time, each step mixed as a 64-bit hash finalizer mixes: keys are the
    // program's own (tag numbers, animal keys), and Qt's hash of strings costs more than the rest
    // of a look-up. Equal texts hash alike (a null text as an empty one).
    const QChar* p = key.constData();
    qsizetype left = key.size();
    quint64 h = 0x9e3779b97f4a7c15ULL ^ quint64(left);
    const auto mix = [&h](quint64 w) {
        h = (h ^ w) * 0xff51afd7ed558ccdULL;
        h ^= h >> 32;
    };
    // Each step takes four UTF-16 units (eight bytes) as one 64-bit word. The remaining zero to
    // three units are copied into a zeroed word and mixed as one more step. Because the length
    // enters the seed, a key and the same key followed by zero characters start from different
    // seeds.
    for (; left >= 4; left -= 4, p += 4) {
        quint64 w;
        std::memcpy(&w, p, sizeof w);
        mix(w);
    }
    quint64 w = 0;
    std::memcpy(&w, p, size_t(left) * sizeof(QChar));
    mix(w);
    h *= 0xc4ceb9fe1a85ec53ULL;
    return quint32(h ^ (h >> 29) ^ (h >> 47));
}

// Probes linearly from hash & mask; the bucket count is a power of two, so the mask wraps the
// walk. Removed buckets are stepped over and an Empty one ends the search. insert keeps at most
// half the buckets non-empty, so an Empty bucket always exists and the loop ends.
qsizetype GridModel::KeyIndex::find(const QString& key, quint32 hash) const
{
    if (m_buckets.empty())
        return -1;
    const size_t mask = m_buckets.size() - 1;
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
        const Bucket& bucket = m_buckets[b];
        if (bucket.slot == Empty)
            return -1;
        if (bucket.slot >= 0 && bucket.hash == hash && m_keys[size_t(bucket.slot)] == key)
            return qsizetype(b);
    }
}

// A missing key gives fallback. A bucket's slot indexes the parallel m_keys and m_rows vectors.
int GridModel::KeyIndex::value(const QString& key, int fallback) const
{
    const qsizetype b = find(key, hashOf(key));
    return b < 0 ? fallback : m_rows[size_t(m_buckets[size_t(b)].slot)];
}

void GridModel::KeyIndex::insert(const QString& key, int row)
{
    // Slots of removed keys are dropped once they are as many as the keys in use.
    if (2 * (m_used + 1) > qsizetype(m_buckets.size()) || m_rows.size() > 2 * size_t(m_count) + 64)
        rehash(m_count + 1);
    // One walk finds the key or, past its last bucket, where it goes (a removed key's bucket first).
    const quint32 hash = hashOf(key);
    // Example: an empty index has no buckets, so the first insert rehashes to 16. After that the
    // table is rebuilt whenever one more bucket in use would fill more than half of it.
    const size_t mask = m_buckets.size() - 1;
    size_t free = m_buckets.size();
    for (size_t b = hash & mask;; b = (b + 1) & mask) {
        Bucket& bucket = m_buckets[b];
        // A removed bucket is remembered as the place to reuse, but the walk goes on because the
        // key itself may sit further along.
        if (bucket.slot == Removed) {
            if (free == m_buckets.size())
                free = b;
            continue;
        }
        if (bucket.slot == Empty) {
            // m_used counts buckets that are not Empty. Taking an Empty bucket raises it; reusing
            // a removed bucket leaves it unchanged.
            if (free == m_buckets.size()) {
                free = b;
                ++m_used;
            }
            break;
        }
        if (bucket.hash == hash && m_keys[size_t(bucket.slot)] == key) {
            m_rows[size_t(bucket.slot)] = row;
            return;
        }
    }
    // A new key always gets a fresh slot at the end of m_keys and m_rows. Slots of removed keys
    // stay until the next rehash.
    m_buckets[free] = {hash, int(m_rows.size())};
    m_keys.push_back(key);
    m_rows.push_back(row);
    ++m_count;
}

// The bucket is marked Removed rather than Empty, so probes still pass it to reach keys stored
// further on. The slot's text is released and its row set to -1, while m_used still counts the
// bucket.
void GridModel::KeyIndex::remove(const QString& key)
{
    const qsizetype b = find(key, hashOf(key));
    if (b < 0)
        return;
    Bucket& bucket = m_buckets[size_t(b)];
    m_rows[size_t(bucket.slot)] = -1;
    m_keys[size_t(bucket.slot)] = QString();
    bucket.slot = Removed;
    --m_count;
}

void GridModel::KeyIndex::clear()
{
    m_buckets.clear();
    m_keys.clear();
    m_rows.clear();
    m_count = 0;
    m_used = 0;
}

// Sizes the table for keys up front, so the inserts that follow need no rehash. It rehashes only
// when keys would fill more than half of the current buckets.
void GridModel::KeyIndex::reserve(int keys)
{
    if (2 * qsizetype(keys) > qsizetype(m_buckets.size()))
        rehash(keys);
    m_keys.reserve(size_t(keys));
    m_rows.reserve(size_t(keys));
}

// The new size is the smallest power of two, at least 16, that holds twice the keys plus two: 100
// keys need 202, giving 256 buckets. Live keys are reinserted with their stored hashes and packed
// into new slots in bucket order, removed slots are dropped, and m_used falls back to m_count.
void GridModel::KeyIndex::rehash(qsizetype keys)
{
    size_t size = 16;
    while (size < 2 * size_t(std::max(keys, m_count)) + 2)
        size *= 2;
    std::vector<Bucket> buckets(size);
    std::vector<QString> liveKeys;
    std::vector<int> liveRows;
    liveKeys.reserve(size_t(std::max(keys, m_count)));
    liveRows.reserve(size_t(std::max(keys, m_count)));
    const size_t mask = size - 1;
    for (const Bucket& old : m_buckets) {
        if (old.slot < 0)
            continue;
        size_t b = old.hash & mask;
        while (buckets[b].slot != Empty)
            b = (b + 1) & mask;
        buckets[b] = {old.hash, int(liveRows.size())};
        liveKeys.push_back(std::move(m_keys[size_t(old.slot)]));
        liveRows.push_back(m_rows[size_t(old.slot)]);
    }
    m_buckets = std::move(buckets);
    m_keys = std::move(liveKeys);
    m_rows = std::move(liveRows);
    m_used = m_count;
}

// A row can be placed in the kept layout only when nothing is held or stale, the grid is flat,
// there is at least one row, and the view positions and every cached column hold exactly
// rowsBefore entries. In every other case the caller falls back to a full relayout.
bool GridModel::canPlaceRow(int rowsBefore) const
{
    if (!m_source || m_sourceSuspended || m_updateLock > 0 || m_rebuildPending || m_dataStale || m_groupLevels > 0)
        return false;
    if (int(m_position.size()) != rowsBefore || rowsBefore == 0)
        return false;
    for (const auto& [field, snap] : m_snapshots)
        if (snap.size() != rowsBefore)
            return false;
    for (const auto& [field, texts] : m_filterTexts)
        if (int(texts.size()) != rowsBefore)
            return false;
    return true;
}

// Uses the display format of the first column bound to the field, if any column has one; otherwise
// it uses the source's display text.
QString GridModel::filterTextOf(int field, int row) const
{
    // As filterTexts reads a whole column.
    for (const auto& c : m_columns)
        if (c->field() == field && !c->displayFormat().isEmpty())
            return formatValue(m_source->value(row, field), m_source->fieldKind(field), c->displayFormat())
                .toCaseFolded();
    return m_source->displayText(row, field).toCaseFolded();
}

void GridModel::storeRowValues(int row, bool insert)
{
    const size_t at = size_t(row);
    for (auto& [field, snap] : m_snapshots) {
        const bool textual = !(isOrderedKind(snap.kind) || snap.kind == FieldKind::Boolean);
        // An inserted row first gets a null slot at its place in each cached column, which shifts
        // every later row down one; the slot is filled below.
        if (insert) {
            insertElement(snap.nulls, at, static_cast<unsigned char>(1));
            if (textual)
                insertElement(snap.texts, at, QString());
            else
                insertElement(snap.numbers, at, 0.0);
        }
        const QVariant v = m_source->value(row, field);
        // A value counts as null when it is invalid, null or an empty string. A number field whose
        // value numberOf cannot convert is stored as null too.
        const bool null = !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
        const unsigned char wasNull = snap.nulls[at];
        const QString wasText = textual ? snap.texts[at] : QString();
        const double wasNumber = textual ? 0.0 : snap.numbers[at];
        snap.nulls[at] = null ? 1 : 0;
        if (textual) {
            snap.texts[at] = null ? QString() : v.toString();
        } else if (!null) {
            bool ok = false;
            snap.numbers[at] = numberOf(v, snap.kind, &ok);
            snap.nulls[at] = ok ? 0 : 1;
        }
        // The kept order holds while the row's sort keys hold (a row that came in is placed
        // by its callers).
        if (!insert && isSortKey(field)
            && (wasNull != snap.nulls[at] || (textual ? wasText != snap.texts[at] : wasNumber != snap.numbers[at])))
            m_sortedValid = false;
        // Folded texts, where they were built, are kept in step with the snapshot's text.
        auto f = m_folded.find(field);
        if (f != m_folded.end()) {
            const QString folded = m_caseInsensitive ? snap.texts[at].toCaseFolded() : snap.texts[at];
            if (insert)
                insertElement(f->second, at, folded);
            else
                f->second[at] = folded;
        }
    }
    // The filter texts of every cached field are read again for this row.
    for (auto& [field, texts] : m_filterTexts) {
        const QString text = filterTextOf(field, row);
        if (insert)
            insertElement(texts, at, text);
        else
            texts[at] = text;
    }
}

void GridModel::renumberRows(int from, int to)
{
    const Renumbering renumber{from, to};
    // A row added after the last (a new record appended) renumbers none.
    if (from >= 0 || to < int(m_position.size())) {
        renumber.apply(m_order);
        renumber.apply(m_sorted);
        for (KeyIndex& index : m_keyIndex)
            index.renumber(renumber);
    }
    // The cached texts follow their rows (the rows on screen would be read again otherwise);
    // a moved row's texts are old.
    std::vector<std::pair<int, std::vector<QString>*>> cached;
    // QCache owns its objects, so take hands each one out of the cache to be put back under its
    // new row number. The moved row's old texts are deleted here, because after take nothing else
    // owns them.
    const QList<int> cachedRows = m_rowCache.keys();
    cached.reserve(size_t(cachedRows.size()));
    for (int r : cachedRows) {
        std::vector<QString>* texts = m_rowCache.take(r);
        if (from >= 0 && r == from)
            delete texts;
        else
            cached.push_back({renumber(r), texts});
    }
    for (const auto& [r, texts] : cached)
        m_rowCache.insert(r, texts);
    // Node ranges no longer match the rows they covered, so their cached totals go.
    for (auto& n : m_nodes)
        n->totals.clear();
    m_root.totals.clear();
}

bool GridModel::sortsBefore(int a, int b) const
{
    // As the stable sort of relayout: by the keys, then by source row.
    for (int k = 0; k < int(m_keys.size()); ++k) {
        const int c = compareRows(a, b, k);
        if (c != 0)
            return c < 0;
    }
    return a < b;
}

// Rows that fail the filter get -1. Otherwise the place comes from a binary search, which relies
// on m_order being in sortsBefore order. With no keys that is source row order, so a new row lands
// between its numeric neighbours.
int GridModel::placeOf(int row) const
{
    if (!m_filter.empty() && !passesFilter(row))
        return -1;
    return int(std::lower_bound(m_order.begin(), m_order.end(), row, [this](int a, int b) { return sortsBefore(a, b); })
               - m_order.begin());
}

// Does nothing when the kept order is already invalid, since the next relayout sorts all rows
// anyway. Otherwise the row is removed from wherever it was and reinserted at its binary-search
// place.
void GridModel::placeInSorted(int row)
{
    if (!m_sortedValid)
        return;
    const auto it = std::find(m_sorted.begin(), m_sorted.end(), row);
    if (it != m_sorted.end())
        m_sorted.erase(it);
    m_sorted.insert(
        std::lower_bound(m_sorted.begin(), m_sorted.end(), row, [this](int a, int b) { return sortsBefore(a, b); }),
        row);
}

// Checks the keys the kept order was sorted by, not the current m_keys.
bool GridModel::isSortKey(int field) const
{
    return std::any_of(m_sortedKeys.begin(), m_sortedKeys.end(),
                       [field](const SortKey& k) { return k.field == field; });
}

void GridModel::onSourceRowInserted(int row)
{
    // The source already holds the new row, so the count before it came in is one less.
    const int rowsBefore = m_source ? m_source->rowCount() - 1 : 0;
    if (!canPlaceRow(rowsBefore) || row < 0 || row > rowsBefore) {
        m_dataStale = true;
        requestRebuild();
        return;
    }
    // Renumbering comes first, while the caches still have the old row count; only then are the
    // new row's values inserted at its number.
    renumberRows(-1, row);
    m_source->readRow(row);
    storeRowValues(row, true);
    // Key indexes keep the first row of each key; the new row may come before it.
    for (auto it = m_keyIndex.begin(); it != m_keyIndex.end(); ++it)
        updateKeyIndex(it.key(), row, QStringLiteral("\x01"));
    // The row is placed in the kept order and in the view order separately: m_sorted holds every
    // row, while m_order holds only those that pass the filter.
    placeInSorted(row);
    const int pos = placeOf(row);
    // A row that fails the filter changes no view rows, so no insert is announced.
    if (pos >= 0)
        beginInsertRows({}, pos, pos);
    if (pos >= 0)
        m_order.insert(m_order.begin() + pos, row);
    m_root.end = int(m_order.size());
    // The source rows from `row` on are one further down, and so are the view's from `pos` on.
    insertElement(m_position, size_t(row), -1);
    // Example: with view order {5, 2, 0} and the new row placed at 1, positions 1 and 2 become 2
    // and 3, and the new row gets position 1.
    if (pos >= 0) {
        for (int& p : m_position)
            p += int(p >= pos);
        m_position[size_t(row)] = pos;
    }
    if (pos >= 0)
        endInsertRows();
    emit sourceRowInserted(row);
    emit summariesUpdated();
}

// Moves a source row to a new number and puts it where its new values sort. There are three cases:
// shown before and after (moved, or repainted in place), shown only before (removed), and shown
// only after (inserted).
void GridModel::onSourceRowMoved(int from, int to)
{
    const int n = m_source ? m_source->rowCount() : 0;
    if (!canPlaceRow(n) || from < 0 || to < 0 || from >= n || to >= n) {
        m_dataStale = true;
        requestRebuild();
        return;
    }
    // The row's view position before the move, or -1 when it was filtered out.
    const int oldPos = m_position[size_t(from)];
    // The cached columns follow the row to its new number, then take its new values.
    for (auto& [field, snap] : m_snapshots) {
        moveElement(snap.nulls, from, to);
        if (!snap.texts.empty())
            moveElement(snap.texts, from, to);
        if (!snap.numbers.empty())
            moveElement(snap.numbers, from, to);
    }
    for (auto& [field, folded] : m_folded)
        moveElement(folded, from, to);
    for (auto& [field, texts] : m_filterTexts)
        moveElement(texts, from, to);
    renumberRows(from, to);
    // Positions by source row follow too; only the view positions the row passes change below.
    moveElement(m_position, from, to);
    // The old keys are read at `to` after the snapshots have moved there, but before
    // storeRowValues writes the new values.
    std::vector<std::pair<QString, QString>> oldKeys;
    for (auto it = m_keyIndex.begin(); it != m_keyIndex.end(); ++it)
        oldKeys.push_back({it.key(), keyTextOf(it.key(), to)});
    // storeRowValues clears m_sortedValid when a sort key changed. placeInSorted below repositions
    // the row, so the kept order can be marked valid again.
    const bool sortedValid = m_sortedValid;
    m_source->readRow(to);
    storeRowValues(to, false);
    for (const auto& [fieldName, oldKey] : oldKeys)
        updateKeyIndex(fieldName, to, oldKey);
    m_sortedValid = sortedValid;
    placeInSorted(to);

    int newPos = -1;
    // Taking the row out of m_order for the search finds its place among the other rows. It is
    // then put back, so the views still see the old order until the move is announced.
    if (oldPos >= 0) {
        m_order.erase(m_order.begin() + oldPos);
        newPos = placeOf(to);
        m_order.insert(m_order.begin() + oldPos, to);
    } else {
        newPos = placeOf(to);
    }
    // The view positions from `first` to `last` hold other rows now.
    auto positions = [this](int first, int last) {
        for (int i = first; i <= last; ++i)
            m_position[size_t(m_order[size_t(i)])] = i;
    };
    if (oldPos >= 0 && newPos >= 0) {
        const bool moves = newPos != oldPos;
        if (moves && m_movesInPlace && m_movesInPlace()) {
            // The rows stay where they are and show their neighbours' records: the views repaint
            // them instead of laying every row out again, and what they hold on to (the current
            // row, the selection, an open cell) follows its record.
            m_order.erase(m_order.begin() + oldPos);
            m_order.insert(m_order.begin() + newPos, to);
            positions(std::min(oldPos, newPos), std::max(oldPos, newPos));
            followRecords(oldPos, newPos);
            emit rowsRearranged(std::min(oldPos, newPos), std::max(oldPos, newPos));
        } else {
            // Moved, not removed and inserted: the views keep the row current and selected.
            if (moves) {
                // Qt counts a move's destination in the rows before the move, so a move down
                // inserts before newPos + 1: a move from 2 to 5 gives destination 6.
                beginMoveRows({}, oldPos, oldPos, {}, newPos > oldPos ? newPos + 1 : newPos);
                m_order.erase(m_order.begin() + oldPos);
                m_order.insert(m_order.begin() + newPos, to);
                positions(std::min(oldPos, newPos), std::max(oldPos, newPos));
                endMoveRows();
            }
        }
        // The row's values changed as well as its place, so its cells are repainted.
        emit dataChanged(index(newPos, 0), index(newPos, std::max(0, int(m_columns.size()) - 1)));
    } else if (oldPos >= 0) {
        beginRemoveRows({}, oldPos, oldPos);
        m_order.erase(m_order.begin() + oldPos);
        // The row is no longer shown, and the positions after it close up by one.
        m_position[size_t(to)] = -1;
        for (int& p : m_position)
            p -= int(p > oldPos);
        endRemoveRows();
    } else if (newPos >= 0) {
        beginInsertRows({}, newPos, newPos);
        m_order.insert(m_order.begin() + newPos, to);
        for (int& p : m_position)
            p += int(p >= newPos);
        m_position[size_t(to)] = newPos;
        endInsertRows();
    }
    m_root.end = int(m_order.size());
    emit sourceRowMoved(from, to);
    emit summariesUpdated();
}

// Only indexes of rows held directly by the root, as in a flat grid, are shifted; group and footer
// rows keep theirs. The shift mirrors Renumbering: the record at from goes to to, and the rows
// between move one step towards from.
void GridModel::followRecords(int from, int to)
{
    const QModelIndexList held = persistentIndexList();
    QModelIndexList moved;
    moved.reserve(held.size());
    for (const QModelIndex& index : held) {
        int row = index.row();
        if (index.internalPointer() == &m_root) {
            if (row == from)
                row = to;
            else if (from < to && row > from && row <= to)
                --row;
            else if (to < from && row >= to && row < from)
                ++row;
        }
        moved << (row == index.row() ? index : createIndex(row, index.column(), index.internalPointer()));
    }
    changePersistentIndexList(held, moved);
}

// On resume this lays out once, if something was requested while suspended and no update is held;
// otherwise endUpdate does it later.
void GridModel::onSourceSuspended(bool suspended)
{
    m_sourceSuspended = suspended;
    if (!suspended && m_rebuildPending && m_updateLock == 0)
        relayout();
}

// Field indexes are looked up by name at each relayout, so columns follow a source whose fields
// changed. A name the source does not know gives -1.
void GridModel::resolveFields()
{
    for (auto& c : m_columns)
        c->m_field = m_source ? m_source->fieldIndex(c->fieldName()) : -1;
    m_previewFieldIndex = m_source && !m_previewField.isEmpty() ? m_source->fieldIndex(m_previewField) : -1;
}

// Reads a field's whole column from the source on first use and caches it until the data go stale.
// An out-of-range field gives nullptr.
const FieldSnapshot* GridModel::snapshot(int field) const
{
    if (!m_source || field < 0 || field >= m_source->fieldCount())
        return nullptr;
    auto it = m_snapshots.find(field);
    if (it == m_snapshots.end()) {
        FieldSnapshot snap;
        m_source->fetchColumn(field, snap);
        it = m_snapshots.emplace(field, std::move(snap)).first;
    }
    return &it->second;
}

const std::vector<QString>& GridModel::filterTexts(int field) const
{
    auto it = m_filterTexts.find(field);
    if (it != m_filterTexts.end())
        return it->second;
    std::vector<QString> texts;
    const GridColumn* formatted = nullptr;
    for (const auto& c : m_columns)
        if (c->field() == field && !c->displayFormat().isEmpty()) {
            formatted = c.get();
            break;
        }
    // The snapshot's texts are used only when no column formats the field and the source says its
    // display text is the snapshot text.
    const FieldSnapshot* shown = !formatted && m_source->displaysSnapshotText(field) ? snapshot(field) : nullptr;
    // With case folding on, foldedTexts gives exactly the folded snapshot texts, possibly already
    // built for sorting, so they are copied instead of folded again.
    if (shown && !shown->texts.empty() && shown->size() == m_source->rowCount()) {
        // The texts shown are the snapshot's (a sort key's, read already): no reading again.
        if (m_caseInsensitive)
            return m_filterTexts.emplace(field, foldedTexts(field)).first->second;
        texts = shown->texts;
    } else if (formatted) {
        std::vector<std::vector<QVariant>> values;
        m_source->fetchValues({field}, values);
        const FieldKind kind = m_source->fieldKind(field);
        texts.reserve(values[0].size());
        for (const QVariant& v : values[0])
            texts.push_back(formatValue(v, kind, formatted->displayFormat()));
    } else {
        m_source->fetchDisplayTexts(field, texts);
    }
    // The texts are padded or cut to one per source row, then folded, so Contains matches ignoring
    // case whatever the grid's case setting.
    texts.resize(size_t(m_source->rowCount()));
    for (QString& t : texts)
        t = t.toCaseFolded();
    return m_filterTexts.emplace(field, std::move(texts)).first->second;
}

// Builds copies of the snapshot texts, case-folded only when the grid is case-insensitive, so
// sorting, grouping and totals can compare them with a plain compare. Only fields that have texts
// get them.
const std::vector<QString>& GridModel::foldedTexts(int field) const
{
    auto it = m_folded.find(field);
    if (it != m_folded.end())
        return it->second;
    const FieldSnapshot* s = snapshot(field);
    std::vector<QString> folded;
    folded.reserve(s->texts.size());
    // Grouped and sorted columns repeat their values row after row: a repeat shares the
    // text folded before instead of folding it again.
    const QString* previous = nullptr;
    for (const QString& t : s->texts) {
        // Example: the texts Red, Red, Blue fold Red once and reuse that result for the second
        // row.
        if (previous && (sharesText(t, *previous) || t == *previous))
            folded.push_back(folded.back());
        else
            folded.push_back(m_caseInsensitive ? t.toCaseFolded() : t);
        previous = &t;
    }
    return m_folded.emplace(field, std::move(folded)).first->second;
}

// Nulls sort before any value, and descending negates the sign, so they sort last. Texts compare
// by their folded form and numbers by value, and the result is always -1, 0 or 1.
int GridModel::compareRows(int a, int b, int key) const
{
    const SortKey& k = m_keys[size_t(key)];
    const FieldSnapshot* s = snapshot(k.field);
    const bool na = s->isNull(a), nb = s->isNull(b);
    int c = 0;
    if (na || nb) {
        c = na == nb ? 0 : (na ? -1 : 1);
    } else if (!s->texts.empty()) {
        const auto& f = foldedTexts(k.field);
        c = f[size_t(a)].compare(f[size_t(b)]);
        c = c < 0 ? -1 : (c > 0 ? 1 : 0);
    } else {
        const double x = s->numbers[size_t(a)], y = s->numbers[size_t(b)];
        c = x < y ? -1 : (x > y ? 1 : 0);
    }
    return k.descending ? -c : c;
}

// Every condition must hold for the row to pass. A condition on a field the source does not know
// is ignored.
bool GridModel::passesFilter(int row) const
{
    for (size_t i = 0; i < m_filter.size(); ++i) {
        const GridFilterCondition& cond = m_filter[i];
        const int field = m_filterFields[i];
        if (field < 0)
            continue;
        using Op = GridFilterCondition::Op;
        // Contains searches the shown, case-folded text for the folded needle. An empty needle
        // matches every row, nulls included.
        if (cond.op == Op::Contains) {
            const QString& needle = m_containsNeedles[i];
            if (!needle.isEmpty() && !filterTexts(field)[size_t(row)].contains(needle))
                return false;
            continue;
        }
        const FieldSnapshot* s = snapshot(field);
        const bool null = s->isNull(row);
        if (cond.op == Op::IsNull) {
            if (!null)
                return false;
            continue;
        }
        if (cond.op == Op::NotNull) {
            if (null)
                return false;
            continue;
        }
        // Every remaining operator fails on a null value.
        if (null)
            return false;
        int c = 0;
        if (!s->texts.empty()) {
            const QString& text = s->texts[size_t(row)];
            // Like on a text field matches the whole raw text against the pattern built in
            // relayout.
            if (cond.op == Op::Like) {
                if (!m_likePatterns[i].match(text).hasMatch())
                    return false;
                continue;
            }
            // Other text comparisons use the raw snapshot text, ignoring case only when the grid
            // is case-insensitive.
            c = text.compare(cond.value.toString(), m_caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        } else {
            bool ok = false;
            // The condition value is converted to the field's number. A value that does not
            // convert rejects every row.
            const double v = numberOf(cond.value, s->kind, &ok);
            if (!ok)
                return false;
            const double x = s->numbers[size_t(row)];
            c = x < v ? -1 : (x > v ? 1 : 0);
            // Like on a number field means equality.
            if (cond.op == Op::Like)
                c = c == 0 ? 0 : 1;
        }
        switch (cond.op) {
        case Op::Equal:
        case Op::Like:
            if (c != 0)
                return false;
            break;
        case Op::NotEqual:
            if (c == 0)
                return false;
            break;
        case Op::Less:
            if (c >= 0)
                return false;
            break;
        case Op::LessOrEqual:
            if (c > 0)
                return false;
            break;
        case Op::Greater:
            if (c <= 0)
                return false;
            break;
        case Op::GreaterOrEqual:
            if (c < 0)
                return false;
            break;
        default:
            break;
        }
    }
    return true;
}

// Unlike requestRebuild, this always re-reads the source's values at the next layout, and only
// beginUpdate holds it back; a suspended source does not.
void GridModel::rebuild()
{
    m_dataStale = true;
    // Held changes (a screen binding, laying out and styling its views) end in one layout.
    if (m_updateLock > 0) {
        m_rebuildPending = true;
        return;
    }
    relayout();
}

void GridModel::relayout()
{
    // Cleared first, because this layout satisfies whatever asked for it.
    m_rebuildPending = false;
    beginResetModel();
    resolveFields();
    m_rowCache.clear();
    // The sort keys as the kept order has them: when the rows read anew hold the same keys, the
    // order of every row still stands and needs no sorting again.
    std::unordered_map<int, FieldSnapshot> keptKeys;
    std::unordered_map<int, std::vector<QString>> keptFolded;
    // With stale data, every cache is dropped so values are read again. The snapshots of the kept
    // sort keys are moved aside first, so sortAllRows can compare them with the fresh ones.
    if (m_dataStale) {
        if (m_sortedValid)
            for (const SortKey& k : m_sortedKeys) {
                if (auto it = m_snapshots.find(k.field); it != m_snapshots.end())
                    keptKeys.emplace(k.field, std::move(it->second));
                if (auto it = m_folded.find(k.field); it != m_folded.end())
                    keptFolded.emplace(k.field, std::move(it->second));
            }
        m_snapshots.clear();
        m_folded.clear();
        m_filterTexts.clear();
        m_keyIndex.clear();
        m_dataStale = false;
    }
    m_nodes.clear();
    m_leaves.clear();
    m_pathIndex.clear();
    m_root = Node();

    const int n = m_source ? m_source->rowCount() : 0;
    m_order.clear();
    m_order.reserve(size_t(n));

    m_filterFields.clear();
    m_likePatterns.clear();
    m_containsNeedles.clear();
    // For each condition this stores its field index, a Like regex (an empty pattern for other
    // operators) and the folded Contains needle, so passesFilter does no per-row setup.
    for (const auto& cond : m_filter) {
        m_filterFields.push_back(m_source ? m_source->fieldIndex(cond.fieldName) : -1);
        QRegularExpression rx(cond.op == GridFilterCondition::Op::Like ? likeToRegex(cond.value.toString()) : QString(),
                              m_caseInsensitive ? QRegularExpression::CaseInsensitiveOption
                                                : QRegularExpression::NoPatternOption);
        m_likePatterns.push_back(rx);
        m_containsNeedles.push_back(cond.value.toString().toCaseFolded());
    }

    m_keys.clear();
    m_groupLevels = 0;
    // Grouping columns lead the keys in level order, so the rows of one group end up adjacent.
    // Columns with no field are left out of both the keys and the levels.
    for (GridColumn* c : m_groupColumns) {
        if (c->field() < 0)
            continue;
        m_keys.push_back({c->field(), c->sortOrder() == SortOrder::Descending});
        ++m_groupLevels;
    }
    // Plain sort columns follow the group keys in priority order; unsorted ones are skipped.
    for (GridColumn* c : m_sortColumns)
        if (c->field() >= 0 && c->sortOrder() != SortOrder::None)
            m_keys.push_back({c->field(), c->sortOrder() == SortOrder::Descending});

    if ((!m_readWithRows.isEmpty() || !m_readAlways.isEmpty()) && m_source) {
        // Read with the sort keys below (or on their own when there are none).
        std::vector<int> fields;
        for (const QString& name : m_readAlways + QStringList{m_readWithRows}) {
            const int field = name.isEmpty() ? -1 : m_source->fieldIndex(name);
            if (field >= 0 && !m_snapshots.count(field)
                && std::find(fields.begin(), fields.end(), field) == fields.end())
                fields.push_back(field);
        }
        // m_readWithRows is cleared after one use, while m_readAlways is read at every relayout
        // that still lacks its fields.
        m_readWithRows.clear();
        if (!fields.empty()) {
            // Sort keys not yet read join the same fetch, so they all come from one pass over the
            // source.
            for (const SortKey& k : m_keys)
                if (k.field >= 0 && k.field < m_source->fieldCount() && !m_snapshots.count(k.field)
                    && std::find(fields.begin(), fields.end(), k.field) == fields.end())
                    fields.push_back(k.field);
            std::vector<FieldSnapshot> read;
            m_source->fetchColumns(fields, read);
            for (size_t i = 0; i < fields.size(); ++i)
                m_snapshots.emplace(fields[i], std::move(read[i]));
        }
    }
    if (!m_keys.empty())
        sortAllRows(n, keptKeys, keptFolded);
    else
        m_sortedValid = false;
    // Filtering keeps the order: a filter typed costs one pass over the kept order, no sorting.
    auto take = [this](int r) {
        if (m_filter.empty() || passesFilter(r))
            m_order.push_back(r);
    };
    if (m_keys.empty())
        for (int r = 0; r < n; ++r)
            take(r);
    else
        for (int r : m_sorted)
            take(r);

    // m_position is the inverse of m_order: it maps a source row to its view position, or -1 for
    // rows the filter hides.
    m_position.assign(size_t(n), -1);
    for (size_t i = 0; i < m_order.size(); ++i)
        m_position[size_t(m_order[i])] = int(i);

    // The root spans the whole view order; buildGroups splits it into levels and collects the
    // leaves.
    m_root.begin = 0;
    m_root.end = int(m_order.size());
    buildGroups(&m_root, 0);
    endResetModel();
    emit rowsRebuilt();
    emit summariesUpdated();
}

bool GridModel::sortByLeadingText(const FieldSnapshot* first, const std::vector<QString>* folded, bool descending,
                                  const std::function<int(int, int)>& compareKeys)
{
    // The first eight characters of each text of the first key, a byte each, in one number: two
    // rows whose numbers differ sort by them, as their texts do (a shorter text's missing
    // characters count as the lowest), and only rows with equal leading characters have their
    // texts compared. A sort that compares texts alone reads a herd's texts all over memory at
    // every step. Texts with a character past one byte in their first eight are sorted as before.
    if (!folded || first->size() != int(m_sorted.size()))
        return false;
    // Only a text first key qualifies, since folded is null for number keys, and its snapshot must
    // cover every row being sorted.
    constexpr qsizetype Lead = 8;
    const int n = int(m_sorted.size());
    struct Item {
        quint64 lead;
        int row;
        bool null;
    };
    std::vector<Item> items(static_cast<size_t>(n));
    // Example: abc packs as the bytes a, b, c and five zeros, so it sorts below abd and above ab.
    // Nulls keep a lead of 0 but are ordered by their flag first.
    for (int r = 0; r < n; ++r) {
        const bool null = first->isNull(r);
        quint64 lead = 0;
        if (!null) {
            const QString& text = (*folded)[size_t(r)];
            const qsizetype size = std::min(Lead, text.size());
            for (qsizetype i = 0; i < Lead; ++i) {
                const char16_t c = i < size ? text.at(i).unicode() : 0;
                // A character above 0xff in the first eight does not fit a byte, so the whole sort
                // falls back and the caller sorts another way.
                if (c > 0xff)
                    return false;
                lead = (lead << 8) | c;
            }
        }
        items[size_t(r)] = {lead, r, null};
    }
    // Nulls first, as compareRows has them; descending reverses the whole order but for the
    // rows' own order among equal keys.
    std::sort(items.begin(), items.end(), [&](const Item& a, const Item& b) {
        // Descending puts nulls last and higher leads first. Among equal leads, compareKeys
        // decides across all keys, the first key's full text included, and source row breaks any
        // remaining tie.
        if (a.null != b.null)
            return descending ? b.null : a.null;
        if (a.lead != b.lead)
            return descending ? a.lead > b.lead : a.lead < b.lead;
        if (const int c = compareKeys(a.row, b.row))
            return c < 0;
        return a.row < b.row;
    });
    for (int i = 0; i < n; ++i)
        m_sorted[size_t(i)] = items[size_t(i)].row;
    return true;
}

void GridModel::sortAllRows(int n, std::unordered_map<int, FieldSnapshot>& keptKeys,
                            std::unordered_map<int, std::vector<QString>>& keptFolded)
{
    // The key fields not read yet come from one reading of the source.
    std::vector<int> missing;
    for (const SortKey& k : m_keys)
        if (k.field >= 0 && k.field < m_source->fieldCount() && !m_snapshots.count(k.field)
            && std::find(missing.begin(), missing.end(), k.field) == missing.end())
            missing.push_back(k.field);
    // Two or more missing keys are read in one fetch; a single missing one is read by snapshot()
    // when first used.
    if (missing.size() > 1) {
        std::vector<FieldSnapshot> read;
        m_source->fetchColumns(missing, read);
        for (size_t i = 0; i < missing.size(); ++i)
            m_snapshots.emplace(missing[i], std::move(read[i]));
    }
    // The kept order can stand only for the same keys, directions, case rule and row count.
    const bool sameKeys =
        m_sortedValid && m_sortedCaseInsensitive == m_caseInsensitive && m_sortedKeys.size() == m_keys.size()
        && std::equal(m_keys.begin(), m_keys.end(), m_sortedKeys.begin(), [](const SortKey& a, const SortKey& b) {
               return a.field == b.field && a.descending == b.descending;
           });
    bool keep = sameKeys && int(m_sorted.size()) == n;
    // After a fresh read, each key's values must also equal the kept ones. When they do, the kept
    // folded texts are put back instead of folding again.
    if (keep && !keptKeys.empty()) {
        // Read anew: the order stands when every key holds what it held.
        for (const SortKey& k : m_keys) {
            const FieldSnapshot* now = snapshot(k.field);
            const auto before = keptKeys.find(k.field);
            keep = keep && now && before != keptKeys.end() && now->nulls == before->second.nulls
                   && now->texts == before->second.texts && now->numbers == before->second.numbers;
        }
        if (keep)
            for (auto& [field, folded] : keptFolded)
                m_folded.emplace(field, std::move(folded));
    }
    // From here the result counts as valid for these keys, whether it was kept or is sorted below.
    m_sortedKeys = m_keys;
    m_sortedCaseInsensitive = m_caseInsensitive;
    m_sortedValid = true;
    if (keep)
        return;
    // Every snapshot is built and looked up once before sorting, so the comparator only reads
    // (compareRows looks its key's columns up on each call).
    struct Key {
        const FieldSnapshot* snapshot;
        const std::vector<QString>* folded;
        bool descending;
    };
    std::vector<Key> keys;
    for (const SortKey& k : m_keys) {
        const FieldSnapshot* s = snapshot(k.field);
        keys.push_back({s, s->texts.empty() ? nullptr : &foldedTexts(k.field), k.descending});
    }
    // Sorting starts from source order, which sets the tie-break for every path below.
    m_sorted.resize(size_t(n));
    std::iota(m_sorted.begin(), m_sorted.end(), 0);
    // The sign of rows a and b on one key, in the key's direction.
    const auto compareOn = [](const Key& k, int a, int b) {
        const bool na = k.snapshot->isNull(a), nb = k.snapshot->isNull(b);
        int c = 0;
        if (na || nb) {
            c = na == nb ? 0 : (na ? -1 : 1);
        } else if (k.folded) {
            const QString &x = (*k.folded)[size_t(a)], &y = (*k.folded)[size_t(b)];
            c = sharesText(x, y) ? 0 : x.compare(y);
        } else {
            const double x = k.snapshot->numbers[size_t(a)], y = k.snapshot->numbers[size_t(b)];
            c = x < y ? -1 : (x > y ? 1 : 0);
        }
        return k.descending ? -c : c;
    };
    // Rows that come in the order of the leading keys already (a dataset ordered by the
    // grouped columns) keep their runs of equal leading keys where they are, and only each
    // run is sorted by the keys after them: the same order as a stable sort of all the rows
    // by every key, for far fewer and cheaper comparisons.
    size_t inOrder = keys.size();
    // inOrder ends as the number of leading keys by which source order is already sorted. Example
    // with keys A, B and rows (A,B) = (1,5), (1,3), (2,1), (2,4): the first pair descends on B, so
    // inOrder becomes 1, and each run of equal A is then sorted by B alone.
    for (size_t i = 1; i < m_sorted.size() && inOrder > 0; ++i)
        for (size_t k = 0; k < inOrder; ++k) {
            const int c = compareOn(keys[k], m_sorted[i - 1], m_sorted[i]);
            if (c > 0)
                inOrder = k;
            if (c != 0)
                break;
        }
    // A number the last key (a date within its groups): each row's place among nulls and
    // numbers, its number and its place before are sorted together in one plain sort, the
    // order the stable sort gives with far cheaper comparisons. False for a number that does
    // not compare (NaN).
    struct ByNumber {
        bool last; // a null after the numbers (descending)
        double number;
        int place;
        bool operator<(const ByNumber& o) const
        {
            if (last != o.last)
                return o.last;
            if (number != o.number)
                return number < o.number;
            return place < o.place;
        }
    };
    std::vector<ByNumber> byNumber;
    std::vector<int> placed;
    // A range holding few numbers (the dates stays began on): each row's number found among
    // those met before in a small hash, the numbers put in their order, and each row into its
    // number's bucket in one pass, the order among equals kept. False when the range holds more
    // numbers than that.
    constexpr size_t FewNumbers = 64;
    struct NumberSlot {
        ByNumber key;
        int id = -1; // in the order the numbers were met
    };
    std::vector<NumberSlot> numberSlots;
    std::vector<ByNumber> numbers;     // by id
    std::vector<unsigned char> idOf;   // by row of the range
    std::vector<size_t> countOf, rank; // by id
    const auto sortFewNumbers = [&](std::vector<int>::iterator from) {
        constexpr size_t SlotCount = FewNumbers * 2;
        numberSlots.assign(SlotCount, NumberSlot());
        numbers.clear();
        countOf.clear();
        idOf.resize(byNumber.size());
        for (size_t i = 0; i < byNumber.size(); ++i) {
            const ByNumber& item = byNumber[i];
            // Equal numbers share a slot (0 and -0 too, as they compare equal).
            const double number = item.number == 0 ? 0.0 : item.number;
            quint64 bits = 0;
            std::memcpy(&bits, &number, sizeof bits);
            bits = (bits ^ (bits >> 29) ^ quint64(item.last)) * 0x9e3779b97f4a7c15ull;
            // The top seven bits pick one of the 128 slots, twice the most distinct numbers
            // allowed, which keeps probing short.
            size_t at = size_t(bits >> 57) % SlotCount;
            while (numberSlots[at].id >= 0
                   && (numberSlots[at].key.last != item.last || numberSlots[at].key.number != item.number))
                at = (at + 1) % SlotCount;
            if (numberSlots[at].id < 0) {
                // A 65th distinct number ends this path, and sortByNumber then sorts the range
                // normally.
                if (numbers.size() == FewNumbers)
                    return false;
                numberSlots[at] = {ByNumber{item.last, item.number, 0}, int(numbers.size())};
                numbers.push_back(numberSlots[at].key);
                countOf.push_back(0);
            }
            // Ids stay below 64, so they fit in a byte.
            idOf[i] = static_cast<unsigned char>(numberSlots[at].id);
            ++countOf[size_t(numberSlots[at].id)];
        }
        // Each number's first place in the range, in the numbers' order.
        std::vector<int> byOrder(numbers.size());
        std::iota(byOrder.begin(), byOrder.end(), 0);
        std::sort(byOrder.begin(), byOrder.end(),
                  [&](int a, int b) { return numbers[size_t(a)] < numbers[size_t(b)]; });
        // Example: the numbers 7, 3, 7, 5 get ids 0, 1, 0, 2 with counts 2, 1, 1. In numeric order
        // the ids are 1, 2, 0, so their ranks start at 0, 1 and 2. The rows land in range order at
        // places 2, 0, 3 and 1, giving 3, 5, 7, 7 with the two 7s in their first order.
        rank.assign(numbers.size(), 0);
        size_t start = 0;
        for (const int id : byOrder) {
            rank[size_t(id)] = start;
            start += countOf[size_t(id)];
        }
        placed.assign(from, from + qsizetype(byNumber.size()));
        for (size_t i = 0; i < placed.size(); ++i)
            from[qsizetype(rank[idOf[i]]++)] = placed[i];
        return true;
    };
    const auto sortByNumber = [&](std::vector<int>::iterator from, std::vector<int>::iterator to, const Key& k) {
        const size_t count = size_t(to - from);
        byNumber.resize(count);
        bool sorted = true;
        for (size_t i = 0; i < count; ++i) {
            const int row = from[qsizetype(i)];
            const bool null = k.snapshot->isNull(row);
            const double number = null ? 0 : k.snapshot->numbers[size_t(row)];
            if (std::isnan(number))
                return false;
            // Ascending gives nulls false and numbers true, and descending the reverse, so nulls
            // lead when ascending and trail when descending, as in compareOn. Negating descending
            // numbers lets one ascending comparison serve both directions.
            byNumber[i] = {null == k.descending, k.descending ? -number : number, int(i)};
            // A range that is already in order is left as it is.
            sorted = sorted && (i == 0 || !(byNumber[i] < byNumber[i - 1]));
        }
        if (sorted || sortFewNumbers(from))
            return true;
        // With many distinct numbers, place breaks ties, so a plain sort gives the stable order.
        std::sort(byNumber.begin(), byNumber.end());
        placed.assign(from, to);
        for (size_t i = 0; i < count; ++i)
            from[qsizetype(i)] = placed[size_t(byNumber[i].place)];
        return true;
    };
    const auto sortRange = [&](std::vector<int>::iterator from, std::vector<int>::iterator to, size_t firstKey) {
        // The number path is used only when the range's first key to compare is also the last key
        // and holds numbers. Otherwise a stable sort compares the remaining keys.
        if (firstKey + 1 == keys.size() && !keys[firstKey].folded && sortByNumber(from, to, keys[firstKey]))
            return;
        std::stable_sort(from, to, [&](int a, int b) {
            for (size_t k = firstKey; k < keys.size(); ++k)
                if (const int c = compareOn(keys[k], a, b))
                    return c < 0;
            return false;
        });
    };
    // There are three outcomes: no key in source order (try the leading-text sort, otherwise sort
    // everything), some leading keys in order (sort each run), or all keys in order (nothing left
    // to do).
    if (inOrder == 0
        && sortByLeadingText(keys.front().snapshot, keys.front().folded, keys.front().descending, [&](int a, int b) {
               for (const Key& k : keys)
                   if (const int c = compareOn(k, a, b))
                       return c;
               return 0;
           })) {
        // Sorted with the first key's leading characters in one number.
    } else if (inOrder == 0) {
        sortRange(m_sorted.begin(), m_sorted.end(), 0);
    } else if (inOrder < keys.size()) {
        const auto sameLeading = [&](int a, int b) {
            for (size_t k = 0; k < inOrder; ++k)
                if (compareOn(keys[k], a, b) != 0)
                    return false;
            return true;
        };
        // Runs are maximal stretches that are equal on the first inOrder keys. Since those keys
        // already ascend in source order, sorting each run on its own gives the full order.
        for (auto run = m_sorted.begin(); run != m_sorted.end();) {
            auto end = run + 1;
            while (end != m_sorted.end() && sameLeading(*run, *end))
                ++end;
            sortRange(run, end, inOrder);
            run = end;
        }
    }
}

// m_order is sorted by the group keys first, so each group is a contiguous run of it. Each run
// becomes a child node covering [begin, end) and is split again at the next level. The deepest
// nodes are appended to m_leaves in view order, so their begins ascend.
void GridModel::buildGroups(Node* node, int level)
{
    if (level >= m_groupLevels) {
        m_leaves.push_back(node);
        return;
    }
    const FieldSnapshot* s = snapshot(m_keys[size_t(level)].field);
    // The rows of a group hold one value of its key: compared as compareRows compares them,
    // with the key's columns looked up once.
    const std::vector<QString>* folded = s->texts.empty() ? nullptr : &foldedTexts(m_keys[size_t(level)].field);
    const auto sameKey = [&](int a, int b) {
        const bool na = s->isNull(a), nb = s->isNull(b);
        if (na || nb)
            return na == nb;
        if (folded)
            return (*folded)[size_t(a)] == (*folded)[size_t(b)];
        const double x = s->numbers[size_t(a)], y = s->numbers[size_t(b)];
        // Numbers count as equal when neither is less than the other, as in compareRows, so 0 and
        // -0 share a group.
        return !(x < y) && !(x > y);
    };
    int i = node->begin;
    while (i < node->end) {
        int j = i + 1;
        while (j < node->end && sameKey(m_order[size_t(i)], m_order[size_t(j)]))
            ++j;
        auto child = std::make_unique<Node>();
        child->parent = node;
        child->level = level;
        child->indexInParent = int(node->groups.size());
        child->begin = i;
        child->end = j;
        const int r = m_order[size_t(i)];
        QString keyText;
        // The key text uses the folded text, so with case folding on, Red and red share one group
        // and one path.
        if (s->isNull(r))
            keyText = QStringLiteral("<null>");
        else if (!s->texts.empty())
            keyText = foldedTexts(m_keys[size_t(level)].field)[size_t(r)];
        else
            keyText = QString::number(s->numbers[size_t(r)], 'g', 17);
        // Example: a group Red under a group Cow has the path Cow, pathSeparator, Red, while
        // top-level groups use their bare key text.
        child->pathKey = node->pathKey.isEmpty() && level == 0 ? keyText : node->pathKey + pathSeparator + keyText;
        m_pathIndex.insert(child->pathKey, child.get());
        node->groups.push_back(child.get());
        Node* raw = child.get();
        m_nodes.push_back(std::move(child));
        buildGroups(raw, level + 1);
        i = j;
    }
}

// A node's children are groups while a deeper grouping level exists; the deepest groups hold data
// rows.
bool GridModel::nodeHasGroups(const Node* node) const
{
    return node->level + 1 < m_groupLevels;
}

// A group node gains one footer row after its children when row footers are on and any summary
// group has an item; the root never has one. Example: a leaf group of five rows shows six rows
// with footers on, the sixth being the footer.
int GridModel::childCountOf(const Node* node) const
{
    int count = nodeHasGroups(node) ? int(node->groups.size()) : node->end - node->begin;
    if (node != &m_root && m_showRowFooter) {
        bool anyItem = false;
        for (const auto& g : m_summaryGroups)
            anyItem = anyItem || !g.items.empty();
        if (anyItem)
            ++count;
    }
    return count;
}

// An index's internal pointer is the node that holds the row, not the row's own node.
const GridModel::Node* GridModel::parentNodeOf(const QModelIndex& index) const
{
    return static_cast<const Node*>(index.internalPointer());
}

// The invalid index stands for the root, and a group row gives its child node. Data and footer
// rows give nullptr.
const GridModel::Node* GridModel::nodeOf(const QModelIndex& index) const
{
    if (!index.isValid())
        return &m_root;
    const Node* p = parentNodeOf(index);
    if (nodeHasGroups(p) && index.row() < int(p->groups.size()))
        return p->groups[size_t(index.row())];
    return nullptr;
}

// Rows past a node's children are footer rows. An index from another model counts as none.
GridModel::RowKind GridModel::rowKind(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return RowKind::None;
    const Node* p = parentNodeOf(index);
    const int n = nodeHasGroups(p) ? int(p->groups.size()) : p->end - p->begin;
    if (index.row() < n)
        return nodeHasGroups(p) ? RowKind::Group : RowKind::Data;
    return RowKind::GroupFooter;
}

// A data row maps through m_order at its node's begin plus the row.
int GridModel::sourceRow(const QModelIndex& index) const
{
    if (rowKind(index) != RowKind::Data)
        return -1;
    const Node* p = parentNodeOf(index);
    return m_order[size_t(p->begin + index.row())];
}

// Data rows sit one level below the deepest group, at m_groupLevels, while footers share their
// group's level.
int GridModel::level(const QModelIndex& index) const
{
    switch (rowKind(index)) {
    case RowKind::Group:
        return nodeOf(index)->level;
    case RowKind::GroupFooter:
        return parentNodeOf(index)->level;
    case RowKind::Data:
        return m_groupLevels;
    default:
        return -1;
    }
}

QString GridModel::groupPath(const QModelIndex& index) const
{
    const Node* node = rowKind(index) == RowKind::Group ? nodeOf(index) : nullptr;
    return node ? node->pathKey : QString();
}

// A group path names a group by its key texts, so the group can be found again after a relayout
// renumbers the rows. An unknown path gives an invalid index.
QModelIndex GridModel::indexOfGroupPath(const QString& path) const
{
    const Node* node = m_pathIndex.value(path, nullptr);
    if (!node)
        return {};
    return createIndex(node->indexInParent, 0, const_cast<Node*>(node->parent));
}

QModelIndexList GridModel::allGroupIndexes() const
{
    QModelIndexList result;
    result.reserve(int(m_nodes.size()));
    std::vector<const Node*> stack{&m_root};
    // Depth-first, parents first.
    std::function<void(const Node*)> walk = [&](const Node* node) {
        for (const Node* g : node->groups) {
            result << createIndex(g->indexInParent, 0, const_cast<Node*>(node));
            walk(g);
        }
    };
    walk(&m_root);
    return result;
}

// Builds one selection range per leaf that has rows, spanning every column; group rows and footer
// rows are left out.
QItemSelection GridModel::allDataRows() const
{
    QItemSelection selection;
    const int lastColumn = int(m_columns.size()) - 1;
    if (lastColumn < 0)
        return selection;
    for (const Node* leaf : m_leaves) {
        if (leaf->end > leaf->begin)
            selection.select(createIndex(0, 0, const_cast<Node*>(leaf)),
                             createIndex(leaf->end - leaf->begin - 1, lastColumn, const_cast<Node*>(leaf)));
    }
    return selection;
}

// Maps the row through m_position to its view position, then to the leaf whose range holds it.
// Leaf begins ascend, so upper_bound finds the first leaf past the position and the leaf before it
// holds the row. Example: with leaves starting at 0, 4 and 9, position 6 is row 2 of the second
// leaf.
QModelIndex GridModel::indexOfSourceRow(int sourceRow, int column) const
{
    if (sourceRow < 0 || sourceRow >= int(m_position.size()))
        return {};
    const int pos = m_position[size_t(sourceRow)];
    if (pos < 0)
        return {};
    if (m_groupLevels == 0)
        return createIndex(pos, column, const_cast<Node*>(&m_root));
    auto it =
        std::upper_bound(m_leaves.begin(), m_leaves.end(), pos, [](int p, const Node* n) { return p < n->begin; });
    if (it == m_leaves.begin())
        return {};
    const Node* leaf = *(it - 1);
    return createIndex(pos - leaf->begin, column, const_cast<Node*>(leaf));
}

// Returns the texts for every column of one source row, built on first request and kept in the row
// cache. Slot m_columns.size() holds the preview text, and columns with no field stay empty.
const std::vector<QString>& GridModel::rowTexts(int sourceRow) const
{
    if (auto* cached = m_rowCache.object(sourceRow))
        return *cached;
    // QCache takes ownership on insert and deletes the texts when it evicts them.
    auto* texts = new std::vector<QString>(m_columns.size() + 1);
    for (size_t c = 0; c < m_columns.size(); ++c) {
        const GridColumn* col = m_columns[c].get();
        if (col->field() < 0)
            continue;
        if (col->displayFormat().isEmpty())
            (*texts)[c] = m_source->displayText(sourceRow, col->field());
        else
            (*texts)[c] = formatValue(m_source->value(sourceRow, col->field()), m_source->fieldKind(col->field()),
                                      col->displayFormat());
    }
    if (m_previewFieldIndex >= 0)
        (*texts)[m_columns.size()] = m_source->displayText(sourceRow, m_previewFieldIndex);
    m_rowCache.insert(sourceRow, texts);
    return *texts;
}

// Out-of-range rows and missing columns give an empty text.
QString GridModel::displayText(int sourceRow, const GridColumn* column) const
{
    if (!m_source || !column || sourceRow < 0 || sourceRow >= m_source->rowCount())
        return {};
    return rowTexts(sourceRow)[size_t(column->index())];
}

QVariant GridModel::cellValue(int sourceRow, const GridColumn* column) const
{
    if (!m_source || !column || column->field() < 0)
        return {};
    return m_source->value(sourceRow, column->field());
}

FieldKind GridModel::columnKind(const GridColumn* column) const
{
    if (!m_source || !column || column->field() < 0)
        return FieldKind::Text;
    return m_source->fieldKind(column->field());
}

// Finds the column for the node's level, skipping group columns with no field just as relayout
// does when building the keys. The text is that column's caption, then " : ", then the display
// text of the group's first row.
QString GridModel::groupRowText(const QModelIndex& index) const
{
    const Node* node = nodeOf(index);
    if (!node || node == &m_root)
        return {};
    const GridColumn* col = nullptr;
    int level = 0;
    for (GridColumn* c : m_groupColumns) {
        if (c->field() < 0)
            continue;
        if (level++ == node->level) {
            col = c;
            break;
        }
    }
    if (!col)
        return {};
    return col->caption() + QStringLiteral(" : ") + displayText(m_order[size_t(node->begin)], col);
}

// A count covers all the node's rows without reading the field.
QVariant GridModel::computeTotal(const Node* node, int field, SummaryType type) const
{
    if (!m_source || field < 0 || field >= m_source->fieldCount())
        return {};
    // A count is the rows', null or not: no need to read the field.
    if (type == SummaryType::Count)
        return qint64(node->end - node->begin);
    const FieldSnapshot* s = snapshot(field);
    if (!s)
        return {};
    // Text fields support only Min and Max, compared by folded text, and the winning row's
    // original text is returned. Nulls are skipped.
    if (!s->texts.empty()) {
        if (type != SummaryType::Min && type != SummaryType::Max)
            return {};
        const auto& folded = foldedTexts(field);
        int best = -1;
        for (int i = node->begin; i < node->end; ++i) {
            const int r = m_order[size_t(i)];
            if (s->isNull(r))
                continue;
            if (best < 0) {
                best = r;
                continue;
            }
            const int c = folded[size_t(r)].compare(folded[size_t(best)]);
            if ((type == SummaryType::Min && c < 0) || (type == SummaryType::Max && c > 0))
                best = r;
        }
        return best < 0 ? QVariant() : QVariant(s->texts[size_t(best)]);
    }
    // Nulls are skipped. A Sum over no values is 0, while Average, Min and Max over none are null.
    // Min and Max go back through valueOfNumber, so they come back in the field's kind.
    double sum = 0, lo = std::numeric_limits<double>::max(), hi = std::numeric_limits<double>::lowest();
    long long count = 0;
    for (int i = node->begin; i < node->end; ++i) {
        const int r = m_order[size_t(i)];
        if (s->isNull(r))
            continue;
        const double v = s->numbers[size_t(r)];
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ++count;
    }
    switch (type) {
    case SummaryType::Sum:
        return sum;
    case SummaryType::Average:
        return count ? QVariant(sum / double(count)) : QVariant();
    case SummaryType::Min:
        return count ? valueOfNumber(lo, s->kind) : QVariant();
    case SummaryType::Max:
        return count ? valueOfNumber(hi, s->kind) : QVariant();
    default:
        return {};
    }
}

// A footer index totals its parent group, a group index its own group, and an invalid index the
// whole grid. Each total is cached on its node under the field index and type number until a
// change clears the node's totals.
QVariant GridModel::summaryValue(const QModelIndex& group, const QString& fieldName, SummaryType type) const
{
    if (!m_source || type == SummaryType::None)
        return {};
    const Node* node = &m_root;
    if (group.isValid()) {
        node = rowKind(group) == RowKind::GroupFooter ? parentNodeOf(group) : nodeOf(group);
        if (!node)
            return {};
    }
    const int field = m_source->fieldIndex(fieldName);
    if (field < 0)
        return {};
    const QString key = QString::number(field) + u':' + QString::number(int(type));
    auto it = node->totals.constFind(key);
    if (it != node->totals.constEnd())
        return *it;
    const QVariant total = computeTotal(node, field, type);
    node->totals.insert(key, total);
    return total;
}

namespace {
// Count totals are integers and Sum and Average totals are floats, whatever the field. Min and Max
// keep the field's kind, so formatSummary shows a date field's minimum as a date.
FieldKind summaryKind(SummaryType type, FieldKind fieldKind)
{
    switch (type) {
    case SummaryType::Count:
        return FieldKind::Integer;
    case SummaryType::Sum:
    case SummaryType::Average:
        return FieldKind::Float;
    default:
        return fieldKind;
    }
}
} // namespace

QString GridModel::footerText(const GridColumn* column) const
{
    if (!column || !m_source || column->footerSummaryType() == SummaryType::None)
        return {};
    // effectiveSummaryField names the field to total; an unknown field gives no text.
    const QString field = column->effectiveSummaryField();
    const int f = m_source->fieldIndex(field);
    if (f < 0)
        return {};
    const QVariant total = summaryValue({}, field, column->footerSummaryType());
    return formatSummary(total, summaryKind(column->footerSummaryType(), m_source->fieldKind(f)),
                         column->footerFormat());
}

// Returns the first item across all summary groups that names this column, or that names no column
// and totals the column's field. Names and fields are matched ignoring case.
GridSummaryItem* GridModel::groupSummaryItem(const GridColumn* column)
{
    if (!column)
        return nullptr;
    for (auto& g : m_summaryGroups)
        for (auto& item : g.items) {
            const bool byName =
                !item.columnName.isEmpty() && item.columnName.compare(column->name(), Qt::CaseInsensitive) == 0;
            const bool byField =
                item.columnName.isEmpty() && item.fieldName.compare(column->fieldName(), Qt::CaseInsensitive) == 0;
            if (byName || byField)
                return &item;
        }
    return nullptr;
}

QString GridModel::groupFooterText(const QModelIndex& footerOrGroup, const GridColumn* column) const
{
    const GridSummaryItem* item = const_cast<GridModel*>(this)->groupSummaryItem(column);
    if (!item || item->type == SummaryType::None || !m_source)
        return {};
    // An item without a field totals the column's own field.
    const int f = m_source->fieldIndex(item->fieldName.isEmpty() ? column->fieldName() : item->fieldName);
    if (f < 0)
        return {};
    const QVariant total = summaryValue(footerOrGroup, m_source->fieldName(f), item->type);
    return formatSummary(total, summaryKind(item->type, m_source->fieldKind(f)), item->format);
}

// Built on first look-up from the field's snapshot and kept under the lower-cased field name. Rows
// are inserted from last to first, so each key ends on its first row, and nulls are stored under
// the empty key.
GridModel::KeyIndex& GridModel::keyIndexOf(const QString& fieldName, const FieldSnapshot& s) const
{
    KeyIndex& index = m_keyIndex[fieldName.toLower()];
    if (index.isEmpty()) {
        index.reserve(s.size());
        // From the last row up: each key ends on its first row.
        for (int r = s.size() - 1; r >= 0; --r) {
            if (s.isNull(r))
                index.insert(QString(), r);
            else
                index.insert(s.texts.empty() ? QString::number(s.numbers[size_t(r)], 'g', 17) : s.texts[size_t(r)], r);
        }
    }
    return index;
}

namespace {
// The text a value has in the key index of a field with this snapshot; false when it cannot
// be one of the field's values.
bool keyTextOfValue(const FieldSnapshot& s, const QVariant& value, QString& key)
{
    // Converts a value to the key index's text. A null value becomes the empty key, and for number
    // fields the value goes through numberOf and 17 significant digits, as keyIndexOf writes the
    // field's own numbers. A value that does not convert matches nothing.
    if (value.isNull() || !value.isValid()) {
        key = QString();
    } else if (s.texts.empty()) {
        bool ok = false;
        const double n = numberOf(value, s.kind, &ok);
        if (!ok)
            return false;
        key = QString::number(n, 'g', 17);
    } else {
        key = value.toString();
    }
    return true;
}
} // namespace

// Returns the first source row whose field holds value, or -1.
int GridModel::findSourceRow(const QString& fieldName, const QVariant& value) const
{
    if (!m_source)
        return -1;
    const int field = m_source->fieldIndex(fieldName);
    if (field < 0)
        return -1;
    const FieldSnapshot* s = snapshot(field);
    const KeyIndex& index = keyIndexOf(fieldName, *s);
    QString key;
    return keyTextOfValue(*s, value, key) ? index.value(key, -1) : -1;
}

// For each row, finds the first row whose keyField equals this row's valueField, or -1, which
// joins the source with itself. Null values and rows past the value snapshot keep -1.
std::vector<int> GridModel::findSourceRows(const QString& keyFieldName, const QString& valueFieldName) const
{
    const int n = m_source ? m_source->rowCount() : 0;
    std::vector<int> rows(size_t(n), -1);
    const int keyField = m_source ? m_source->fieldIndex(keyFieldName) : -1;
    const int valueField = m_source ? m_source->fieldIndex(valueFieldName) : -1;
    if (keyField < 0 || valueField < 0)
        return rows;
    const FieldSnapshot* keys = snapshot(keyField);
    const FieldSnapshot* values = snapshot(valueField);
    const KeyIndex& index = keyIndexOf(keyFieldName, *keys);
    const bool textual = !values->texts.empty();
    // Texts looked up as they are when the keys are texts too (what findSourceRow makes of them).
    const bool direct = textual && !keys->texts.empty();
    QString key;
    for (int r = 0; r < std::min(n, values->size()); ++r) {
        if (values->isNull(r))
            continue;
        // A value equal to the previous row's reuses that row's answer, which makes runs of
        // repeated values cheap.
        if (r > 0 && !values->isNull(r - 1)
            && (textual ? values->texts[size_t(r)] == values->texts[size_t(r - 1)]
                        : values->numbers[size_t(r)] == values->numbers[size_t(r - 1)])) {
            rows[size_t(r)] = rows[size_t(r - 1)];
            continue;
        }
        if (direct) {
            rows[size_t(r)] = index.value(values->texts[size_t(r)], -1);
            continue;
        }
        // Otherwise the value is rebuilt in its kind and passed through keyTextOfValue, so a
        // number value can find a number key.
        const QVariant value =
            textual ? QVariant(values->texts[size_t(r)]) : valueOfNumber(values->numbers[size_t(r)], values->kind);
        rows[size_t(r)] = keyTextOfValue(*keys, value, key) ? index.value(key, -1) : -1;
    }
    return rows;
}

QModelIndex GridModel::index(int row, int column, const QModelIndex& parent) const
{
    // The view asks for every row at each layout: the rows of a flat grid are the root's own.
    if (m_groupLevels == 0 && !parent.isValid()) {
        // Out-of-range rows and columns give an invalid index.
        if (row >= 0 && row < m_root.end - m_root.begin && column >= 0 && column < int(m_columns.size()))
            return createIndex(row, column, const_cast<Node*>(&m_root));
        return {};
    }
    return groupedIndex(row, column, parent);
}

// Only column 0 has children. A row past the node's children (its groups or data rows plus any
// footer) gives an invalid index.
QModelIndex GridModel::groupedIndex(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= int(m_columns.size()) || parent.column() > 0)
        return {};
    const Node* node = parent.isValid() ? nodeOf(parent) : &m_root;
    if (!node || row >= childCountOf(node))
        return {};
    return createIndex(row, column, const_cast<Node*>(node));
}

// Top-level rows belong to the root and have no parent. Otherwise the parent is the holding node's
// own row within that node's parent.
QModelIndex GridModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const Node* p = parentNodeOf(child);
    if (!p || p == &m_root)
        return {};
    return createIndex(p->indexInParent, 0, const_cast<Node*>(p->parent));
}

// Only group rows have children; data and footer rows give 0.
int GridModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    if (!parent.isValid())
        return childCountOf(&m_root);
    const Node* node = rowKind(parent) == RowKind::Group ? nodeOf(parent) : nullptr;
    return node ? childCountOf(node) : 0;
}

int GridModel::columnCount(const QModelIndex&) const
{
    return int(m_columns.size());
}

bool GridModel::hasChildren(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return childCountOf(&m_root) > 0;
    return parent.column() == 0 && rowKind(parent) == RowKind::Group;
}

QVariant GridModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !m_source)
        return {};
    const RowKind kind = rowKind(index);
    const GridColumn* col = column(index.column());
    // The row kind and level are answered for every kind of row.
    if (role == RowKindRole)
        return int(kind);
    if (role == LevelRole)
        return level(index);
    switch (kind) {
    case RowKind::Data: {
        const int r = sourceRow(index);
        switch (role) {
        case Qt::DisplayRole:
            return rowTexts(r)[size_t(index.column())];
        case Qt::EditRole:
            return cellValue(r, col);
        case Qt::TextAlignmentRole:
            return QVariant::fromValue(col->alignment() | Qt::AlignVCenter);
        // The column's colour paints data cells; an invalid colour leaves the view's default.
        case Qt::BackgroundRole:
            return col->color().isValid() ? QVariant(QBrush(col->color())) : QVariant();
        case SourceRowRole:
            return r;
        case PreviewRole:
            return m_previewFieldIndex >= 0 ? QVariant(rowTexts(r)[m_columns.size()]) : QVariant();
        default:
            return {};
        }
    }
    case RowKind::Group:
        // Group rows show their text in the first column only, in bold.
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? QVariant(groupRowText(index)) : QVariant(QString());
        if (role == Qt::FontRole) {
            QFont f;
            f.setBold(true);
            return f;
        }
        return {};
    case RowKind::GroupFooter:
        // Footer rows show the column's group summary, aligned like the column.
        if (role == Qt::DisplayRole)
            return groupFooterText(index, col);
        if (role == Qt::TextAlignmentRole)
            return QVariant::fromValue(col->alignment() | Qt::AlignVCenter);
        return {};
    default:
        return {};
    }
}

// Only data rows in writable columns bound to a field accept edits. The source's setValue decides,
// and its result is returned.
bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || rowKind(index) != RowKind::Data || !m_source)
        return false;
    const GridColumn* col = column(index.column());
    if (!col || col->field() < 0 || col->isReadOnly())
        return false;
    return m_source->setValue(sourceRow(index), col->field(), value);
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    const GridColumn* col = column(section);
    if (!col)
        return {};
    if (role == Qt::DisplayRole)
        return col->caption();
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(col->alignment() | Qt::AlignVCenter);
    return {};
}

// A cell is editable only when the model is editable, the column is writable and bound to a field,
// and the source can edit.
Qt::ItemFlags GridModel::dataFlags(int column) const
{
    if (!m_editable)
        return DataRowFlags;
    const GridColumn* col = this->column(column);
    if (col && !col->isReadOnly() && col->field() >= 0 && m_source && m_source->canEdit())
        return DataRowFlags | Qt::ItemIsEditable;
    return DataRowFlags;
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const
{
    // Asked twice for every row at each layout: a row of a flat grid is a data row.
    if (m_groupLevels == 0 && index.internalPointer() == &m_root && index.model() == this) {
        // Rows past the root's end have no flags.
        if (index.row() >= m_root.end - m_root.begin)
            return Qt::NoItemFlags;
        return m_editable ? dataFlags(index.column()) : DataRowFlags;
    }
    return groupedFlags(index);
}

Qt::ItemFlags GridModel::groupedFlags(const QModelIndex& index) const
{
    switch (rowKind(index)) {
    case RowKind::Data:
        return dataFlags(index.column());
    // Group rows can be selected but not edited; footer rows can be neither selected nor expanded.
    case RowKind::Group:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    case RowKind::GroupFooter:
        return Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    default:
        return Qt::NoItemFlags;
    }
}

} // namespace Platform
