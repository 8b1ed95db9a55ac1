// Exports and printouts of a grid over hostile values, read back the way other
// programs read them: every value and total comes back whole.

#include "tests/platform/grid/GridReadBack.h"

#include "platform/core/Progress.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridBulk.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/PdfJoin.h"
#include "platform/grid/TextWidths.h"

#include <QBuffer>
#include <QDate>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTest>
#include <QTime>

using namespace Platform;
using namespace GridTest;

namespace {

// Builds 5000 words of the form "w" plus a five-digit, zero-padded number, so every word is six
// characters and starts with "w0". Joined by single spaces with " end" added, the text runs past
// the 32767 characters that the workbook test expects the warning to name.
QString longMemo()
{
    QStringList words;
    // The padding keeps word lengths equal and makes each word a unique search key: the print test
    // finds every word in order with indexOf.
    for (int i = 1; i <= 5000; ++i)
        words << QStringLiteral("w%1").arg(i, 5, 10, QChar(u'0'));
    return words.join(u' ') + QStringLiteral(" end"); // 40,003 characters
}

std::vector<MemoryRowSource::Field> hostileFields()
{
    // Column order here fixes the column indexes the tests use: 0 Animal ID, 1 Tag No, 2 Name, 3
    // Price, 4 Weight, 5 Born, 6 Weighed At, 7 Comments. Only Price and Weighed At carry a display
    // format.
    return {{"Animal ID", FieldKind::Text, true, {}, {}},
            {"Tag No", FieldKind::Text, true, {}, {}},
            {"Name", FieldKind::Text, true, {}, {}},
            {"Price", FieldKind::Currency, true, {}, "$#,##0.00"},
            {"Weight", FieldKind::Float, true, {}, {}},
            {"Born", FieldKind::Date, true, {}, {}},
            {"Weighed At", FieldKind::Time, true, {}, "h:nn:ss am/pm"},
            {"Comments", FieldKind::Memo, true, {}, {}}};
}

std::vector<std::vector<QVariant>> hostileRows()
{
    auto d = [](int y, int m, int day) { return QVariant(QDate(y, m, day)); };
    auto t = [](int h, int m, int s) { return QVariant(QTime(h, m, s)); };
    // Eight rows, A1 to A8, each mixing quotes, commas, line ends, tabs, leading formula signs,
    // non-ASCII letters, empty cells and dates on either side of 1 March 1900. The Tag No count
    // over them is 8, and the Weight sum is 512.25 - 3 + 100 + 0.5 + 1 + 0 + 100 + 0 = 710.75.
    return {
        {"A1", "00123", "said \"hi\", then left", 1234.5, 512.25, d(1850, 6, 15), t(13, 45, 7), longMemo()},
        {"A2", "=1+1", "a, b", -12.5, -3.0, d(1899, 12, 31), t(0, 0, 1), {}},
        {"A3", "+SUM(A1:A2)", "line one\r\nline two", 0.0, 100.0, d(1900, 2, 28), t(23, 59, 59), "short"},
        {"A4", "-12", "a\tb", 99.99, 0.5, d(1900, 3, 1), t(12, 0, 0), {}},
        {"A5", "@cmd", "Zoë Ñandú Ærø Straße", 1000000.0, 1.0, d(2003, 7, 15), {}, {}},
        {"A6", "\tTabbed", "_x0041_", {}, 0.0, {}, t(6, 7, 8), {}},
        {"A7", "\rReturned", "=cmd|' /C calc'!A0", 7.0, 100.0, d(2010, 1, 2), t(1, 2, 3), {}},
        {"A8", "T-8", "plain", 3.25, 0.0, d(1999, 12, 31), t(18, 30, 0), {}},
    };
}

// Grid over the hostile rows with a count footer on Tag No and a sum footer on Weight. Most export
// and print tests start from this.
struct HostileGrid {
    // Declared before grid so it is built first and destroyed last, and the grid never holds a
    // pointer to a source that is gone.
    MemoryRowSource source{hostileFields()};
    DataGrid grid;
    HostileGrid()
    {
        source.setRows(hostileRows());
        grid.setObjectName("dxDBHostileGrid");
        grid.setKeyFieldName("Animal ID");
        grid.setSource(&source);
        for (const auto& f : hostileFields())
            grid.addColumn(f.name);
        // The footer formats carry a placeholder number; the tests expect "Count is 8" and "Sum is
        // 710.75" once the totals are filled in.
        grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
        grid.columnByField("Tag No")->setFooterFormat("Count is 0");
        grid.columnByField("Weight")->setFooterSummaryType(SummaryType::Sum);
        grid.columnByField("Weight")->setFooterFormat("Sum is 0.00");
        grid.setReportTitle("Livestock Records");
    }
    // Asks the model for the shown columns on each call, so hiding a column after construction
    // changes which column an index names.
    std::vector<GridColumn*> columns() const { return grid.model()->shownColumns(); }
    // The text the grid displays for a cell, which is what an export is expected to reproduce.
    QString text(int row, int col) const { return grid.model()->displayText(row, columns()[size_t(col)]); }
    int rows() const { return source.rowCount(); }
};

// Expected form of a text cell after the file is read back: the guard apostrophe stays in front of
// formula-looking text, because unquoting a delimited field does not remove it.
QString guarded(const QString& text)
{
    return looksLikeFormula(text) ? u'\'' + text : text;
}

// Converts CRLF pairs first, so "\r\n" becomes one "\n" rather than two. A lone "\r" is then
// turned into "\n" too, matching how HTML and workbook readers return line ends.
QString normalized(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    text.replace(u'\r', u'\n');
    return text;
}

} // namespace

