/*
 * A composite grid widget that stacks a group panel, a tree view with its own header, and a footer
 * over a GridModel that reads rows from a GridRowSource. The grid keeps the source's current row
 * and the view's current index in step in both directions. The m_syncing flag stops each side from
 * echoing the other, and m_newRow marks a freshly inserted row whose editing should start in its
 * first editable column. Around each model reset it stores expanded group paths and the current
 * row, then restores them. The filter row is carried as Contains conditions inside the model's
 * filter list.
 */
#include "platform/grid/DataGrid.h"

#include "platform/core/Failure.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/GridWidgets.h"

#include <QApplication>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>

namespace Platform {

DataGrid::DataGrid(QWidget* parent) : GridView(parent)
{
    // The model, panel, view, header and footer are all parented to this widget, so Qt deletes
    // them with it.
    m_model = new GridModel(this);
    m_groupPanel = new GroupPanel(this);
    m_view = new GridTreeView(this);
    m_header = new GridHeaderView(this);
    // The custom header goes in before the model, so it is the header that sees the model's
    // columns.
    m_view->setHeader(m_header);
    m_view->setModel(m_model);
    // The view turns header clicks off with its own sorting; the grid sorts itself.
    m_header->setSectionsClickable(true);
    m_header->setSectionsMovable(true);
    m_footer = new GridFooter(this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_groupPanel);
    layout->addWidget(m_view, 1);
    layout->addWidget(m_footer);
    // Focus given to the grid goes straight to the tree view.
    setFocusProxy(m_view);

    // Group indexes do not survive a reset, so expanded groups are saved as paths before it and
    // reopened after it.
    connect(m_model, &QAbstractItemModel::modelAboutToBeReset, this, &DataGrid::rememberExpanded);
    connect(m_model, &QAbstractItemModel::modelReset, this, &DataGrid::restoreExpanded);
    // A column added: the current row is made current again over every column, as after a reset.
    connect(m_model, &QAbstractItemModel::columnsAboutToBeInserted, this,
            [this] { m_restoreRow = currentSourceRow(); });
    connect(m_model, &QAbstractItemModel::columnsInserted, this, [this] {
        GridRowSource* src = source();
        // While the source has updates suspended, its current row is not used; the row saved just
        // before the insert is used instead.
        restoreCurrentRow(src && !src->updatesSuspended() ? src->currentRow() : m_restoreRow);
        m_footer->update();
    });
    connect(m_model, &GridModel::columnsChanged, this, [this] {
        syncHeader();
        m_view->viewport()->update();
        m_footer->update();
    });
    connect(m_model, &GridModel::groupingChanged, this, [this] {
        // Branch decorations appear only when at least one column is grouped.
        m_view->setRootIsDecorated(groupCount() > 0);
        m_groupPanel->updateGeometry();
        m_groupPanel->update();
        emit groupingChanged();
    });
    connect(m_model, &GridModel::sortingChanged, this, [this] {
        m_header->viewport()->update();
        m_groupPanel->update();
        emit sortingChanged();
    });
    connect(m_model, &GridModel::filterChanged, this, [this] {
        // This flag is read and cleared by restoreExpanded at the next reset.
        m_filterChangedSinceReset = true;
        if (m_filterRow)
            m_filterRow->syncTexts();
        emit filterChanged();
    });
    // A saved record that goes to its place in the order repaints the rows it passed instead of
    // laying every row out again, unless a selection of several rows in one range would then
    // lose it (the view's own move keeps it selected).
    m_model->setMovesInPlace([this] {
        // An empty selection also counts as all single-row ranges, so moves happen in place.
        const QItemSelection selection = m_view->selectionModel()->selection();
        return std::all_of(selection.begin(), selection.end(),
                           [](const QItemSelectionRange& range) { return range.top() == range.bottom(); });
    });
    connect(m_model, &GridModel::rowsRearranged, this, [this] {
        m_view->relayout(); // an open cell editor goes with its record
        m_view->viewport()->update();
    });
    connect(m_model, &GridModel::summariesUpdated, this, [this] {
        m_footer->update();
        m_view->viewport()->update();
    });
    followHeaderSections(m_header, [this] { m_footer->update(); });
    // Header clicks sort only when auto-sort is on. Shift adds a sort key, and only with
    // multi-sort on (see headerClicked).
    connect(m_header, &QHeaderView::sectionClicked, this, [this](int logical) {
        if (m_autoSort)
            headerClicked(column(logical), QApplication::keyboardModifiers() & Qt::ShiftModifier);
    });
    connect(m_view->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        // While leaveCurrentRow clears the selection, no selectionChanged is emitted for that
        // passing empty state.
        if (!m_leavingCurrent)
            emit selectionChanged();
    });

