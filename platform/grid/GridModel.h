#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridRowSource.h"
#include "platform/grid/GridTypes.h"

#include <QAbstractItemModel>
#include <QCache>
#include <QHash>
#include <QItemSelection>
#include <QPointer>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

namespace Platform {

// The item model behind a grid: the source's rows filtered, sorted and grouped into
// group rows, data rows and group-footer rows. It is lazy: it asks the source only
// for the rows a view paints (and caches their texts); sorting, grouping, filtering
// and totals work on snapshots of just the fields they use.
class GridModel : public QAbstractItemModel {
    Q_OBJECT
public:
    enum class RowKind { None, Data, Group, GroupFooter };
    enum Role {
        SourceRowRole = Qt::UserRole + 1, // int, data rows only
        RowKindRole,                      // int(RowKind)
        LevelRole,                        // grouping level of a group or footer row
        PreviewRole,                      // preview (memo) text of a data row
    };

    explicit GridModel(QObject* parent = nullptr);
    ~GridModel() override;

    // Not owned; nullptr shows nothing.
    void setSource(GridRowSource* source);
    GridRowSource* source() const { return m_source; }

    // Columns, in the order they were added (logical order).
    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {});
    void removeAllColumns();
    int columnCountTotal() const { return int(m_columns.size()); }
    GridColumn* column(int index) const;
    GridColumn* columnByName(const QString& name) const; // case-insensitive
    GridColumn* columnByField(const QString& fieldName) const;
    // Visual order (logical indices); the view keeps it in step with its header.
    const std::vector<int>& visualOrder() const { return m_visualOrder; }
    void setVisualOrder(const std::vector<int>& order);
    void moveColumn(int logical, int toVisual);
    // Visible, ungrouped columns in visual order: what the header shows.
    std::vector<GridColumn*> shownColumns() const;

    // Nested changes hold back re-sorting and regrouping; the last endUpdate does
    // one rebuild when anything changed.
    void beginUpdate();
    void endUpdate();
    bool isUpdating() const { return m_updateLock > 0; }

    // Sorting: grouped columns first, then these, in this order.
    std::vector<GridColumn*> sortColumns() const { return m_sortColumns; }
    // Sort by this column only (grouped columns keep their order).
    void sortBy(GridColumn* column, SortOrder order);
    void clearSorting(); // not of grouping columns
    std::vector<GridColumn*> groupColumns() const { return m_groupColumns; }
    void clearGrouping();

    bool caseInsensitive() const { return m_caseInsensitive; }
    void setCaseInsensitive(bool on);

    // The grid's own filter (besides any filter of the dataset).
    const std::vector<GridFilterCondition>& filter() const { return m_filter; }
    void setFilter(std::vector<GridFilterCondition> conditions);
    void clearFilter() { setFilter({}); }
    bool filterActive() const { return !m_filter.empty(); }

    // Summary groups, shown in the group footers under the item's column.
    std::vector<GridSummaryGroup>& summaryGroups() { return m_summaryGroups; }
    const std::vector<GridSummaryGroup>& summaryGroups() const { return m_summaryGroups; }
    void setSummaryGroups(std::vector<GridSummaryGroup> groups);
    void summariesChanged(); // recompute and repaint after editing summaryGroups()

    bool showRowFooter() const { return m_showRowFooter; }
    void setShowRowFooter(bool on);
    bool editable() const { return m_editable; }
    void setEditable(bool on) { m_editable = on; }
    QString previewFieldName() const { return m_previewField; }
    void setPreviewFieldName(const QString& fieldName);

    // Rebuilds the rows from the source at once (one model reset), reading the data anew.
    void rebuild();
    // Marks the rows stale so that the next endUpdate rebuilds them from fresh data.
    void markDirty()
    {
        m_rebuildPending = true;
        m_dataStale = true;
    }
    // Position of a source row in view order; -1 when filtered out.
    int viewPositionOf(int sourceRow) const
    {
        return sourceRow >= 0 && sourceRow < int(m_position.size()) ? m_position[size_t(sourceRow)] : -1;
    }
    // Every data row, collapsed groups too, as one selection.
    QItemSelection allDataRows() const;

