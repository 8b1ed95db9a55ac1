#pragma once

#include <QString>

namespace Platform {

class DataGrid;

// Exports write every row of the grid (collapsed groups too) in view order with
// the texts the grid shows. The columns are the grouping columns (so no value is
// lost with its group row), then the shown columns in their order. Each returns
// false with a reason in error when the file could not be written.

// Separated text quoted per RFC 4180 where a value needs it; CR LF line ends; UTF-8.
bool exportGridToDelimitedText(const DataGrid& grid, const QString& fileName, QChar separator, QString* error = nullptr);
inline bool exportGridToCsvFile(const DataGrid& grid, const QString& fileName, QString* error = nullptr)
{
    return exportGridToDelimitedText(grid, fileName, u',', error);
}
inline bool exportGridToTabFile(const DataGrid& grid, const QString& fileName, QString* error = nullptr)
{
    return exportGridToDelimitedText(grid, fileName, u'\t', error);
}
// A page with one table, escaped, the footer totals in its foot.
bool exportGridToHtmlFile(const DataGrid& grid, const QString& fileName, QString* error = nullptr);
// A real workbook (.xlsx): numbers and dates as such, text as text, a bold header.
bool exportGridToXlsxFile(const DataGrid& grid, const QString& fileName, QString* error = nullptr);

// One field as RFC 4180 wants it.
QString quoteDelimited(const QString& value, QChar separator);

} // namespace Platform