class GridExportTest : public QObject {
    Q_OBJECT
private slots:
    // Clears the progress counters before each test slot, so windowsCreated counts only the
    // windows that slot opens.
    void init() { resetProgressForTesting(); }
    void formulaGuardCases();
    void delimitedTextComesBackWhole();
    void htmlComesBackWholeUnderTheReportTitle();
    void workbookComesBackWhole();
    void workbookContinuesOnFurtherSheets();
    void workbookFailureGivesItsReason();
    void printoutShowsEveryValueWhole();
    void wideGridContinuesOnFurtherPages();
    void aColumnWiderThanWhatIsLeftGoesOnToTheNextPage();
    void longWorkShowsProgress();
    void eachDistinctValueIsFormattedOnce();
    void summedWidthsAreTheLaidOutOnes();
    void printoutPaintedInPartsIsThePrintoutPaintedWhole();
    void joinedPartsKeepEveryPageInOrder();
    void partsThatAreNotWholeAreNotJoined();
};

// Each case pairs a text value with the exact delimited field expected for a comma separator. A
// guarded value gains a leading apostrophe and is always quoted; a quote inside it is doubled.
// Text that only contains a formula sign further in, or starts with digits, is left as it is.
void GridExportTest::formulaGuardCases()
{
    struct Case {
        const char* tag;
        QString value;
        QString written;
    };
    const Case cases[] = {
        {"equals", "=1+1", "\"'=1+1\""},
        {"plus", "+1", "\"'+1\""},
        {"minus", "-12", "\"'-12\""},
        {"at", "@SUM(A1)", "\"'@SUM(A1)\""},
        {"tab", "\tx", "\"'\tx\""},
        {"carriage return", "\rx", "\"'\rx\""},
        {"quote inside a guarded value doubled", "=\"a\"", "\"'=\"\"a\"\"\""},
        {"leading zeros kept", "00123", "00123"},
        {"formula sign inside left alone", "a=b", "a=b"},
        {"comma quoted", "a, b", "\"a, b\""},
    };
    // The tag names the failing case in the test output, since the loop runs every case under one
    // slot.
    for (const Case& c : cases)
        QVERIFY2(quoteDelimitedText(c.value, u',') == c.written, c.tag);
    // Numbers are not text: a negative number is written as it is.
    QCOMPARE(quoteDelimited("-12.5", u','), QString("-12.5"));
}

// Runs one CSV and one tab-separated export over the same grid, then reads each file back with the
// matching separator.
void GridExportTest::delimitedTextComesBackWhole()
{
    HostileGrid h;
    QTemporaryDir dir;
    // Each pair gives the format and the separator the reader has to split on; the file name is
    // chosen from the separator.
    for (const auto& [format, sep] :
         {std::pair{GridExportFormat::Csv, u','}, std::pair{GridExportFormat::Tab, u'\t'}}) {
        const QString file = dir.filePath(sep == u',' ? "herd.csv" : "herd.txt");
        const GridExportResult result = exportGrid(h.grid, file, format);
        QVERIFY2(result.ok, qPrintable(result.error));
        const QList<QStringList> rows = readDelimited(file, sep);
        // One header row, one row per data row and one footer row: 1 + 8 + 1 = 10.
        QCOMPARE(rows.size(), 1 + h.rows() + 1);
        const auto cols = h.columns();
        for (int r = 0; r < h.rows(); ++r) {
            QCOMPARE(rows[r + 1].size(), int(cols.size()));
            for (int c = 0; c < int(cols.size()); ++c) {
                const FieldKind kind = h.grid.model()->columnKind(cols[size_t(c)]);
                const bool text = kind == FieldKind::Text || kind == FieldKind::Memo;
                // Only Text and Memo columns are guarded. Numbers, dates and times are compared to
                // the display text unchanged, so a negative weight is not prefixed.
                QCOMPARE(rows[r + 1][c], text ? guarded(h.text(r, c)) : h.text(r, c));
            }
        }
        // Spot checks of what the guard and the numbers give.
        QCOMPARE(rows[1][1], QString("00123"));
        // Row 2 of the file is A2, whose tag "=1+1" comes back with its guard apostrophe.
        QCOMPARE(rows[2][1], QString("'=1+1"));
        QCOMPARE(rows[7][2], QString("'=cmd|' /C calc'!A0"));
        // A2's weight of -3.0 is shown as "-3", and being a number it is not guarded.
        QCOMPARE(rows[2][4], QString("-3"));
        // The memo is written whole in delimited text; only the workbook cuts it.
        QCOMPARE(rows[1][7], longMemo());
        QCOMPARE(rows.last()[1], QString("Count is 8"));
        // The last row is the footer, with the totals in the Tag No and Weight columns.
        QCOMPARE(rows.last()[4], QString("Sum is 710.75"));
    }
}

