#pragma once

#include "platform/core/ColorText.h"
#include "platform/core/FontStyle.h"

#include <QColor>
#include <QFont>

namespace Platform {

// A stored colour on screen; system colours take the matching colour of the
// application's palette.
QColor toQColor(TColor color);
// A screen colour as the settings store it ($00BBGGRR).
TColor fromQColor(const QColor& color);

// A font from its stored name, size in points and styles, and back.
QFont toQFont(const QString& name, int pointSize, FontStyles styles);
FontStyles fontStyles(const QFont& font);

} // namespace Platform