    // Events of the viewport, header, footer and group panel also pass through this grid's event
    // filter.
    for (QWidget* w : {static_cast<QWidget*>(m_view->viewport()), static_cast<QWidget*>(m_header),
                       static_cast<QWidget*>(m_footer), static_cast<QWidget*>(m_groupPanel)})
        w->installEventFilter(this);

    // The default grid line colour comes from the palette's Mid role.
    setGridLineColor(palette().color(QPalette::Mid));
}

DataGrid::~DataGrid()
{
    // The layout is saved first, while the columns and header still exist.
    if (storeToIniFile() && !layoutFileName().isEmpty())
        saveLayout();
    deleteColumnChooser();
    delete m_filterRow;
    m_filterRow = nullptr;
    // The header is detached from the grid before the view that owns it is deleted.
    m_header->detachGrid();
    // The rows are laid out while the view is destroyed; let that happen while this is
    // still a grid.
    delete m_view;
    m_view = nullptr;
}

void DataGrid::setSource(GridRowSource* source)
{
    if (GridRowSource* old = m_model->source()) {
        // Every connection from the old source to this grid is dropped. The old source gets its
        // flag reset only if it is actually being replaced.
        disconnect(old, nullptr, this, nullptr);
        if (old != source)
            old->setDropsUntouchedNewRows(false);
    }
    m_model->setSource(source);
    if (source) {
        source->setDropsUntouchedNewRows(isEditable());
        connect(source, &GridRowSource::rowInserted, this, &DataGrid::onSourceRowInserted);
        connect(source, &GridRowSource::currentRowChanged, this, &DataGrid::onSourceCurrentChanged);
        connect(source, &GridRowSource::updatesSuspendedChanged, this, [this](bool suspended) {
            m_view->viewport()->setUpdatesEnabled(!suspended);
            m_footer->setUpdatesEnabled(!suspended);
        });
        // The grid moves to the new source's current row right away, without waiting for a signal.
        onSourceCurrentChanged(source->currentRow());
    }
}

QTreeView* DataGrid::view() const
{
    return m_view;
}

QString DataGrid::columnNameFor(const QString& fieldName) const
{
    QString name = fieldName;
    name.remove(u' ');
    // Example: field "Order Date" on a grid named "grid1" gives "grid1OrderDate".
    return objectName() + name;
}

GridColumn* DataGrid::addColumn(const QString& fieldName, const QString& caption, const QString& name)
{
    GridColumn* c = m_model->addColumn(fieldName, caption, name.isEmpty() ? columnNameFor(fieldName) : name);
    syncHeader();
    return c;
}

void DataGrid::removeAllColumns()
{
    m_model->removeAllColumns();
    syncHeader();
}

std::vector<GridColumn*> DataGrid::columnsInVisualOrder() const
{
    std::vector<GridColumn*> result;
    for (int i : m_model->visualOrder())
        result.push_back(m_model->column(i));
    return result;
}

int DataGrid::visualIndex(const GridColumn* column) const
{
    const auto& order = m_model->visualOrder();
    // A null column searches for -1, which is never in the order, so the result is -1.
    const auto it = std::find(order.begin(), order.end(), column ? column->index() : -1);
    return it == order.end() ? -1 : int(it - order.begin());
}

void DataGrid::moveColumn(GridColumn* column, int visualIndex)
{
    if (column)
        m_model->moveColumn(column->index(), visualIndex);
}

bool DataGrid::createColumnsFromSource()
{
    GridRowSource* src = source();
    if (!src)
        return false;
    // Bracketing the rebuild with begin/end makes the header sync once at the end instead of once
    // per column.
    beginUpdate();
    m_model->removeAllColumns();
    // The key field is cleared, so currentKey and locateKey do nothing until it is set again.
    m_keyField.clear();
    for (int f = 0; f < src->fieldCount(); ++f)
        if (src->fieldVisible(f))
            addColumn(src->fieldName(f), src->fieldDisplayLabel(f));
    endUpdate();
    return true;
}