// The page title comes from the grid's report title, and the grid's object name never appears in
// the page.
void GridExportTest::htmlComesBackWholeUnderTheReportTitle()
{
    HostileGrid h;
    QTemporaryDir dir;
    const QString file = dir.filePath("herd.htm");
    QVERIFY(exportGrid(h.grid, file, GridExportFormat::Html).ok);
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(f.readAll());
    QVERIFY(page.contains("<title>Livestock Records</title>"));
    QVERIFY(!page.contains("dxDBHostileGrid"));
    const QList<QStringList> rows = readHtmlRows(page);
    // Same row layout as the delimited files: header, 8 data rows, footer. Cells are compared
    // after line ends are normalized.
    QCOMPARE(rows.size(), 1 + h.rows() + 1);
    for (int r = 0; r < h.rows(); ++r)
        for (int c = 0; c < int(h.columns().size()); ++c)
            QCOMPARE(rows[r + 1][c], normalized(h.text(r, c)));
    QCOMPARE(rows.last()[1], QString("Count is 8"));
    // A title given to the export wins.
    GridExportOptions options;
    // The title holds every character HTML needs escaped; the check below expects each one as an
    // entity.
    options.title = "Pasture <North> & \"South\"";
    QVERIFY(exportGrid(h.grid, file, GridExportFormat::Html, options).ok);
    QFile g(file);
    QVERIFY(g.open(QIODevice::ReadOnly));
    QVERIFY(g.readAll().contains("<title>Pasture &lt;North&gt; &amp; &quot;South&quot;</title>"));
}

// Sheet rows are numbered from 1, with the header in row 1 and data row r in row r + 2, while
// columns are numbered from 0. So at(1, 1) is the Tag No header and row 10 is the footer.
void GridExportTest::workbookComesBackWhole()
{
    HostileGrid h;
    QTemporaryDir dir;
    const QString file = dir.filePath("herd.xlsx");
    const GridExportResult result = exportGrid(h.grid, file, GridExportFormat::Xlsx);
    QVERIFY2(result.ok, qPrintable(result.error));
    // The cut memo is told.
    QCOMPARE(result.warnings.size(), 1);
    QVERIFY(result.warnings.first().contains("32767"));

    const Sheet sheet = readSheet(file);
    QCOMPARE(sheet.rows, 1 + h.rows() + 1);
    QCOMPARE(sheet.at(1, 1).text, QString("Tag No"));
    // Text comes back as it was, formula-looking text and "_x0041_" included.
    for (int r = 0; r < h.rows(); ++r)
        for (int c : {0, 1, 2}) {
            const SheetCell cell = sheet.at(r + 2, c);
            QVERIFY(cell.isText);
            QCOMPARE(normalized(cell.text), normalized(h.text(r, c)));
        }
    // The memo longer than a cell holds: cut, with the mark at its end.
    const SheetCell memo = sheet.at(2, 7);
    // The cut text is exactly sheetCellTextLimit long with the cut mark included. What comes
    // before the mark must be the start of the memo.
    QCOMPARE(memo.text.size(), sheetCellTextLimit);
    QVERIFY(memo.text.endsWith(cutMark()));
    QVERIFY(longMemo().startsWith(memo.text.left(memo.text.size() - cutMark().size())));
    // Sheet row 4 is A3, whose short memo is stored uncut.
    QCOMPARE(sheet.at(4, 7).text, QString("short"));

    // Money: a number in the field's display format; negative numbers stay numbers.
    QVERIFY(!sheet.at(2, 3).isText);
    // Price is stored as a number whose cell format keeps the field's "$#,##0.00".
    QCOMPARE(sheet.at(2, 3).number, 1234.5);
    QVERIFY(sheet.at(2, 3).format.contains("#,##0.00") && sheet.at(2, 3).format.contains("$"));
    QCOMPARE(sheet.at(3, 3).number, -12.5);
    QCOMPARE(sheet.at(3, 4).number, -3.0);
    // "D7" is column 3 (Price) in sheet row 7, which is A6; its empty price leaves no cell at all.
    QVERIFY(!sheet.has("D7")); // no price

    // Dates: from 1 March 1900 serials in a date format; before it, the date's text.
    struct DateCase {
        int row;
        bool serial;
        double number;
        QString text;
    };
    // Rows 2 to 4 hold dates up to 28 February 1900 and must come back as the date's text. Rows 5,
    // 6 and 9 hold 1 March 1900, 15 July 2003 and 31 December 1999, with serials 61, 37817 and
    // 36525. Serial 61 for 1 March 1900 follows the spreadsheet count that includes a 29 February
    // 1900.
    const DateCase dates[] = {{2, false, 0, "6/15/1850"}, {3, false, 0, "12/31/1899"}, {4, false, 0, "2/28/1900"},
                              {5, true, 61, {}},          {6, true, 37817, {}},        {9, true, 36525, {}}};
    for (const DateCase& d : dates) {
        const SheetCell cell = sheet.at(d.row, 5);
        QCOMPARE(cell.isText, !d.serial);
        if (d.serial) {
            QCOMPARE(cell.number, d.number);
            QVERIFY(cell.format.contains("yyyy"));
        } else {
            QCOMPARE(cell.text, d.text);
        }
    }
    // Times keep their seconds.
    QCOMPARE(sheet.at(2, 6).format, QString("h:mm:ss AM/PM"));
    // A time is stored as a fraction of a day: 13:45:07 times 86400 rounds to 49507 seconds, and
    // A2's 00:00:01 to 1 second.
    QCOMPARE(qRound(sheet.at(2, 6).number * 86400), 13 * 3600 + 45 * 60 + 7);
    QCOMPARE(qRound(sheet.at(3, 6).number * 86400), 1);

    // The totals as the last row.
    QCOMPARE(sheet.at(10, 1).text, QString("Count is 8"));
    QCOMPARE(sheet.at(10, 4).text, QString("Sum is 710.75"));
}

