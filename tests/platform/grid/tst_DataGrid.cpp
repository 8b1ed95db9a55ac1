/*
 * Exercises the data grid over in-memory row sources. Areas covered: sorting by header clicks and
 * from code, grouping with group and footer summaries, condition filters and the filter row,
 * layouts saved to and loaded from ini files, selection and current-row sync with the source,
 * editing, hit testing, exports, printing, and how footer texts share cells. Most tests build a
 * HerdGrid over the eight-animal fixture and read the result as tags in view order, as model rows,
 * or from exported files read back independently. Several compare the grid against an order worked
 * out separately with a stable sort, so the order the grid keeps must equal a fresh sort.
 */
#include "tests/platform/grid/GridHerdFixture.h"
#include "tests/platform/grid/GridReadBack.h"

#include "platform/core/IniFile.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridExport.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/GridWidgets.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFile>
#include <QHeaderView>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QSet>
#include <QSignalSpy>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>

#include <functional>
#include <numeric>

using namespace Platform;
using GridTest::readDelimited;
using GridTest::zipEntry;

namespace {

// Builds the herd grid the way a screen does: named columns over the fixture herd.
struct HerdGrid {
    // Declared before the grid so the source outlives it: members are destroyed in reverse order.
    std::unique_ptr<MemoryRowSource> source = GridTest::makeHerd();
    std::unique_ptr<DataGrid> grid = std::make_unique<DataGrid>();

    HerdGrid()
    {
        // The object name prefixes every column name. It shows up in layout keys such as
        // "dxDBVRKGridSex" and in filter editor names such as "dxDBVRKGridTagNoFilter".
        grid->setObjectName("dxDBVRKGrid");
        // The key field is what selectedKeys, currentKey and locateKey work with.
        grid->setKeyFieldName("Animal ID");
        grid->setSource(source.get());
        for (const char* f :
             {"Animal ID", "Tag No", "Sex", "Birth Weight", "Weaning Weight", "Date of Birth", "Pasture"})
            grid->addColumn(f);
        // Animal ID stays a column but is hidden, leaving six shown columns in the order added.
        grid->columnByField("Animal ID")->setVisible(false);
        grid->resize(700, 400);
    }
    GridColumn* col(const char* field) const { return grid->columnByField(field); }
    // Source field 1 is "Tag No". Each source row in view order gives one tag, so sort and filter
    // results read as a tag list.
    QStringList tagsInViewOrder() const
    {
        QStringList tags;
        for (int r : grid->model()->viewOrder())
            tags << source->value(r, 1).toString();
        return tags;
    }
};

// Everything is set inside one update so the rows are rebuilt once at the end. The footer and the
// "Default" summary group both count Tag No and sum Birth Weight. The 0 in a format is where the
// number goes, with the decimals the format shows: East's 88 + 95 reads "Sum is 183.00".
void groupByPastureWithTotals(HerdGrid& h)
{
    h.grid->beginUpdate();
    h.grid->groupBy(h.col("Pasture"));
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.col("Tag No")->setFooterSummaryType(SummaryType::Count);
    h.col("Tag No")->setFooterFormat("Count is 0");
    h.col("Birth Weight")->setFooterSummaryType(SummaryType::Sum);
    h.col("Birth Weight")->setFooterFormat("Sum is 0.00");
    GridSummaryGroup group{"Default", true, {}};
    group.items.push_back({"Tag No", SummaryType::Count, "Count is 0", h.col("Tag No")->name()});
    group.items.push_back({"Birth Weight", SummaryType::Sum, "Sum is 0.00", h.col("Birth Weight")->name()});
    h.grid->setSummaryGroups({group});
    h.grid->endUpdate();
}

} // namespace

class DataGridTest : public QObject {
    Q_OBJECT
private slots:
    void headerClickSortsAndToggles();
    void shiftClickAddsSortLevels();
    void sortingFromCodeRebuildsOnce();
    void groupingWithGroupAndFooterTotals();
    void groupedRowsSortWhateverOrderTheyCameIn();
    void summaryOverAnotherField();
    void layoutRoundTripThroughIniFile();
    void layoutFileCountsAreBoundedByTheGrid();
    void footerShowsEveryColumnsCell();
    void footerTextRunsOnOverEmptyCells();
    void restoreDefaultsUndoesTheUser();
    void selectionHandsOverKeysInViewOrder();
    void currentRowFollowsBothWays();
    void suspendedSourceReloadsOnceOnResume();
    void filterAndAutoSearch();
    void filterRowTypedPerColumn();
    void filterRowKeepsSnapshotsAndLayout();
    void filterRowFollowsColumnsChangedInOneUpdate();
    void keptOrderIsTheOrderOfAFreshSort();
    void textsSortAsTheirWholeTextsDo();
    void numbersSortWithinRowsInOrderOfTheLeadingKey();
    void columnAddedToAGridShowingRows();
    void enterMovesToTheNextCellOfAnEditableGrid();
    void checkColumnTogglesYAndN();
    void twoTitleLinesMakeTheHeaderTaller();
    void hitTestFindsEachArea();
    void expandAllOpensGroupsNotDataRows();
    void readsOnlyRowsOnScreen();
    void exportsGroupedGridWithCollapsedGroups();
    void printPreviewRendersToPdf();
    void columnChooserAndBestFit();
    void dragHeaderIntoGroupBoxAndOut();
};

