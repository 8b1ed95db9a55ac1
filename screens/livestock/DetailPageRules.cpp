/*
 * Implements the decisions behind the detail pages' buttons and cells, working only on data sets
 * and values rather than widgets. The hint builders wrap a record noun in fixed sentences.
 * ApplyListCloseUp copies values from a pick list's current row into the record being edited.
 * DaysFedOnColumnChange computes a feed row's day count. SaveHasRow and SaveDetailRecord decide
 * whether Save has a row and then post it through PostDataSetOrReport, reporting against
 * "frmLivestockData".
 */
#include "screens/livestock/DetailPageRules.h"

#include "screens/livestock/pLivestockData.h"

#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pDetailRules.h"
#include "database/pQuickEntry.h"

#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/DataSet.h"

#include <QDate>

using Platform::TableStore::DataSet;

namespace {

// Counts as blank: an invalid variant, a null one, or a string of only whitespace. A numeric zero
// or a false value is not blank.
bool blank(const QVariant& v)
{
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().trimmed().isEmpty());
}

// Takes a snapshot of the list's current row as a field name to value map. If two fields share a
// name, the later field's value wins.
QVariantMap currentRow(const DataSet& list)
{
    QVariantMap row;
    for (int f = 0; f < list.fieldCount(); ++f)
        row.insert(list.field(f).fieldName(), list.field(f).value());
    return row;
}

} // namespace

QString NewDetailRecordHint(const QString& recordNoun)
{
    return QStringLiteral("Insert a new ") + recordNoun + QStringLiteral(" for the current animal");
}

QString SaveDetailRecordHint(const QString& recordNoun)
{
    return QStringLiteral("Save the changes to the current ") + recordNoun + QStringLiteral(" for the current animal");
}

QString DeleteDetailRecordHint(const QString& recordNoun)
{
    return QStringLiteral("Delete the current ") + recordNoun + QStringLiteral(" for the current animal");
}

// An inactive or empty list means no chosen row, so nothing is filled, whatever the rule.
void ApplyListCloseUp(ListCloseUp rule, const DataSet& list, DataSet& record)
{
    if (rule == ListCloseUp::None || !list.isActive() || list.isEmpty())
        return;
    // The bred-to sire is handled before the editing check, so it also works on a browsed row,
    // unlike the other rules.
    if (rule == ListCloseUp::BredToSire) {
        if (!record.isActive())
            return;
        // An inserted row stays inserted; a browsed one is put in edit.
        if (!record.isEditing())
            record.edit();
        record.fieldByName(QStringLiteral("BredToSireID"))
            .setValue(list.fieldByName(QStringLiteral("Animal ID")).value());
        return;
    }
    // The remaining rules only fill a row already in edit or insert; a browsed row is left
    // untouched.
    if (!record.isEditing())
        return;
    const QVariantMap chosen = currentRow(list);
    switch (rule) {
    case ListCloseUp::Medicine:
        FillPickListDefaults(QuickEntryKind::Medical, QStringLiteral("Medicine"), chosen, record);
        break;
    case ListCloseUp::TypeOfFeed:
        FillPickListDefaults(QuickEntryKind::Feed, QStringLiteral("Type of Feed"), chosen, record);
        break;
    case ListCloseUp::ExpenseDescription: {
        // Unlike the Quick Entry wizard's, this page's amount always follows the description.
        const QVariant cost = chosen.value(QStringLiteral("CostPerAnimal"));
        auto& amount = record.fieldByName(QStringLiteral("Amount"));
        // A blank CostPerAnimal clears the Amount rather than keeping the old figure. A cost of 0
        // is not blank, so it is stored as 0.
        if (blank(cost))
            amount.clear();
        else
            amount.setValue(cost);
        break;
    }
    default:
        break;
    }
}

std::optional<double> DaysFedOnColumnChange(bool editing, bool inserting, const QVariant& startDate,
                                            const QVariant& endDate)
{
    // Inserted rows are skipped, and so are rows with either date blank or invalid. In those cases
    // the caller gets no value and leaves Number of Days Fed as it is.
    if (!editing || inserting || blank(startDate) || blank(endDate))
        return std::nullopt;
    const QDate start = startDate.toDate();
    const QDate end = endDate.toDate();
    if (!start.isValid() || !end.isValid())
        return std::nullopt;
    // A start three days before the end gives 3. Equal dates give 0, and an end before the start
    // gives a negative count.
    return double(start.daysTo(end));
}

bool SaveHasRow(DetailSaveRule rule, const DataSet& table)
{
    // Under the Post rule, only a row in edit or insert counts. Under RateOfGain and Breeding, a
    // browsed current row also counts, but an empty table never does.
    if (!table.isActive())
        return false;
    if (table.isEditing())
        return true;
    return rule != DetailSaveRule::Post && !table.isEmpty();
}

void SaveDetailRecord(DetailSaveRule rule, DataSet* table)
{
    // A null table does nothing. No message is shown and nothing is posted.
    if (!table)
        return;
    switch (rule) {
    case DetailSaveRule::Post:
        PostDataSetOrReport(table, QStringLiteral("frmLivestockData"));
        return;
    case DetailSaveRule::RateOfGain:
        // The weighing is posted even unchanged, so its post rules run again; but only a
        // weighing that exists: an edit of an empty table would insert a blank one.
        if (!SaveHasRow(rule, *table))
            return;
        // A failed edit stops the save here, so no post is attempted on a row that never entered
        // edit.
        if (!table->isEditing() && !Platform::runGuarded("SaveDetailRecord", [table] { table->edit(); }))
            return;
        PostDataSetOrReport(table, QStringLiteral("frmLivestockData"));
        return;
    case DetailSaveRule::Breeding: {
        // The gestation period is read from the current animal in tblLivestockData. A missing data
        // module, or an inactive or empty animal table, counts as not set.
        const DataSet* animals = DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
        bool gestationSet = false;
        if (animals && animals->isActive() && !animals->isEmpty())
            gestationSet = !animals->fieldByName(QStringLiteral("Gestation Period")).isNull();
        // The message does not stop the save: the row is still posted below, just without a
        // recalculated due date.
        if (!gestationSet)
            Platform::messages().showInformation(GestationNotSetText());
        // The due date is worked out on a row that exists: on an empty table it would
        // insert a blank breeding row.
        if (gestationSet && SaveHasRow(rule, *table))
            Platform::runGuarded("SaveDetailRecord", [] { CalculateDueDate(); });
        PostDataSetOrReport(table, QStringLiteral("frmLivestockData"));
        return;
    }
    }
}
