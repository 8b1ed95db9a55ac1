/*
 * Times moving to the next animal while the Livestock screen shows its Medical page. After the
 * screen opens, it waits, untimed, for the Medical grid's first paint. Then each Next click is
 * timed until the grid's viewport paints, with a shorter wait per move, and the grid's row count
 * is added up after each move. The screen is freed on every path after it has been shown.
 */
#include "bench/herd/DetailPageBench.h"
#include "bench/herd/PaintWatch.h"

#include "bench/herd/BenchSupport.h"

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/fLivestockData.h"

#include "platform/grid/DataGrid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <vector>

DetailPageTimes MeasureMedicalPageMoves(int moves)
{
    DetailPageTimes times;
    BenchMainWindow main;
    times.shown = ShowLivestockScreen(main.area());
    if (!times.shown)
        return times;
    TfrmLivestockData* form = frmLivestockData;
    TDetailGridPage* medical = form->detailPage(QStringLiteral("dxDBGridMedRec"));
    auto* next = form->findChild<QAbstractButton*>(QStringLiteral("rxsbVRKGotoNext"));
    // Without the Medical page or the Next button, the result reports shown with zero moves.
    if (!medical || !next) {
        FreeLivestockScreen();
        return times;
    }
    form->pgctlMain()->setCurrentWidget(medical);
    QWidget* viewport = medical->grid()->view()->viewport();
    {
        PaintWatch first;
        QElapsedTimer t;
        t.start();
        viewport->installEventFilter(&first);
        // Waits for the first paint after the page switch so it is not counted as a move. That
        // time is thrown away.
        WaitForPaint(first, t, 60000, 20);
        viewport->removeEventFilter(&first);
    }

    std::vector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < moves; ++i) {
        PaintWatch watch;
        viewport->installEventFilter(&watch);
        // Restarted for every move. A move whose grid never paints records however long the wait
        // took.
        t.restart();
        next->click();
        // An animal whose page looks as the last one's may leave the grid unpainted.
        WaitForPaint(watch, t, 2000, 20);
        ms.push_back(t.nsecsElapsed() / 1e6);
        viewport->removeEventFilter(&watch);
        // Adds the rows shown after each move, so a move to an animal with 3 treatments adds 3.
        times.rowsSeen += medical->grid()->model()->rowCount();
    }
    times.moves = int(ms.size());
    times.nextAnimalSlowestMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    times.nextAnimalMedianMs = Median(ms);
    FreeLivestockScreen();
    return times;
}
