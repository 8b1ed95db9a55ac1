#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRowSource.h"
#include "platform/grid/GridView.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QSet>

#include <memory>
#include <vector>

class QTreeView;

namespace Platform {

struct GridColumnDefaults;

// The rows of a source as a tree: each row hangs under the row whose key field
// equals its parent field ("Dam ID" under "Animal ID"); rows whose parent is not in
// the source ("-1", empty) are roots; a loop of parents is cut at the row that
// closes it. Children keep the sort order of the columns.
class TreeListModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TreeListModel(QObject* parent = nullptr);

    GridModel* columns() const { return m_flat; } // columns, sorting, snapshots
    void setKeyFieldName(const QString& name);
    QString keyFieldName() const { return m_keyField; }
    void setParentFieldName(const QString& name);
    QString parentFieldName() const { return m_parentField; }

    int sourceRow(const QModelIndex& index) const;
    QModelIndex indexOfSourceRow(int sourceRow, int column = 0) const;
    int nodeCount() const { return int(m_nodes.size()); }
    // Depth-first order of every node with its depth (for printing).
    std::vector<std::pair<int, int>> depthFirst() const;

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void rebuild();

private:
    // One source row came in or moved (GridModel placed it): the node is hung in, or
    // moved, without rebuilding the tree; anything less simple rebuilds it.
    void onRowInserted(int sourceRow);
    void onRowMoved(int from, int to);
    // The node the row hangs under (-1: a root), by its parent field.
    int parentNodeOfRow(int sourceRow) const;
    // Whether other rows hang under this row's key, or another row has the same key.
    bool keyInUse(int sourceRow) const;
    // Where a node goes among its siblings: in the view order of the columns.
    int siblingPosition(const std::vector<int>& siblings, int sourceRow) const;
    QModelIndex nodeIndex(int node) const;

    struct Node {
        int sourceRow;
        int parent = -1;
        int indexInParent = 0;
        std::vector<int> children{};
    };
    GridModel* m_flat;
    QString m_keyField;
    QString m_parentField;
    std::vector<Node> m_nodes;
    std::vector<int> m_roots;
    std::vector<int> m_nodeOfRow;
};

// The pedigree-style tree list: columns, click and shift-click sorting, whole-row
// selection following the source's current row, auto-search, fonts, best fit,
// column chooser, layout file and printing (through GridPrintLink).
class TreeList : public GridView {
    Q_OBJECT
public:
    explicit TreeList(QWidget* parent = nullptr);
    ~TreeList() override;

    // A tree bound while hidden builds its nodes when it is first shown or first asked for
    // them (treeModel(), the current node, printing): a hidden tree over a big herd costs
    // nothing until then. Once built it follows every change, shown or not.
    void setSource(GridRowSource* source) override;
    TreeListModel* treeModel() const
    {
        buildIfHeld();
        return m_tree;
    }
    GridModel* model() const override { return m_tree->columns(); }
    QTreeView* view() const override { return m_view; }

    void setKeyFieldName(const QString& name) override { m_tree->setKeyFieldName(name); }
    QString keyFieldName() const override { return m_tree->keyFieldName(); }
    // Rebuilds the tree under the new parent field.
    void setParentFieldName(const QString& name) { m_tree->setParentFieldName(name); }
    QString parentFieldName() const { return m_tree->parentFieldName(); }

    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {}) override;

    void expandAll() override;
    void collapseAll() override;
    int currentSourceRow() const override;
    bool setCurrentSourceRow(int sourceRow) override;
    void gotoFirst() override;
    void gotoPrior() override;
    void gotoNext() override;
    void gotoLast() override;
    // The focused node's parent and its number of children (-1 when none).
    int currentParentRow() const;
    int currentParentChildCount() const;
    // Shows the focused node's parent when it has at most maxChildren children.
    bool revealParentOfCurrent(int maxChildren);

    void setHeaderFont(const QFont& font, const QColor& color = {}) override;
    void setCellFont(const QFont& font, const QColor& color = {}) override;
    QFont headerFont() const override;
    QFont cellFont() const override;

    void bestFitAll() override;

    // ---- layout file: the columns, their order and the sorting
    void markDefaults() override;
    void restoreDefaults() override;

    // Reloads the rows keeping the current row; expand opens every node.
    void refresh(bool expand = false) override;

    // Every node, indented by its depth.
    PrintTable printTable(const std::vector<GridColumn*>& columns) const override;

protected:
    void showEvent(QShowEvent* event) override;
    void writeLayout(IniFile& ini, const QString& section) const override;
    void readLayout(const IniFile& ini, const QString& section) override;
    bool hasDefaults() const override;

private:
    void buildIfHeld() const;
    void syncHeader();
    void onSourceCurrentChanged(int row);
    void autoSearchKey(const QString& text);

    TreeListModel* m_tree;
    QTreeView* m_view;
    // From a binding while the tree has never been shown to its first showing (or the first
    // question on its nodes), the columns' model holds its rows.
    mutable bool m_heldUntilShown = false;
    mutable bool m_paintHeld = false; // shown, its build queued
    bool m_shownOnce = false;
    std::unique_ptr<GridColumnDefaults> m_defaults;
    // The nodes opened one by one (by the user, or to show the current node), so that
    // collapseAll can close just those; after expandAll every node may be open.
    QSet<QPersistentModelIndex> m_expanded;
    bool m_expandedAll = false;
};

} // namespace Platform
