#include "bench/report/ReportTargets.h"

namespace {

constexpr int kEverydayHerd = 50000;
constexpr double kRatioGrowth = 1.2;  // a ratio may grow this much from its 50,000-animal goal
constexpr double kOutputGrowth = 4.0; // exports and printouts: in proportion to the herd

} // namespace

ReportTargets TargetsForHerd(int animals)
{
    ReportTargets t;
    if (animals <= kEverydayHerd)
        return t;
    t.bigHerd = true;
    for (double* ratio : {&t.herdRun, &t.updateAllPastures, &t.relocate, &t.quickEntry, &t.upgrade, &t.move, &t.backup})
        *ratio *= kRatioGrowth;
    t.livestockFirstPaint = t.screenFirstPaint;
    t.searchOpen = t.screenFirstPaint;
    t.nextAnimalMedian = 10;
    t.nextAnimalSlowest = 20;
    t.newAnimalSlowest = 20;
    t.exportFile *= kOutputGrowth;
    t.printout *= kOutputGrowth;
    t.memoryMB = 400;
    return t;
}
