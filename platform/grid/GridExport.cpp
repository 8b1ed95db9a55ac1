/*
 * Writes a grid's rows to a file as a workbook, as comma- or tab-separated text, or as an HTML
 * table; exportGrid picks the writer by format. Each writer takes its columns from exportColumns
 * and reads them once with readColumnsInBulk. It then walks the model's view order, writing one
 * line or sheet row per source row and advancing the progress window every 1024 rows, and ends
 * with the row from footerTexts. Text formats go through writeTextFile, which replaces the target
 * file only when every write succeeded. The workbook goes through SheetWriter, which streams rows
 * in order, opens a further sheet at the row limit and keeps the first error, after which it
 * writes nothing more.
 */
#include "platform/grid/GridExport.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBulk.h"
#include "platform/grid/GridFormat.h"

#include "platform/core/Cursor.h"

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <xlsxwriter.h>

#include <cmath>
#include <functional>

namespace Platform {

namespace {

// Grouping columns come first, then the shown columns in their shown order; every writer and
// footerTexts uses this order, so bulk column i, footer text i and sheet column i all belong to
// the same column.
std::vector<GridColumn*> exportColumns(const GridView& grid)
{
    std::vector<GridColumn*> cols = grid.model()->groupColumns();
    for (GridColumn* c : grid.model()->shownColumns())
        cols.push_back(c);
    return cols;
}

// The footer texts under the export columns; empty when the grid shows no totals.
QStringList footerTexts(const GridView& grid, const std::vector<GridColumn*>& cols)
{
    // Totals are a data grid's; a tree list has none.
    const auto* dataGrid = qobject_cast<const DataGrid*>(&grid);
    if (!dataGrid || !dataGrid->showFooter())
        return {};
    QStringList texts;
    bool any = false;
    for (const GridColumn* c : cols) {
        texts << grid.model()->footerText(c);
        // A footer whose texts are all empty is dropped, so callers test isEmpty to decide whether
        // a footer row is written at all.
        any = any || !texts.back().isEmpty();
    }
    return any ? texts : QStringList();
}

QString exportTitle(const GridView& grid, const GridExportOptions& options)
{
    // The title comes from the options when they give one; otherwise it is the grid's report
    // title.
    return options.title.isEmpty() ? grid.reportTitle() : options.title;
}

// True only for text that parses as a number in the C locale and carries no surrounding blanks:
// "12.50" and "-3" pass, while " 12", "1,234" and "" fail. The footer writers use this to keep a
// total as a number.
bool isPlainNumber(const QString& text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok && !text.isEmpty() && text == text.trimmed();
}

// A result with ok left false and the given reason as its error.
GridExportResult failed(const QString& reason)
{
    GridExportResult r;
    r.error = reason;
    return r;
}

// A text file is written whole or not at all, in UTF-8; `write` puts its lines on the stream.
GridExportResult writeTextFile(const QString& fileName, const std::function<void(QTextStream&)>& write)
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // export leaves any earlier file at that name as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    write(out);
    // Flushing first brings buffered write errors into the stream's status; when either the stream
    // or the commit fails, the file is discarded and its error string is returned.
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit())
        return failed(file.errorString());
    GridExportResult ok;
    ok.ok = true;
    return ok;
}

