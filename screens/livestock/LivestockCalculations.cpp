/*
 * Carries out the Livestock screen's adjusted-weight and weighing recalculations. The constructor
 * builds the drop-down menu and the Calculate pair, puts them on the Rate of Gain bar or hides
 * them, and subscribes to saves of the animals table. Each handler posts what it needs, calls a
 * calculation routine, then refreshes either the weighing views or every herd dataset through
 * RefreshLivestockDataSets, which puts the table back on the current animal. The save subscription
 * works in two steps: the first decides from the changed fields whether a recalculation is
 * pending, and the second runs it on a table of its own.
 */
#include "screens/livestock/LivestockCalculations.h"

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/GridButtonBar.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/livestock/pLivestockData.h"

#include "calculations/pAdjustedWeights.h"
#include "calculations/pAllAnimalRuns.h"
#include "calculations/pAverageDailyGain.h"
#include "calculations/pCopyWeights.h"
#include "calculations/pWeightRatios.h"
#include "components/pDevExpress.h"
#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "database/pLivestockScreenHooks.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Field.h"
#include "platform/tablestore/Table.h"

#include <QAction>
#include <QHBoxLayout>
#include <QMenu>
#include <QToolButton>

using Platform::TableStore::DataSet;

namespace {

// The source name given with every report this file makes.
const QString kSource = QStringLiteral("TfrmLivestockData");

DataSet* animalsTable()
{
    return DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
}

QString currentAnimalID(DataSet* animals)
{
    QString id;
    // An inactive or empty table also yields an empty ID, which the callers take as no current
    // animal.
    Platform::quietly("LivestockCalculations", "no current animal is the answer when its row cannot be read", [&] {
        if (animals && animals->isActive() && !animals->isEmpty())
            id = animals->fieldByName(kAnimalID).asString();
    });
    return id;
}

void refreshQuietly(DataSet* ds)
{
    Platform::quietly("LivestockCalculations", "the grid shows the calculated rows on its next refresh", [&] {
        // A dataset that is being edited is skipped rather than refreshed over its unsaved
        // changes.
        if (ds && ds->isActive() && !ds->isEditing())
            ds->refresh();
    });
}

// The weighings of the current animal and the chart drawn from them.
void refreshRateOfGain()
{
    if (!DM_Livestock)
        return;
    // Both weighing tables are read again first, so the chart and the grid redraw from the new
    // rows.
    refreshQuietly(DM_Livestock->tblRateOfGain);
    refreshQuietly(DM_Livestock->tblRateOfGainChart);
    if (LivestockScreenHooks* screen = LivestockScreen())
        screen->RefreshRateOfGainChart();
    if (frmLivestockData)
        if (auto* grid = frmLivestockData->findChild<Platform::DataGrid*>(QStringLiteral("dxDBGridRateOfGain")))
            RefreshGrid(grid, false);
}

} // namespace

// ---- plain functions -------------------------------------------------------------------------

const QStringList& AdjustedWeightInputFields()
{
    // A function-local static, built on the first call and shared by reference afterwards.
    static const QStringList fields = {
        QStringLiteral("Date of Birth"),
        QStringLiteral("Weaning Date"),
        QStringLiteral("Birth Weight"),
        QStringLiteral("Birth Weight Units"),
        QStringLiteral("Weaning Weight"),
        QStringLiteral("Yearling Weight"),
        QStringLiteral("Sex"),
        QStringLiteral("Dam ID"),
    };
    return fields;
}

bool AdjustedWeightInputsChanged(const DataSet& animals)
{
    // A new record has no old values to compare against, so any input that is filled in counts as
    // a change.
    const bool inserting = animals.state() == DataSet::State::Insert;
    for (const QString& name : AdjustedWeightInputFields()) {
        // A field the table lacks is skipped rather than treated as a failure.
        const Platform::TableStore::Field* f = animals.findField(name);
        if (!f)
            continue;
        const QVariant now = f->value();
        if (inserting) {
            if (!f->isNull())
                return true;
            continue;
        }
        const QVariant before = f->oldValue();
        const bool nowNull = f->isNull();
        // An old value that is null, invalid or an empty string counts as empty.
        const bool beforeNull = before.isNull() || !before.isValid()
                                || (before.typeId() == QMetaType::QString && before.toString().isEmpty());
        // A change is a switch between empty and filled, or two filled values that differ both as
        // variants and as text. For example, an int 500 and a string "500" differ as variants but
        // both read "500", so they are no change.
        if (nowNull != beforeNull || (!nowNull && now != before && now.toString() != before.toString()))
            return true;
    }
    return false;
}

