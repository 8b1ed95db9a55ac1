// Run with QT_QPA_PLATFORM=offscreen. Goals on 50,000 rows: first paint <= 300 ms,
// scrolling reads only the rows it shows, grouping by one column with footers
// <= 500 ms, CSV export of every row <= 1 s; the workbook of a sorted grid <= 3 s and
// its printout to PDF <= 10 s.

#include "platform/core/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/TableStore.h"

#include <QApplication>
#include <QDate>
#include <QFile>
#include <QPrinter>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTreeView>

#include <benchmark/benchmark.h>

using namespace Platform;
namespace TS = Platform::TableStore;

namespace {

// Every herd has this many rows. It is also the modulus for tag numbers, so tags stay below 50000
// and fit in five digits.
constexpr int herdSize = 50000;
// Rows pick a pasture with i % 8 and a sex with i % 4, so each array has to hold at least that
// many entries.
const char* const pastures[] = {"North", "South", "East", "West", "Creek", "Hill", "Lane", "Pond"};
const char* const sexes[] = {"F", "M", "S", "B"};

// The column list used by the memory source and by addColumns. Its order has to match the values
// animal() returns, and the StoreHerd definition, because the INSERT there passes values by
// position.
std::vector<MemoryRowSource::Field> fields()
{
    return {{"Animal ID", FieldKind::Text},
            {"Tag No", FieldKind::Text},
            {"Sex", FieldKind::Text},
            {"Date of Birth", FieldKind::Date},
            {"Birth Weight", FieldKind::Float},
            {"Weaning Weight", FieldKind::Float},
            {"Yearling Weight", FieldKind::Float},
            {"Current Pasture", FieldKind::Text},
            {"Group", FieldKind::Text},
            {"Average Daily Gain", FieldKind::Float},
            {"Comments", FieldKind::Memo}};
}

// Builds the row for index i from i alone, so every call gives the same herd. For i = 10: ID
// "000100000000010" (15 characters), tag T29190, sex "S", born 1995-01-11, weights 80, 530 and
// 870, pasture "East", group G10, gain 1.10, and a comment. Yearling Weight is null when i % 3 ==
// 0. Comments are null unless i % 10 == 0, and then the text holds a comma and double quotes,
// which a CSV writer has to quote. Since 7919 shares no factor with 50000, every tag is different.
// The largest product, 49999 * 7919, still fits in an int.
std::vector<QVariant> animal(int i)
{
    return {QString("0001%1").arg(i, 11, 10, QChar('0')),
            QString("T%1").arg((i * 7919) % herdSize, 5, 10, QChar('0')),
            sexes[i % 4],
            QDate(1995, 1, 1).addDays(i % 4000),
            60.0 + (i * 37) % 50,
            400.0 + (i * 13) % 250,
            i % 3 ? QVariant(700.0 + (i * 17) % 300) : QVariant(),
            pastures[i % 8],
            QString("G%1").arg(i % 25),
            1.0 + (i % 100) / 100.0,
            i % 10 ? QVariant() : QVariant(QString("note, \"%1\"").arg(i))};
}

// Built on the first call and shared by every memory benchmark, then kept until exit. Each
// benchmark calls this before its timed loop, so building the 50,000 rows is never timed.
MemoryRowSource& memoryHerd()
{
    static MemoryRowSource* src = [] {
        auto* s = new MemoryRowSource(fields());
        std::vector<std::vector<QVariant>> rows;
        rows.reserve(herdSize);
        for (int i = 0; i < herdSize; ++i)
            rows.push_back(animal(i));
        s->setRows(std::move(rows));
        return s;
    }();
    return *src;
}

// A table-store database in a temporary folder, holding the same columns and rows as the memory
// herd. The dir member is declared first, so its path is ready when the constructor body runs.
struct StoreHerd {
    QTemporaryDir dir;
    TS::Session session;
    std::unique_ptr<TS::Table> table;
    StoreHerd()
    {
        TS::Database& db = session.addDatabase("VRK_Bench", dir.path());
        TS::TableDef d;
        d.name = "LivestockData.DB";
        // The fields follow the same order as fields(), because the INSERT below lists its values
        // by position. The 15-character Alpha size fits the IDs that animal() builds.
        d.fields = {{"Animal ID", TS::FieldType::Alpha, 15},    {"Tag No", TS::FieldType::Alpha, 30},
                    {"Sex", TS::FieldType::Alpha, 1},           {"Date of Birth", TS::FieldType::Date},
                    {"Birth Weight", TS::FieldType::Number},    {"Weaning Weight", TS::FieldType::Number},
                    {"Yearling Weight", TS::FieldType::Number}, {"Current Pasture", TS::FieldType::Alpha, 60},
                    {"Group", TS::FieldType::Alpha, 30},        {"Average Daily Gain", TS::FieldType::Number},
                    {"Comments", TS::FieldType::Memo}};
        // A primary index on Animal ID, and a case-insensitive secondary index named SI_TagNo on
        // Tag No, which the table below selects.
        TS::IndexDef pk;
        pk.primary = true;
        pk.fields = {"Animal ID"};
        TS::IndexDef tag;
        tag.name = "SI_TagNo";
        tag.fields = {"Tag No"};
        tag.caseInsensitive = true;
        d.indexes = {pk, tag};
        db.createTable(d);
        // All 50,000 inserts run in one transaction, which tr.commit() commits at the end.
        TS::Transaction tr(db);
        for (int i = 0; i < herdSize; ++i) {
            std::vector<QVariant> a = animal(i);
            // The date goes to the store as ISO text, for example "1995-01-11". The other values
            // are passed unchanged.
            a[3] = a[3].toDate().toString(Qt::ISODate);
            db.execute("INSERT INTO \"LivestockData\" VALUES (?,?,?,?,?,?,?,?,?,?,?)",
                       QVariantList(a.begin(), a.end()));
        }
        tr.commit();
        // The table is found by the database name given to addDatabase, with its session and index
        // set before open().
        table = std::make_unique<TS::Table>("VRK_Bench", "LivestockData.DB");
        table->setSession(&session);
        table->setIndexName("SI_TagNo");
        table->open();
    }
};

// Built on the first call and kept until exit. Every Table benchmark wraps the same opened table
// in its own DataSetRowSource.
StoreHerd& storeHerd()
{
    static StoreHerd* herd = new StoreHerd;
    return *herd;
}

// Adds one column per field, then hides Animal ID and Comments, which leaves nine columns visible.
void addColumns(DataGrid& grid)
{
    for (const auto& f : fields())
        grid.addColumn(f.name);
    grid.columnByField("Animal ID")->setVisible(false);
    grid.columnByField("Comments")->setVisible(false);
}

// Paints the grid as the screen would, synchronously.
void paint(DataGrid& grid)
{
    // grab() renders the whole widget into a pixmap. DoNotOptimize keeps that result from being
    // dropped.
    QPixmap pm = grid.grab();
    benchmark::DoNotOptimize(pm);
}

// Each iteration builds a new grid and destroys it at the end. The time therefore covers attaching
// the source, making the columns, sorting by tag, the count footer, the first grab and the
// teardown.
void firstPaint(benchmark::State& state, GridRowSource& src)
{
    for (auto _ : state) {
        DataGrid grid;
        grid.resize(1000, 700);
        grid.setSource(&src);
        addColumns(grid);
        grid.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
        grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
        grid.columnByField("Tag No")->setFooterFormat("Count is 0");
        grid.show();
        paint(grid);
    }
}

void BM_FirstPaintMemory(benchmark::State& state)
{
    firstPaint(state, memoryHerd());
}
void BM_FirstPaintTable(benchmark::State& state)
{
    // The row source is made outside firstPaint's loop, so every iteration reads the same source.
    DataSetRowSource src(storeHerd().table.get());
    firstPaint(state, src);
}

// The grid is shown and painted once before the loop, and valueReads is reset after that. The
// counter then holds only the reads made while scrolling.
void BM_ScrollPageMemory(benchmark::State& state)
{
    MemoryRowSource& src = memoryHerd();
    DataGrid grid;
    grid.resize(1000, 700);
    grid.setSource(&src);
    addColumns(grid);
    grid.show();
    paint(grid);
    QScrollBar* bar = grid.view()->verticalScrollBar();
    int value = 0;
    src.valueReads = 0;
    long long pages = 0;
    for (auto _ : state) {
        // Moves down one page and wraps at the scrollbar's maximum. With a page step of 20 and a
        // maximum of 50, the values run 20, 40, 10. The max(1, ...) keeps a maximum of 0 from
        // becoming a modulo by zero.
        value = (value + bar->pageStep()) % std::max(1, bar->maximum());
        bar->setValue(value);
        paint(grid);
        ++pages;
    }
    // Average value reads per scrolled page. The max(1, ...) guards a run with no iterations.
    state.counters["reads/page"] = double(src.valueReads) / double(std::max(1LL, pages));
}

// Each iteration removes the grouping, groups by pasture again and sets the footers, all between
// beginUpdate and endUpdate. It then expands every group, reads each group's Birth Weight footer
// and the Weaning Weight total footer, and paints.
void groupWithFooters(benchmark::State& state, GridRowSource& src)
{
    DataGrid grid;
    grid.resize(1000, 700);
    grid.setSource(&src);
    addColumns(grid);
    grid.show();
    paint(grid);
    for (auto _ : state) {
        grid.beginUpdate();
        grid.clearGrouping();
        grid.groupBy(grid.columnByField("Current Pasture"));
        grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
        grid.columnByField("Birth Weight")->setFooterSummaryType(SummaryType::Sum);
        grid.columnByField("Weaning Weight")->setFooterSummaryType(SummaryType::Average);
        // One summary group holding a Count of Tag No and a Sum of Birth Weight, each tied to its
        // column by the column's name.
        grid.setSummaryGroups(
            {{"Default",
              true,
              {{"Tag No", SummaryType::Count, "Count is 0", grid.columnByField("Tag No")->name()},
               {"Birth Weight", SummaryType::Sum, "Sum is 0.00", grid.columnByField("Birth Weight")->name()}}}});
        grid.endUpdate();
        grid.expandAll();
        for (const QModelIndex& g : grid.model()->allGroupIndexes())
            benchmark::DoNotOptimize(grid.model()->groupFooterText(g, grid.columnByField("Birth Weight")));
        benchmark::DoNotOptimize(grid.footerText(grid.columnByField("Weaning Weight")));
        paint(grid);
    }
}

void BM_GroupWithFootersMemory(benchmark::State& state)
{
    groupWithFooters(state, memoryHerd());
}
void BM_GroupWithFootersTable(benchmark::State& state)
{
    DataSetRowSource src(storeHerd().table.get());
    groupWithFooters(state, src);
}

// The grid is never shown or painted, so only the two-column re-sort is timed. flip alternates the
// direction of Sex, so each iteration asks for a different order from the one before.
void BM_SortTwoColumnsMemory(benchmark::State& state)
{
    DataGrid grid;
    grid.setSource(&memoryHerd());
    addColumns(grid);
    bool flip = false;
    for (auto _ : state) {
        grid.beginUpdate();
        grid.clearSorting();
        grid.columnByField("Sex")->setSortOrder(flip ? SortOrder::Descending : SortOrder::Ascending);
        grid.columnByField("Date of Birth")->setSortOrder(SortOrder::Descending);
        grid.endUpdate();
        flip = !flip;
    }
}

// Grouping is set once, outside the timed loop. Each iteration exports to the same file name, and
// a failed export marks the benchmark with an error.
void exportCsv(benchmark::State& state, GridRowSource& src)
{
    QTemporaryDir dir;
    DataGrid grid;
    grid.setSource(&src);
    addColumns(grid);
    grid.groupBy(grid.columnByField("Current Pasture"));
    for (auto _ : state) {
        if (!exportGrid(grid, dir.filePath("herd.csv"), GridExportFormat::Csv).ok)
            state.SkipWithError("export failed");
    }
}

void BM_ExportCsvMemory(benchmark::State& state)
{
    exportCsv(state, memoryHerd());
}
void BM_ExportCsvTable(benchmark::State& state)
{
    DataSetRowSource src(storeHerd().table.get());
    exportCsv(state, src);
}

// Sorted by tag: rows wanted out of their stored order, which a read-ahead in stored order
// does not serve.
void sortedByTag(DataGrid& grid, GridRowSource& src)
{
    // The same sort and footer as firstPaint, but with no size set and no show.
    grid.setSource(&src);
    addColumns(grid);
    grid.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
    grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
    grid.columnByField("Tag No")->setFooterFormat("Count is 0");
}

void BM_ExportXlsxSortedTable(benchmark::State& state)
{
    DataSetRowSource src(storeHerd().table.get());
    QTemporaryDir dir;
    DataGrid grid;
    sortedByTag(grid, src);
    // Each iteration exports the whole tag-sorted table grid to one workbook path.
    for (auto _ : state) {
        if (!exportGrid(grid, dir.filePath("herd.xlsx"), GridExportFormat::Xlsx).ok)
            state.SkipWithError("export failed");
    }
}

void BM_PrintPdfSortedTable(benchmark::State& state)
{
    DataSetRowSource src(storeHerd().table.get());
    QTemporaryDir dir;
    DataGrid grid;
    sortedByTag(grid, src);
    // This ComponentPrinter holds the link. Inside the loop, the name printer refers to a new
    // QPrinter, which hides this one.
    ComponentPrinter printer;
    GridPrintLink* link = printer.addLink(&grid, "Livestock Records");
    int pages = 0;
    for (auto _ : state) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(dir.filePath("herd.pdf"));
        // The link sets up the printer before render, which returns the number of pages printed.
        // Zero pages marks the run with an error.
        link->preparePrinter(printer);
        pages = link->render(printer);
        if (pages == 0)
            state.SkipWithError("nothing printed");
    }
    // The page count from the last iteration. Registration allows only one iteration.
    state.counters["pages"] = pages;
}

