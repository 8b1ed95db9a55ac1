#pragma once
// The Purchasing/Selling page of the Livestock screen: the purchase and sale fields of the
// current animal, four buttons that complete a price from the other two values of the same
// side (each saving the animal before and after), and the Quick Entry wizard for purchase
// and sale data of many animals.
//
//     page->setup(animalsSource);
//     page->saveAnimal = [screen] { return screen->bitbtnSaveLivestockRecordClick(); };

#include "database/pQuickEntry.h"

#include <QWidget>

#include <functional>
#include <memory>

namespace Ui {
class TPurchaseSalePage;
}
namespace Platform {
class DataSource;
namespace TableStore {
class DataSet;
}
} // namespace Platform

class TPurchaseSalePage : public QWidget {
    Q_OBJECT
public:
    explicit TPurchaseSalePage(QWidget* parent = nullptr);
    ~TPurchaseSalePage() override;

    // Binds every control to the animals and the two list combos to their pick lists.
    void setup(Platform::DataSource* animals);

    // The animal's Save (the screen's): true when the animal and its custom fields are stored.
    std::function<bool()> saveAnimal;
    // Opens the Quick Entry wizard of a kind modally; tests put their own here.
    std::function<bool(QuickEntryKind)> showQuickEntry;

signals:
    // The wizard closed: the screen reloads its views of the animals.
    void quickEntryClosed();

private:
    // ---- the buttons
    void sbCalcPurchasePricePerWeightClick();
    void sbCalcPurchasePriceClick();
    void sbCalcSellingPricePerWeightClick();
    void sbCalcSellingPriceClick();
    void bitbtnQuickEntryPurchasingSellingClick();

    std::unique_ptr<Ui::TPurchaseSalePage> ui;
};

// The information that stops a calculate button, empty when it can run: the weight blank,
// for a price per weight the weight below 0.001 or the price blank, for a price the price
// per weight blank. Nothing else is refused: a zero or negative weight gives a price.
QString PriceButtonProblem(PriceCalculation calculation, const QVariant& weight, const QVariant& price,
                           const QVariant& pricePerWeight);

// One calculate button on the current animal: Save, the checks (their information box
// stops it), the value written, Save again. Stops without writing when the first Save
// fails or leaves another animal current (a cancelled new animal), so a price is never
// written into an animal it was not worked out for. True when the value was written and saved.
bool CalculateAnimalPrice(PriceCalculation calculation, Platform::TableStore::DataSet& animals,
                          const std::function<bool()>& save);
