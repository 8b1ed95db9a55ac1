/*
 * Date arithmetic for counting days, taking a calendar difference and rounding months to quarter
 * steps. MonthsBetween relies on DateDiff, which orders the two dates and borrows days from the
 * earlier date's month. An invalid date makes the counting functions return 0.
 */
#include "platform/dates/RxDates.h"

#include <utility>

namespace Platform {

int DaysBetween(const QDate& first, const QDate& second)
{
    if (!first.isValid() || !second.isValid())
        return 0;
    // Example: 1 Jan to 1 Jan gives 1; 3 Jan to 1 Jan gives -2 + 1 = -1, which is clamped to 0.
    const qint64 days = first.daysTo(second) + 1;
    return days < 0 ? 0 : int(days);
}

int DaysPerMonth(int year, int month)
{
    return QDate(year, month, 1).daysInMonth();
}

DateDifferenceParts DateDiff(const QDate& first, const QDate& second)
{
    QDate from = first;
    QDate to = second;
    if (from > to)
        std::swap(from, to);
    DateDifferenceParts d;
    d.years = to.year() - from.year();
    d.months = to.month() - from.month();
    // A month borrow: 15 Mar 2020 to 10 Feb 2021 starts as 1 year and -1 month and becomes 0 years
    // and 11 months.
    if (to.month() < from.month()) {
        d.months += 12;
        d.years -= 1;
    }
    // A day borrow takes the length of the earlier date's month. Continuing the example: 31
    // (March) - 5 gives 26 days, with 10 months left.
    if (to.day() < from.day()) {
        d.days = DaysPerMonth(from.year(), from.month());
        if (d.months == 0) {
            d.months = 11;
            d.years -= 1;
        } else {
            d.months -= 1;
        }
    }
    // For 31 Jan to 1 Mar: days = 31 + (1 - 31) = 1 and months = 2 - 1 = 1.
    d.days += to.day() - from.day();
    return d;
}

double MonthsBetween(const QDate& first, const QDate& second)
{
    if (!first.isValid() || !second.isValid())
        return 0;
    const DateDifferenceParts d = DateDiff(first, second);
    double months = 12.0 * d.years + d.months;
    // Example: 1 Jan to 20 Feb gives 1 month and 19 days, which is 1.75.
    if (d.days >= 2 && d.days <= 6)
        months += 0.25;
    else if (d.days >= 7 && d.days <= 14)
        months += 0.5;
    else if (d.days >= 15 && d.days <= 20)
        months += 0.75;
    else if (d.days >= 21)
        months += 1;
    return months;
}

} // namespace Platform
