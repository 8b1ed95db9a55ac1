#include "platform/grid/GridPrint.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBulk.h"
#include "platform/grid/PdfJoin.h"
#include "platform/grid/TextWidths.h"

#include <QBuffer>
#include <QGlyphRun>
#include <QHash>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QRawFont>
#include <QRegularExpression>
#include <QSaveFile>
#include <QTextLayout>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <numeric>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace Platform {

PrintTable printTableOf(const DataGrid& grid)
{
    return printTableOf(grid, grid.model()->shownColumns());
}

PrintTable printTableOf(const DataGrid& grid, const std::vector<GridColumn*>& shown)
{
    PrintTable table;
    const GridModel& model = *grid.model();
    for (size_t i = 0; i < shown.size(); ++i) {
        const GridColumn* c = shown[i];
        const FieldKind kind = model.columnKind(c);
        const bool key =
            !grid.keyFieldName().isEmpty() && c->fieldName().compare(grid.keyFieldName(), Qt::CaseInsensitive) == 0;
        const bool text = kind == FieldKind::Text || kind == FieldKind::Memo || kind == FieldKind::Other;
        table.columns.push_back({c->caption(), c->width(), c->alignment(), text && !key && i > 0, c});
    }
    bool anyFooter = false;
    QStringList footer;
    for (const GridColumn* c : shown) {
        footer << model.footerText(c);
        anyFooter = anyFooter || !footer.back().isEmpty();
    }
    if (anyFooter && grid.showFooter())
        table.footer = footer;

    // The cells' texts read at once, then laid out in view order. A herd's columns repeat
    // their values (sexes, colours, pastures, dates): each column's distinct values are
    // formatted once and numbered, and the lines share one copy of each text instead of a
    // block of their own for every cell, which left the memory of later work scattered over
    // a million small blocks.
    const auto bulk = readColumnsInBulk(model, shown);
    struct ColumnTexts {
        std::vector<int> byRow; // each source row's text, by its place in texts
        std::vector<QString> texts;
        int firstId = 0; // the number of texts[0]; the others follow
    };
    std::vector<ColumnTexts> columnTexts(bulk.size());
    const int noText = table.textCount++;
    for (size_t c = 0; c < bulk.size(); ++c) {
        ColumnTexts& ct = columnTexts[c];
        ct.byRow = bulk[c].textsByRow(ct.texts);
        ct.firstId = table.textCount;
        table.textCount += int(ct.texts.size());
    }
    std::function<void(const QModelIndex&)> walk = [&](const QModelIndex& parent) {
        const int rows = model.rowCount(parent);
        for (int r = 0; r < rows; ++r) {
            const QModelIndex idx = model.index(r, 0, parent);
            PrintTable::Line line;
            line.level = std::max(0, model.level(idx));
            switch (model.rowKind(idx)) {
            case GridModel::RowKind::Group:
                line.kind = PrintTable::Line::Kind::Group;
                line.text = model.groupRowText(idx);
                table.lines.push_back(line);
                if (grid.isGroupExpanded(idx))
                    walk(idx);
                break;
            case GridModel::RowKind::Data: {
                const int src = model.sourceRow(idx);
                line.sourceRow = src;
                line.cells.reserve(qsizetype(bulk.size()));
                line.textIds.reserve(bulk.size());
                for (const ColumnTexts& ct : columnTexts) {
                    if (size_t(src) < ct.byRow.size()) {
                        const int t = ct.byRow[size_t(src)];
                        line.cells << ct.texts[size_t(t)];
                        line.textIds.push_back(ct.firstId + t);
                    } else {
                        line.cells << QString();
                        line.textIds.push_back(noText);
                    }
                }
                table.lines.push_back(std::move(line));
                break;
            }
            case GridModel::RowKind::GroupFooter:
                line.kind = PrintTable::Line::Kind::GroupFooter;
                for (const GridColumn* c : shown)
                    line.cells << model.groupFooterText(idx, c);
                table.lines.push_back(line);
                break;
            default:
                break;
            }
        }
    };
    walk({});
    return table;
}

GridPrintLink::GridPrintLink(QObject* parent) : QObject(parent)
{
    mainFont = QFont(QStringLiteral("Arial"), 8);
    headerFont = mainFont;
    footerFont = mainFont;
    groupRowFont = mainFont;
    groupRowFont.setBold(true);
    bandFont = mainFont;
    reportTitleFont = QFont(QStringLiteral("Arial"), 12, QFont::Bold);
}

GridView* GridPrintLink::view() const
{
    return m_view;
}

void GridPrintLink::setView(GridView* view)
{
    m_view = view;
}

QString GridPrintLink::columnKey(const GridColumn& column)
{
    return column.name().isEmpty() ? column.fieldName() : column.name();
}

std::vector<GridColumn*> GridPrintLink::printedColumns() const
{
    const GridModel* model = m_view ? m_view->model() : nullptr;
    if (!model)
        return {};
    std::vector<GridColumn*> columns;
    for (const QString& name : m_printColumns)
        for (int i = 0; i < model->columnCountTotal(); ++i)
            if (GridColumn* c = model->column(i); c && columnKey(*c).compare(name, Qt::CaseInsensitive) == 0) {
                columns.push_back(c);
                break;
            }
    return columns.empty() ? model->shownColumns() : columns;
}

QString GridPrintLink::effectivePrintTitle() const
{
    if (!m_printTitle.isEmpty())
        return m_printTitle;
    auto* cp = qobject_cast<ComponentPrinter*>(parent());
    return cp ? cp->printTitle() : QString();
}

