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
// Search button and the animals' Filter button.
void ConnectLivestockSearch(TfrmLivestockData& form, QAbstractButton* searchAnimals, QAbstractButton* filterAnimals);
