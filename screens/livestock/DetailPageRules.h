#pragma once
// What the detail grid pages of the Livestock screen decide, below their widgets: the
// hints of their buttons, what choosing a pick-list row fills in, the days fed of a feed
// row, and what Save posts.

#include <QString>
#include <QVariant>

#include <optional>

namespace Platform::TableStore {
class DataSet;
}

// What a page's Save does before it posts.
enum class DetailSaveRule {
    Post,       // post the row being edited or inserted
    Breeding,   // the gestation period checked, the due date calculated, then post
    RateOfGain, // the current weighing posted even when unchanged
};

// What closing a list column's drop-down on a chosen row fills into the row.
enum class ListCloseUp { None, Medicine, TypeOfFeed, ExpenseDescription, BredToSire };

QString NewDetailRecordHint(const QString& recordNoun);
QString SaveDetailRecordHint(const QString& recordNoun);
QString DeleteDetailRecordHint(const QString& recordNoun);

// The row of `record` takes what the chosen row of `list` (its current row) gives, only
// while the record is being edited or inserted:
//  - a medicine: its Unit_Cost when the row's is empty or below 0.00001, its Units when
//    the row's Amount Units is empty;
//  - a type of feed: its "Default Unit Price" and "Default Units" where the row's are empty;
//  - an expense description: its CostPerAnimal as the Amount, or no amount when it has none;
//  - a bred-to sire: its "Animal ID" as BredToSireID (the row is put in edit first).
void ApplyListCloseUp(ListCloseUp rule, const Platform::TableStore::DataSet& list,
                      Platform::TableStore::DataSet& record);

// The days fed a feed row shows when the grid's focused column changes: End Date − Start
// Date in days, only while the row is edited (not inserted) and both dates are filled.
std::optional<double> DaysFedOnColumnChange(bool editing, bool inserting, const QVariant& startDate,
                                            const QVariant& endDate);

// Whether Save has a row to post: one being edited or inserted, or (for the rules that
// post an unchanged row) a current row at all. An animal without weighings has none, so
// pressing Save never adds a blank one.
bool SaveHasRow(DetailSaveRule rule, const Platform::TableStore::DataSet& table);

// Save of a page: the rule's checks, then the post. The breeding rule reads the gestation
// period of the current animal and shows GestationNotSetText() when it has none.
void SaveDetailRecord(DetailSaveRule rule, Platform::TableStore::DataSet* table);
