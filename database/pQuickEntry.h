#pragma once
// The Quick Entry wizard's kinds and its apply step: the data entered once in a temporary
// table of the local database is applied to every animal of the Selected list.
//
//     if (ApplyQuickEntries(QuickEntryKind::Medical)) ... "Process complete."
//
// Each run is one transaction on the herd database: every selected animal gets the
// entries, or (on any failure, reported) none does, so Finish can be pressed again.
// New detail rows take their keys as one block from the herd's counter; the purchase and
// sale data writes only the side(s) the user entered.

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace Platform::TableStore {
class DataSet;
class Table;
} // namespace Platform::TableStore

enum class QuickEntryKind { PurchasingSelling = 0, Medical = 1, Feed = 2, Test = 3, Expense = 4 };

// What the kinds differ in.
struct QuickEntryKindInfo {
    QuickEntryKind kind;
    const char* caption;     // the form's caption
    const char* pageCaption; // the notebook page
    const char* destTable;   // herd table written
    const char* keyField;    // its record key (empty for the animals table)
    const char* openText;
    const char* saveText;
    const char* progressText;
    const char* copyText;
    const char* insertText;  // a key that cannot be had
    const char* nothingText; // Finish with nothing entered: "You did not enter any ..."
};

const QuickEntryKindInfo& QuickEntryInfo(QuickEntryKind kind);
// 0 to 4; nullptr for any other number.
const QuickEntryKindInfo* QuickEntryInfoOf(int kind);

// The data module's datasets of a kind: the temporary table and the Livestock screen's table.
Platform::TableStore::Table* QuickEntryTempTable(QuickEntryKind kind);
Platform::TableStore::Table* QuickEntryScreenTable(QuickEntryKind kind);

// ApplyEntries: posts the Selected list; with no animal selected asks whether to exit
// without applying (the answer is the result); else applies the kind. True when the
// wizard may close.
bool ApplyQuickEntries(QuickEntryKind kind);
// The purchase and sale record onto every selected animal: of each side the user entered
// (the box ticked or any of its values given) the values given; nothing is emptied and no
// flag is unset. An empty record asks whether to exit without applying.
bool ApplyPurchasingSellingData();
// Every temporary record of the kind becomes a new record of every selected animal,
// animal by animal, in the temporary table's order. A record with nothing entered is
// skipped; with no other record it asks whether to exit without applying.
bool ApplyDetailRecords(QuickEntryKind kind);
// The same for each kind of detail record.
bool ApplyMedicalRecords();
bool ApplyFeedRecords();
bool ApplyTestRecords();
bool ApplyExpenseRecords();

// The checks of the purchase and sale calculator buttons. Which value is computed:
enum class PriceCalculation { PurchasePricePerWeight, PurchasePrice, SellingPricePerWeight, SellingPrice };
// The message that stops the calculation, empty when it can run; values as the record holds
// them (null when blank).
QString PriceCalculationProblem(PriceCalculation calculation, const QVariant& weight, const QVariant& price,
                                const QVariant& pricePerWeight);
// The computed value (price / weight or weight × price per weight).
double PriceCalculationResult(PriceCalculation calculation, double weight, double price, double pricePerWeight);

// What choosing a pick-list row in a lookup column of a record page fills in the record
// being edited (nothing while it browses): a medicine its unit cost when the record has
// none (below 0.00001 counts as none) and its units when empty; a type of feed its
// default unit price and units when empty; an expense description its cost per animal
// when it has one (a typed amount is kept otherwise). chosen holds the list row's fields.
void FillPickListDefaults(QuickEntryKind kind, const QString& column, const QVariantMap& chosen,
                          Platform::TableStore::DataSet& record);