void GridExportTest::workbookContinuesOnFurtherSheets()
{
    HostileGrid h;
    // With Comments hidden, the memo column is not exported, so the sheet split is the only reason
    // left for a warning.
    h.grid.columnByField("Comments")->setVisible(false);
    QTemporaryDir dir;
    const QString file = dir.filePath("herd.xlsx");
    GridExportOptions options;
    // Eight data rows plus the footer make nine rows, which at three a sheet fill exactly three
    // sheets.
    options.sheetRowLimit = 4; // the header and three rows a sheet
    const GridExportResult result = exportGrid(h.grid, file, GridExportFormat::Xlsx, options);
    QVERIFY2(result.ok, qPrintable(result.error));
    QVERIFY(result.warnings.join(' ').contains("3 sheets"));
    QStringList tags;
    // Every sheet repeats the header in row 1; the tags from rows 2 onward, taken sheet by sheet,
    // must give the rows in order.
    for (int s = 1; s <= 3; ++s) {
        const Sheet sheet = readSheet(file, s);
        QCOMPARE(sheet.at(1, 1).text, QString("Tag No"));
        for (int r = 2; r <= sheet.rows; ++r)
            tags << sheet.at(r, 1).text;
    }
    // Eight tags plus the footer text, which lands last on the third sheet.
    QCOMPARE(tags.size(), h.rows() + 1);
    for (int r = 0; r < h.rows(); ++r)
        QCOMPARE(tags[r], h.text(r, 1));
    QCOMPARE(tags.last(), QString("Count is 8"));
}

// The folder in the path does not exist, so the export has to fail, say why, and leave no file
// behind.
void GridExportTest::workbookFailureGivesItsReason()
{
    HostileGrid h;
    QTemporaryDir dir;
    const QString file = dir.filePath("no/such/folder/herd.xlsx");
    const GridExportResult result = exportGrid(h.grid, file, GridExportFormat::Xlsx);
    QVERIFY(!result.ok);
    QVERIFY(!result.error.isEmpty());
    QVERIFY(!QFile::exists(file));
}