// Writes a caption line, one line per row in view order and, when shown, the footer line, each
// ended by CR LF.
void putDelimited(const GridView& grid, QChar separator, QTextStream& out)
{
    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    QString line;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i)
            line += separator;
        // Captions always get the formula guard, since they are text whatever the column holds.
        line += quoteDelimitedText(cols[i]->caption(), separator);
    }
    out << line << "\r\n";
    const auto& order = model.viewOrder();
    BulkProgress progress(QStringLiteral("Exporting the data..."), qint64(order.size()));
    const auto bulk = readColumnsInBulk(model, cols);
    // One flag per column. Values of number and date columns are quoted without the guard, so "-5"
    // in a number column stays -5 rather than becoming '-5.
    std::vector<char> textual(cols.size());
    for (size_t i = 0; i < cols.size(); ++i)
        textual[i] = !isNumericKind(bulk[i].kind) && !isTemporalKind(bulk[i].kind);
    qint64 done = 0;
    for (int r : order) {
        line.clear();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i)
                line += separator;
            const QString text = bulk[i].text(r);
            line += textual[i] ? quoteDelimitedText(text, separator) : quoteDelimited(text, separator);
        }
        out << line << "\r\n";
        if ((++done & 1023) == 0)
            progress.advance(done);
    }
    const QStringList footer = footerTexts(grid, cols);
    if (!footer.isEmpty()) {
        line.clear();
        for (int i = 0; i < footer.size(); ++i) {
            if (i)
                line += separator;
            // A footer total that is a plain number, for example "-12.5", is left unguarded; any
            // other footer text, such as "=Total", gets the guard like a text cell.
            line += isPlainNumber(footer[i]) ? quoteDelimited(footer[i], separator)
                                             : quoteDelimitedText(footer[i], separator);
        }
        out << line << "\r\n";
    }
}

// Writes a full HTML page: a head with the escaped title and a fixed style, a header row of
// captions, one table row per data row and, when shown, the totals in a tfoot. Cells follow their
// column's alignment.
void putHtml(const GridView& grid, const GridExportOptions& options, QTextStream& out)
{
    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    auto cell = [](const QString& text) {
        QString escaped = text.toHtmlEscaped();
        // CR LF is replaced before lone LF and CR, so a Windows line break becomes one <br> and
        // not two. An empty cell becomes &nbsp;.
        escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        escaped.replace(u'\n', QStringLiteral("<br>"));
        escaped.replace(u'\r', QStringLiteral("<br>"));
        return escaped.isEmpty() ? QStringLiteral("&nbsp;") : escaped;
    };
    std::vector<QString> aligns;
    for (const GridColumn* c : cols) {
        // Right alignment wins over centering; any other alignment gives a plain cell. The footer
        // reuses these cells, which is safe because footerTexts yields one text per export column.
        if (c->alignment() & Qt::AlignRight)
            aligns.push_back(QStringLiteral("<td align=\"right\">"));
        else if (c->alignment() & Qt::AlignHCenter)
            aligns.push_back(QStringLiteral("<td align=\"center\">"));
        else
            aligns.push_back(QStringLiteral("<td>"));
    }
    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>"
        << exportTitle(grid, options).toHtmlEscaped()
        << "</title>\r\n<style>table{border-collapse:collapse;font-family:Arial,sans-serif;font-size:9pt}"
           "th,td{border:1px solid #999;padding:2px 4px;white-space:pre-wrap}th{background:#ddd}"
           "tfoot td{background:#eee}</style>\r\n</head>\r\n<body>\r\n<table>\r\n<thead><tr>";
    for (const GridColumn* c : cols)
        out << "<th>" << cell(c->caption()) << "</th>";
    out << "</tr></thead>\r\n<tbody>\r\n";
    const auto& order = model.viewOrder();
    BulkProgress progress(QStringLiteral("Exporting the data..."), qint64(order.size()));
    const auto bulk = readColumnsInBulk(model, cols);
    qint64 done = 0;
    for (int r : order) {
        out << "<tr>";
        for (size_t i = 0; i < cols.size(); ++i)
            out << aligns[i] << cell(bulk[i].text(r)) << "</td>";
        out << "</tr>\r\n";
        if ((++done & 1023) == 0)
            progress.advance(done);
    }
    out << "</tbody>\r\n";
    const QStringList footer = footerTexts(grid, cols);
    if (!footer.isEmpty()) {
        out << "<tfoot><tr>";
        for (int i = 0; i < footer.size(); ++i)
            out << aligns[size_t(i)] << cell(footer[i]) << "</td>";
        out << "</tr></tfoot>\r\n";
    }
    out << "</table>\r\n</body>\r\n</html>\r\n";
}

// An Excel number format for a display mask the grid understands; literal text of
// the mask is quoted the way Excel wants it.
QString excelNumberFormat(const QString& mask)
{
    if (mask.isEmpty())
        return {};
    QString out;
    QChar quote;
    QString literal;
    auto flush = [&] {
        if (!literal.isEmpty()) {
            QString l = literal;
            l.replace(u'"', QStringLiteral("\\\""));
            out += u'"' + l + u'"';
            literal.clear();
        }
    };
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                literal += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else if (QStringLiteral("0#.,;%").contains(c)) {
            flush();
            out += c;
        } else {
            literal += c;
        }
    }
    flush();
    return out;
}

