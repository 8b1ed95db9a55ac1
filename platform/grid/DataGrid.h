#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRowSource.h"
#include "platform/grid/GridTypes.h"
#include "platform/grid/GridView.h"

#include <QColor>
#include <QFont>
#include <QPersistentModelIndex>

#include <functional>
#include <memory>
#include <vector>

class QPainter;
class QTreeView;
class QModelIndex;

namespace Platform {

class GridTreeView;
class GridHeaderView;
class GroupPanel;
class GridFooter;
class GridFilterRow;

// Where a point of a grid falls.
struct GridHitInfo {
    enum class Area { None, GroupPanel, Header, Cell, GroupRow, GroupFooter, Footer, FilterRow };
    Area area = Area::None;
    GridColumn* column = nullptr;
    int sourceRow = -1;                     // Cell
    QModelIndex index;                      // Cell, GroupRow, GroupFooter
    GridSummaryItem* summaryItem = nullptr; // GroupFooter
};

// A data grid bound to a row source: lazy rows, multi-column sort, grouping with a
// group box, footer and group-footer totals, auto-search, the grid's own filter,
// multi-row selection, column chooser, best fit, preview rows and layout files.
// The widget's objectName is its component name ("dxDBVRKGrid"); column names are
// that name followed by the field name without blanks.
class DataGrid : public GridView {
    Q_OBJECT
public:
    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    // ---- data
    void setSource(GridRowSource* source) override; // not owned
    GridModel* model() const override { return m_model; }
    QTreeView* view() const override;
    QString keyFieldName() const override { return m_keyField; }
    void setKeyFieldName(const QString& fieldName) override { m_keyField = fieldName; }

    // ---- columns
    GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {}) override;
    void removeAllColumns();
    std::vector<GridColumn*> columnsInVisualOrder() const;
    int visualIndex(const GridColumn* column) const;
    void moveColumn(GridColumn* column, int visualIndex);
    // One column per visible field of the source, in field order; true when the
    // grid has a source.
    bool createColumnsFromSource();
    QString columnNameFor(const QString& fieldName) const;
    GridColumn* focusedColumn() const;
    void setFocusedColumn(GridColumn* column);
    // The first shown column, left to right, that takes typing (not read-only, not grouped);
    // nullptr when none does. A new row of an editable grid starts there.
    GridColumn* firstEditableColumn() const;
    // Ends the editing of the cell being edited, keeping what was typed in it.
    void finishCellEditing();
    // The editor of the cell being edited; nullptr while none is.
    QWidget* openCellEditor() const;

    // Changes inside hold back re-sorting, regrouping and repainting; one rebuild at the end.
    void beginUpdate();
    void endUpdate();

    // ---- sorting (grouped columns always sort first)
    void clearSorting();
    // Header click as the user does it: toggles; with shift adds to the sort.
    void headerClicked(GridColumn* column, bool shift);

    // ---- grouping
    void groupBy(GridColumn* column, int level = -1); // -1: as the last level
    void ungroup(GridColumn* column);
    void clearGrouping();
    std::vector<GridColumn*> groupColumns() const { return m_model->groupColumns(); }
    int groupCount() const override { return int(m_model->groupColumns().size()); }
    void expandAll() override;
    void collapseAll() override;

    // ---- totals
    std::vector<GridSummaryGroup>& summaryGroups() { return m_model->summaryGroups(); }
    void setSummaryGroups(std::vector<GridSummaryGroup> groups) { m_model->setSummaryGroups(std::move(groups)); }
    void summariesChanged() { m_model->summariesChanged(); }
    QString footerText(const GridColumn* column) const { return m_model->footerText(column); }

