#pragma once

// The Compare ADG page and the rate-of-gain chart of the Livestock screen over the open herd, in
// an MDI area of a 1280 by 800 main window shown offscreen. Every animal gets a gain first (the
// generated herd has none stored), so the page lists the whole herd with a bar each; then from
// the click on the page's tab until its grid has painted. On the Rate of Gain page, the next
// animal (the top bar's Next button) until the chart has painted again, over a run of moves.
// Needs a QApplication and the herd database open; the screen is freed afterwards and the gains
// are emptied again.

struct CompareADGTimes {
    bool shown = false;
    double firstPaintMs = 0;
    int rows = 0;
    double chartMedianMs = 0;
    double chartSlowestMs = 0;
    int moves = 0;
    int points = 0; // on the chart after the last move
};

CompareADGTimes MeasureCompareADGPage(int moves);
