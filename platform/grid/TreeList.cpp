/*
 * Shows the rows of a GridModel as a tree. TreeListModel links each row, taken in the flat model's
 * view order, under the row whose key field equals its parent field; the nodes live in a vector
 * addressed by index, and roots and children are kept in view order. Each rowsRebuilt from the
 * flat model triggers a full rebuild, while a single inserted or moved row is placed in the tree
 * on its own unless its key touches other rows. TreeList wraps a QTreeView over this model,
 * mirrors the GridModel's sorting on the header, holds the first build until it is shown, and
 * tracks open nodes for collapseAll. printTableOf walks the tree depth first.
 */
#include "platform/grid/TreeList.h"

#include "platform/grid/GridPrint.h"
#include "platform/grid/GridWidgets.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace Platform {

// ---------------------------------------------------------------- model

TreeListModel::TreeListModel(QObject* parent) : QAbstractItemModel(parent), m_flat(new GridModel(this))
{
    m_flat->setShowRowFooter(false);
    connect(m_flat, &GridModel::rowsRebuilt, this, &TreeListModel::rebuild);
    connect(m_flat, &GridModel::sourceRowInserted, this, &TreeListModel::onRowInserted);
    connect(m_flat, &GridModel::sourceRowMoved, this, &TreeListModel::onRowMoved);
    // Every header section is reported as changed; max(0, …) keeps the last section from falling
    // below the first when there are no columns.
    connect(m_flat, &GridModel::columnsChanged, this,
            [this] { emit headerDataChanged(Qt::Horizontal, 0, std::max(0, columnCount() - 1)); });
}

void TreeListModel::setKeyFieldName(const QString& name)
{
    m_keyField = name;
    // Both fields are read with the rows, so their snapshots and lookups exist for the parent
    // matching below. Each setter rebuilds at once.
    m_flat->setFieldsReadWithRows({m_keyField, m_parentField});
    rebuild();
}

void TreeListModel::setParentFieldName(const QString& name)
{
    m_parentField = name;
    m_flat->setFieldsReadWithRows({m_keyField, m_parentField});
    rebuild();
}

void TreeListModel::rebuild()
{
    // While the columns' model holds its changes, the tree follows its one rebuild at the end.
    if (m_flat->isUpdating()) {
        m_flat->markDirty();
        return;
    }
    beginResetModel();
    m_nodes.clear();
    m_roots.clear();
    GridRowSource* src = m_flat->source();
    const int n = src ? src->rowCount() : 0;
    // Maps each source row to its node. Rows that are not in the view order, such as filtered
    // rows, stay at -1 and get no node.
    m_nodeOfRow.assign(size_t(n), -1);
    const std::vector<int>& order = m_flat->viewOrder();
    m_nodes.reserve(order.size());
    // Nodes are created in view order, so at build time a node's number is its view position; this
    // is why children appended below stay in view order.
    for (int r : order) {
        m_nodeOfRow[size_t(r)] = int(m_nodes.size());
        m_nodes.push_back({r});
    }
    const int keyField = src ? src->fieldIndex(m_keyField) : -1;
    const int parentField = src ? src->fieldIndex(m_parentField) : -1;
    // Without both fields, every node remains a root.
    if (keyField >= 0 && parentField >= 0) {
        // Every row's parent row in one pass over the parent keys (read with the rows, as the
        // key field is): row by row in view order would fetch the source's rows in random order.
        const std::vector<int> parentRows = m_flat->findSourceRows(m_keyField, m_parentField);
        for (int r = 0; r < n; ++r) {
            const int node = m_nodeOfRow[size_t(r)];
            const int pr = parentRows[size_t(r)];
            if (node >= 0)
                m_nodes[size_t(node)].parent = pr >= 0 && pr != r ? m_nodeOfRow[size_t(pr)] : -1;
        }
        // Cut loops of parents: walk up from each node; a node met again on the same walk closes a loop.
        std::vector<int> mark(m_nodes.size(), 0); // 0 new, 1 on this walk, 2 done
        std::vector<int> path;
        for (size_t i = 0; i < m_nodes.size(); ++i) {
            path.clear();
            int cur = int(i);
            // Example: with A → B → C → A, the walk from A marks A, B and C as on this walk, then
            // reaches A again while it is still marked 1. C's parent, the step that closed the
            // loop, is cut, so C becomes a root.
            while (cur >= 0 && mark[size_t(cur)] == 0) {
                mark[size_t(cur)] = 1;
                path.push_back(cur);
                cur = m_nodes[size_t(cur)].parent;
            }
            // Reaching a node marked 2 means it was finished on an earlier walk and is not a loop.
            if (cur >= 0 && mark[size_t(cur)] == 1)
                m_nodes[size_t(path.back())].parent = -1;
            // Walked nodes are marked done, so each node is walked only once across all starts.
            for (int p : path)
                mark[size_t(p)] = 2;
        }
    }
    // Nodes are visited in number order, so every sibling list receives its members in view order,
    // and indexInParent is their position.
    for (size_t i = 0; i < m_nodes.size(); ++i) {
        Node& node = m_nodes[i];
        std::vector<int>& siblings = node.parent >= 0 ? m_nodes[size_t(node.parent)].children : m_roots;
        node.indexInParent = int(siblings.size());
        siblings.push_back(int(i));
    }
    endResetModel();
}

