/*
 * Builds the widgets a DataGrid is made of: the tree view that shows its rows, the delegate that
 * paints its cells, the header with a band for the filter row, the filter row's line edits, the
 * group panel, the footer and the column chooser window. Each part holds a pointer to its DataGrid
 * and reads the grid's model, view, header, flags and settings directly, so the parts work
 * together through the grid rather than through one another. Mouse and key handling lead back into
 * grid calls such as groupBy, ungroup, addSort, setFilterRowText and autoSearchKey. The header
 * keeps a band below its titles in which the filter row lays its edits, re-placed on every resize,
 * move or horizontal scroll.
 */
#include "platform/grid/GridWidgets.h"

#include "platform/grid/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QCompleter>
#include <QDate>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

#include <algorithm>

namespace Platform {

namespace {
// Reads the row kind the model reports under RowKindRole; an invalid index gives an empty variant,
// which reads as 0.
GridModel::RowKind kindOf(const QModelIndex& index)
{
    return GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
}
// Fixed fills for footer rows and the footer band, group rows and the filter row's edits; they do
// not follow the palette.
const QColor footerBackground(0xE4, 0xE4, 0xE4);
const QColor groupBackground(0xEC, 0xEC, 0xEC);
const QColor filterRowBackground(0xFF, 0xFF, 0xF2);
// The most values a filter row cell's drop-down offers.
constexpr int maxDropDownValues = 5000;

// The little arrow of a filter row cell's drop-down.
QIcon dropDownArrow(const QColor& color)
{
    // Paints a solid downward triangle, antialiased and without an outline, on a transparent 12 by
    // 12 pixmap so only the triangle shows; the caller passes the edit's text colour.
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(color);
    const QPointF points[] = {{2.5, 4.0}, {9.5, 4.0}, {6.0, 8.5}};
    painter.drawPolygon(points, 3);
    return QIcon(pixmap);
}

// A title broken into at most the given number of lines: at "~" where the title says so,
// else at blanks when the whole title is wider than the section.
QString wrapTitle(const QString& title, const QFontMetrics& metrics, int width, int lines)
{
    // lines is the grid's title-line setting; with one line or fewer every "~" becomes a blank, so
    // the title stays on one row.
    QString text = title;
    if (lines <= 1)
        return text.replace(u'~', u' ');
    // A "~" wins over measuring: every "~" becomes a break, even when that gives more lines than
    // allowed.
    if (text.contains(u'~'))
        return text.replace(u'~', u'\n');
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QStringList out;
    QString line;
    for (const QString& word : words) {
        const QString longer = line.isEmpty() ? word : line + u' ' + word;
        if (!line.isEmpty() && metrics.horizontalAdvance(longer) > width && out.size() < lines - 1) {
            out << line;
            line = word;
        } else {
            line = longer;
        }
    }
    out << line;
    return out.join(u'\n');
}
} // namespace

// ---------------------------------------------------------------- GridTreeView

void GridTreeView::expandRows(const QModelIndexList& rows)
{
    // With a layout pending, expand() only records the row.
    scheduleDelayedItemsLayout();
    // Each expand() only notes its row, so the whole list costs the single layout pass the view
    // runs later instead of one per row.
    for (const QModelIndex& row : rows)
        expand(row);
}

GridTreeView::GridTreeView(DataGrid* grid) : QTreeView(grid), m_grid(grid)
{
    // Rows are picked whole, several at a time with Shift or Ctrl; the view itself starts no
    // editor on any trigger, shows no root decoration and leaves sorting to the grid's model.
    // Uniform heights let the view measure one row for all, which dataChanged below relies on.
    setUniformRowHeights(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setAllColumnsShowFocus(true);
    setRootIsDecorated(false);
    setExpandsOnDoubleClick(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    setItemDelegate(new GridItemDelegate(this));
    setSortingEnabled(false);
}

void GridTreeView::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles)
{
    // A row of data never has children, and its height is the one every row has (the view
    // measures it at each layout): what the tree adds to a repaint is only its cost, which a
    // new record's fields, each set in turn, pay over and over.
    if (uniformRowHeights() && topLeft.isValid() && bottomRight.isValid() && topLeft.parent() == bottomRight.parent()
        && kindOf(topLeft) == GridModel::RowKind::Data && kindOf(bottomRight) == GridModel::RowKind::Data) {
        // Skipping QTreeView's handling leaves its item layout as it is; QAbstractItemView still
        // repaints the changed cells.
        QAbstractItemView::dataChanged(topLeft, bottomRight, roles);
        return;
    }
    // Group or footer rows, a range across parents, an invalid corner or a view without uniform
    // heights take the tree's full path.
    QTreeView::dataChanged(topLeft, bottomRight, roles);
}

int GridTreeView::previewHeight() const
{
    // One line of the view's font plus 2 pixels when the grid shows previews and names a preview
    // field, else 0; drawRow and the delegate's sizeHint both use it, so a row's height and where
    // its preview is drawn agree.
    return m_grid->m_showPreview && !m_grid->previewFieldName().isEmpty() ? fontMetrics().height() + 2 : 0;
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridModel::RowKind kind = kindOf(index);
    // Only data rows carry a preview strip; the rect handed to the tree is shortened by it, so the
    // cells fill the top of the row and the strip below stays free. E.g. font height 14: preview
    // 16, a row of max(hint, 18) + 16 = 34 gives cells 18 pixels.
    const int preview = kind == GridModel::RowKind::Data ? previewHeight() : 0;
    QStyleOptionViewItem opt = option;
    if (preview > 0)
        opt.rect.setHeight(option.rect.height() - preview);
    // The fills cover the full row, preview strip included, before the tree draws the cells over
    // them.
    if (kind == GridModel::RowKind::GroupFooter)
        painter->fillRect(option.rect, footerBackground);
    else if (kind == GridModel::RowKind::Group)
        painter->fillRect(option.rect, groupBackground);
    QTreeView::drawRow(painter, opt, index);

    const QHeaderView* head = header();
    if (kind == GridModel::RowKind::Group) {
        // The group text runs across the row from the tree column's indentation.
        const int tree = treePosition() >= 0 ? treePosition() : head->logicalIndex(0);
        int x = head->sectionViewportPosition(tree);
        const int level = index.data(GridModel::LevelRole).toInt();
        // The text starts at the tree column's left plus level + 1 indentations and 4 pixels. E.g.
        // indentation 20 at level 1: left + 40 + 4.
        x += indentation() * (level + 1) + 4;
        QRect textRect(x, option.rect.top(), viewport()->width() - x, option.rect.height());
        painter->save();
        QFont f = font();
        f.setBold(true);
        painter->setFont(f);
        painter->setPen(palette().color(QPalette::Text));
        painter->drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft,
                          model()->index(index.row(), 0, index.parent()).data().toString());
        painter->restore();
    }
    if (preview > 0) {
        const QString text = index.data(GridModel::PreviewRole).toString();
        // The preview starts 16 pixels past the row's indentation and moves with horizontal
        // scrolling; text too long for the viewport is cut with an ellipsis.
        const int x = indentation() * index.data(GridModel::LevelRole).toInt() + 16 - horizontalOffset();
        QRect r(x, option.rect.bottom() - preview + 1, viewport()->width() - x, preview);
        painter->save();
        painter->setPen(QColor(0, 0, 0xC0));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft,
                          fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }
    // Vertical lines at each shown section's right edge span only the cell area (opt), while the
    // bottom line spans the whole row, so the preview strip sits inside the row's border. Group
    // rows get no lines.
    if (m_grid->m_showGridLines && kind != GridModel::RowKind::Group) {
        painter->save();
        painter->setPen(m_grid->m_gridLineColor.isValid() ? m_grid->m_gridLineColor : palette().color(QPalette::Mid));
        for (int v = 0; v < head->count(); ++v) {
            const int logical = head->logicalIndex(v);
            if (head->isSectionHidden(logical))
                continue;
            const int right = head->sectionViewportPosition(logical) + head->sectionSize(logical) - 1;
            painter->drawLine(right, opt.rect.top(), right, opt.rect.bottom());
        }
        painter->drawLine(option.rect.left(), option.rect.bottom(), option.rect.right(), option.rect.bottom());
        painter->restore();
    }
}

// The cell the cursor goes to from current: the next (or prior) shown column in the same row, or
// past the row's end the first (or last) shown column of the nearest data row below (or above);
// invalid when there is none.
QModelIndex GridTreeView::cellBeside(const QModelIndex& current, bool forward) const
{
    if (!current.isValid())
        return {};
    // Shown columns in the order the user sees them (grouped and hidden ones have no section).
    const QHeaderView* head = header();
    // Scans visual positions outward from visual ± 1 and returns the logical index of the first
    // shown section, or -1; started at -1 (forward) or count() (backward) it finds the leftmost or
    // rightmost shown column.
    const auto shownFrom = [head, forward](int visual) {
        for (int v = visual + (forward ? 1 : -1); v >= 0 && v < head->count(); v += forward ? 1 : -1)
            if (!head->isSectionHidden(head->logicalIndex(v)))
                return head->logicalIndex(v);
        return -1;
    };
    // current.column() is a logical index, so it is turned into its visual place before the scan.
    if (const int column = shownFrom(head->visualIndex(current.column())); column >= 0)
        return current.siblingAtColumn(column);
    // The first (or last) shown column of the next (or prior) data row, passing group and footer rows.
    const int edge = shownFrom(forward ? -1 : head->count());
    if (edge < 0)
        return {};
    // indexBelow and indexAbove walk only the rows the view shows, so rows inside collapsed groups
    // are passed over.
    for (QModelIndex row = forward ? indexBelow(current.siblingAtColumn(0)) : indexAbove(current.siblingAtColumn(0));
         row.isValid(); row = forward ? indexBelow(row) : indexAbove(row))
        if (kindOf(row) == GridModel::RowKind::Data)
            return row.siblingAtColumn(edge);
    return {};
}

// Makes the next cell current, selecting its whole row, and scrolls to it; at the grid's end it
// returns false and the current cell stays.
bool GridTreeView::moveToNextCell()
{
    const QModelIndex next = cellBeside(currentIndex(), true);
    if (!next.isValid())
        return false;
    selectionModel()->setCurrentIndex(next, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(next);
    return true;
}

bool GridTreeView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    // A hidden column (a record key kept out of sight) is never typed into: typing on a row
    // whose current cell is hidden goes into the row's first shown cell.
    if (index.isValid() && header()->isSectionHidden(index.column())) {
        const QHeaderView* head = header();
        // The leftmost shown section in visual order takes the edit; NoUpdate moves the current
        // cell without touching the selection.
        for (int v = 0; v < head->count(); ++v) {
            const int logical = head->logicalIndex(v);
            if (head->isSectionHidden(logical))
                continue;
            const QModelIndex shown = index.siblingAtColumn(logical);
            selectionModel()->setCurrentIndex(shown, QItemSelectionModel::NoUpdate);
            return QTreeView::edit(shown, trigger, event);
        }
        // With every section hidden nothing is edited.
        return false;
    }
    return QTreeView::edit(index, trigger, event);
}

QModelIndex GridTreeView::moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers)
{
    // Tab and Shift+Tab out of a cell editor go on to the next or prior cell, as Enter does;
    // the tree's own row-wise move would open the same cell again. Past the last cell a grid
    // that adds rows goes on into a new one; past the first (or the last of a grid that adds
    // none) there is none and the editing ends there.
    if (action == MoveNext || action == MovePrevious) {
        const QModelIndex beside = cellBeside(currentIndex(), action == MoveNext);
        // MovePrevious with no cell before gives an invalid index; MoveNext with none after asks
        // newRowCell, which may itself return an invalid one.
        return beside.isValid() || action == MovePrevious ? beside : newRowCell();
    }
    return QTreeView::moveCursor(action, modifiers);
}

