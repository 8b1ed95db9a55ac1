/*
 * Exercises the grid helpers against the small test herd: building columns from the visible
 * fields, the two grid looks, the default summary group, resetting a saved layout, the exports and
 * what they tell the user, and passing a font choice on to grids, trees and print links. Before
 * each test, init points the application folder at a fresh temporary directory and installs a
 * message recorder, and cleanup removes both. Layout files and export files therefore land in that
 * directory, and message boxes land in the recorder, which answers them from queued replies.
 * SearchGrid binds a grid named dxDBGridSearch to a fresh herd source. The column names the tests
 * expect are that object name followed by the field name with its spaces removed.
 */
#include "components/pDevExpress.h"

#include "tests/platform/grid/GridHerdFixture.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/FontDialog.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Platform;

namespace {

// Source is declared before grid, so it is built first and destroyed last; the grid only holds the
// raw pointer from source.get().
struct SearchGrid {
    std::unique_ptr<MemoryRowSource> source = GridTest::makeHerd();
    DataGrid grid;
    SearchGrid()
    {
        // This name is the prefix of every generated column name checked below, e.g. "Tag No"
        // becomes dxDBGridSearchTagNo.
        grid.setObjectName("dxDBGridSearch");
        grid.setSource(source.get());
    }
};

} // namespace

class DevExpressHelpersTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void createGridColumnsFromVisibleFields();
    void initializeGridGivesTheTwoLooks();
    void summaryGroupFollowsTheFooters();
    void resetAsksThenResets();
    void exportsTellTheUser();
    void fontsReachGridsTreesAndLinks();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<MessageRecorder> m_messages;
};

// Runs before each test, so layout files written by one test cannot be found by the next.
void DevExpressHelpersTest::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    setApplicationFolderForTesting(m_dir->path());
    m_messages = std::make_unique<MessageRecorder>();
}

// Undoes init in reverse order: the folder setting is cleared before the directory it names is
// deleted.
void DevExpressHelpersTest::cleanup()
{
    m_messages.reset();
    setApplicationFolderForTesting({});
    m_dir.reset();
}

void DevExpressHelpersTest::createGridColumnsFromVisibleFields()
{
    // A grid with no source bound is expected to make CreateGridColumns report failure.
    DataGrid bare;
    QVERIFY(!CreateGridColumns(&bare, "Animal ID"));

    SearchGrid s;
    // A column added by hand beforehand; the rebuild must replace it rather than keep it next to
    // the generated ones.
    s.grid.addColumn("Sex");
    QVERIFY(CreateGridColumns(&s.grid, "Animal ID"));
    QCOMPARE(s.grid.keyFieldName(), QString("Animal ID"));
    QStringList names;
    for (GridColumn* c : s.grid.columnsInVisualOrder())
        names << c->name();
    // "Dam ID" is a hidden field: no column; the old Sex column is gone.
    QCOMPARE(names, QStringList({"dxDBGridSearchAnimalID", "dxDBGridSearchTagNo", "dxDBGridSearchSex",
                                 "dxDBGridSearchBirthWeight", "dxDBGridSearchWeaningWeight",
                                 "dxDBGridSearchDateofBirth", "dxDBGridSearchPasture", "dxDBGridSearchComments"}));
}

void DevExpressHelpersTest::initializeGridGivesTheTwoLooks()
{
    SearchGrid s;
    CreateGridColumns(&s.grid, "Animal ID");
    // Tag No is marked read-only before InitializeGrid, so the editable look below can be seen to
    // colour it apart from the other columns.
    s.grid.columnByField("Tag No")->setReadOnly(true);
    // The true branch gives the light blue grid and column colour, auto search on, editing off,
    // the layout stored to an ini file, and Arial 8 cells.
    InitializeGrid(&s.grid, true);
    QCOMPARE(s.grid.gridColor(), QColor(0xE1, 0xF7, 0xFF));
    QCOMPARE(s.grid.columnByField("Sex")->color(), QColor(0xE1, 0xF7, 0xFF));
    QVERIFY(s.grid.autoSearch());
    QVERIFY(!s.grid.isEditable());
    QVERIFY(s.grid.storeToIniFile());
    QCOMPARE(s.grid.cellFont().family(), QString("Arial"));
    QCOMPARE(s.grid.cellFont().pointSize(), 8);

    // The false branch turns on editing and turns off auto search, and only read-only columns keep
    // the light blue.
    InitializeGrid(&s.grid, false);
    QVERIFY(s.grid.isEditable());
    QVERIFY(!s.grid.autoSearch());
    QCOMPARE(s.grid.columnByField("Tag No")->color(), QColor(0xE1, 0xF7, 0xFF)); // read-only column
    QVERIFY(s.grid.columnByField("Sex")->color() != QColor(0xE1, 0xF7, 0xFF));
}