    // ---- look and behaviour
    void setShowGroupPanel(bool on);
    bool showGroupPanel() const { return m_showGroupPanel; }
    void setShowHeader(bool on);
    void setShowFooter(bool on);
    bool showFooter() const { return m_showFooter; }
    void setShowRowFooter(bool on) { m_model->setShowRowFooter(on); }
    bool showRowFooter() const { return m_model->showRowFooter(); }
    void setShowGridLines(bool on);
    void setShowPreview(bool on);
    bool showPreview() const { return m_showPreview; }
    void setPreviewFieldName(const QString& fieldName);
    QString previewFieldName() const { return m_model->previewFieldName(); }
    void setAutoSort(bool on) { m_autoSort = on; }
    void setMultiSort(bool on) { m_multiSort = on; }
    void setCaseInsensitive(bool on) { m_model->setCaseInsensitive(on); }
    void setEditable(bool on);
    bool isEditable() const { return m_model->editable(); }
    // Tab past the last cell of the last row adds a new row (an editable grid whose screen
    // adds rows with New); otherwise Tab there stays in the grid.
    void setAppendsOnTab(bool on) { m_appendsOnTab = on; }
    bool appendsOnTab() const { return m_appendsOnTab; }
    void setColumnMoving(bool on);
    void setColumnSizing(bool on);
    // The last shown column takes the width the others leave, so no empty strip follows it.
    void setStretchLastColumn(bool on);
    void setGridColor(const QColor& color);
    QColor gridColor() const { return m_gridColor; }
    void setGridLineColor(const QColor& color);
    void setHeaderFont(const QFont& font, const QColor& color = {}) override;
    QFont headerFont() const override;
    void setCellFont(const QFont& font, const QColor& color = {}) override;
    QFont cellFont() const override;
    QColor cellFontColor() const { return m_cellColor; }
    void setGroupPanelFontColor(const QColor& color);

    // ---- current row and selection
    int currentSourceRow() const override;
    bool setCurrentSourceRow(int sourceRow) override; // expands its group and scrolls to it
    QVariant currentKey() const;
    bool locateKey(const QVariant& key);
    void gotoFirst() override;
    void gotoPrior() override;
    void gotoNext() override;
    void gotoLast() override;
    QList<int> selectedSourceRows() const; // view order
    QVariantList selectedKeys() const;     // the key field of the selected rows, view order
    int selectedCount() const;
    void selectAll(); // every row, collapsed groups too
    void clearSelection();

    // ---- the grid's own filter
    void setFilter(std::vector<GridFilterCondition> conditions) { m_model->setFilter(std::move(conditions)); }
    void clearFilter() { m_model->clearFilter(); }
    bool filterActive() const { return m_model->filterActive(); }

    // ---- the filter row: a row under the column titles where the user types, per column,
    // a text that the rows' text in that column must contain (without case). Its texts are
    // the grid filter's Contains conditions, so clearFilter() empties it too.
    void setShowFilterRow(bool on);
    bool showFilterRow() const { return m_showFilterRow; }
    void setFilterRowText(GridColumn* column, const QString& text);
    QString filterRowText(const GridColumn* column) const;
    void clearFilterRow();
    bool filterRowActive() const;
    // How many values the drop-down of a filter row cell lists at once.
    void setFilterRowDropDownRows(int rows) { m_filterDropDownRows = rows; }
    int filterRowDropDownRows() const { return m_filterDropDownRows; }
    // The filter row cell of a column (named after the column with "Filter" appended);
    // nullptr while the row is hidden.
    QWidget* filterRowEditor(const GridColumn* column) const;

    // Column titles of this many lines; longer titles wrap at blanks, "~" breaks a line.
    void setTitleLines(int lines);
    int titleLines() const { return m_titleLines; }

    // ---- layout file: columns, order, sort, grouping, filter, totals, preview and filter
    // row (markDefaults takes them as the defaults)
    void markDefaults() override;
    void restoreDefaults() override;

    // ---- best fit: header, footer and the rows on screen, never all rows
    void bestFit(GridColumn* column);
    void bestFitAll() override;

    GridHitInfo hitTest(const QPoint& posInGrid) const;

