// The Compare ADG page (bars on screen and on paper, hiding zero gains and the graph, Go To
// Animal) and the rate-of-gain chart of the Livestock screen.

#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "screens/livestock/ADGGraph.h"
#include "screens/livestock/CompareADGPage.h"
#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/RateOfGainChart.h"
#include "screens/livestock/pLivestockData.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"

#include <QCheckBox>
#include <QDateTimeAxis>
#include <QGuiApplication>
#include <QImage>
#include <QLineSeries>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QSet>
#include <QTemporaryDir>
#include <QThread>
#include <QTreeView>
#include <QValueAxis>

#include <cmath>

namespace {

// ---- the drawing as plain functions ------------------------------------------------------

TEST(ADGGraph, BarLengthsClampedAndClipped)
{
    // DrawADGBar keeps the room's left, top and height, and sets the width to the value times the
    // screen scale of 45 pixels per ADG, rounded. So 2.0 gives 90, 1.2 gives 54, and 1.01 gives
    // 45.45, rounded to 45. A loss, zero or NaN gives width 0. The width is clipped to the room,
    // so 50.0 stops at 365 and a room of 0 gives 0.
    struct Case {
        const char* tag;
        double value;
        double roomWidth;
        double expectedWidth;
    };
    const Case cases[] = {
        {"ADG 2.0 is 90 pixels", 2.0, 365, 90},
        {"ADG 1.2 is 54 pixels", 1.2, 365, 54},
        {"rounded to a whole pixel", 1.01, 365, 45},
        {"no gain draws nothing", 0.0, 365, 0},
        {"a loss draws nothing, never an inverted bar", -0.75, 365, 0},
        {"a large gain stops at the cell's edge", 50.0, 365, 365},
        {"no room left, no bar", 2.0, 0, 0},
        {"not a number draws nothing", std::nan(""), 365, 0},
    };
    for (const Case& c : cases) {
        const QRectF room(35, 10, c.roomWidth, 18);
        const QRectF bar = DrawADGBar(c.value, room, ScreenADGLayout.scale);
        EXPECT_EQ(bar.left(), 35) << c.tag;
        EXPECT_EQ(bar.top(), 10) << c.tag;
        EXPECT_EQ(bar.height(), 18) << c.tag;
        EXPECT_EQ(bar.width(), c.expectedWidth) << c.tag;
        EXPECT_LE(bar.right(), room.right()) << c.tag;
    }
}

// ADGValue reads a null as 0. ADGValueText gives the shortest text, with no trailing ".0" and the
// sign of a loss kept.
TEST(ADGGraph, ValuesAndTheirTexts)
{
    struct Case {
        const char* tag;
        QVariant value;
        double expected;
        const char* text;
    };
    const Case cases[] = {
        {"empty counts as 0", QVariant(), 0.0, "0"},
        {"a whole number without decimals", QVariant(2.0), 2.0, "2"},
        {"shortest text", QVariant(1.2), 1.2, "1.2"},
        {"two decimals as stored", QVariant(0.85), 0.85, "0.85"},
        {"a loss keeps its sign", QVariant(-0.5), -0.5, "-0.5"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(ADGValue(c.value), c.expected) << c.tag;
        EXPECT_EQ(ADGValueText(ADGValue(c.value)), QString::fromLatin1(c.text)) << c.tag;
    }
}

// Worked through: one ADG is 45 × 5000 / 400 = 562.5 printed device pixels. The printed bar start
// scales the same way. A screen column width of 0 gives a unit of 0.
TEST(ADGGraph, ReportUnitsFollowThePrintedColumn)
{
    // A 400-pixel column printed 5000 device pixels wide: one ADG (4600 units) is as long
    // against the printed column as 45 pixels against the screen column.
    const double unit = ADGReportUnit(5000, 400);
    EXPECT_NEAR(PrintADGLayout.scale * unit, 45.0 * 5000 / 400, 1e-9);
    EXPECT_NEAR(PrintADGLayout.barStart * unit / 5000, 3900.0 * 45 / 4600 / 400, 1e-12);
    EXPECT_EQ(ADGReportUnit(5000, 0), 0.0);
}

// ---- pixels ------------------------------------------------------------------------------

bool isBlue(QRgb c)
{
    // The thresholds are loose so that anti-aliased and PDF-rendered blues still count, while grey
    // grid lines and text do not.
    return qBlue(c) > 200 && qRed(c) < 60 && qGreen(c) < 60;
}

// The blue pixels on one line of the image between two x positions: first x and count.
struct BlueRun {
    int first = -1;
    int count = 0;
};
// The range is clamped to the image. Every blue pixel in it is counted, not just one unbroken run,
// and first is the leftmost blue x.
BlueRun blueRun(const QImage& image, int y, int fromX, int toX)
{
    BlueRun run;
    for (int x = std::max(0, fromX); x < std::min(image.width(), toX); ++x)
        if (isBlue(image.pixel(x, y))) {
            if (run.first < 0)
                run.first = x;
            ++run.count;
        }
    return run;
}

// With PASTORIN_LOOK_DIR set (run on a real display), the screen as the user sees it is saved
// there as <name>.png.
void lookAt(const char* name)
{
    // Without the variable nothing is grabbed, so normal runs save no files.
    const QString dir = qEnvironmentVariable("PASTORIN_LOOK_DIR");
    if (dir.isEmpty())
        return;
    // About half a second of event processing lets the window finish painting before the whole
    // primary screen is grabbed.
    for (int i = 0; i < 10; ++i) {
        QCoreApplication::processEvents();
        QThread::msleep(50);
    }
    QGuiApplication::primaryScreen()->grabWindow(0).save(dir + "/" + name + ".png");
}

class CompareADGTest : public LivestockScreenTest {
protected:
    // Animals with these gains (an empty QVariant: none), the screen on the Compare ADG page.
    TCompareADGPage& showPage(const std::vector<std::pair<QString, QVariant>>& gains)
    {
        for (const auto& [tag, gain] : gains)
            addAnimal(tag, {{"Average Daily Gain", gain}});
        TfrmLivestockData& form = show();
        form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
        form.pgctlPerformance()->setCurrentWidget(find("tbshtCompareADG"));
        auto& page = *find<TCompareADGPage>("tbshtCompareADG");
        QCoreApplication::processEvents();
        return page;
    }

    // This gives the tags in the order the view shows them. View rows are mapped back to source
    // rows, and rows with a negative source row, such as group rows, are skipped.
    QStringList shownTags(TCompareADGPage& page)
    {
        Platform::DataGrid* g = page.grid();
        const int tag = g->source()->fieldIndex("Tag No");
        QStringList tags;
        QTreeView* view = g->view();
        for (int r = 0; r < view->model()->rowCount(); ++r) {
            const int src = g->model()->sourceRow(view->model()->index(r, 0));
            if (src >= 0)
                tags << g->source()->value(src, tag).toString();
        }
        return tags;
    }

    // The cell rectangle of a column (the graph column unless given) for an animal, in
    // viewport pixels.
    QRect graphCell(TCompareADGPage& page, const QString& tagNo, Platform::GridColumn* column = nullptr)
    {
        Platform::DataGrid* g = page.grid();
        const int tag = g->source()->fieldIndex("Tag No");
        if (!column)
            column = page.graphColumn();
        for (int src = 0; src < g->source()->rowCount(); ++src)
            if (g->source()->value(src, tag).toString() == tagNo)
                return g->view()->visualRect(g->model()->indexOfSourceRow(src, column->index()));
        return {};
    }

    // The box is clicked only when its state differs, so the change goes through the same click a
    // user makes, and no click toggles it back.
    void tick(QCheckBox* box, bool on)
    {
        if (box->isChecked() != on)
            box->click();
        QCoreApplication::processEvents();
    }
};

// Zero hiding is switched off first so that LOSS is listed and can be checked for having no bar. A
// length of -1 means the bar is expected to reach the cell's right edge, as HUGE's 50 ADG should.
TEST_F(CompareADGTest, BarsOnAGrabbedImageStartAt35AndAre45PerADG)
{
    TCompareADGPage& page = showPage({{"G20", 2.0}, {"G12", 1.2}, {"LOSS", -0.5}, {"HUGE", 50.0}});
    tick(find<QCheckBox>("chkbCompADGHideZeroValues"), false);
    lookAt("compare_adg");
    const QImage image = page.grid()->view()->viewport()->grab().toImage();

    struct Case {
        const char* tag;
        int start;  // from the cell's left edge; -1: no bar
        int length; // -1: up to the cell's right edge
    };
    const Case cases[] = {
        {"G20", 35, 90},
        {"G12", 35, 54},
        {"LOSS", -1, 0},
        {"HUGE", 35, -1},
    };
    for (const Case& c : cases) {
        const QRect cell = graphCell(page, c.tag);
        ASSERT_TRUE(cell.isValid()) << c.tag;
        // Every graph cell is as wide as ADGGraphColumnWidth.
        EXPECT_EQ(cell.width(), ADGGraphColumnWidth) << c.tag;
        const int y = cell.center().y();
        // Nothing blue before the cell, and nothing past its right edge.
        const BlueRun run = blueRun(image, y, 0, image.width());
        if (c.start < 0) {
            EXPECT_EQ(run.count, 0) << c.tag;
            continue;
        }
        EXPECT_EQ(run.first - cell.left(), c.start) << c.tag;
        if (c.length >= 0)
            EXPECT_EQ(run.count, c.length) << c.tag;
        else
            EXPECT_GE(run.first + run.count, cell.right() - 1) << c.tag;
        // A one-pixel allowance past the right edge covers how the cell's right() is counted.
        EXPECT_LE(run.first + run.count, cell.right() + 1) << c.tag;
        // The bar fills the cell's height (less the grid line under it).
        int tall = 0;
        // The sampled column is one pixel inside the bar's start, counted down the whole cell
        // height.
        for (int yy = cell.top(); yy <= cell.bottom(); ++yy)
            tall += isBlue(image.pixel(cell.left() + c.start + 1, yy)) ? 1 : 0;
        EXPECT_GE(tall, cell.height() - 1) << c.tag;
    }
}

// Right of its bar the graph cell shows what the row's other cells show right of their text:
// the row's background, or the selection on the highlighted row.
TEST_F(CompareADGTest, GraphCellTakesItsRowsColoursAsTheOtherCellsDo)
{
    // B is highlighted through the grid while A is not. Each row's colour is sampled 4 pixels in
    // from the right edge, of the Tag No cell and of the graph cell. Comparing by name() compares
    // the RGB values only.
    TCompareADGPage& page = showPage({{"A", 1.0}, {"B", 2.0}});
    Platform::DataGrid* g = page.grid();
    const QString b = animals().lookup("Tag No", {"B"}, "Animal ID").toString();
    ASSERT_TRUE(g->locateKey(b));
    QCoreApplication::processEvents();
    const QImage image = g->view()->viewport()->grab().toImage();
    QMap<QString, QRgb> background;
    for (const char* tag : {"A", "B"}) {
        const QRect graph = graphCell(page, tag);
        const QRect tagCell = graphCell(page, tag, g->columnByField("Tag No"));
        ASSERT_TRUE(graph.isValid() && tagCell.isValid()) << tag;
        background[tag] = image.pixel(tagCell.right() - 4, tagCell.center().y());
        EXPECT_EQ(QColor(image.pixel(graph.right() - 4, graph.center().y())).name(), QColor(background[tag]).name())
            << tag;
    }
    EXPECT_NE(background["A"], background["B"]) << "the highlighted row looks like the others";
}

// Hiding zero values is on when the page opens. It leaves only gains above 0, so the null, zero
// and loss rows are hidden. The rows are sorted by gain ascending, so GAIN (1.5) is last once all
// four are shown.
TEST_F(CompareADGTest, HideZeroValuesListsOnlyGains)
{
    TCompareADGPage& page = showPage({{"GAIN", 1.5}, {"ZERO", 0.0}, {"NONE", QVariant()}, {"LOSS", -1.0}});
    auto* hideZero = find<QCheckBox>("chkbCompADGHideZeroValues");
    EXPECT_TRUE(hideZero->isChecked());
    EXPECT_EQ(shownTags(page), QStringList{"GAIN"});
    tick(hideZero, false);
    QStringList all = shownTags(page);
    all.sort();
    EXPECT_EQ(all, (QStringList{"GAIN", "LOSS", "NONE", "ZERO"}));
    // Sorted by the gain, the smallest first.
    EXPECT_EQ(shownTags(page).last(), "GAIN");
    tick(hideZero, true);
    EXPECT_EQ(shownTags(page), QStringList{"GAIN"});
}

TEST_F(CompareADGTest, HideGraphShowsThePlainValueIn130Pixels)
{
    TCompareADGPage& page = showPage({{"G20", 2.0}});
    tick(find<QCheckBox>("chkbCompADGHideADGGraph"), true);
    lookAt("compare_adg_hide_graph");
    EXPECT_EQ(page.graphColumn()->width(), ADGPlainColumnWidth);
    QImage image = page.grid()->view()->viewport()->grab().toImage();
    QRect cell = graphCell(page, "G20");
    EXPECT_EQ(blueRun(image, cell.center().y(), 0, image.width()).count, 0);
    EXPECT_EQ(shownTags(page), QStringList{"G20"}) << "the grid was refreshed and kept its rows";

    // Best fit would make it narrower than its minimum; it stays.
    page.graphColumn()->setWidth(40);
    QCoreApplication::processEvents();
    EXPECT_EQ(page.graphColumn()->width(), ADGPlainColumnWidth);

    tick(find<QCheckBox>("chkbCompADGHideADGGraph"), false);
    EXPECT_EQ(page.graphColumn()->width(), ADGGraphColumnWidth);
    image = page.grid()->view()->viewport()->grab().toImage();
    cell = graphCell(page, "G20");
    EXPECT_EQ(blueRun(image, cell.center().y(), 0, image.width()).count, 90);
}

// Grouping by Tag No puts a group row first, which has no source row and draws no bar. The animal
// rows under the expanded group still do.
TEST_F(CompareADGTest, GroupRowsShowNoBar)
{
    TCompareADGPage& page = showPage({{"A", 2.0}, {"B", 1.0}});
    Platform::DataGrid* g = page.grid();
    g->groupBy(g->columnByField("Tag No"));
    g->expandAll();
    QCoreApplication::processEvents();
    const QImage image = g->view()->viewport()->grab().toImage();
    const QModelIndex group = g->view()->model()->index(0, 0);
    ASSERT_LT(g->model()->sourceRow(group), 0) << "the first row is a group row";
    const QRect groupRow = g->view()->visualRect(group);
    EXPECT_EQ(blueRun(image, groupRow.center().y(), 0, image.width()).count, 0);
    const QRect cell = graphCell(page, "A");
    EXPECT_EQ(blueRun(image, cell.center().y(), 0, image.width()).count, 90);
}

// The herd's current animal is SECOND while the grid highlights FIRST. Go To Animal moves the herd
// to FIRST and shows no message.
TEST_F(CompareADGTest, GoToAnimalMakesTheHighlightedAnimalCurrent)
{
    TCompareADGPage& page = showPage({{"FIRST", 1.0}, {"SECOND", 2.0}});
    const QString first = animals().lookup("Tag No", {"FIRST"}, "Animal ID").toString();
    ASSERT_FALSE(first.isEmpty());
    ASSERT_TRUE(animals().locate("Tag No", "SECOND"));
    ASSERT_TRUE(page.grid()->locateKey(first));
    find<QPushButton>("sbGoToAnimal")->click();
    EXPECT_EQ(currentTag(), "FIRST");
    EXPECT_EQ(m_messages.count(), 0);
}

// The filter hides HIDDEN from the animals table. A double-click on it in the grid shows one
// Information message, and the current animal is left as SHOWN.
TEST_F(CompareADGTest, GoToAnAnimalHiddenByTheAnimalsFilterSaysSoAndStays)
{
    TCompareADGPage& page = showPage({{"SHOWN", 1.0}, {"HIDDEN", 2.0}});
    const QString hidden = animals().lookup("Tag No", {"HIDDEN"}, "Animal ID").toString();
    animals().setFilter("[Tag No] = 'SHOWN'");
    animals().setFiltered(true);
    animals().first();
    ASSERT_EQ(currentTag(), "SHOWN");
    ASSERT_TRUE(page.grid()->locateKey(hidden));
    page.grid()->doubleClicked();
    EXPECT_EQ(currentTag(), "SHOWN");
    ASSERT_EQ(m_messages.count(Platform::MessageKind::Information), 1);
    EXPECT_EQ(m_messages.lastText(), CannotLocateAnimalText());
    EXPECT_TRUE(CannotLocateAnimalText().contains("\r\nIf the livestock table is filtered"));
}

// The printout's bars, read back from the PDF at 96 dots per inch: the screen's picture.
TEST_F(CompareADGTest, PrintedBarsAreTheScreensScaledToPaper)
{
    TCompareADGPage& page = showPage({{"G20", 2.0}, {"G12", 1.2}, {"HUGE", 50.0}});
    QTemporaryDir dir;
    const QString pdf = dir.filePath("adg.pdf");
    Platform::GridPrintLink* link = page.gridPage()->printLink();
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->exportToPdf(pdf));
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-png", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
    ASSERT_TRUE(p.waitForFinished(60000));
    QImage image(dir.filePath("page-1.png"));
    ASSERT_FALSE(image.isNull());

    // Each blue run per line, longest first by row from the top: G12, G20, HUGE (sorted by gain).
    std::vector<BlueRun> runs;
    int lastY = -10;
    for (int y = 0; y < image.height(); ++y) {
        const BlueRun run = blueRun(image, y, 0, image.width());
        if (run.count == 0)
            continue;
        if (y > lastY + 1)
            runs.push_back(run);
        lastY = y;
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_NEAR(runs[0].count, 54, 2);
    EXPECT_NEAR(runs[1].count, 90, 2);
    // Every bar starts at the same place; the large one stops inside its cell.
    EXPECT_EQ(runs[0].first, runs[1].first);
    EXPECT_EQ(runs[2].first, runs[1].first);
    EXPECT_LT(runs[2].count, ADGGraphColumnWidth - 35);
    EXPECT_GT(runs[2].count, ADGGraphColumnWidth - 45);
}

// With the graph hidden, no line of the printed page may hold any blue.
TEST_F(CompareADGTest, PrintedGraphHiddenPrintsTheValue)
{
    TCompareADGPage& page = showPage({{"G20", 2.0}});
    tick(find<QCheckBox>("chkbCompADGHideADGGraph"), true);
    QTemporaryDir dir;
    const QString pdf = dir.filePath("adg.pdf");
    ASSERT_TRUE(page.gridPage()->printLink()->exportToPdf(pdf));
    QProcess p;
    p.start("pdftoppm", {"-r", "96", "-png", "-f", "1", "-l", "1", pdf, dir.filePath("page")});
    ASSERT_TRUE(p.waitForFinished(60000));
    const QImage image(dir.filePath("page-1.png"));
    ASSERT_FALSE(image.isNull());
    for (int y = 0; y < image.height(); ++y)
        ASSERT_EQ(blueRun(image, y, 0, image.width()).count, 0) << "line " << y;
}

// ---- the rate-of-gain chart ----------------------------------------------------------------

class RateOfGainChartTest : public LivestockScreenTest {
protected:
    // Each weighing is one appended and posted rate-of-gain record, with its date parsed from ISO
    // text. A null weight is stored as given.
    void weigh(const QString& date, const QVariant& weight)
    {
        ts::Table& w = *DM_Livestock->tblRateOfGain;
        w.append();
        w.fieldByName("Date_Weighed").setValue(QDate::fromString(date, Qt::ISODate));
        w.fieldByName("Weight").setValue(weight);
        w.fieldByName("Weight_Description").setValue("Weighed");
        w.post();
    }
    QList<QPointF> chartPoints() { return find<TRateOfGainChart>("dbcRateOfGainChart")->series()->points(); }
    // The chart's x values are milliseconds since the epoch at local midnight of the date, so this
    // gives the x of a point weighed that day.
    static double day(const char* date)
    {
        return double(
            QDateTime(QDate::fromString(QString::fromLatin1(date), Qt::ISODate), QTime(0, 0)).toMSecsSinceEpoch());
    }
};

// The weighings are entered out of date order, and one has no weight. The chart is expected to
// sort the points by date and skip the empty one. HEAVY, added last, is current when the page
// opens. The date axis runs from the first to the last weighing, and a new weighing adds a point
// after events are processed.
TEST_F(RateOfGainChartTest, PointsInDateOrderRedrawnOnAnimalChange)
{
    addAnimal("LIGHT");
    weigh("2004-06-01", 300);
    weigh("2004-01-15", 120);
    weigh("2004-03-10", QVariant()); // no weight: no point
    weigh("2004-09-01", 410);
    addAnimal("HEAVY");
    weigh("2005-02-01", 700);

    TfrmLivestockData& form = show();
    form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
    form.pgctlPerformance()->setCurrentWidget(find("tbshtRateOfGain"));
    QCoreApplication::processEvents();
    ASSERT_EQ(currentTag(), "HEAVY");
    EXPECT_EQ(chartPoints(), (QList<QPointF>{{day("2005-02-01"), 700}}));

    ASSERT_TRUE(animals().locate("Tag No", "LIGHT"));
    QCoreApplication::processEvents();
    EXPECT_EQ(chartPoints(),
              (QList<QPointF>{{day("2004-01-15"), 120}, {day("2004-06-01"), 300}, {day("2004-09-01"), 410}}));
    lookAt("rate_of_gain_chart");

    auto* chart = find<TRateOfGainChart>("dbcRateOfGainChart");
    EXPECT_FALSE(chart->chart()->legend()->isVisible());
    EXPECT_TRUE(chart->chart()->title().isEmpty());
    EXPECT_EQ(chart->series()->pen().color(), QColor(Qt::red));
    EXPECT_FALSE(chart->series()->pointsVisible());
    EXPECT_EQ(chart->dateAxis()->min().date(), QDate(2004, 1, 15));
    EXPECT_EQ(chart->dateAxis()->max().date(), QDate(2004, 9, 1));

    // A weighing entered on the page redraws the chart.
    weigh("2004-12-01", 450);
    QCoreApplication::processEvents();
    EXPECT_EQ(chartPoints().size(), 4);
    EXPECT_EQ(chartPoints().last(), QPointF(day("2004-12-01"), 450));
}

// No weighings, one weighing, two a day apart, two of one weight: every date and every weight
// on the axes is shown once, never the same label twice.
TEST_F(RateOfGainChartTest, AxisLabelsAreNeverRepeated)
{
    addAnimal("NONE");
    addAnimal("ONE");
    weigh("2026-05-01", 140);
    addAnimal("TWO DAYS");
    weigh("2026-05-01", 140);
    weigh("2026-05-02", 141);
    addAnimal("SAME WEIGHT");
    weigh("2026-05-01", 535);
    weigh("2026-09-01", 535);

    TfrmLivestockData& form = show();
    form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
    form.pgctlPerformance()->setCurrentWidget(find("tbshtRateOfGain"));
    auto* chart = find<TRateOfGainChart>("dbcRateOfGainChart");
    // The labels are rebuilt as the axes would draw them. The ticks are evenly spaced between the
    // minimum and maximum. Dates are formatted with the axis's format and weights with its printf
    // label format. A QSet smaller than the list means some label repeats. The weight axis must
    // also start at 0 or above and hold every point.
    for (const char* tag : {"NONE", "ONE", "TWO DAYS", "SAME WEIGHT"}) {
        ASSERT_TRUE(animals().locate("Tag No", tag));
        QCoreApplication::processEvents();
        const QDateTimeAxis* dates = chart->dateAxis();
        const QValueAxis* weights = chart->weightAxis();
        ASSERT_GE(dates->tickCount(), 2) << tag;
        ASSERT_GE(weights->tickCount(), 2) << tag;
        QStringList dateLabels, weightLabels;
        const qint64 from = dates->min().toMSecsSinceEpoch(), to = dates->max().toMSecsSinceEpoch();
        // Tick i falls at from + (to - from) × i / (count - 1). With three ticks over two days,
        // that is the start, the middle and the end.
        for (int i = 0; i < dates->tickCount(); ++i)
            dateLabels << QDateTime::fromMSecsSinceEpoch(from + (to - from) * i / (dates->tickCount() - 1))
                              .toString(dates->format());
        for (int i = 0; i < weights->tickCount(); ++i)
            weightLabels << QString::asprintf(qPrintable(weights->labelFormat()),
                                              weights->min()
                                                  + (weights->max() - weights->min()) * i / (weights->tickCount() - 1));
        EXPECT_EQ(QSet<QString>(dateLabels.begin(), dateLabels.end()).size(), dateLabels.size())
            << tag << ": " << qPrintable(dateLabels.join(", "));
        EXPECT_EQ(QSet<QString>(weightLabels.begin(), weightLabels.end()).size(), weightLabels.size())
            << tag << ": " << qPrintable(weightLabels.join(", "));
        EXPECT_GE(weights->min(), 0) << tag;
        for (const QPointF& p : chart->series()->points())
            EXPECT_TRUE(p.y() >= weights->min() && p.y() <= weights->max()) << tag;
    }
}

} // namespace