// Clicks land 10 px into the Tag No section. The first click sorts ascending without case, so t05
// falls between T04 and T06. The second click turns the same column to descending, which puts T10
// first.
void DataGridTest::headerClickSortsAndToggles()
{
    HerdGrid h;
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    QHeaderView* header = h.grid->view()->header();
    const int tag = h.col("Tag No")->index();
    const QPoint at(header->sectionViewportPosition(tag) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T01", "T02", "T03", "T04", "t05", "T06", "T07", "T10"})); // no case
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(h.tagsInViewOrder().first(), QString("T10"));
    QCOMPARE(h.col("Tag No")->sortOrder(), SortOrder::Descending);
}

// A plain click on Sex starts a one-level sort. Shift-clicks add Birth Weight as a second level,
// then turn it to descending. Trace: B is T06; F rows by weight descending are T10 80.5, T04 79,
// T01 76, t05 71.25; M is T02 92, then T03 with no weight last; S is T07.
void DataGridTest::shiftClickAddsSortLevels()
{
    HerdGrid h;
    h.grid->headerClicked(h.col("Sex"), false);
    h.grid->headerClicked(h.col("Birth Weight"), true);
    h.grid->headerClicked(h.col("Birth Weight"), true); // second shift-click: that level descends
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T06", "T10", "T04", "T01", "t05", "T02", "T03", "T07"}));
    QCOMPARE(h.col("Sex")->sortIndex(), 0);
    QCOMPARE(h.col("Birth Weight")->sortIndex(), 1);
    // A plain click sorts by that column alone.
    h.grid->headerClicked(h.col("Tag No"), false);
    QCOMPARE(h.col("Sex")->sortOrder(), SortOrder::None);
    QCOMPARE(int(h.grid->model()->sortColumns().size()), 1);
}

// Changes made between beginUpdate and endUpdate produce a single rowsRebuilt. Pasture descending,
// then date ascending: South T01, T02, T04; North T10, t05, T03; East T06, T07.
void DataGridTest::sortingFromCodeRebuildsOnce()
{
    HerdGrid h;
    QSignalSpy rebuilt(h.grid->model(), &GridModel::rowsRebuilt);
    h.grid->beginUpdate();
    h.grid->clearSorting();
    h.col("Pasture")->setSortOrder(SortOrder::Descending);
    h.col("Date of Birth")->setSortOrder(SortOrder::Ascending);
    h.grid->endUpdate();
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T01", "T02", "T04", "T10", "t05", "T03", "T06", "T07"}));
}

// Groups come out as East, North, South, each with its animals and then one footer row. East's
// footer is its third child. At that row, the Birth Weight cell shows the sum and the Tag No cell
// shows the count.
void DataGridTest::groupingWithGroupAndFooterTotals()
{
    HerdGrid h;
    QSignalSpy grouping(h.grid.get(), &DataGrid::groupingChanged);
    groupByPastureWithTotals(h);
    QVERIFY(grouping.count() >= 1);
    GridModel* m = h.grid->model();
    QCOMPARE(m->rowCount(), 3);
    const QModelIndex east = m->index(0, 0);
    QCOMPARE(m->rowKind(east), GridModel::RowKind::Group);
    QCOMPARE(m->data(east).toString(), QString("Pasture : East"));
    QCOMPARE(m->rowCount(east), 3); // two animals and the group footer
    const QModelIndex footer = m->index(2, h.col("Birth Weight")->index(), east);
    QCOMPARE(m->rowKind(footer), GridModel::RowKind::GroupFooter);
    QCOMPARE(m->data(footer).toString(), QString("Sum is 183.00"));
    QCOMPARE(m->data(footer.siblingAtColumn(h.col("Tag No")->index())).toString(), QString("Count is 2"));
    // North has a missing birth weight: the sum skips it, the count does not.
    const QModelIndex north = m->index(1, 0);
    QCOMPARE(m->groupFooterText(north, h.col("Birth Weight")), QString("Sum is 151.75"));
    QCOMPARE(m->groupFooterText(north, h.col("Tag No")), QString("Count is 3"));
    QCOMPARE(h.grid->footerText(h.col("Tag No")), QString("Count is 8"));
    QCOMPARE(h.grid->footerText(h.col("Birth Weight")), QString("Sum is 581.75"));
    // Within a group the rows keep the column sort.
    const QModelIndex first = m->index(0, 0, north);
    // North sorted by Tag No ascending is T03, t05, T10.
    QCOMPARE(h.source->value(m->sourceRow(first), 1).toString(), QString("T03"));

    // Min, max and average of a date and a number.
    QCOMPARE(m->summaryValue({}, "Date of Birth", SummaryType::Min).toDate(), QDate(2000, 1, 5));
    QCOMPARE(m->summaryValue(north, "Weaning Weight", SummaryType::Average).toDouble(), (510.0 + 480.0 + 530.0) / 3);
    QCOMPARE(m->summaryValue(north, "Birth Weight", SummaryType::Max).toDouble(), 80.5);

    // Two levels, then ungroup.
    h.grid->groupBy(h.col("Sex"));
    QCOMPARE(h.grid->groupCount(), 2);
    QCOMPARE(h.col("Sex")->groupIndex(), 1);
    const QModelIndex northF = m->index(0, 0, m->index(1, 0));
    QCOMPARE(m->data(northF).toString(), QString("Sex : F"));
    h.grid->clearGrouping();
    // With no grouping, the top level holds the eight animal rows.
    QCOMPARE(m->rowCount(), 8);
}

// Grouped rows sorted by a column come out the same whether the source gives them in the
// groups' order (as a dataset ordered by the grouped column does), fully sorted already, or
// in no order: equal weights keep the source's order, empty weights come first ascending.
void DataGridTest::groupedRowsSortWhateverOrderTheyCameIn()
{
    // Only ID, tag, sex, weight and pasture are filled. Every weaning weight and date is empty.
    const auto row = [](const char* tag, const char* pasture, const QVariant& weight) {
        return std::vector<QVariant>{QString("0001") + tag, tag, "F", weight, {}, {}, pasture, "-1", {}};
    };
    const struct {
        const char* tag;
        std::vector<std::vector<QVariant>> rows;
        SortOrder order;
        QStringList expected;
    } cases[] = {
        {"in the groups' order",
         {row("A", "East", 90.0), row("B", "East", 80.0), row("C", "North", 70.0), row("D", "North", {}),
          row("E", "North", 70.0), row("F", "South", 60.0)},
         SortOrder::Ascending,
         {"B", "A", "D", "C", "E", "F"}},
        {"sorted already",
         {row("B", "East", 80.0), row("A", "East", 90.0), row("D", "North", {}), row("C", "North", 70.0),
          row("E", "North", 70.0), row("F", "South", 60.0)},
         SortOrder::Ascending,
         {"B", "A", "D", "C", "E", "F"}},
        {"in no order",
         {row("F", "South", 60.0), row("C", "North", 70.0), row("A", "East", 90.0), row("D", "North", {}),
          row("B", "East", 80.0), row("E", "North", 70.0)},
         SortOrder::Ascending,
         {"B", "A", "D", "C", "E", "F"}},
        {"in the groups' order, descending",
         {row("A", "East", 90.0), row("B", "East", 80.0), row("C", "North", 70.0), row("D", "North", {}),
          row("E", "North", 70.0), row("F", "South", 60.0)},
         SortOrder::Descending,
         {"A", "B", "C", "E", "D", "F"}},
    };
    // Expected ascending: East B 80, A 90; North D empty, then C and E tied at 70 in source order;
    // South F. Descending turns the weights round but keeps C before E, and puts D after them. A
    // new HerdGrid per case means each setRows starts clean.
    for (const auto& c : cases) {
        HerdGrid h;
        h.source->setRows(c.rows);
        h.grid->beginUpdate();
        h.grid->groupBy(h.col("Pasture"));
        h.col("Birth Weight")->setSortOrder(c.order);
        h.grid->endUpdate();
        QVERIFY2(h.tagsInViewOrder() == c.expected,
                 qPrintable(QString("%1: %2").arg(c.tag, h.tagsInViewOrder().join(' '))));
    }
}

// The footer sits under Tag No but sums Weaning Weight. The seven weights present add up to
// 3680.5, shown through "0.0". Clearing the field and format and counting gives plain "8".
void DataGridTest::summaryOverAnotherField()
{
    HerdGrid h;
    GridColumn* tag = h.col("Tag No");
    tag->setFooterSummaryType(SummaryType::Sum);
    tag->setFooterSummaryField("Weaning Weight");
    tag->setFooterFormat("0.0");
    QCOMPARE(h.grid->footerText(tag), QString("3680.5"));
    tag->setFooterSummaryField({});
    tag->setFooterFormat({});
    tag->setFooterSummaryType(SummaryType::Count);
    QCOMPARE(h.grid->footerText(tag), QString("8"));
}

// Saved from a grid set up with grouping, totals, width, visibility, alignment, a moved column, a
// second sort level and a filter. Each column has its own section named by the layout section and
// the column name.
void DataGridTest::layoutRoundTripThroughIniFile()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("Settings/VRKLivestockGrid.ini");
    {
        HerdGrid h;
        groupByPastureWithTotals(h);
        h.grid->setLayoutSection("VRKLivestockGrid");
        h.col("Sex")->setWidth(44);
        h.col("Weaning Weight")->setVisible(false);
        h.col("Birth Weight")->setAlignment(Qt::AlignHCenter);
        h.grid->moveColumn(h.col("Date of Birth"), 0);
        h.col("Sex")->setSortOrder(SortOrder::Descending); // second sort level after Tag No
        h.grid->setFilter({{"Birth Weight", GridFilterCondition::Op::Greater, 75.0}});
        QVERIFY(h.grid->saveLayout(file));
    }
    IniFile ini(file);
    QCOMPARE(ini.readString("VRKLivestockGrid", "Group0"), QString("dxDBVRKGridPasture"));
    QCOMPARE(ini.readInteger("VRKLivestockGrid.dxDBVRKGridSex", "Width", 0), 44);

    // A second grid with the same section takes back every setting. Its footer counts the 6
    // animals with birth weight over 75: t05 at 71.25 and T03 with none fall out.
    HerdGrid other;
    other.grid->setLayoutSection("VRKLivestockGrid");
    QVERIFY(other.grid->loadLayout(file));
    QCOMPARE(other.col("Sex")->width(), 44);
    QVERIFY(!other.col("Weaning Weight")->isVisible());
    QCOMPARE(other.col("Birth Weight")->alignment(), Qt::Alignment(Qt::AlignHCenter));
    QCOMPARE(other.grid->visualIndex(other.col("Date of Birth")), 0);
    QCOMPARE(other.col("Pasture")->groupIndex(), 0);
    QCOMPARE(other.col("Tag No")->sortIndex(), 0);
    QCOMPARE(other.col("Sex")->sortIndex(), 1);
    QCOMPARE(other.col("Sex")->sortOrder(), SortOrder::Descending);
    QCOMPARE(other.grid->footerText(other.col("Tag No")), QString("Count is 6")); // filter came back too
    QCOMPARE(int(other.grid->summaryGroups().size()), 1);
    QCOMPARE(other.grid->summaryGroups()[0].items[1].format, QString("Sum is 0.00"));
    // A missing file leaves the grid as it is.
    HerdGrid third;
    // Loading a missing file still reports success and changes nothing.
    QVERIFY(third.grid->loadLayout(dir.filePath("none.ini")));
    QCOMPARE(third.grid->groupCount(), 0);
}

