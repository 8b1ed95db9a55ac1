#pragma once

#include <vector>

// The Vital Stats page of the Livestock screen over the open herd, in an MDI area of a 1280 by
// 800 main window shown offscreen: the dam and the sire list each entered (the list rebuilt)
// and dropped down until painted; new animals entered on the page and saved with its Save
// button (New, the tag typed, Save), median of `saves`. Needs a QApplication, the herd open and
// the calculations bound as the program binds them; the screen is freed afterwards and the
// animals it added are deleted again.

struct VitalStatsTimes {
    bool shown = false;
    double damDropDownMs = 0;
    int damRows = 0;
    double sireDropDownMs = 0;
    int sireRows = 0;
    double saveNewMedianMs = 0;
    double saveNewSlowestMs = 0;
    int saves = 0;
    std::vector<double> saveNewMs; // each new animal's, in order
};

VitalStatsTimes MeasureVitalStatsPage(int saves);

class QAbstractButton;
class QString;
namespace Platform {
class DBEdit;
}
// One new animal: New, the tag typed, Save; its wall time in ms. A function of its own so that a
// profiler can count just the new animals.
[[gnu::noinline]] double SaveNewAnimal(QAbstractButton* newButton, Platform::DBEdit* tag, QAbstractButton* save,
                                       const QString& tagNo);