QModelIndex GridTreeView::newRowCell()
{
    GridRowSource* source = m_grid->source();
    // A row is appended only when there is a current cell, the grid is editable, appends on Tab
    // and has a source, and appendRow reports success; otherwise there is no new cell.
    if (!currentIndex().isValid() || !m_grid->isEditable() || !m_grid->appendsOnTab() || !source
        || !source->appendRow())
        return {};
    const GridColumn* first = m_grid->firstEditableColumn();
    // The cell is the source's current row after the append, in the first editable column, or
    // column 0 when no column is editable.
    return m_grid->m_model->indexOfSourceRow(source->currentRow(), first ? first->index() : 0);
}

bool GridTreeView::focusNextPrevChild(bool next)
{
    // In an editable grid Tab goes from cell to cell, as it does out of a cell editor, and
    // never on out of the grid from its last cell: a row half typed must not be left for
    // the screen's other controls.
    if (m_grid->isEditable() && state() != EditingState && currentIndex().isValid()) {
        // moveCursor may append a row to the source here, as Tab past the last cell does from an
        // editor.
        const QModelIndex to = moveCursor(next ? MoveNext : MovePrevious, Qt::NoModifier);
        if (to.isValid()) {
            selectionModel()->setCurrentIndex(to, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            scrollTo(to);
            return true;
        }
        // Past the last cell Tab is swallowed; Shift+Tab from the first cell falls through to the
        // normal focus chain.
        if (next)
            return true;
    }
    return QTreeView::focusNextPrevChild(next);
}

// Marks a cell and a text for closeEditor and takeRefusedText: while the mark is set, leaving the
// editor by moving on reopens that cell.
void GridTreeView::keepRefusedText(const QModelIndex& cell, const QString& text)
{
    m_refusedCell = cell;
    m_refusedText = text;
}

std::optional<QString> GridTreeView::takeRefusedText(const QModelIndex& cell)
{
    // The text comes back once, only for the marked cell, and the mark is cleared with it; any
    // other cell, or none marked, gets nullopt. The index is persistent, so it follows its row
    // when rows move and turns invalid when the row goes.
    if (!m_refusedCell.isValid() || m_refusedCell != cell)
        return std::nullopt;
    m_refusedCell = QPersistentModelIndex();
    return std::exchange(m_refusedText, QString());
}

void GridTreeView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint)
{
    if (m_refusedCell.isValid()) {
        const QModelIndex refused = m_refusedCell;
        // The editor closes without its hint, so the tree neither moves on nor submits the model.
        QTreeView::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const bool movingOn = hint == QAbstractItemDelegate::EditNextItem
                              || hint == QAbstractItemDelegate::EditPreviousItem
                              || hint == QAbstractItemDelegate::SubmitModelCache;
        // When the user was leaving by Tab, Shift+Tab or Enter, the marked cell is made current
        // and edited again; if no editor opens there, the mark is dropped.
        if (movingOn && refused.isValid()) {
            selectionModel()->setCurrentIndex(refused, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            if (QTreeView::edit(refused, AllEditTriggers, nullptr))
                return;
        }
        m_refusedCell = QPersistentModelIndex();
        return;
    }
    // Enter commits the cell (the delegate asks to submit); the grid then goes on to the next cell.
    const bool enter = hint == QAbstractItemDelegate::SubmitModelCache && m_grid->isEditable();
    // NoHint instead of SubmitModelCache keeps the tree from submitting the model and moving by
    // itself; moveToNextCell steps on instead. A read-only grid passes the hint through as it
    // came.
    QTreeView::closeEditor(editor, enter ? QAbstractItemDelegate::NoHint : hint);
    if (enter)
        moveToNextCell();
}

void GridTreeView::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        // Outside editing, Return or Enter tells the grid through enterPressed and, in an editable
        // grid, steps to the next cell instead of the tree's own handling.
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit m_grid->enterPressed();
            if (m_grid->isEditable())
                moveToNextCell();
            event->accept();
            return;
        }
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
        // A printable key without Ctrl or Alt feeds the grid's auto-search instead of the tree's
        // keyboard search; Shift is allowed, so capitals search too. Keys in an editor, and all
        // others, go to the tree.
        if (m_grid->m_autoSearch && plain && !text.isEmpty() && text.at(0).isPrint()) {
            m_grid->autoSearchKey(text);
            event->accept();
            return;
        }
    }
    QTreeView::keyPressEvent(event);
}

