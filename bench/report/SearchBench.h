#pragma once

// The Search screen over the herd's animals (the search table, "Tag No" shown first, as the
// Livestock screen calls it): from the call until the grid's first paint, a filter typed
// into its filter dialog from Ok until the grid has painted its rows, and a header click
// sorting by another column until the repaint. Needs a QApplication and the herd database open.

struct SearchScreenTimes {
    double openMs = 0;
    double filterMs = 0;
    double sortMs = 0;
    int rows = 0;         // rows shown at first
    int filteredRows = 0; // rows the filter left
    bool painted = false;
};

SearchScreenTimes MeasureSearchScreen();