void GridPrintLink::preparePrinter(QPrinter& printer) const
{
    printer.setPageSize(m_pageSize);
    printer.setPageOrientation(m_orientation);
    printer.setPageMargins(m_margins, QPageLayout::Millimeter);
}

void GridPrintLink::setReportTitle(const QString& title)
{
    m_title = title;
    if (m_view)
        m_view->setReportTitle(title);
}

namespace {

QColor orBlack(const QColor& c)
{
    return c.isValid() ? c : QColor(Qt::black);
}

// A cell's text as lines on paper: line breaks kept, tabs as blanks.
QString paperText(const QString& text)
{
    if (!text.contains(u'\t') && !text.contains(u'\r'))
        return text;
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(u'\r', u'\n');
    t.replace(u'\t', QStringLiteral("    "));
    return t;
}

// The text broken into lines no wider than width: at line breaks, then at word
// boundaries, and anywhere inside a word that is wider than the column.
QStringList wrapText(const QString& text, const QFont& font, QPaintDevice* device, qreal width)
{
    QStringList lines;
    const QFontMetricsF fm(font, device);
    for (const QString& paragraph : text.split(u'\n')) {
        if (paragraph.isEmpty() || fm.horizontalAdvance(paragraph) <= width) {
            lines << paragraph;
            continue;
        }
        QTextLayout layout(paragraph, font, device);
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            lines << paragraph.mid(line.textStart(), line.textLength()).trimmed();
        }
        layout.endLayout();
    }
    return lines;
}

