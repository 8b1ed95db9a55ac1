#pragma once

// Small helpers of the benchmark programs: folders, knobs, memory, medians.

#include <QMainWindow>
#include <QString>

#include <vector>

// A copy of the folder and everything in it; false at the first file that cannot be copied.
bool CopyFolder(const QString& from, const QString& to);
// to becomes an exact copy of from (what was there is removed first).
bool ReplaceFolder(const QString& from, const QString& to);

// A positive whole number from the environment, else fallback.
int EnvInt(const char* name, int fallback);

// The peak resident memory of this process so far, in MB.
double PeakResidentMB();

class QMdiArea;

// The main window the screens are measured in: 1280 by 800, an MDI area in the middle,
// shown (offscreen) and made the active window.
class BenchMainWindow : public QMainWindow {
public:
    BenchMainWindow();
    QMdiArea* area() const { return m_area; }

private:
    QMdiArea* m_area;
};

// The median of the values (0 for none); the values are sorted.
double Median(std::vector<double>& values);