// Each case overwrites one count in a saved layout with a huge or negative value. It also writes a
// negative Sex width and a huge Tag No width. Loading must succeed, keep both default widths, and
// keep summary groups, items and grouping within what the grid can hold.
void DataGridTest::layoutFileCountsAreBoundedByTheGrid()
{
    // A layout file edited by hand or handed on: every count is bounded by what the grid
    // holds and the entries past it are ignored; out-of-range widths keep the default.
    struct Case {
        const char* tag;
        const char* key;
        const char* count;
    };
    const Case cases[] = {
        {"huge column count", "ColumnCount", "2147483647"},
        {"huge sort count", "SortCount", "2147483647"},
        {"huge group count", "GroupCount", "2147483647"},
        {"huge filter count", "FilterCount", "2147483647"},
        {"huge summary group count", "SummaryGroupCount", "2147483647"},
        {"huge item count of a summary group", "SummaryGroup0ItemCount", "2147483647"},
        {"negative column count", "ColumnCount", "-7"},
        {"negative summary group count", "SummaryGroupCount", "-2147483647"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.tag) + ".ini");
        {
            HerdGrid h;
            groupByPastureWithTotals(h);
            h.grid->setLayoutSection("VRKLivestockGrid");
            h.grid->moveColumn(h.col("Date of Birth"), 0);
            QVERIFY(h.grid->saveLayout(file));
        }
        {
            IniFile ini(file);
            ini.writeString("VRKLivestockGrid", c.key, c.count);
            ini.writeString("VRKLivestockGrid.dxDBVRKGridSex", "Width", "-40");
            ini.writeString("VRKLivestockGrid.dxDBVRKGridTagNo", "Width", "2147483647");
            QVERIFY(ini.save());
        }
        HerdGrid h;
        h.grid->setLayoutSection("VRKLivestockGrid");
        const int sexWidth = h.col("Sex")->width();
        const int tagWidth = h.col("Tag No")->width();
        QVERIFY2(h.grid->loadLayout(file), c.tag);
        QCOMPARE(h.col("Sex")->width(), sexWidth);
        QCOMPARE(h.col("Tag No")->width(), tagWidth);
        QVERIFY2(h.grid->summaryGroups().size() <= 300, c.tag);
        size_t items = 0;
        for (const GridSummaryGroup& g : h.grid->summaryGroups())
            items += g.items.size();
        QVERIFY2(items <= 300, c.tag);
        QVERIFY2(h.grid->groupCount() <= 1, c.tag);
        // What the file says within the bounds still comes back.
        const bool columnsDropped = QByteArray(c.key) == "ColumnCount" && c.count[0] == '-';
        QCOMPARE(h.grid->visualIndex(h.col("Date of Birth")) == 0, !columnsDropped);
        QCOMPARE(h.col("Pasture")->groupIndex(), 0);
    }
}

// markDefaults records the current setup. restoreDefaults brings it back after width, visibility,
// grouping, column position, sort and footer have all been changed. Pasture returns to the last
// visual position, 6, after the hidden Animal ID.
void DataGridTest::restoreDefaultsUndoesTheUser()
{
    HerdGrid h;
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.col("Tag No")->setFooterSummaryType(SummaryType::Count);
    h.grid->markDefaults();
    const int width = h.col("Sex")->width();
    h.col("Sex")->setWidth(width + 50);
    h.col("Sex")->setVisible(false);
    h.grid->groupBy(h.col("Pasture"));
    h.grid->moveColumn(h.col("Pasture"), 0);
    h.grid->sortBy(h.col("Birth Weight"), SortOrder::Descending);
    h.col("Tag No")->setFooterSummaryType(SummaryType::None);
    h.grid->restoreDefaults();
    QCOMPARE(h.col("Sex")->width(), width);
    QVERIFY(h.col("Sex")->isVisible());
    QCOMPARE(h.grid->groupCount(), 0);
    QCOMPARE(h.grid->visualIndex(h.col("Pasture")), 6);
    QCOMPARE(h.col("Birth Weight")->sortOrder(), SortOrder::None);
    QCOMPARE(h.col("Tag No")->sortOrder(), SortOrder::Ascending);
    QCOMPARE(h.grid->footerText(h.col("Tag No")), QString("8"));
}

// In Tag No order, view row 4 is t05 and row 1 is T02. Keys come back in view order, T02 before
// t05, whatever order they were clicked in. The shift-click from row 5 to row 7 selects T06, T07
// and T10.
void DataGridTest::selectionHandsOverKeysInViewOrder()
{
    HerdGrid h;
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.grid->show();
    QTreeView* v = h.grid->view();
    GridModel* m = h.grid->model();
    auto rectOf = [&](int row) { return v->visualRect(m->index(row, h.col("Tag No")->index())).center(); };
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rectOf(4));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ControlModifier, rectOf(1));
    QCOMPARE(h.grid->selectedKeys(), QVariantList({"000100000000002", "000100000000003"})); // T02, t05
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, rectOf(5));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::ShiftModifier, rectOf(7));
    QCOMPARE(h.grid->selectedCount(), 3);

    // Select all takes the rows of collapsed groups too.
    h.grid->groupBy(h.col("Pasture"));
    h.grid->collapseAll();
    h.grid->selectAll();
    QCOMPARE(h.grid->selectedKeys().size(), 8);
    h.grid->clearSelection();
    QCOMPARE(h.grid->selectedCount(), 0);
}

void DataGridTest::currentRowFollowsBothWays()
{
    HerdGrid h;
    h.grid->groupBy(h.col("Pasture"));
    h.grid->collapseAll();
    h.grid->show();
    // Source row 3 is T07. Its group, East, sits at top-level row 0 and is expanded to show it.
    h.source->setCurrentRow(3); // T07 in East
    QCOMPARE(h.grid->currentSourceRow(), 3);
    QVERIFY(h.grid->view()->isExpanded(h.grid->model()->index(0, 0))); // its group opened
    QCOMPARE(h.grid->currentKey().toString(), QString("000100000000004"));
    // locateKey moves the source's current row to match: key …006 is source row 5.
    QVERIFY(h.grid->locateKey(QString("000100000000006")));
    QCOMPARE(h.source->currentRow(), 5);
    // gotoFirst and gotoNext follow view order, not source order.
    h.grid->gotoFirst();
    QCOMPARE(h.source->currentRow(), h.grid->model()->sourceRowAt(0));
    h.grid->gotoNext();
    QCOMPARE(h.source->currentRow(), h.grid->model()->sourceRowAt(1));
    // A refresh keeps the current row.
    h.grid->locateKey(QString("000100000000002"));
    h.grid->refresh(true);
    QCOMPARE(h.grid->currentKey().toString(), QString("000100000000002"));
}

// While updates are suspended, neither setRows nor appendRow rebuilds the rows. resumeUpdates
// rebuilds once and picks up all 9.
void DataGridTest::suspendedSourceReloadsOnceOnResume()
{
    HerdGrid h;
    QSignalSpy rebuilt(h.grid->model(), &GridModel::rowsRebuilt);
    h.source->suspendUpdates();
    h.source->setRows(GridTest::herdRows());
    h.source->appendRow({"000100000000009", "T11", "F"});
    QCOMPARE(rebuilt.count(), 0);
    h.source->resumeUpdates();
    QCOMPARE(rebuilt.count(), 1);
    QCOMPARE(h.grid->model()->filteredRowCount(), 9);
}

void DataGridTest::filterAndAutoSearch()
{
    HerdGrid h;
    // Equal ignores case, so "f" finds the four F animals. Like treats % as any text, so "t0%"
    // finds every tag except T10. IsNull finds only T07's missing weaning weight.
    h.grid->setFilter({{"Sex", GridFilterCondition::Op::Equal, "f"}});
    QCOMPARE(h.grid->model()->filteredRowCount(), 4);
    h.grid->setFilter({{"Tag No", GridFilterCondition::Op::Like, "t0%"}});
    QCOMPARE(h.grid->model()->filteredRowCount(), 7);
    h.grid->setFilter({{"Weaning Weight", GridFilterCondition::Op::IsNull, {}}});
    QCOMPARE(h.grid->model()->filteredRowCount(), 1);
    h.grid->clearFilter();
    QVERIFY(!h.grid->filterActive());

    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.grid->show();
    h.grid->gotoFirst();
    h.grid->setFocusedColumn(h.col("Tag No"));
    // Keystrokes in the focused column add up into one search text. "t0" and then "5" search for
    // "t05".
    QTest::keyClicks(h.grid->view(), "t0");
    QTest::keyClicks(h.grid->view(), "5");
    QCOMPARE(h.source->value(h.grid->currentSourceRow(), 1).toString(), QString("t05"));
}