    // Whether a row of a flat grid whose record moved may keep its place, the rows between
    // showing their neighbours' records (rowsRearranged) instead of a move every view lays out
    // again. Asked at each move; none moves in place without it. The grid allows it while its
    // selection is made of single rows, which follow their records either way.
    void setMovesInPlace(std::function<bool()> allowed) { m_movesInPlace = std::move(allowed); }

    // Rows in view order (all of them, collapsed groups too).
    int filteredRowCount() const { return int(m_order.size()); }
    int sourceRowAt(int viewPosition) const { return m_order[size_t(viewPosition)]; }
    const std::vector<int>& viewOrder() const { return m_order; }
    // Index of a source row's data row; invalid when it is filtered out.
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    RowKind rowKind(const QModelIndex& index) const;
    int sourceRow(const QModelIndex& index) const; // -1 unless a data row
    int level(const QModelIndex& index) const;
    // Stable text path of a group row (its group values from the top), for keeping
    // expanded groups across rebuilds.
    QString groupPath(const QModelIndex& index) const;
    QModelIndex indexOfGroupPath(const QString& path) const;
    // Group rows, parents before children.
    QModelIndexList allGroupIndexes() const;
    // Number of data rows in a group (or all rows for an invalid index).

    // Texts and values as the grid shows them.
    QString displayText(int sourceRow, const GridColumn* column) const;
    QVariant cellValue(int sourceRow, const GridColumn* column) const;
    FieldKind columnKind(const GridColumn* column) const;
    QString groupRowText(const QModelIndex& index) const;

    // Totals: of all filtered rows (footer) or of one group.
    QVariant summaryValue(const QModelIndex& group, const QString& fieldName, SummaryType type) const;
    QString footerText(const GridColumn* column) const;
    // The group footer's text under a column, from the summary groups.
    QString groupFooterText(const QModelIndex& footerOrGroup, const GridColumn* column) const;
    // The summary item shown under a column in group footers (nullptr when none).
    GridSummaryItem* groupSummaryItem(const GridColumn* column);

    // Key lookup: the source row whose field holds the value; -1 when none.
    int findSourceRow(const QString& fieldName, const QVariant& value) const;
    // For every source row, the row findSourceRow(keyFieldName, the row's value of valueFieldName)
    // names; -1 where that value is null or no row holds it. Rows that follow a row with the same
    // value take its answer without a look-up.
    std::vector<int> findSourceRows(const QString& keyFieldName, const QString& valueFieldName) const;
    // The next layout that reads the rows anew reads this field with the sort keys, in the same
    // reading of the source: a look-up of a key that follows (findSourceRow) reads nothing more.
    void readWithNextRows(const QString& fieldName) { m_readWithRows = fieldName; }
    // Every layout that reads the rows anew reads these fields with the sort keys, in the same
    // reading of the source (a tree's key and parent fields, which its build reads next).
    void setFieldsReadWithRows(QStringList fieldNames) { m_readAlways = std::move(fieldNames); }
    // Snapshot of one field; built on first use after each reset.
    const FieldSnapshot* snapshot(int field) const;

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool hasChildren(const QModelIndex& parent = {}) const override;

    // Called by GridColumn's setters.
    enum class Change { Appearance, Sort, Group, Summary, Visibility, Field };
    void columnChanged(GridColumn* column, Change change);
    void setColumnSort(GridColumn* column, SortOrder order);
    void setColumnGroup(GridColumn* column, int level);

signals:
    void filterChanged();
    void columnsChanged(); // visibility, order, captions, widths
    void groupingChanged();
    void sortingChanged();
    void summariesUpdated();
    void rowsRebuilt();
    // A source row came in or moved and was placed without a rebuild (after a rebuild
    // only rowsRebuilt is sent): views built on the rows follow with the one row.
    void sourceRowInserted(int sourceRow);
    void sourceRowMoved(int from, int to);
    // The records shown from view position first to last changed places without a move of
    // rows (setMovesInPlace): a view repaints them.
    void rowsRearranged(int first, int last);

private:
    struct Node {
        Node* parent = nullptr;
        int level = -1; // -1 for the root
        int indexInParent = 0;
        int begin = 0, end = 0; // range of m_order
        std::vector<Node*> groups;
        QString pathKey;
        mutable QHash<QString, QVariant> totals;
    };