GridColumn* DataGrid::focusedColumn() const
{
    // While leaveCurrentRow has cleared the current index, the index it left behind still tells
    // which column has focus.
    const QModelIndex current = m_view->currentIndex().isValid() ? m_view->currentIndex() : QModelIndex(m_leftCurrent);
    if (current.isValid())
        return column(current.column());
    const auto shown = m_model->shownColumns();
    // With no current cell, the first shown column stands in; with no shown columns the result is
    // null.
    return shown.empty() ? nullptr : shown.front();
}

void DataGrid::setFocusedColumn(GridColumn* col)
{
    if (!col)
        return;
    const QModelIndex current = m_view->currentIndex();
    if (current.isValid())
        m_view->selectionModel()->setCurrentIndex(current.siblingAtColumn(col->index()), QItemSelectionModel::NoUpdate);
}

GridColumn* DataGrid::firstEditableColumn() const
{
    for (GridColumn* c : columnsInVisualOrder())
        if (c->isVisible() && c->groupIndex() < 0 && !c->isReadOnly() && c->field() >= 0)
            return c;
    return nullptr;
}

QWidget* DataGrid::openCellEditor() const
{
    const QModelIndex current = m_view->currentIndex();
    return current.isValid() ? m_view->indexWidget(current) : nullptr;
}

