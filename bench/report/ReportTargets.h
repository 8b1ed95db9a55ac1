#pragma once

// The goals of the performance report, for the herd it is run on.
//
// Up to 50,000 animals the goals are the everyday ones. A bigger herd (the report is run on
// 200,000 animals as well) must show no cost growing faster than the herd, and one run cannot
// see another, so its goals are fixed numbers derived from the 50,000-animal goals:
//  - a save, a new animal and a move to the next animal cost what they cost at 50,000
//    (median <= 10 ms, slowest <= 20 ms);
//  - every ratio against raw SQLite at most 1.2 times its 50,000-animal goal;
//  - every screen's first paint <= 1 s, the filter rows <= 200 ms, opening <= 150 ms;
//  - exports and printouts at most 4 times their 50,000-animal goals (they grow with the herd);
//  - peak memory <= 400 MB;
//  - the other rows keep their 50,000-animal goals.

#include <QString>

struct ReportTargets {
    bool bigHerd = false; // more than 50,000 animals: the goals derived above

    // Ratios against raw SQLite.
    double herdRun = 1.5; // every run over all animals (ADG ... birth averages)
    double updateAllPastures = 1.5;
    double relocate = 3.0;
    double quickEntry = 3.0;
    double upgrade = 2.0;
    double move = 3.0;
    double backup = 1.5;

    // Times in ms.
    double open = 150;
    double gridFirstPaint = 1000;
    double livestockFirstPaint = 250;
    double screenFirstPaint = 1000; // Pedigree, Compare ADG, Views, Pasture, View Animals In Pastures
    double refreshAfterRun = 1000;
    double nextAnimalMedian = 30;
    double nextAnimalSlowest = 0; // 0: listed under the table, not judged
    double chartMedian = 50;
    double saveMedian = 10;
    double saveSlowest = 20;
    double newAnimalMedian = 10;
    double newAnimalSlowest = 0; // 0: listed under the table, not judged
    double listDropDown = 200;
    double searchOpen = 300;
    double filterTyped = 200;
    double searchSort = 300;
    double availableList = 500;
    double exportFile = 3000;
    double printout = 2000;

    double memoryMB = 300;
};

ReportTargets TargetsForHerd(int animals);
