/*
 * Turns a report and its fetched rows into painted pages. RenderReport first fixes a Layout (the
 * shown columns, their left edges and widths, the group and total field indexes), then flattens
 * the rows into a list of Line entries (group headers, rows, group totals and a report total) and
 * cuts that list into pages of an equal number of lines. Each page repeats the title, the date,
 * the captions and a "Page n of m" foot. Groups are found only by comparing neighbouring rows, so
 * the rows must already be in group order, as SortReportRows leaves them. ShownColumns decides
 * which columns appear, and PrepareReportPrinter sets the page the layout is measured on.
 */
#include "platform/reports/ReportRender.h"

#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPrinter>

#include <cmath>

namespace Platform::Reports {

namespace {

// One printed line. Every kind takes one rowHeight, which is what lets pages be cut by a count of
// lines.
struct Line {
    enum Kind { Row, GroupHeader, GroupTotal, ReportTotal } kind = Row;
    int row = -1;      // Row: the row; GroupHeader/GroupTotal: the group's first row
    int groupEnd = -1; // GroupTotal: one past the group's last row
};

// fieldOf, x and w run parallel to columns, one entry per shown column.
struct Layout {
    std::vector<ReportColumn> columns;
    std::vector<int> fieldOf; // index in the result per shown column
    std::vector<double> x;    // left of each column
    std::vector<double> w;    // width of each column
    int groupIndex = -1;
    std::vector<int> totalIndexes; // result indexes summed
};

bool sameGroup(const ReportRows& rows, int group, int a, int b)
{
    // Groups compare printed text, not raw values, so values that print alike form one group:
    // 2.001 and 2.004 both print "2.00".
    return ReportValueText(rows.rows[a].value(group)) == ReportValueText(rows.rows[b].value(group));
}

// Sums rows from up to but not including to. Invalid, null or non-numeric values are skipped, and
// numeric text such as "12" counts. When nothing counts the cell stays empty rather than showing
// 0; otherwise 3 and 4.5 print as "7.50".
QString totalText(const ReportRows& rows, int field, int from, int to)
{
    double sum = 0;
    bool any = false;
    for (int r = from; r < to; ++r) {
        const QVariant v = rows.rows[r].value(field);
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (v.isValid() && !v.isNull() && ok) {
            sum += d;
            any = true;
        }
    }
    return any ? ReportValueText(QVariant(sum)) : QString();
}

} // namespace

// Keeps the report's order and skips its columns that the result lacks. The fallback to every
// result column applies only when the report names none, so a report whose columns all fail to
// match shows no columns.
std::vector<ReportColumn> ShownColumns(const ReportDefinition& report, const ReportRows& rows)
{
    std::vector<ReportColumn> shown;
    for (const ReportColumn& c : report.columns)
        if (rows.columns.contains(c.field))
            shown.push_back(c);
    if (report.columns.empty())
        for (const QString& f : rows.columns)
            shown.push_back(DefaultReportColumn(f));
    return shown;
}

void PrepareReportPrinter(QPrinter& printer, const ReportDefinition& report)
{
    // 15 mm on every side.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::Letter),
                                      report.landscape ? QPageLayout::Landscape : QPageLayout::Portrait,
                                      QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter));
}