// The filter row: what is typed under a column keeps the rows whose text there contains it,
// without case, on any kind of field; Escape, the cell's clear button and clearFilter empty it.
void DataGridTest::filterRowTypedPerColumn()
{
    HerdGrid h;
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.grid->setShowFilterRow(true);
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    h.grid->locateKey(QString("000100000000001")); // T10

    // Each column's editor is named after its column with "Filter" appended. The editor lies
    // within the header's height, starting at its section's left edge.
    auto* tag = qobject_cast<QLineEdit*>(h.grid->filterRowEditor(h.col("Tag No")));
    QVERIFY(tag);
    QCOMPARE(tag->objectName(), QString("dxDBVRKGridTagNoFilter"));
    QVERIFY(tag->isVisible());
    QHeaderView* header = h.grid->view()->header();
    QVERIFY(tag->geometry().top() > 0 && tag->geometry().bottom() < header->height());
    QCOMPARE(tag->x(), header->sectionViewportPosition(h.col("Tag No")->index()));

    tag->setFocus();
    QTest::keyClicks(tag, "T0");
    // "T0" is contained in every tag except T10.
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T01", "T02", "T03", "T04", "t05", "T06", "T07"}));
    // T10 is filtered out: the grid and its source move on to the first row left.
    QTRY_COMPARE(h.source->value(h.source->currentRow(), 1).toString(), QString("T01"));

    // The Tag No text "T0" stays in force through these cases. That is why 80.5 (T10) is out of
    // the "8" case, leaving only T07's 88. "OUT" matches South without case.
    const struct {
        const char* tag;
        const char* field;
        const char* typed;
        QStringList expected;
    } cases[] = {
        {"a date by its year", "Date of Birth", "2003", {"T02", "T03", "T04", "t05", "T07"}},
        {"a number by its digits", "Birth Weight", "8", {"T07"}},
        {"text anywhere, any case", "Pasture", "OUT", {"T01", "T02", "T04"}},
    };
    for (const auto& c : cases) {
        h.grid->setFilterRowText(h.col(c.field), c.typed);
        QVERIFY2(h.tagsInViewOrder() == c.expected, c.tag);
        h.grid->setFilterRowText(h.col(c.field), {});
    }

    // The drop-down lists the column's values once each; picking one filters by it.
    auto* pasture = qobject_cast<QLineEdit*>(h.grid->filterRowEditor(h.col("Pasture")));
    pasture->setFocus();
    // F4 opens the column's value list: each pasture once, sorted. Down picks the first, East.
    // With "T0" still applied, East leaves T06 and T07.
    QTest::keyClick(pasture, Qt::Key_F4);
    auto* values = pasture->findChild<QCompleter*>();
    QVERIFY(values);
    QCOMPARE(qobject_cast<QStringListModel*>(values->model())->stringList(), QStringList({"East", "North", "South"}));
    QVERIFY(values->popup()->isVisible());
    QTest::keyClick(values->popup(), Qt::Key_Down);
    QTest::keyClick(values->popup(), Qt::Key_Return);
    QCOMPARE(pasture->text(), QString("East"));
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T06", "T07"}));
    pasture->clear();

    // Escape empties the cell it is typed in; a filter of another kind is left alone.
    h.grid->setFilter({{"Sex", GridFilterCondition::Op::Equal, "F"}});
    QCOMPARE(tag->text(), QString()); // setFilter replaced every condition
    h.grid->setFilterRowText(h.col("Tag No"), "t0");
    QCOMPARE(tag->text(), QString("t0"));
    // Sex = F gives T10, t05, T01 and T04. "t0" then drops T10.
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T01", "T04", "t05"}));
    tag->setFocus();
    QTest::keyClick(tag, Qt::Key_Escape);
    QCOMPARE(tag->text(), QString());
    // Escape cleared only the Tag No text, so the four F rows return.
    QCOMPARE(h.grid->model()->filteredRowCount(), 4);
    h.grid->setFilterRowText(h.col("Sex"), "f");
    h.grid->clearFilterRow();
    // clearFilterRow empties the typed texts but keeps the Sex condition from setFilter, so four
    // rows remain.
    QVERIFY(!h.grid->filterRowActive());
    QCOMPARE(h.grid->model()->filteredRowCount(), 4);

    // Clicks on the row's band neither sort nor report a header; titles still sort.
    const int sexSection = h.col("Sex")->index();
    // 3 px above the header's bottom edge is the filter-row band; 3 px below its top is the title.
    const QPoint band(header->sectionViewportPosition(sexSection) + 5, header->height() - 3);
    QCOMPARE(h.grid->hitTest(header->mapTo(h.grid.get(), band)).area, GridHitInfo::Area::FilterRow);
    QCOMPARE(h.grid->hitTest(header->mapTo(h.grid.get(), QPoint(band.x(), 3))).area, GridHitInfo::Area::Header);

    // Hidden, the row filters nothing.
    h.grid->setFilterRowText(h.col("Tag No"), "t1");
    h.grid->setShowFilterRow(false);
    QVERIFY(!h.grid->filterRowEditor(h.col("Tag No")));
    // "t1" would leave only T10, but while hidden the row has no editors and no effect.
    QCOMPARE(h.grid->model()->filteredRowCount(), 4);
}

// Typing on into the filter row filters what was read already: no field is read again.
// The row's being shown is kept in the layout file.
void DataGridTest::filterRowKeepsSnapshotsAndLayout()
{
    HerdGrid h;
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.grid->setShowFilterRow(true);
    h.grid->setFilterRowText(h.col("Pasture"), "o");
    // After the first text, narrowing it filters the texts already read. valueReads is unchanged,
    // and "nor" leaves North's T03, t05 and T10.
    const long long reads = h.source->valueReads;
    h.grid->setFilterRowText(h.col("Pasture"), "or");
    h.grid->setFilterRowText(h.col("Pasture"), "nor");
    QCOMPARE(h.source->valueReads, reads);
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T03", "t05", "T10"}));
    // Changed data is read again.
    h.source->setValue(1, 6, "Northwest");
    h.source->refresh();
    QCOMPARE(h.tagsInViewOrder(), QStringList({"T02", "T03", "t05", "T10"}));

    QTemporaryDir dir;
    const QString file = dir.filePath("grid.ini");
    QVERIFY(h.grid->saveLayout(file));
    HerdGrid other;
    // The new grid gets back both the shown filter row and its Pasture text.
    QVERIFY(other.grid->loadLayout(file));
    QVERIFY(other.grid->showFilterRow());
    QCOMPARE(other.grid->filterRowText(other.col("Pasture")), QString("nor"));
}

// Columns added, hidden and widened inside one update (as a screen sets up its grid) leave each
// filter edit under its own section when the update ends; a hold of the rows alone places
// them once the events are seen.
void DataGridTest::filterRowFollowsColumnsChangedInOneUpdate()
{
    HerdGrid h;
    h.grid->setShowFilterRow(true);
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    QHeaderView* header = h.grid->view()->header();
    // For each column: its editor exists, it is visible exactly when the section is, and, when
    // visible, it starts at the section's left edge and is one pixel narrower than the section.
    const auto placedUnderSections = [&h, header] {
        for (int i = 0; i < h.grid->columnCount(); ++i) {
            GridColumn* c = h.grid->column(i);
            QWidget* edit = h.grid->filterRowEditor(c);
            if (!edit || edit->isVisible() != !header->isSectionHidden(i))
                return false;
            if (edit->isVisible()
                && (edit->x() != header->sectionViewportPosition(i) || edit->width() != header->sectionSize(i) - 1))
                return false;
        }
        return true;
    };
    QVERIFY(placedUnderSections());

    // Changes made inside the grid's update are placed when endUpdate runs.
    h.grid->beginUpdate();
    h.grid->addColumn("Animal ID", "Animal", "AnimalAgain");
    h.col("Sex")->setVisible(false);
    h.col("Tag No")->setWidth(h.col("Tag No")->width() + 40);
    h.grid->endUpdate();
    QVERIFY(placedUnderSections());

    // An update held on the model only places the editors after events are processed, so QTRY
    // waits for it.
    h.grid->model()->beginUpdate();
    h.col("Sex")->setVisible(true);
    h.col("Birth Weight")->setWidth(h.col("Birth Weight")->width() + 25);
    h.grid->model()->endUpdate();
    QTRY_VERIFY(placedUnderSections());
}