void DataGrid::finishCellEditing()
{
    const QModelIndex current = m_view->currentIndex();
    QWidget* editor = current.isValid() ? m_view->indexWidget(current) : nullptr;
    QAbstractItemDelegate* delegate = editor ? m_view->itemDelegateForIndex(current) : nullptr;
    if (!delegate)
        return;
    // Emitting the delegate's own signals makes the view store the value and close the editor, as
    // if the user had confirmed it.
    emit delegate->commitData(editor);
    emit delegate->closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void DataGrid::beginUpdate()
{
    m_model->beginUpdate();
}

void DataGrid::endUpdate()
{
    m_model->endUpdate();
    // Calls can nest; only the outermost endUpdate syncs the header and places the filter row.
    if (m_model->isUpdating())
        return;
    syncHeader();
    if (m_filterRow)
        m_filterRow->placeHeld();
}

void DataGrid::syncHeader()
{
    // When showColumnsInHeader reports false, the header and footer are not repainted.
    if (!showColumnsInHeader(m_header, true))
        return;
    m_header->viewport()->update();
    m_footer->update();
}

// ---------------------------------------------------------------- sorting

void DataGrid::clearSorting()
{
    m_model->clearSorting();
}

void DataGrid::headerClicked(GridColumn* col, bool shift)
{
    if (!col || !col->allowSorting())
        return;
    // An ascending column turns descending; a descending or unsorted column turns ascending.
    const SortOrder next = col->sortOrder() == SortOrder::Ascending ? SortOrder::Descending : SortOrder::Ascending;
    if (shift && m_multiSort)
        addSort(col, next);
    else
        sortBy(col, next);
}

// ---------------------------------------------------------------- grouping

void DataGrid::groupBy(GridColumn* col, int level)
{
    if (!col)
        return;
    if (level < 0)
        level = col->groupIndex() >= 0 ? groupCount() - 1 : groupCount();
    col->setGroupIndex(level);
}

void DataGrid::ungroup(GridColumn* col)
{
    if (col)
        col->setGroupIndex(-1);
}

void DataGrid::clearGrouping()
{
    m_model->clearGrouping();
}

void DataGrid::expandAll()
{
    // Without groups, there is nothing to expand.
    if (groupCount() > 0)
        m_view->expandRows(m_model->allGroupIndexes());
}

void DataGrid::collapseAll()
{
    m_view->collapseAll();
}

bool DataGrid::isGroupExpanded(const QModelIndex& group) const
{
    return m_view->isExpanded(group);
}

PrintTable DataGrid::printTable(const std::vector<GridColumn*>& columns) const
{
    return printTableOf(*this, columns);
}

void DataGrid::rememberExpanded()
{
    m_expandedPaths.clear();
    for (const QModelIndex& g : m_model->allGroupIndexes())
        if (m_view->isExpanded(g))
            m_expandedPaths << m_model->groupPath(g);
    // The current row is saved too, for use when the source's own current row cannot be trusted
    // because its updates are suspended.
    m_restoreRow = currentSourceRow();
}

void DataGrid::restoreExpanded()
{
    m_view->setRootIsDecorated(groupCount() > 0);
    for (const QString& path : std::as_const(m_expandedPaths)) {
        const QModelIndex g = m_model->indexOfGroupPath(path);
        // Groups that no longer exist after the reset are skipped.
        if (g.isValid())
            m_view->expand(g);
    }
    m_expandedPaths.clear();
    GridRowSource* src = source();
    const int row = src && !src->updatesSuspended() ? src->currentRow() : m_restoreRow;
    if (m_filterChangedSinceReset) {
        m_filterChangedSinceReset = false;
        // A filter that hides the current row moves to the first row it leaves, so the
        // grid and whatever follows its source show the same row.
        if (src && !src->updatesSuspended() && m_model->viewPositionOf(row) < 0 && m_model->filteredRowCount() > 0) {
            // The move is queued so it runs after the reset finishes. It checks again then,
            // because the source's current row may have come back into view by that time.
            QMetaObject::invokeMethod(
                this,
                [this] {
                    if (GridRowSource* s = source(); s && m_model->viewPositionOf(s->currentRow()) < 0)
                        gotoFirst();
                },
                Qt::QueuedConnection);
        }
    }
    restoreCurrentRow(row);
    m_footer->update();
}

void DataGrid::restoreCurrentRow(int row)
{
    if (row < 0)
        return;
    // For the row just inserted, the cursor lands in its first editable column; for any other row,
    // in column 0.
    GridColumn* enter = row == m_newRow ? firstEditableColumn() : nullptr;
    const QModelIndex idx = m_model->indexOfSourceRow(row, enter ? enter->index() : 0);
    if (!idx.isValid())
        return;
    // The new-row mark is cleared only once the row has been found in the model.
    if (enter)
        m_newRow = -1;
    // While this is set, onSourceCurrentChanged returns at once, so setting the view's current row
    // does not bounce back through the source.
    m_syncing = true;
    // Keep the row current without opening its group: a collapsed view stays collapsed.
    bool parentsOpen = true;
    for (QModelIndex p = idx.parent(); p.isValid(); p = p.parent())
        parentsOpen = parentsOpen && m_view->isExpanded(p);
    // If any ancestor group is collapsed, the row is not made current at all.
    if (parentsOpen)
        m_view->selectionModel()->setCurrentIndex(idx, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    m_syncing = false;
}

// ---------------------------------------------------------------- look

void DataGrid::setShowGroupPanel(bool on)
{
    m_showGroupPanel = on;
    m_groupPanel->setVisible(on);
}

void DataGrid::setShowHeader(bool on)
{
    m_view->setHeaderHidden(!on);
}

void DataGrid::setShowFilterRow(bool on)
{
    if (m_showFilterRow == on)
        return;
    m_showFilterRow = on;
    if (on) {
        m_filterRow = new GridFilterRow(this, m_header);
    } else {
        delete m_filterRow;
        m_filterRow = nullptr;
        // A hidden row filters nothing.
        clearFilterRow();
    }
    m_header->updateGeometry();
    // The header height changes with the filter row, so the view lays out again before the row's
    // editors are placed.
    m_view->relayout();
    if (m_filterRow)
        m_filterRow->position();
}

void DataGrid::setFilterRowText(GridColumn* column, const QString& text)
{
    if (!column)
        return;
    std::vector<GridFilterCondition> conditions;
    for (const GridFilterCondition& c : m_model->filter())
        if (c.op != GridFilterCondition::Op::Contains
            || c.fieldName.compare(column->fieldName(), Qt::CaseInsensitive) != 0)
            conditions.push_back(c);
    if (!text.isEmpty())
        conditions.push_back({column->fieldName(), GridFilterCondition::Op::Contains, text});
    m_model->setFilter(std::move(conditions));
}

QString DataGrid::filterRowText(const GridColumn* column) const
{
    if (!column)
        return {};
    for (const GridFilterCondition& c : m_model->filter())
        if (c.op == GridFilterCondition::Op::Contains
            && c.fieldName.compare(column->fieldName(), Qt::CaseInsensitive) == 0)
            return c.value.toString();
    return {};
}

void DataGrid::clearFilterRow()
{
    std::vector<GridFilterCondition> conditions;
    for (const GridFilterCondition& c : m_model->filter())
        if (c.op != GridFilterCondition::Op::Contains)
            conditions.push_back(c);
    m_model->setFilter(std::move(conditions));
}

bool DataGrid::filterRowActive() const
{
    for (const GridFilterCondition& c : m_model->filter())
        if (c.op == GridFilterCondition::Op::Contains && !c.value.toString().isEmpty())
            return true;
    return false;
}

QWidget* DataGrid::filterRowEditor(const GridColumn* column) const
{
    return m_filterRow && column ? m_filterRow->editor(column->index()) : nullptr;
}

void DataGrid::setTitleLines(int lines)
{
    // Values below 1 are raised to 1.
    m_titleLines = std::max(1, lines);
    m_header->updateGeometry();
    m_view->relayout();
    if (m_filterRow)
        m_filterRow->position();
    m_header->viewport()->update();
}

void DataGrid::setShowFooter(bool on)
{
    m_showFooter = on;
    m_footer->setVisible(on);
}

void DataGrid::setShowGridLines(bool on)
{
    m_showGridLines = on;
    m_view->viewport()->update();
}

void DataGrid::setCustomDrawCell(CellPainter painter)
{
    m_customDraw = std::move(painter);
    m_view->viewport()->update();
}

void DataGrid::setShowPreview(bool on)
{
    if (m_showPreview == on)
        return;
    m_showPreview = on;
    // Row heights are uniform: the view measures them again after a layout change.
    emit m_model->layoutAboutToBeChanged();
    emit m_model->layoutChanged();
    m_view->doItemsLayout();
}

void DataGrid::setPreviewFieldName(const QString& fieldName)
{
    m_model->setPreviewFieldName(fieldName);
    emit m_model->layoutAboutToBeChanged();
    emit m_model->layoutChanged();
    m_view->doItemsLayout();
}

void DataGrid::setEditable(bool on)
{
    m_model->setEditable(on);
    // A row typed into the grid is stored; one left blank is not.
    if (GridRowSource* src = source())
        src->setDropsUntouchedNewRows(on);
    // With editing off, no trigger opens an editor.
    m_view->setEditTriggers(on ? QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                                     | QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked
                               : QAbstractItemView::NoEditTriggers);
}

void DataGrid::setColumnMoving(bool on)
{
    m_header->setSectionsMovable(on);
}

void DataGrid::setStretchLastColumn(bool on)
{
    m_header->setStretchLastSection(on);
}

void DataGrid::setColumnSizing(bool on)
{
    m_header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void DataGrid::setGridColor(const QColor& color)
{
    m_gridColor = color;
    QPalette p = m_view->palette();
    // An invalid colour puts the grid's own Base colour back.
    p.setColor(QPalette::Base, color.isValid() ? color : palette().color(QPalette::Base));
    m_view->setPalette(p);
}

void DataGrid::setGridLineColor(const QColor& color)
{
    m_gridLineColor = color;
    m_view->viewport()->update();
}

void DataGrid::setHeaderFont(const QFont& font, const QColor& color)
{
    m_header->setFont(font);
    m_footer->setFont(font);
    m_groupPanel->setFont(font);
    // An invalid colour changes only the fonts and leaves the palettes alone.
    if (color.isValid()) {
        QPalette p = m_header->palette();
        p.setColor(QPalette::ButtonText, color);
        p.setColor(QPalette::WindowText, color);
        m_header->setPalette(p);
        QPalette f = m_footer->palette();
        f.setColor(QPalette::Text, color);
        m_footer->setPalette(f);
    }
    m_groupPanel->updateGeometry();
    m_footer->updateGeometry();
}

QFont DataGrid::headerFont() const
{
    return m_header->font();
}

void DataGrid::setCellFont(const QFont& font, const QColor& color)
{
    m_view->setFont(font);
    if (color.isValid()) {
        m_cellColor = color;
        QPalette p = m_view->palette();
        p.setColor(QPalette::Text, color);
        m_view->setPalette(p);
    }
    // The row height depends on the font, so the view lays its items out again.
    m_view->doItemsLayout();
}

QFont DataGrid::cellFont() const
{
    return m_view->font();
}

void DataGrid::setGroupPanelFontColor(const QColor& color)
{
    m_groupPanel->textColor = color;
    m_groupPanel->update();
}

// ---------------------------------------------------------------- current row and selection

int DataGrid::currentSourceRow() const
{
    return m_model->sourceRow(m_view->currentIndex());
}

bool DataGrid::setCurrentSourceRow(int sourceRow)
{
    GridColumn* col = focusedColumn();
    // The focused column is kept when the row changes.
    return showAsCurrent(m_model->indexOfSourceRow(sourceRow, col ? col->index() : 0));
}

QVariant DataGrid::currentKey() const
{
    const int row = currentSourceRow();
    GridRowSource* src = source();
    // The result is an empty QVariant when there is no current row, no source, no key field, or
    // the field is not found.
    if (row < 0 || !src || m_keyField.isEmpty())
        return {};
    const int f = src->fieldIndex(m_keyField);
    return f >= 0 ? src->value(row, f) : QVariant();
}

bool DataGrid::locateKey(const QVariant& key)
{
    if (m_keyField.isEmpty())
        return false;
    return setCurrentSourceRow(m_model->findSourceRow(m_keyField, key));
}

void DataGrid::gotoFirst()
{
    if (m_model->filteredRowCount() > 0)
        setCurrentSourceRow(m_model->sourceRowAt(0));
}

void DataGrid::gotoLast()
{
    if (m_model->filteredRowCount() > 0)
        setCurrentSourceRow(m_model->sourceRowAt(m_model->filteredRowCount() - 1));
}

void DataGrid::gotoPrior()
{
    const int pos = m_model->viewPositionOf(currentSourceRow());
    // On the first row, this does nothing; when the current row is not in the view (position below
    // 0), it jumps to the first row.
    if (pos > 0)
        setCurrentSourceRow(m_model->sourceRowAt(pos - 1));
    else if (pos < 0)
        gotoFirst();
}

void DataGrid::gotoNext()
{
    const int pos = m_model->viewPositionOf(currentSourceRow());
    // On the last row, this does nothing; a current row that is not in the view leads to the first
    // row.
    if (pos >= 0 && pos + 1 < m_model->filteredRowCount())
        setCurrentSourceRow(m_model->sourceRowAt(pos + 1));
    else if (pos < 0)
        gotoFirst();
}

QList<int> DataGrid::selectedSourceRows() const
{
    QList<int> rows;
    // selectedRows(0) gives one index per fully selected row. Rows that map to no source row are
    // dropped.
    for (const QModelIndex& idx : m_view->selectionModel()->selectedRows(0)) {
        const int r = m_model->sourceRow(idx);
        if (r >= 0)
            rows << r;
    }
    // The rows are sorted into screen order, not source order.
    std::sort(rows.begin(), rows.end(),
              [this](int a, int b) { return m_model->viewPositionOf(a) < m_model->viewPositionOf(b); });
    return rows;
}

QVariantList DataGrid::selectedKeys() const
{
    QVariantList keys;
    GridRowSource* src = source();
    const int f = src && !m_keyField.isEmpty() ? src->fieldIndex(m_keyField) : -1;
    // Without a key field found in the source, the list stays empty.
    if (f < 0)
        return keys;
    for (int r : selectedSourceRows())
        keys << src->value(r, f);
    return keys;
}

int DataGrid::selectedCount() const
{
    return int(selectedSourceRows().size());
}

void DataGrid::selectAll()
{
    m_view->selectionModel()->select(m_model->allDataRows(),
                                     QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

void DataGrid::clearSelection()
{
    m_view->selectionModel()->clearSelection();
}

void DataGrid::onSourceRowInserted(int row)
{
    // A row the user is about to fill: typing goes into its first column that takes it, not
    // into the column where the last edit ended.
    GridRowSource* src = source();
    // The mark is set only when the inserted row has become the source's current row, and both the
    // grid and the source allow editing. Otherwise it is cleared.
    m_newRow = isEditable() && src && src->canEdit() && src->currentRow() == row ? row : -1;
}

void DataGrid::onSourceCurrentChanged(int row)
{
    // Changes that come back while the grid itself is setting the row are ignored, as are negative
    // rows.
    if (m_syncing || row < 0)
        return;
    m_syncing = true;
    const bool entering = row == m_newRow;
    // The old row is left only when the row really changes and the new row is in the model (see
    // leaveCurrentRow).
    if (currentSourceRow() != row && m_model->indexOfSourceRow(row).isValid())
        leaveCurrentRow();
    // When a new row could not be made current, m_newRow is kept, so restoreCurrentRow can still
    // enter it after a later reset.
    if (setCurrentSourceRow(row) && entering) {
        m_newRow = -1;
        if (GridColumn* first = firstEditableColumn()) {
            setFocusedColumn(first);
            m_view->scrollTo(m_view->currentIndex());
        }
    } else if (!entering) {
        m_newRow = -1;
    }
    m_syncing = false;
}

void DataGrid::leaveCurrentRow()
{
    // The view finds a row by searching outward from the row it last looked up, and a change of
    // the current row looks the old and the new row up in turn, several times: a row far from
    // the current one (a new record sorted first, a record found) paid each of those searches
    // over every row between. Left first, the old row is found where the view last looked and
    // the new one is searched for once. The selection goes with it: the new row is selected alone.
    const QModelIndex current = m_view->currentIndex();
    if (!current.isValid())
        return;
    // The index left behind is kept for focusedColumn and onViewCurrentChanged while the view has
    // no current index.
    m_leftCurrent = current;
    // The flag goes back to its old value when the function returns.
    const QScopedValueRollback leaving(m_leavingCurrent, true);
    m_view->selectionModel()->clearSelection();
    m_view->selectionModel()->clearCurrentIndex();
}

void DataGrid::onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previousIn)
{
    if (m_leavingCurrent)
        return;
    // After leaveCurrentRow, the view reports no previous index, so the index left behind is used.
    // This lets column and row changes still be detected.
    const QModelIndex previous = previousIn.isValid() ? previousIn : QModelIndex(m_leftCurrent);
    m_leftCurrent = QPersistentModelIndex();
    if (current.column() != previous.column() || !previous.isValid())
        emit focusedColumnChanged(column(current.column()));
    const int row = m_model->sourceRow(current);
    // viewRowChanged runs only when the source row really differs; moving between columns of the
    // same row does not call it.
    if (row >= 0 && m_model->sourceRow(previous) != row)
        viewRowChanged(row);
}

// ---------------------------------------------------------------- auto-search

void DataGrid::autoSearchKey(const QString& text)
{
    const QString wanted = searchTextAfter(text);
    GridColumn* col = focusedColumn();
    const int n = m_model->filteredRowCount();
    if (!col || n == 0)
        return;
    const FieldSnapshot* snap =
        col->displayFormat().isEmpty() && col->field() >= 0 ? m_model->snapshot(col->field()) : nullptr;
    const bool useSnapshot = snap && !snap->texts.empty();
    // The search begins at the current row itself (or at 0 when there is none) and wraps. Example:
    // with n = 5 and start = 3, positions 3, 4, 0, 1, 2 are tried.
    int start = std::max(0, m_model->viewPositionOf(currentSourceRow()));
    for (int i = 0; i < n; ++i) {
        const int r = m_model->sourceRowAt((start + i) % n);
        const QString cell = useSnapshot ? snap->texts[size_t(r)] : m_model->displayText(r, col);
        if (cell.startsWith(wanted, Qt::CaseInsensitive)) {
            setCurrentSourceRow(r);
            setFocusedColumn(col);
            return;
        }
    }
    // When no row's text starts with the wanted text, the grid beeps and the current row stays
    // put.
    QApplication::beep();
}

// ---------------------------------------------------------------- best fit

int DataGrid::measureColumn(GridColumn* col) const
{
    const QFontMetrics cellMetrics(m_view->font());
    const QFontMetrics headMetrics(m_header->font());
    // The caption gets 24 pixels of room and the footer text gets 12, as do the cells below.
    int width = headMetrics.horizontalAdvance(col->caption()) + 24;
    width = std::max(width, headMetrics.horizontalAdvance(footerText(col)) + 12);
    QList<int> rows;
    QModelIndex idx = m_view->indexAt(QPoint(1, 1));
    const int bottom = m_view->viewport()->height();
    // Rows are sampled from the top of the viewport down to its bottom, at most 500 of them.
    while (idx.isValid() && m_view->visualRect(idx).top() < bottom && rows.size() < 500) {
        const int r = m_model->sourceRow(idx);
        if (r >= 0)
            rows << r;
        idx = m_view->indexBelow(idx);
    }
    if (rows.isEmpty()) // nothing on screen yet: the first rows in view order stand in
        for (int i = 0; i < std::min(100, m_model->filteredRowCount()); ++i)
            rows << m_model->sourceRowAt(i);
    for (int r : rows)
        width = std::max(width, cellMetrics.horizontalAdvance(m_model->displayText(r, col)) + 12);
    // The first column also carries the tree indentation. Example: an indentation of 20 with 2
    // groups adds 40.
    if (m_header->logicalIndex(0) == col->index() || visualIndex(col) == 0)
        width += m_view->indentation() * groupCount();
    return width;
}

void DataGrid::bestFit(GridColumn* col)
{
    if (col)
        col->setWidth(measureColumn(col));
}

void DataGrid::bestFitAll()
{
    for (GridColumn* col : m_model->shownColumns())
        bestFit(col);
}

// ---------------------------------------------------------------- hit test and events

GridHitInfo DataGrid::hitTest(const QPoint& pos) const
{
    GridHitInfo hit;
    // Areas are tested in order: group panel, footer, header, then cells. A point in none of them
    // gives the default hit.
    if (m_groupPanel->isVisible() && m_groupPanel->geometry().contains(pos)) {
        hit.area = GridHitInfo::Area::GroupPanel;
        hit.column = m_groupPanel->columnAt(m_groupPanel->mapFrom(this, pos));
        return hit;
    }
    if (m_footer->isVisible() && m_footer->geometry().contains(pos)) {
        hit.area = GridHitInfo::Area::Footer;
        hit.column = m_footer->columnAt(m_footer->mapFrom(this, pos));
        return hit;
    }
    const QPoint inHeader = m_header->mapFrom(this, pos);
    if (m_header->isVisible() && m_header->rect().contains(inHeader)) {
        hit.area =
            inHeader.y() >= m_header->titleBandHeight() ? GridHitInfo::Area::FilterRow : GridHitInfo::Area::Header;
        hit.column = column(m_header->logicalIndexAt(inHeader));
        return hit;
    }
    const QPoint inViewport = m_view->viewport()->mapFrom(this, pos);
    if (!m_view->viewport()->rect().contains(inViewport))
        return hit;
    const QModelIndex idx = m_view->indexAt(inViewport);
    if (!idx.isValid())
        return hit;
    hit.index = idx;
    // The header's sections line up with the viewport, so the viewport's x picks the column.
    hit.column = column(m_header->logicalIndexAt(inViewport.x()));
    switch (m_model->rowKind(idx)) {
    case GridModel::RowKind::Data:
        hit.area = GridHitInfo::Area::Cell;
        hit.sourceRow = m_model->sourceRow(idx);
        break;
    case GridModel::RowKind::Group:
        hit.area = GridHitInfo::Area::GroupRow;
        break;
    case GridModel::RowKind::GroupFooter:
        hit.area = GridHitInfo::Area::GroupFooter;
        // On a group footer row, the summary item for the column under the point is reported.
        hit.summaryItem = m_model->groupSummaryItem(hit.column);
        break;
    default:
        break;
    }
    return hit;
}

void DataGrid::refresh(bool expand)
{
    refreshAfter(
        [this] {
            if (GridRowSource* src = source())
                src->refresh();
            // The reread always reports success, even when there is no source.
            return true;
        },
        expand);
}

bool DataGrid::refreshAfter(const std::function<bool()>& reread, bool expand)
{
    // The key and the row are captured before the reread, because the reread replaces the rows
    // they come from.
    const QVariant key = currentKey();
    const int row = currentSourceRow();
    // The row is found again by its key after the rows are read anew: the keys come with them.
    if (key.isValid() && !key.isNull())
        m_model->readWithNextRows(m_keyField);
    m_model->beginUpdate();
    bool done = false;
    {
        // The Tidy object marks the model dirty and ends the update as the block ends, balancing
        // the beginUpdate just above.
        const Platform::Tidy endUpdate("DataGrid::refreshAfter", [this] {
            m_model->markDirty();
            m_model->endUpdate();
        });
        done = reread();
    }
    // Groups are expanded only after the update ends, once their indexes exist again.
    if (expand)
        expandAll();
    // The row is found again by trying the key first, then the source's current row, and finally
    // the old row number.
    if (key.isValid() && !key.isNull())
        locateKey(key);
    else if (source() && source()->currentRow() >= 0)
        setCurrentSourceRow(source()->currentRow());
    else if (row >= 0)
        setCurrentSourceRow(row);
    return done;
}

} // namespace Platform
