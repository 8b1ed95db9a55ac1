/*
 * Times the Compare ADG page and the rate-of-gain chart of the Livestock screen. First it writes a
 * gain for every animal with SQL, then shows the screen in a BenchMainWindow with page refresh
 * turned on. It times the switch to the Compare ADG tab until that grid's viewport paints. Then it
 * clicks Next repeatedly on the Rate of Gain page, timing each click until the chart's viewport
 * paints again. Both exits restore SuspendPageRefresh and set the gains back to NULL.
 */
#include "bench/herd/CompareADGBench.h"
#include "bench/herd/PaintWatch.h"

#include "bench/herd/BenchSupport.h"

#include "screens/livestock/RateOfGainChart.h"
#include "screens/livestock/fLivestockData.h"

#include "database/dLivestock.h"

#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineSeries>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <vector>

namespace {

void setGains(const char* sql)
{
    // The table is refreshed after the UPDATE so the open data sees the new gains.
    DM_Livestock->dbLivestock->execute(QString::fromLatin1(sql));
    DM_Livestock->tblLivestockData->refresh();
}

} // namespace

CompareADGTimes MeasureCompareADGPage(int moves)
{
    CompareADGTimes times;
    // Gains from 0.50 to 2.49 spread over the herd, as the ADG run leaves them (2 decimals).
    setGains("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = 0.5 + (rowid * 7919 % 200) / 100.0");

    // The pages follow the animal as they do once the program has started.
    const bool suspended = SuspendPageRefresh;
    // The old value is saved so both the early return and the normal end can put it back.
    SuspendPageRefresh = false;
    BenchMainWindow main;
    times.shown = ShowLivestockScreen(main.area());
    if (!times.shown) {
        SuspendPageRefresh = suspended;
        setGains("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = NULL");
        return times;
    }
    TfrmLivestockData* form = frmLivestockData;
    // The Performance page is made current and events are processed before timing, so the inner
    // page control is already showing when its tab changes.
    form->pgctlMain()->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tbshtPerformance")));
    QCoreApplication::processEvents();

    auto* grid = form->findChild<Platform::DataGrid*>(QStringLiteral("dxDBGridCompareADG"));
    QWidget* page = form->findChild<QWidget*>(QStringLiteral("tbshtCompareADG"));
    if (grid && page) {
        PaintWatch first;
        // The watch goes on the grid's viewport and the timer starts just before the tab switch.
        // The time therefore runs from the switch to the grid's first paint.
        grid->view()->viewport()->installEventFilter(&first);
        QElapsedTimer t;
        t.start();
        form->pgctlPerformance()->setCurrentWidget(page);
        WaitForPaint(first, t);
        times.firstPaintMs = t.nsecsElapsed() / 1e6;
        grid->view()->viewport()->removeEventFilter(&first);
        // rows is 0 when the grid has no source.
        times.rows = grid->source() ? grid->source()->rowCount() : 0;
    }

    auto* chart = form->findChild<TRateOfGainChart*>(QStringLiteral("dbcRateOfGainChart"));
    auto* next = form->findChild<QAbstractButton*>(QStringLiteral("rxsbVRKGotoNext"));
    if (chart && next) {
        form->pgctlPerformance()->setCurrentWidget(form->findChild<QWidget*>(QStringLiteral("tbshtRateOfGain")));
        QCoreApplication::processEvents();
        std::vector<double> ms;
        for (int i = 0; i < moves; ++i) {
            // Each move gets a new watch, so a paint from an earlier move cannot end this one's
            // wait.
            PaintWatch watch;
            chart->viewport()->installEventFilter(&watch);
            QElapsedTimer t;
            t.start();
            next->click();
            WaitForPaint(watch, t);
            ms.push_back(t.nsecsElapsed() / 1e6);
            chart->viewport()->removeEventFilter(&watch);
        }
        times.moves = int(ms.size());
        times.chartMedianMs = Median(ms);
        times.chartSlowestMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
        // The chart's point count after the last move.
        times.points = int(chart->series()->count());
    }
    FreeLivestockScreen();
    SuspendPageRefresh = suspended;
    setGains("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = NULL");
    return times;
}