    void onSourceReset();
    void onSourceRowChanged(int row);
    void onSourceRowInserted(int row);
    void onSourceRowMoved(int from, int to);
    // The persistent indexes of the flat rows follow the record that went from view position
    // `from` to `to`.
    void followRecords(int from, int to);
    // Whether a source row can be placed on its own: nothing pending, no grouping, every
    // cached column as long as the source had rows before the change.
    bool canPlaceRow(int rowsBefore) const;
    // The cached columns (snapshots, folded and filter texts, key indexes) take the
    // source row's values at `row`; insert makes room for it first.
    void storeRowValues(int row, bool insert);
    // Source row numbers in the view order and key indexes after the row at `from` went
    // to `to` (from -1: a new row at `to`).
    void renumberRows(int from, int to);
    // The view position the source row takes among m_order (which does not hold it).
    int placeOf(int row) const;
    // Whether row a comes before row b in the sort (its keys, then the source order).
    bool sortsBefore(int a, int b) const;
    // The row goes (again) to its place in the kept order of every row.
    void placeInSorted(int row);
    bool isSortKey(int field) const; // of the kept order
    // Every row of the source in the order of the sort keys (m_sorted), sorted again only when
    // the keys or their values changed; the key snapshots read before the rows were read anew
    // are those given.
    void sortAllRows(int n, std::unordered_map<int, FieldSnapshot>& keptKeys,
                     std::unordered_map<int, std::vector<QString>>& keptFolded);
    // Sorts m_sorted (every row) by the first key's leading characters and then compareKeys (every
    // key, the sign of a against b), the rows' order among equals kept; false, with nothing done,
    // when the first key is not a text of one-byte leading characters.
    bool sortByLeadingText(const FieldSnapshot* first, const std::vector<QString>* folded, bool descending,
                           const std::function<int(int, int)>& compareKeys);
    QString filterTextOf(int field, int row) const;
    // A row's text in a key index (from its snapshot), and the index brought up to date
    // after the row's key changed from oldKey.
    QString keyTextOf(const QString& fieldName, int row) const;
    void updateKeyIndex(const QString& fieldName, int row, const QString& oldKey);
    class KeyIndex;
    // The field's key index, built from its snapshot on first use after each reset.
    KeyIndex& keyIndexOf(const QString& fieldName, const FieldSnapshot& s) const;
    void onSourceSuspended(bool suspended);
    void resolveFields();
    void requestRebuild();
    // Filters, sorts and groups the rows again; the field snapshots are read anew only
    // when the data changed since, so a filter typed or a sort chosen costs no reading.
    void relayout();
    // The texts the grid shows for a field, case-folded: what Contains conditions match.
    const std::vector<QString>& filterTexts(int field) const;
    int childCountOf(const Node* node) const;
    bool nodeHasGroups(const Node* node) const;
    const Node* nodeOf(const QModelIndex& index) const; // the group node of a group row
    const Node* parentNodeOf(const QModelIndex& index) const;
    void buildGroups(Node* node, int level);
    int compareRows(int a, int b, int uptoKey) const;
    bool passesFilter(int row) const;
    const std::vector<QString>& rowTexts(int sourceRow) const;
    const std::vector<QString>& foldedTexts(int field) const;
    // A data row is never a parent: the view then lays a long flat grid out without asking
    // each row for children.
    static constexpr Qt::ItemFlags DataRowFlags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    Qt::ItemFlags dataFlags(int column) const;
    // index() and flags() below a group, or of a grouped grid's top level.
    QModelIndex groupedIndex(int row, int column, const QModelIndex& parent) const;
    Qt::ItemFlags groupedFlags(const QModelIndex& index) const;
    QVariant computeTotal(const Node* node, int field, SummaryType type) const;

