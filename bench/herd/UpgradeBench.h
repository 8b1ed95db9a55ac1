#pragma once

// Upgrading a herd database of an older shape against a raw-SQLite copy of every table into
// the new structure. The older shape is made from the generated herd: every ID field a Long
// Integer holding its counter, the animals without "Orphan", without the default of "Dead",
// with "SI_TagNo" under another name and no "SI_DamID", "Pictures.db" missing, the flags,
// the parents' tag numbers and the most recent weights empty, no "DatabaseInfo.dat": every
// once-only step and the key conversion are due.

#include <QString>

struct UpgradeTimes {
    double upgradeMs = 0, rawMs = 0; // medians
    QString error;                   // empty when every run succeeded and agreed
    // Where the last upgrade spent its time: ms per progress window text (the quoted table
    // name left out), in the order the texts first showed, with the processor time in it; the
    // time before the first window and after a window closed on parts of their own.
    QString steps;
};

// masterFolder: the generated herd (new structure) of the herd database listed under
// description; work: a scratch folder. The upgrade runs on a folder of its own.
UpgradeTimes MeasureUpgrade(const QString& masterFolder, const QString& work, const QString& description, int runs);
