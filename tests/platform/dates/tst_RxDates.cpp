/*
 * Checks the two date-span functions: a day count that includes both ends, and a month count
 * rounded into quarter steps.
 */
#include "platform/dates/RxDates.h"

#include <gtest/gtest.h>

using namespace Platform;

// Both end days are counted. July 4 to July 4 is 1 and to July 5 is 2. Feb 28 to Mar 1, 2004 is 3,
// counting the leap day. A second date before the first, or an invalid date, gives 0.
TEST(RxDates, DaysBetweenCountsBothDaysAndNeverGoesBelowZero)
{
    struct Case {
        const char* tag;
        QDate first, second;
        int expected;
    };
    const Case cases[] = {
        {"same day", {2003, 7, 4}, {2003, 7, 4}, 1},         {"next day", {2003, 7, 4}, {2003, 7, 5}, 2},
        {"one day back", {2003, 7, 5}, {2003, 7, 4}, 0},     {"two days back", {2003, 7, 6}, {2003, 7, 4}, 0},
        {"over a leap day", {2004, 2, 28}, {2004, 3, 1}, 3}, {"invalid", QDate(), {2004, 3, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DaysBetween(c.first, c.second), c.expected) << c.tag;
}

// Whole months plus the leftover days rounded into quarters. 0 or 1 day adds nothing, 2 to 6 add
// 0.25, 7 to 14 add 0.5, 15 to 20 add 0.75 and 21 add a full month. Swapping the dates gives the
// same value. Jan 20, 2000 to Jan 5, 2001 is 11 months and 16 days, so 11.75.
TEST(RxDates, MonthsBetweenInQuarterSteps)
{
    struct Case {
        const char* tag;
        QDate first, second;
        double expected;
    };
    const Case cases[] = {
        {"14 months 5 days", {2000, 1, 15}, {2001, 3, 20}, 14.25},
        {"one day left adds nothing", {2000, 1, 31}, {2000, 3, 1}, 1},
        {"swapped dates", {2001, 3, 20}, {2000, 1, 15}, 14.25},
        {"same day", {2000, 1, 15}, {2000, 1, 15}, 0},
        {"2 days", {2000, 1, 15}, {2000, 1, 17}, 0.25},
        {"6 days", {2000, 1, 15}, {2000, 1, 21}, 0.25},
        {"7 days", {2000, 1, 15}, {2000, 1, 22}, 0.5},
        {"14 days", {2000, 1, 1}, {2000, 1, 15}, 0.5},
        {"15 days", {2000, 1, 1}, {2000, 1, 16}, 0.75},
        {"20 days", {2000, 1, 1}, {2000, 1, 21}, 0.75},
        {"21 days", {2000, 1, 1}, {2000, 1, 22}, 1},
        {"day smaller, same month a year on", {2000, 1, 20}, {2001, 1, 5}, 11.75},
        {"over the new year", {2000, 12, 20}, {2001, 1, 5}, 0.75},
        {"leap February", {2004, 2, 29}, {2004, 3, 1}, 0},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(MonthsBetween(c.first, c.second), c.expected) << c.tag;
}
