#pragma once

// The Pasture screen and the pasture wizard on the open herd (every animal on the place has
// an open stay in its group's pasture, the cow herd in "Pasture 1" this summer):
//  - the screen shown in an MDI area of a 1280 by 800 main window, until the pastures grid
//    has painted;
//  - the "View Animals In Pastures" page chosen, until its grid, grouped by pasture and
//    season, has painted;
//  - a Relocate of relocateCount cows from this summer's "Pasture 1" to "Pasture 2" through
//    the wizard's Finish, against a raw-SQLite baseline closing and opening the same stays
//    on an untouched copy of the herd;
//  - the screen's UpdateAllCurrentPastures over the herd, against a raw-SQLite baseline
//    writing the same texts on that copy; the two herds' texts are compared afterwards.
// Needs a QApplication, the herd open (DM_Livestock, DM_VRKLists) and the folder of an
// untouched copy of it. The screen is freed afterwards.

#include <QString>

struct PastureTimes {
    bool shown = false;
    double firstPaintMs = 0;
    bool viewPainted = false;
    double viewMs = 0;
    int viewRows = 0;
    int relocated = 0;
    double relocateMs = 0;
    double relocateRawMs = 0;
    int openStays = 0;
    double updateAllMs = 0;
    double updateAllRawMs = 0;
    int textsDiffering = 0;       // "Current Pasture" texts of the program's herd and the raw copy
    int pastureRowsDiffering = 0; // pasture records and stays of both after the Relocate
    QString error;
};

PastureTimes MeasurePastureScreen(const QString& herdCopyFolder, int relocateCount);

class TfrmPastureRecords;
// The switch of the shown Pasture screen to View Animals In Pastures until its grouped grid has
// painted, in ms (a function of its own, so that a profiler can count just the switch).
[[gnu::noinline]] double ShowAnimalsInPastures(TfrmPastureRecords* form, bool& painted);
