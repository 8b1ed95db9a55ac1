/*
 * Builds two shared right-click menus and shows one when the right button is released over a data
 * grid: a header menu for sorting, grouping, hiding, alignment, best fit and the filter row, and a
 * footer menu for a column's summary kind. AttachGridPopupMenus wires a grid's own release signal
 * and an event filter on its header viewport to showMenuAt. showMenuAt hit-tests the point, picks
 * the menu and calls Popup, which stores the grid and the column's name and then calls UpdateItems
 * to refresh checks and enabled states. Each item's handler looks the column up again by that name
 * when it fires. A single manager, made on first use through AccessInstance, owns both menus;
 * every manager is recorded in a list that an application post routine deletes.
 */
#include "components/dxGridMenus.h"

#include "platform/core/Exception.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRowSource.h"

#include <QActionGroup>
#include <QCursor>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTreeView>

#include <algorithm>
#include <optional>
#include <vector>

using Platform::DataGrid;
using Platform::FieldKind;
using Platform::GridColumn;
using Platform::GridView;
using Platform::SortOrder;
using Platform::SummaryType;

namespace {

// The manager that requests 0 and 1 return; request 1 sets it and request 2 clears it.
TdxDBGridPopupMenuManager* g_instance = nullptr;
// Every manager alive: one forgotten by AccessInstance(2) is still freed at the end.
std::vector<TdxDBGridPopupMenuManager*>& liveManagers()
{
    // A function-local static is built on its first call, so a manager made at any time can
    // register here.
    static std::vector<TdxDBGridPopupMenuManager*> managers;
    return managers;
}

FieldKind kindOf(const GridView* grid, const GridColumn* column)
{
    // With no grid, column or row source, or a negative field index, the kind falls back to Other,
    // and UpdateItems enables the summary items from that kind.
    if (!grid || !column || !grid->source() || column->field() < 0)
        return FieldKind::Other;
    return grid->source()->fieldKind(column->field());
}

} // namespace

// ---------------------------------------------------------------- TdxCustomDBGridPopupMenu

TdxCustomDBGridPopupMenu::TdxCustomDBGridPopupMenu() : m_menu(new QMenu) {}

TdxCustomDBGridPopupMenu::~TdxCustomDBGridPopupMenu()
{
    // m_menu is a QPointer, so a menu destroyed elsewhere reads as nullptr here, and deleting
    // nullptr does nothing.
    delete m_menu; // already gone when the application cleaned its windows up first
}

DataGrid* TdxCustomDBGridPopupMenu::dataGrid() const
{
    // Yields nullptr both when the stored view is not a DataGrid and when the QPointer has been
    // cleared because the view was destroyed.
    return qobject_cast<DataGrid*>(m_grid.data());
}

GridColumn* TdxCustomDBGridPopupMenu::column() const
{
    // The column is resolved by name on every call, so a column the grid rebuilt since the popup
    // is still found, while a removed one gives nullptr.
    return m_grid ? m_grid->columnByName(m_columnName) : nullptr;
}

QAction* TdxCustomDBGridPopupMenu::addItem(QMenu* menu, const char* name, const QString& caption, int tag)
{
    QAction* a = menu->addAction(caption);
    // The object name lets the item be found by name later; the tag goes into the action's data,
    // and -1 marks an item with no tag.
    a->setObjectName(QString::fromLatin1(name));
    a->setData(tag);
    return a;
}

void TdxCustomDBGridPopupMenu::Popup(GridView* grid, GridColumn* column, const QPoint& globalPos)
{
    // The grid and column name must be stored before UpdateItems, which reads them through
    // column() and dataGrid(); a null column stores an empty name.
    m_grid = grid;
    m_columnName = column ? column->name() : QString();
    UpdateItems();
    // popup() returns at once, so the chosen item's handler runs later, when it reads the column
    // again by name.
    if (m_menu)
        m_menu->popup(globalPos);
}

void TdxCustomDBGridPopupMenu::PopupAtCursor(GridView* grid, GridColumn* column)
{
    Popup(grid, column, QCursor::pos());
}

// ---------------------------------------------------------------- header menu