// The printout is written to PDF and read back as text per page; pages are joined with line breaks
// for the ordered memo search and flattened for the cell checks.
void GridExportTest::printoutShowsEveryValueWhole()
{
    HostileGrid h;
    ComponentPrinter printer;
    printer.setPrintTitle("Pastorin Records");
    GridPrintLink* link = printer.addLink(&h.grid);
    // The link takes the grid's report title, not the printer's print title.
    QCOMPARE(link->reportTitle(), QString("Livestock Records"));
    QTemporaryDir dir;
    const QString pdf = dir.filePath("herd.pdf");
    QVERIFY(link->exportToPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    QVERIFY2(!pages.isEmpty(), "pdftotext read nothing");
    const QString all = pages.join(u'\n');
    const QString flat = all.simplified();
    // U+2026 is the ellipsis character; a value cut short with one would fail here.
    QVERIFY(!all.contains(QChar(0x2026))); // nothing elided
    for (int r = 0; r < h.rows(); ++r) {
        // Columns 0 to 6 only. The memo in column 7 is checked word by word below, since it wraps
        // across lines and pages.
        for (int c = 0; c < 7; ++c) {
            // Each printed line of a cell comes back whole (tabs print as blanks).
            for (const QString& part : normalized(h.text(r, c)).split(u'\n')) {
                const QString want = part.simplified();
                if (!want.isEmpty())
                    QVERIFY2(flat.contains(want), qPrintable(want));
            }
        }
    }
    // The long memo wraps within its column over several pages, every word in order.
    qsizetype at = 0;
    // Each search starts where the previous word was found, so the words must appear in their
    // original order, not just somewhere.
    for (const QString& word : longMemo().split(u' ')) {
        at = all.indexOf(word, at);
        QVERIFY2(at >= 0, qPrintable(word));
    }
    // The memo alone is long enough to need more than three pages.
    QVERIFY(pages.size() > 3);
    // Every page the memo's row goes on over names the animal again.
    for (const QString& page : pages)
        if (page.contains(QStringLiteral("w0")))
            QVERIFY(page.contains(QStringLiteral("A1")));
    // The footer totals appear somewhere in the printout.
    QVERIFY(flat.contains("Count is 8"));
    QVERIFY(flat.contains("Sum is 710.75"));
}

// 30 float columns over 120 rows: the printout splits the columns into bands of pages, and each
// band starts again with Tag No.
void GridExportTest::wideGridContinuesOnFurtherPages()
{
    // Thirty number columns do not fit a portrait page: they go on over further pages,
    // each starting with the tag numbers.
    std::vector<MemoryRowSource::Field> fields{{"Tag No", FieldKind::Text, true, {}, {}}};
    for (int c = 1; c <= 30; ++c)
        fields.push_back({QStringLiteral("Measure %1").arg(c), FieldKind::Float, true, {}, {}});
    MemoryRowSource src(fields);
    std::vector<std::vector<QVariant>> rows;
    for (int r = 0; r < 120; ++r) {
        // Tags run from "1000000" to "1000119": "100" plus r padded to four digits, which the
        // regular expression below matches.
        std::vector<QVariant> row{QStringLiteral("100%1").arg(r, 4, 10, QChar(u'0'))};
        for (int c = 1; c <= 30; ++c)
            row.push_back(123456.25 + r * 1000 + c);
        rows.push_back(row);
    }
    src.setRows(rows);
    DataGrid grid;
    grid.setSource(&src);
    for (const auto& f : fields)
        grid.addColumn(f.name);
    ComponentPrinter printer;
    GridPrintLink* link = printer.addLink(&grid, "Measures");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("wide.pdf");
    QVERIFY(link->exportToPdf(pdf));
    const QStringList pages = pdfPages(pdf);
    QVERIFY(pages.size() >= 4);
    // Counts each tag on every page it appears, so that every band is shown to repeat all 120
    // tags.
    QRegularExpression tag(QStringLiteral("100\\d{4}"));
    QHash<QString, int> seen;
    for (const QString& page : pages) {
        QVERIFY2(tag.match(page).hasMatch(), "a page without the first column");
        for (auto it = tag.globalMatch(page); it.hasNext();)
            ++seen[it.next().captured()];
    }
    // Every seventh row is checked in all 30 columns. 'g' with 15 digits gives the value's
    // shortest text, such as "123457.25".
    const QString flat = pages.join(u' ').simplified();
    for (int r = 0; r < 120; r += 7)
        for (int c = 1; c <= 30; ++c)
            QVERIFY(flat.contains(QString::number(123456.25 + r * 1000 + c, 'g', 15)));
    // Each tag is on as many pages as the columns take.
    QVERIFY(seen.size() == 120);
    // All tags must appear the same number of times, one per band, and there must be at least two
    // bands.
    const int bands = seen.begin().value();
    QVERIFY(bands >= 2);
    for (int n : seen)
        QCOMPARE(n, bands);
}

// The first row's tag is 40 words long and its comment is 40 more; a second row gives short
// values.
void GridExportTest::aColumnWiderThanWhatIsLeftGoesOnToTheNextPage()
{
    // A tag number as long as a page and a long comment beside it: the comment goes on
    // over the pages after the tags, every word of both printed whole within the margins.
    QStringList tagWords, commentWords;
    for (int i = 0; i < 40; ++i) {
        tagWords << QStringLiteral("forty%1").arg(i);
        commentWords << QStringLiteral("thousand%1").arg(i);
    }
    MemoryRowSource src({{"Tag No", FieldKind::Text, true, {}, {}}, {"Comments", FieldKind::Memo, true, {}, {}}});
    src.setRows({{tagWords.join(u' '), commentWords.join(u' ')}, {QStringLiteral("A2"), QStringLiteral("short")}});
    DataGrid grid;
    grid.setSource(&src);
    grid.addColumn("Tag No");
    grid.addColumn("Comments");
    ComponentPrinter printer;
    GridPrintLink* link = printer.addLink(&grid, "Comments");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("comments.pdf");
    QVERIFY(link->exportToPdf(pdf));
    const QList<GridTest::PdfWord> words = GridTest::pdfWords(pdf);
    QVERIFY2(!words.isEmpty(), "pdftotext read nothing");
    // The right margin is in millimetres; 72 / 25.4 turns it into PDF points, the unit the word
    // positions use.
    const double margin = link->margins().right() * 72 / 25.4;
    QString printed;
    for (const GridTest::PdfWord& w : words) {
        // One point of slack for rounding; any word further right would run into the margin.
        QVERIFY2(w.right <= w.pageWidth - margin + 1, qPrintable(w.text));
        printed += w.text + u' ';
    }
    for (const QStringList& text : {tagWords, commentWords}) {
        qsizetype at = 0;
        for (const QString& word : text) {
            // The trailing space stops "forty1" from matching inside "forty10". Searching on from
            // the last match checks the order.
            at = printed.indexOf(word + u' ', at);
            QVERIFY2(at >= 0, qPrintable(word));
        }
    }
}

// Each large export or printout must open exactly one progress window and close it when done.
void GridExportTest::longWorkShowsProgress()
{
    MemoryRowSource src({{"Tag No", FieldKind::Text, true, {}, {}}, {"Weight", FieldKind::Float, true, {}, {}}});
    std::vector<std::vector<QVariant>> rows;
    for (int r = 0; r < 5000; ++r)
        rows.push_back({QString::number(r), double(r)});
    src.setRows(rows);
    DataGrid grid;
    grid.setSource(&src);
    grid.addColumn("Tag No");
    grid.addColumn("Weight");
    grid.columnByField("Weight")->setSortOrder(SortOrder::Descending);
    QTemporaryDir dir;
    QVERIFY(exportGrid(grid, dir.filePath("big.csv"), GridExportFormat::Csv).ok);
    // The CSV export of 5000 sorted rows opened the first window and left it closed.
    QCOMPARE(progressState().windowsCreated, 1);
    QVERIFY(!progressState().open);
    QVERIFY(exportGrid(grid, dir.filePath("big.xlsx"), GridExportFormat::Xlsx).ok);
    QCOMPARE(progressState().windowsCreated, 2);
    ComponentPrinter printer;
    QVERIFY(printer.addLink(&grid, "Big")->exportToPdf(dir.filePath("big.pdf")));
    QCOMPARE(progressState().windowsCreated, 3);
    QVERIFY(!progressState().open);
    // A small export is over in a moment: no window.
    src.setRows({{QString("1"), 1.0}});
    // After the source shrinks to one row, the count stays at 3.
    QVERIFY(exportGrid(grid, dir.filePath("small.csv"), GridExportFormat::Csv).ok);
    QCOMPARE(progressState().windowsCreated, 3);
}

QTEST_MAIN(GridExportTest)
#include "tst_GridExport.moc"

// The texts of a column taken by value: each row's text is the one the grid shows, and
// rows of the same value share one text.
void GridExportTest::eachDistinctValueIsFormattedOnce()
{
    // Four kinds of column with repeated values, empty values and near-equal numbers, to check
    // that texts are shared by value.
    MemoryRowSource source{{{"Tag No", FieldKind::Text, true, {}, {}},
                            {"Weight", FieldKind::Float, true, {}, {}},
                            {"Born", FieldKind::Date, true, {}, {}},
                            {"Head", FieldKind::Integer, true, {}, {}}}};
    const QVariant none;
    // Values that display alike stay distinct: "A" and "a", an empty value and "", 0.0 and -0.0,
    // and 1.25 and 1.2500000001.
    source.setRows({{"A", 1.25, QDate(2003, 7, 5), 3},
                    {"B", 1.25, QDate(2003, 7, 5), 3},
                    {"A", 0.0, QDate(2003, 7, 6), none},
                    {"a", -0.0, none, 3},
                    {none, 1.2500000001, QDate(2003, 7, 5), 4},
                    {"", 1.25, QDate(1850, 1, 1), none}});
    DataGrid grid;
    grid.setSource(&source);
    for (const char* f : {"Tag No", "Weight", "Born", "Head"})
        grid.addColumn(f);
    const std::vector<GridColumn*> columns = grid.model()->shownColumns();
    const std::vector<BulkColumn> bulk = readColumnsInBulk(*grid.model(), columns);
    // Distinct values by column: texts A, B, a, none, ""; weights 1.25, 0.0, -0.0, 1.2500000001;
    // dates 7/5, 7/6, none, 1850; head counts 3, none, 4.
    const int distinct[] = {5, 4, 4, 3};
    for (size_t c = 0; c < bulk.size(); ++c) {
        std::vector<QString> texts;
        // textsByRow fills texts with one entry per distinct value and returns, for each row, the
        // index of that row's text.
        const std::vector<int> byRow = bulk[c].textsByRow(texts);
        QCOMPARE(int(byRow.size()), source.rowCount());
        // The count of distinct texts must match the count of distinct values, so a value is never
        // formatted twice and two values never share one entry.
        QCOMPARE(int(texts.size()), distinct[c]);
        for (int r = 0; r < source.rowCount(); ++r)
            QCOMPARE(texts[size_t(byRow[size_t(r)])], bulk[c].text(r));
    }
}

// A text summed from its characters is exactly as wide as the laid-out text, kerned pairs,
// ligatures, other scripts, tabs and line ends included: the columns and the right-aligned
// numbers of a printout land where they did.
void GridExportTest::summedWidthsAreTheLaidOutOnes()
{
    // A high-resolution PDF printer, so widths are measured in the printer's device units, as in a
    // printout.
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    QFont bold(QStringLiteral("Arial"), 8);
    bold.setBold(true);
    // DejaVu Sans kerns its pairs ("AV", "To") and joins "ffi" where the Arial stand-ins here do not.
    for (const QFont& font : {QFont(QStringLiteral("Arial"), 8), bold, QFont(QStringLiteral("Times New Roman"), 11),
                              QFont(QStringLiteral("DejaVu Sans"), 8)}) {
        TextWidths widths(font, &printer);
        const QFontMetricsF fm(font, &printer);
        const char* const texts[] = {
            "",          "0",        "10-00001",  "11/11/2011", "1111",    "AVAVA",
            "To Tw Ty",  "Wa Yo LT", "office fi", "ffi",        "  two  ", "Zoë Ñandú",
            "Ærø ß",     "a\tb",     "x\u00ADy",  "日本の牛",   "A日V",    "Pasture 5 - Winter",
            "$1,234.50", "-0.25",    "e\u0301te", "\u00A0V"};
        // The texts cover the empty string, digits, kerned pairs, ligatures, non-ASCII letters,
        // CJK, a tab, a soft hyphen, a combining accent and a no-break space.
        for (const char* t : texts) {
            const QString text = QString::fromUtf8(t);
            // Exactly, not within a tolerance: a width decides where a right-aligned text starts.
            QVERIFY2(widths.width(text) == fm.horizontalAdvance(text), t);
            QVERIFY2(widths.width(text) == fm.horizontalAdvance(text), t); // the pairs measured before
        }
        // widestLine takes the widest of the lines split at "\n"; here the middle line, "WAVE
        // WAVE", is the widest.
        QVERIFY(widths.widestLine(QStringLiteral("AV\nWAVE WAVE\nTo")) == fm.horizontalAdvance("WAVE WAVE"));
    }
}

namespace {

// What poppler says of a PDF besides its pages: nothing when it reads it cleanly.
QString popplerComplaints(const QString& pdf, const QString& tool = QStringLiteral("pdftotext"))
{
    // Runs a poppler tool and returns its stderr. An empty string means the tool read the file
    // without warnings.
    QProcess p;
    // pdftotext writes its text to /dev/null, since only its complaints matter here; pdfinfo takes
    // the file alone.
    p.start(tool, tool == u"pdftotext" ? QStringList{pdf, QStringLiteral("/dev/null")} : QStringList{pdf});
    // Waits up to 120 seconds, then reports the tool as unfinished.
    if (!p.waitForFinished(120000))
        return QStringLiteral("%1 did not finish").arg(tool);
    const QString err = QString::fromUtf8(p.readAllStandardError()).trimmed();
    // A clean exit still returns whatever was printed on stderr; a failed one is named as a
    // failure with that stderr.
    return p.exitCode() == 0 ? err : QStringLiteral("%1 failed: %2").arg(tool, err);
}

// Each word of each page with where it sits, to the hundredth of a point.
QStringList placedWords(const QString& pdf)
{
    // Each word is written with page, left and right edges to two decimals, then text, so
    // comparing two lists compares positions as well as words.
    QStringList out;
    for (const PdfWord& w : pdfWords(pdf))
        out << QStringLiteral("%1 %2 %3 %4").arg(w.page).arg(w.left, 0, 'f', 2).arg(w.right, 0, 'f', 2).arg(w.text);
    return out;
}

} // namespace

// A grouped printout with totals, group footers and a memo running over several pages, painted
// on several threads and joined, is the printout one painter paints: every page's words in the
// same places, the page numbers going on from part to part.
void GridExportTest::printoutPaintedInPartsIsThePrintoutPaintedWhole()
{
    // The eight hostile rows plus 700 generated ones. Names cycle through four pastures, so
    // grouping by Name gives several groups with footers, and every 50th row gets a memo.
    std::vector<std::vector<QVariant>> rows = hostileRows();
    const QStringList pastures{"North Field", "Creek", "Hill Pasture 12", "Home"};
    for (int r = 0; r < 700; ++r)
        rows.push_back({QStringLiteral("G%1").arg(r), QStringLiteral("%1").arg(3000 + r * 7), pastures[r % 4], r * 1.25,
                        300.0 + r % 97, QDate(2015, 1, 1).addDays(r), QTime(6, r % 60, 0),
                        r % 50 == 0 ? QVariant(QStringLiteral("calved early, pulled")) : QVariant()});
    MemoryRowSource source{hostileFields()};
    source.setRows(rows);
    DataGrid grid;
    grid.setKeyFieldName("Animal ID");
    grid.setSource(&source);
    for (const auto& f : hostileFields())
        grid.addColumn(f.name);
    // The grouping, sorting and summaries are set inside one update bracket, and groups are
    // expanded afterwards so every row prints.
    grid.beginUpdate();
    grid.groupBy(grid.columnByField("Name"));
    grid.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
    grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
    grid.columnByField("Tag No")->setFooterFormat("Count is 0");
    grid.columnByField("Weight")->setFooterSummaryType(SummaryType::Sum);
    grid.columnByField("Weight")->setFooterFormat("Sum is 0.00");
    // One summary group with a count on Tag No and a sum on Weight, shown in each group footer.
    GridSummaryGroup group{"Default", true, {}};
    group.items.push_back({"Tag No", SummaryType::Count, "Count is 0", grid.columnByField("Tag No")->name()});
    group.items.push_back({"Weight", SummaryType::Sum, "Sum is 0.00", grid.columnByField("Weight")->name()});
    grid.setSummaryGroups({group});
    grid.endUpdate();
    grid.expandAll();
    ComponentPrinter printer;
    printer.setPrintTitle("Pastorin Records");
    GridPrintLink* link = printer.addLink(&grid, "Livestock Records");

    QTemporaryDir dir;
    const QString whole = dir.filePath("whole.pdf");
    // One thread gives the reference printout that every run in parts is compared with.
    link->setPdfThreads(1);
    QVERIFY(link->exportToPdf(whole));
    const QStringList pages = pdfPages(whole);
    const QStringList words = placedWords(whole);
    QVERIFY(pages.size() > 20);
    QVERIFY(pages.join(u' ').contains("Sum is"));
    // Counts /FontFile2 entries, the embedded TrueType font streams; -1 if the file cannot be
    // opened.
    auto fonts = [](const QString& pdf) {
        QFile f(pdf);
        return f.open(QIODevice::ReadOnly) ? f.readAll().count("/FontFile2") : -1;
    };
    // Each thread count must give a PDF that both poppler tools read without complaint and whose
    // page texts and word positions match the single-thread printout.
    for (int threads : {2, 3, 7, 0}) {
        const QString parts = dir.filePath(QStringLiteral("parts%1.pdf").arg(threads));
        link->setPdfThreads(threads);
        QVERIFY(link->exportToPdf(parts));
        QCOMPARE(popplerComplaints(parts), QString());
        QCOMPARE(popplerComplaints(parts, QStringLiteral("pdfinfo")), QString());
        QCOMPARE(pdfPages(parts), pages);
        QCOMPARE(placedWords(parts), words);
        // Each part embeds the fonts it uses.
        if (threads > 1)
            QVERIFY(fonts(parts) > fonts(whole));
    }
    // The last page reads "Page N of N" with N the total page count, so page numbers run on across
    // the joins.
    QCOMPARE(pages.last().contains(QStringLiteral("Page %1 of %1").arg(pages.size())), true);
}

namespace {

// A PDF as Qt writes it, of pages each showing their text; title heads its information.
QByteArray pdfOf(const QStringList& pageTexts, const QString& title = {})
{
    // Writes into a QByteArray through a QBuffer, so no file is needed.
    QByteArray data;
    QBuffer buffer(&data);
    buffer.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&buffer);
        writer.setTitle(title);
        QPainter p(&writer);
        p.setFont(QFont(QStringLiteral("Arial"), 12));
        for (int i = 0; i < pageTexts.size(); ++i) {
            if (i > 0)
                writer.newPage();
            // Each page gets one line of text at the same spot, so pdftotext gives back exactly
            // that page's text.
            p.drawText(QPointF(500, 1000), pageTexts[i]);
        }
    }
    return data;
}

