/*
 * Helpers the herd benchmarks share: a shown main window holding an MDI area, a recursive folder
 * copy, a positive whole number read from the environment, the peak resident memory, and a median
 * that sorts its input.
 */
#include "bench/herd/BenchSupport.h"

#include <QApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMdiArea>

#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>

// The MDI area is a child of the window. Events are processed after show so the window is already
// up when measuring starts.
BenchMainWindow::BenchMainWindow() : m_area(new QMdiArea(this))
{
    setCentralWidget(m_area);
    resize(1280, 800);
    show();
    QApplication::setActiveWindow(this);
    QCoreApplication::processEvents();
}

bool CopyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Hidden entries are included. NoDotAndDotDot stops the recursion from walking into "." or
    // "..".
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + QLatin1Char('/') + it.fileName();
        // Subfolders are copied by recursion. QFile::copy does not overwrite an existing file, so
        // a target that is already there fails the copy.
        if (it.fileInfo().isDir() ? !CopyFolder(source, target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

bool ReplaceFolder(const QString& from, const QString& to)
{
    // Removes the target first, because CopyFolder fails on files that already exist.
    QDir(to).removeRecursively();
    return CopyFolder(from, to);
}

int EnvInt(const char* name, int fallback)
{
    const char* text = std::getenv(name);
    // atoi gives 0 for text that is not a number, so "abc", "0" and "-3" all fall back. "12x"
    // gives 12.
    const int value = text ? std::atoi(text) : 0;
    return value > 0 ? value : fallback;
}

double PeakResidentMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0; // kilobytes on Linux
}

double Median(std::vector<double>& values)
{
    // Sorts the caller's vector in place. With an even count it returns the upper middle value, so
    // {4, 1, 3, 2} gives 3.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}
