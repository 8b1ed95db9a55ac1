/*
 * Checks that stringToColor reads color names without regard to case, "$" hexadecimal, "0x"
 * hexadecimal and plain decimal numbers. colorToString writes a value back as its name when it has
 * one, and otherwise as "$" and eight hexadecimal digits. A text that cannot be read returns false
 * and leaves the color untouched.
 */
#include "platform/core/ColorText.h"

#include <gtest/gtest.h>

using namespace Platform;

TEST(ColorText, NamesAndNumbersReadAndWriteBack)
{
    struct Case {
        const char* text;
        TColor color;
        const char* written;
    };
    // "$00FF0000" reads as 0xFF0000 and writes back as "clBlue". "0x10" writes back as
    // "$00000010", and "-1" as "$FFFFFFFF".
    const Case cases[] = {
        {"clBlack", 0x000000, "clBlack"},
        {"clMaroon", 0x000080, "clMaroon"},
        {"clGreen", 0x008000, "clGreen"},
        {"clOlive", 0x008080, "clOlive"},
        {"clNavy", 0x800000, "clNavy"},
        {"clPurple", 0x800080, "clPurple"},
        {"clTeal", 0x808000, "clTeal"},
        {"clGray", 0x808080, "clGray"},
        {"clSilver", 0xC0C0C0, "clSilver"},
        {"clRed", 0x0000FF, "clRed"},
        {"clLime", 0x00FF00, "clLime"},
        {"clYellow", 0x00FFFF, "clYellow"},
        {"clBlue", 0xFF0000, "clBlue"},
        {"clFuchsia", 0xFF00FF, "clFuchsia"},
        {"clAqua", 0xFFFF00, "clAqua"},
        {"clWhite", 0xFFFFFF, "clWhite"},
        {"clwindowtext", TColor(0x80000008), "clWindowText"},
        {"clNone", 0x1FFFFFFF, "clNone"},
        {"clDefault", 0x20000000, "clDefault"},
        {"$00FF0000", 0xFF0000, "clBlue"},
        {"$00010203", 0x010203, "$00010203"},
        {"0x10", 0x10, "$00000010"},
        {"-1", -1, "$FFFFFFFF"},
    };
    for (const Case& c : cases) {
        // Starting from 12345 shows that a successful read overwrites the value. The bad-text loop
        // below starts the same way to show that a failed read does not.
        TColor color = 12345;
        ASSERT_TRUE(stringToColor(QString::fromLatin1(c.text), color)) << c.text;
        EXPECT_EQ(color, c.color) << c.text;
        EXPECT_EQ(colorToString(color), QString::fromLatin1(c.written)) << c.text;
    }
    // Unknown names, the bare "cl" and "$" prefixes, a non-hexadecimal digit and a name without
    // its "cl" prefix are all refused.
    for (const char* bad : {"red", "", "cl", "$", "$1G", "Navy"}) {
        TColor color = 12345;
        EXPECT_FALSE(stringToColor(QString::fromLatin1(bad), color)) << bad;
        EXPECT_EQ(color, 12345) << bad;
    }
}