QString excelDateFormat(FieldKind kind, const QString& mask)
{
    // The grid writes minutes as "nn"; the sheet format writes them as "mm" and only reads "AM/PM"
    // in capitals. For example, h:nn am/pm becomes h:mm AM/PM.
    if (!mask.isEmpty()) {
        QString m = mask;
        m.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
        m.replace(QLatin1String("am/pm"), QLatin1String("AM/PM"), Qt::CaseInsensitive);
        return m;
    }
    // Without a mask, each kind gets a default sheet format; times and date-times include seconds.
    switch (kind) {
    case FieldKind::Time:
        return QStringLiteral("h:mm:ss AM/PM");
    case FieldKind::DateTime:
        return QStringLiteral("m/d/yyyy h:mm:ss AM/PM");
    default:
        return QStringLiteral("m/d/yyyy");
    }
}

// The sheet's serial of a date or time; false when it has none that reads back as the
// same date in every spreadsheet program (before 1 March 1900, after 9999).
bool sheetSerial(const QVariant& value, FieldKind kind, double& serial)
{
    bool ok = false;
    const double n = numberOf(value, kind, &ok);
    if (!ok)
        return false;
    // A serial counts days from 30 December 1899, so 1 March 1900 is serial 61 and 06:00 on that
    // day is 61.25.
    static const qint64 epoch = QDate(1899, 12, 30).toJulianDay();
    static const qint64 firstSafe = QDate(1900, 3, 1).toJulianDay();
    static const qint64 last = QDate(9999, 12, 31).toJulianDay();
    qint64 day = 0;
    double fraction = 0;
    switch (kind) {
    // A time is taken as milliseconds since midnight, which gives the fraction of a day. It has no
    // date, so the range check below is not applied; 43200000 ms gives 0.5.
    case FieldKind::Time:
        serial = n / 86400000.0;
        return true;
    // A date's number is compared with Julian day numbers, so it is used as a Julian day here.
    case FieldKind::Date:
        day = qint64(n);
        break;
    case FieldKind::DateTime: {
        // A date-time's number is taken as milliseconds since the Unix epoch. It is split into the
        // local date's Julian day and the fraction of the day past midnight.
        const QDateTime dt = QDateTime::fromMSecsSinceEpoch(qint64(n));
        day = dt.date().toJulianDay();
        fraction = dt.time().msecsSinceStartOfDay() / 86400000.0;
        break;
    }
    default:
        return false;
    }
    if (day < firstSafe || day > last)
        return false;
    serial = double(day - epoch) + fraction;
    return true;
}

// Writes one workbook in constant-memory mode, so rows must arrive in increasing order. It keeps
// references to the column and bulk vectors, which the caller must keep alive while the writer
// exists. The row limit is raised to at least 2 so that each sheet holds its header plus at least
// one data row.
class SheetWriter {
public:
    SheetWriter(const QString& fileName, const std::vector<GridColumn*>& cols, const std::vector<BulkColumn>& bulk,
                int rowLimit)
        : m_cols(cols), m_bulk(bulk), m_rowLimit(std::max(2, rowLimit))
    {
        const QByteArray path = QFile::encodeName(fileName);
        // Rows go to the file as they are written (in order, as here): no sheet of every
        // cell in memory, and text inline instead of a shared table of every string.
        lxw_workbook_options options{};
        options.constant_memory = LXW_TRUE;
        m_wb = workbook_new_opt(path.constData(), &options);
        if (!m_wb) {
            m_error = QStringLiteral("cannot create the workbook");
            return;
        }
        m_header = workbook_add_format(m_wb);
        format_set_bold(m_header);
        format_set_bg_color(m_header, 0xDDDDDD);
        format_set_border(m_header, LXW_BORDER_THIN);
        m_footer = workbook_add_format(m_wb);
        format_set_bold(m_footer);
        m_wrap = workbook_add_format(m_wb);
        format_set_text_wrap(m_wrap);
        m_formats.assign(cols.size(), nullptr);
        m_formatTexts.resize(cols.size());
        // Number and date columns get a cell format from their mask; text columns, and columns
        // whose mask yields no format, keep the null format, which leaves the sheet's default. The
        // UTF-8 bytes of each format are kept in m_formatTexts for the writer's lifetime.
        for (size_t i = 0; i < cols.size(); ++i) {
            const FieldKind kind = bulk[i].kind;
            QString f;
            if (isTemporalKind(kind))
                f = excelDateFormat(kind, bulk[i].mask);
            else if (isNumericKind(kind))
                f = excelNumberFormat(bulk[i].mask);
            if (f.isEmpty())
                continue;
            m_formatTexts[i] = f.toUtf8();
            m_formats[i] = workbook_add_format(m_wb);
            format_set_num_format(m_formats[i], m_formatTexts[i].constData());
            // Numbers are right-aligned in a sheet by default, so a left-aligned grid column asks
            // for left alignment explicitly.
            if (cols[i]->alignment() & Qt::AlignLeft)
                format_set_align(m_formats[i], LXW_ALIGN_LEFT);
        }
        newSheet();
    }

