/*
 * Converts colours to and from settings-file text through one table of named colours. Writing
 * looks the value up and falls back to eight-digit hexadecimal. Reading matches a name without
 * case and falls back to the settings file's integer parser. Both directions walk the same table,
 * so its order decides which name a value with two names gets.
 */
#include "platform/core/ColorText.h"

#include "platform/core/IniFile.h"

#include <iterator>

namespace Platform {

namespace {

struct NamedColor {
    const char* name;
    TColor color;
};

// Sets the high bit over the index, so system colours are negative as qint32: systemColor(5) is
// 0x80000005.
constexpr TColor systemColor(int index)
{
    return TColor(0x80000000u | unsigned(index));
}

// Names in the order a lookup by value must find them (the first name of a value wins).
const NamedColor namedColors[] = {
    {"clBlack", clBlack},
    {"clMaroon", clMaroon},
    {"clGreen", clGreen},
    {"clOlive", clOlive},
    {"clNavy", clNavy},
    {"clPurple", clPurple},
    {"clTeal", clTeal},
    {"clGray", clGray},
    {"clSilver", clSilver},
    {"clRed", clRed},
    {"clLime", clLime},
    {"clYellow", clYellow},
    {"clBlue", clBlue},
    {"clFuchsia", clFuchsia},
    {"clAqua", clAqua},
    {"clWhite", clWhite},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", 0xA4A0A0},
    {"clActiveBorder", systemColor(10)},
    {"clActiveCaption", systemColor(2)},
    {"clAppWorkSpace", systemColor(12)},
    {"clBackground", systemColor(1)},
    {"clBtnFace", systemColor(15)},
    {"clBtnHighlight", systemColor(20)},
    {"clBtnShadow", systemColor(16)},
    {"clBtnText", systemColor(18)},
    {"clCaptionText", systemColor(9)},
    {"clDefault", clDefault},
    {"clGradientActiveCaption", systemColor(27)},
    {"clGradientInactiveCaption", systemColor(28)},
    {"clGrayText", systemColor(17)},
    {"clHighlight", systemColor(13)},
    {"clHighlightText", systemColor(14)},
    {"clHotLight", systemColor(26)},
    {"clInactiveBorder", systemColor(11)},
    {"clInactiveCaption", systemColor(3)},
    {"clInactiveCaptionText", systemColor(19)},
    {"clInfoBk", systemColor(24)},
    {"clInfoText", systemColor(23)},
    {"clMenu", systemColor(4)},
    {"clMenuBar", systemColor(30)},
    {"clMenuHighlight", systemColor(29)},
    {"clMenuText", systemColor(7)},
    {"clNone", clNone},
    {"clScrollBar", systemColor(0)},
    {"cl3DDkShadow", systemColor(21)},
    {"cl3DLight", systemColor(22)},
    {"clWindow", systemColor(5)},
    {"clWindowFrame", systemColor(6)},
    {"clWindowText", systemColor(8)},
};

} // namespace

QString colorToString(TColor color)
{
    // The first matching entry wins, so a value listed twice is always written with its earlier
    // name.
    for (const NamedColor& named : namedColors)
        if (named.color == color)
            return QString::fromLatin1(named.name);
    // An unnamed value prints as unsigned, zero-padded to eight digits: 0x123456 becomes
    // "$00123456", and an unlisted system colour keeps its high bit, as in "$80000040".
    return QStringLiteral("$%1").arg(quint32(color), 8, 16, QLatin1Char('0')).toUpper();
}

bool stringToColor(const QString& text, TColor& color)
{
    // Surrounding blanks are dropped before both the name match and the number parse.
    const QString trimmed = text.trimmed();
    for (const NamedColor& named : namedColors) {
        if (trimmed.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0) {
            color = named.color;
            return true;
        }
    }
    int value = 0;
    // On a failed parse color is not assigned, so the caller's value stays as it was.
    if (!IniFile::parseInteger(trimmed, value))
        return false;
    color = value;
    return true;
}

} // namespace Platform