void GridTreeView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The row under the cursor is taken before the base handling, which may expand or collapse a
    // group and shift rows; only a double-click on a data row is told as doubleClicked.
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (kindOf(index) == GridModel::RowKind::Data)
        emit m_grid->doubleClicked();
}

void GridTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    // The grid is told only after the tree has made the change its own.
    m_grid->onViewCurrentChanged(current, previous);
}

void GridTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    // Horizontal scrolling moves the footer's cells and the filter edits with the columns;
    // vertical scrolling touches neither.
    if (dx != 0) {
        m_grid->m_footer->update();
        if (m_grid->m_filterRow)
            m_grid->m_filterRow->position();
    }
}

GridItemDelegate::GridItemDelegate(GridTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridModel::RowKind kind = kindOf(index);
    // Group cells stay blank. For data cells a cell painter set on the grid gets first go, clipped
    // to the cell; when it returns true nothing else is drawn.
    if (kind == GridModel::RowKind::Group)
        return; // the view paints the group text across the row
    if (kind == GridModel::RowKind::Data) {
        const DataGrid* grid = m_view->grid();
        if (const DataGrid::CellPainter& draw = grid->customDrawCell()) {
            const GridColumn* column = grid->column(index.column());
            const int sourceRow = index.data(GridModel::SourceRowRole).toInt();
            painter->save();
            painter->setClipRect(option.rect, Qt::IntersectClip);
            // An index with no column counts as not drawn, and the painter is not called.
            const bool drawn = column && draw(*painter, option.rect, *column, sourceRow, cellColors(option, index));
            painter->restore();
            if (drawn)
                return;
        }
    }
    // When paintCheck draws the cell, painting ends there.
    if (kind == GridModel::RowKind::Data && paintCheck(painter, option, index))
        return;
    QStyleOptionViewItem opt = option;
    // Footer rows are written in italics and never in the selection's colours.
    if (kind == GridModel::RowKind::GroupFooter) {
        opt.state &= ~QStyle::State_Selected;
        opt.font.setItalic(true);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

DataGrid::CellColors GridItemDelegate::cellColors(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // What the style fills a cell with and writes on it: the selection's colours on a selected
    // row, otherwise the cell's own background (its column's colour) or the view's base.
    QStyleOptionViewItem opt = option;
    // initStyleOption adds the model's background and other data for the cell, which option alone
    // lacks.
    initStyleOption(&opt, index);
    // Disabled wins over active; an enabled view whose window is not active uses the Inactive
    // group.
    const QPalette::ColorGroup group = !(opt.state & QStyle::State_Enabled) ? QPalette::Disabled
                                       : (opt.state & QStyle::State_Active) ? QPalette::Normal
                                                                            : QPalette::Inactive;
    if (opt.state & QStyle::State_Selected)
        return {opt.palette.color(group, QPalette::Highlight), opt.palette.color(group, QPalette::HighlightedText)};
    const QColor background = opt.backgroundBrush.style() != Qt::NoBrush ? opt.backgroundBrush.color()
                                                                         : opt.palette.color(group, QPalette::Base);
    return {background, opt.palette.color(group, QPalette::Text)};
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    // Every row is at least one line of text plus 4 pixels, and the preview strip is added to
    // every row alike. E.g. font height 14 with previews on: max(hint, 18) + 16.
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4) + m_view->previewHeight());
    return size;
}