namespace {
QString snapshotText(const FieldSnapshot* s, int row)
{
    // Empty for a missing snapshot, a row out of range, or a null value. Numbers use 17
    // significant digits, so equal doubles give equal texts.
    if (!s || row < 0 || row >= s->size() || s->isNull(row))
        return {};
    return s->texts.empty() ? QString::number(s->numbers[size_t(row)], 'g', 17) : s->texts[size_t(row)];
}
} // namespace

int TreeListModel::parentNodeOfRow(int sourceRow) const
{
    GridRowSource* src = m_flat->source();
    const int parentField = src ? src->fieldIndex(m_parentField) : -1;
    const FieldSnapshot* parents = parentField >= 0 ? m_flat->snapshot(parentField) : nullptr;
    if (!parents || sourceRow >= parents->size() || parents->isNull(sourceRow))
        return -1;
    const QVariant parentKey = parents->texts.empty()
                                   ? valueOfNumber(parents->numbers[size_t(sourceRow)], parents->kind)
                                   : QVariant(parents->texts[size_t(sourceRow)]);
    const int pr = m_flat->findSourceRow(m_keyField, parentKey);
    return pr >= 0 && pr != sourceRow && pr < int(m_nodeOfRow.size()) ? m_nodeOfRow[size_t(pr)] : -1;
}

bool TreeListModel::keyInUse(int sourceRow) const
{
    GridRowSource* src = m_flat->source();
    const int keyField = src ? src->fieldIndex(m_keyField) : -1;
    const int parentField = src ? src->fieldIndex(m_parentField) : -1;
    const FieldSnapshot* keys = keyField >= 0 ? m_flat->snapshot(keyField) : nullptr;
    const FieldSnapshot* parents = parentField >= 0 ? m_flat->snapshot(parentField) : nullptr;
    if (!keys || !parents || keys->texts.empty() != parents->texts.empty())
        return true;
    const QString key = snapshotText(keys, sourceRow);
    // An empty or null key cannot be named by any row.
    if (key.isEmpty())
        return false;
    const QVariant keyValue =
        keys->texts.empty() ? valueOfNumber(keys->numbers[size_t(sourceRow)], keys->kind) : QVariant(key);
    // Another row is found first for this key, so the key is shared.
    if (m_flat->findSourceRow(m_keyField, keyValue) != sourceRow)
        return true;
    // The parent field's index names the first row that has this key as its parent; only a
    // row that is its own parent needs the others looked through.
    const int firstChild = m_flat->findSourceRow(m_parentField, keyValue);
    // Another row names this key, so it is in use; -1 means no row names it.
    if (firstChild != sourceRow)
        return firstChild >= 0;
    const bool textual = !parents->texts.empty();
    // Only rows after this one are scanned, since the lookup has already returned this row as the
    // first child. A numeric value is compared through the same 17-digit text as the key.
    for (int r = sourceRow + 1; r < parents->size(); ++r) {
        if (parents->isNull(r))
            continue;
        if (textual ? parents->texts[size_t(r)] == key : snapshotText(parents, r) == key)
            return true;
    }
    return false;
}

