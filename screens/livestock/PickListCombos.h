#pragma once
// The list combos of the Livestock screen's animal pages and the list buttons beside
// them: each combo over its list of the pick-list module, its button opening the List
// Editor on that list, and the question when the list is empty on drop-down.

#include <QList>
#include <QString>

class QWidget;
namespace Platform {
class DBLookupCombo;
}

// Sets up every combo of AnimalPickLists() found on the page, with its list button.
void BindPickListCombos(QWidget* page);

// The list buttons of the detail grid pages, each opening the List Editor on one list
// table of the current herd database: the Medicine list on the Medical page and the like.
struct ListTableButton {
    const char* page;    // objectName of the detail page whose button bar holds it
    const char* button;  // "sbMedicineList"
    const char* caption; // "TD", "Medicines"
    const char* hint;    // "Edit the Medicine list"
    const char* table;   // the pick-list module's component: "tblMedicineList"
};
const QList<ListTableButton>& ListTableButtons();
// Adds the buttons of ListTableButtons() to the button bars of the screen's detail pages.
void AddListTableButtons(QWidget* screen);
// A table-kind list button: the List Editor on the list table's file; the adjustment
// factors are opened first when they are closed.
bool EditListTable(const QString& listTable);

// A list button: the List Editor on the combo's list of the current herd database; when
// it closes, every list combo of the screen over the same list table shows the changes.
bool EditComboList(Platform::DBLookupCombo* combo);