// Returns the value of one "Key: value" line from pdfinfo's output, trimmed, or an empty string if
// there is no such line.
QString pdfInfo(const QString& pdf, const QString& key)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    p.waitForFinished(60000);
    for (const QString& line : QString::fromUtf8(p.readAllStandardOutput()).split(u'\n'))
        if (line.startsWith(key + u':'))
            return line.mid(key.size() + 1).trimmed();
    return {};
}

} // namespace

void GridExportTest::joinedPartsKeepEveryPageInOrder()
{
    // Parts of one, three and two pages; the first's title holds what looks like a reference.
    const std::vector<QByteArray> parts{pdfOf({"first page"}, "Herd 3 0 R (spring) \\ [tally]"),
                                        pdfOf({"second page", "third page", "fourth page"}, "not kept"),
                                        pdfOf({"fifth page", "sixth page"})};
    QTemporaryDir dir;
    const QString joined = dir.filePath("joined.pdf");
    QFile file(joined);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QString error;
    // joinPdfParts returns the total page count, 1 + 3 + 2 = 6, and leaves the error empty on
    // success.
    QCOMPARE(joinPdfParts(parts, file, &error), 6);
    QVERIFY(error.isEmpty());
    file.close();
    QCOMPARE(popplerComplaints(joined), QString());
    QCOMPARE(popplerComplaints(joined, QStringLiteral("pdfinfo")), QString());
    QCOMPARE(pdfInfo(joined, "Pages"), QString("6"));
    // The joined file takes its title from the first part.
    QCOMPARE(pdfInfo(joined, "Title"), QString("Herd 3 0 R (spring) \\ [tally]"));
    const QStringList pages = pdfPages(joined);
    const QStringList want{"first page", "second page", "third page", "fourth page", "fifth page", "sixth page"};
    QCOMPARE(pages.size(), want.size());
    // Page texts come back in the order of the parts and of the pages within each part.
    for (int i = 0; i < want.size(); ++i)
        QCOMPARE(pages[i].trimmed(), want[i]);

    // One part alone comes back as itself.
    QBuffer one;
    one.open(QIODevice::WriteOnly);
    // The error pointer is optional. A single part gives back its own page count.
    QCOMPARE(joinPdfParts({parts[1]}, one), 3);
}

void GridExportTest::partsThatAreNotWholeAreNotJoined()
{
    const QByteArray good = pdfOf({"a page", "another"});
    // Each case is joined after a good part, so a bad part must fail the whole join even when
    // something valid came before it.
    const struct {
        const char* name;
        QByteArray part;
    } cases[] = {
        {"empty", QByteArray()},
        {"not a PDF", QByteArray("Tag No,Weight\n123,500\n")},
        {"cut short", good.left(good.size() / 2)},
        {"table pointing past the end", good.left(good.lastIndexOf("startxref")) + "startxref\n99999999\n%%EOF\n"},
    };
    for (const auto& c : cases) {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        QString error;
        // A failed join returns a negative count and sets an error.
        QVERIFY2(joinPdfParts({good, c.part}, out, &error) < 0, c.name);
        QVERIFY2(!error.isEmpty(), c.name);
    }
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    QString error;
    // An empty list of parts is also a failure.
    QVERIFY(joinPdfParts({}, out, &error) < 0);
}
