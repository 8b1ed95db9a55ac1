#include "GridWidgets.h"

#include "DataGrid.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionHeader>
#include <QVBoxLayout>

namespace Platform {

namespace {
GridModel::RowKind kindOf(const QModelIndex& index)
{
    return GridModel::RowKind(index.data(GridModel::RowKindRole).toInt());
}
const QColor footerBackground(0xE4, 0xE4, 0xE4);
const QColor groupBackground(0xEC, 0xEC, 0xEC);
} // namespace

// ---------------------------------------------------------------- GridTreeView

GridTreeView::GridTreeView(DataGrid* grid) : QTreeView(grid), m_grid(grid)
{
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

int GridTreeView::previewHeight() const
{
    return m_grid->m_showPreview && !m_grid->previewFieldName().isEmpty() ? fontMetrics().height() + 2 : 0;
}

void GridTreeView::drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridModel::RowKind kind = kindOf(index);
    const int preview = kind == GridModel::RowKind::Data ? previewHeight() : 0;
    QStyleOptionViewItem opt = option;
    if (preview > 0)
        opt.rect.setHeight(option.rect.height() - preview);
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
        const int x = indentation() * index.data(GridModel::LevelRole).toInt() + 16 - horizontalOffset();
        QRect r(x, option.rect.bottom() - preview + 1, viewport()->width() - x, preview);
        painter->save();
        painter->setPen(QColor(0, 0, 0xC0));
        painter->drawText(r, Qt::AlignVCenter | Qt::AlignLeft, fontMetrics().elidedText(text, Qt::ElideRight, r.width()));
        painter->restore();
    }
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

void GridTreeView::keyPressEvent(QKeyEvent* event)
{
    if (state() != QAbstractItemView::EditingState) {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            emit m_grid->enterPressed();
            if (!m_grid->isEditable()) {
                event->accept();
                return;
            }
        }
        const QString text = event->text();
        const bool plain = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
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
    const QModelIndex index = indexAt(event->position().toPoint());
    QTreeView::mouseDoubleClickEvent(event);
    if (kindOf(index) == GridModel::RowKind::Data)
        emit m_grid->doubleClicked();
}

void GridTreeView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTreeView::currentChanged(current, previous);
    m_grid->onViewCurrentChanged(current, previous);
}

void GridTreeView::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    if (dx != 0)
        m_grid->m_footer->update();
}

GridItemDelegate::GridItemDelegate(GridTreeView* view) : QStyledItemDelegate(view), m_view(view) {}

void GridItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridModel::RowKind kind = kindOf(index);
    if (kind == GridModel::RowKind::Group)
        return; // the view paints the group text across the row
    QStyleOptionViewItem opt = option;
    if (kind == GridModel::RowKind::GroupFooter) {
        opt.state &= ~QStyle::State_Selected;
        opt.font.setItalic(true);
    }
    QStyledItemDelegate::paint(painter, opt, index);
}

QSize GridItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(std::max(size.height(), option.fontMetrics.height() + 4) + m_view->previewHeight());
    return size;
}

// ---------------------------------------------------------------- GridHeaderView

GridHeaderView::GridHeaderView(DataGrid* grid) : QHeaderView(Qt::Horizontal, grid), m_grid(grid)
{
    setSectionsClickable(true);
    setSectionsMovable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false);
    setStretchLastSection(false);
    setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GridHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    if (!rect.isValid())
        return;
    QStyleOptionHeader opt;
    initStyleOption(&opt);
    opt.rect = rect;
    opt.section = logicalIndex;
    opt.text = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    opt.textAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    const GridColumn* col = m_grid->column(logicalIndex);
    opt.sortIndicator = QStyleOptionHeader::None;
    if (col && col->sortOrder() != SortOrder::None)
        opt.sortIndicator = col->sortOrder() == SortOrder::Ascending ? QStyleOptionHeader::SortUp
                                                                     : QStyleOptionHeader::SortDown;
    const int visual = visualIndex(logicalIndex);
    opt.position = count() == 1 ? QStyleOptionHeader::OnlyOneSection
                   : visual == 0 ? QStyleOptionHeader::Beginning
                   : visual == count() - 1 ? QStyleOptionHeader::End
                                           : QStyleOptionHeader::Middle;
    painter->save();
    style()->drawControl(QStyle::CE_Header, &opt, painter, this);
    // With several sorted columns each shows its place in the sort.
    if (col && m_grid->m_model->sortColumns().size() > 1 && col->sortIndex() >= 0) {
        QFont f = font();
        f.setPointSizeF(std::max(5.0, f.pointSizeF() * 0.75));
        painter->setFont(f);
        painter->drawText(rect.adjusted(0, 1, -2, 0), Qt::AlignRight | Qt::AlignTop, QString::number(col->sortIndex() + 1));
    }
    painter->restore();
}

void GridHeaderView::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? logicalIndexAt(event->position().toPoint()) : -1;
    QHeaderView::mousePressEvent(event);
}

