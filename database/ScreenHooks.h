#pragma once

// The few places where the herd database reaches into a screen or into the
// calculations. database/ includes no widget header: each screen implements its
// interface and registers itself while its form exists; the herd database calls it
// only through the getters below, which give nullptr while the form does not exist.
// That null test is the "screen exists" guard of every hook.
//
// The herd calculations of calculations/ fill CalculationHooks at start-up, before a herd
// database opens (BindPerformanceCalculations); a record rule whose slot is empty skips
// that calculation.

#include "platform/core/Failure.h"

#include <QString>

#include <functional>

namespace Platform::TableStore {
class DataSet;
}

// The Livestock screen (frmLivestockData).
class LivestockScreenHooks {
public:
    virtual ~LivestockScreenHooks() = default;

    // The screen's preparations after a herd database's tables are opened.
    virtual bool PrepareLivestockCalculations() = 0;
    // Closes the Compare ADG table, reloads its grid and reopens the table.
    virtual void RefreshLivestockGrid() = 0;
    // Binds the grid view and pedigree tree to the animals again (both, or only the
    // visible one in Fast Inserts mode unless bindBoth).
    virtual void BindLivestockNavigators(bool bindBoth) = 0;
    // Whether the Performance pages currently show the Compare ADG page.
    virtual bool ShowsCompareADGPage() const = 0;
    // The click of the go-to-first button rxsbVRKGotoFirst.
    virtual void GotoFirstAnimal() = 0;

    // Hooks of the data-change and post events of the animals and detail tables.
    enum class MainPage { Other, VitalStats, Performance, Pictures };
    enum class PerformancePage { Other, MaternalScoring, EPDs, RateOfGain, Carcass, CompareADG };
    virtual MainPage CurrentMainPage() const = 0;
    virtual PerformancePage CurrentPerformancePage() const = 0;
    virtual bool ShowsEPDComparisonPage() const = 0;
    // New and Save of the breeding page and its grid.
    virtual void SetBreedingControlsEnabled(bool enabled) = 0;
    // Gives the picture control a file to show; an empty name clears it.
    virtual void ShowPictureFile(const QString& fileName) = 0;
    // The carcass price label: "Price ($/lbs)" or "Price ($/wt)".
    virtual void SetCarcassPriceLabel(const QString& text) = 0;
    // Collapses the pedigree tree and reloads the grid view.
    virtual void CollapsePedigreeAndRefreshGrid() = 0;
    // The same after an animal was posted; a screen whose views follow the animals table
    // row by row (they already show the posted row) need not reload them.
    virtual void CollapsePedigreeAfterPost() { CollapsePedigreeAndRefreshGrid(); }
    // Refreshes the rate-of-gain chart dbcRateOfGainChart.
    virtual void RefreshRateOfGainChart() = 0;
    // Redraws the gauges of the Maternal Scoring page from the current animal.
    virtual void ShowMaternalScore() = 0;
};

// The Pasture screen (frmPastureRecords).
class PastureScreenHooks {
public:
    virtual ~PastureScreenHooks() = default;

    virtual void SetAnimalsInPasturesStale(bool stale) = 0;
    virtual bool PostPastureTables(bool force) = 0;
    // The animals of the screen's current record; a failure is handed back for the caller to tell.
    virtual Platform::Outcome UpdatePastureCurrentPasture() = 0;
    // Reloads dxDBPasturesGrid.
    virtual void RefreshPasturesGrid() = 0;
    // Reloads dxDBGridAnimalsInCurrentPasture.
    virtual void RefreshAnimalsInCurrentPastureGrid() = 0;
};

// The Open Database dialog (frmSelectDatabase): asks for a herd database; true on OK,
// with the chosen row's description and path.
class SelectDatabaseHook {
public:
    virtual ~SelectDatabaseHook() = default;
    virtual bool SelectDatabase(QString& description, QString& path) = 0;
};

// Registration: the screen sets itself when its form is created and clears itself
// (nullptr) when it is freed. Not owned.
void SetLivestockScreen(LivestockScreenHooks* screen);
LivestockScreenHooks* LivestockScreen();
void SetPastureScreen(PastureScreenHooks* screen);
PastureScreenHooks* PastureScreen();
void SetSelectDatabaseDialog(SelectDatabaseHook* dialog);
SelectDatabaseHook* SelectDatabaseDialog();

// Calculations the record rules call (the herd calculations), filled at start-up by
// calculations/. A rule skips a slot that is empty; what database/ works out itself (the
// most recent weight) it calls directly, and what a screen redraws is in its hooks above.
struct CalculationHooks {
    using DataSet = Platform::TableStore::DataSet;

    // Sets "Maternal Score" of the animal row being posted.
    std::function<void(DataSet& animals)> CalculateMaternalScore;
    // Recomputes one animal's weight ratios.
    std::function<bool(const QString& animalId, const QString& damId)> CalculateAnimalWeightRatios;
    // Average daily gain of the current animal; showMessages as the rule asks.
    std::function<bool(DataSet& animals, bool showMessages)> CalculateAverageDailyGain;
    // Carcass rules of the current carcass row.
    std::function<void()> SetCarcassDefaults;
    std::function<void()> CalculatePercentYield;
    std::function<void()> CalculateREARatio;
    // Maternal weaning weight EPD of the EPD row being posted.
    std::function<void(DataSet& epds)> CalculateMaternalWeaningEPD;
    // Redraws the EPD ranking bars of the Livestock screen.
    std::function<void()> ShowEPDRanking;
    // Recounts the heads of one pasture record.
    std::function<bool(const QString& pastureRecordsId)> CalculateAnimalsInPasture;
    // Once the herd's tables are open: what the rules would otherwise work out on the first
    // save (the herd's weight sums of the ratios). Never reports.
    std::function<void()> PrepareHerdCalculations;
};

CalculationHooks& Calculations();

// A one-line input box (title, prompt, value in and out); true on OK. Filled by the GUI.
class InputQueryHook {
public:
    virtual ~InputQueryHook() = default;
    virtual bool InputQuery(const QString& title, const QString& prompt, QString& value) = 0;
};
void SetInputQuery(InputQueryHook* input);
InputQueryHook* InputQuery();
