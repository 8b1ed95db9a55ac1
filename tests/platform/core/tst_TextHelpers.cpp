/*
 * Checks small text and date helpers. Padding lengthens but never truncates, and dates print as
 * month/day/year with no leading zeros. Names are filtered to letters, digits, underscore and
 * space, and blanks are removed. Integers are parsed with a default, comparisons ignore case, and
 * date differences come in fractional days.
 */
#include "platform/core/Dates.h"
#include "platform/core/TextHelpers.h"

#include <gtest/gtest.h>

TEST(TextHelpers, PadNeverCuts)
{
    EXPECT_EQ(PadLeft(QStringLiteral("42"), u'0', 11), QStringLiteral("00000000042"));
    EXPECT_EQ(PadLeft(QStringLiteral("123456789012"), u'0', 11), QStringLiteral("123456789012"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), u'.', 4), QStringLiteral("ab.."));
    EXPECT_EQ(PadRight(QStringLiteral("abcde"), u'.', 4), QStringLiteral("abcde"));
}

TEST(TextHelpers, SmallTextRules)
{
    EXPECT_EQ(DateToText(QDate(2004, 1, 9)), QStringLiteral("1/9/2004"));
    EXPECT_EQ(DateToText(QDate(2003, 7, 4)), QStringLiteral("7/4/2003"));
    EXPECT_EQ(DateToText(QDate(2003, 12, 31)), QStringLiteral("12/31/2003"));
    EXPECT_EQ(FilterNameCharacters(QStringLiteral("Herd #1 (2004)")), QStringLiteral("Herd 1 2004"));
    // Underscore stays, while slash, backslash, colon and the accented letter are dropped.
    EXPECT_EQ(FilterNameCharacters(QStringLiteral("a_b/c\\d:é")), QStringLiteral("a_bcd"));
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" Tag No ")), QStringLiteral("TagNo"));
    EXPECT_EQ(StrToIntDefault(QString(), 7), 7);
    EXPECT_EQ(StrToIntDefault(QStringLiteral("12x"), 7), 7);
    EXPECT_EQ(StrToIntDefault(QStringLiteral("-12"), 7), -12);
    EXPECT_TRUE(TextsEqual(QStringLiteral("Angus"), QStringLiteral("ANGUS")));
    // With the third argument true the match respects case, so texts differing only in case do not
    // match.
    EXPECT_FALSE(TextsMatch(QStringLiteral("Angus"), QStringLiteral("ANGUS"), true));
    EXPECT_TRUE(TextsMatch(QStringLiteral("Angus"), QStringLiteral("ANGUS"), false));

    QString message;
    AddLine(message, QStringLiteral("first"));
    EXPECT_EQ(message, QStringLiteral("first"));
    // AddLine puts CR LF only between lines, never before the first.
    AddLine(message, QStringLiteral("second"));
    EXPECT_EQ(message, QStringLiteral("first\r\nsecond"));

    // From 06:00 on the 4th to 18:00 on the 6th is two days and twelve hours, 2.5 days. The
    // reversed order of dates gives a negative result.
    EXPECT_DOUBLE_EQ(
        DateDifference(QDateTime(QDate(2003, 7, 4), QTime(6, 0)), QDateTime(QDate(2003, 7, 6), QTime(18, 0))), 2.5);
    EXPECT_DOUBLE_EQ(DateDifference(QDate(2003, 7, 6), QDate(2003, 7, 4)), -2);
}
