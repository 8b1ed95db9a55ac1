#pragma once

#include <QColor>
#include <QFont>
#include <QList>
#include <QObject>
#include <QPageLayout>
#include <QPageSize>
#include <QPointer>
#include <QRectF>
#include <QStringList>

#include <algorithm>
#include <functional>
#include <vector>

class QPainter;
class QPrinter;
class QWidget;

namespace Platform {

class DataGrid;
class GridColumn;
class GridView;
class TreeList;

// What a print link lays out on paper: columns and lines as the grid or tree shows them.
struct PrintTable {
    struct Column {
        QString caption;
        int width = 80; // screen pixels
        Qt::Alignment alignment = Qt::AlignLeft;
        // Text that may wrap within the column when it is wider than a third of the
        // page; numbers, dates, keys and totals are never wrapped nor cut.
        bool wraps = false;
        const GridColumn* column = nullptr; // grids only
    };
    struct Line {
        enum class Kind { Data, Group, GroupFooter } kind = Kind::Data;
        int level = 0;
        QStringList cells;  // Data and GroupFooter
        QString text;       // Group
        int sourceRow = -1; // Data lines of grids
        // Data lines of grids: each cell's text by number, the same number for the same
        // value of a column, so what is worked out for a text is kept by its number
        // instead of looked up by the text again. Empty when the cells are not numbered;
        // -1 for a cell whose text was changed after.
        std::vector<int> textIds;
    };
    std::vector<Column> columns;
    std::vector<Line> lines;
    int textCount = 0;  // the numbers of textIds run from 0 to textCount - 1
    QStringList footer; // empty when there are no totals
    // A tree's nodes: each data line's first cell is indented by its level.
    bool indentDataLines = false;
};

// Grouped grids print their group rows, group footers and the footer; collapsed
// groups print collapsed, as on screen. Trees print every node, indented.
// On paper every column gets the width of its content at the link's fonts; text too
// wide wraps within its column, multi-line text keeps its lines, and columns that do
// not fit the page width continue on further pages with the first column repeated.
PrintTable printTableOf(const DataGrid& grid);
PrintTable printTableOf(const TreeList& tree);
// The same with these columns, in this order (hidden ones too).
PrintTable printTableOf(const DataGrid& grid, const std::vector<GridColumn*>& columns);
PrintTable printTableOf(const TreeList& tree, const std::vector<GridColumn*>& columns);

// The print link of one grid or tree list: report title, orientation, Letter paper
// and the fonts of each part of the page.
class GridPrintLink : public QObject {
    Q_OBJECT
public:
    explicit GridPrintLink(QObject* parent = nullptr);

    // What the link prints: a grid or a tree list.
    void setView(GridView* view);
    GridView* view() const;

    QString reportTitle() const { return m_title; }
    // Also the view's report title (the title of its exports).
    void setReportTitle(const QString& title);
    QPageLayout::Orientation orientation() const { return m_orientation; }
    void setOrientation(QPageLayout::Orientation o) { m_orientation = o; }
    QPageSize pageSize() const { return m_pageSize; }
    void setPageSize(const QPageSize& size) { m_pageSize = size; }
    QMarginsF margins() const { return m_margins; } // millimetres
    void setMargins(const QMarginsF& mm) { m_margins = mm; }

    QFont bandFont, reportTitleFont, groupRowFont, headerFont, footerFont, mainFont;
    QColor bandColor, reportTitleColor, groupRowColor, headerColor, footerColor, mainColor;

    // ---- what the report designer chooses for this link
    // The title that heads this link's pages instead of the printer's; empty: the printer's.
    QString printTitle() const { return m_printTitle; }
    void setPrintTitle(const QString& title) { m_printTitle = title; }
    QString effectivePrintTitle() const;
    // The columns printed, in this order, by their names (hidden ones may print too);
    // empty: the columns the grid or tree shows, in their order on screen. Names the grid
    // no longer has are passed over.
    QStringList printColumns() const { return m_printColumns; }
    void setPrintColumns(const QStringList& names) { m_printColumns = names; }
    std::vector<GridColumn*> printedColumns() const;
    // Whether the column titles, the footer totals and the group footers print.
    bool showHeaders() const { return m_showHeaders; }
    void setShowHeaders(bool on) { m_showHeaders = on; }
    bool showFooters() const { return m_showFooters; }
    void setShowFooters(bool on) { m_showFooters = on; }
    bool showGroupFooters() const { return m_showGroupFooters; }
    void setShowGroupFooters(bool on) { m_showGroupFooters = on; }
    // The name a column goes by in printColumns.
    static QString columnKey(const GridColumn& column);

