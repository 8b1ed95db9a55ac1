#include "GridExport.h"

#include "DataGrid.h"
#include "GridFormat.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringConverter>
#include <QTextStream>

#include <xlsxwriter.h>

namespace Platform {

namespace {

std::vector<GridColumn*> exportColumns(const DataGrid& grid)
{
    std::vector<GridColumn*> cols = grid.groupColumns();
    for (GridColumn* c : grid.model()->shownColumns())
        cols.push_back(c);
    return cols;
}

// The text of a cell without going through the grid's row cache, so an export of
// every row does not push out the rows on screen.
QString cellText(const GridModel& model, int row, const GridColumn* c)
{
    const GridRowSource* src = model.source();
    if (!src || c->field() < 0)
        return {};
    if (c->displayFormat().isEmpty())
        return src->displayText(row, c->field());
    return formatValue(src->value(row, c->field()), src->fieldKind(c->field()), c->displayFormat());
}

// Every row's text of each export column, read a column at a time (one pass over
// the store per field instead of one read per cell).
std::vector<std::vector<QString>> columnTexts(const GridModel& model, const std::vector<GridColumn*>& cols)
{
    std::vector<std::vector<QString>> texts(cols.size());
    const GridRowSource* src = model.source();
    if (!src)
        return texts;
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridColumn* c = cols[i];
        if (c->field() < 0) {
            texts[i].assign(size_t(src->rowCount()), QString());
        } else if (c->displayFormat().isEmpty()) {
            src->fetchDisplayTexts(c->field(), texts[i]);
        } else {
            const int n = src->rowCount();
            texts[i].resize(size_t(n));
            for (int r = 0; r < n; ++r)
                texts[i][size_t(r)] = cellText(model, r, c);
        }
    }
    return texts;
}

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

} // namespace

QString quoteDelimited(const QString& value, QChar separator)
{
    const bool needs = value.contains(separator) || value.contains(u'"') || value.contains(u'\n')
                       || value.contains(u'\r');
    if (!needs)
        return value;
    QString quoted = value;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

bool exportGridToDelimitedText(const DataGrid& grid, const QString& fileName, QChar separator, QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    QString line;
    for (size_t i = 0; i < cols.size(); ++i) {
        if (i)
            line += separator;
        line += quoteDelimited(cols[i]->caption(), separator);
    }
    out << line << "\r\n";
    const auto texts = columnTexts(model, cols);
    for (int r : model.viewOrder()) {
        line.clear();
        for (size_t i = 0; i < cols.size(); ++i) {
            if (i)
                line += separator;
            line += quoteDelimited(texts[i][size_t(r)], separator);
        }
        out << line << "\r\n";
    }
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

bool exportGridToHtmlFile(const DataGrid& grid, const QString& fileName, QString* error)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, file.errorString());
        return false;
    }
    QTextStream out(&file);
    out.setEncoding(QStringConverter::Utf8);
    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    auto cell = [](const QString& text) {
        QString escaped = text.toHtmlEscaped();
        escaped.replace(QStringLiteral("\r\n"), QStringLiteral("<br>"));
        escaped.replace(u'\n', QStringLiteral("<br>"));
        return escaped.isEmpty() ? QStringLiteral("&nbsp;") : escaped;
    };
    auto align = [](const GridColumn* c) {
        if (c->alignment() & Qt::AlignRight)
            return QStringLiteral(" align=\"right\"");
        if (c->alignment() & Qt::AlignHCenter)
            return QStringLiteral(" align=\"center\"");
        return QString();
    };
    const QString title = grid.objectName().toHtmlEscaped();
    out << "<!DOCTYPE html>\r\n<html>\r\n<head>\r\n<meta charset=\"utf-8\">\r\n<title>" << title
        << "</title>\r\n<style>table{border-collapse:collapse;font-family:Arial,sans-serif;font-size:9pt}"
           "th,td{border:1px solid #999;padding:2px 4px}th{background:#ddd}tfoot td{background:#eee}</style>\r\n"
           "</head>\r\n<body>\r\n<table>\r\n<thead><tr>";
    for (const GridColumn* c : cols)
        out << "<th>" << cell(c->caption()) << "</th>";
    out << "</tr></thead>\r\n<tbody>\r\n";
    const auto texts = columnTexts(model, cols);
    for (int r : model.viewOrder()) {
        out << "<tr>";
        for (size_t i = 0; i < cols.size(); ++i)
            out << "<td" << align(cols[i]) << '>' << cell(texts[i][size_t(r)]) << "</td>";
        out << "</tr>\r\n";
    }
    out << "</tbody>\r\n";
    bool anyFooter = false;
    for (const GridColumn* c : cols)
        anyFooter = anyFooter || !model.footerText(c).isEmpty();
    if (anyFooter) {
        out << "<tfoot><tr>";
        for (const GridColumn* c : cols)
            out << "<td" << align(c) << '>' << cell(model.footerText(c)) << "</td>";
        out << "</tr></tfoot>\r\n";
    }
    out << "</table>\r\n</body>\r\n</html>\r\n";
    out.flush();
    if (out.status() != QTextStream::Ok || !file.commit()) {
        setError(error, file.errorString());
        return false;
    }
    return true;
}