// ---------------------------------------------------------------- GridHeaderView

GridHeaderView::GridHeaderView(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    // Sections are clicked and dragged by the user; paintSection draws the sort marks itself, so
    // the style's indicator stays off, and the last section keeps its own width.
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridHeaderView::setModel(QAbstractItemModel* model)
{
    // Signals from the old model are cut, so its resets no longer clear this header's measure; any
    // change that can alter titles or columns drops the cached one-line size.
    if (QAbstractItemModel* old = this->model())
        disconnect(old, nullptr, this, nullptr);
    QHeaderView::setModel(model);
    forgetMeasuredSize();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, &GridHeaderView::forgetMeasuredSize);
    connect(model, &QAbstractItemModel::layoutChanged, this, &GridHeaderView::forgetMeasuredSize);
    connect(model, &QAbstractItemModel::headerDataChanged, this, &GridHeaderView::forgetMeasuredSize);
    connect(model, &QAbstractItemModel::columnsInserted, this, &GridHeaderView::forgetMeasuredSize);
    connect(model, &QAbstractItemModel::columnsRemoved, this, &GridHeaderView::forgetMeasuredSize);
}

bool GridHeaderView::event(QEvent* event)
{
    // A new font, style or screen changes how tall a title line is, so the cached size is dropped
    // before the base handles the event.
    switch (event->type()) {
    case QEvent::FontChange:
    case QEvent::StyleChange:
    case QEvent::ScreenChangeInternal:
        forgetMeasuredSize();
        break;
    default:
        break;
    }
    return QHeaderView::event(event);
}

QSize GridHeaderView::measuredSizeHint() const
{
    // The cache is a mutable member, so this const call may fill it.
    if (m_measured.isValid())
        return m_measured;
    const QSize size = QHeaderView::sizeHint();
    // Every title has the header's font, so one measure holds while columns are shown and
    // hidden; with none shown there is nothing measured to keep.
    if (size.height() > 0)
        m_measured = size;
    return size;
}

QSize GridHeaderView::sizeHint() const
{
    QSize size = measuredSizeHint();
    if (!m_grid)
        return size;
    // Width is the base header's; height is the title band plus the filter band, so the filter
    // edits get room under the titles. Without a grid the base size stands.
    size.setHeight(titleBandHeight() + filterBandHeight());
    return size;
}

int GridHeaderView::titleBandHeight() const
{
    const int oneLine = measuredSizeHint().height();
    const int lines = std::max(1, m_grid->m_titleLines);
    // One measured line, or the font's height if larger, plus a line spacing for each further
    // title line; a setting below 1 counts as 1. E.g. one-line hint 22, line spacing 16, three
    // title lines: 22 + 2 × 16 = 54.
    return std::max(oneLine, fontMetrics().height()) + (lines - 1) * fontMetrics().lineSpacing();
}

int GridHeaderView::filterBandHeight() const
{
    // Zero when the grid has no filter row.
    return m_grid->m_filterRow ? m_grid->m_filterRow->height() : 0;
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid() || !m_grid)
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    // The style draws only the title band; the filter band below is left to the filter edits laid
    // over it.
    opt.rect.setHeight(std::max(1, rect.height() - filterBandHeight()));
    opt.section = logicalIndex;
    opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    opt.text = wrapTitle(opt.text, fontMetrics(), rect.width() - 20, m_grid->m_titleLines);
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const GridColumn* col = m_grid->column(logicalIndex);
    // The sort mark comes from the grid's column, not from the header's own indicator.
    opt.sortIndicator = QStyleOptionHeader::None;
    if (col && col->sortOrder() != SortOrder::None)
        opt.sortIndicator =
            col->sortOrder() == SortOrder::Ascending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown;
    const int visual = visualIndex(logicalIndex);
    opt.position = count() == 1            ? QStyleOptionHeader::OnlyOneSection
                   : visual == 0           ? QStyleOptionHeader::Beginning
                   : visual == count() - 1 ? QStyleOptionHeader::End
                                           : QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    // With several sorted columns each shows its place in the sort.
    if (col && m_grid->m_model->sortColumns().size() > 1 && col->sortIndex() >= 0) {
        QFont f = font();
        // A font three quarters of the header's, never below 5 points; the number is the 1-based
        // place, so sortIndex 0 shows 1.
        f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.75));
        painter->setFont(f);
        painter->drawText(opt.rect.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop,
                          QString::number(col->sortIndex() + 1));
    }
    painter->restore();
}

