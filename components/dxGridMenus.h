#pragma once
// The right-click menus of every data grid: one on the column headers (sort, group,
// remove, column selector, alignment, best fit) and one on the footers (the summary
// kind of the column's footer cell or group-footer cell). One manager, made on first
// use and shared by all grids, owns both menus. The functions take any grid view; the
// headers and footers they answer are a data grid's, so a tree list shows no menu.
//
// A screen wires a grid in one line:
//   AttachGridPopupMenus(ui->dxDBGridSearch);
// which shows the fitting menu when the right button is released without shift keys
// (what the forms' grid mouse-up handlers did with ShowGridPopupMenu).
//
// Menu items are named pmnuiSortAscending, pmnuiSortDescending, pmnuiGroupByThisColumn,
// pmnuiRemoveThisColumn, pmnuiColumnSelector, pmnuiAlignLeft, pmnuiAlignRight,
// pmnuiAlignCenter, pmnuiBestFit, pmnuiBestFitAllColumns, pmnuiFilterRow,
// pmnuiClearFilterRow; pmnuiSummary, pmnuiMinimum,
// pmnuiMaximum, pmnuiCount, pmnuiAverage, pmnuiNone.

#include "platform/grid/GridView.h"

#include <QMenu>
#include <QPersistentModelIndex>
#include <QPointer>
#include <QString>

#include <map>

class QAction;

namespace Platform {
class DataGrid;
}

class TdxCustomDBGridPopupMenu {
public:
    TdxCustomDBGridPopupMenu();
    virtual ~TdxCustomDBGridPopupMenu();
    TdxCustomDBGridPopupMenu(const TdxCustomDBGridPopupMenu&) = delete;
    TdxCustomDBGridPopupMenu& operator=(const TdxCustomDBGridPopupMenu&) = delete;

    QMenu* menu() const { return m_menu; }
    // The grid and column of the last popup; nullptr once either is gone.
    Platform::GridView* grid() const { return m_grid; }
    Platform::GridColumn* column() const;

    // Remembers the column, brings the items up to date and pops the menu up at the
    // screen point (without waiting for the choice).
    void Popup(Platform::GridView* grid, Platform::GridColumn* column, const QPoint& globalPos);
    // Popup at the current mouse cursor position.
    void PopupAtCursor(Platform::GridView* grid, Platform::GridColumn* column);

protected:
    // The grid of the last popup as a data grid, for what only a data grid has (grouping,
    // the filter row, footers); nullptr for a tree list.
    Platform::DataGrid* dataGrid() const;
    virtual void CreateItems() = 0;
    virtual void UpdateItems() {}
    QAction* addItem(QMenu* menu, const char* name, const QString& caption, int tag = -1);

    QPointer<QMenu> m_menu;

private:
    // Columns are looked up again by name at each use: the grid may have rebuilt them.
    QPointer<Platform::GridView> m_grid;
    QString m_columnName;
};

class TdxDBGridHeaderPopupMenu : public TdxCustomDBGridPopupMenu {
public:
    TdxDBGridHeaderPopupMenu() { CreateItems(); }

protected:
    void CreateItems() override;
    void UpdateItems() override;

private:
    void sort(Platform::SortOrder order);
    QAction* m_sortAscending = nullptr;
    QAction* m_sortDescending = nullptr;
    QAction* m_groupBy = nullptr;
    QAction* m_columnSelector = nullptr;
    QAction* m_filterRow = nullptr;
    QAction* m_clearFilterRow = nullptr;
    std::map<int, QAction*> m_alignments; // by Qt::Alignment
};

class TdxDBGridFooterPopupMenu : public TdxCustomDBGridPopupMenu {
public:
    TdxDBGridFooterPopupMenu() { CreateItems(); }

    bool isGroupFooter() const { return m_groupFooter; }
    // The group footer row of the last group-footer popup; invalid once the grid
    // regrouped or reloaded.
    QPersistentModelIndex node() const { return m_node; }
    // Set before a popup: grid footer (false) or group footer at node (true).
    void setTarget(bool groupFooter, const QModelIndex& node = {});

protected:
    void CreateItems() override;
    void UpdateItems() override;

private:
    void choose(Platform::SummaryType type);
    bool m_groupFooter = false;
    QPersistentModelIndex m_node;
    std::map<Platform::SummaryType, QAction*> m_items;
};

class TdxDBGridPopupMenuManager {
public:
    TdxDBGridPopupMenuManager();
    ~TdxDBGridPopupMenuManager();
    TdxDBGridPopupMenuManager(const TdxDBGridPopupMenuManager&) = delete;
    TdxDBGridPopupMenuManager& operator=(const TdxDBGridPopupMenuManager&) = delete;

    TdxDBGridHeaderPopupMenu& headerMenu() { return m_header; }
    TdxDBGridFooterPopupMenu& footerMenu() { return m_footer; }

    // 0: the instance (may be nullptr); 1: made when missing; 2: forgotten (nullptr).
    // Any other request throws Platform::Error "Illegal request %d in AccessInstance".
    static TdxDBGridPopupMenuManager* AccessInstance(int request);

private:
    TdxDBGridHeaderPopupMenu m_header;
    TdxDBGridFooterPopupMenu m_footer;
};

TdxDBGridPopupMenuManager* GetGridPopupMenuManager();
// Frees every manager still alive, also one that AccessInstance(2) forgot.
void ReleaseGridPopupMenuManager();

// The menu that fits the spot under the mouse cursor; true when one was shown.
bool ShowGridPopupMenu(TdxDBGridPopupMenuManager* manager, Platform::GridView* grid);
// The same for a point in grid coordinates (the mouse-up position).
bool ShowGridPopupMenuAt(TdxDBGridPopupMenuManager* manager, Platform::GridView* grid, const QPoint& posInGrid);

// Right button released without shift keys on the grid: the fitting menu.
void AttachGridPopupMenus(Platform::GridView* grid);