int TreeListModel::siblingPosition(const std::vector<int>& siblings, int sourceRow) const
{
    // Binary search by view position, which requires the siblings to be sorted that way; rebuild
    // and both single-row paths keep them so. With siblings at view positions 2, 5 and 9 and the
    // row at 6, the result is 2.
    const int at = m_flat->viewPositionOf(sourceRow);
    return int(std::lower_bound(siblings.begin(), siblings.end(), at,
                                [this](int node, int position) {
                                    return m_flat->viewPositionOf(m_nodes[size_t(node)].sourceRow) < position;
                                })
               - siblings.begin());
}

QModelIndex TreeListModel::nodeIndex(int node) const
{
    // Node -1 gives the invalid index, which stands for the root when passed to the begin… calls.
    return node < 0 ? QModelIndex() : createIndex(m_nodes[size_t(node)].indexInParent, 0, quintptr(node));
}

void TreeListModel::onRowInserted(int sourceRow)
{
    // Rows at or after the insertion shift up by one, and the map gains a -1 slot, before any
    // early return, so the mapping stays aligned even when no node is added.
    for (Node& node : m_nodes)
        if (node.sourceRow >= sourceRow)
            ++node.sourceRow;
    m_nodeOfRow.insert(m_nodeOfRow.begin() + sourceRow, -1);
    // A row that is not in the view gets no node.
    if (m_flat->viewPositionOf(sourceRow) < 0)
        return;
    GridRowSource* src = m_flat->source();
    if (!src || src->fieldIndex(m_keyField) < 0 || src->fieldIndex(m_parentField) < 0 || keyInUse(sourceRow)) {
        rebuild();
        return;
    }
    const int parent = parentNodeOfRow(sourceRow);
    const int node = int(m_nodes.size());
    const int pos = siblingPosition(parent >= 0 ? m_nodes[size_t(parent)].children : m_roots, sourceRow);
    // beginInsertRows is called before the structure changes, as QAbstractItemModel requires.
    beginInsertRows(nodeIndex(parent), pos, pos);
    // The node is appended at the end, so existing node numbers stay valid; only the later
    // siblings' indexInParent values shift.
    m_nodes.push_back({sourceRow, parent, pos, {}});
    std::vector<int>& siblings = parent >= 0 ? m_nodes[size_t(parent)].children : m_roots;
    siblings.insert(siblings.begin() + pos, node);
    for (size_t i = size_t(pos) + 1; i < siblings.size(); ++i)
        m_nodes[size_t(siblings[i])].indexInParent = int(i);
    m_nodeOfRow[size_t(sourceRow)] = node;
    endInsertRows();
}

