#pragma once

// The Livestock screen over the open herd with its Medical page showing, in an MDI area of a
// 1280 by 800 main window shown offscreen: the next animal (the top bar's Next button) until
// the Medical grid has painted the new animal's treatments, over a run of moves. Needs a
// QApplication and the herd database open; the screen is freed afterwards.

struct DetailPageTimes {
    bool shown = false;
    double nextAnimalMedianMs = 0;
    double nextAnimalSlowestMs = 0;
    int moves = 0;
    int rowsSeen = 0; // treatments the grid showed over the run (the moves reached animals with rows)
};

DetailPageTimes MeasureMedicalPageMoves(int moves);
