/*
 * Times the Vital Stats page of the Livestock screen. MeasureVitalStatsPage shows the screen in a
 * bench main window and resets the page. It then times dropping down the dam combo and the sire
 * combo until each list has painted, and times `saves` new animals through SaveNewAnimal, reading
 * each new record's "Animal ID" straight after its save. Once the screen is freed, those IDs are
 * located in the livestock table and deleted.
 */
#include "bench/herd/VitalStatsBench.h"
#include "bench/herd/PaintWatch.h"

#include "bench/herd/BenchSupport.h"

#include "database/dLivestock.h"
#include "screens/livestock/fLivestockData.h"

#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/tablestore/Table.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QMdiArea>
#include <QTableView>

#include <algorithm>
#include <vector>

namespace {

// Entering the combo rebuilds its list; dropping it down until the list has painted.
double dropDown(Platform::DBLookupCombo* combo, int& rows)
{
    // The filter sits on the list's viewport, so the wait below ends on the list's own paint and
    // not on the combo's.
    PaintWatch watch;
    combo->listView()->viewport()->installEventFilter(&watch);
    QElapsedTimer t;
    t.start();
    // Focus is given first because entering the combo is what rebuilds its list; the drop-down
    // then shows the rebuilt rows.
    combo->lineEdit()->setFocus(Qt::TabFocusReason);
    combo->showDropDown();
    // Waits at most 60 s. The time is returned even if no paint came, so a timeout shows up as
    // about 60000 ms.
    while (!watch.painted && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    const double ms = t.nsecsElapsed() / 1e6;
    combo->listView()->viewport()->removeEventFilter(&watch);
    // Counted while the list is still filled, before the drop-down closes.
    rows = combo->listView()->model()->rowCount();
    combo->closeDropDown(false);
    return ms;
}

} // namespace

double SaveNewAnimal(QAbstractButton* newButton, Platform::DBEdit* tag, QAbstractButton* save, const QString& tagNo)
{
    QElapsedTimer t;
    t.start();
    newButton->click();
    tag->insert(tagNo); // as typed: the page writes it at once
    save->click();
    return t.nsecsElapsed() / 1e6;
}

VitalStatsTimes MeasureVitalStatsPage(int saves)
{
    VitalStatsTimes times;
    BenchMainWindow main;
    times.shown = ShowLivestockScreen(main.area());
    if (!times.shown)
        return times;
    TfrmLivestockData* form = frmLivestockData;
    form->ResetPage();
    QCoreApplication::processEvents();

    times.damDropDownMs =
        dropDown(form->findChild<Platform::DBLookupCombo*>(QStringLiteral("dblcDamID")), times.damRows);
    times.sireDropDownMs =
        dropDown(form->findChild<Platform::DBLookupCombo*>(QStringLiteral("dblcSireID")), times.sireRows);

    auto* newButton = form->findChild<QAbstractButton*>(QStringLiteral("sbNewLivestockRecord"));
    auto* save = form->findChild<QAbstractButton*>(QStringLiteral("bitbtnSaveLivestockRecord"));
    auto* tag = form->findChild<Platform::DBEdit*>(QStringLiteral("dbeTagNo"));
    Platform::TableStore::Table& animals = *DM_Livestock->tblLivestockData;
    std::vector<double> ms;
    QStringList added;
    for (int i = 0; i < saves; ++i) {
        ms.push_back(SaveNewAnimal(newButton, tag, save, QStringLiteral("BENCH-%1").arg(i)));
        // Read right after Save, while the table's cursor is on the record just saved; an empty ID
        // is skipped when cleaning up.
        added << animals.fieldByName(QStringLiteral("Animal ID")).asString();
    }
    times.saves = int(ms.size());
    times.saveNewMs = ms;
    times.saveNewMedianMs = Median(ms);
    // With zero saves the vector is empty, and the slowest time is 0 instead of dereferencing an
    // empty range.
    times.saveNewSlowestMs = ms.empty() ? 0 : *std::max_element(ms.begin(), ms.end());
    FreeLivestockScreen();

    // The herd is left as it was for the measurements that follow.
    for (const QString& id : added)
        if (!id.isEmpty() && animals.locate(QStringLiteral("Animal ID"), id))
            animals.deleteRecord();
    return times;
}
