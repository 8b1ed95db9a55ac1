/*
 * Checks that a FixedClock fixes the platform's current date and time for as long as it lives. A
 * nested clock gives way to the outer moment when it ends, and once every clock is gone the system
 * time is read again.
 */
#include "platform/core/Clock.h"

#include <gtest/gtest.h>

TEST(Clock, FixedForItsLifetimeThenTheDesktopsAgain)
{
    const QDateTime noon(QDate(2024, 6, 1), QTime(12, 0));
    const QDateTime midnight(QDate(2024, 12, 31), QTime(23, 59, 59));
    {
        Platform::FixedClock outer(noon);
        EXPECT_EQ(Platform::currentDateTime(), noon);
        {
            Platform::FixedClock inner(midnight);
            EXPECT_EQ(Platform::currentDate(), QDate(2024, 12, 31));
        }
        EXPECT_EQ(Platform::currentDateTime(), noon) << "the outer moment comes back";
    }
    // Reading the system clock just before and after the platform call brackets it, so the
    // platform time is shown to be live again.
    const QDateTime before = QDateTime::currentDateTime();
    const QDateTime now = Platform::currentDateTime();
    EXPECT_GE(now, before);
    EXPECT_LE(now, QDateTime::currentDateTime());
}
