/*
 * Checks RoundToDecimals against values whose decimal text sits on a half, such as 2.345 and
 * 1.005, expecting them rounded away from zero as written. Huge values pass unchanged, and NaN or
 * infinity throw Platform::Error.
 */
#include "platform/core/Exception.h"
#include "platform/core/Rounding.h"

#include <gtest/gtest.h>

#include <limits>

TEST(NumberHelpers, RoundToDecimalsRoundsTheDecimalTheUserSees)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.345, 2, 2.35},  {0.125, 2, 0.13},
        {1.115, 2, 1.12},  {-2.345, 2, -2.35},
        {2.3449, 2, 2.34}, {0, 2, 0},
        {2.5, 0, 3},       {-2.5, 0, -3},
        {9.995, 2, 10.0},  {99.96, 1, 100.0},
        {1.0049, 2, 1.0},  {0.05, 1, 0.1},
        {1.2, 4, 1.2},     {123456789012345678.0, 2, 123456789012345678.0},
        {1e300, 3, 1e300}, {0.0001, 2, 0},
        {62.5, 2, 62.5},   {1.005, 2, 1.01},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    // Non-finite input throws rather than being returned.
    EXPECT_THROW(RoundToDecimals(std::numeric_limits<double>::quiet_NaN(), 2), Platform::Error);
    EXPECT_THROW(RoundToDecimals(std::numeric_limits<double>::infinity(), 2), Platform::Error);
}
