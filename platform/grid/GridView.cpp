/*
 * Holds what grid and tree views share: sorting through the model, a lazily created column
 * chooser, saving and loading the column layout in an ini section, and keeping the current row in
 * step with the row source. It also gathers type-ahead search text and keeps a QHeaderView and the
 * model's columns in step both ways. The m_syncingHeader flag marks a change made from one side so
 * the signals it raises are not written back. Mouse releases on watched child widgets are
 * re-emitted in this view's coordinates.
 */
#include "platform/grid/GridView.h"

#include "platform/grid/GridWidgets.h"

#include "platform/core/IniFile.h"

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTreeView>

namespace Platform {

GridView::GridView(QWidget* parent) : QWidget(parent) {}

GridView::~GridView()
{
    deleteColumnChooser();
}

void GridView::sortBy(GridColumn* column, SortOrder order)
{
    // A null column is ignored.
    if (column)
        model()->sortBy(column, order);
}

void GridView::addSort(GridColumn* column, SortOrder order)
{
    // Changes only this column's order directly, not through model()->sortBy.
    if (column)
        column->setSortOrder(order);
}

void GridView::showColumnChooser(const QPoint& globalPos)
{
    // Created on first use and kept for later calls.
    if (!m_chooser)
        m_chooser = new ColumnChooser(this, model());
    m_chooser->move(globalPos);
    m_chooser->show();
    m_chooser->raise();
}

void GridView::closeColumnChooser()
{
    if (m_chooser)
        m_chooser->close();
}

bool GridView::isColumnChooserOpen() const
{
    return m_chooser && m_chooser->isVisible();
}

void GridView::deleteColumnChooser()
{
    delete m_chooser;
}

QString GridView::layoutSection() const
{
    // Without an explicit section, the view's object name is used.
    return m_layoutSection.isEmpty() ? objectName() : m_layoutSection;
}

bool GridView::saveLayout(const QString& fileName) const
{
    // An empty argument falls back to the view's layout file; with neither, nothing is written and
    // false is returned.
    const QString file = fileName.isEmpty() ? m_layoutFile : fileName;
    if (file.isEmpty())
        return false;
    QDir().mkpath(QFileInfo(file).absolutePath());
    IniFile ini(file);
    const QString section = layoutSection();
    // Sections of this view only: other views may share the file.
    eraseLayoutSections(ini, section);
    saveColumnsLayout(ini, section, *model());
    writeLayout(ini, section);
    return ini.save();
}

bool GridView::loadLayout(const QString& fileName)
{
    const QString file = fileName.isEmpty() ? m_layoutFile : fileName;
    // Defaults are marked once, before any file is read, so they record the columns as they were
    // before a saved layout is applied.
    if (!hasDefaults())
        markDefaults();
    // No file, or one that does not exist, is not an error: the layout stays as it is and true is
    // returned.
    if (file.isEmpty() || !QFileInfo::exists(file))
        return true;
    IniFile ini(file);
    // A file that exists but could not be read gives false.
    if (!ini.loaded())
        return false;
    const QString section = layoutSection();
    if (ini.sectionExists(section))
        readLayout(ini, section);
    return true;
}

void GridView::viewRowChanged(int sourceRow)
{
    // Setting the source's current row can signal back into this view; the flag stops that nested
    // call from writing to the source again, while currentRowChanged is still emitted each time.
    if (!m_syncing) {
        m_syncing = true;
        if (GridRowSource* src = source())
            src->setCurrentRow(sourceRow);
        m_syncing = false;
    }
    emit currentRowChanged(sourceRow);
}

bool GridView::showAsCurrent(const QModelIndex& index)
{
    if (!index.isValid())
        return false;
    QTreeView* v = view();
    // Every ancestor is expanded so a tree row nested under collapsed nodes can be shown and
    // scrolled to.
    for (QModelIndex p = index.parent(); p.isValid(); p = p.parent())
        v->expand(p);
    v->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    v->scrollTo(index);
    return true;
}

QString GridView::searchTextAfter(const QString& typed)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    // Keys typed within the platform's keyboard input interval extend the search text, and a
    // longer pause starts it over: "a" then "b" quickly gives "ab".
    if (now - m_searchTime > QApplication::keyboardInputInterval())
        m_searchText.clear();
    m_searchTime = now;
    m_searchText += typed;
    return m_searchText;
}

void GridView::followHeaderSections(QHeaderView* header, std::function<void()> changed)
{
    connect(header, &QHeaderView::sectionResized, this, [this, changed](int logical, int, int size) {
        // A user resize is copied to the column unless the header is being set from the model.
        // Size 0 (a hidden section) is skipped, and changed runs in either case.
        if (!m_syncingHeader)
            if (GridColumn* c = column(logical); c && size > 0) {
                const QScopedValueRollback syncing(m_syncingHeader, true);
                c->setWidth(size);
            }
        if (changed)
            changed();
    });
    connect(header, &QHeaderView::sectionMoved, this, [this, header, changed] {
        if (m_syncingHeader)
            return;
        // The logical section at each visual position, in order, is the new visual order handed to
        // the model.
        std::vector<int> order;
        for (int v = 0; v < header->count(); ++v)
            order.push_back(header->logicalIndex(v));
        {
            const QScopedValueRollback syncing(m_syncingHeader, true);
            model()->setVisualOrder(order);
        }
        if (changed)
            changed();
    });
}

bool GridView::showColumnsInHeader(QHeaderView* header, bool hideGrouped)
{
    // Called again while already applying the columns, it does nothing and returns false.
    if (m_syncingHeader)
        return false;
    const QScopedValueRollback syncing(m_syncingHeader, true);
    GridModel* cols = model();
    const int n = cols->columnCountTotal();
    // When the header's section count does not match the model's columns, nothing is applied but
    // true is returned.
    if (header->count() != n)
        return true;
    const auto& order = cols->visualOrder();
    // Sections are moved one position at a time, so by the end visual position v shows the column
    // order[v].
    for (int v = 0; v < int(order.size()); ++v) {
        const int cur = header->visualIndex(order[size_t(v)]);
        if (cur != v && cur >= 0)
            header->moveSection(cur, v);
    }
    for (int i = 0; i < n; ++i) {
        GridColumn* c = cols->column(i);
        // A section is hidden when its column is not visible, or when hideGrouped is set and the
        // column is grouped. Only shown sections whose size differs from the column's width are
        // resized.
        header->setSectionHidden(i, !c->isVisible() || (hideGrouped && c->groupIndex() >= 0));
        if (!header->isSectionHidden(i) && header->sectionSize(i) != c->width())
            header->resizeSection(i, c->width());
    }
    return true;
}

bool GridView::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* me = static_cast<QMouseEvent*>(event);
        if (auto* w = qobject_cast<QWidget*>(watched))
            emit mouseReleased(me->button(), me->modifiers(), w->mapTo(this, me->position().toPoint()));
    }
    // The event is still passed on; the filter only observes.
    return QWidget::eventFilter(watched, event);
}

} // namespace Platform