// The grid keeps the sorted order of every row between layouts (a filter typed does not sort
// again): after each change it must show what a grid sorting from scratch shows.
void DataGridTest::keptOrderIsTheOrderOfAFreshSort()
{
    HerdGrid h;
    MemoryRowSource& src = *h.source;
    const int tag = src.fieldIndex("Tag No"), pasture = src.fieldIndex("Pasture"),
              birth = src.fieldIndex("Birth Weight");
    // Steps act on the same grid one after another. Each edit through setValue is followed by a
    // filter text or a refresh, so the grid has to bring its kept order up to date.
    auto sortBy = [](DataGrid& grid, const char* field, SortOrder order) {
        grid.sortBy(grid.columnByField(field), order);
    };
    struct Step {
        const char* tag;
        std::function<void(HerdGrid&)> change;
    };
    const Step steps[] = {
        {"sorted by tag", [&](HerdGrid& g) { sortBy(*g.grid, "Tag No", SortOrder::Ascending); }},
        {"filter typed", [](HerdGrid& g) { g.grid->setFilterRowText(g.col("Pasture"), "o"); }},
        {"a tag edited, then a filter typed",
         [&](HerdGrid& g) {
             src.setValue(2, tag, "A00");
             g.grid->setFilterRowText(g.col("Pasture"), "or");
         }},
        {"read again, the same tags", [&](HerdGrid&) { src.refresh(); }},
        {"a tag edited in the store, read again",
         [&](HerdGrid&) {
             // Edited while suspended, so the change arrives as one reload at resume.
             src.suspendUpdates();
             src.setValue(5, tag, "T99");
             src.resumeUpdates();
         }},
        {"a pasture edited, then a filter typed",
         [&](HerdGrid& g) {
             src.setValue(0, pasture, "East");
             g.grid->setFilterRowText(g.col("Pasture"), "o");
         }},
        {"filter cleared", [](HerdGrid& g) { g.grid->clearFilter(); }},
        {"tag descending", [&](HerdGrid& g) { sortBy(*g.grid, "Tag No", SortOrder::Descending); }},
        {"case counts", [](HerdGrid& g) { g.grid->setCaseInsensitive(false); }},
        {"by birth weight, none first", [&](HerdGrid& g) { sortBy(*g.grid, "Birth Weight", SortOrder::Ascending); }},
        {"a weight edited to a tie",
         [&](HerdGrid& g) {
             src.setValue(7, birth, 80.5);
             g.grid->setFilterRowText(g.col("Pasture"), "t");
         }},
        {"a row more",
         [&](HerdGrid&) {
             auto rows = GridTest::herdRows();
             // A ninth row with a birth weight equal to two others and no birth date.
             rows.push_back({"000100000000009", "T00", "F", 80.5, 500.0, QVariant(), "North", "-1", {}});
             src.setRows(rows);
         }},
    };
    for (const Step& step : steps) {
        step.change(h);
        // A grid made now over the same rows, sorted and filtered alike, sorts them from scratch.
        DataGrid fresh;
        fresh.setSource(&src);
        for (int c = 0; c < h.grid->columnCount(); ++c)
            fresh.addColumn(h.grid->column(c)->fieldName());
        fresh.setCaseInsensitive(h.grid->model()->caseInsensitive());
        for (GridColumn* c : h.grid->model()->sortColumns())
            fresh.columnByField(c->fieldName())->setSortOrder(c->sortOrder());
        fresh.setFilter(h.grid->model()->filter());
        QVERIFY2(h.grid->model()->viewOrder() == fresh.model()->viewOrder(), step.tag);
    }
}

// A column added to a grid that shows rows: the rows stay in their order and the current
// row stays current and selected over every column, the new one included.
void DataGridTest::columnAddedToAGridShowingRows()
{
    // Source row 2 is t05. After the Comments column is added, the order is the same, t05 is still
    // current and selected over the whole row, and the header has one section per column.
    HerdGrid h;
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    h.source->setCurrentRow(2); // t05
    const QStringList order = h.tagsInViewOrder();
    GridColumn* comments = h.grid->addColumn("Comments");
    QCOMPARE(h.tagsInViewOrder(), order);
    QTreeView* view = h.grid->view();
    QCOMPARE(h.grid->currentSourceRow(), 2);
    const QModelIndex current = view->currentIndex();
    QVERIFY(view->selectionModel()->isRowSelected(current.row(), current.parent()));
    QCOMPARE(view->header()->count(), h.grid->columnCount());
    // t05 has no comment, so its new cell is empty. Source row 0, found by its view position,
    // shows "first cow".
    QCOMPARE(h.grid->model()->index(current.row(), comments->index()).data().toString(), QString());
    QCOMPARE(h.grid->model()->index(h.grid->model()->viewPositionOf(0), comments->index()).data().toString(),
             QString("first cow"));
}

// Decided for every editable grid: Enter goes to the next cell (the next shown column,
// then the first of the next row), also when it ends typing into a cell.
void DataGridTest::enterMovesToTheNextCellOfAnEditableGrid()
{
    HerdGrid h;
    h.source->setEditable(true);
    h.grid->setEditable(true);
    h.col("Tag No")->setSortOrder(SortOrder::Ascending);
    // Visually, Tag No is followed by Pasture, and Sex becomes the last shown column.
    h.grid->moveColumn(h.col("Pasture"), 2);
    h.grid->moveColumn(h.col("Sex"), 6);
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    QTreeView* view = h.grid->view();
    h.grid->gotoFirst();
    h.grid->setFocusedColumn(h.col("Tag No"));
    view->setFocus();

    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(h.grid->focusedColumn(), h.col("Pasture")); // the visual order, not the logical
    QCOMPARE(h.source->value(h.grid->currentSourceRow(), 1).toString(), QString("T01"));

    // Typed into the last shown column, Enter stores the text and goes to the next row.
    const auto shown = h.grid->model()->shownColumns();
    QCOMPARE(shown.back(), h.col("Sex"));
    h.grid->setFocusedColumn(shown.back());
    // Opening the editor on the last shown column of T01's row. Enter commits "West" and moves to
    // the first shown column of the next row, T02. The value is checked through the first view
    // row's source row.
    view->edit(view->currentIndex());
    auto* editor = view->viewport()->findChild<QLineEdit*>();
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, "West");
    QTest::keyClick(editor, Qt::Key_Return);
    QTRY_COMPARE(h.source->value(h.grid->currentSourceRow(), 1).toString(), QString("T02"));
    QCOMPARE(h.grid->focusedColumn(), shown.front());
    QCOMPARE(h.source->value(h.grid->model()->sourceRowAt(0), shown.back()->field()).toString(), QString("West"));

    // A read-only grid stays where it is.
    h.grid->setEditable(false);
    QTest::keyClick(view, Qt::Key_Return);
    QCOMPARE(h.grid->focusedColumn(), shown.front());
}

// A check column's cell is a check box: Space or a click in it turns "N" into "Y" and back,
// tells the screen the cell was edited, and opens no editor; a read-only column keeps its value.
void DataGridTest::checkColumnTogglesYAndN()
{
    // One row, both check fields starting at "N". Sold is made read-only below.
    MemoryRowSource source({{"Tag No", FieldKind::Text, true, {}, {}},
                            {"Calved", FieldKind::Text, true, {}, {}},
                            {"Sold", FieldKind::Text, true, {}, {}}});
    source.setRows({{"T01", "N", "N"}});
    source.setEditable(true);
    DataGrid grid;
    grid.setSource(&source);
    grid.setEditable(true);
    grid.setAutoSearch(false); // as every editable grid: typing goes into the cells
    grid.addColumn("Tag No");
    GridCellEditor check;
    check.kind = GridCellEditor::Kind::Check;
    for (const char* field : {"Calved", "Sold"})
        grid.addColumn(field)->setCellEditor(check);
    grid.columnByField("Sold")->setReadOnly(true);
    grid.resize(400, 200);
    grid.show();
    QVERIFY(QTest::qWaitForWindowExposed(&grid));
    QTreeView* view = grid.view();
    QSignalSpy edited(&grid, &DataGrid::cellEdited);
    const auto cellOf = [&](const char* field) {
        return grid.model()->indexOfSourceRow(0, grid.columnByField(field)->index());
    };
    const auto press = [&](const char* field) {
        view->setCurrentIndex(cellOf(field));
        QTest::keyClick(view, Qt::Key_Space);
    };
    const auto click = [&](const char* field) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(cellOf(field)).center());
    };

    // Space on Calved stores "Y" and emits cellEdited once, with the column as its first argument.
    // No editor widget is opened. A click turns it back to "N".
    press("Calved");
    QCOMPARE(source.value(0, 1).toString(), QString("Y"));
    QCOMPARE(edited.size(), 1);
    QCOMPARE(edited.front().front().value<GridColumn*>(), grid.columnByField("Calved"));
    QVERIFY(!view->indexWidget(cellOf("Calved")));
    click("Calved");
    QCOMPARE(source.value(0, 1).toString(), QString("N"));
    QCOMPARE(edited.size(), 2);

    // Neither Space nor a click changes read-only Sold, and no cellEdited is emitted for it.
    press("Sold");
    click("Sold");
    QCOMPARE(source.value(0, 2).toString(), QString("N"));
    QCOMPARE(edited.size(), 2);
}