    ~SheetWriter()
    {
        if (m_wb)
            workbook_close(m_wb); // only after a failure: close() clears m_wb
    }

    bool failed() const { return !m_error.isEmpty(); }
    const QString& error() const { return m_error; }
    int cutTexts() const { return m_cut; }
    int sheets() const { return m_sheetCount; }

    // The value is looked up by source row, not by position in the view. Null values, and columns
    // without bulk values, leave the cell empty.
    void writeRow(int sourceRow)
    {
        if (failed())
            return;
        nextRow();
        for (size_t i = 0; i < m_cols.size() && !failed(); ++i) {
            const BulkColumn& b = m_bulk[i];
            if (b.values.empty())
                continue;
            const QVariant& v = b.values[size_t(sourceRow)];
            if (v.isNull() || !v.isValid())
                continue;
            const lxw_col_t col = lxw_col_t(i);
            if (isNumericKind(b.kind)) {
                bool ok = false;
                const double n = numberOf(v, b.kind, &ok);
                // A number that cannot be converted, or that is infinite or NaN, falls through and
                // is written as its shown text.
                if (ok && std::isfinite(n)) {
                    check(worksheet_write_number(m_ws, m_row, col, n, m_formats[i]), col);
                    continue;
                }
            } else if (isTemporalKind(b.kind)) {
                double serial = 0;
                // A date outside the range that sheetSerial accepts falls through and is written
                // as its shown text. Text that contains a line break gets the wrapping format.
                if (sheetSerial(v, b.kind, serial)) {
                    check(worksheet_write_number(m_ws, m_row, col, serial, m_formats[i]), col);
                    continue;
                }
            }
            const QString text = b.text(sourceRow);
            writeText(col, text, text.contains(u'\n') ? m_wrap : nullptr);
        }
    }

    void writeFooter(const QStringList& footer)
    {
        if (failed() || footer.isEmpty())
            return;
        nextRow();
        for (int i = 0; i < footer.size() && !failed(); ++i) {
            if (footer[i].isEmpty())
                continue;
            // A footer total becomes a number only when it is a plain number and its column is
            // numeric; "12.5" under a date column stays text. Footer text i belongs to column i.
            if (isPlainNumber(footer[i]) && isNumericKind(m_bulk[size_t(i)].kind))
                check(worksheet_write_number(m_ws, m_row, lxw_col_t(i), footer[i].toDouble(), m_footer), lxw_col_t(i));
            else
                writeText(lxw_col_t(i), footer[i], m_footer);
        }
    }

