/*
 * Times the Livestock screen by watching its navigator's viewport for paints. Each measured step
 * installs a PaintWatch as an event filter on the viewport, starts or restarts a timer, triggers
 * the action, waits with WaitForPaint, then reads the elapsed time and removes the filter.
 * MeasureLivestockScreen runs the steps in a fixed order on one BenchMainWindow: the first paint,
 * the Next-button moves and the dataset refresh, then, only when the grid page is current, the
 * filter row and, last, the switch to the pedigree tree, which leaves the other page showing.
 */
#include "bench/herd/ScreenBench.h"
#include "bench/herd/PaintWatch.h"

#include "bench/herd/BenchSupport.h"

#include "screens/livestock/LivestockCalculations.h"
#include "screens/livestock/fLivestockData.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/TreeList.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QMainWindow>
#include <QMdiArea>
#include <QTabWidget>
#include <QTreeView>

#include <algorithm>
#include <memory>
#include <vector>

double SwitchToPedigree(TfrmLivestockData* form, bool& painted)
{
    // The filter goes on before the page changes so that the tree's first paint after the switch
    // cannot be missed.
    PaintWatch tree;
    QWidget* treeViewport = form->dxDBPedigreeTreeList()->view()->viewport();
    treeViewport->installEventFilter(&tree);
    QElapsedTimer t;
    t.start();
    form->pgctlNavigation()->setCurrentIndex(1);
    // The elapsed time is returned whether or not a paint came; painted tells the two apart.
    painted = WaitForPaint(tree, t);
    const double ms = t.nsecsElapsed() / 1e6;
    treeViewport->removeEventFilter(&tree);
    return ms;
}

double ShowLivestockScreenPainted(QMdiArea* area, bool& shown)
{
    QElapsedTimer t;
    // The clock starts before ShowLivestockScreen, so the time includes building the screen, not
    // only painting it.
    t.start();
    shown = ShowLivestockScreen(area);
    if (!shown)
        return 0;
    TfrmLivestockData* form = frmLivestockData;
    // Page 0 holds the grid and any other page the pedigree tree; the watch goes on whichever
    // viewport is showing.
    const bool gridShown = form->pgctlNavigation()->currentIndex() == 0;
    QWidget* viewport =
        gridShown ? form->dxDBVRKGrid()->view()->viewport() : form->dxDBPedigreeTreeList()->view()->viewport();
    PaintWatch first;
    viewport->installEventFilter(&first);
    WaitForPaint(first, t);
    const double ms = t.nsecsElapsed() / 1e6;
    viewport->removeEventFilter(&first);
    return ms;
}

ScreenTimes MeasureLivestockScreen(int moves)
{
    ScreenTimes times;
    BenchMainWindow main;

    times.firstPaintMs = ShowLivestockScreenPainted(main.area(), times.shown);
    if (!times.shown)
        return times;
    TfrmLivestockData* form = frmLivestockData;
    const bool gridShown = form->pgctlNavigation()->currentIndex() == 0;
    QWidget* viewport =
        gridShown ? form->dxDBVRKGrid()->view()->viewport() : form->dxDBPedigreeTreeList()->view()->viewport();
    QElapsedTimer t;
    t.start();

    // The button is found by object name; if it is missing, no moves are made and moves, the
    // median and the slowest stay 0.
    auto* next = form->findChild<QAbstractButton*>(QStringLiteral("rxsbVRKGotoNext"));
    std::vector<double> ms;
    for (int i = 0; next && i < moves; ++i) {
        PaintWatch watch;
        viewport->installEventFilter(&watch);
        // Restarted for each move, so each entry covers one click and its repaint only.
        t.restart();
        next->click();
        WaitForPaint(watch, t);
        ms.push_back(t.nsecsElapsed() / 1e6);
        viewport->removeEventFilter(&watch);
    }
    times.moves = int(ms.size());
    times.nextAnimalSlowestMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    times.nextAnimalMedianMs = Median(ms);

    {
        PaintWatch watch;
        viewport->installEventFilter(&watch);
        t.restart();
        RefreshLivestockDataSets();
        times.refreshPainted = WaitForPaint(watch, t);
        times.refreshAfterRunMs = t.nsecsElapsed() / 1e6;
        viewport->removeEventFilter(&watch);
    }

    if (gridShown) {
        Platform::DataGrid* grid = form->dxDBVRKGrid();
        auto* tagFilter =
            qobject_cast<QLineEdit*>(grid->filterRowEditor(grid->columnByField(QStringLiteral("Tag No"))));
        QString typed;
        // typed grows from "1" to "12", so the second character narrows a filter already applied;
        // filterRowMs keeps the larger time, while filterRowPainted holds the last character's
        // result only.
        for (const QChar c : {QChar(u'1'), QChar(u'2')}) {
            if (!tagFilter)
                break;
            typed += c;
            PaintWatch watch;
            viewport->installEventFilter(&watch);
            t.restart();
            tagFilter->setText(typed);
            times.filterRowPainted = WaitForPaint(watch, t);
            times.filterRowMs = std::max(times.filterRowMs, t.nsecsElapsed() / 1e6);
            viewport->removeEventFilter(&watch);
        }
        // The filter is cleared and its events handled here, so the refiltering does not fall
        // inside the pedigree switch's time.
        if (tagFilter)
            tagFilter->clear();
        QCoreApplication::processEvents();

        times.firstPedigreeMs = SwitchToPedigree(form, times.pedigreePainted);
    }
    // The screen is freed before the main window goes out of scope.
    FreeLivestockScreen();
    return times;
}
