/*
 * Checks how typed dates are read and written. Input may be month/day/year with slashes or dashes,
 * or ISO text. Two-digit years are placed in a fixed window, and blank input means no date.
 */
#include "platform/dataaware/UserDate.h"

#include <gtest/gtest.h>

using namespace Platform;

// Two-digit years 00 to 49 fall in the 2000s and 50 to 99 in the 1900s. Days that do not exist,
// months past 12, three-digit years and words all fail.
TEST(UserDate, ReadsMonthDayYearWithTheTwoDigitWindow)
{
    struct Case {
        const char* tag;
        const char* text;
        bool ok;
        QDate expected;
    };
    const Case cases[] = {
        {"four-digit year", "7/15/2003", true, QDate(2003, 7, 15)},
        {"two-digit 49 is 2049", "7/4/49", true, QDate(2049, 7, 4)},
        {"two-digit 50 is 1950", "7/4/50", true, QDate(1950, 7, 4)},
        {"two-digit 00 is 2000", "1/1/00", true, QDate(2000, 1, 1)},
        {"two-digit 99 is 1999", "12/31/99", true, QDate(1999, 12, 31)},
        {"dashes", "3-9-2011", true, QDate(2011, 3, 9)},
        {"iso text", "2003-07-15", true, QDate(2003, 7, 15)},
        {"leap day", "2/29/2004", true, QDate(2004, 2, 29)},
        {"no leap day", "2/29/2003", false, QDate()},
        {"month 13", "13/1/2003", false, QDate()},
        {"three-digit year", "1/1/203", false, QDate()},
        {"words", "yesterday", false, QDate()},
    };
    for (const auto& c : cases) {
        const auto r = parseUserDate(QString::fromLatin1(c.text));
        EXPECT_EQ(r.ok, c.ok) << c.tag;
        // Only accepted cases are checked for a date. ASSERT ends the test before an empty
        // optional would be read.
        if (c.ok) {
            ASSERT_TRUE(r.date.has_value()) << c.tag;
            EXPECT_EQ(*r.date, c.expected) << c.tag;
        }
    }
}

// Spaces alone count as success with no date, so a cleared field is not an input error.
TEST(UserDate, BlankIsAnEmptyDateNotAnError)
{
    const auto r = parseUserDate(QStringLiteral("   "));
    EXPECT_TRUE(r.ok);
    EXPECT_FALSE(r.date.has_value());
}

// Neither month nor day gets a leading zero. An invalid date writes as an empty string.
TEST(UserDate, WritesWithoutLeadingZeros)
{
    EXPECT_EQ(formatUserDate(QDate(2003, 7, 5)), QStringLiteral("7/5/2003"));
    EXPECT_EQ(formatUserDate(QDate()), QString());
}