void DevExpressHelpersTest::summaryGroupFollowsTheFooters()
{
    SearchGrid s;
    CreateGridColumns(&s.grid, "Animal ID");
    GridColumn* tag = s.grid.columnByField("Tag No");
    // Two footers: a count on Tag No, and a sum on Birth Weight that reads the Weaning Weight
    // field. The default group must therefore take the column's summary field, not the column's
    // own field.
    tag->setFooterSummaryType(SummaryType::Count);
    tag->setFooterFormat("Count is 0");
    GridColumn* bw = s.grid.columnByField("Birth Weight");
    bw->setFooterSummaryType(SummaryType::Sum);
    bw->setFooterSummaryField("Weaning Weight");
    bw->setFooterFormat("Sum is 0.00");

    // One existing non-default group, which must survive both calls.
    s.grid.setSummaryGroups({{"Other", false, {{"Sex", SummaryType::Count, "", "x"}}}});
    SetGridSummaryGroup(&s.grid); // not grouped: nothing changes
    QCOMPARE(int(s.grid.summaryGroups().size()), 1);

    // Grouping by Pasture is what makes the call act. The row footer is switched off first to
    // prove the call turns it back on.
    s.grid.groupBy(s.grid.columnByField("Pasture"));
    s.grid.setShowRowFooter(false);
    SetGridSummaryGroup(&s.grid);
    QVERIFY(s.grid.showRowFooter());
    QCOMPARE(int(s.grid.summaryGroups().size()), 2);
    // The new group is appended after Other, at index 1. Its two items follow the two footers in
    // column order: Tag No, then Birth Weight.
    const GridSummaryGroup& def = s.grid.summaryGroups()[1];
    QCOMPARE(def.name, QString("Default"));
    QVERIFY(def.isDefault);
    QCOMPARE(int(def.items.size()), 2);
    QCOMPARE(def.items[1].fieldName, QString("Weaning Weight")); // the column's summary field
    QCOMPARE(def.items[1].columnName, QString("dxDBGridSearchBirthWeight"));
    // East: 600 + nothing for T07.
    GridModel* m = s.grid.model();
    // The footer format "Sum is 0.00" gives the two-decimal text for the model's index(0, 0).
    QCOMPARE(m->groupFooterText(m->index(0, 0), bw), QString("Sum is 600.00"));
    SetGridSummaryGroup(&s.grid); // rebuilt, not doubled
    QCOMPARE(int(s.grid.summaryGroups()[1].items.size()), 2);
}

void DevExpressHelpersTest::resetAsksThenResets()
{
    SearchGrid s;
    CreateGridColumns(&s.grid, "Animal ID");
    // The Settings subfolder does not exist yet, and saveLayout below is still expected to
    // succeed.
    const QString file = m_dir->filePath("Settings/VRKSearch.ini");
    s.grid.setLayoutFileName(file);
    QVERIFY(s.grid.loadLayout()); // no file yet: the defaults are taken
    const int width = s.grid.columnByField("Sex")->width();
    // The widened Sex column marks the saved custom layout.
    s.grid.columnByField("Sex")->setWidth(width + 30);
    QVERIFY(s.grid.saveLayout());

    // The answer is No: the file and the widened column must both remain, and the question names
    // the caption passed in.
    m_messages->queueAnswer(false);
    ResetGridSettings(&s.grid, file, "Livestock List (Grid View)");
    QCOMPARE(m_messages->lastText(),
             QString("Are you sure you want to reset the settings of the Livestock List (Grid View) to the default?"));
    QVERIFY(QFile::exists(file));
    QCOMPARE(s.grid.columnByField("Sex")->width(), width + 30);

    // The answer is Yes: the file is deleted and the grid returns to its default layout, so Sex
    // gets back the width read before widening.
    m_messages->queueAnswer(true);
    ResetGridSettings(&s.grid, file, "Livestock List (Grid View)");
    QVERIFY(!QFile::exists(file));
    QCOMPARE(s.grid.columnByField("Sex")->width(), width);

    // Yes without a file still resets the grid; no grid only deletes.
    s.grid.columnByField("Sex")->setVisible(false);
    m_messages->queueAnswer(true);
    ResetGridSettings(&s.grid, file, "Search");
    QVERIFY(s.grid.columnByField("Sex")->isVisible());
    m_messages->queueAnswer(true);
    // A null grid with a Yes answer; the test only needs the call to return.
    ResetGridSettings(static_cast<DataGrid*>(nullptr), file, "Search");
}