// A grid layout file whose section holds a million lines, read as a screen opening reads
// its layout: the file once, then the keys of a hundred columns.
void BM_ReadLayoutOfAMillionLines(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("VRKLivestockGrid.ini");
    {
        // Lines end in CRLF. Only ColumnCount and the UnknownN keys are written, so none of the
        // Column0 to Column99 keys looked up below exists in the file.
        QByteArray text = "[dxDBGrid1]\r\nColumnCount=100\r\n";
        for (int i = 0; i < 1000000; ++i)
            text += "Unknown" + QByteArray::number(i) + "=x\r\n";
        QFile out(file);
        if (!out.open(QIODevice::WriteOnly) || out.write(text) != text.size())
            state.SkipWithError("the layout file cannot be written");
    }
    for (auto _ : state) {
        // Each iteration reads the file once by building an IniFile, then makes the hundred
        // lookups on that same object.
        const IniFile ini(file);
        for (int i = 0; i < 100; ++i)
            benchmark::DoNotOptimize(ini.readString("dxDBGrid1", QStringLiteral("Column%1").arg(i)));
    }
}

} // namespace

BENCHMARK(BM_ReadLayoutOfAMillionLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstPaintTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScrollPageMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupWithFootersMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GroupWithFootersTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SortTwoColumnsMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvMemory)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportCsvTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportXlsxSortedTable)->Unit(benchmark::kMillisecond);
// Every result is reported in milliseconds. The PDF printout runs exactly one iteration.
BENCHMARK(BM_PrintPdfSortedTable)->Unit(benchmark::kMillisecond)->Iterations(1);

int main(int argc, char** argv)
{
    // A value the caller already set is kept, otherwise offscreen is used. This has to happen
    // before QApplication is constructed, because that is where the platform plugin is chosen.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // QApplication takes argc by reference and removes the Qt options it knows. Google Benchmark
    // then parses what is left.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