    // ---- cells the screen draws itself (a bar in place of a number): the painter gets a
    // data cell's rectangle, clipped to it, with its column, source row and the colours the
    // grid would give the cell (the row's background or the selection, and its text), and
    // returns true when it drew the cell; false leaves the cell to the grid. Group rows and
    // footers are always the grid's.
    struct CellColors {
        QColor background;
        QColor text;
    };
    using CellPainter = std::function<bool(QPainter& painter, const QRect& cell, const GridColumn& column,
                                           int sourceRow, const CellColors& colors)>;
    void setCustomDrawCell(CellPainter painter);
    const CellPainter& customDrawCell() const { return m_customDraw; }

    // Reloads the rows from the source keeping the current row and open groups;
    // expand opens every group afterwards.
    void refresh(bool expand = false) override;
    // The same after the caller re-read the source itself (a query reopened): the rows are
    // laid out once, after `reread`, not again through the source's own refresh. Returns
    // what `reread` returned.
    bool refreshAfter(const std::function<bool()>& reread, bool expand = false);

    // The rows as shown (expanded groups open): for printing.
    bool isGroupExpanded(const QModelIndex& group) const;
    PrintTable printTable(const std::vector<GridColumn*>& columns) const override;

signals:
    void focusedColumnChanged(Platform::GridColumn* column);
    void groupingChanged();
    void sortingChanged();
    void filterChanged();
    void selectionChanged();
    void enterPressed();
    // The user changed a cell of the column (the row source took the value).
    void cellEdited(Platform::GridColumn* column);
    // A row of a lookup-list column's list was chosen in a cell: the list is positioned on it
    // and the cell holds it.
    void listChosen(Platform::GridColumn* column);

protected:
    void writeLayout(IniFile& ini, const QString& section) const override;
    void readLayout(const IniFile& ini, const QString& section) override;
    bool hasDefaults() const override;

private:
    friend class GridTreeView;
    friend class GridHeaderView;
    friend class GroupPanel;
    friend class GridFooter;
    friend class GridFilterRow;

    void syncHeader();
    void onSourceCurrentChanged(int row);
    void onSourceRowInserted(int row);
    void onViewCurrentChanged(const QModelIndex& current, const QModelIndex& previous);
    // Makes the view's current row and selection none, its focused column kept, telling no one:
    // a row is made current and selected alone next.
    void leaveCurrentRow();
    void rememberExpanded();
    void restoreExpanded();
    // The source row made current (and selected alone) as after a reset; its parents stay as they are.
    void restoreCurrentRow(int row);
    void autoSearchKey(const QString& text);
    int measureColumn(GridColumn* column) const;

    GridModel* m_model;
    GridTreeView* m_view;
    GridHeaderView* m_header;
    GroupPanel* m_groupPanel;
    GridFooter* m_footer;
    GridFilterRow* m_filterRow = nullptr;
    bool m_showFilterRow = false;
    bool m_filterChangedSinceReset = false;
    int m_filterDropDownRows = 25;
    int m_titleLines = 1;
    QString m_keyField;
    bool m_showGroupPanel = true;
    bool m_showFooter = true;
    bool m_showPreview = false;
    bool m_autoSort = true;
    bool m_multiSort = true;
    CellPainter m_customDraw;
    bool m_showGridLines = true;
    QColor m_gridColor;
    QColor m_gridLineColor;
    QColor m_cellColor;
    QStringList m_expandedPaths;
    int m_restoreRow = -1;
    bool m_appendsOnTab = false;
    int m_newRow = -1; // a new row of the source, to be entered at its first editable column
    // The current row left just before the source's current row is made current (leaveCurrentRow):
    // the view's change of row is told once, from this row to the new one.
    QPersistentModelIndex m_leftCurrent;
    bool m_leavingCurrent = false;

    struct Defaults;
    std::unique_ptr<Defaults> m_defaults;
};

} // namespace Platform