void TreeListModel::onRowMoved(int from, int to)
{
    if (from < 0 || to < 0 || from >= int(m_nodeOfRow.size()) || to >= int(m_nodeOfRow.size())) {
        rebuild();
        return;
    }
    const int node = m_nodeOfRow[size_t(from)];
    // Source rows are renumbered as if a single row were rotated. With from 2 and to 5, row 2
    // becomes 5 and rows 3 to 5 become 2 to 4. The map is rotated the same way below.
    for (Node& n : m_nodes) {
        int& r = n.sourceRow;
        if (r == from)
            r = to;
        else if (from < to && r > from && r <= to)
            --r;
        else if (to < from && r >= to && r < from)
            ++r;
    }
    if (from < to)
        std::rotate(m_nodeOfRow.begin() + from, m_nodeOfRow.begin() + from + 1, m_nodeOfRow.begin() + to + 1);
    else if (to < from)
        std::rotate(m_nodeOfRow.begin() + to, m_nodeOfRow.begin() + from, m_nodeOfRow.begin() + from + 1);
    GridRowSource* src = m_flat->source();
    // A full rebuild is done when the row has no node, is out of the view after the move, has
    // children whose branch could change, lacks a field, or has a key that touches other rows.
    if (node < 0 || m_flat->viewPositionOf(to) < 0 || !m_nodes[size_t(node)].children.empty() || !src
        || src->fieldIndex(m_keyField) < 0 || src->fieldIndex(m_parentField) < 0 || keyInUse(to)) {
        rebuild();
        return;
    }
    const int oldParent = m_nodes[size_t(node)].parent;
    const int oldPos = m_nodes[size_t(node)].indexInParent;
    const int newParent = parentNodeOfRow(to);
    auto siblingsOf = [this](int parent) -> std::vector<int>& {
        return parent >= 0 ? m_nodes[size_t(parent)].children : m_roots;
    };
    std::vector<int>& oldSiblings = siblingsOf(oldParent);
    // The node is taken out only to find its new position among the siblings without itself, then
    // put back, so beginMoveRows still sees the old structure.
    oldSiblings.erase(oldSiblings.begin() + oldPos);
    const int newPos = siblingPosition(siblingsOf(newParent), to);
    oldSiblings.insert(oldSiblings.begin() + oldPos, node);
    if (newParent != oldParent || newPos != oldPos) {
        // Moved, not removed and inserted: the view keeps the node current.
        const bool down = newParent == oldParent && newPos > oldPos;
        // beginMoveRows counts the destination before the removal, so a move down within the same
        // parent needs one more: oldPos 1 to newPos 3 is passed as 4.
        beginMoveRows(nodeIndex(oldParent), oldPos, oldPos, nodeIndex(newParent), down ? newPos + 1 : newPos);
        oldSiblings.erase(oldSiblings.begin() + oldPos);
        for (size_t i = size_t(oldPos); i < oldSiblings.size(); ++i)
            m_nodes[size_t(oldSiblings[i])].indexInParent = int(i);
        std::vector<int>& newSiblings = siblingsOf(newParent);
        newSiblings.insert(newSiblings.begin() + newPos, node);
        for (size_t i = size_t(newPos); i < newSiblings.size(); ++i)
            m_nodes[size_t(newSiblings[i])].indexInParent = int(i);
        m_nodes[size_t(node)].parent = newParent;
        endMoveRows();
    }
    const QModelIndex first = nodeIndex(node);
    // The whole row is reported as changed even without a move, since its values may have changed.
    emit dataChanged(first, first.siblingAtColumn(std::max(0, columnCount() - 1)));
}

int TreeListModel::sourceRow(const QModelIndex& index) const
{
    if (!index.isValid())
        return -1;
    // An index's internal id is its node number, in every column.
    return m_nodes[size_t(index.internalId())].sourceRow;
}

QModelIndex TreeListModel::indexOfSourceRow(int sourceRow, int column) const
{
    // Invalid for rows out of range and for rows with no node.
    if (sourceRow < 0 || sourceRow >= int(m_nodeOfRow.size()) || m_nodeOfRow[size_t(sourceRow)] < 0)
        return {};
    const int node = m_nodeOfRow[size_t(sourceRow)];
    return createIndex(m_nodes[size_t(node)].indexInParent, column, quintptr(node));
}

std::vector<std::pair<int, int>> TreeListModel::depthFirst() const
{
    std::vector<std::pair<int, int>> out;
    out.reserve(m_nodes.size());
    std::vector<std::pair<int, int>> stack;
    for (auto it = m_roots.rbegin(); it != m_roots.rend(); ++it)
        stack.push_back({*it, 0});
    while (!stack.empty()) {
        const auto [node, depth] = stack.back();
        stack.pop_back();
        out.push_back({m_nodes[size_t(node)].sourceRow, depth});
        const auto& ch = m_nodes[size_t(node)].children;
        for (auto it = ch.rbegin(); it != ch.rend(); ++it)
            stack.push_back({*it, depth + 1});
    }
    return out;
}

QModelIndex TreeListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= columnCount())
        return {};
    const std::vector<int>& siblings = parent.isValid() ? m_nodes[size_t(parent.internalId())].children : m_roots;
    if (row >= int(siblings.size()))
        return {};
    return createIndex(row, column, quintptr(siblings[size_t(row)]));
}

QModelIndex TreeListModel::parent(const QModelIndex& child) const
{
    if (!child.isValid())
        return {};
    const int p = m_nodes[size_t(child.internalId())].parent;
    if (p < 0)
        return {};
    return createIndex(m_nodes[size_t(p)].indexInParent, 0, quintptr(p));
}

int TreeListModel::rowCount(const QModelIndex& parent) const
{
    // Only column 0 has children, as Qt's tree views expect.
    if (parent.column() > 0)
        return 0;
    return int(parent.isValid() ? m_nodes[size_t(parent.internalId())].children.size() : m_roots.size());
}

int TreeListModel::columnCount(const QModelIndex&) const
{
    return m_flat->columnCountTotal();
}