qreal widestWord(const QString& text, const QFontMetricsF& fm)
{
    qreal w = 0;
    for (const QString& word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
        w = std::max(w, fm.horizontalAdvance(word));
    return w;
}

// Text drawn as glyphs of the font: no text layout per cell, which would be most of the
// cost of printing every animal. Text with a character the font lacks goes the usual way (and
// finds a font that has it).
class PaperFont {
public:
    PaperFont(const QFont& font, const QPaintDevice* device) : m_font(font)
    {
        if (font.pointSizeF() > 0) {
            QFont sized(font);
            sized.setPixelSize(std::max(1, qRound(font.pointSizeF() * device->logicalDpiY() / 72.0)));
            m_raw = QRawFont::fromFont(sized);
        }
    }

    struct Shaped {
        QList<quint32> glyphs; // empty when the font lacks one of the characters
        std::vector<float> offsets;
    };

    const QFont& font() const { return m_font; }
    const QRawFont& raw() const { return m_raw; }

    // Herd lists repeat their values (sexes, pastures, dates): each text is shaped once.
    const Shaped& shaped(const QString& text) const
    {
        if (auto it = m_shaped.constFind(text); it != m_shaped.constEnd())
            return *it;
        if (m_shaped.size() > kKept)
            m_shaped.clear();
        return *m_shaped.insert(text, shape(text));
    }

    // The same for a text known by its number (PrintTable::Line::textIds; -1 for none),
    // without hashing the text again.
    const Shaped& shaped(const QString& text, int id) const
    {
        if (id < 0)
            return shaped(text);
        if (size_t(id) >= m_slotOfId.size())
            m_slotOfId.resize(size_t(id) + 1, -1);
        int& slot = m_slotOfId[size_t(id)];
        if (slot < 0) {
            if (m_byId.size() > size_t(kKept)) {
                m_byId.clear();
                std::fill(m_slotOfId.begin(), m_slotOfId.end(), -1);
            }
            m_byId.push_back(shape(text));
            slot = int(m_byId.size()) - 1;
        }
        return m_byId[size_t(slot)];
    }

private:
    static constexpr qsizetype kKept = 200000; // shaped texts kept before starting afresh

    Shaped shape(const QString& text) const
    {
        Shaped s;
        if (m_raw.isValid()) {
            const QList<quint32> glyphs = m_raw.glyphIndexesForString(text);
            if (!glyphs.isEmpty() && !glyphs.contains(0u)) {
                const QList<QPointF> advances = m_raw.advancesForGlyphIndexes(glyphs);
                s.offsets.reserve(size_t(glyphs.size()));
                qreal x = 0;
                for (const QPointF& a : advances) {
                    s.offsets.push_back(float(x));
                    x += a.x();
                }
                s.glyphs = glyphs;
            }
        }
        return s;
    }

    QFont m_font;
    QRawFont m_raw;
    mutable QHash<QString, Shaped> m_shaped;
    mutable std::deque<Shaped> m_byId;   // stays where it is while more are added
    mutable std::vector<int> m_slotOfId; // each text number's place in m_byId; -1 for none
};

// The text of a page gathered into one glyph run for as long as font and colour stay the
// same, in the order it is drawn. Qt's PDF writer puts every run in a block of its own
// (state saved, colour, font, text matrix), which for a run per cell would be a third of
// each page. Glyphs sit on whole device pixels (1/1200 inch for the PDF): the same place to the
// eye, and much shorter numbers for the writer to format and compress.
class PaperText {
public:
    explicit PaperText(QPainter& painter) : m_p(painter) {}
    ~PaperText() { flush(); }
    PaperText(const PaperText&) = delete;
    PaperText& operator=(const PaperText&) = delete;

    // id: the text's number in the print table, or -1.
    void draw(const PaperFont& font, const QColor& color, const QPointF& baseline, const QString& text, int id = -1)
    {
        if (text.isEmpty())
            return;
        const PaperFont::Shaped& s = font.shaped(text, id);
        if (s.glyphs.isEmpty()) {
            flush();
            m_p.setFont(font.font());
            m_p.setPen(color);
            m_p.drawText(baseline, text);
            return;
        }
        if (m_font != &font || m_color != color) {
            flush();
            m_font = &font;
            m_color = color;
        }
        const qreal y = std::round(baseline.y());
        m_glyphs.append(s.glyphs);
        for (float offset : s.offsets)
            m_positions.append(QPointF(std::round(baseline.x() + offset), y));
    }

    void flush()
    {
        if (m_glyphs.isEmpty())
            return;
        QGlyphRun run;
        run.setRawFont(m_font->raw());
        run.setGlyphIndexes(m_glyphs);
        run.setPositions(m_positions);
        m_p.setPen(m_color);
        m_p.drawGlyphRun(QPointF(0, 0), run);
        m_glyphs.clear();
        m_positions.clear();
    }

private:
    QPainter& m_p;
    const PaperFont* m_font = nullptr;
    QColor m_color;
    QList<quint32> m_glyphs;
    QList<QPointF> m_positions;
};

// The rules of a page with each stretch drawn once: a row's bottom rule is the next row's
// top, and a column's rules run down the page as one line instead of one per row.
std::vector<QLineF> mergedRules(const std::vector<QLineF>& rules)
{
    struct Stretch {
        qreal at, from, to;
    };
    std::vector<Stretch> across, down;
    std::vector<QLineF> other;
    for (const QLineF& l : rules) {
        if (l.y1() == l.y2())
            across.push_back({l.y1(), std::min(l.x1(), l.x2()), std::max(l.x1(), l.x2())});
        else if (l.x1() == l.x2())
            down.push_back({l.x1(), std::min(l.y1(), l.y2()), std::max(l.y1(), l.y2())});
        else
            other.push_back(l);
    }
    std::vector<QLineF> out = std::move(other);
    auto merge = [&out](std::vector<Stretch>& stretches, bool horizontal) {
        std::sort(stretches.begin(), stretches.end(),
                  [](const Stretch& a, const Stretch& b) { return a.at != b.at ? a.at < b.at : a.from < b.from; });
        constexpr qreal touch = 0.01;
        for (size_t i = 0; i < stretches.size();) {
            Stretch s = stretches[i++];
            while (i < stretches.size() && stretches[i].at == s.at && stretches[i].from <= s.to + touch)
                s.to = std::max(s.to, stretches[i++].to);
            out.push_back(horizontal ? QLineF(s.from, s.at, s.to, s.at) : QLineF(s.at, s.from, s.at, s.to));
        }
    };
    merge(across, true);
    merge(down, false);
    return out;
}

// Qt's PDF writer takes two 10 MB buffers to compress every page and frees them again.
// With glibc's first thresholds each pair is mapped from the system and handed back page
// after page (page faults, page tables, TLB flushes on every processor): two thirds of
// the time of printing a whole herd. The allocator is set once where its own adaptive
// thresholds end up on 64-bit (blocks up to 32 MB from the heap, 64 MB kept free on top),
// and the memory a printout held is given back when it is done.
class PrintAllocation {
public:
    PrintAllocation()
    {
#if defined(__GLIBC__)
        static const bool settled = [] {
            mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
            mallopt(M_TRIM_THRESHOLD, 64 * 1024 * 1024);
            return true;
        }();
        Q_UNUSED(settled);
#endif
    }
    ~PrintAllocation()
    {
#if defined(__GLIBC__)
        malloc_trim(0);
#endif
    }
    PrintAllocation(const PrintAllocation&) = delete;
    PrintAllocation& operator=(const PrintAllocation&) = delete;
};

// One slice of a page: a line of the table, or the part of a tall one that fits.
struct Slice {
    int line;        // index into the lines; lines.size() for the footer
    int first, last; // text lines of the line shown here
};

// What a print link prints with: its fonts, colours, titles and choices.
struct PaperStyle {
    QFont bandFont, reportTitleFont, groupRowFont, headerFont, footerFont, mainFont;
    QColor bandColor, reportTitleColor, groupRowColor, headerColor, footerColor, mainColor;
    QString title, printTitle;
    bool showHeaders = true;
    int groupCount = 0;
    const GridPrintLink::CellDrawing* drawing = nullptr;
};

// What one painter paints text with: the fonts measured and shaped for its device. Each
// painting thread has its own (Qt's font engines are kept per thread).
struct PaperInk {
    PaperInk(const PaperStyle& style, const QPaintDevice* device)
        : mainFm(style.mainFont, device), headFm(style.headerFont, device), footFm(style.footerFont, device),
          groupFm(style.groupRowFont, device), main(style.mainFont, device), foot(style.footerFont, device),
          head(style.headerFont, device), group(style.groupRowFont, device)
    {}
    const QFontMetricsF mainFm, headFm, footFm, groupFm;
    const PaperFont main, foot, head, group;
};

// A print table laid out on the printer's pages, in steps: the cells as on paper, the
// columns measured, the columns that fit across a page banded, the cells too wide wrapped,
// the lines paginated down, then every page painted.
class PaperLayout {
public:
    PaperLayout(PrintTable& table, const PaperStyle& style, QPrinter& printer)
        : m_table(table), m_style(style), m_printer(printer), m_mainFm(style.mainFont, &printer),
          m_headFm(style.headerFont, &printer), m_footFm(style.footerFont, &printer),
          m_groupFm(style.groupRowFont, &printer), m_cols(int(table.columns.size()))
    {
        const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
        m_pageW = page.width();
        m_pageH = page.height();
        m_toDevice = printer.resolution() / 96.0;
        m_pad = 3 * m_toDevice;
        m_vpad = 2 * m_toDevice;
        const QFontMetricsF titleFm(style.reportTitleFont, &printer), bandFm(style.bandFont, &printer);
        m_mainLineH = m_mainFm.lineSpacing();
        m_headLineH = m_headFm.lineSpacing();
        m_footLineH = m_footFm.lineSpacing();
        m_groupLineH = m_groupFm.lineSpacing();
        m_titleH = style.title.isEmpty() ? 0 : titleFm.height() * 1.6;
        m_bandH = style.printTitle.isEmpty() ? 0 : bandFm.height() * 1.5;
        m_pageNoH = m_mainFm.height() * 1.5;
        m_indent = 16 * m_toDevice;
        m_groupIndent = m_indent * style.groupCount;
        m_usable = std::max<qreal>(m_pageW - m_groupIndent, 40 * m_toDevice);
        // Columns whose data cells are drawn, not written.
        m_drawnColumn.assign(size_t(m_cols), 0);
        const GridPrintLink::CellDrawing* drawing = style.drawing;
        if (drawing && drawing->draw && drawing->drawsColumn)
            for (int c = 0; c < m_cols; ++c)
                if (const GridColumn* column = table.columns[size_t(c)].column)
                    m_drawnColumn[size_t(c)] = drawing->drawsColumn(*column);
    }

    qint64 lineCount() const { return qint64(m_table.lines.size()) + (m_table.footer.isEmpty() ? 0 : 1); }
    int pageCount() const { return int(m_pagesDown.size() * m_bands.size()); }

    void paperCells();
    void measureColumns(BulkProgress& progress);
    void bandColumns();
    void wrapLines(BulkProgress& progress);
    void paginate();
    // Paints the pages [from, to) on the device the painter paints on, one after the other;
    // pageDone after each. The layout is only read: threads may paint runs of pages at once.
    void paintPages(QPainter& p, QPagedPaintDevice& device, int from, int to,
                    const std::function<void()>& pageDone) const;

private:
    qreal lineHeightOf(int line) const;
    // The page's left edges of the band's columns, and its right edge.
    std::vector<qreal> columnLefts(const std::vector<int>& band, qreal& right) const;
    qreal paintTitles(QPainter& p) const;
    void paintPage(QPainter& p, PaperText& text, const PaperInk& ink, const std::vector<Slice>& slices,
                   const std::vector<int>& band, int pageNo) const;

    PrintTable& m_table;
    const PaperStyle& m_style;
    QPrinter& m_printer;
    const QFontMetricsF m_mainFm, m_headFm, m_footFm, m_groupFm;
    const int m_cols;
    qreal m_pageW = 0, m_pageH = 0, m_toDevice = 1, m_pad = 0, m_vpad = 0;
    qreal m_mainLineH = 0, m_headLineH = 0, m_footLineH = 0, m_groupLineH = 0;
    qreal m_titleH = 0, m_bandH = 0, m_pageNoH = 0, m_indent = 0, m_groupIndent = 0, m_usable = 0, m_headH = 0;
    std::vector<char> m_drawnColumn;
    std::vector<float> m_advance; // each cell's width at its font, lines by columns
    std::vector<qreal> m_widths;  // each column's width on paper
    std::vector<std::vector<int>> m_bands;
    std::vector<QStringList> m_captions;
    std::vector<std::vector<QStringList>> m_wrapped; // the cells broken into text lines
    std::vector<int> m_textLines;
    std::vector<std::vector<Slice>> m_pagesDown;
};

// Tree levels show as leading blanks of the first cell; tabs and line ends as on paper.
void PaperLayout::paperCells()
{
    for (PrintTable::Line& l : m_table.lines) {
        for (QString& c : l.cells)
            c = paperText(c);
        if (m_table.indentDataLines && !l.cells.isEmpty() && l.kind == PrintTable::Line::Kind::Data) {
            l.cells[0] = QString(l.level * 3, u' ') + l.cells[0];
            if (!l.textIds.empty())
                l.textIds[0] = -1;
        }
    }
}

// Widths: the content at the print fonts, never less than a caption's longest word
// or a total; wrapping text columns stop at a third of the page.
void PaperLayout::measureColumns(BulkProgress& progress)
{
    const int cols = m_cols;
    const PrintTable& table = m_table;
    std::vector<qreal> content(size_t(cols), 0), least(size_t(cols), 0);
    m_advance.assign(table.lines.size() * size_t(cols), 0.f);
    for (int c = 0; c < cols; ++c)
        least[size_t(c)] = widestWord(table.columns[size_t(c)].caption, m_headFm);
    // Each text measured once: herd lists repeat their values. By the text's number where
    // the line has them (negative: not measured yet), else by the text, per column.
    std::vector<float> measuredById(size_t(table.textCount), -1.f);
    std::vector<QHash<QString, float>> measured(static_cast<size_t>(cols));
    TextWidths mainWidths(m_style.mainFont, &m_printer), footWidths(m_style.footerFont, &m_printer);
    for (size_t i = 0; i < table.lines.size(); ++i) {
        const PrintTable::Line& l = table.lines[i];
        const bool data = l.kind == PrintTable::Line::Kind::Data;
        TextWidths& widths = data ? mainWidths : footWidths;
        for (int c = 0; c < cols && c < l.cells.size(); ++c) {
            if (l.cells[c].isEmpty() || (data && m_drawnColumn[size_t(c)]))
                continue;
            float w = 0;
            const int id = data && size_t(c) < l.textIds.size() ? l.textIds[size_t(c)] : -1;
            if (id >= 0 && id < int(measuredById.size())) {
                float& known = measuredById[size_t(id)];
                if (known < 0)
                    known = float(widths.widestLine(l.cells[c]));
                w = known;
            } else if (data) {
                QHash<QString, float>& cache = measured[size_t(c)];
                if (const auto it = cache.constFind(l.cells[c]); it != cache.constEnd()) {
                    w = *it;
                } else {
                    w = float(widths.widestLine(l.cells[c]));
                    if (cache.size() < 100000)
                        cache.insert(l.cells[c], w);
                }
            } else {
                w = float(widths.widestLine(l.cells[c]));
            }
            m_advance[i * size_t(cols) + size_t(c)] = float(w);
            if (data)
                content[size_t(c)] = std::max(content[size_t(c)], qreal(w));
            else
                least[size_t(c)] = std::max(least[size_t(c)], qreal(w));
        }
        if ((i & 1023) == 0)
            progress.advance(qint64(i) / 2);
    }
    for (int c = 0; c < cols && c < table.footer.size(); ++c)
        least[size_t(c)] = std::max(least[size_t(c)], m_footFm.horizontalAdvance(table.footer[c]));
    m_widths.assign(size_t(cols), 0);
    const qreal wrapCap = m_usable / 3;
    for (int c = 0; c < cols; ++c) {
        qreal w = content[size_t(c)];
        if (table.columns[size_t(c)].wraps)
            w = std::min(w, wrapCap);
        w = std::max(w, least[size_t(c)]);
        // Every page repeats the first column, so it leaves at least half the page to the
        // others, and no other column is wider than what it leaves: a column goes on to the
        // next page whole instead of running past the edge of this one. Text wraps within.
        const qreal room = c > 0 ? m_usable - m_widths[0] : cols > 1 ? m_usable / 2 : m_usable;
        if (m_drawnColumn[size_t(c)])
            w = std::max(table.columns[size_t(c)].width * m_toDevice - 2 * m_pad, w);
        m_widths[size_t(c)] = std::min(w + 2 * m_pad, room);
    }
}

// Column bands: as many columns as fit the page width, the first one on every page.
void PaperLayout::bandColumns()
{
    m_bands.clear();
    if (m_cols == 0) {
        m_bands.push_back({});
        return;
    }
    std::vector<int> band{0};
    qreal used = m_widths[0];
    for (int c = 1; c < m_cols; ++c) {
        if (band.size() > 1 && used + m_widths[size_t(c)] > m_usable + 0.5) {
            m_bands.push_back(band);
            band = {0};
            used = m_widths[0];
        }
        band.push_back(c);
        used += m_widths[size_t(c)];
    }
    m_bands.push_back(band);
}

// The header's captions wrapped at their words, and every line's text lines; only cells
// that do not fit on one line are broken up.
void PaperLayout::wrapLines(BulkProgress& progress)
{
    const int cols = m_cols;
    const PrintTable& table = m_table;
    m_captions.assign(size_t(cols), {});
    int headLines = 1;
    for (int c = 0; c < cols; ++c) {
        m_captions[size_t(c)] =
            wrapText(table.columns[size_t(c)].caption, m_style.headerFont, &m_printer, m_widths[size_t(c)] - 2 * m_pad);
        headLines = std::max(headLines, int(m_captions[size_t(c)].size()));
    }
    m_headH = m_style.showHeaders ? headLines * m_headLineH + 2 * m_vpad : 0;

    m_wrapped.assign(table.lines.size(), {});
    m_textLines.assign(table.lines.size(), 1);
    for (size_t i = 0; i < table.lines.size(); ++i) {
        const PrintTable::Line& l = table.lines[i];
        if (l.kind == PrintTable::Line::Kind::Group) {
            const QStringList parts =
                wrapText(l.text, m_style.groupRowFont, &m_printer, m_pageW - m_indent * l.level - 2 * m_pad);
            if (parts.size() > 1) {
                m_wrapped[i].assign(1, parts);
                m_textLines[i] = int(parts.size());
            }
            continue;
        }
        const QFont& font = l.kind == PrintTable::Line::Kind::Data ? m_style.mainFont : m_style.footerFont;
        for (int c = 0; c < cols && c < l.cells.size(); ++c) {
            const QString& text = l.cells[c];
            const qreal inner = m_widths[size_t(c)] - 2 * m_pad;
            if (!text.contains(u'\n') && m_advance[i * size_t(cols) + size_t(c)] <= inner + 0.01)
                continue;
            if (m_wrapped[i].empty())
                m_wrapped[i].resize(size_t(cols));
            m_wrapped[i][size_t(c)] = wrapText(text, font, &m_printer, inner);
            m_textLines[i] = std::max(m_textLines[i], int(m_wrapped[i][size_t(c)].size()));
        }
        if ((i & 1023) == 0)
            progress.advance(qint64(table.lines.size() + i) / 2);
    }
}

qreal PaperLayout::lineHeightOf(int line) const
{
    if (line >= int(m_table.lines.size()))
        return m_footLineH;
    switch (m_table.lines[size_t(line)].kind) {
    case PrintTable::Line::Kind::Group:
        return m_groupLineH;
    case PrintTable::Line::Kind::GroupFooter:
        return m_footLineH;
    default:
        return m_mainLineH;
    }
}

// Pages down: whole lines while they fit; a line taller than a page goes on in slices.
void PaperLayout::paginate()
{
    const qreal bodyTop = m_bandH + m_titleH + m_headH;
    const qreal bodyH = std::max<qreal>(m_pageH - m_pageNoH - bodyTop, m_mainLineH + 2 * m_vpad);
    m_pagesDown.assign(1, {});
    qreal y = 0;
    for (int i = 0; i < int(lineCount()); ++i) {
        const qreal lh = lineHeightOf(i);
        const int n = i < int(m_table.lines.size()) ? m_textLines[size_t(i)] : 1;
        int first = 0;
        while (first < n) {
            int fit = int((bodyH - y - 2 * m_vpad) / lh);
            const int rest = n - first;
            // Next page when not one text line fits here, or when the rest fits a fresh page whole.
            if (y > 0 && (fit < 1 || (fit < rest && rest * lh + 2 * m_vpad <= bodyH))) {
                m_pagesDown.emplace_back();
                y = 0;
                continue;
            }
            const int last = std::min(n, first + std::max(fit, 1));
            m_pagesDown.back().push_back({i, first, last});
            y += (last - first) * lh + 2 * m_vpad;
            first = last;
        }
    }
    if (m_pagesDown.size() > 1 && m_pagesDown.back().empty())
        m_pagesDown.pop_back();
}

void PaperLayout::paintPages(QPainter& p, QPagedPaintDevice& device, int from, int to,
                             const std::function<void()>& pageDone) const
{
    const PaperInk ink(m_style, &device);
    PaperText text(p);
    const int bands = int(m_bands.size());
    for (int page = from; page < to; ++page) {
        if (page > from)
            device.newPage();
        paintPage(p, text, ink, m_pagesDown[size_t(page / bands)], m_bands[size_t(page % bands)], page + 1);
        pageDone();
    }
}

std::vector<qreal> PaperLayout::columnLefts(const std::vector<int>& band, qreal& right) const
{
    std::vector<qreal> xs;
    qreal x = m_groupIndent;
    for (int c : band) {
        xs.push_back(x);
        x += m_widths[size_t(c)];
    }
    right = x;
    return xs;
}

// The band of the print title and the report title at the top of a page; their height.
qreal PaperLayout::paintTitles(QPainter& p) const
{
    qreal top = 0;
    if (m_bandH) {
        p.setFont(m_style.bandFont);
        p.setPen(orBlack(m_style.bandColor));
        p.drawText(QRectF(0, top, m_pageW, m_bandH), Qt::AlignLeft | Qt::AlignVCenter, m_style.printTitle);
        top += m_bandH;
    }
    if (m_titleH) {
        p.setFont(m_style.reportTitleFont);
        p.setPen(orBlack(m_style.reportTitleColor));
        p.drawText(QRectF(0, top, m_pageW, m_titleH), Qt::AlignHCenter | Qt::AlignVCenter, m_style.title);
        top += m_titleH;
    }
    return top;
}

void PaperLayout::paintPage(QPainter& p, PaperText& text, const PaperInk& ink, const std::vector<Slice>& slices,
                            const std::vector<int>& band, int pageNo) const
{
    const PrintTable& table = m_table;
    const int cols = m_cols;
    const qreal pad = m_pad, vpad = m_vpad;
    qreal bandRight = 0;
    const std::vector<qreal> xs = columnLefts(band, bandRight);
    qreal top = paintTitles(p);

    // The cells' rules, drawn at once at the end of the page.
    std::vector<QLineF> rules;
    auto addBoxes = [&](qreal rowTop, qreal rowH) {
        rules.emplace_back(m_groupIndent, rowTop, bandRight, rowTop);
        rules.emplace_back(m_groupIndent, rowTop + rowH, bandRight, rowTop + rowH);
        for (qreal x : xs)
            rules.emplace_back(x, rowTop, x, rowTop + rowH);
        rules.emplace_back(bandRight, rowTop, bandRight, rowTop + rowH);
    };
    // Draws the text lines [first, last) of cells, each in its column, aligned.
    auto drawCells = [&](qreal rowTop, qreal rowH, const QStringList& cells, const std::vector<int>* ids,
                         const std::vector<QStringList>* wraps, const float* advances, const PaperFont& paper,
                         const QFontMetricsF& fm, qreal lh, const QColor& color, bool boxes, int first, int last,
                         int sourceRow) {
        if (boxes)
            addBoxes(rowTop, rowH);
        const QColor pen = orBlack(color);
        const qreal ascent = fm.ascent();
        for (size_t k = 0; k < band.size(); ++k) {
            const int c = band[k];
            if (sourceRow >= 0 && m_drawnColumn[size_t(c)]) {
                const QRectF cell(xs[k], rowTop, m_widths[size_t(c)], rowH);
                p.save();
                p.setClipRect(cell);
                m_style.drawing->draw(p, cell, m_style.mainFont, *table.columns[size_t(c)].column, sourceRow);
                p.restore();
                continue;
            }
            if (c >= cells.size())
                continue;
            const bool broken = wraps && !wraps->empty() && !(*wraps)[size_t(c)].isEmpty();
            const int count = broken ? int((*wraps)[size_t(c)].size()) : 1;
            const Qt::Alignment align = table.columns[size_t(c)].alignment;
            // A line going on over another page names its row there again.
            const int from = (!broken && c == 0) ? 0 : first;
            for (int t = from; t < from + (last - first) && t < count; ++t) {
                const QString& cell = broken ? (*wraps)[size_t(c)][t] : cells[c];
                if (cell.isEmpty())
                    continue;
                qreal left = xs[k] + pad;
                if (align & (Qt::AlignRight | Qt::AlignHCenter)) {
                    const qreal w = (!broken && advances) ? advances[c] : fm.horizontalAdvance(cell);
                    const qreal room = m_widths[size_t(c)] - 2 * pad - w;
                    left += (align & Qt::AlignRight) ? room : room / 2;
                }
                const int id = !broken && ids && size_t(c) < ids->size() ? (*ids)[size_t(c)] : -1;
                text.draw(paper, pen, QPointF(left, rowTop + vpad + (t - from) * lh + ascent), cell, id);
            }
        }
    };

    if (m_style.showHeaders) {
        p.fillRect(QRectF(m_groupIndent, top, bandRight - m_groupIndent, m_headH), QColor(0xE0, 0xE0, 0xE0));
        addBoxes(top, m_headH);
        const QColor color = orBlack(m_style.headerColor);
        for (size_t k = 0; k < band.size(); ++k) {
            const QStringList& parts = m_captions[size_t(band[k])];
            for (int t = 0; t < parts.size(); ++t)
                text.draw(ink.head, color, QPointF(xs[k] + pad, top + vpad + t * m_headLineH + ink.headFm.ascent()),
                          parts[t]);
        }
    }
    top += m_headH;

    for (const Slice& s : slices) {
        const qreal lh = lineHeightOf(s.line);
        const qreal h = (s.last - s.first) * lh + 2 * vpad;
        if (s.line >= int(table.lines.size())) {
            text.flush();
            p.fillRect(QRectF(m_groupIndent, top, bandRight - m_groupIndent, h), QColor(0xEE, 0xEE, 0xEE));
            drawCells(top, h, table.footer, nullptr, nullptr, nullptr, ink.foot, ink.footFm, lh, m_style.footerColor,
                      true, s.first, s.last, -1);
        } else {
            const PrintTable::Line& l = table.lines[size_t(s.line)];
            const auto& wraps = m_wrapped[size_t(s.line)];
            if (l.kind == PrintTable::Line::Kind::Group) {
                const qreal gx = m_indent * l.level;
                text.flush();
                p.fillRect(QRectF(gx, top, std::max(bandRight, m_pageW) - gx, h), QColor(0xF0, 0xF0, 0xF0));
                const QStringList parts = wraps.empty() ? QStringList{l.text} : wraps[0];
                for (int t = s.first; t < s.last && t < parts.size(); ++t)
                    text.draw(ink.group, orBlack(m_style.groupRowColor),
                              QPointF(gx + pad, top + vpad + (t - s.first) * lh + ink.groupFm.ascent()), parts[t]);
            } else if (l.kind == PrintTable::Line::Kind::GroupFooter) {
                drawCells(top, h, l.cells, nullptr, &wraps, m_advance.data() + size_t(s.line) * size_t(cols), ink.foot,
                          ink.footFm, lh, m_style.footerColor, false, s.first, s.last, -1);
                rules.emplace_back(m_indent * l.level, top, bandRight, top);
            } else {
                drawCells(top, h, l.cells, &l.textIds, &wraps, m_advance.data() + size_t(s.line) * size_t(cols),
                          ink.main, ink.mainFm, lh, m_style.mainColor, true, s.first, s.last, l.sourceRow);
            }
        }
        top += h;
    }
    text.flush();
    p.setPen(QColor(0x99, 0x99, 0x99));
    const std::vector<QLineF> merged = mergedRules(rules);
    p.drawLines(merged.data(), int(merged.size()));
    p.setFont(m_style.mainFont);
    p.setPen(Qt::black);
    p.drawText(QRectF(0, m_pageH - m_pageNoH, m_pageW, m_pageNoH), Qt::AlignRight | Qt::AlignVCenter,
               GridPrintLink::tr("Page %1 of %2").arg(pageNo).arg(pageCount()));
}

// The pages painted by threads, each a run of them into a PDF of its own with the printer's
// settings, then joined into the printer's file. False when a part could not be painted or
// the file not written (nothing is left of it then).
bool paintPdfInParts(const PaperLayout& layout, const QPrinter& printer, int threads, BulkProgress& progress,
                     qint64 lineCount)
{
    const int pages = layout.pageCount();
    std::vector<QByteArray> parts(static_cast<size_t>(threads));
    const QPagedPaintDevice::PdfVersion version = printer.pdfVersion();
    const int resolution = printer.resolution();
    const QPageLayout pageLayout = printer.pageLayout();
    const QString creator = printer.creator(), docName = printer.docName();
    std::atomic<int> painted{0};
    std::atomic<bool> failed{false};
    std::vector<std::unique_ptr<QThread>> painters;
    for (int t = 0; t < threads; ++t) {
        const int from = int(qint64(pages) * t / threads), to = int(qint64(pages) * (t + 1) / threads);
        painters.emplace_back(QThread::create([&, t, from, to] {
            QBuffer buffer(&parts[size_t(t)]);
            buffer.open(QIODevice::WriteOnly);
            QPdfWriter writer(&buffer);
            writer.setPdfVersion(version);
            writer.setResolution(resolution);
            writer.setPageLayout(pageLayout);
            writer.setCreator(creator);
            writer.setTitle(docName);
            QPainter painter;
            if (!painter.begin(&writer)) {
                failed = true;
                return;
            }
            layout.paintPages(painter, writer, from, to, [&] { ++painted; });
            if (!painter.end())
                failed = true;
        }));
        painters.back()->start();
    }
    for (const auto& painter : painters)
        while (!painter->wait(QDeadlineTimer(50)))
            progress.advance(lineCount + lineCount * painted / pages);
    if (failed)
        return false;
    QSaveFile file(printer.outputFileName());
    return file.open(QIODevice::WriteOnly) && joinPdfParts(parts, file) == pages && file.commit();
}

} // namespace