void DataGridTest::twoTitleLinesMakeTheHeaderTaller()
{
    HerdGrid h;
    h.grid->show();
    QHeaderView* header = h.grid->view()->header();
    const int oneLine = header->sizeHint().height();
    h.grid->setTitleLines(2);
    // A second title line adds about one font line to the header, with 2 px allowed for rounding.
    // Turning on the filter row adds more than another line.
    QVERIFY(header->sizeHint().height() >= oneLine + header->fontMetrics().height() - 2);
    QTRY_COMPARE(header->height(), header->sizeHint().height());
    h.grid->setShowFilterRow(true);
    QTRY_VERIFY(header->height() > oneLine + header->fontMetrics().height() * 2);
}

// Full expand opens every group row and nothing else: the tree view's own expandAll also
// marks each data row, a persistent index per row that made a large grouped grid slow to
// expand, to reset and to destroy.
void DataGridTest::expandAllOpensGroupsNotDataRows()
{
    HerdGrid h;
    groupByPastureWithTotals(h);
    h.grid->expandAll();
    h.grid->show();
    GridModel* m = h.grid->model();
    QTreeView* v = h.grid->view();
    const QModelIndexList groups = m->allGroupIndexes();
    QVERIFY(groups.size() > 1);
    const int tag = h.col("Tag No")->index();
    // Every group is expanded and its first child has a rectangle. That child, a data row, is not
    // marked expanded.
    for (const QModelIndex& g : groups) {
        QVERIFY(v->isExpanded(g));
        QVERIFY(v->visualRect(m->index(0, tag, g)).isValid());
        QVERIFY(!v->isExpanded(m->index(0, 0, g)));
    }
    h.grid->collapseAll();
    QVERIFY(!v->isExpanded(groups.front()));
    // After collapseAll, the first group's rows have no rectangle.
    QVERIFY(!v->visualRect(m->index(0, tag, groups.front())).isValid());
}

void DataGridTest::hitTestFindsEachArea()
{
    HerdGrid h;
    groupByPastureWithTotals(h);
    h.grid->expandAll();
    h.grid->show();
    QTreeView* v = h.grid->view();
    const int bw = h.col("Birth Weight")->index();
    auto inGrid = [&](QWidget* w, QPoint p) { return w->mapTo(h.grid.get(), p); };

    QHeaderView* header = v->header();
    // Points are mapped into grid coordinates before hit testing. A point 5 px into the Birth
    // Weight section is a header hit naming that column.
    GridHitInfo hit = h.grid->hitTest(inGrid(header, {header->sectionViewportPosition(bw) + 5, 5}));
    QCOMPARE(hit.area, GridHitInfo::Area::Header);
    QCOMPARE(hit.column, h.col("Birth Weight"));

    GridModel* m = h.grid->model();
    const QModelIndex firstEast = m->index(0, bw, m->index(0, 0));
    hit = h.grid->hitTest(inGrid(v->viewport(), v->visualRect(firstEast).center()));
    QCOMPARE(hit.area, GridHitInfo::Area::Cell);
    QCOMPARE(hit.sourceRow, m->sourceRow(firstEast));

    // East's third child is its footer. The hit carries the Sum item of the summary group.
    const QModelIndex eastFooter = m->index(2, bw, m->index(0, 0));
    hit = h.grid->hitTest(inGrid(v->viewport(), v->visualRect(eastFooter).center()));
    QCOMPARE(hit.area, GridHitInfo::Area::GroupFooter);
    QVERIFY(hit.summaryItem);
    QCOMPARE(hit.summaryItem->type, SummaryType::Sum);

    hit = h.grid->hitTest(inGrid(v->viewport(), v->visualRect(m->index(0, 0)).center()));
    QCOMPARE(hit.area, GridHitInfo::Area::GroupRow);

    // The footer cell under the Birth Weight column.
    const QPoint footerPoint(v->viewport()->mapTo(h.grid.get(), QPoint(header->sectionViewportPosition(bw) + 5, 0)).x(),
                             h.grid->height() - 4);
    hit = h.grid->hitTest(footerPoint);
    QCOMPARE(hit.area, GridHitInfo::Area::Footer);
    QCOMPARE(hit.column, h.col("Birth Weight"));

    // Right-button release reports where it happened.
    QSignalSpy released(h.grid.get(), &DataGrid::mouseReleased);
    QTest::mouseClick(v->viewport(), Qt::RightButton, {}, v->visualRect(firstEast).center());
    QCOMPARE(released.count(), 1);
    QCOMPARE(released[0][0].value<Qt::MouseButton>(), Qt::RightButton);
}

void DataGridTest::readsOnlyRowsOnScreen()
{
    // 50,000 rows and four columns in a 400 px tall grid. Painting reads only the rows on screen,
    // fewer than four values for each of 200 rows.
    MemoryRowSource src(GridTest::herdFields());
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 50000; ++i)
        rows.push_back(
            {QString::number(i), QString("T%1").arg(i, 5, 10, QChar('0')), i % 2 ? "F" : "M", 70.0 + i % 30});
    src.setRows(std::move(rows));
    DataGrid grid;
    grid.setSource(&src);
    for (const char* f : {"Animal ID", "Tag No", "Sex", "Birth Weight"})
        grid.addColumn(f);
    grid.resize(600, 400);
    src.valueReads = 0;
    grid.show();
    QTest::qWait(20);
    QVERIFY2(src.valueReads > 0 && src.valueReads < 4 * 200, qPrintable(QString::number(src.valueReads)));
    // Sorting reads the sorted field once, not every cell.
    src.valueReads = 0;
    // A sort reads the sorted field once per row, 50,000 reads, plus one screen's worth for the
    // repaint.
    grid.sortBy(grid.columnByField("Birth Weight"), SortOrder::Descending);
    QTest::qWait(20);
    QVERIFY2(src.valueReads < 50000 + 4 * 200, qPrintable(QString::number(src.valueReads)));
}

void DataGridTest::exportsGroupedGridWithCollapsedGroups()
{
    HerdGrid h;
    // A comment containing quotes, a comma and CR LF, which must survive CSV quoting and come back
    // whole.
    h.source->setValue(0, 8, "said \"hi\", then\r\nleft");
    h.grid->addColumn("Comments");
    h.col("Comments")->setVisible(true);
    groupByPastureWithTotals(h);
    h.grid->collapseAll();
    QTemporaryDir dir;

    const QString csv = dir.filePath("herd.csv");
    QVERIFY(exportGrid(*h.grid, csv, GridExportFormat::Csv).ok);
    const QList<QStringList> rows = readDelimited(csv, u',');
    // The groups are collapsed, but every animal is exported. Each row has seven fields: the
    // grouped Pasture first, then Tag No, Sex, the two weights, Date of Birth and Comments. The
    // last row holds the totals, with the count under Tag No.
    QCOMPARE(rows.size(), 10); // header, every animal, the totals
    for (const QStringList& r : rows)
        QCOMPARE(r.size(), 7); // Pasture first, then the five shown columns and Comments
    QCOMPARE(rows[0].first(), QString("Pasture"));
    QCOMPARE(rows[0].last(), QString("Comments"));
    QCOMPARE(rows[9][1], QString("Count is 8"));
    QStringList pastures;
    for (int i = 1; i < rows.size() - 1; ++i)
        pastures << rows[i][0];
    QCOMPARE(pastures, QStringList({"East", "East", "North", "North", "North", "South", "South", "South"}));
    bool found = false;
    for (const QStringList& r : rows)
        found = found || r.last() == "said \"hi\", then\r\nleft";
    QVERIFY(found);

    const QString tab = dir.filePath("herd.txt");
    QVERIFY(exportGrid(*h.grid, tab, GridExportFormat::Tab).ok);
    // Tab text reads back into the same fields as the CSV.
    const QList<QStringList> tabRows = readDelimited(tab, u'\t');
    QCOMPARE(tabRows.size(), 10);
    QCOMPARE(tabRows[3], rows[3]);

    const QString html = dir.filePath("herd.htm");
    QVERIFY(exportGrid(*h.grid, html, GridExportFormat::Html).ok);
    QFile hf(html);
    QVERIFY(hf.open(QIODevice::ReadOnly));
    const QString page = QString::fromUtf8(hf.readAll());
    // In HTML, quotes become &quot; and the CR LF becomes <br>.
    QVERIFY(page.contains("said &quot;hi&quot;, then<br>left"));
    QCOMPARE(page.count("<tr>"), 10); // header, eight animals, footer
    QVERIFY(page.contains("Count is 8"));

    const QString xlsx = dir.filePath("herd.xlsx");
    const GridExportResult written = exportGrid(*h.grid, xlsx, GridExportFormat::Xlsx);
    QVERIFY2(written.ok, qPrintable(written.error));
    // Of the exported workbook, only the sheet part's rows and a few values are checked. A weight
    // stored as a number appears as a bare <v> value.
    const QByteArray sheet = zipEntry(xlsx, "xl/worksheets/sheet1.xml");
    QCOMPARE(sheet.count("<row "), 10);
    QVERIFY(sheet.contains("T07") && sheet.contains("Pasture"));
    QVERIFY(sheet.contains("<v>95</v>")); // a birth weight written as a number

    // An unwritable place fails with a reason.
    const GridExportResult refused = exportGrid(*h.grid, dir.filePath("no/such/folder/x.csv"), GridExportFormat::Csv);
    QVERIFY(!refused.ok);
    QVERIFY(!refused.error.isEmpty());
}

