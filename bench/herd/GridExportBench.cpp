/*
 * Times exports and PDF printouts of the animals grid. For each of three arrangements (unsorted,
 * sorted by tag, grouped by pasture) it resets sorting and grouping, sets the summary group and
 * expands all rows. It then times every export format for wall-clock and processor time. For the
 * two arrangements marked for printing, it prints to PDF runs times. Every file is deleted after
 * it is measured. The first PDF of each arrangement can be copied to keepFolder.
 */
#include "bench/herd/GridExportBench.h"

#include "bench/herd/GridPaint.h"

#include "components/pDevExpress.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridPrint.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>

#include <algorithm>
#include <ctime>

std::vector<GridExportTime> MeasureAnimalsGridExports(const QString& folder, bool printsOnly, int runs,
                                                      const QString& keepFolder)
{
    QDir().mkpath(folder);
    std::vector<GridExportTime> times;
    AnimalsGrid animals;
    Platform::DataGrid& grid = *animals.grid;
    Platform::GridColumn* tag = grid.columnByField(QStringLiteral("Tag No"));
    Platform::GridColumn* pasture = grid.columnByField(QStringLiteral("Current Pasture"));
    Platform::ComponentPrinter printer;
    // One print link, made once and reused for every printout in every arrangement.
    Platform::GridPrintLink* link = printer.addLink(&grid, QStringLiteral("Livestock Records"));
    printer.setPrintTitle(QStringLiteral("Pastorin"));

    struct Arrangement {
        const char* name;
        bool sorted, grouped, print;
    };
    // Only the unsorted arrangement is never printed, so printsOnly skips it entirely.
    const Arrangement arrangements[] = {{"unsorted", false, false, false},
                                        {"sorted by tag", true, false, true},
                                        {"grouped by pasture", true, true, true}};
    struct Format {
        const char* name;
        Platform::GridExportFormat format;
        const char* extension;
    };
    const Format formats[] = {{"workbook", Platform::GridExportFormat::Xlsx, "xlsx"},
                              {"CSV", Platform::GridExportFormat::Csv, "csv"},
                              {"tab text", Platform::GridExportFormat::Tab, "txt"},
                              {"HTML", Platform::GridExportFormat::Html, "htm"}};
    for (const Arrangement& a : arrangements) {
        if (printsOnly && !a.print)
            continue;
        // Grouping and sorting are cleared before the arrangement's own are applied, so nothing
        // carries over from the previous arrangement.
        grid.beginUpdate();
        grid.clearGrouping();
        grid.clearSorting();
        if (a.sorted)
            tag->setSortOrder(Platform::SortOrder::Ascending);
        if (a.grouped)
            grid.groupBy(pasture);
        grid.endUpdate();
        SetGridSummaryGroup(&grid);
        grid.expandAll();
        for (const Format& f : formats) {
            // printsOnly skips every export but still reaches the printouts below.
            if (printsOnly)
                break;
            GridExportTime t;
            t.name = QStringLiteral("export %1, %2").arg(QLatin1String(f.name), QLatin1String(a.name));
            const QString file = QDir(folder).filePath(QStringLiteral("animals.%1").arg(QLatin1String(f.extension)));
            QElapsedTimer timer;
            timer.start();
            const std::clock_t cpu = std::clock();
            const Platform::GridExportResult result = Platform::exportGrid(grid, file, f.format);
            t.ms = timer.nsecsElapsed() / 1e6;
            // Converts clock ticks to milliseconds. For example, 250000 ticks at a CLOCKS_PER_SEC
            // of 1000000 gives 250 ms.
            t.cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
            t.error = result.ok ? QString() : result.error;
            times.push_back(t);
            QFile::remove(file);
        }
        // max(1, runs) prints once even when runs is 0 or negative.
        for (int run = 0; a.print && run < std::max(1, runs); ++run) {
            GridExportTime t;
            t.printout = true;
            t.name = QStringLiteral("print to PDF, %1").arg(QLatin1String(a.name));
            const QString file = QDir(folder).filePath(QStringLiteral("animals.pdf"));
            QElapsedTimer timer;
            timer.start();
            const std::clock_t cpu = std::clock();
            const bool ok = link->exportToPdf(file);
            t.ms = timer.nsecsElapsed() / 1e6;
            t.cpuMs = double(std::clock() - cpu) * 1000.0 / CLOCKS_PER_SEC;
            t.error = ok ? QString() : QStringLiteral("no page printed");
            // Taken before the file is removed. It reads 0 when no file was written.
            t.bytes = QFileInfo(file).size();
            times.push_back(t);
            if (!keepFolder.isEmpty() && run == 0) {
                const QString kept = QDir(keepFolder).filePath(QLatin1String(a.name) + QStringLiteral(".pdf"));
                QDir().mkpath(keepFolder);
                // Any earlier copy is removed first, because QFile::copy does not overwrite.
                QFile::remove(kept);
                QFile::copy(file, kept);
            }
            QFile::remove(file);
        }
    }
    return times;
}
