#pragma once
// The plain rules of the Search screen: which layout file a search uses and where the
// window goes on a screen.

#include <QRect>
#include <QSize>
#include <QString>

// The layout file given by the caller when it names an ini or dat file (by its
// extension, any case); otherwise "<settings folder>/<dataset's component name>.ini".
QString SearchLayoutFileName(const QString& layoutFile, const QString& settingsFolder, const QString& dataSetName);

// SizeSearchScreen: a window still at its design size (600 x 400) takes the screen's
// size less 50 by 80 pixels; then it is centred, 30 pixels above the middle, never
// off the top or left edge.
QRect SearchScreenGeometry(const QSize& screen, const QSize& current);

// The screen's failure messages.
QString SearchGridColumnsFailedMessage();
QString SearchOpenFailedMessage();