namespace {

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
    if (!mask.isEmpty()) {
        QString m = mask;
        m.replace(QLatin1String("nn"), QLatin1String("mm"), Qt::CaseInsensitive);
        m.replace(QLatin1String("am/pm"), QLatin1String("AM/PM"), Qt::CaseInsensitive);
        return m;
    }
    switch (kind) {
    case FieldKind::Time: return QStringLiteral("h:mm AM/PM");
    case FieldKind::DateTime: return QStringLiteral("m/d/yyyy h:mm AM/PM");
    default: return QStringLiteral("m/d/yyyy");
    }
}

} // namespace

bool exportGridToXlsxFile(const DataGrid& grid, const QString& fileName, QString* error)
{
    const QByteArray path = QFile::encodeName(fileName);
    lxw_workbook* wb = workbook_new(path.constData());
    if (!wb) {
        setError(error, QStringLiteral("cannot create the workbook"));
        return false;
    }
    lxw_worksheet* ws = workbook_add_worksheet(wb, "Sheet1");
    lxw_format* bold = workbook_add_format(wb);
    format_set_bold(bold);
    format_set_bg_color(bold, 0xDDDDDD);
    format_set_border(bold, LXW_BORDER_THIN);
    lxw_format* wrap = workbook_add_format(wb);
    format_set_text_wrap(wrap);

    const auto cols = exportColumns(grid);
    const GridModel& model = *grid.model();
    const GridRowSource* src = model.source();
    std::vector<lxw_format*> formats(cols.size(), nullptr);
    std::vector<FieldKind> kinds(cols.size(), FieldKind::Text);
    std::vector<QByteArray> formatTexts(cols.size());
    for (size_t i = 0; i < cols.size(); ++i) {
        const GridColumn* c = cols[i];
        worksheet_write_string(ws, 0, lxw_col_t(i), c->caption().toUtf8().constData(), bold);
        worksheet_set_column(ws, lxw_col_t(i), lxw_col_t(i), std::max(6.0, c->width() / 7.0), nullptr);
        kinds[i] = model.columnKind(c);
        QString f;
        if (isTemporalKind(kinds[i]))
            f = excelDateFormat(kinds[i], c->displayFormat());
        else if (isNumericKind(kinds[i]))
            f = excelNumberFormat(c->displayFormat());
        if (!f.isEmpty()) {
            formatTexts[i] = f.toUtf8();
            formats[i] = workbook_add_format(wb);
            format_set_num_format(formats[i], formatTexts[i].constData());
            if (c->alignment() & Qt::AlignLeft)
                format_set_align(formats[i], LXW_ALIGN_LEFT);
        }
    }
    worksheet_freeze_panes(ws, 1, 0);

    lxw_row_t row = 1;
    for (int r : model.viewOrder()) {
        for (size_t i = 0; i < cols.size(); ++i) {
            const GridColumn* c = cols[i];
            if (!src || c->field() < 0)
                continue;
            const FieldKind kind = kinds[i];
            const lxw_col_t col = lxw_col_t(i);
            if (isNumericKind(kind) || isTemporalKind(kind)) {
                bool ok = false;
                const QVariant v = src->value(r, c->field());
                const double n = numberOf(v, kind, &ok);
                if (!ok) {
                    const QString text = cellText(model, r, c);
                    if (!text.isEmpty())
                        worksheet_write_string(ws, row, col, text.toUtf8().constData(), nullptr);
                    continue;
                }
                if (isTemporalKind(kind)) {
                    const QVariant tv = valueOfNumber(n, kind);
                    lxw_datetime dt{};
                    if (kind == FieldKind::Time) {
                        const QTime t = tv.toTime();
                        dt = {0, 0, 0, t.hour(), t.minute(), double(t.second())};
                    } else {
                        const QDateTime d = kind == FieldKind::Date ? QDateTime(tv.toDate(), QTime(0, 0)) : tv.toDateTime();
                        dt = {d.date().year(), d.date().month(), d.date().day(), d.time().hour(), d.time().minute(),
                              double(d.time().second())};
                    }
                    worksheet_write_datetime(ws, row, col, &dt, formats[i]);
                } else {
                    worksheet_write_number(ws, row, col, n, formats[i]);
                }
            } else {
                const QString text = cellText(model, r, c);
                if (text.isEmpty())
                    continue;
                const bool multiLine = text.contains(u'\n');
                worksheet_write_string(ws, row, col, text.toUtf8().constData(), multiLine ? wrap : nullptr);
            }
        }
        ++row;
    }
    const lxw_error result = workbook_close(wb);
    if (result != LXW_NO_ERROR) {
        setError(error, QString::fromUtf8(lxw_strerror(result)));
        QFile::remove(fileName);
        return false;
    }
    return true;
}

} // namespace Platform
