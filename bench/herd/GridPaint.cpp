/*
 * Builds the animals grid the way the Livestock grid view shows it, over the livestock table. It
 * creates every column and hides them all, then shows the view's visible fields in their order,
 * sorted by tag with a count footer. It also times how long it takes, from construction onward,
 * until that grid's viewport first paints.
 */
#include "bench/herd/GridPaint.h"
#include "bench/herd/PaintWatch.h"

#include "components/pDevExpress.h"
#include "database/dLivestock.h"
#include "screens/livestock/LivestockGridViewPage.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QTreeView>

#include <memory>

AnimalsGrid::AnimalsGrid()
{
    // The source is made first because the grid is attached to it. The destructor tears them down
    // in the opposite order.
    source = std::make_unique<Platform::DataSetRowSource>(DM_Livestock->tblLivestockData);
    grid = std::make_unique<Platform::DataGrid>();
    grid->setObjectName(QStringLiteral("dxDBVRKGrid"));
    grid->resize(1200, 800);
    InitializeGrid(grid.get(), true);
    grid->setSource(source.get());
    grid->beginUpdate();
    CreateGridColumns(grid.get(), QStringLiteral("Animal ID"));
    // Every created column starts hidden. Only the fields listed below are shown again.
    for (int c = 0; c < grid->columnCount(); ++c)
        grid->column(c)->setVisible(false);
    int position = 0;
    for (const QString& field : LivestockGridVisibleFields()) {
        if (Platform::GridColumn* column = grid->columnByField(field)) {
            column->setVisible(true);
            // position grows only for fields that have a column. With fields A, B and C where B
            // has no column, A moves to 0 and C to 1.
            grid->moveColumn(column, position++);
        }
    }
    Platform::GridColumn* tag = grid->columnByField(QStringLiteral("Tag No"));
    tag->setSortOrder(Platform::SortOrder::Ascending);
    tag->setFooterSummaryType(Platform::SummaryType::Count);
    tag->setFooterFormat(QStringLiteral("Count is 0"));
    grid->endUpdate();
}

AnimalsGrid::~AnimalsGrid()
{
    grid.reset(); // before its source
}

GridPaintTimes MeasureAnimalsGridFirstPaint()
{
    GridPaintTimes times;
    // The watch is declared outside the block, so it still exists while the grid that filters into
    // it is destroyed.
    PaintWatch watch;
    QElapsedTimer t;
    // The timer starts before the grid is built. firstPaintMs therefore covers building the grid,
    // its source and columns, showing it, and its first paint.
    t.start();
    {
        AnimalsGrid animals;
        Platform::DataGrid& grid = *animals.grid;
        grid.view()->viewport()->installEventFilter(&watch);
        grid.show();
        // Gives up after 60 s. painted then reports whether a paint actually happened.
        while (!watch.painted && t.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        times.firstPaintMs = t.nsecsElapsed() / 1e6;
        times.painted = watch.painted;
        // The row count is read before the block ends and the grid is destroyed.
        times.rows = grid.model()->rowCount();
    }
    return times;
}