int GridPrintLink::render(QPrinter& printer) const
{
    const PrintAllocation allocation;
    PrintTable table;
    if (m_view)
        table = m_view->printTable(printedColumns());
    if (!m_showFooters)
        table.footer.clear();
    if (!m_showGroupFooters)
        std::erase_if(table.lines,
                      [](const PrintTable::Line& l) { return l.kind == PrintTable::Line::Kind::GroupFooter; });

    PaperStyle style{bandFont,      reportTitleFont,
                     groupRowFont,  headerFont,
                     footerFont,    mainFont,
                     bandColor,     reportTitleColor,
                     groupRowColor, headerColor,
                     footerColor,   mainColor,
                     m_title,       effectivePrintTitle(),
                     m_showHeaders, m_view ? m_view->groupCount() : 0,
                     &m_drawing};
    const qint64 lineCount = qint64(table.lines.size()) + (table.footer.isEmpty() ? 0 : 1);
    BulkProgress progress(tr("Preparing the pages..."), 2 * lineCount);

    // A PDF file is written by threads, each painting a run of the pages, then joined; a
    // printer's pages come in order from one painter. Either way the pages are laid out first.
    const int most = pdfThreadsFor(printer);
    QPainter p;
    if (most <= 1 && !p.begin(&printer))
        return 0;
    PaperLayout layout(table, style, printer);
    layout.paperCells();
    layout.measureColumns(progress);
    layout.bandColumns();
    layout.wrapLines(progress);
    layout.paginate();
    const int pages = layout.pageCount();
    const int threads = std::min(most, m_pdfThreads > 0 ? pages : pages / kPagesPerThread);
    if (threads > 1 && paintPdfInParts(layout, printer, threads, progress, lineCount))
        return pages;
    // Parts that could not be painted or joined are painted again the usual way.
    if (!p.isActive() && !p.begin(&printer))
        return 0;
    qint64 painted = 0;
    layout.paintPages(p, printer, 0, pages, [&] { progress.advance(lineCount + lineCount * ++painted / pages); });
    p.end();
    return pages;
}

