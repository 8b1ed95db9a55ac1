#include "database/pInputRules.h"

#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

using Platform::TableStore::DataSet;
using Platform::TableStore::Field;

namespace {

// The weights of an animal and its weighings, the prices of a purchase or sale, and the
// amounts and prices of treatments, feed, expenses and carcasses.
const char* const kAmountFields[] = {
    "Birth Weight",    "Weaning Weight",
    "Yearling Weight", "Purchase Weight",
    "Selling Weight",  "Weight",
    "Purchase Price",  "Purchase Price Per Weight",
    "Selling Price",   "Selling Price Per Weight",
    "Amount",          "Unit_Cost",
    "Amount Per Day",  "Unit Price",
    "Price Per Unit",
};

} // namespace

void RefuseNegativeAmounts(const DataSet& ds)
{
    for (const char* name : kAmountFields) {
        const Field* f = ds.findField(QString::fromLatin1(name));
        if (!f || f->kind() != Field::Kind::Data || f->isNull() || f->asFloat() >= 0)
            continue;
        if (ds.state() != DataSet::State::Insert && f->value() == f->oldValue())
            continue;
        Platform::messages().showWarning(QStringLiteral("The \"%1\" field cannot be negative.\r\n"
                                                        "Please correct it and save again.")
                                             .arg(f->displayLabel()));
        Platform::TableStore::abortSilently();
    }
}
