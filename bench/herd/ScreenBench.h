#pragma once

// The Livestock screen over the open herd, in an MDI area of a 1280 by 800 main window shown
// offscreen: from ShowLivestockScreen until the navigator's first paint is done; the next animal
// (the top bar's Next button) until the screen has painted again, over a run of moves; the first
// switch of the navigator to the pedigree tree until the tree has painted. Between the two, a
// filter typed into the Grid View's filter row until the grid has repainted. Needs a QApplication
// and the herd database open; the screen is freed afterwards.

struct ScreenTimes {
    bool shown = false;
    double firstPaintMs = 0;
    double nextAnimalMedianMs = 0;
    double nextAnimalSlowestMs = 0;
    int moves = 0;
    double firstPedigreeMs = 0;
    bool pedigreePainted = false;
    // Two characters typed, one after the other, into the Grid View's filter row under
    // "Tag No", each until the grid has repainted: the slower of the two.
    double filterRowMs = 0;
    bool filterRowPainted = false;
    // The refresh that follows a run over all animals (every dataset of the herd module read
    // again, the current animal kept) until the navigator has repainted.
    double refreshAfterRunMs = 0;
    bool refreshPainted = false;
};

ScreenTimes MeasureLivestockScreen(int moves);

class QMdiArea;
// The Livestock screen shown in the area until its navigator has painted, in ms (a function of
// its own, so that a profiler can count just the first paint).
[[gnu::noinline]] double ShowLivestockScreenPainted(QMdiArea* area, bool& shown);

class TfrmLivestockData;
// The switch of the shown screen's navigator to the pedigree tree until the tree has painted,
// in ms (a function of its own, so that a profiler can count just the switch).
[[gnu::noinline]] double SwitchToPedigree(TfrmLivestockData* form, bool& painted);
