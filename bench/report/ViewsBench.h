#pragma once

// The Views screen over the herd: the birth averages rebuilt for all years and groups,
// then the screen made and shown until its grid's first paint. Needs a QApplication and
// the herd database open with DM_Views made.

struct ViewsScreenTimes {
    double rebuildMs = 0;    // UpdateBirthAverages, in this process (the judged run is a child's)
    double firstPaintMs = 0; // ShowViewsScreen until the grid painted
    int rows = 0;            // dams shown
    bool painted = false;
};

ViewsScreenTimes MeasureViewsScreen();