void RefreshLivestockDataSets()
{
    if (!DM_Livestock)
        return;
    DataSet* animals = animalsTable();
    // The ID is taken before the refresh, because the refresh may move the table off its row.
    const QString animalID = currentAnimalID(animals);
    // The animals first: the detail tables follow the animal they are read for.
    refreshQuietly(animals);
    // Only datasets tagged 0 are read again; the animals table was already done above.
    for (DataSet* ds : DM_Livestock->dataSets())
        if (ds != animals && ds->tag() == 0)
            refreshQuietly(ds);
    // The table is located by ID only when the refresh moved it; an empty ID (no current animal)
    // leaves the table where it is.
    if (!animalID.isEmpty() && currentAnimalID(animals) != animalID) {
        Platform::quietly("LivestockCalculations", "the screen stays on the row it shows after the calculation",
                          [&] { animals->locate(kAnimalID, animalID); });
    }
    // The visible page redraws (the chart on Rate of Gain); Compare ADG reloads its groups.
    RefreshPerformancePages(true);
    if (LivestockScreenHooks* screen = LivestockScreen(); screen && screen->ShowsCompareADGPage())
        screen->RefreshLivestockGrid();
}

void ReloadGridGroups(Platform::DataGrid* grid)
{
    if (!grid)
        return;
    // The summary grouping is set again, then every group is collapsed and expanded, which leaves
    // all of them open.
    SetGridSummaryGroup(grid);
    grid->collapseAll();
    grid->expandAll();
}

TLivestockCalculations* AddLivestockCalculations(TfrmLivestockData& form)
{
    TDetailGridPage* rateOfGain = form.detailPage(QStringLiteral("dxDBGridRateOfGain"));
    // Without a Rate of Gain page the controls are made with no bar, and the constructor hides
    // them.
    auto* calc = new TLivestockCalculations(&form, rateOfGain ? rateOfGain->buttonBar() : nullptr);
    // The main grid view gets the grouping handler, and so does each detail grid found by name; a
    // page that is not found is skipped.
    calc->connectGrid(form.dxDBVRKGrid());
    for (const char* grid :
         {"dxDBGridRateOfGain", "dxDBGridCompareADG", "dxDBGridMedRec", "dxDBGridFeedRec", "dxDBGridExpenses"})
        if (TDetailGridPage* page = form.detailPage(QString::fromLatin1(grid)))
            calc->connectGrid(page->grid());
    return calc;
}

bool ClickLivestockCalculation(const QString& itemName)
{
    if (!frmLivestockData)
        return false;
    // The action is looked up by object name among all the form's descendants, which include the
    // menu buildMenu parents to the form.
    auto* action = frmLivestockData->findChild<QAction*>(itemName);
    if (!action)
        return false;
    action->trigger();
    return true;
}

// ---- the screen's controls -------------------------------------------------------------------