    // Data cells that the screen draws itself, drawn on paper the same way. The columns
    // drawsColumn picks print at their width on screen (scaled to paper, at most a page)
    // instead of their text's; draw paints one data cell of them into its rectangle on the
    // page (device pixels, clipped to the cell) with the link's main font. Footers and group
    // rows print as text.
    struct CellDrawing {
        std::function<bool(const GridColumn& column)> drawsColumn;
        std::function<void(QPainter& painter, const QRectF& cell, const QFont& font, const GridColumn& column,
                           int sourceRow)>
            draw;
    };
    void setCustomDrawCell(CellDrawing drawing) { m_drawing = std::move(drawing); }

    // Applies orientation, paper and margins to a printer.
    void preparePrinter(QPrinter& printer) const;
    // Paints every page on the printer; the number of pages painted. A printer printing every
    // page once into a PDF file has its pages painted by pdfThreads threads and joined.
    int render(QPrinter& printer) const;
    // Renders to a PDF file (what the preview shows).
    bool exportToPdf(const QString& fileName) const;

    // The threads a printout to a PDF file paints its pages on, each a run of pages, joined
    // into one file after; 0: as many as the processors allow (at most kMostPdfThreads, and
    // kPagesPerThread pages or more each), 1: one painter, as a printer prints.
    int pdfThreads() const { return m_pdfThreads; }
    void setPdfThreads(int threads) { m_pdfThreads = std::max(0, threads); }
    static constexpr int kMostPdfThreads = 8;
    // Each part embeds its own fonts, and Qt maps every character of a font back from its
    // glyphs to embed one (about as much work as painting ten pages): a part has enough
    // pages for that to be small beside them.
    static constexpr int kPagesPerThread = 64;

private:
    int pdfThreadsFor(const QPrinter& printer) const;

    QPointer<GridView> m_view;
    QString m_title;
    QPageLayout::Orientation m_orientation = QPageLayout::Portrait;
    QPageSize m_pageSize{QPageSize::Letter};
    QMarginsF m_margins{12.7, 12.7, 12.7, 12.7};
    CellDrawing m_drawing;
    QString m_printTitle;
    QStringList m_printColumns;
    bool m_showHeaders = true;
    bool m_showFooters = true;
    bool m_showGroupFooters = true;
    int m_pdfThreads = 0;
};

// The printing component of a screen: its links, the current link, the print title
// that heads every page, and the modal preview.
class ComponentPrinter : public QObject {
    Q_OBJECT
public:
    explicit ComponentPrinter(QObject* parent = nullptr);

    QString printTitle() const { return m_printTitle; }
    void setPrintTitle(const QString& title) { m_printTitle = title; }
    // A link printing the view; without a report title the view's own.
    GridPrintLink* addLink(GridView* view, const QString& reportTitle = {}, const QString& name = {});
    QList<GridPrintLink*> links() const { return m_links; }
    GridPrintLink* currentLink() const { return m_current; }
    void setCurrentLink(GridPrintLink* link);

    // The modal print preview of the current link; prints from there.
    void preview(QWidget* parent = nullptr);
    // The print dialog, then the current link to the printer; false when cancelled.
    bool print(QWidget* parent = nullptr);
    // Page setup of the current link (orientation, paper, margins).
    bool pageSetup(QWidget* parent = nullptr);

    // Pages painted by the last preview paint (tests look at it).
    int lastPageCount() const { return m_lastPages; }

private:
    QString m_printTitle;
    QList<GridPrintLink*> m_links;
    QPointer<GridPrintLink> m_current;
    int m_lastPages = 0;
};

} // namespace Platform
