/*
 * Times the Views screen on the open herd. It rebuilds the birth averages for all years and
 * groups, then shows the screen and handles events until its grid's viewport paints, giving up
 * after 60 s.
 */
#include "bench/report/ViewsBench.h"
#include "bench/herd/PaintWatch.h"

#include "calculations/dViews.h"
#include "screens/views/fViews.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTreeView>

ViewsScreenTimes MeasureViewsScreen()
{
    ViewsScreenTimes times;
    QElapsedTimer t;
    t.start();
    // Without the module, or when the rebuild fails, every figure stays zero and painted stays
    // false.
    if (!DM_Views || !DM_Views->UpdateBirthAverages(AllYearsText, AllGroupsText))
        return times;
    times.rebuildMs = t.nsecsElapsed() / 1e6;

    PaintWatch watch;
    t.restart();
    if (!ShowViewsScreen(nullptr) || !frmViews)
        return times;
    Platform::DataGrid* grid = frmViews->dxDBGridBirthAverages();
    grid->view()->viewport()->installEventFilter(&watch);
    while (!watch.painted && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    times.firstPaintMs = t.nsecsElapsed() / 1e6;
    times.painted = watch.painted;
    times.rows = grid->model()->filteredRowCount();

    grid->setLayoutFileName(QString()); // nothing written into the settings
    grid->setStoreToIniFile(false);
    FreeViewsScreen();
    return times;
}