TLivestockCalculations::TLivestockCalculations(QWidget* form, TGridButtonBar* rateOfGainBar) : QObject(form)
{
    setObjectName(QStringLiteral("LivestockCalculations"));
    buildMenu(form);

    m_calculate = new QToolButton(form);
    m_calculate->setObjectName(QStringLiteral("sbCalcAdjustedWeights"));
    m_calculate->setText(QStringLiteral("Calculate"));
    m_calculate->setToolTip(
        QStringLiteral("Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for the selected animal"));
    m_calculate->setToolButtonStyle(Qt::ToolButtonTextOnly);

    m_dropDown = new QToolButton(form);
    m_dropDown->setObjectName(QStringLiteral("sbCalcAdjustedWtDropDown"));
    m_dropDown->setArrowType(Qt::DownArrow);
    m_dropDown->setPopupMode(QToolButton::InstantPopup);
    // InstantPopup opens the menu on any press of the arrow, so this button has no click handler
    // of its own.
    m_dropDown->setMenu(m_menu);
    m_dropDown->setFixedWidth(18);
    // The arrow is the button's face; the style's menu mark beside it would draw a second one.
    m_dropDown->setStyleSheet(QStringLiteral("QToolButton::menu-indicator { image: none; width: 0px; }"));

    // Without a bar the buttons still exist, as hidden children of the form, and the menu items
    // can still be found by name.
    if (rateOfGainBar) {
        auto* pair = new QHBoxLayout;
        pair->setSpacing(0);
        pair->addWidget(m_calculate);
        pair->addWidget(m_dropDown);
        rateOfGainBar->extraLayout()->addLayout(pair);
    } else {
        m_calculate->hide();
        m_dropDown->hide();
    }

    connect(m_calculate, &QToolButton::clicked, this, &TLivestockCalculations::sbCalcAdjustedWeightsClick);
    followAnimalSaves();
}

TLivestockCalculations::~TLivestockCalculations()
{
    // The save subscription is ended first, so no callback runs while this object is being
    // destroyed.
    m_animalSaves.reset();
}

void TLivestockCalculations::buildMenu(QWidget* form)
{
    m_menu = new QMenu(form);
    m_menu->setObjectName(QStringLiteral("pmnuCalcAdjustedWts"));
    m_menu->setToolTipsVisible(true);
    // An item without a hint of its own shows its caption as its tool tip and has an empty status
    // tip.
    const auto add = [this](const char* name, const QString& caption, const QString& hint = {}) {
        QAction* a = m_menu->addAction(caption);
        a->setObjectName(QString::fromLatin1(name));
        a->setToolTip(hint.isEmpty() ? caption : hint);
        a->setStatusTip(hint);
        return a;
    };
    connect(add("pmnuiRecalculateAdjustedWeightsAll", QStringLiteral("&Calculate Adjusted Wts. for all animals"),
                QStringLiteral("Calculate the Adjusted 205 Day Weight and Adjusted Yealing Weight for all animals")),
            &QAction::triggered, this, &TLivestockCalculations::pmnuiRecalculateAdjustedWeightsAllClick);
    connect(
        add("pmnuiRecalculateAverageDailyGainAll", QStringLiteral("&Re-calculate Average Daily Gain for all animals")),
        &QAction::triggered, this, &TLivestockCalculations::pmnuiRecalculateAverageDailyGainAllClick);
    connect(
        add("pmnuiReCalculateAdjustedWtsforallanimals", QStringLiteral("Re-calculate &Weight Ratios for all animals")),
        &QAction::triggered, this, &TLivestockCalculations::pmnuiReCalculateAdjustedWtsforallanimalsClick);
    m_menu->addSeparator();
    connect(add("pmnuiCopyWeightsFromVitalStats", QStringLiteral("C&opy Weights From Vital Stats")),
            &QAction::triggered, this, &TLivestockCalculations::pmnuiCopyWeightsFromVitalStatsClick);
    connect(add("pmnuiCopyWeightsFromVitalStatsForAllAnimals",
                QStringLiteral("Co&py Weights From Vital Stats for all animals")),
            &QAction::triggered, this, &TLivestockCalculations::pmnuiCopyWeightsFromVitalStatsForAllAnimalsClick);
    m_menu->addSeparator();
    // The three ticks are kept as members. The calculations read their states, and their handlers
    // write those states to SavedSettings.
    m_yearling = add("pmnuiIncludeAdjustedYearlingWtCalc", QStringLiteral("Include Adjusted Yearling Wt. Calc."),
                     QStringLiteral("If checked, the Adjusted Yearling Weight will be included in the calculations."));
    m_dam = add("pmnuiUseDamAdjustmentFactors", QStringLiteral("Use Dam Adjustment Factors"),
                QStringLiteral("If checked, the values in the Dam Adjustment Factors list will be used in the Adjusted "
                               "Weight calculations"));
    m_automatic = add("pmuniCalcAdjustedWtsAutomatically", QStringLiteral("Calculate Automatically"),
                      QStringLiteral("If checked, the Adjusted Weights for the current animal are calculated (not "
                                     "recommended on slower computers)"));
    for (QAction* a : {m_yearling, m_dam, m_automatic})
        a->setCheckable(true);
    // setChecked does not emit triggered, so setting the ticks here neither saves nor calculates
    // anything.
    m_yearling->setChecked(SavedSettings.Calc365DayAdjustedWeight);
    m_dam->setChecked(SavedSettings.UseDamAdjustmentFactors);
    m_automatic->setChecked(SavedSettings.CalcAdjustedWeightsAutomatically);
    connect(m_yearling, &QAction::triggered, this, &TLivestockCalculations::pmnuiIncludeAdjustedYearlingWtCalcClick);
    connect(m_dam, &QAction::triggered, this, &TLivestockCalculations::pmnuiUseDamAdjustmentFactorsClick);
    connect(m_automatic, &QAction::triggered, this, &TLivestockCalculations::pmuniCalcAdjustedWtsAutomaticallyClick);
}

