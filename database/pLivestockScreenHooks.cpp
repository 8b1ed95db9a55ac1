/*
 * Binds three data-change signals of the Livestock data module to redraws on the Livestock screen:
 * the animal's pages, its picture and the carcass price label. Every redraw goes through
 * guarded(), so an exception from the screen is swallowed by Platform::quietly and never reaches
 * the dataset that signalled. Each entry point first checks LivestockScreen() and DM_Livestock, so
 * a signal while either is missing does nothing. RefreshPerformancePages(true) is the screen's
 * call when a page comes into view; the bound animal change calls it without force.
 */
#include "database/pLivestockScreenHooks.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"

using Platform::TableStore::DataSet;
using MainPage = LivestockScreenHooks::MainPage;
using PerformancePage = LivestockScreenHooks::PerformancePage;

namespace {

// A missing dataset counts as not browsing, so its redraw is skipped.
bool inBrowse(const DataSet* ds)
{
    return ds && ds->state() == DataSet::State::Browse;
}

// A hook runs inside a dataset's change signal: a failing redraw must not reach the store.
template <class F>
void guarded(F&& f)
{
    Platform::quietly("pLivestockScreenHooks", "a redraw; the data is not affected", std::forward<F>(f));
}

void carcassRecordsDataChange()
{
    LivestockScreenHooks* screen = LivestockScreen();
    if (!screen || !DM_Livestock)
        return;
    guarded([&] {
        const DataSet* carcass = DM_Livestock->tblCarcassRecords;
        QString units;
        if (carcass && carcass->isActive() && !carcass->isEmpty())
            units = carcass->fieldByName(QStringLiteral("Weight Units")).asString();
        // With no carcass row, or empty units, the label falls back to "Price ($/wt)"; units "lb"
        // give "Price ($/lb)".
        screen->SetCarcassPriceLabel(units.isEmpty() ? QStringLiteral("Price ($/wt)")
                                                     : QStringLiteral("Price ($/") + units + QStringLiteral(")"));
    });
}

} // namespace

void BindLivestockScreenHooks(TDM_Livestock& module)
{
    module.bindDataChange(QStringLiteral("datLivestockDataDataChange"),
                          [](TDataSource&) { RefreshPerformancePages(false); });
    module.bindDataChange(QStringLiteral("datPicturesDataChange"), [](TDataSource&) {
        // The picture is left alone while page refreshes are suspended or while the picture row is
        // inserted or edited.
        if (!DM_Livestock || SuspendPageRefresh || !inBrowse(DM_Livestock->tblPictures))
            return;
        ShowPicture(false);
    });
    module.bindDataChange(QStringLiteral("datCarcassRecordsDataChange"),
                          [](TDataSource&) { carcassRecordsDataChange(); });
}

void RefreshPerformancePages(bool force)
{
    LivestockScreenHooks* screen = LivestockScreen();
    if (!screen || !DM_Livestock || !DM_Livestock->tblLivestockData || !DM_Livestock->tblLivestockData->isActive())
        return;
    DataSet& animals = *DM_Livestock->tblLivestockData;
    guarded([&] {
        // The breeding controls are set before the suspend and edit checks, so they track the
        // current animal even when the rest is skipped; an empty table or any sex but "F" disables
        // them.
        screen->SetBreedingControlsEnabled(
            !animals.isEmpty() && animals.fieldByName(QStringLiteral("Sex")).asString() == QLatin1String("F"));
    });
    if (!force && (SuspendPageRefresh || !inBrowse(&animals)))
        return;

    const MainPage page = screen->CurrentMainPage();
    if (page == MainPage::Performance) {
        const CalculationHooks& calc = Calculations();
        switch (screen->CurrentPerformancePage()) {
        case PerformancePage::MaternalScoring:
            guarded([&] { screen->ShowMaternalScore(); });
            break;
        case PerformancePage::EPDs:
            // The calculation hooks are optional callables; an unset one is skipped.
            if (calc.ShowEPDRanking)
                guarded(calc.ShowEPDRanking);
            // Called outside guarded(): RefreshEPDLookups logs its own failures.
            if (screen->ShowsEPDComparisonPage())
                RefreshEPDLookups();
            break;
        case PerformancePage::RateOfGain:
            guarded([&] { screen->RefreshRateOfGainChart(); });
            break;
        case PerformancePage::Carcass:
            if (calc.SetCarcassDefaults)
                guarded(calc.SetCarcassDefaults);
            break;
        default:
            break;
        }
    } else if (page == MainPage::Pictures && force) {
        // Only when the screen asks (the page comes into view). On the animal's own change the
        // pictures table has already followed it and shown its picture (details are told
        // first, datPicturesDataChange); reading the file again would load it twice per move.
        ShowPicture(true);
    }
}

void ShowPicture(bool force)
{
    LivestockScreenHooks* screen = LivestockScreen();
    if (!screen || !DM_Livestock)
        return;
    guarded([&] {
        const DataSet* pictures = DM_Livestock->tblPictures;
        QString path;
        if (pictures && pictures->isActive() && !pictures->isEmpty())
            path = pictures->fieldByName(QStringLiteral("Path")).asString();
        // An empty path clears the shown picture even off the Pictures page, so an animal without
        // a picture does not keep the last one; a real file is loaded only when that page shows or
        // force is set.
        if (path.isEmpty()) {
            screen->ShowPictureFile(QString());
            return;
        }
        if (!force && screen->CurrentMainPage() != MainPage::Pictures)
            return;
        screen->ShowPictureFile(path);
    });
}

void CollapseLivestockTree()
{
    LivestockScreenHooks* screen = LivestockScreen();
    if (!screen)
        return;
    guarded([&] {
        // The wait cursor lasts until the collapse and reload return or throw.
        Platform::WaitCursor wait;
        screen->CollapsePedigreeAndRefreshGrid();
    });
}

void CollapseLivestockTreeAfterPost()
{
    LivestockScreenHooks* screen = LivestockScreen();
    if (!screen)
        return;
    guarded([&] {
        Platform::WaitCursor wait;
        screen->CollapsePedigreeAfterPost();
    });
}

void RefreshEPDLookups()
{
    if (!DM_Livestock)
        return;
    // Only open lookups are refreshed, each under its own logged guard, so one failing does not
    // stop the other.
    for (DataSet* lookup : {static_cast<DataSet*>(DM_Livestock->qryLivestockDataEPDLookup1),
                            static_cast<DataSet*>(DM_Livestock->qryLivestockDataEPDLookup2)})
        if (lookup && lookup->isActive())
            Platform::loggedQuietly("RefreshEPDLookups", "the comparison lists keep their rows until the next refresh",
                                    RefreshDataSet(lookup));
}