    // m_wb is cleared before closing, so the destructor never closes the workbook a second time.
    // An error recorded earlier takes precedence over an error from the close itself. When the
    // workbook was never created, close returns false and the constructor's error remains.
    bool close()
    {
        lxw_workbook* wb = m_wb;
        m_wb = nullptr;
        if (!wb)
            return false;
        const lxw_error result = workbook_close(wb);
        if (result != LXW_NO_ERROR && m_error.isEmpty())
            m_error = QString::fromUtf8(lxw_strerror(result));
        return m_error.isEmpty();
    }

private:
    // Sheets are named Sheet1, Sheet2 and so on, each with the bold caption row at row 0, frozen
    // in place.
    void newSheet()
    {
        ++m_sheetCount;
        const QByteArray name = QStringLiteral("Sheet%1").arg(m_sheetCount).toUtf8();
        m_ws = workbook_add_worksheet(m_wb, name.constData());
        if (!m_ws) {
            m_error = QStringLiteral("cannot add the sheet %1").arg(QString::fromUtf8(name));
            return;
        }
        m_row = 0;
        for (size_t i = 0; i < m_cols.size() && !failed(); ++i) {
            writeText(lxw_col_t(i), m_cols[i]->caption(), m_header);
            // Grid widths are divided by 7 to give the sheet's character widths, with a minimum of
            // 6; a width of 80 gives about 11.4.
            check(worksheet_set_column(m_ws, lxw_col_t(i), lxw_col_t(i), std::max(6.0, m_cols[i]->width() / 7.0),
                                       nullptr),
                  lxw_col_t(i));
        }
        worksheet_freeze_panes(m_ws, 1, 0);
    }

    // The next row, on a further sheet under the same header when this one is full.
    void nextRow()
    {
        // m_row is the last row written. With a limit of 3, the header is row 0 and data fill rows
        // 1 and 2; the next data row starts a new sheet and lands on its row 1. Each sheet
        // therefore holds limit − 1 data rows.
        if (int(m_row) + 1 >= m_rowLimit) {
            newSheet();
            if (failed())
                return;
        }
        ++m_row;
    }

    void writeText(lxw_col_t col, const QString& text, lxw_format* format)
    {
        // Empty text writes no cell at all.
        if (text.isEmpty())
            return;
        QString value = text;
        value.remove(QChar(0)); // a C string ends there, and XML cannot hold it
        if (value.size() > sheetCellTextLimit) {
            // The cut text plus cutMark fills the cell's limit exactly. When the last kept unit is
            // a high surrogate, one less unit is kept so that a surrogate pair is never split.
            int keep = sheetCellTextLimit - int(cutMark().size());
            if (value[keep - 1].isHighSurrogate())
                --keep;
            value = value.left(keep) + cutMark();
            ++m_cut;
        }
        QString escaped = escapeSheetText(value);
        // The escapes count against the cell's length too.
        while (escaped.size() > sheetCellTextLimit && value.size() > int(cutMark().size())) {
            // Each escape lengthens the text by seven characters, so the text is shortened by the
            // overrun and escaped again until the escaped form fits.
            const int over = int(escaped.size()) - sheetCellTextLimit;
            value = value.left(std::max(0, int(value.size() - cutMark().size()) - over)) + cutMark();
            escaped = escapeSheetText(value);
        }
        const QByteArray bytes = escaped.toUtf8();
        check(worksheet_write_string(m_ws, m_row, col, bytes.constData(), format), col);
    }

    // Only the first error is kept. Its message gives the sheet, and the row and column counted
    // from 1.
    void check(lxw_error result, lxw_col_t col)
    {
        if (result == LXW_NO_ERROR || failed())
            return;
        m_error = QStringLiteral("sheet %1, row %2, column %3: %4")
                      .arg(m_sheetCount)
                      .arg(m_row + 1)
                      .arg(col + 1)
                      .arg(QString::fromUtf8(lxw_strerror(result)));
    }

    const std::vector<GridColumn*>& m_cols;
    const std::vector<BulkColumn>& m_bulk;
    int m_rowLimit;
    lxw_workbook* m_wb = nullptr;
    lxw_worksheet* m_ws = nullptr;
    lxw_format* m_header = nullptr;
    lxw_format* m_footer = nullptr;
    lxw_format* m_wrap = nullptr;
    std::vector<lxw_format*> m_formats;
    std::vector<QByteArray> m_formatTexts;
    lxw_row_t m_row = 0;
    int m_sheetCount = 0;
    int m_cut = 0;
    QString m_error;
};