QAction* TLivestockCalculations::item(const QString& name) const
{
    if (!m_menu)
        return nullptr;
    // Only the menu's own actions are searched, by object name.
    for (QAction* a : m_menu->actions())
        if (a->objectName() == name)
            return a;
    return nullptr;
}

void TLivestockCalculations::connectGrid(Platform::DataGrid* grid)
{
    if (grid)
        connect(grid, &Platform::DataGrid::groupingChanged, grid, [grid] { ReloadGridGroups(grid); });
}

bool TLivestockCalculations::yearlingOption() const
{
    // Never null once constructed, because buildMenu runs in the constructor.
    return m_yearling->isChecked();
}

bool TLivestockCalculations::damOption() const
{
    return m_dam->isChecked();
}

// ---- the current animal ----------------------------------------------------------------------

void TLivestockCalculations::calculateCurrentAnimal(bool showMessages)
{
    DataSet* animals = animalsTable();
    if (!animals || !animals->isActive())
        return;
    // The animal's pending edits are posted first; if the post fails, nothing is calculated.
    if (!PostDataSetOrReport(animals, kSource))
        return;
    QString message, missing;
    // Saves made during the calculation find this set, so they do not queue another automatic run.
    m_calculating = true;
    CalculateAdjustedWeights(*animals, yearlingOption(), damOption(), showMessages, message, missing);
    m_calculating = false;
}

void TLivestockCalculations::sbCalcAdjustedWeightsClick()
{
    // The messages are shown, then the weighings and the performance pages redraw.
    calculateCurrentAnimal(true);
    refreshRateOfGain();
    RefreshPerformancePages(true);
}

void TLivestockCalculations::pmuniCalcAdjustedWtsAutomaticallyClick(bool checked)
{
    // The tick is saved at once. Ticking it also calculates the current animal straight away, with
    // messages.
    SavedSettings.CalcAdjustedWeightsAutomatically = checked;
    SaveSettings();
    if (checked)
        calculateCurrentAnimal(true);
}

void TLivestockCalculations::pmnuiIncludeAdjustedYearlingWtCalcClick(bool checked)
{
    SavedSettings.Calc365DayAdjustedWeight = checked;
    SaveSettings();
}

void TLivestockCalculations::pmnuiUseDamAdjustmentFactorsClick(bool checked)
{
    SavedSettings.UseDamAdjustmentFactors = checked;
    SaveSettings();
}

void TLivestockCalculations::pmnuiCopyWeightsFromVitalStatsClick()
{
    DataSet* animals = animalsTable();
    if (!animals || !animals->isActive())
        return;
    // The message is fixed before the try so the catch can report it too.
    const QString error = CopyWeightsFailedMessage();
    try {
        // Its own weighing table: the copy's rows do not run the weighing rules one by one.
        Platform::TableStore::Table weighings(animals->databaseName(), QStringLiteral("RateOfGain.db"));
        weighings.open();
        // The animal is posted before the copy reads it, and throwIfFailed sends a failed post to
        // the catch below.
        PostDataSet(animals).throwIfFailed();
        // On failure, the outcome itself is passed to ShowError along with the message.
        if (const Platform::Outcome copied = CopyWeightsToRateOfGain(*animals, weighings, true); copied) {
            refreshRateOfGain();
            Platform::messages().showInformation(CopyWeightsDoneMessage());
        } else {
            ShowError(error, kSource, copied.evenIfTold());
        }
    } catch (...) {
        Platform::reportFailure("TLivestockCalculations::pmnuiCopyWeightsFromVitalStatsClick", error);
    }
}

