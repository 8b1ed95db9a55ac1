/*
 * Converts between the colours and fonts the settings store and Qt's. A stored colour with its top
 * bit set is a system colour: its low byte is looked up in the current application palette. Any
 * other stored colour is split into red, green and blue. A font carries its bold, italic,
 * underline and strike-out bits both ways.
 */
#include "platform/widgets/FontAndColor.h"

#include <QApplication>
#include <QPalette>

namespace Platform {

namespace {

// An index that is not listed falls back to the window text colour, so every system colour still
// gives some palette colour.
QColor systemColor(int index)
{
    const QPalette palette = QApplication::palette();
    switch (index) {
    case 1:
    case 12:
        return palette.color(QPalette::Window); // background, application work space
    case 2:
    case 13:
    case 29:
        return palette.color(QPalette::Highlight); // active caption, highlight, menu highlight
    case 5:
        return palette.color(QPalette::Base); // window
    case 7:
    case 8:
    case 9:
        return palette.color(QPalette::WindowText); // menu text, window text, caption text
    case 14:
        return palette.color(QPalette::HighlightedText);
    case 4:
    case 15:
    case 30:
        return palette.color(QPalette::Button); // menu, button face, menu bar
    case 16:
        return palette.color(QPalette::Mid); // button shadow
    case 17:
        return palette.color(QPalette::Disabled, QPalette::Text); // grey text
    case 18:
        return palette.color(QPalette::ButtonText);
    case 20:
        return palette.color(QPalette::Light); // button highlight
    case 21:
        return palette.color(QPalette::Shadow); // 3D dark shadow
    case 22:
        return palette.color(QPalette::Midlight); // 3D light
    case 23:
        return palette.color(QPalette::ToolTipText);
    case 24:
        return palette.color(QPalette::ToolTipBase);
    case 26:
        return palette.color(QPalette::Link); // hot light
    default:
        return palette.color(QPalette::WindowText);
    }
}

} // namespace

QColor toQColor(TColor color)
{
    // The top bit marks a system colour, and only its low byte is kept as the palette index.
    if (quint32(color) & 0x80000000u)
        return systemColor(int(quint32(color) & 0xFF));
    // clNone and clDefault carry no RGB of their own and take the palette's text colour.
    if (color == clNone || color == clDefault)
        return QApplication::palette().color(QPalette::Text);
    return QColor(colorRed(color), colorGreen(color), colorBlue(color));
}

TColor fromQColor(const QColor& color)
{
    // Only red, green and blue are passed on; the alpha of the QColor is dropped.
    return rgbToColor(color.red(), color.green(), color.blue());
}

QFont toQFont(const QString& name, int pointSize, FontStyles styles)
{
    QFont font(name);
    // A size of zero or less keeps the font's default size.
    if (pointSize > 0)
        font.setPointSize(pointSize);
    font.setBold(styles & fsBold);
    font.setItalic(styles & fsItalic);
    font.setUnderline(styles & fsUnderline);
    font.setStrikeOut(styles & fsStrikeOut);
    return font;
}

FontStyles fontStyles(const QFont& font)
{
    return (font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0) | (font.underline() ? fsUnderline : 0)
           | (font.strikeOut() ? fsStrikeOut : 0);
}

} // namespace Platform
