#pragma once
// The Livestock screen's recalculations: the Calculate button of the Rate of Gain page for
// the current animal, the drop-down menu pmnuCalcAdjustedWts beside it with the runs over all
// animals and the three ticks kept in the settings, and the handlers its grids share when
// their grouping changes. After every run the data module's datasets are read again with the
// current animal kept, so every page shows the new figures and a later save of the animal
// writes nothing stale.
//
//     auto* calc = new TLivestockCalculations(form, rateOfGainPage->buttonBar());
//     calc->item("pmnuiRecalculateAverageDailyGainAll")->trigger();

#include "database/SaveAnnouncements.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>

class QAction;
class QMenu;
class QToolButton;
class QWidget;
class TGridButtonBar;

namespace Platform {
class DataGrid;
namespace TableStore {
class DataSet;
}
} // namespace Platform

// The animal fields the adjusted weights are worked out from: a save that changes one of
// them recalculates when "Calculate Automatically" is ticked.
const QStringList& AdjustedWeightInputFields();
// Whether the record being posted changed one of those fields (a new record: whether it has
// one of them at all).
bool AdjustedWeightInputsChanged(const Platform::TableStore::DataSet& animals);

// Reads every open herd dataset of the data module again (tag 0, not being edited), puts
// the animals table back on the animal it stood on, then lets the screen redraw what its
// pages show. Nothing without the data module.
void RefreshLivestockDataSets();

// Regroups a grouped grid's summaries and shows every group expanded (the grids of the
// Livestock screen always show their groups fully expanded).
void ReloadGridGroups(Platform::DataGrid* grid);

class TLivestockCalculations : public QObject {
    Q_OBJECT
public:
    // Makes sbCalcAdjustedWeights, sbCalcAdjustedWtDropDown and pmnuCalcAdjustedWts (children
    // of form; the buttons on the bar when one is given), sets the ticks from the settings,
    // and hooks the save of an animal for "Calculate Automatically".
    TLivestockCalculations(QWidget* form, TGridButtonBar* rateOfGainBar);
    ~TLivestockCalculations() override;

    QMenu* menu() const { return m_menu; }
    // A menu item by its component name; nullptr when there is none.
    QAction* item(const QString& name) const;

    // Shares the grouping handler with a grid of the screen.
    void connectGrid(Platform::DataGrid* grid);

private:
    void sbCalcAdjustedWeightsClick();
    void pmnuiRecalculateAdjustedWeightsAllClick();
    void pmnuiRecalculateAverageDailyGainAllClick();
    void pmnuiReCalculateAdjustedWtsforallanimalsClick();
    void pmnuiCopyWeightsFromVitalStatsClick();
    void pmnuiCopyWeightsFromVitalStatsForAllAnimalsClick();
    void pmnuiIncludeAdjustedYearlingWtCalcClick(bool checked);
    void pmnuiUseDamAdjustmentFactorsClick(bool checked);
    void pmuniCalcAdjustedWtsAutomaticallyClick(bool checked);

    void buildMenu(QWidget* form);
    bool yearlingOption() const;
    bool damOption() const;
    void calculateCurrentAnimal(bool showMessages);
    void followAnimalSaves();
    void calculateAfterSave(Platform::TableStore::DataSet& animals);

    QMenu* m_menu = nullptr; // owned by the form
    QToolButton* m_calculate = nullptr;
    QToolButton* m_dropDown = nullptr;
    QAction* m_yearling = nullptr;
    QAction* m_dam = nullptr;
    QAction* m_automatic = nullptr;
    // Its step of the saves of the animals (AnimalSaveStep::LivestockScreen, pAnimalRules.h).
    SaveSubscription m_animalSaves;
    bool m_pendingAutomatic = false;
    bool m_calculating = false;
};

class TfrmLivestockData;
// Makes the screen's calculation controls and shares the grouping handler with its grids
// (the grid view, Rate of Gain, Compare ADG, Medical, Feed and Expenses).
TLivestockCalculations* AddLivestockCalculations(TfrmLivestockData& form);

// The main window's Calculate / Update items: triggers the Livestock screen's menu item of
// that name. False (nothing done) while the screen does not exist.
bool ClickLivestockCalculation(const QString& itemName);