int GridPrintLink::pdfThreadsFor(const QPrinter& printer) const
{
    // Copies, page ranges, grey and the page order are the PDF printer's own work: such a
    // printout is painted by one painter.
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty()
        || printer.printRange() != QPrinter::AllPages || printer.copyCount() != 1
        || printer.colorMode() != QPrinter::Color || printer.pageOrder() != QPrinter::FirstPageFirst
        || printer.fullPage() || printer.paintingActive())
        return 1;
    // Data cells drawn by the screen's own code are drawn on one thread.
    if (m_drawing.draw && m_drawing.drawsColumn && m_view)
        for (const GridColumn* c : printedColumns())
            if (m_drawing.drawsColumn(*c))
                return 1;
    return m_pdfThreads > 0 ? m_pdfThreads : std::clamp(QThread::idealThreadCount(), 1, kMostPdfThreads);
}

bool GridPrintLink::exportToPdf(const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    preparePrinter(printer);
    return render(printer) > 0;
}

ComponentPrinter::ComponentPrinter(QObject* parent) : QObject(parent) {}

GridPrintLink* ComponentPrinter::addLink(GridView* view, const QString& reportTitle, const QString& name)
{
    auto* link = new GridPrintLink(this);
    link->setObjectName(name);
    link->setView(view);
    link->setReportTitle(reportTitle.isEmpty() && view ? view->reportTitle() : reportTitle);
    m_links << link;
    if (!m_current)
        m_current = link;
    return link;
}

void ComponentPrinter::setCurrentLink(GridPrintLink* link)
{
    m_current = link;
}

void ComponentPrinter::preview(QWidget* parent)
{
    if (!m_current)
        return;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPrintPreviewDialog dialog(&printer, parent);
    dialog.setWindowTitle(m_current->reportTitle().isEmpty() ? tr("Print Preview") : m_current->reportTitle());
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this,
            [this](QPrinter* pr) { m_lastPages = m_current ? m_current->render(*pr) : 0; });
    dialog.resize(900, 700);
    dialog.exec();
}

bool ComponentPrinter::print(QWidget* parent)
{
    if (!m_current)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPrintDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    return m_current->render(printer) > 0;
}

bool ComponentPrinter::pageSetup(QWidget* parent)
{
    if (!m_current)
        return false;
    QPrinter printer(QPrinter::HighResolution);
    m_current->preparePrinter(printer);
    QPageSetupDialog dialog(&printer, parent);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    const QPageLayout layout = printer.pageLayout();
    m_current->setOrientation(layout.orientation());
    m_current->setPageSize(layout.pageSize());
    m_current->setMargins(layout.margins(QPageLayout::Millimeter));
    return true;
}

} // namespace Platform
