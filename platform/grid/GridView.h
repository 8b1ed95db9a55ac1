#pragma once

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"
#include "platform/grid/GridRowSource.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <vector>

class QHeaderView;
class QTreeView;

namespace Platform {

class ColumnChooser;
class IniFile;
struct PrintTable;

// What a data grid and a tree list both are to a screen, so that a screen, a button bar,
// a print link or a layout reset works on either without asking which it has: the row
// source and its columns, sorting, the current row and moving through the rows, full
// expand and collapse, fonts, best fit, the one column chooser, the layout file with its
// defaults, reloading, and the table its print link prints.
class GridView : public QWidget {
    Q_OBJECT
public:
    ~GridView() override;

    // ---- data
    virtual void setSource(GridRowSource* source) = 0; // not owned
    GridRowSource* source() const { return model()->source(); }
    // The columns, their sorting and the rows in view order.
    virtual GridModel* model() const = 0;
    virtual QTreeView* view() const = 0;
    virtual QString keyFieldName() const = 0;
    virtual void setKeyFieldName(const QString& fieldName) = 0;

    // ---- columns (named after the view followed by the field name without blanks,
    // unless a name is given)
    virtual GridColumn* addColumn(const QString& fieldName, const QString& caption = {}, const QString& name = {}) = 0;
    int columnCount() const { return model()->columnCountTotal(); }
    GridColumn* column(int index) const { return model()->column(index); }
    GridColumn* columnByName(const QString& name) const { return model()->columnByName(name); }
    GridColumn* columnByField(const QString& fieldName) const { return model()->columnByField(fieldName); }

    // ---- sorting
    void sortBy(GridColumn* column, SortOrder order);  // this column only
    void addSort(GridColumn* column, SortOrder order); // keeps the other sorted columns

    // ---- rows
    // Opens every group (grid) or node (tree); collapse closes them.
    virtual void expandAll() = 0;
    virtual void collapseAll() = 0;
    // Grouping levels: the tree never groups.
    virtual int groupCount() const { return 0; }
    virtual int currentSourceRow() const = 0;
    // Opens what hides the row and scrolls to it; false when the view does not show it.
    virtual bool setCurrentSourceRow(int sourceRow) = 0;
    virtual void gotoFirst() = 0;
    virtual void gotoPrior() = 0;
    virtual void gotoNext() = 0;
    virtual void gotoLast() = 0;
    // Typing moves to the next row whose text in the focused column starts with what was typed.
    void setAutoSearch(bool on) { m_autoSearch = on; }
    bool autoSearch() const { return m_autoSearch; }

    // ---- look
    virtual void setHeaderFont(const QFont& font, const QColor& color = {}) = 0;
    virtual void setCellFont(const QFont& font, const QColor& color = {}) = 0;
    virtual QFont headerFont() const = 0;
    virtual QFont cellFont() const = 0;
    // Widths for the titles and the rows on screen, never all rows.
    virtual void bestFitAll() = 0;

    // ---- the column chooser: the hidden columns a user may show again (double-click one)
    void showColumnChooser(const QPoint& globalPos);
    void closeColumnChooser();
    bool isColumnChooserOpen() const;

    // ---- layout file (a plain ini file, one section per view)
    void setLayoutFileName(const QString& fileName) { m_layoutFile = fileName; }
    QString layoutFileName() const { return m_layoutFile; }
    void setLayoutSection(const QString& section) { m_layoutSection = section; }
    QString layoutSection() const; // the objectName when not set
    // The layout is written to the layout file when the view goes.
    void setStoreToIniFile(bool on) { m_storeToIniFile = on; }
    bool storeToIniFile() const { return m_storeToIniFile; }
    // The view's sections of the file (given, or the layout file) are written anew; other
    // views' sections in it stay.
    bool saveLayout(const QString& fileName = {}) const;
    // Missing file or section leaves the view as it is (true).
    bool loadLayout(const QString& fileName = {});
    // What restoreDefaults() goes back to (taken automatically by the first load).
    virtual void markDefaults() = 0;
    virtual void restoreDefaults() = 0;

    // Reloads the rows from the source keeping the current row; expand opens everything.
    virtual void refresh(bool expand = false) = 0;

    // ---- printing and exports
    // The title of what is printed or exported from the view (its print link's report title).
    void setReportTitle(const QString& title) { m_reportTitle = title; }
    QString reportTitle() const { return m_reportTitle; }
    // The lines as the view shows them, with these columns in this order.
    virtual PrintTable printTable(const std::vector<GridColumn*>& columns) const = 0;

signals:
    void currentRowChanged(int sourceRow);
    void doubleClicked();
    // A mouse button released anywhere on the view (position in the view's coordinates).
    void mouseReleased(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, const QPoint& pos);

protected:
    explicit GridView(QWidget* parent = nullptr);
    // The chooser goes before the parts it looks at.
    void deleteColumnChooser();
    // A mouse button released on a watched part of the view is told as mouseReleased.
    bool eventFilter(QObject* watched, QEvent* event) override;

    // The layout beyond the columns and their widths, order and visibility (written first).
    virtual void writeLayout(IniFile& ini, const QString& section) const = 0;
    // Reads the view's section, the columns' sections included.
    virtual void readLayout(const IniFile& ini, const QString& section) = 0;
    virtual bool hasDefaults() const = 0;

    // The view's current row moved to this source row: the source follows (unless the view is
    // following the source) and currentRowChanged tells it.
    void viewRowChanged(int sourceRow);
    // Makes the view's row current, its parents opened and scrolled to; false when invalid.
    bool showAsCurrent(const QModelIndex& index);
    // What auto-search looks for after this key: the keys typed in quick succession.
    QString searchTextAfter(const QString& typed);

    // A section the user resizes or drags in the header gives its column that width or the
    // columns that order; `changed` runs after each resize or drag.
    void followHeaderSections(QHeaderView* header, std::function<void()> changed = {});
    // The header shows the columns' order, visibility and widths (grouped columns left out
    // when `hideGrouped`). False when called while the header is already being brought in
    // line with the columns (nothing is done then).
    bool showColumnsInHeader(QHeaderView* header, bool hideGrouped);

    bool m_autoSearch = true;
    // Set while the view and its source follow each other's current row.
    bool m_syncing = false;

private:
    QPointer<ColumnChooser> m_chooser;
    QString m_layoutFile;
    QString m_layoutSection;
    QString m_reportTitle;
    bool m_storeToIniFile = false;
    QString m_searchText;
    qint64 m_searchTime = 0;
    // Set while the header and the columns follow each other.
    bool m_syncingHeader = false;
};

} // namespace Platform