QVariant TreeListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid())
        return {};
    const GridColumn* col = m_flat->column(index.column());
    const int r = sourceRow(index);
    switch (role) {
    case Qt::DisplayRole:
        return m_flat->displayText(r, col);
    case Qt::EditRole:
        return m_flat->cellValue(r, col);
    case Qt::TextAlignmentRole:
        // The column's horizontal alignment, centred vertically.
        return QVariant::fromValue(col->alignment() | Qt::AlignVCenter);
    case GridModel::SourceRowRole:
        return r;
    default:
        return {};
    }
}

QVariant TreeListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    return m_flat->headerData(section, orientation, role);
}

Qt::ItemFlags TreeListModel::flags(const QModelIndex& index) const
{
    return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

// ---------------------------------------------------------------- widget

namespace {
// Replaces QTreeView's own keyboard search with the owner's auto search. It holds a pointer to the
// owner's flag, so switching auto search takes effect at once.
class TreeView : public QTreeView {
public:
    TreeView(TreeList* owner, std::function<void(const QString&)> search, bool* autoSearch)
        : QTreeView(owner), m_search(std::move(search)), m_autoSearch(autoSearch)
    {}
    void keyboardSearch(const QString&) override {}

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        const QString text = event->text();
        // Printable text typed without Ctrl or Alt goes to the search. '+', '-' and '*' are left
        // to QTreeView, which uses them to expand and collapse.
        if (*m_autoSearch && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) && !text.isEmpty()
            && text.at(0).isPrint() && text != u"+" && text != u"-" && text != u"*") {
            m_search(text);
            event->accept();
            return;
        }
        QTreeView::keyPressEvent(event);
    }

private:
    std::function<void(const QString&)> m_search;
    bool* m_autoSearch;
};
} // namespace

TreeList::TreeList(QWidget* parent) : GridView(parent)
{
    m_tree = new TreeListModel(this);
    m_view = new TreeView(
        this, [this](const QString& t) { autoSearchKey(t); }, &m_autoSearch);
    m_view->setModel(m_tree);
    m_view->setUniformRowHeights(true);
    m_view->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_view->setSelectionMode(QAbstractItemView::SingleSelection);
    m_view->setAllColumnsShowFocus(true);
    m_view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's own sorting stays off; header clicks are routed to the GridModel below.
    m_view->setSortingEnabled(false);
    m_view->header()->setSectionsClickable(true);
    m_view->header()->setSectionsMovable(true);
    m_view->header()->setSortIndicatorShown(true);
    m_view->header()->setStretchLastSection(false);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_view);
    setFocusProxy(m_view);

    GridModel* cols = model();
    connect(cols, &GridModel::columnsChanged, this, &TreeList::syncHeader);
    connect(cols, &GridModel::sortingChanged, this, &TreeList::syncHeader);
    connect(m_view->header(), &QHeaderView::sectionClicked, this, [this](int logical) {
        GridColumn* c = column(logical);
        if (!c || !c->allowSorting())
            return;
        // A column that is not ascending, whether descending or unsorted, becomes ascending. Shift
        // adds the column to the sort instead of replacing it.
        const SortOrder next = c->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
        if (QApplication::keyboardModifiers() & Qt::ShiftModifier)
            addSort(c, next);
        else
            sortBy(c, next);
    });
    followHeaderSections(m_view->header());
    // After a reset, the header is synced again and the source's current row is selected again.
    connect(m_tree, &QAbstractItemModel::modelReset, this, [this] {
        syncHeader();
        if (GridRowSource* src = source())
            onSourceCurrentChanged(src->currentRow());
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::currentChanged, this, [this](const QModelIndex& current) {
        if (const int row = m_tree->sourceRow(current); row >= 0)
            viewRowChanged(row);
    });
    connect(m_view, &QAbstractItemView::doubleClicked, this, [this] { emit doubleClicked(); });
    // Open nodes are kept as persistent indexes, so collapseAll can close them one by one.
    connect(m_view, &QTreeView::expanded, this, [this](const QModelIndex& node) { m_expanded.insert(node); });
    connect(m_view, &QTreeView::collapsed, this, [this](const QModelIndex& node) { m_expanded.remove(node); });
    // A reset closes every node (before the current node is shown again).
    connect(m_tree, &QAbstractItemModel::modelAboutToBeReset, this, [this] {
        m_expanded.clear();
        m_expandedAll = false;
    });
    m_view->viewport()->installEventFilter(this);
    m_view->header()->installEventFilter(this);
}

