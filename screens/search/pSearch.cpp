/*
 * Plain helpers of the Search screen: the layout file a search uses, the window's place on a
 * screen, and the screen's failure texts.
 */
#include "screens/search/pSearch.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

QString SearchLayoutFileName(const QString& layoutFile, const QString& settingsFolder, const QString& dataSetName)
{
    // Judged by the extension: "layouts.dat.txt" or "C:\ini files\grid.txt" are no layout files.
    const QString suffix = QFileInfo(layoutFile).suffix().toUpper();
    // For example, "Grid.Dat" is kept as given.
    if (!layoutFile.isEmpty() && (suffix == QLatin1String("INI") || suffix == QLatin1String("DAT")))
        return layoutFile;
    return QDir(settingsFolder).filePath(dataSetName + QStringLiteral(".ini"));
}

// For a 1920 × 1040 screen and a 600 × 400 window: size 1870 × 960, left 960 − 935 = 25, top 520 −
// 480 − 30 = 10.
QRect SearchScreenGeometry(const QSize& screen, const QSize& current)
{
    QSize size = current;
    if (size.height() == 400)
        size.setHeight(screen.height() - 80);
    if (size.width() == 600)
        size.setWidth(screen.width() - 50);
    const int left = std::max(0, screen.width() / 2 - size.width() / 2);
    const int top = std::max(0, screen.height() / 2 - size.height() / 2 - 30);
    return QRect(QPoint(left, top), size);
}

QString SearchGridColumnsFailedMessage()
{
    return QStringLiteral("Error: cannot create the columns in the grid.");
}

QString SearchOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the \"Search\" screen.");
}