void GridHeaderView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->position().y() >= titleBandHeight())
        return; // the filter row's band neither sorts nor fits columns
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridHeaderView::mousePressEvent(QMouseEvent* event)
{
    // Presses in the filter band never reach the header and mark no section.
    if (event->position().y() >= titleBandHeight()) {
        m_pressed = -1;
        return;
    }
    // A left press on a title remembers its section, so the release can group by that column when
    // it ends on the group panel.
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    // A left release in the filter band with no section pressed is dropped, like its press; a
    // release that began on a title goes on even when it ends below the titles.
    if (m_pressed < 0 && event->position().y() >= titleBandHeight() && event->button() == Qt::LeftButton)
        return;
    // The group panel's geometry is in the grid's coordinates, so the release point is mapped
    // there.
    const QPoint inGrid = mapTo(m_grid, event->position().toPoint());
    GridColumn* col = m_grid->column(m_pressed);
    m_pressed = -1;
    if (col && event->button() == Qt::LeftButton && m_grid->m_showGroupPanel && m_grid->m_groupPanel->isVisible()
        && m_grid->m_groupPanel->geometry().contains(inGrid)) {
        // Finish the header's own gesture where it can neither click nor move, then group.
        QMouseEvent away(event->type(), QPointF(-100000, -100000), event->globalPosition(), event->button(),
                         event->buttons(), event->modifiers());
        QHeaderView::mouseReleaseEvent(&away);
        // A column that allows no grouping or no customising still ends its gesture here but is
        // not grouped; syncHeader runs either way to bring the header back in line. levelAt turns
        // the drop's x into the level to insert at.
        if (col->allowGrouping() && !col->disableCustomizing())
            m_grid->groupBy(col, m_grid->m_groupPanel->levelAt(m_grid->m_groupPanel->mapFrom(m_grid, inGrid)));
        m_grid->syncHeader();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- GridFilterRow

GridFilterRow::GridFilterRow(DataGrid* grid, GridHeaderView* header) : QObject(grid), m_grid(grid), m_header(header)
{
    // Edits are re-placed whenever a section is resized or moved, the header's geometry changes,
    // or the model's columns change or reset; the header's resize and show events come through
    // eventFilter.
    connect(header, &QHeaderView::sectionResized, this, &GridFilterRow::position);
    connect(header, &QHeaderView::sectionMoved, this, &GridFilterRow::position);
    connect(header, &QHeaderView::geometriesChanged, this, &GridFilterRow::position);
    connect(grid->m_model, &GridModel::columnsChanged, this, &GridFilterRow::position);
    connect(grid->m_model, &QAbstractItemModel::modelReset, this, &GridFilterRow::position);
    header->installEventFilter(this);
}

GridFilterRow::~GridFilterRow()
{
    // The edits are children of the header's viewport, not of this object, so they are deleted
    // here; the QPointer turns null for any already destroyed.
    for (const QPointer<QLineEdit>& edit : m_edits)
        delete edit.data();
}

int GridFilterRow::height() const
{
    // One line of the grid view's font plus 8 pixels, so the band matches the cells' text rather
    // than the titles'.
    return QFontMetrics(m_grid->m_view->font()).height() + 8;
}

QLineEdit* GridFilterRow::makeEditor(int logical)
{
    // The edit lives on the header's viewport, named after the column plus "Filter" and starting
    // with the grid's current filter text; each change of text goes to setFilterRowText for its
    // column, and its keys pass through this object's eventFilter.
    auto* edit = new QLineEdit(m_header->viewport());
    if (GridColumn* c = m_grid->column(logical)) {
        edit->setObjectName(c->name() + QStringLiteral("Filter"));
        edit->setToolTip(QStringLiteral("Show the rows whose %1 contains the text typed here").arg(c->caption()));
        edit->setText(m_grid->filterRowText(c));
    }
    edit->setFrame(false);
    edit->setPlaceholderText(QStringLiteral("Filter"));
    edit->setClearButtonEnabled(true);
    edit->setFont(m_grid->m_view->font());
    edit->setAutoFillBackground(true);
    QPalette p = edit->palette();
    p.setColor(QPalette::Base, filterRowBackground);
    edit->setPalette(p);
    edit->installEventFilter(this);
    connect(edit, &QLineEdit::textChanged, this,
            [this, logical](const QString& text) { m_grid->setFilterRowText(m_grid->column(logical), text); });
    // The column's values drop down on request (the arrow, F4 or Alt+Down), never while
    // typing: the rows the filter leaves stay in sight.
    auto* completer = new QCompleter(new QStringListModel(edit), edit);
    // The completer's list starts empty and is filled by fillDropDown only when opened; it matches
    // anywhere in a value, ignoring case.
    completer->setWidget(edit);
    completer->setCaseSensitivity(Qt::CaseInsensitive);
    completer->setFilterMode(Qt::MatchContains);
    completer->setCompletionMode(QCompleter::PopupCompletion);
    completer->setMaxVisibleItems(m_grid->m_filterDropDownRows);
    // Picking a value sets the edit's text, which then filters through textChanged.
    connect(completer, qOverload<const QString&>(&QCompleter::activated), edit, &QLineEdit::setText);
    QAction* dropDown =
        edit->addAction(dropDownArrow(edit->palette().color(QPalette::Text)), QLineEdit::TrailingPosition);
    dropDown->setObjectName(edit->objectName() + QStringLiteral("DropDown"));
    dropDown->setToolTip(QStringLiteral("Pick one of the column's values"));
    // The action is created as a child of the edit, so the edit the lambda holds outlives it.
    connect(dropDown, &QAction::triggered, this, [this, edit, logical] { openDropDown(edit, logical); });
    return edit;
}

void GridFilterRow::openDropDown(QLineEdit* edit, int logical)
{
    auto* completer = edit->findChild<QCompleter*>();
    if (!completer)
        return;
    // The values are fetched anew each time, and the list opens already narrowed to what the edit
    // holds, at least 180 pixels wide.
    fillDropDown(edit, logical);
    completer->setCompletionPrefix(edit->text());
    completer->complete(QRect(0, 0, std::max(edit->width(), 180), edit->height()));
}

QLineEdit* GridFilterRow::editor(int logical)
{
    // Edits are made on first need: m_edits grows up to the index and holds nulls for columns
    // never shown; an index outside the columns gets null.
    if (logical < 0 || logical >= m_grid->columnCount())
        return nullptr;
    if (int(m_edits.size()) <= logical)
        m_edits.resize(size_t(logical) + 1);
    if (!m_edits[size_t(logical)])
        m_edits[size_t(logical)] = makeEditor(logical);
    return m_edits[size_t(logical)];
}

void GridFilterRow::position()
{
    // A grid setting up its columns resizes its sections once per column added, and each
    // placing measures the header and every edit.
    if (m_grid->m_model->isUpdating()) {
        // While the model is updating, placing is put off to one queued call; further signals in
        // the hold find the flag set, and place() clears it, so the queued call does nothing once
        // placing has happened.
        if (!m_placeLater) {
            m_placeLater = true;
            // For a hold that ends without the grid's own endUpdate (the model's rows held).
            QMetaObject::invokeMethod(this, &GridFilterRow::placeHeld, Qt::QueuedConnection);
        }
        return;
    }
    place();
}

void GridFilterRow::placeHeld()
{
    if (m_placeLater)
        place();
}

void GridFilterRow::place()
{
    m_placeLater = false;
    const int columns = m_grid->columnCount();
    // Edits of columns that are gone (the columns were made anew) go with them.
    for (size_t i = size_t(columns); i < m_edits.size(); ++i)
        delete m_edits[i].data();
    // m_edits is cut to the column count, so its positions stay the logical indexes.
    if (int(m_edits.size()) > columns)
        m_edits.resize(size_t(columns));
    const int top = m_header->titleBandHeight();
    const int band = height();
    // Only sections that exist both as columns and in the header are placed; hidden ones hide
    // their edits.
    for (int i = 0; i < columns && i < m_header->count(); ++i) {
        const bool shown = !m_header->isSectionHidden(i);
        if (!shown) {
            if (i < int(m_edits.size()) && m_edits[size_t(i)])
                m_edits[size_t(i)]->hide();
            continue;
        }
        QLineEdit* edit = editor(i);
        if (edit->font() != m_grid->m_view->font())
            edit->setFont(m_grid->m_view->font());
        // The edit lies over the section's part of the filter band, one pixel narrower and shorter
        // so the lines between sections show; viewport coordinates already carry the horizontal
        // scroll.
        edit->setGeometry(m_header->sectionViewportPosition(i), top, m_header->sectionSize(i) - 1, band - 1);
        edit->show();
    }
}

void GridFilterRow::syncTexts()
{
    // Brings each edit's text in line with the grid's filter text; edits not made yet pick it up
    // in makeEditor.
    for (int i = 0; i < int(m_edits.size()); ++i) {
        QLineEdit* edit = m_edits[size_t(i)];
        GridColumn* c = m_grid->column(i);
        if (!edit || !c)
            continue;
        const QString text = m_grid->filterRowText(c);
        if (edit->text() != text) {
            // Signals are blocked so the new text is not sent back to setFilterRowText to filter
            // again.
            const QSignalBlocker block(edit);
            edit->setText(text);
        }
    }
}

void GridFilterRow::fillDropDown(QLineEdit* edit, int logical)
{
    GridColumn* c = m_grid->column(logical);
    GridRowSource* src = m_grid->source();
    auto* completer = edit->findChild<QCompleter*>();
    auto* model = completer ? qobject_cast<QStringListModel*>(completer->model()) : nullptr;
    if (!model)
        return;
    QStringList values;
    // Every display text of the column's field is fetched, sorted, freed of duplicates and blank
    // values, and cut at maxDropDownValues; sorting uses QString's ordering, which is by character
    // code, so "b" follows "Z". A column without a field, or a grid without a source, gets an
    // empty list.
    if (c && src && c->field() >= 0) {
        std::vector<QString> texts;
        src->fetchDisplayTexts(c->field(), texts);
        std::sort(texts.begin(), texts.end());
        texts.erase(std::unique(texts.begin(), texts.end()), texts.end());
        for (const QString& t : texts) {
            if (t.trimmed().isEmpty())
                continue;
            values << t;
            if (values.size() >= maxDropDownValues)
                break;
        }
    }
    model->setStringList(values);
}

bool GridFilterRow::eventFilter(QObject* watched, QEvent* event)
{
    // Events on the header only re-place the edits on resize or show and are never consumed.
    if (watched == m_header) {
        if (event->type() == QEvent::Resize || event->type() == QEvent::Show)
            position();
        return false;
    }
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (!edit)
        return false;
    // The column is the edit's position in m_edits, which place() keeps in step with the logical
    // indexes.
    const int logical = int(std::find(m_edits.begin(), m_edits.end(), edit) - m_edits.begin());
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        // F4 or Alt+Down opens the drop-down and is consumed.
        if (key->key() == Qt::Key_F4 || (key->key() == Qt::Key_Down && (key->modifiers() & Qt::AltModifier))) {
            openDropDown(edit, logical);
            return true;
        }
        switch (key->key()) {
        case Qt::Key_Escape:
            // Escape first clears a filled filter; on an empty edit it goes on as usual.
            if (!edit->text().isEmpty()) {
                edit->clear();
                return true;
            }
            break;
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Down:
            // On to the rows the filter left.
            m_grid->m_view->setFocus();
            return true;
        default:
            break;
        }
    }
    return false;
}

// ---------------------------------------------------------------- GroupPanel

GroupPanel::GroupPanel(DataGrid* grid) : QWidget(grid), textColor(Qt::white), m_grid(grid)
{
    // The panel fills its background with a fixed grey instead of the palette's window colour;
    // textColor is used for the hint text.
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

QSize GroupPanel::sizeHint() const
{
    const int levels = std::max(1, m_grid->groupCount());
    const int h = fontMetrics().height() + 8;
    // Boxes step down half a box per level, so the height grows by h / 2 for each level past the
    // first. E.g. font height 14: h = 22, three levels give 8 + 22 + 2 × 11 = 52.
    return {200, 8 + h + (levels - 1) * (h / 2)};
}

QRect GroupPanel::boxRect(int level) const
{
    const int h = fontMetrics().height() + 8;
    int x = 6;
    const auto cols = m_grid->groupColumns();
    // Each box sits right of those before it, each of which takes its caption width plus 28, and
    // half a box lower per level. E.g. captions 50 and 30 pixels wide: box 0 at x 6, width 72; box
    // 1 at x 84, width 52, 11 pixels lower.
    for (int i = 0; i < level && i < int(cols.size()); ++i)
        x += fontMetrics().horizontalAdvance(cols[size_t(i)]->caption()) + 28;
    // A level past the grouped columns gets a 40-pixel box.
    const int w = level < int(cols.size()) ? fontMetrics().horizontalAdvance(cols[size_t(level)]->caption()) + 22 : 40;
    return {x, 4 + level * (h / 2), w, h};
}

GridColumn* GroupPanel::columnAt(const QPoint& pos) const
{
    // The first grouped column whose box holds pos, or null when none does.
    const auto cols = m_grid->groupColumns();
    for (int i = 0; i < int(cols.size()); ++i)
        if (boxRect(i).contains(pos))
            return cols[size_t(i)];
    return nullptr;
}

int GroupPanel::levelAt(const QPoint& pos) const
{
    // The level a drop at pos inserts at: before the first box whose centre lies right of pos,
    // else after all; only x counts. E.g. boxes centred at 42 and 110: x 60 gives level 1, x 200
    // gives 2.
    const int n = m_grid->groupCount();
    for (int i = 0; i < n; ++i)
        if (pos.x() < boxRect(i).center().x())
            return i;
    return n;
}

void GroupPanel::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const auto cols = m_grid->groupColumns();
    // With nothing grouped the panel shows only the hint text.
    if (cols.empty()) {
        p.setPen(textColor);
        p.drawText(rect().adjusted(8, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   tr("Drag a column header here to group by that column"));
        return;
    }
    for (int i = 0; i < int(cols.size()); ++i) {
        const QRect r = boxRect(i);
        QStyleOptionHeader opt;
        opt.initFrom(this);
        opt.rect = r;
        opt.text = cols[size_t(i)]->caption();
        // The box shows a down arrow for a descending column and an up arrow otherwise, unsorted
        // included.
        opt.sortIndicator = cols[size_t(i)]->sortOrder() == SortOrder::Descending ? QStyleOptionHeader::SortDown
                                                                                  : QStyleOptionHeader::SortUp;
        opt.position = QStyleOptionHeader::OnlyOneSection;
        // A header box lying on its side: without this the style keeps no room for the caption.
        opt.orientation = Qt::Horizontal;
        opt.state |= QStyle::State_Horizontal;
        style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        if (i > 0) {
            const QRect prev = boxRect(i - 1);
            p.setPen(Qt::black);
            // A connector runs from 10 pixels into the box above, down to the middle of this box,
            // then right to its left edge.
            p.drawLine(prev.left() + 10, prev.bottom(), prev.left() + 10, r.center().y());
            p.drawLine(prev.left() + 10, r.center().y(), r.left(), r.center().y());
        }
    }
}

void GroupPanel::mousePressEvent(QMouseEvent* event)
{
    // Only a left press on a box remembers its column for the release.
    m_pressed = event->button() == Qt::LeftButton ? columnAt(event->position().toPoint()) : nullptr;
}

void GroupPanel::mouseReleaseEvent(QMouseEvent* event)
{
    GridColumn* col = m_pressed;
    m_pressed = nullptr;
    if (!col || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    // Released outside the panel the column is ungrouped; on its own box its sort flips,
    // Descending to Ascending and anything else to Descending, keeping other sorted columns;
    // elsewhere in the panel it moves to the level under the drop.
    if (!rect().contains(pos)) {
        m_grid->ungroup(col); // dragged out of the box
    } else if (columnAt(pos) == col) {
        m_grid->addSort(col, col->sortOrder() == SortOrder::Descending ? SortOrder::Ascending : SortOrder::Descending);
    } else {
        int level = levelAt(pos);
        // levelAt counts the column's own box, which leaves its old place as it moves, so a drop
        // right of it is one level less. E.g. the column at level 0 of three dropped past the last
        // box: levelAt gives 3, it becomes 2, the last level.
        if (level > col->groupIndex())
            --level;
        m_grid->groupBy(col, level);
    }
}

// ---------------------------------------------------------------- GridFooter

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid) {}

QSize GridFooter::sizeHint() const
{
    // One line of the footer's font plus 8 pixels.
    return {200, fontMetrics().height() + 8};
}

int GridFooter::viewportOffset() const
{
    const QWidget* vp = m_grid->m_view->viewport();
    // The x distance from the footer's left edge to the view's viewport, both mapped into the
    // grid, so header section positions, which are relative to the viewport, become footer
    // positions.
    return vp->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
}

GridColumn* GridFooter::columnAt(const QPoint& pos) const
{
    const int logical = m_grid->m_header->logicalIndexAt(pos.x() - viewportOffset());
    return m_grid->column(logical);
}

std::vector<std::pair<int, int>> FooterSpans(const std::vector<FooterCell>& cells)
{
    // For each cell, the range of cells its text is drawn across: a text wider than its cell
    // borrows empty neighbours, leftward when right-aligned, rightward when left-aligned or
    // unaligned, never when centred or justified, and only until it fits. E.g. three cells 50 wide
    // at 0, 50 and 100, cell 0 holding a left-aligned 120-pixel text, the others empty: cell 0
    // spans {0, 2}, cells 1 and 2 get {-1, -1}.
    const int n = int(cells.size());
    std::vector<std::pair<int, int>> spans(static_cast<size_t>(n));
    std::vector<bool> taken(static_cast<size_t>(n), false);
    for (int i = 0; i < n; ++i)
        spans[size_t(i)] = {i, i};
    // A cell can be borrowed only when it has no text and no other cell has borrowed it, so no
    // text is lost.
    const auto empty = [&](int i) { return cells[size_t(i)].textWidth == 0 && !taken[size_t(i)]; };
    for (int i = 0; i < n; ++i) {
        const FooterCell& cell = cells[size_t(i)];
        if (taken[size_t(i)] || cell.textWidth <= cell.width)
            continue;
        // first and last refer into spans[i], so widening them records the span directly.
        auto& [first, last] = spans[size_t(i)];
        const auto spanWidth = [&] {
            return cells[size_t(last)].left + cells[size_t(last)].width - cells[size_t(first)].left;
        };
        const Qt::Alignment horizontal = cell.alignment & Qt::AlignHorizontal_Mask;
        if (horizontal & (Qt::AlignRight | Qt::AlignTrailing)) {
            while (first > 0 && empty(first - 1) && cell.textWidth > spanWidth())
                taken[size_t(--first)] = true;
        } else if (!(horizontal & (Qt::AlignHCenter | Qt::AlignJustify))) {
            while (last + 1 < n && empty(last + 1) && cell.textWidth > spanWidth())
                taken[size_t(++last)] = true;
        }
    }
    // Borrowed cells are marked {-1, -1} and are not drawn on their own.
    for (int i = 0; i < n; ++i)
        if (taken[size_t(i)])
            spans[size_t(i)] = {-1, -1};
    return spans;
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), footerBackground);
    const QHeaderView* head = m_grid->m_header;
    const int offset = viewportOffset();
    const int margin = 3;
    // Every shown column in its order, also those scrolled out of sight: a text may run on
    // into the view from a cell beside it.
    std::vector<FooterCell> cells;
    std::vector<const GridColumn*> columns;
    QStringList texts;
    for (int v = 0; v < head->count(); ++v) {
        const int logical = head->logicalIndex(v);
        if (head->isSectionHidden(logical))
            continue;
        const GridColumn* col = m_grid->column(logical);
        const QString text = m_grid->footerText(col);
        // The cell is moved by the viewport offset and kept 1 pixel in from each side; textWidth
        // includes the margin on both sides, so overflow is judged on the padded text.
        cells.push_back({offset + head->sectionViewportPosition(logical) + 1, head->sectionSize(logical) - 2,
                         text.isEmpty() ? 0 : fontMetrics().horizontalAdvance(text) + 2 * margin, col->alignment()});
        columns.push_back(col);
        texts << text;
    }
    const std::vector<std::pair<int, int>> spans = FooterSpans(cells);
    for (size_t i = 0; i < cells.size(); ++i) {
        const auto [first, last] = spans[i];
        if (first < 0)
            continue;
        const int left = cells[size_t(first)].left;
        const QRect cell(left, 2, cells[size_t(last)].left + cells[size_t(last)].width - left, height() - 4);
        // Spans lying wholly outside the footer are not drawn.
        if (cell.right() < 0 || cell.left() > width())
            continue;
        // Every column has its cell, empty until a summary is chosen for it (the footer menu),
        // so the band reads as the grid's totals line and not as a stray strip.
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        if (texts[int(i)].isEmpty())
            continue;
        p.setPen(palette().color(QPalette::Text));
        // The text runs across the whole span, aligned as its own column, and is elided if it is
        // still too wide after borrowing.
        p.drawText(cell.adjusted(margin, 0, -margin, 0), int(columns[i]->alignment() | Qt::AlignVCenter),
                   fontMetrics().elidedText(texts[int(i)], Qt::ElideRight, cell.width() - 2 * margin));
    }
}

// ---------------------------------------------------------------- ColumnChooser

ColumnChooser::ColumnChooser(QWidget* owner, GridModel* model) : QWidget(owner, Qt::Tool), m_model(model)
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(tr("Customize"));
    // The window deletes itself when closed; GridView holds it through a QPointer, which turns
    // null then.
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(tr("Double-click a column to show it."), this));
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    resize(180, 260);
    // Each item carries its column's index under Qt::UserRole, and a double-click shows that
    // column.
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (GridColumn* col = m_model->column(item->data(Qt::UserRole).toInt()))
            col->setVisible(true);
    });
    connect(model, &GridModel::columnsChanged, this, &ColumnChooser::reload);
    reload();
}

void ColumnChooser::reload()
{
    // Lists, in visual order, the columns a user could show again: hidden, customisable and not
    // grouped; the list is rebuilt whole on every columnsChanged.
    m_list->clear();
    for (int i : m_model->visualOrder()) {
        GridColumn* col = m_model->column(i);
        if (col->isVisible() || col->disableCustomizing() || col->groupIndex() >= 0)
            continue;
        auto* item = new QListWidgetItem(col->caption(), m_list);
        item->setData(Qt::UserRole, col->index());
    }
}

} // namespace Platform