TreeList::~TreeList()
{
    // The layout is saved on destruction only when storing is on and a file is named.
    if (storeToIniFile() && !layoutFileName().isEmpty())
        saveLayout();
    deleteColumnChooser();
}

void TreeList::setSource(GridRowSource* source)
{
    if (GridRowSource* old = this->source())
        disconnect(old, nullptr, this, nullptr);
    // A first source set while the widget is hidden and never shown holds the model in an update;
    // buildIfHeld ends it.
    if (source && !m_shownOnce && !m_heldUntilShown && !isVisible()) {
        m_heldUntilShown = true;
        model()->beginUpdate();
    }
    model()->setSource(source);
    if (source) {
        connect(source, &GridRowSource::currentRowChanged, this, &TreeList::onSourceCurrentChanged);
        connect(source, &GridRowSource::updatesSuspendedChanged, this,
                [this](bool suspended) { m_view->viewport()->setUpdatesEnabled(!suspended && !m_paintHeld); });
        onSourceCurrentChanged(source->currentRow());
    }
}

void TreeList::buildIfHeld() const
{
    // Does nothing once the hold has ended, so every caller that needs the tree built may call it.
    if (!m_heldUntilShown)
        return;
    m_heldUntilShown = false;
    model()->endUpdate();
    if (m_paintHeld) {
        m_paintHeld = false;
        // Painting resumes unless the source is still suspended.
        m_view->viewport()->setUpdatesEnabled(!(source() && source()->updatesSuspended()));
    }
}

void TreeList::showEvent(QShowEvent* event)
{
    m_shownOnce = true;
    if (m_heldUntilShown && !m_paintHeld) {
        // Built when the events of the showing are done, before the tree paints: a screen
        // that changes the rows' order as the page shows (the pedigree's parent index) has
        // the tree built once, in that order.
        m_paintHeld = true;
        m_view->viewport()->setUpdatesEnabled(false);
        // Queued, so the build runs after the current events are processed, while painting stays
        // off until then.
        QMetaObject::invokeMethod(
            this, [this] { buildIfHeld(); }, Qt::QueuedConnection);
    }
    GridView::showEvent(event);
}

GridColumn* TreeList::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    // With no name given, the name is the object's name followed by the field name without spaces:
    // object "tree" and field "Birth Date" give "treeBirthDate".
    QString n = name;
    if (n.isEmpty()) {
        n = fieldName;
        n.remove(u' ');
        n.prepend(objectName());
    }
    GridColumn* c = model()->addColumn(fieldName, caption, n);
    // The tree is rebuilt so its column count follows the new column.
    m_tree->rebuild();
    return c;
}

void TreeList::syncHeader()
{
    QHeaderView* head = m_view->header();
    // Nothing is done until the header shows every model column; only the first sort column gets
    // the indicator.
    if (!showColumnsInHeader(head, false) || head->count() != model()->columnCountTotal())
        return;
    const auto sorts = model()->sortColumns();
    // QHeaderView draws Qt::AscendingOrder with the style's down arrow; the grids draw an
    // ascending column with the up arrow, and the tree's arrow must point as theirs do.
    if (!sorts.empty())
        head->setSortIndicator(sorts.front()->index(), sorts.front()->sortOrder() == SortOrder::Descending
                                                           ? Qt::AscendingOrder
                                                           : Qt::DescendingOrder);
    else
        head->setSortIndicator(-1, Qt::AscendingOrder);
}

void TreeList::expandAll()
{
    // Built first, so expandAll reaches the real nodes. The flag lets collapseAll close everything
    // at once.
    buildIfHeld();
    m_expandedAll = true;
    m_view->expandAll();
}

void TreeList::collapseAll()
{
    // Closing the few open nodes one by one spares laying the whole tree out again (a herd's
    // tree after each saved animal); many open nodes are closed at once.
    constexpr int kOneByOne = 64;
    if (m_expandedAll || m_expanded.size() > kOneByOne) {
        m_view->collapseAll();
    } else {
        const QSet<QPersistentModelIndex> open = m_expanded; // collapse() reports back into it
        for (const QPersistentModelIndex& node : open)
            if (node.isValid())
                m_view->collapse(node);
    }
    m_expanded.clear();
    m_expandedAll = false;
}