void DataGridTest::printPreviewRendersToPdf()
{
    MemoryRowSource src(GridTest::herdFields());
    std::vector<std::vector<QVariant>> rows;
    for (int i = 0; i < 300; ++i)
        rows.push_back({QString::number(i), QString("T%1").arg(i), i % 3 ? "F" : "M", 70.0 + i % 30, 500.0,
                        QDate(2003, 1, 1).addDays(i), i % 2 ? "North" : "South"});
    src.setRows(std::move(rows));
    DataGrid grid;
    grid.setObjectName("dxDBGridSearch");
    grid.setSource(&src);
    for (const char* f : {"Tag No", "Sex", "Birth Weight", "Date of Birth", "Pasture"})
        grid.addColumn(f);
    grid.groupBy(grid.columnByField("Pasture"));
    grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
    grid.columnByField("Tag No")->setFooterFormat("Count is 0");
    grid.setSummaryGroups({{"Default", true, {{"Tag No", SummaryType::Count, "Count is 0", "dxDBGridSearchTagNo"}}}});
    grid.expandAll();

    ComponentPrinter printer;
    printer.setPrintTitle("Pastorin Records");
    GridPrintLink* link = printer.addLink(&grid, "Livestock Records");
    link->setOrientation(QPageLayout::Landscape);
    const PrintTable table = printTableOf(grid);
    // The print table lists 2 group rows, 300 animals and 2 group footers. The first footer cell
    // counts all 300.
    QCOMPARE(int(table.lines.size()), 2 + 300 + 2); // group rows, animals, group footers
    QCOMPARE(table.footer.first(), QString("Count is 300"));

    QTemporaryDir dir;
    const QString pdf = dir.filePath("grid.pdf");
    QVERIFY(link->exportToPdf(pdf));
    QFile f(pdf);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    QVERIFY(bytes.startsWith("%PDF"));
    // Page objects are counted under three spacings, with a large file size accepted instead, to
    // show more than one page was written.
    QVERIFY(bytes.count("/Type /Page\n") + bytes.count("/Type /Page ") + bytes.count("/Type/Page") > 1
            || bytes.size() > 20000);

    // The modal preview paints the current link (closed as soon as it shows).
    QTimer::singleShot(0, [] {
        if (QWidget* w = QApplication::activeModalWidget())
            w->close();
    });
    printer.preview();
    QVERIFY(printer.lastPageCount() > 1);
}

void DataGridTest::columnChooserAndBestFit()
{
    HerdGrid h;
    h.grid->show();
    QVERIFY(!h.grid->isColumnChooserOpen());
    h.grid->showColumnChooser(QPoint(100, 100));
    QVERIFY(h.grid->isColumnChooserOpen());
    h.grid->closeColumnChooser();
    QVERIFY(!h.grid->isColumnChooserOpen());

    h.col("Tag No")->setWidth(10);
    // Best fit widens a 10 px column to at least the width of "T10" and sets the header section to
    // the same size.
    h.grid->bestFit(h.col("Tag No"));
    const QFontMetrics fm(h.grid->view()->font());
    QVERIFY(h.col("Tag No")->width() >= fm.horizontalAdvance("T10"));
    QCOMPARE(h.grid->view()->header()->sectionSize(h.col("Tag No")->index()), h.col("Tag No")->width());

    // Preview rows make every data row taller by a line.
    const int before = h.grid->view()->sizeHintForRow(0);
    // The preview field's text is on each row under PreviewRole, and rows grow taller to show it.
    h.grid->setPreviewFieldName("Comments");
    h.grid->setShowPreview(true);
    QVERIFY(h.grid->view()->sizeHintForRow(0) > before);
    QCOMPARE(h.grid->model()->data(h.grid->model()->indexOfSourceRow(0), GridModel::PreviewRole).toString(),
             QString("first cow"));
}

void DataGridTest::dragHeaderIntoGroupBoxAndOut()
{
    HerdGrid h;
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    QHeaderView* header = h.grid->view()->header();
    QSignalSpy grouping(h.grid.get(), &DataGrid::groupingChanged);
    const int sex = h.col("Sex")->index();
    // Pressed 8 px into the Sex section and released at (20, 6) in the grid, which is over the
    // group box above the header. Sex becomes the first level and its section hides. Grouping sets
    // ascending, and the press does not also count as a sort click.
    const QPoint press(header->sectionViewportPosition(sex) + 8, header->height() / 2);
    // Released over the group box (above the header): the column becomes a grouping level.
    const QPoint overBox = header->viewport()->mapFrom(h.grid.get(), QPoint(20, 6));
    QTest::mousePress(header->viewport(), Qt::LeftButton, {}, press);
    QTest::mouseMove(header->viewport(), overBox);
    QTest::mouseRelease(header->viewport(), Qt::LeftButton, {}, overBox);
    QCOMPARE(h.col("Sex")->groupIndex(), 0);
    QVERIFY(header->isSectionHidden(sex));
    QVERIFY(grouping.count() >= 1);
    QCOMPARE(h.col("Sex")->sortOrder(), SortOrder::Ascending); // the click did not sort as well

    // A click on the box turns its order; dragging it out of the box ungroups.
    QWidget* panel = nullptr;
    // The group panel is found by its class name.
    for (QWidget* w : h.grid->findChildren<QWidget*>())
        if (w->metaObject()->className() == QByteArray("Platform::GroupPanel"))
            panel = w;
    QVERIFY(panel);
    const QPoint box(14, 10);
    // A click on the Sex box turns it descending, so S (T07) comes first. Pressing it and
    // releasing 40 px below the panel removes the grouping and shows the section again.
    QTest::mouseClick(panel, Qt::LeftButton, {}, box);
    QCOMPARE(h.col("Sex")->sortOrder(), SortOrder::Descending);
    QCOMPARE(h.tagsInViewOrder().first(), QString("T07")); // S before M, B, F
    QTest::mousePress(panel, Qt::LeftButton, {}, box);
    QTest::mouseRelease(panel, Qt::LeftButton, {}, QPoint(14, panel->height() + 40));
    QCOMPARE(h.grid->groupCount(), 0);
    QVERIFY(!header->isSectionHidden(sex));
}

// The footer band is a row of cells, one under each shown column, whether a summary fills it
// or not: no bare strip under the grid.
void DataGridTest::footerShowsEveryColumnsCell()
{
    HerdGrid h;
    h.grid->setShowFooter(true);
    h.col("Tag No")->setFooterSummaryType(SummaryType::Count);
    h.col("Tag No")->setFooterFormat("Count is 0");
    h.grid->show();
    QVERIFY(QTest::qWaitForWindowExposed(h.grid.get()));
    auto* footer = h.grid->findChild<GridFooter*>();
    QVERIFY(footer && footer->isVisible());
    // Scans the middle line of the rendered footer for the frame colour and collects the column
    // under each such pixel. Every shown column must have a frame, including those without a
    // summary. The hidden Animal ID must not.
    const QImage image = footer->grab().toImage();
    const QRgb frame = footer->palette().color(QPalette::Mid).rgb();
    QSet<const GridColumn*> framed;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, image.height() / 2) == frame)
            framed.insert(footer->columnAt(QPoint(x, image.height() / 2)));
    for (const char* field : {"Tag No", "Sex", "Birth Weight", "Pasture"})
        QVERIFY2(framed.contains(h.col(field)), field);
    QVERIFY(!framed.contains(h.col("Animal ID"))); // hidden
}

