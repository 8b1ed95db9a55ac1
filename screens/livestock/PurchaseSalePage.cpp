/*
 * Holds the Purchasing/Selling page and the price rules behind its four calculate buttons.
 * fieldsOf maps each PriceCalculation to its side's weight, price and price-per-weight field names
 * and to the field it writes. PriceButtonProblem checks the inputs. CalculateAnimalPrice runs
 * Save, the check, the write of PriceCalculationResult and Save again on tblLivestockData. Every
 * button passes saveAnimal, which the screen must set; while it is unset CalculateAnimalPrice
 * returns false. The Quick Entry button runs the wizard through showQuickEntry, refreshes the
 * animals and emits quickEntryClosed.
 */
#include "screens/livestock/PurchaseSalePage.h"
#include "ui_PurchaseSalePage.h"

#include "screens/livestock/PickListCombos.h"
#include "screens/livestock/pLivestockData.h"

#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "screens/quickentry/fQuickEntryWizard.h"

#include "platform/core/Messages.h"
#include "platform/dataaware/DataControls.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/DataSet.h"

#include <algorithm>

using Platform::TableStore::DataSet;

namespace {

// The field names of one calculation; result is always either perWeight or price.
struct PriceFields {
    QString weight, price, perWeight, result;
};

// SellingPrice, for example, is neither purchase nor per-weight: weight is "Selling Weight" and
// result is "Selling Price".
PriceFields fieldsOf(PriceCalculation calculation)
{
    const bool purchase =
        calculation == PriceCalculation::PurchasePricePerWeight || calculation == PriceCalculation::PurchasePrice;
    const bool perWeightResult = calculation == PriceCalculation::PurchasePricePerWeight
                                 || calculation == PriceCalculation::SellingPricePerWeight;
    PriceFields f;
    f.weight = purchase ? QStringLiteral("Purchase Weight") : QStringLiteral("Selling Weight");
    f.price = purchase ? QStringLiteral("Purchase Price") : QStringLiteral("Selling Price");
    f.perWeight = purchase ? QStringLiteral("Purchase Price Per Weight") : QStringLiteral("Selling Price Per Weight");
    f.result = perWeightResult ? f.perWeight : f.price;
    return f;
}

QString currentAnimalID(const DataSet& animals)
{
    return animals.isActive() && !animals.isEmpty() ? animals.fieldByName(kAnimalID).asString() : QString();
}

bool blank(const QVariant& v)
{
    // A string of only spaces counts as blank; a number 0 does not.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

} // namespace

QString PriceButtonProblem(PriceCalculation calculation, const QVariant& weight, const QVariant& price,
                           const QVariant& pricePerWeight)
{
    const PriceFields f = fieldsOf(calculation);
    if (blank(weight))
        return PriceFieldBlankText(f.weight);
    // Compares the names to tell the per-weight calculations apart. A weight that is not a number
    // converts to 0 and gets the zero text; for a price result the weight's size is never checked.
    if (f.result == f.perWeight) {
        if (weight.toDouble() < 0.001)
            return PriceFieldZeroText(f.weight);
        return blank(price) ? PriceFieldBlankText(f.price) : QString();
    }
    return blank(pricePerWeight) ? PriceFieldBlankText(f.perWeight) : QString();
}

bool CalculateAnimalPrice(PriceCalculation calculation, DataSet& animals, const std::function<bool()>& save)
{
    // Without a save function nothing is saved or written.
    if (!animals.isActive() || !save)
        return false;
    // Captured before the Save, so a change of current animal during the Save can be detected.
    const QString animalID = currentAnimalID(animals);
    // A failed Save may have cancelled a new animal and moved to another one: the
    // calculation belongs to the animal the user was looking at, so it stops.
    if (!save() || animalID.isEmpty() || currentAnimalID(animals) != animalID)
        return false;
    const PriceFields f = fieldsOf(calculation);
    // Read after the first Save, so they are the values as stored.
    const QVariant weight = animals.fieldByName(f.weight).value();
    const QVariant price = animals.fieldByName(f.price).value();
    const QVariant perWeight = animals.fieldByName(f.perWeight).value();
    const QString problem = PriceButtonProblem(calculation, weight, price, perWeight);
    if (!problem.isEmpty()) {
        Platform::messages().showInformation(problem);
        return false;
    }
    const double result =
        PriceCalculationResult(calculation, weight.toDouble(), price.toDouble(), perWeight.toDouble());
    // A false from runGuarded stops before the second Save, so a failed edit is never saved.
    if (!Platform::runGuarded("CalculateAnimalPrice", [&] {
            animals.edit();
            animals.fieldByName(f.result).setValue(result);
        }))
        return false;
    // The call's result is the second Save's result.
    return save();
}

TPurchaseSalePage::TPurchaseSalePage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TPurchaseSalePage>())
{
    ui->setupUi(this);
    // The default opens the real wizard; tests replace showQuickEntry with their own.
    showQuickEntry = [](QuickEntryKind kind) { return ShowQuickEntryWizard(kind); };
    ui->dbcPurchasingWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    ui->dbcSellingWeightUnits->setItems({QStringLiteral("lbs"), QStringLiteral("Kg")});
    // NoFocus keeps the two list buttons out of the tab order.
    for (QToolButton* b : {ui->sbPurchasedFromList, ui->sbSoldToList})
        b->setFocusPolicy(Qt::NoFocus);
    // The two groups' fields line up under each other.
    const int labels = std::max(ui->lbldbePurchasingPricePerWeight->sizeHint().width(),
                                ui->lbldbeSellingPricePerWeight->sizeHint().width());
    ui->laygrpPurchasingInformation->setColumnMinimumWidth(0, labels);
    ui->laygrpSellingInformation->setColumnMinimumWidth(0, labels);

    connect(ui->sbCalcPurchasePricePerWeight, &QToolButton::clicked, this,
            &TPurchaseSalePage::sbCalcPurchasePricePerWeightClick);
    connect(ui->sbCalcPurchasePrice, &QToolButton::clicked, this, &TPurchaseSalePage::sbCalcPurchasePriceClick);
    connect(ui->sbCalcSellingPricePerWeight, &QToolButton::clicked, this,
            &TPurchaseSalePage::sbCalcSellingPricePerWeightClick);
    connect(ui->sbCalcSellingPrice, &QToolButton::clicked, this, &TPurchaseSalePage::sbCalcSellingPriceClick);
    connect(ui->bitbtnQuickEntryPurchasingSelling, &QPushButton::clicked, this,
            &TPurchaseSalePage::bitbtnQuickEntryPurchasingSellingClick);
}

