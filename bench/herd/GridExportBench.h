#pragma once

// Exports and the printout of the animals grid (the Livestock grid view's columns over
// every animal): each export format with the grid unsorted, sorted by tag and grouped by
// pasture, and the printout to PDF sorted and grouped. Needs a QApplication and the herd
// database open.

#include <QString>

#include <vector>

struct GridExportTime {
    QString name;
    double ms = 0;
    double cpuMs = 0;      // processor time of this process meanwhile
    bool printout = false; // a printout, else an export
    QString error;         // empty when the file was written
    qint64 bytes = 0;      // the file's size
};

// printsOnly: only the printouts, each timed runs times. keepFolder, when set, keeps each
// printout's PDF there ("sorted by tag.pdf", "grouped by pasture.pdf") for comparing prints.
std::vector<GridExportTime> MeasureAnimalsGridExports(const QString& folder, bool printsOnly = false, int runs = 1,
                                                      const QString& keepFolder = {});