// A footer text too long for its column runs on over the empty cells beside it, as far as
// it needs and never over another text: "Count is 22912" under a narrow Tag No stays whole.
void DataGridTest::footerTextRunsOnOverEmptyCells()
{
    using Span = std::pair<int, int>;
    constexpr Qt::Alignment L = Qt::AlignLeft, R = Qt::AlignRight, C = Qt::AlignHCenter;
    struct Case {
        const char* tag;
        std::vector<FooterCell> cells; // left, width, text width, alignment
        std::vector<Span> spans;
    };
    // Cells are given as left, width, text width and alignment. Each span is the first and last
    // cell a text covers, and -1, -1 marks a cell taken by a neighbour. Example: 110 wide in an 80
    // px cell plus a 40 px empty cell is 120, so it spans 0 to 1. A text of 150 needs a third
    // cell: 160. Right-aligned 110 in 60 gains 40 to reach 100, then 40 more, so it spans 0 to 2.
    const Case cases[] = {
        {"fits: every cell its own", {{0, 80, 60, L}, {80, 40, 0, L}}, {{0, 0}, {1, 1}}},
        {"takes one empty neighbour", {{0, 80, 110, L}, {80, 40, 0, L}, {120, 40, 0, L}}, {{0, 1}, {-1, -1}, {2, 2}}},
        {"takes two when one is not enough",
         {{0, 80, 150, L}, {80, 40, 0, L}, {120, 40, 0, L}, {160, 40, 0, L}},
         {{0, 2}, {-1, -1}, {-1, -1}, {3, 3}}},
        {"stops at a cell with a text",
         {{0, 80, 200, L}, {80, 40, 0, L}, {120, 40, 30, L}},
         {{0, 1}, {-1, -1}, {2, 2}}},
        {"stops at the last column", {{0, 80, 300, L}, {80, 40, 0, L}}, {{0, 1}, {-1, -1}}},
        {"right-aligned runs leftwards",
         {{0, 40, 0, L}, {40, 40, 0, R}, {80, 60, 110, R}},
         {{-1, -1}, {-1, -1}, {0, 2}}},
        {"right-aligned first column keeps its cell", {{0, 60, 110, R}, {60, 40, 0, L}}, {{0, 0}, {1, 1}}},
        {"centred stays in its cell", {{0, 40, 0, L}, {40, 60, 110, C}, {100, 40, 0, L}}, {{0, 0}, {1, 1}, {2, 2}}},
        {"an empty cell goes to the first text that needs it",
         {{0, 60, 90, L}, {60, 40, 0, L}, {100, 60, 90, R}},
         {{0, 1}, {-1, -1}, {2, 2}}},
    };
    for (const Case& c : cases)
        QVERIFY2(FooterSpans(c.cells) == c.spans, c.tag);
}

// Whatever their leading characters share, texts sort by the whole text without case, nulls
// first, the next key and then the rows' own order deciding between equals; both ways round.
void DataGridTest::textsSortAsTheirWholeTextsDo()
{
    const QVariant none;
    struct Case {
        const char* tag;
        std::vector<QVariant> tags;
    };
    const Case cases[] = {
        {"eight characters alike",
         {"2019-0001A", "2019-0001", "2019-00010", "2019-0001a", "2019-0001", "2019-0000Z", "2019-000"}},
        {"short, empty and none", {"B", "a", "", none, "AB", "b", "A", none, "ab"}},
        {"accents within one byte",
         {"\u00e9clair", "eclair", "\u00c9a", "Ezra", "a\u00ff", "b", "`\u00ff", "a", "\u00e9CLAIR", "f"}},
        {"past one byte", {"\u03a9mega", "Zed", "\u00c4mma", "\u03c9MEGA", "amma", "zed"}},
    };
    for (const Case& c : cases)
        for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
            // Every third row has no weight, and the others weigh 0 or 1 by parity. Weight sorts
            // descending as the second key, breaking ties between equal texts.
            MemoryRowSource source(
                {{"Tag No", FieldKind::Text, true, {}, {}}, {"Weight", FieldKind::Float, true, {}, {}}});
            std::vector<std::vector<QVariant>> rows;
            for (size_t r = 0; r < c.tags.size(); ++r)
                rows.push_back({c.tags[r], r % 3 == 0 ? none : QVariant(double(r % 2))});
            source.setRows(rows);
            GridModel model;
            model.setSource(&source);
            model.addColumn("Tag No");
            model.addColumn("Weight");
            model.columnByField("Tag No")->setSortOrder(order);
            model.columnByField("Weight")->setSortOrder(SortOrder::Descending);

            // The order by the keys' definitions, row by row.
            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            const auto text = [&](int r) { return rows[size_t(r)][0].toString(); };
            // Expected order: empty texts and nulls count as equal and come before every text,
            // then texts compared case-folded. The result is negated for descending, which also
            // moves the empties last. Ties go to the weight, higher first with nulls last, and
            // then the stable sort keeps row order.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const bool na = text(a).isEmpty(), nb = text(b).isEmpty();
                int t = na || nb ? int(nb) - int(na) : text(a).toCaseFolded().compare(text(b).toCaseFolded());
                t = order == SortOrder::Descending ? -t : t;
                if (t != 0)
                    return t < 0;
                const QVariant wa = rows[size_t(a)][1], wb = rows[size_t(b)][1];
                if (wa.isNull() != wb.isNull())
                    return wb.isNull(); // descending: none last
                return !wa.isNull() && wa.toDouble() > wb.toDouble();
            });
            const QByteArray which =
                QByteArray(c.tag) + (order == SortOrder::Ascending ? ", ascending" : ", descending");
            QVERIFY2(model.viewOrder() == expected, which);
        }
}

// Rows that come in the order of their group's key are sorted within each group by a number
// as a stable sort by the number orders them: nulls first (last when descending), equal
// numbers in the rows' own order, both ways round.
void DataGridTest::numbersSortWithinRowsInOrderOfTheLeadingKey()
{
    const QVariant none;
    struct Case {
        const char* tag;
        std::vector<QVariant> weights; // of the rows of "North", then "South"
    };
    // More numbers in a group than a few (dates over many years), each twice.
    std::vector<QVariant> many;
    // Each value appears twice, (r / 2) * 37 % 101, giving 150 distinct values spread out of
    // order.
    for (int r = 0; r < 300; ++r)
        many.push_back(double((r / 2) * 37 % 101));
    const Case cases[] = {
        {"equal numbers", {3.0, 1.0, 3.0, 1.0, 2.0, 2.0, 1.0, 2.0}},
        {"nulls among them", {none, 5.0, none, -1.0, 5.0, none, 0.0, none}},
        {"signs and zero", {-0.0, 0.0, -2.5, 2.5, 0.0, -0.0, 1e-300, -1e300}},
        {"in order already", {none, none, -1.0, 0.0, 0.0, 2.0, 3.0, 3.0}},
        {"many numbers", many},
    };
    for (const Case& c : cases)
        for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
            MemoryRowSource source(
                {{"Pasture", FieldKind::Text, true, {}, {}}, {"Weight", FieldKind::Float, true, {}, {}}});
            std::vector<std::vector<QVariant>> rows;
            // The first half of the rows are North and the rest South, so rows already come in
            // Pasture's ascending order.
            for (size_t r = 0; r < c.weights.size(); ++r)
                rows.push_back({r < c.weights.size() / 2 ? "North" : "South", c.weights[r]});
            source.setRows(rows);
            GridModel model;
            model.setSource(&source);
            model.addColumn("Pasture");
            model.addColumn("Weight");
            model.columnByField("Pasture")->setSortOrder(SortOrder::Ascending);
            model.columnByField("Weight")->setSortOrder(order);

            std::vector<int> expected(rows.size());
            std::iota(expected.begin(), expected.end(), 0);
            // Pasture first. Within a pasture, nulls go first ascending and last descending, and
            // the weights are compared numerically. -0.0 and 0.0 are equal, so they stay in row
            // order.
            std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
                const QString pa = rows[size_t(a)][0].toString(), pb = rows[size_t(b)][0].toString();
                if (pa != pb)
                    return pa < pb;
                const QVariant wa = rows[size_t(a)][1], wb = rows[size_t(b)][1];
                if (wa.isNull() != wb.isNull())
                    return order == SortOrder::Ascending ? wa.isNull() : wb.isNull();
                if (wa.isNull())
                    return false;
                return order == SortOrder::Ascending ? wa.toDouble() < wb.toDouble() : wa.toDouble() > wb.toDouble();
            });
            const QByteArray which =
                QByteArray(c.tag) + (order == SortOrder::Ascending ? ", ascending" : ", descending");
            QVERIFY2(model.viewOrder() == expected, which);
        }
}

QTEST_MAIN(DataGridTest)
#include "tst_DataGrid.moc"