// ---- the runs over all animals ---------------------------------------------------------------

void TLivestockCalculations::pmnuiRecalculateAdjustedWeightsAllClick()
{
    if (!DM_Livestock)
        return;
    // The run takes the states of the two ticks from the menu.
    CalculateAdjustedWeightsForAllAnimals(yearlingOption(), damOption());
    RefreshLivestockDataSets();
}

void TLivestockCalculations::pmnuiRecalculateAverageDailyGainAllClick()
{
    if (!DM_Livestock)
        return;
    // The animals and then their weighings are posted. The second post is not tried if the first
    // fails, and either failure stops the run.
    if (!PostDataSetOrReport(DM_Livestock->tblLivestockData, kSource)
        || !PostDataSetOrReport(DM_Livestock->tblRateOfGain, kSource))
        return;
    CalculateAverageDailyGainForAllAnimals();
    RefreshLivestockDataSets();
}

void TLivestockCalculations::pmnuiReCalculateAdjustedWtsforallanimalsClick()
{
    if (!DM_Livestock)
        return;
    // The weight ratios are worked out on the screen's own animals table.
    CalculateWeightRatios(DM_Livestock->tblLivestockData);
    RefreshLivestockDataSets();
}

void TLivestockCalculations::pmnuiCopyWeightsFromVitalStatsForAllAnimalsClick()
{
    if (!DM_Livestock)
        return;
    CopyWeightsForAllAnimals();
    RefreshLivestockDataSets();
}

// ---- Calculate Automatically -----------------------------------------------------------------
// Ticked, a save of the animal that changed what the adjusted weights are worked out from
// (dates, weights, sex, dam) works them out again, without boxes, whichever control saved it.

void TLivestockCalculations::followAnimalSaves()
{
    // Without the animals table no subscription is made, and m_animalSaves stays default.
    if (!DM_Livestock || !DM_Livestock->tblLivestockData)
        return;
    // The callbacks hold a QPointer, so they do nothing once this object has been deleted.
    QPointer<TLivestockCalculations> self(this);
    m_animalSaves = DM_Livestock->subscribeToSaves(
        *DM_Livestock->tblLivestockData, int(AnimalSaveStep::LivestockScreen),
        [self](DataSet& ds) {
            // Decided in the first step, when the record's old values can still be compared. The
            // tick is read again at each save.
            if (self && !self->m_calculating && self->m_automatic->isChecked())
                self->m_pendingAutomatic = AdjustedWeightInputsChanged(ds);
        },
        [self](DataSet& ds) {
            if (self && self->m_pendingAutomatic) {
                // The flag is cleared before the calculation, so one save runs one calculation.
                self->m_pendingAutomatic = false;
                self->calculateAfterSave(ds);
            }
        });
}

void TLivestockCalculations::calculateAfterSave(DataSet& animals)
{
    const QString animalID = currentAnimalID(&animals);
    // With no current animal there is no calculation.
    if (animalID.isEmpty())
        return;
    m_calculating = true;
    Platform::quietly("LivestockCalculations",
                      "the animal is saved; its adjusted weights follow on the next calculation", [&] {
                          // A table of its own on the saved animal: the screen's table is still inside its post.
                          Platform::TableStore::Table own(animals.databaseName(), QStringLiteral("LivestockData.DB"));
                          // A second table is opened on the same database as the screen's table.
                          own.open();
                          // The saved animal is found by its ID; if it is not found, nothing is
                          // calculated, but the screen's table is still refreshed.
                          if (own.locate(kAnimalID, animalID)) {
                              QString message, missing;
                              CalculateAdjustedWeights(own, yearlingOption(), damOption(), false, message, missing);
                          }
                          // The screen's table is read again so it shows the weights written
                          // through the other table.
                          animals.refresh();
                      });
    // The flag is cleared after the run, then the weighing views redraw.
    m_calculating = false;
    refreshRateOfGain();
}
