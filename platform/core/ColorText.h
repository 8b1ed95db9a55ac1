#pragma once

#include <QString>
#include <QtGlobal>

namespace Platform {

// A colour as the settings files keep it: $00BBGGRR, or a system colour index
// with the high bit set ($80000000 + index), or clNone/clDefault.
using TColor = qint32;

constexpr TColor clBlack = 0x000000;
constexpr TColor clMaroon = 0x000080;
constexpr TColor clGreen = 0x008000;
constexpr TColor clOlive = 0x008080;
constexpr TColor clNavy = 0x800000;
constexpr TColor clPurple = 0x800080;
constexpr TColor clTeal = 0x808000;
constexpr TColor clGray = 0x808080;
constexpr TColor clSilver = 0xC0C0C0;
constexpr TColor clRed = 0x0000FF;
constexpr TColor clLime = 0x00FF00;
constexpr TColor clYellow = 0x00FFFF;
constexpr TColor clBlue = 0xFF0000;
constexpr TColor clFuchsia = 0xFF00FF;
constexpr TColor clAqua = 0xFFFF00;
constexpr TColor clWhite = 0xFFFFFF;
constexpr TColor clNone = 0x1FFFFFFF;
constexpr TColor clDefault = 0x20000000;

// The colour's name ("clNavy") when it has one, else "$" and eight upper-case
// hexadecimal digits ("$00123456").
QString colorToString(TColor color);

// A colour name (found without case) or a number (decimal, "$" or "0x" hexadecimal).
// False when the text is neither; color is then unchanged.
bool stringToColor(const QString& text, TColor& color);

// The red, green and blue parts of a plain colour (not a system colour).
inline int colorRed(TColor c)
{
    return c & 0xFF;
}
inline int colorGreen(TColor c)
{
    return (c >> 8) & 0xFF;
}
inline int colorBlue(TColor c)
{
    return (c >> 16) & 0xFF;
}
inline TColor rgbToColor(int red, int green, int blue)
{
    return TColor((red & 0xFF) | ((green & 0xFF) << 8) | ((blue & 0xFF) << 16));
}

} // namespace Platform