void TdxDBGridHeaderPopupMenu::CreateItems()
{
    QMenu* m = m_menu;
    // The tag is the SortOrder value; both sort items are checkable so UpdateItems can tick the
    // column's current order.
    m_sortAscending = addItem(m, "pmnuiSortAscending", QStringLiteral("Sort &Ascending"), int(SortOrder::Ascending));
    m_sortDescending =
        addItem(m, "pmnuiSortDescending", QStringLiteral("Sort &Descending"), int(SortOrder::Descending));
    m_sortAscending->setCheckable(true);
    m_sortDescending->setCheckable(true);
    // Passing the menu as the context object makes Qt drop these connections when the menu is
    // destroyed.
    QObject::connect(m_sortAscending, &QAction::triggered, m, [this] { sort(SortOrder::Ascending); });
    QObject::connect(m_sortDescending, &QAction::triggered, m, [this] { sort(SortOrder::Descending); });
    m->addSeparator();

    m_groupBy = addItem(m, "pmnuiGroupByThisColumn", QStringLiteral("&Group By This Column"));
    QObject::connect(m_groupBy, &QAction::triggered, m, [this] {
        // Only an ungrouped column is added, at index groupCount: with two columns already grouped
        // at 0 and 1, this one gets 2.
        if (GridColumn* c = column())
            if (c->groupIndex() < 0)
                c->setGroupIndex(grid()->groupCount()); // the last grouping level
    });
    QAction* remove = addItem(m, "pmnuiRemoveThisColumn", QStringLiteral("&Remove This Column"));
    QObject::connect(remove, &QAction::triggered, m, [this] {
        if (GridColumn* c = column())
            c->setVisible(false);
    });
    m_columnSelector = addItem(m, "pmnuiColumnSelector", QStringLiteral("Column &Selector..."));
    m_columnSelector->setCheckable(true);
    // Works as a toggle: with the chooser open, a click closes it; otherwise the chooser opens at
    // the centre of the screen's available area, moved 50 pixels left and 100 up.
    QObject::connect(m_columnSelector, &QAction::triggered, m, [this] {
        GridView* g = grid();
        if (!g)
            return;
        if (g->isColumnChooserOpen()) {
            g->closeColumnChooser();
            return;
        }
        // A grid not yet on any screen falls back to the primary screen.
        const QScreen* screen = g->screen() ? g->screen() : QGuiApplication::primaryScreen();
        const QRect r = screen->availableGeometry();
        g->showColumnChooser(QPoint(r.center().x() - 50, r.center().y() - 100));
    });
    m->addSeparator();

    QMenu* alignment = m->addMenu(QStringLiteral("&Alignment"));
    alignment->setObjectName(QStringLiteral("pmnuiAlignment"));
    // A QActionGroup is exclusive by default, so checking one alignment unchecks the other two.
    auto* group = new QActionGroup(alignment);
    const struct {
        const char* name;
        const char* caption;
        Qt::Alignment alignment;
    } aligns[] = {
        {"pmnuiAlignLeft", "Align &Left", Qt::AlignLeft},
        {"pmnuiAlignRight", "Align &Right", Qt::AlignRight},
        {"pmnuiAlignCenter", "Align &Center", Qt::AlignHCenter},
    };
    for (const auto& a : aligns) {
        QAction* item = addItem(alignment, a.name, QString::fromLatin1(a.caption), int(a.alignment));
        item->setCheckable(true);
        group->addAction(item);
        const Qt::Alignment value = a.alignment;
        QObject::connect(item, &QAction::triggered, m, [this, value] {
            if (GridColumn* c = column())
                c->setAlignment(value);
        });
        // Keyed by the alignment's int value, which UpdateItems compares with the column's masked
        // alignment.
        m_alignments[int(a.alignment)] = item;
    }
    QAction* bestFit = addItem(m, "pmnuiBestFit", QStringLiteral("Best &Fit"));
    QObject::connect(bestFit, &QAction::triggered, m, [this] {
        if (GridColumn* c = column())
            if (DataGrid* g = dataGrid())
                g->bestFit(c);
    });
    m->addSeparator();
    QAction* bestFitAll = addItem(m, "pmnuiBestFitAllColumns", QStringLiteral("Best Fit (All Columns)"));
    QObject::connect(bestFitAll, &QAction::triggered, m, [this] {
        if (GridView* g = grid())
            g->bestFitAll();
    });
    // The filter row: shown or hidden, and emptied in one go.
    m->addSeparator();
    m_filterRow = addItem(m, "pmnuiFilterRow", QStringLiteral("Filter &Row"));
    m_filterRow->setCheckable(true);
    // triggered(bool) carries the item's new checked state, so the filter row follows the tick.
    QObject::connect(m_filterRow, &QAction::triggered, m, [this](bool on) {
        if (DataGrid* g = dataGrid())
            g->setShowFilterRow(on);
    });
    m_clearFilterRow = addItem(m, "pmnuiClearFilterRow", QStringLiteral("&Clear Filter Row"));
    QObject::connect(m_clearFilterRow, &QAction::triggered, m, [this] {
        if (DataGrid* g = dataGrid())
            g->clearFilterRow();
    });
}