TPurchaseSalePage::~TPurchaseSalePage() = default;

void TPurchaseSalePage::setup(Platform::DataSource* animals)
{
    Platform::BindDataControls(this, animals);
    BindPickListCombos(this);
}

namespace {

void calculate(PriceCalculation calculation, const std::function<bool()>& save)
{
    // Nothing happens when the data module or its animals table is missing.
    if (DM_Livestock && DM_Livestock->tblLivestockData)
        CalculateAnimalPrice(calculation, *DM_Livestock->tblLivestockData, save);
}

} // namespace

void TPurchaseSalePage::sbCalcPurchasePricePerWeightClick()
{
    calculate(PriceCalculation::PurchasePricePerWeight, saveAnimal);
}

void TPurchaseSalePage::sbCalcPurchasePriceClick()
{
    calculate(PriceCalculation::PurchasePrice, saveAnimal);
}

void TPurchaseSalePage::sbCalcSellingPricePerWeightClick()
{
    calculate(PriceCalculation::SellingPricePerWeight, saveAnimal);
}

void TPurchaseSalePage::sbCalcSellingPriceClick()
{
    calculate(PriceCalculation::SellingPrice, saveAnimal);
}

void TPurchaseSalePage::bitbtnQuickEntryPurchasingSellingClick()
{
    // A missing or unconfirmed wizard leaves the animals unrefreshed and emits no signal.
    if (!showQuickEntry || !showQuickEntry(QuickEntryKind::PurchasingSelling))
        return;
    if (DM_Livestock && DM_Livestock->tblLivestockData && DM_Livestock->tblLivestockData->isActive())
        Platform::runGuarded("TPurchaseSalePage::bitbtnQuickEntryPurchasingSellingClick",
                             [] { DM_Livestock->tblLivestockData->refresh(); });
    // Emitted even when the refresh fails, so the screen still reloads its views.
    emit quickEntryClosed();
}
