#pragma once
// Search and filter on the Livestock screen: the eight Search buttons (the animals and
// seven detail tables) open the Search screen and make the chosen row and its animal
// current; the animals' Filter button runs the filter dialog over the animals grid.
// The detail pages' own Filter buttons belong to their pages.

#include "screens/search/fSearch.h"

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class TfrmLivestockData;

// One Search button.
struct LivestockSearchInfo {
    const char* button;
    const char* hint;
    const char* dataSet; // the search dataset of DM_Livestock
    const char* source;  // the screen's own table
    const char* keyField;
    const char* displayField;
    const char* title;
    const char* pageGrid; // the detail page whose bar holds the button; nullptr for the animals
};

// The animals first, then the seven detail tables.
const std::vector<LivestockSearchInfo>& LivestockSearches();
// The parameter record of a button (no layout file, so the Search screen uses the dataset's
// own; no font dialog: the Search screen keeps its font).
recSearchParams LivestockSearchParams(const LivestockSearchInfo& info);

// Shows the Search screen; tests put a stand-in that chooses a row.
using SearchScreenFunction = std::function<bool(const recSearchParams&)>;

// sbSearchLivestockRecords: the chosen animal becomes current. True when it is current.
bool SearchLivestockRecords(const recSearchParams& params, const SearchScreenFunction& show = ShowSearchScreen);
// A detail search: the chosen row's animal becomes current, then the row in the screen's
// table. True when the chosen row is current. A row of the current animal is located too.
bool SearchDetailRecords(const recSearchParams& params, const SearchScreenFunction& show = ShowSearchScreen);

// Puts the seven detail Search buttons on their pages' bars and connects them, the animals'
// Search button and the animals' Filter button, and sets up the locate dialogs of the
// screen's navigators.
void ConnectLivestockSearch(TfrmLivestockData& form, QAbstractButton* searchAnimals, QAbstractButton* filterAnimals);

// One data navigator of the screen and the field its locate dialog searches first.
struct LivestockLocateInfo {
    const char* navigator;
    const char* searchField;
};
// The animals' navigator first, then the detail pages'.
const std::vector<LivestockLocateInfo>& LivestockLocates();
// Each navigator of the table that the form holds gets its locate dialog set up (the standard
// options, its search field, Find First). A value the animals' dialog does not find but an
// animal outside the animals' filter holds is told as such.
void ConnectLivestockLocateDialogs(QWidget& form);
// Whether an animal the animals' filter leaves out matches the locate dialog's value (its
// field, match and case); false when the animals are not filtered.
bool AnimalOutsideFilterMatches(const QString& field, const QString& value, bool exact, bool startOnly,
                                bool caseSensitive);
