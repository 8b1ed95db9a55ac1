#pragma once

// The Quick Entry wizard's work on the open herd: the Available list of every animal loaded
// (its query over the herd with the Selected list read through the attached local store),
// 5,000 animals added to the Selected list, one medical record applied to them and purchase
// data applied to them, each apply against a raw-SQLite baseline writing the same rows on a
// copy of the generated herd in the same run. Needs the herd open (DM_Livestock) and the
// folder of an untouched copy of it.

#include <QString>

struct QuickEntryTimes {
    double loadAvailableMs = 0;
    int availableRows = 0;
    double addSelectedMs = 0;
    int selected = 0;
    double medicalMs = 0;
    double medicalRawMs = 0;
    double purchaseMs = 0;
    double purchaseRawMs = 0;
    QString error;
};

QuickEntryTimes MeasureQuickEntry(const QString& herdCopyFolder, int selectCount);