int TreeList::currentSourceRow() const
{
    // Built first so the current index is meaningful; the result is -1 when there is none.
    buildIfHeld();
    return m_tree->sourceRow(m_view->currentIndex());
}

bool TreeList::setCurrentSourceRow(int sourceRow)
{
    return showAsCurrent(m_tree->indexOfSourceRow(sourceRow));
}

void TreeList::gotoFirst()
{
    buildIfHeld();
    const QModelIndex first = m_tree->index(0, 0);
    if (first.isValid())
        setCurrentSourceRow(m_tree->sourceRow(first));
}

void TreeList::gotoLast()
{
    buildIfHeld();
    QModelIndex last = m_tree->index(m_tree->rowCount() - 1, 0);
    // The last visible row: while the last row is expanded and has children, step into its last
    // child.
    while (last.isValid() && m_view->isExpanded(last) && m_tree->rowCount(last) > 0)
        last = m_tree->index(m_tree->rowCount(last) - 1, 0, last);
    if (last.isValid())
        setCurrentSourceRow(m_tree->sourceRow(last));
}

void TreeList::gotoPrior()
{
    buildIfHeld();
    const QModelIndex above = m_view->indexAbove(m_view->currentIndex());
    if (above.isValid())
        setCurrentSourceRow(m_tree->sourceRow(above));
}

void TreeList::gotoNext()
{
    buildIfHeld();
    const QModelIndex current = m_view->currentIndex();
    // With no current row, the next row is the first root.
    const QModelIndex below = current.isValid() ? m_view->indexBelow(current) : m_tree->index(0, 0);
    if (below.isValid())
        setCurrentSourceRow(m_tree->sourceRow(below));
}

int TreeList::currentParentRow() const
{
    buildIfHeld();
    return m_tree->sourceRow(m_view->currentIndex().parent());
}

int TreeList::currentParentChildCount() const
{
    buildIfHeld();
    const QModelIndex parent = m_view->currentIndex().parent();
    // -1 when the current row is a root or there is none. Column 0 is used because rowCount is 0
    // for any other column.
    return parent.isValid() ? m_tree->rowCount(parent.siblingAtColumn(0)) : -1;
}

bool TreeList::revealParentOfCurrent(int maxChildren)
{
    buildIfHeld();
    const QModelIndex parent = m_view->currentIndex().parent();
    // False when there is no parent, or when the parent has more children than maxChildren.
    // Otherwise the parent's ancestors are expanded and the parent is scrolled into view.
    if (!parent.isValid() || m_tree->rowCount(parent.siblingAtColumn(0)) > maxChildren)
        return false;
    for (QModelIndex p = parent.parent(); p.isValid(); p = p.parent())
        m_view->expand(p);
    m_view->scrollTo(parent);
    return true;
}

void TreeList::setHeaderFont(const QFont& font, const QColor& color)
{
    m_view->header()->setFont(font);
    if (color.isValid()) {
        QPalette p = m_view->header()->palette();
        p.setColor(QPalette::ButtonText, color);
        m_view->header()->setPalette(p);
    }
}

void TreeList::setCellFont(const QFont& font, const QColor& color)
{
    m_view->setFont(font);
    if (color.isValid()) {
        QPalette p = m_view->palette();
        p.setColor(QPalette::Text, color);
        m_view->setPalette(p);
    }
}

QFont TreeList::headerFont() const
{
    return m_view->header()->font();
}

QFont TreeList::cellFont() const
{
    return m_view->font();
}

void TreeList::bestFitAll()
{
    const QFontMetrics cells(m_view->font());
    const QFontMetrics head(m_view->header()->font());
    for (int i = 0; i < columnCount(); ++i) {
        GridColumn* c = column(i);
        if (!c->isVisible())
            continue;
        // A column's width is its caption plus 24, or its widest cell among the rows in the
        // viewport, up to 500 rows, plus 12.
        int w = head.horizontalAdvance(c->caption()) + 24;
        QModelIndex idx = m_view->indexAt(QPoint(1, 1));
        int rows = 0;
        while (idx.isValid() && m_view->visualRect(idx).top() < m_view->viewport()->height() && rows++ < 500) {
            int extra = 12;
            // The first visual column also makes room for the indentation of each level, the row
            // itself included: depth 2 with indentation 20 gives an extra 12 + 40 = 52.
            if (m_view->header()->visualIndex(i) == 0) {
                int depth = 1;
                for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
                    ++depth;
                extra += depth * m_view->indentation();
            }
            w = std::max(w, cells.horizontalAdvance(m_tree->data(idx.siblingAtColumn(i)).toString()) + extra);
            idx = m_view->indexBelow(idx);
        }
        c->setWidth(w);
    }
}