void TdxDBGridHeaderPopupMenu::UpdateItems()
{
    GridColumn* c = column();
    DataGrid* g = dataGrid();
    m_sortAscending->setChecked(c && c->sortOrder() == SortOrder::Ascending);
    m_sortDescending->setChecked(c && c->sortOrder() == SortOrder::Descending);
    // A grid allows grouping by a column that is not grouped yet, allows grouping and
    // may be customized, while the grid shows its group box.
    m_groupBy->setEnabled(c && g && g->showGroupPanel() && c->allowGrouping() && !c->disableCustomizing()
                          && c->groupIndex() < 0);
    m_columnSelector->setChecked(g && g->isColumnChooserOpen());
    m_filterRow->setChecked(g && g->showFilterRow());
    m_clearFilterRow->setEnabled(g && g->filterRowActive());
    // Only the horizontal bits are compared: AlignRight|AlignVCenter masks to AlignRight and ticks
    // Align Right; with no column, Align Left is ticked.
    const int current = c ? int(c->alignment() & Qt::AlignHorizontal_Mask) : int(Qt::AlignLeft);
    for (auto& [value, item] : m_alignments)
        item->setChecked(value == current || (value == int(Qt::AlignHCenter) && current == int(Qt::AlignCenter)));
}

void TdxDBGridHeaderPopupMenu::sort(SortOrder order)
{
    DataGrid* g = dataGrid();
    GridColumn* c = column();
    if (!g || !c)
        return;
    // One re-sort at the end: clear every sort but the grouping columns', then this one.
    g->beginUpdate();
    for (int i = 0; i < g->columnCount(); ++i) {
        GridColumn* other = g->column(i);
        if (other->groupIndex() < 0)
            other->setSortOrder(SortOrder::None);
    }
    c->setSortOrder(order);
    g->endUpdate();
}

// ---------------------------------------------------------------- footer menu

void TdxDBGridFooterPopupMenu::CreateItems()
{
    QMenu* m = m_menu;
    // Exclusive group: checking the current summary kind in UpdateItems unchecks the rest.
    auto* group = new QActionGroup(m);
    const struct {
        const char* name;
        const char* caption;
        SummaryType type;
    } kinds[] = {
        {"pmnuiNone", "None", SummaryType::None},      {"pmnuiSummary", "Summary", SummaryType::Sum},
        {"pmnuiMinimum", "Minimum", SummaryType::Min}, {"pmnuiMaximum", "Maximum", SummaryType::Max},
        {"pmnuiCount", "Count", SummaryType::Count},   {"pmnuiAverage", "Average", SummaryType::Average},
    };
    for (const auto& k : kinds) {
        // The actions are made here in table order but added to the menu below in a different
        // order, with None placed last after a separator.
        QAction* item = new QAction(QString::fromLatin1(k.caption), m);
        item->setObjectName(QString::fromLatin1(k.name));
        item->setData(int(k.type));
        item->setCheckable(true);
        group->addAction(item);
        const SummaryType type = k.type;
        QObject::connect(item, &QAction::triggered, m, [this, type] { choose(type); });
        // UpdateItems and the handlers index this map by type, and these six types are the only
        // entries.
        m_items[k.type] = item;
    }
    for (SummaryType t :
         {SummaryType::Sum, SummaryType::Min, SummaryType::Max, SummaryType::Count, SummaryType::Average})
        m->addAction(m_items[t]);
    m->addSeparator();
    m->addAction(m_items[SummaryType::None]);
}

