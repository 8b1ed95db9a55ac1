#pragma once

#include <QString>
#include <QStringList>

namespace Platform {

class GridView;

// Exports write every row of the grid (collapsed groups too) in view order with
// the texts the grid shows, and the footer totals a data grid shows as a last row. The
// columns are the grouping columns (so no value is lost with its group row), then
// the shown columns in their order. Rows are read in bulk, so a sorted or grouped
// grid exports as fast as an unsorted one; a long export shows the progress window.
//
//  - Xlsx: a real workbook: numbers and dates as such in the column's display format
//    (the field's own for money and times), text as text, a bold header. Dates before
//    1 March 1900 are written as their text (the two spreadsheet date systems disagree
//    on them, and dates before 1900 have no serial at all). A text longer than a cell
//    holds is cut with cutMark at its end and a warning; past a sheet's row limit the
//    rows continue on a further sheet under the same header.
//  - Csv, Tab: separated text quoted per RFC 4180 where a value needs it; CR LF line
//    ends; UTF-8. Text a spreadsheet would take for a formula (leading "=", "+", "-",
//    "@", tab or CR) gets a leading apostrophe inside quotes, the usual guard for CSV
//    files; values of number and date columns are never touched.
//  - Html: one table, escaped, the totals in its foot, the report's title as the
//    page's title.
enum class GridExportFormat { Xlsx, Csv, Tab, Html };

struct GridExportOptions {
    // The HTML page's title; when empty the grid's report title.
    QString title;
    // Rows of one sheet, the header included (a workbook sheet holds 1,048,576).
    int sheetRowLimit = 1048576;
};

struct GridExportResult {
    bool ok = false;
    QString error;        // why the file could not be written
    QStringList warnings; // what the user should know about a file that was written
    explicit operator bool() const { return ok; }
};

GridExportResult exportGrid(const GridView& grid, const QString& fileName, GridExportFormat format,
                            const GridExportOptions& options = {});

// What ends a text cut to fit a sheet cell.
QString cutMark();
// Characters a sheet cell holds.
constexpr int sheetCellTextLimit = 32767;

// One field as RFC 4180 wants it (quoted when it holds the separator, a quote or a
// line break).
QString quoteDelimited(const QString& value, QChar separator);
// A text value with the formula guard applied, then quoted.
QString quoteDelimitedText(const QString& value, QChar separator);
// Whether a spreadsheet would take the text for a formula.
bool looksLikeFormula(const QString& text);
// "_x0041_" as the workbook format must write it to read back as written.
QString escapeSheetText(const QString& text);

} // namespace Platform