bool TreeList::hasDefaults() const
{
    return bool(m_defaults);
}

void TreeList::writeLayout(IniFile&, const QString&) const {}

void TreeList::readLayout(const IniFile& ini, const QString& section)
{
    // Loaded inside one update. The sorting is cleared first, so the saved sorts replace the
    // current ones rather than adding to them.
    model()->beginUpdate();
    loadColumnsLayout(ini, section, *model());
    model()->clearSorting();
    loadSortLayout(ini, section, *model());
    model()->endUpdate();
    syncHeader();
}

void TreeList::markDefaults()
{
    // Records the current columns and sorting; restoreDefaults does nothing until they have been
    // recorded.
    if (!m_defaults)
        m_defaults = std::make_unique<GridColumnDefaults>();
    m_defaults->mark(*model());
}

void TreeList::restoreDefaults()
{
    if (!m_defaults)
        return;
    model()->beginUpdate();
    m_defaults->restoreColumns(*model());
    m_defaults->restoreSorting(*model());
    model()->endUpdate();
    syncHeader();
}

void TreeList::refresh(bool expand)
{
    // A tree not built yet reads the fresh rows when it is built.
    const int row = m_tree->sourceRow(m_view->currentIndex());
    model()->beginUpdate();
    if (GridRowSource* src = source())
        src->refresh();
    model()->markDirty();
    model()->endUpdate();
    if (expand)
        expandAll();
    GridRowSource* src = source();
    setCurrentSourceRow(src && src->currentRow() >= 0 ? src->currentRow() : row);
}

void TreeList::onSourceCurrentChanged(int row)
{
    // The flag stops the source and the view from setting each other's current row in a loop. A
    // negative row is ignored.
    if (m_syncing || row < 0)
        return;
    m_syncing = true;
    setCurrentSourceRow(row);
    m_syncing = false;
}

void TreeList::autoSearchKey(const QString& text)
{
    buildIfHeld();
    const QString wanted = searchTextAfter(text);
    const QModelIndex current = m_view->currentIndex();
    // Searches the current cell's column, or the first visual column when there is no current
    // cell.
    GridColumn* col = column(current.isValid() ? current.column() : m_view->header()->logicalIndex(0));
    if (!col)
        return;
    const auto order = m_tree->depthFirst();
    const int n = int(order.size());
    int start = 0;
    // The search starts at the current row's place in depth-first order, collapsed nodes included,
    // and wraps around. The current row is checked first, so a longer text that still matches it
    // stays on it. The application beeps when nothing matches.
    for (int i = 0; i < n; ++i)
        if (order[size_t(i)].first == currentSourceRow())
            start = i;
    for (int i = 0; i < n; ++i) {
        const int r = order[size_t((start + i) % n)].first;
        if (model()->displayText(r, col).startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentSourceRow(r);
            return;
        }
    }
    QApplication::beep();
}

PrintTable TreeList::printTable(const std::vector<GridColumn*>& columns) const
{
    return printTableOf(*this, columns);
}

PrintTable printTableOf(const TreeList& tree)
{
    return printTableOf(tree, tree.model()->shownColumns());
}

PrintTable printTableOf(const TreeList& tree, const std::vector<GridColumn*>& shown)
{
    PrintTable table;
    table.indentDataLines = true;
    const GridModel& cols = *tree.model();
    for (const GridColumn* c : shown)
        table.columns.push_back({c->caption(), c->width(), c->alignment()});
    for (const auto& [row, depth] : tree.treeModel()->depthFirst()) {
        PrintTable::Line line;
        line.level = depth;
        for (const GridColumn* c : shown)
            line.cells << cols.displayText(row, c);
        table.lines.push_back(line);
    }
    return table;
}

} // namespace Platform
