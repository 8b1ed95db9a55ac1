#pragma once
// Lays a report's rows out on pages and paints them: the title and the date on every
// page, the column captions, the rows (grouped, with group and report totals when the
// report asks) and "Page n of m" at the foot. Preview and print paint the same pages.

#include "platform/reports/ReportData.h"
#include "platform/reports/ReportDefinition.h"

#include <QDate>

class QPrinter;

namespace Platform::Reports {

// Letter paper, the report's orientation, 15 mm margins.
void PrepareReportPrinter(QPrinter& printer, const ReportDefinition& report);

// Paints every page on the printer (already prepared and, for a file, given its output
// name); the number of pages painted, 0 when the printer cannot be painted on.
int RenderReport(QPrinter& printer, const ReportDefinition& report, const ReportRows& rows, const QDate& printed);

// The columns a report shows of a result: its own columns that the result has, or every
// column of the result when it names none.
std::vector<ReportColumn> ShownColumns(const ReportDefinition& report, const ReportRows& rows);

} // namespace Platform::Reports