    QPointer<GridRowSource> m_source;
    std::vector<std::unique_ptr<GridColumn>> m_columns;
    std::vector<int> m_visualOrder;
    std::vector<GridColumn*> m_sortColumns;
    std::vector<GridColumn*> m_groupColumns;
    std::vector<GridFilterCondition> m_filter;
    std::vector<GridSummaryGroup> m_summaryGroups;
    bool m_caseInsensitive = true;
    bool m_showRowFooter = true;
    bool m_editable = false;
    QString m_previewField;
    int m_previewFieldIndex = -1;

    std::function<bool()> m_movesInPlace;
    QString m_readWithRows;   // see readWithNextRows
    QStringList m_readAlways; // see setFieldsReadWithRows

    int m_updateLock = 0;
    bool m_rebuildPending = false;
    bool m_sourceSuspended = false;
    bool m_dataStale = true;

    std::vector<int> m_order;    // filtered source rows in view order
    std::vector<int> m_position; // source row -> position in m_order, -1 when filtered out
    std::vector<std::unique_ptr<Node>> m_nodes;
    Node m_root;
    std::vector<const Node*> m_leaves; // deepest groups in view order
    QHash<QString, const Node*> m_pathIndex;
    int m_groupLevels = 0;
    std::vector<int> m_filterFields;

    struct SortKey {
        int field;
        bool descending;
    };
    std::vector<SortKey> m_keys;
    // Every source row in the order of the sort keys, filtered or not: a filter keeps this
    // order instead of sorting again. Valid for the keys it was made with while no key value
    // of a row changed (rows that come in or move are placed in it).
    std::vector<int> m_sorted;
    std::vector<SortKey> m_sortedKeys;
    bool m_sortedCaseInsensitive = true;
    bool m_sortedValid = false;
    mutable std::unordered_map<int, FieldSnapshot> m_snapshots;
    mutable std::unordered_map<int, std::vector<QString>> m_folded;
    mutable QCache<int, std::vector<QString>> m_rowCache;
    // A key text's first source row. The rows sit in one vector that renumbering walks
    // straight through; the hash only names each key's place in it (walking a hash of a whole
    // herd on every inserted row cost more than the rest of the insert). The hash is open: each
    // bucket keeps its key's hash beside the key's slot, so a probe reads a key's text only when
    // the hashes match (a hash that compares the text of every key it passes reads a herd's keys
    // all over memory).
    class KeyIndex {
    public:
        bool isEmpty() const { return m_count == 0; }
        bool contains(const QString& key) const { return find(key, hashOf(key)) >= 0; }
        int value(const QString& key, int fallback) const;
        void insert(const QString& key, int row);
        void remove(const QString& key);
        void clear();
        void reserve(int keys);
        template <class F>
        void renumber(F&& renumberRow)
        {
            for (int& r : m_rows)
                r = r >= 0 ? renumberRow(r) : r;
        }

    private:
        static constexpr int Empty = -1;
        static constexpr int Removed = -2;
        struct Bucket {
            quint32 hash = 0;
            int slot = Empty;
        };
        static quint32 hashOf(const QString& key);
        // The bucket holding the key, or -1.
        qsizetype find(const QString& key, quint32 hash) const;
        // New buckets for at least this many keys; the slots of removed keys are dropped.
        void rehash(qsizetype keys);

        std::vector<Bucket> m_buckets; // a power of two of them, at most half in use
        std::vector<QString> m_keys;   // by slot
        std::vector<int> m_rows;       // by slot; -1 for a removed key's slot
        qsizetype m_count = 0;         // keys in the index
        qsizetype m_used = 0;          // buckets that hold a key or a removed key's mark
    };
    mutable QHash<QString, KeyIndex> m_keyIndex;
    mutable std::vector<QRegularExpression> m_likePatterns;
    std::vector<QString> m_containsNeedles; // folded, by condition
    mutable std::unordered_map<int, std::vector<QString>> m_filterTexts;
};

} // namespace Platform