int RenderReport(QPrinter& printer, const ReportDefinition& report, const ReportRows& rows, const QDate& printed)
{
    QPainter painter;
    // A printer that cannot be painted on gives 0 pages and paints nothing.
    if (!painter.begin(&printer))
        return 0;
    // The paintable area in device pixels, moved so that its top-left is (0,0), where the
    // painter's coordinates start on the printer.
    const QRectF page = printer.pageLayout()
                            .paintRectPixels(printer.resolution())
                            .translated(-printer.pageLayout().paintRectPixels(printer.resolution()).topLeft());

    QFont bodyFont(QStringLiteral("Sans Serif"), 9);
    QFont headFont = bodyFont;
    headFont.setBold(true);
    QFont titleFont(QStringLiteral("Sans Serif"), 14, QFont::Bold);
    const QFontMetricsF body(bodyFont, &printer);
    const QFontMetricsF head(headFont, &printer);
    const QFontMetricsF titleMetrics(titleFont, &printer);
    // Rows are 1.35 font heights tall, and one average character is the gap shared between
    // neighbouring columns.
    const double rowHeight = body.height() * 1.35;
    const double gap = body.averageCharWidth();

    Layout layout;
    layout.columns = ShownColumns(report, rows);
    double total = 0;
    for (const ReportColumn& c : layout.columns) {
        layout.fieldOf.push_back(int(rows.columns.indexOf(c.field)));
        // Characters times the average character width, plus one gap; a width of 12 at 50 pixels a
        // character gives 650. A width below 1 counts as 1.
        const double width = std::max<double>(c.width, 1) * body.averageCharWidth() + gap;
        layout.w.push_back(width);
        total += width;
    }
    // Columns wider than the page share it in their proportions.
    if (total > page.width())
        for (double& width : layout.w)
            width *= page.width() / total;
    // After any scaling the columns sit side by side from the left edge: widths 1800 and 1200 on a
    // 2000-wide page scale by 2/3 to 1200 and 800.
    double x = page.left();
    for (double width : layout.w) {
        layout.x.push_back(x);
        x += width;
    }
    // -1 when there is no group field or the result lacks it; no group headers or group totals are
    // then made.
    layout.groupIndex = int(rows.columns.indexOf(report.groupField));
    // Total fields the result lacks are ignored. A total field that is not a shown column still
    // turns total lines on, but prints no figure, because figures go only into shown columns.
    for (const QString& f : report.totalFields) {
        const int i = int(rows.columns.indexOf(f));
        if (i >= 0)
            layout.totalIndexes.push_back(i);
    }
    const bool totals = !layout.totalIndexes.empty();

    // The lines in order.
    std::vector<Line> lines;
    const int n = int(rows.rows.size());
    // With groups A, A, B and totals, the lines are: header A, row 0, row 1, total A (0 to 2),
    // header B, row 2, total B (2 to 3), then the report total (0 to 3).
    for (int r = 0; r < n; ++r) {
        const bool groupStarts = layout.groupIndex >= 0 && (r == 0 || !sameGroup(rows, layout.groupIndex, r - 1, r));
        if (groupStarts)
            lines.push_back({Line::GroupHeader, r, -1});
        lines.push_back({Line::Row, r, -1});
        const bool groupEnds = layout.groupIndex >= 0 && (r == n - 1 || !sameGroup(rows, layout.groupIndex, r, r + 1));
        if (groupEnds && totals) {
            // The group's first row is found by walking back while the printed group value still
            // matches.
            int first = r;
            while (first > 0 && sameGroup(rows, layout.groupIndex, first - 1, r))
                --first;
            lines.push_back({Line::GroupTotal, first, r + 1});
        }
    }
    // A report total is added only when there are totals and rows; without a group it is the only
    // total line.
    if (totals && n > 0)
        lines.push_back({Line::ReportTotal, 0, n});

    // Pages: the header takes the title, a rule, the captions and a rule; the foot one line.
    const double headerHeight = titleMetrics.height() * 1.4 + head.height() * 1.6;
    // The foot takes two body lines of room.
    const double footHeight = body.height() * 2;
    // How many lines fit between header and foot, never fewer than one: a page 3000 tall with a
    // 300 header, a 100 foot and 100 rows holds 26.
    const int perPage = std::max(1, int((page.height() - headerHeight - footHeight) / rowHeight));
    // Rounds up, and never gives fewer than one, so an empty result still prints one page with its
    // title, captions and foot.
    const int pages = std::max(1, int((lines.size() + perPage - 1) / perPage));
    const QString date = printed.toString(QStringLiteral("MM/dd/yyyy"));

    // Draws one cell inset by half a gap on each side, elided to the cell's width, in the column's
    // alignment centred vertically; captions and totals use it too.
    auto cell = [&](int column, double y, const QString& text, const QFont& font, const QFontMetricsF& fm) {
        painter.setFont(font);
        const QRectF r(layout.x[column] + gap / 2, y, layout.w[column] - gap, rowHeight);
        painter.drawText(r, int(layout.columns[column].alignment | Qt::AlignVCenter),
                         fm.elidedText(text, Qt::ElideRight, r.width()));
    };

    for (int p = 0; p < pages; ++p) {
        if (p > 0)
            printer.newPage();
        double y = page.top();
        painter.setFont(titleFont);
        const QRectF titleRect(page.left(), y, page.width(), titleMetrics.height());
        // The title is elided to three quarters of the width, so the date drawn at the right in
        // the same rectangle keeps its room.
        painter.drawText(titleRect, Qt::AlignLeft | Qt::AlignVCenter,
                         titleMetrics.elidedText(report.title, Qt::ElideRight, page.width() * 0.75));
        painter.setFont(bodyFont);
        painter.drawText(titleRect, Qt::AlignRight | Qt::AlignVCenter, date);
        y += titleMetrics.height() * 1.4;
        painter.drawLine(QPointF(page.left(), y - titleMetrics.height() * 0.2),
                         QPointF(page.right(), y - titleMetrics.height() * 0.2));
        for (size_t c = 0; c < layout.columns.size(); ++c) {
            const ReportColumn& col = layout.columns[c];
            // An empty caption prints the field's name.
            cell(int(c), y, col.caption.isEmpty() ? col.field : col.caption, headFont, head);
        }
        y += head.height() * 1.6;
        painter.drawLine(QPointF(page.left(), y - head.height() * 0.2), QPointF(page.right(), y - head.height() * 0.2));

        // Page p shows lines p*perPage up to perPage more, fewer on the last page.
        const int from = p * perPage;
        const int to = std::min<int>(int(lines.size()), from + perPage);
        for (int i = from; i < to; ++i) {
            const Line& line = lines[i];
            switch (line.kind) {
            case Line::Row:
                for (size_t c = 0; c < layout.columns.size(); ++c)
                    cell(int(c), y, ReportValueText(rows.rows[line.row].value(layout.fieldOf[c])), bodyFont, body);
                break;
            case Line::GroupHeader: {
                painter.setFont(headFont);
                // The first of the report's own columns for the group field that has a caption
                // names the group; otherwise the field's name does.
                const QString caption = [&] {
                    for (const ReportColumn& c : report.columns)
                        if (c.field == report.groupField && !c.caption.isEmpty())
                            return c.caption;
                    return report.groupField;
                }();
                const QString text =
                    caption + QStringLiteral(": ") + ReportValueText(rows.rows[line.row].value(layout.groupIndex));
                painter.drawText(QRectF(page.left(), y, page.width(), rowHeight), Qt::AlignLeft | Qt::AlignVCenter,
                                 head.elidedText(text, Qt::ElideRight, page.width()));
                break;
            }
            case Line::GroupTotal:
            case Line::ReportTotal: {
                // For the report total groupEnd is the row count, so every row is summed.
                const int to2 = line.groupEnd;
                // The label takes the room left of the first total.
                double labelRight = page.right();
                // labelRight ends at the left edge of the leftmost shown total column; with no
                // total column shown, the label may span the page.
                for (size_t c = 0; c < layout.columns.size(); ++c) {
                    const int field = layout.fieldOf[c];
                    if (std::find(layout.totalIndexes.begin(), layout.totalIndexes.end(), field)
                        == layout.totalIndexes.end())
                        continue;
                    labelRight = std::min(labelRight, layout.x[c]);
                    cell(int(c), y, totalText(rows, field, line.row, to2), headFont, head);
                }
                painter.setFont(headFont);
                // A total in the first column leaves the label no room, so it is elided away
                // rather than given a negative width.
                const QRectF label(page.left() + gap / 2, y, std::max(0.0, labelRight - page.left() - gap), rowHeight);
                painter.drawText(label, Qt::AlignLeft | Qt::AlignVCenter,
                                 head.elidedText(line.kind == Line::ReportTotal ? QStringLiteral("Report Total")
                                                                                : QStringLiteral("Total"),
                                                 Qt::ElideRight, label.width()));
                // A rule just below the top of the total line sets it off from the rows above.
                painter.drawLine(QPointF(page.left(), y + 1), QPointF(page.right(), y + 1));
                break;
            }
            }
            y += rowHeight;
        }
        painter.setFont(bodyFont);
        // The foot sits on the page's last body-height strip, whatever the number of lines above
        // it.
        painter.drawText(QRectF(page.left(), page.bottom() - body.height(), page.width(), body.height()),
                         Qt::AlignCenter, QStringLiteral("Page %1 of %2").arg(p + 1).arg(pages));
    }
    painter.end();
    return pages;
}

} // namespace Platform::Reports