GridExportResult writeXlsx(const GridView& grid, const QString& fileName, const GridExportOptions& options)
{
    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    const auto& order = model.viewOrder();
    BulkProgress progress(QStringLiteral("Exporting the data..."), qint64(order.size()));
    const auto bulk = readColumnsInBulk(model, cols);
    // The rows are read in bulk before the writer opens the file. The loop stops at the first
    // write error.
    SheetWriter writer(fileName, cols, bulk, options.sheetRowLimit);
    qint64 done = 0;
    for (int r : order) {
        if (writer.failed())
            break;
        writer.writeRow(r);
        if ((++done & 1023) == 0)
            progress.advance(done);
    }
    writer.writeFooter(footerTexts(grid, cols));
    if (!writer.close()) {
        // A failed workbook is removed, so no partial file is left under the name.
        QFile::remove(fileName);
        return failed(writer.error());
    }
    GridExportResult result;
    result.ok = true;
    if (writer.cutTexts() > 0)
        result.warnings << QStringLiteral("%1 text(s) longer than a spreadsheet cell holds (%2 characters) were cut; "
                                          "each cut text ends with \"%3\".")
                               .arg(writer.cutTexts())
                               .arg(sheetCellTextLimit)
                               .arg(cutMark().trimmed());
    // The warnings report how many texts were cut and how many sheets the rows needed; the file
    // itself was written.
    if (writer.sheets() > 1)
        result.warnings
            << QStringLiteral("The rows did not fit on one sheet; they continue on %1 sheets.").arg(writer.sheets());
    return result;
}

} // namespace

QString cutMark()
{
    return QStringLiteral(" [...cut]");
}

bool looksLikeFormula(const QString& text)
{
    // Only the first character is tested, so "-5" counts as a formula. This is why number and date
    // columns are quoted without the guard.
    if (text.isEmpty())
        return false;
    const QChar c = text.front();
    return c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r';
}

QString quoteDelimited(const QString& value, QChar separator)
{
    // A value is quoted only when it holds the separator, a double quote, CR or LF; inner quotes
    // are doubled, so a"b,c becomes "a""b,c".
    const bool needs =
        value.contains(separator) || value.contains(u'"') || value.contains(u'\n') || value.contains(u'\r');
    if (!needs)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString quoteDelimitedText(const QString& value, QChar separator)
{
    if (!looksLikeFormula(value))
        return quoteDelimited(value, separator);
    // Guarded text is always quoted, with the apostrophe just inside the opening quote: =SUM(A1)
    // becomes "'=SUM(A1)".
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return QStringLiteral("\"'") + quoted + u'"';
}

QString escapeSheetText(const QString& text)
{
    // Most cells hold no underscore at all: a plain character search settles them.
    if (!text.contains(u'_') || !text.contains(QLatin1String("_x"), Qt::CaseInsensitive))
        return text;
    // The workbook format reads _xHHHH_ as an escaped character. Escaping the leading underscore
    // as _x005F_ makes "_x0041_" read back as written instead of as "A".
    static const QRegularExpression escape(QStringLiteral("_(x[0-9A-Fa-f]{4}_)"));
    QString out = text;
    out.replace(escape, QStringLiteral("_x005F_\\1"));
    return out;
}

GridExportResult exportGrid(const GridView& grid, const QString& fileName, GridExportFormat format,
                            const GridExportOptions& options)
{
    // The wait cursor is shown for the whole export, whichever format is chosen.
    WaitCursor wait;
    switch (format) {
    case GridExportFormat::Xlsx:
        return writeXlsx(grid, fileName, options);
    case GridExportFormat::Csv:
        return writeTextFile(fileName, [&](QTextStream& out) { putDelimited(grid, u',', out); });
    case GridExportFormat::Tab:
        return writeTextFile(fileName, [&](QTextStream& out) { putDelimited(grid, u'\t', out); });
    case GridExportFormat::Html:
        return writeTextFile(fileName, [&](QTextStream& out) { putHtml(grid, options, out); });
    }
    // Reached only for a value outside the enum's named formats.
    return failed(QStringLiteral("unknown format"));
}

} // namespace Platform
