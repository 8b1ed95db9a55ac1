#pragma once

// The parts a DataGrid is made of; not for screens to use directly.

#include "platform/grid/DataGrid.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QWidget>

#include <optional>
#include <utility>
#include <vector>

namespace Platform {

// The columns as they were made, which restoreDefaults() of a grid or a tree list goes
// back to: each column's state, their order and the sorting.
struct GridColumnDefaults {
    std::vector<GridColumn::State> states;
    std::vector<int> visualOrder;
    std::vector<int> sortColumns;

    void mark(const GridModel& model);
    // Each column's state and the column order, sorting cleared; restoreSorting() once any
    // grouping is back (grouped columns sort first).
    void restoreColumns(GridModel& model) const;
    void restoreSorting(GridModel& model) const;
    SortOrder sortOrder(int column) const { return states[size_t(column)].sortOrder; }
};

// What DataGrid::restoreDefaults() goes back to.
struct DataGrid::Defaults {
    GridColumnDefaults columns;
    std::vector<int> groupColumns;
    std::vector<GridSummaryGroup> summaryGroups;
    std::vector<GridFilterCondition> filter;
    bool showFilterRow = false;
    bool showPreview = false;
};

class GridTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit GridTreeView(DataGrid* grid);
    void keyboardSearch(const QString&) override {}
    // Rows are one height: a changed range of data rows is repainted without the tree measuring
    // the first row's cells again or looking the rows up among every row laid out.
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    int previewHeight() const;
    // Lays the header and the rows out again (after the header's height changed).
    void relayout() { updateGeometries(); }
    // Enter in an editable grid: the next shown column of the row, else the first of the
    // next row; false at the last cell.
    bool moveToNextCell();
    // The next (forward) or prior shown cell of the row, else the first (last) of the next
    // (prior) data row; invalid past the last (first) cell.
    QModelIndex cellBeside(const QModelIndex& current, bool forward) const;
    DataGrid* grid() const { return m_grid; }
    // Expands these rows (parents before children) with one layout afterwards. Unlike
    // expandAll it keeps no persistent index for every data row: with many rows those
    // made expanding, every reset and the view's destruction slow.
    void expandRows(const QModelIndexList& rows);
    // A cell whose typed text was refused opens again with that text when Tab or Enter leaves
    // it, so the correction is typed there and not into the next cell.
    void keepRefusedText(const QModelIndex& cell, const QString& text);
    // The refused text of this cell, once; empty when it has none.
    std::optional<QString> takeRefusedText(const QModelIndex& cell);

protected:
    void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    bool focusNextPrevChild(bool next) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // The first cell that takes typing of a row added at the end, when the grid adds rows on
    // Tab and its source took one; invalid otherwise.
    QModelIndex newRowCell();

    DataGrid* m_grid;
    QPersistentModelIndex m_refusedCell;
    QString m_refusedText;
};

class GridItemDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit GridItemDelegate(GridTreeView* view);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Each column's editor as its cell editor says (GridCellEditor.cpp). Text is edited as
    // typed, which the row source takes whole or refuses: no spin box that drops letters or
    // rounds a number to two decimals.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    DataGrid::CellColors cellColors(const QStyleOptionViewItem& option, const QModelIndex& index) const;
    GridColumn* columnOf(const QModelIndex& index) const;
    bool editsAsText(const QModelIndex& index) const;
    QWidget* createPickList(QWidget* parent, const GridColumn& column) const;
    QWidget* createLookupList(QWidget* parent, const GridColumn& column) const;
    int maxLength(const GridColumn& column) const;
    // A check column's editable cell: a check box in place of "Y" and "N"; false for other cells.
    bool paintCheck(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const;

    GridTreeView* m_view;
    // The lookup combo of the cell being edited, held as a widget: its line edit's events
    // still arrive while it is being destroyed, when it is no longer a lookup combo.
    mutable QPointer<QWidget> m_combo;
};

class GridHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit GridHeaderView(DataGrid* grid);
    QSize sizeHint() const override;
    // The band of the column titles (top) and of the filter row (below it).
    int titleBandHeight() const;
    int filterBandHeight() const;
    // The grid is going away: its children are hidden after it stopped being a grid.
    void detachGrid() { m_grid = nullptr; }
    void setModel(QAbstractItemModel* model) override;

protected:
    bool event(QEvent* event) override;
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    // The header's own size hint, measured once per change of the titles or the font:
    // it measures every title, and the titles' band is asked on each move and resize of
    // a column.
    QSize measuredSizeHint() const;
    void forgetMeasuredSize() { m_measured = QSize(); }

    DataGrid* m_grid;
    int m_pressed = -1;
    mutable QSize m_measured;
};

class GroupPanel : public QWidget {
    Q_OBJECT
public:
    explicit GroupPanel(DataGrid* grid);
    QSize sizeHint() const override;
    // The grouping column whose box holds the point, or nullptr.
    GridColumn* columnAt(const QPoint& pos) const;
    // The grouping level a drop at the point takes.
    int levelAt(const QPoint& pos) const;
    QColor textColor;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QRect boxRect(int level) const;
    DataGrid* m_grid;
    GridColumn* m_pressed = nullptr;
};

// One footer cell as the footer lays it out, in the columns' shown order.
struct FooterCell {
    int left = 0;
    int width = 0;
    int textWidth = 0; // what the cell's text needs, with its margins; 0 when it shows none
    Qt::Alignment alignment = Qt::AlignLeft;
};
// The cells each footer text takes, as a spreadsheet's text does: a text too long for its
// cell runs on over the empty cells beside it (rightwards when it is left-aligned, leftwards
// when right-aligned; a centred text stays in its cell), taking no more of them than it needs.
// Per cell the first and last cell its text spans; {-1, -1} for a cell another text took.
std::vector<std::pair<int, int>> FooterSpans(const std::vector<FooterCell>& cells);

class GridFooter : public QWidget {
    Q_OBJECT
public:
    explicit GridFooter(DataGrid* grid);
    QSize sizeHint() const override;
    // The column whose footer cell holds the point, or nullptr.
    GridColumn* columnAt(const QPoint& pos) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int viewportOffset() const;
    DataGrid* m_grid;
};

// The filter row: one line edit per shown column in the header's lower band, following the
// sections as they move, resize and scroll. Each edit's text is the grid filter's Contains
// condition on its column's field; its drop-down offers the column's values.
class GridFilterRow : public QObject {
    Q_OBJECT
public:
    GridFilterRow(DataGrid* grid, GridHeaderView* header);
    ~GridFilterRow() override;
    int height() const;
    // Places (and makes, for a newly shown column) the edits under their sections; while the
    // grid's columns are being changed, once after the change.
    void position();
    // Places them now if a change held their placing back.
    void placeHeld();
    // The edits' texts from the grid's filter.
    void syncTexts();
    QLineEdit* editor(int logical);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QLineEdit* makeEditor(int logical);
    void openDropDown(QLineEdit* edit, int logical);
    void fillDropDown(QLineEdit* edit, int logical);
    void place();
    DataGrid* m_grid;
    GridHeaderView* m_header;
    std::vector<QPointer<QLineEdit>> m_edits; // by logical column
    bool m_placeLater = false;
};

class ColumnChooser : public QWidget {
    Q_OBJECT
public:
    ColumnChooser(QWidget* owner, GridModel* model);
    void reload();

private:
    GridModel* m_model;
    QListWidget* m_list;
};

class IniFile;
// The column part of a layout file, shared by grids and tree lists.
void saveColumnsLayout(IniFile& ini, const QString& section, const GridModel& model);
void loadColumnsLayout(const IniFile& ini, const QString& section, GridModel& model);
void loadSortLayout(const IniFile& ini, const QString& section, GridModel& model);
// Removes the sections of one grid (its own and its columns').
void eraseLayoutSections(IniFile& ini, const QString& section);

} // namespace Platform
