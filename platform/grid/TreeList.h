#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRowSource.h"

#include <QAbstractItemModel>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QSet>
#include <QWidget>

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
        std::vector<int> children;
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
class TreeList : public QWidget {
    Q_OBJECT
public:
    explicit TreeList(QWidget* parent = nullptr);
    ~TreeList() override;

    void setSource(GridRowSource* source);
    GridRowSource* source() const;
    TreeListModel* treeModel() const { return m_tree; }
    GridModel* model() const { return m_tree->columns(); }
    QTreeView* view() const { return m_view; }

    void setKeyFieldName(const QString& name) { m_tree->setKeyFieldName(name); }
    QString keyFieldName() const { return m_tree->keyFieldName(); }
    // Rebuilds the tree under the new parent field.
    void setParentFieldName(const QString& name) { m_tree->setParentFieldName(name); }
    QString parentFieldName() const { return m_tree->parentFieldName(); }

    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {});
    GridColumn* column(int index) const { return model()->column(index); }
    GridColumn* columnByName(const QString& name) const { return model()->columnByName(name); }
    GridColumn* columnByField(const QString& field) const { return model()->columnByField(field); }
    int columnCount() const { return model()->columnCountTotal(); }

    void sortBy(GridColumn* column, SortOrder order) { model()->sortBy(column, order); }
    void addSort(GridColumn* column, SortOrder order) { if (column) column->setSortOrder(order); }
    void setAutoSearch(bool on) { m_autoSearch = on; }

    void expandAll();
    void collapseAll();
    int currentSourceRow() const;
    bool setCurrentSourceRow(int sourceRow);
    void gotoFirst();
    void gotoPrior();
    void gotoNext();
    void gotoLast();
    // The focused node's parent and its number of children (-1 when none).
    int currentParentRow() const;
    int currentParentChildCount() const;
    // Shows the focused node's parent when it has at most maxChildren children.
    bool revealParentOfCurrent(int maxChildren);

    void setHeaderFont(const QFont& font, const QColor& color = {});
    void setCellFont(const QFont& font, const QColor& color = {});
    QFont headerFont() const;
    QFont cellFont() const;

    void bestFitAll();
    void showColumnChooser(const QPoint& globalPos);
    void closeColumnChooser();
    bool isColumnChooserOpen() const;

    void setLayoutFileName(const QString& fileName) { m_layoutFile = fileName; }
    QString layoutFileName() const { return m_layoutFile; }
    void setLayoutSection(const QString& section) { m_layoutSection = section; }
    QString layoutSection() const { return m_layoutSection.isEmpty() ? objectName() : m_layoutSection; }
    void setStoreToIniFile(bool on) { m_storeToIniFile = on; }
    bool saveLayout(const QString& fileName = {}) const;
    bool loadLayout(const QString& fileName = {});
    void markDefaults();
    void restoreDefaults();

    // Reloads the rows keeping the current row; expand opens every node.
    void refresh(bool expand = false);

signals:
    void currentRowChanged(int sourceRow);
    void doubleClicked();
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void syncHeader();
    void onSourceCurrentChanged(int row);
    void autoSearchKey(const QString& text);

    TreeListModel* m_tree;
    QTreeView* m_view;
    QPointer<QWidget> m_chooser;
    QString m_layoutFile;
    QString m_layoutSection;
    bool m_storeToIniFile = false;
    bool m_autoSearch = true;
    bool m_syncing = false;
    bool m_syncingHeader = false;
    QString m_searchText;
    qint64 m_searchTime = 0;
    std::unique_ptr<GridColumnDefaults> m_defaults;
    // The nodes opened one by one (by the user, or to show the current node), so that
    // collapseAll can close just those; after expandAll every node may be open.
    QSet<QPersistentModelIndex> m_expanded;
    bool m_expandedAll = false;
};

} // namespace Platform