void TdxDBGridFooterPopupMenu::setTarget(bool groupFooter, const QModelIndex& node)
{
    // Reset at every popup, so nothing of an earlier grid or grouping is kept.
    m_groupFooter = groupFooter;
    // A persistent index follows its row through model changes and becomes invalid once the row is
    // removed; a grid footer keeps no index.
    m_node = groupFooter ? QPersistentModelIndex(node) : QPersistentModelIndex();
}

void TdxDBGridFooterPopupMenu::UpdateItems()
{
    GridColumn* c = column();
    DataGrid* g = dataGrid();
    // None is ticked when there is no column or grid, or when the column has no group summary
    // item.
    SummaryType current = SummaryType::None;
    if (c && g) {
        if (m_groupFooter) {
            if (const Platform::GridSummaryItem* item = g->model()->groupSummaryItem(c))
                current = item->type;
        } else {
            current = c->footerSummaryType();
        }
    }
    m_items[current]->setChecked(true);
    // Min and Max need an ordered field kind, Sum and Average a numeric one; Count and None are
    // always enabled.
    const FieldKind kind = kindOf(g, c);
    const bool ordered = Platform::isOrderedKind(kind);
    const bool numeric = Platform::isNumericKind(kind);
    m_items[SummaryType::Min]->setEnabled(ordered);
    m_items[SummaryType::Max]->setEnabled(ordered);
    m_items[SummaryType::Sum]->setEnabled(numeric);
    m_items[SummaryType::Average]->setEnabled(numeric);
    m_items[SummaryType::Count]->setEnabled(true);
    m_items[SummaryType::None]->setEnabled(true);
}

void TdxDBGridFooterPopupMenu::choose(SummaryType type)
{
    DataGrid* g = dataGrid();
    GridColumn* c = column();
    if (!g || !c)
        return;
    // For a group footer, the change goes to the grid model's group summary item for the column;
    // the stored node is only checked for validity.
    if (m_groupFooter) {
        // The summary item is looked up again: a regroup since the popup may have
        // replaced the grid's summary items.
        if (!m_node.isValid())
            return;
        Platform::GridSummaryItem* item = g->model()->groupSummaryItem(c);
        if (!item)
            return;
        item->type = type;
    } else {
        // For the grid footer, the type is set on the column itself, and an empty summary field is
        // filled with the column's own field name.
        c->setFooterSummaryType(type);
        // A column that totals another field keeps doing so.
        if (c->footerSummaryField().isEmpty())
            c->setFooterSummaryField(c->fieldName());
    }
    // Reached after either branch has changed a summary, so the grid can recompute what it shows.
    g->summariesChanged();
}

// ---------------------------------------------------------------- manager

TdxDBGridPopupMenuManager::TdxDBGridPopupMenuManager()
{
    // Registered so ReleaseGridPopupMenuManager can delete it even after AccessInstance(2) has
    // forgotten it.
    liveManagers().push_back(this);
}

