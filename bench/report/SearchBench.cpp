#include "bench/report/SearchBench.h"
#include "bench/herd/PaintWatch.h"

#include "database/dLivestock.h"
#include "screens/search/fSearch.h"

#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"
#include "platform/tablestore/Table.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>

#include <memory>

namespace {

// Events are handled until the watched viewport painted; the time from the timer's start.
double untilPainted(PaintWatch& watch, QElapsedTimer& t)
{
    while (!watch.painted && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return t.nsecsElapsed() / 1e6;
}

} // namespace

SearchScreenTimes MeasureSearchScreen()
{
    SearchScreenTimes times;
    recSearchParams params;
    params.DataSet = DM_Livestock->tblLivestockDataSearch;
    params.SourceDataSet = DM_Livestock->tblLivestockData;
    params.KeyField = QStringLiteral("Animal ID");
    params.DisplayField = QStringLiteral("Tag No");
    params.Title = QStringLiteral("Livestock Records");

    PaintWatch watch;
    QElapsedTimer t;
    t.start();
    auto form = std::make_unique<TfrmSearch>();
    Platform::DataGrid* grid = form->findChild<Platform::DataGrid*>(QStringLiteral("dxDBGridSearch"));
    grid->view()->viewport()->installEventFilter(&watch);
    form->Prepare(params);
    form->show();
    times.openMs = untilPainted(watch, t);
    times.painted = watch.painted;
    times.rows = grid->model()->filteredRowCount();

    // The screen's Filter button, "12" typed into its filter dialog for the display field (a
    // match of any part of "Tag No", the dialog's default there) and Ok: from Ok until the grid
    // has painted the rows the filter left.
    QTimer::singleShot(0, form.get(), [&] {
        auto* dialog = form->findChild<Platform::FilterDialog*>(QStringLiteral("fltdlgSearch"));
        if (!dialog || !dialog->isVisible())
            return;
        dialog->valueEdit()->setText(QStringLiteral("12"));
        emit dialog->valueEdit()->textEdited(QStringLiteral("12"));
        watch.painted = false;
        t.restart();
        dialog->okButton()->click();
    });
    form->findChild<QAbstractButton*>(QStringLiteral("sbFilterSearch"))->click();
    times.filterMs = untilPainted(watch, t);
    times.filteredRows = grid->model()->filteredRowCount();
    params.DataSet->setFiltered(false);
    grid->refresh(true);
    QCoreApplication::processEvents();

    watch.painted = false;
    t.restart();
    Platform::GridColumn* other = grid->columnByField(QStringLiteral("Date of Birth"));
    if (!other)
        other = grid->column(grid->columnCount() > 1 ? 1 : 0);
    grid->headerClicked(other, false);
    times.sortMs = untilPainted(watch, t);

    grid->setLayoutFileName(QString()); // nothing written into the settings
    grid->setStoreToIniFile(false);
    form.reset();
    params.DataSet->close();
    return times;
}