void DevExpressHelpersTest::exportsTellTheUser()
{
    SearchGrid s;
    CreateGridColumns(&s.grid, "Animal ID");

    // The request describes the dialog without showing it: the filters ending in an All Files
    // fallback, the default suffix, the start folder and an empty suggested name.
    const FileDialogRequest request = ExportFileDialogRequest(GridExportKind::CSV, m_dir->path());
    QCOMPARE(request.filters, QStringList({"Text (csv) Files (*.csv)", "All Files (*.*)"}));
    QCOMPARE(request.defaultSuffix, QString("csv"));
    QCOMPARE(request.folder, m_dir->path());
    QVERIFY(request.fileName.isEmpty());
    // An empty folder is accepted; only the first Excel filter is checked.
    QCOMPARE(ExportFileDialogRequest(GridExportKind::Excel, {}).filters.first(), QString("Excel Files (*.xlsx)"));

    const QString csv = m_dir->filePath("herd.csv");
    // This success message holds the bare path, without quotes.
    ExportGridToCSV(&s.grid, csv);
    QCOMPARE(m_messages->lastText(), "Successfully saved the file: " + csv);
    QVERIFY(QFile::exists(csv));

    // A bare name gets the extension.
    ExportGridToExcel(&s.grid, m_dir->filePath("herd"));
    QVERIFY(QFile::exists(m_dir->filePath("herd.xlsx")));

    ExportGridToHTML(&s.grid, m_dir->filePath("herd.htm"));
    ExportGridToText(&s.grid, m_dir->filePath("herd.txt"));
    QVERIFY(QFile::exists(m_dir->filePath("herd.htm")) && QFile::exists(m_dir->filePath("herd.txt")));

    // Cancelled: nothing said.
    const int before = m_messages->count();
    // Counting messages before and after catches a message of any kind, not just a change in the
    // last text.
    ExportGridToCSV(&s.grid, QString());
    QCOMPARE(m_messages->count(), before);

    // A text longer than a sheet cell holds: saved, cut with a mark, and the user told.
    s.source->setValue(0, s.source->fieldIndex("Tag No"), QString(40000, u'7'));
    ExportGridToExcel(&s.grid, m_dir->filePath("long.xlsx"));
    // The report follows the path after two CRLF pairs and begins with the number of texts that
    // were cut, here 1.
    QVERIFY(m_messages->lastText().startsWith("Successfully saved the file: " + m_dir->filePath("long.xlsx")
                                              + "\r\n\r\n1 text(s) longer"));

    // A file that cannot be written: the error box with the export's text.
    ExportGridToCSV(&s.grid, m_dir->filePath("no/such/folder/herd.csv"));
    // Other messages may follow the error, so every recorded message is scanned for an error
    // starting with the CSV failure text.
    bool reported = false;
    for (const RecordedMessage& msg : m_messages->recorded())
        reported = reported
                   || (msg.kind == MessageKind::Error
                       && msg.text.startsWith("Error: cannot export the data a csv text file."));
    QVERIFY(reported);
    // The workbook's failure shows its reason too.
    ExportGridToExcel(&s.grid, m_dir->filePath("no/such/folder/herd.xlsx"));
    QVERIFY(m_messages->lastText().startsWith("Error: cannot export the data to Excel.\r\n\r\nException Message: "));
}

void DevExpressHelpersTest::fontsReachGridsTreesAndLinks()
{
    // The dialog is configured but never shown; the helpers read its current font and colour.
    FontDialog dialog;
    QFont font("DejaVu Sans", 11);
    font.setItalic(true);
    dialog.setCurrentFont(font);
    dialog.setColor(QColor(Qt::darkRed));

    SearchGrid s;
    // Cells take the dialog's point size, headers its italic style, and cell text its colour.
    SetGridFonts(&s.grid, &dialog);
    QCOMPARE(s.grid.cellFont().pointSize(), dialog.currentFont().pointSize());
    QCOMPARE(s.grid.headerFont().italic(), true);
    QCOMPARE(s.grid.cellFontColor(), QColor(Qt::darkRed));

    TreeList tree;
    SetTreeListFonts(&tree, &dialog);
    QCOMPARE(tree.cellFont().italic(), true);

    GridPrintLink link;
    // The title size is read first, because only the title's family should follow the dialog.
    const int titleSize = link.reportTitleFont.pointSize();
    SetGridReportLinkFonts(&link, &dialog);
    QCOMPARE(link.mainFont.italic(), true);
    QCOMPARE(link.reportTitleFont.pointSize(), titleSize); // the title keeps its size
    QCOMPARE(link.reportTitleFont.family(), dialog.currentFont().family());
    // On a grid link the colour goes to the band.
    QCOMPARE(link.bandColor, QColor(Qt::darkRed));

    GridPrintLink treeLink;
    // A copy taken before the call. The tree variant must leave the band font equal to it and put
    // the colour on the header instead.
    const QFont band = treeLink.bandFont;
    SetTreeListReportLinkFonts(&treeLink, &dialog);
    QCOMPARE(treeLink.bandFont, band); // no band font on a tree link
    QCOMPARE(treeLink.headerColor, QColor(Qt::darkRed));
}

QTEST_MAIN(DevExpressHelpersTest)
#include "tst_pDevExpress.moc"