TdxDBGridPopupMenuManager::~TdxDBGridPopupMenuManager()
{
    // If this manager is the singleton, it is forgotten first, so a later GetGridPopupMenuManager
    // builds a new one instead of returning this destroyed one.
    if (AccessInstance(0) == this)
        AccessInstance(2);
    auto& live = liveManagers();
    // Erase-remove drops every entry equal to this pointer.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

TdxDBGridPopupMenuManager* TdxDBGridPopupMenuManager::AccessInstance(int request)
{
    switch (request) {
    case 0:
        return g_instance;
    case 1:
        if (!g_instance)
            g_instance = new TdxDBGridPopupMenuManager;
        return g_instance;
    case 2:
        g_instance = nullptr;
        return nullptr;
    default:
        throw Platform::Error(QStringLiteral("Illegal request %1 in AccessInstance").arg(request));
    }
}

TdxDBGridPopupMenuManager* GetGridPopupMenuManager()
{
    // The local static is initialized once, so the post routine is registered only on the first
    // call; Qt runs post routines while the application object is destroyed.
    static const bool cleanup = [] {
        // The menus are windows: they go before the application does.
        qAddPostRoutine(ReleaseGridPopupMenuManager);
        return true;
    }();
    (void)cleanup;
    return TdxDBGridPopupMenuManager::AccessInstance(1);
}

void ReleaseGridPopupMenuManager()
{
    // The list is copied because each delete runs the destructor, which erases itself from
    // liveManagers and would invalidate a loop over that list.
    const std::vector<TdxDBGridPopupMenuManager*> live = liveManagers();
    for (TdxDBGridPopupMenuManager* m : live)
        delete m;
}

namespace {

// The menu for a point of the view, popped up at the global point or, without one, at the
// mouse cursor. The menus answer a data grid's headers and footers, so this is where a view
// is asked whether it is one: a tree list has no menu here.
bool showMenuAt(TdxDBGridPopupMenuManager* manager, GridView* view, const QPoint& posInGrid, bool onHeader,
                const std::optional<QPoint>& global)
{
    // A view that is not a DataGrid, or a null manager, shows nothing and returns false.
    auto* grid = qobject_cast<DataGrid*>(view);
    if (!manager || !grid)
        return false;
    const Platform::GridHitInfo hit = grid->hitTest(posInGrid);
    if (!hit.column)
        return false;
    // With a global point, the menu opens there; without one, at the mouse cursor.
    const auto popup = [&](TdxCustomDBGridPopupMenu& menu) {
        if (global)
            menu.Popup(grid, hit.column, *global);
        else
            menu.PopupAtCursor(grid, hit.column);
    };
    switch (hit.area) {
    case Platform::GridHitInfo::Area::Header:
        // The grid's own release signal passes onHeader false, so header clicks show a menu only
        // through the header watch, never twice.
        if (!onHeader)
            return false;
        popup(manager->headerMenu());
        return true;
    case Platform::GridHitInfo::Area::Footer:
        // The target must be set before Popup, whose UpdateItems reads whether this is a group
        // footer.
        manager->footerMenu().setTarget(false);
        popup(manager->footerMenu());
        return true;
    case Platform::GridHitInfo::Area::GroupFooter:
        manager->footerMenu().setTarget(true, hit.index);
        popup(manager->footerMenu());
        return true;
    default:
        return false;
    }
}

} // namespace

bool ShowGridPopupMenuAt(TdxDBGridPopupMenuManager* manager, GridView* grid, const QPoint& posInGrid)
{
    // The grid point is mapped to screen coordinates so the menu opens where the click was.
    return grid && showMenuAt(manager, grid, posInGrid, true, grid->mapToGlobal(posInGrid));
}

bool ShowGridPopupMenu(TdxDBGridPopupMenuManager* manager, GridView* grid)
{
    if (!grid)
        return false;
    // The cursor is mapped into grid coordinates for the hit test, and no global point is passed,
    // so the menu opens at the cursor.
    return showMenuAt(manager, grid, grid->mapFromGlobal(QCursor::pos()), true, std::nullopt);
}

namespace {

bool isMenuClick(Qt::MouseButton button, Qt::KeyboardModifiers modifiers)
{
    // Only a plain right button counts: any of Shift, Control or Alt held suppresses the menu.
    return button == Qt::RightButton && !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
}

// The header's own viewport takes its mouse releases, so the grid never reports them:
// the header is watched here directly.
class HeaderReleaseWatch : public QObject {
public:
    HeaderReleaseWatch(GridView* grid, QObject* parent) : QObject(parent), m_grid(grid) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The QPointer is cleared once the grid is destroyed, so a late release on a dying header
        // is ignored.
        if (event->type() == QEvent::MouseButtonRelease && m_grid) {
            auto* me = static_cast<QMouseEvent*>(event);
            if (isMenuClick(me->button(), me->modifiers()))
                if (auto* w = qobject_cast<QWidget*>(watched))
                    ShowGridPopupMenuAt(GetGridPopupMenuManager(), m_grid, w->mapTo(m_grid, me->position().toPoint()));
        }
        // The event is passed on, not consumed, so the header still handles its own release.
        return QObject::eventFilter(watched, event);
    }

private:
    QPointer<GridView> m_grid;
};

} // namespace

void AttachGridPopupMenus(GridView* grid)
{
    if (!grid)
        return;
    // The header's releases come through the watch below.
    QObject::connect(grid, &GridView::mouseReleased, grid,
                     [grid](Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos) {
                         if (isMenuClick(button, modifiers))
                             showMenuAt(GetGridPopupMenuManager(), grid, pos, false, grid->mapToGlobal(pos));
                     });
    QWidget* headerViewport = grid->view()->header()->viewport();
    // The watch is parented to the grid and is deleted with it.
    headerViewport->installEventFilter(new HeaderReleaseWatch(grid, grid));
}