void GridHeaderView::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint inGrid = mapTo(m_grid, event->position().toPoint());
    GridColumn* col = m_grid->column(m_pressed);
    m_pressed = -1;
    if (col && event->button() == Qt::LeftButton && m_grid->m_showGroupPanel && m_grid->m_groupPanel->isVisible()
        && m_grid->m_groupPanel->geometry().contains(inGrid)) {
        // Finish the header's own gesture where it can neither click nor move, then group.
        QMouseEvent away(event->type(), QPointF(-100000, -100000), event->globalPosition(), event->button(),
                         event->buttons(), event->modifiers());
        QHeaderView::mouseReleaseEvent(&away);
        if (col->allowGrouping() && !col->disableCustomizing())
            m_grid->groupBy(col, m_grid->m_groupPanel->levelAt(m_grid->m_groupPanel->mapFrom(m_grid, inGrid)));
        m_grid->syncHeader();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

// ---------------------------------------------------------------- GroupPanel

GroupPanel::GroupPanel(DataGrid* grid) : QWidget(grid), m_grid(grid), textColor(Qt::white)
{
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
    setPalette(p);
}

QSize GroupPanel::sizeHint() const
{
    const int levels = std::max(1, m_grid->groupCount());
    const int h = fontMetrics().height() + 8;
    return {200, 8 + h + (levels - 1) * (h / 2)};
}

QRect GroupPanel::boxRect(int level) const
{
    const int h = fontMetrics().height() + 8;
    int x = 6;
    const auto cols = m_grid->groupColumns();
    for (int i = 0; i < level && i < int(cols.size()); ++i)
        x += fontMetrics().horizontalAdvance(cols[size_t(i)]->caption()) + 28;
    const int w = level < int(cols.size()) ? fontMetrics().horizontalAdvance(cols[size_t(level)]->caption()) + 22 : 40;
    return {x, 4 + level * (h / 2), w, h};
}

GridColumn* GroupPanel::columnAt(const QPoint& pos) const
{
    const auto cols = m_grid->groupColumns();
    for (int i = 0; i < int(cols.size()); ++i)
        if (boxRect(i).contains(pos))
            return cols[size_t(i)];
    return nullptr;
}

int GroupPanel::levelAt(const QPoint& pos) const
{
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
            p.drawLine(prev.left() + 10, prev.bottom(), prev.left() + 10, r.center().y());
            p.drawLine(prev.left() + 10, r.center().y(), r.left(), r.center().y());
        }
    }
}

void GroupPanel::mousePressEvent(QMouseEvent* event)
{
    m_pressed = event->button() == Qt::LeftButton ? columnAt(event->position().toPoint()) : nullptr;
}

void GroupPanel::mouseReleaseEvent(QMouseEvent* event)
{
    GridColumn* col = m_pressed;
    m_pressed = nullptr;
    if (!col || event->button() != Qt::LeftButton)
        return;
    const QPoint pos = event->position().toPoint();
    if (!rect().contains(pos)) {
        m_grid->ungroup(col); // dragged out of the box
    } else if (columnAt(pos) == col) {
        m_grid->addSort(col, col->sortOrder() == SortOrder::Descending ? SortOrder::Ascending : SortOrder::Descending);
    } else {
        int level = levelAt(pos);
        if (level > col->groupIndex())
            --level;
        m_grid->groupBy(col, level);
    }
}

// ---------------------------------------------------------------- GridFooter

GridFooter::GridFooter(DataGrid* grid) : QWidget(grid), m_grid(grid) {}

QSize GridFooter::sizeHint() const
{
    return {200, fontMetrics().height() + 8};
}

int GridFooter::viewportOffset() const
{
    const QWidget* vp = m_grid->m_view->viewport();
    return vp->mapTo(m_grid, QPoint(0, 0)).x() - mapTo(m_grid, QPoint(0, 0)).x();
}

GridColumn* GridFooter::columnAt(const QPoint& pos) const
{
    const int logical = m_grid->m_header->logicalIndexAt(pos.x() - viewportOffset());
    return m_grid->column(logical);
}

void GridFooter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), footerBackground);
    const QHeaderView* head = m_grid->m_header;
    const int offset = viewportOffset();
    for (int v = 0; v < head->count(); ++v) {
        const int logical = head->logicalIndex(v);
        if (head->isSectionHidden(logical))
            continue;
        const GridColumn* col = m_grid->column(logical);
        const QRect cell(offset + head->sectionViewportPosition(logical) + 1, 2, head->sectionSize(logical) - 2,
                         height() - 4);
        if (cell.right() < 0 || cell.left() > width())
            continue;
        const QString text = m_grid->footerText(col);
        if (text.isEmpty())
            continue;
        p.setPen(palette().color(QPalette::Mid));
        p.drawRect(cell.adjusted(0, 0, -1, -1));
        p.setPen(palette().color(QPalette::Text));
        p.drawText(cell.adjusted(3, 0, -3, 0), int(col->alignment() | Qt::AlignVCenter),
                   fontMetrics().elidedText(text, Qt::ElideRight, cell.width() - 6));
    }
}

// ---------------------------------------------------------------- ColumnChooser

ColumnChooser::ColumnChooser(QWidget* owner, GridModel* model) : QWidget(owner, Qt::Tool), m_model(model)
{
    setObjectName(QStringLiteral("ColumnChooser"));
    setWindowTitle(tr("Customize"));
    setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(new QLabel(tr("Double-click a column to show it."), this));
    m_list = new QListWidget(this);
    layout->addWidget(m_list);
    resize(180, 260);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem* item) {
        if (GridColumn* col = m_model->column(item->data(Qt::UserRole).toInt()))
            col->setVisible(true);
    });
    connect(model, &GridModel::columnsChanged, this, &ColumnChooser::reload);
    reload();
}

void ColumnChooser::reload()
{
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
