#pragma once

#include <QDate>

namespace Platform {

// Days from the first date to the second, both counted: later - earlier + 1, and 0
// when the second date lies before the first. Callers that want the plain
// difference of the day numbers take 1 off. An invalid date gives 0.
int DaysBetween(const QDate& first, const QDate& second);

// Number of days in a month (February of leap years 29).
int DaysPerMonth(int year, int month);

// The calendar difference of two dates in whole years, months and days, the dates
// taken in order (the earlier first). Days run past the end of the earlier date's
// month as a calendar does (31 January to 1 March is 1 month and 1 day).
struct DateDifferenceParts {
    int years = 0;
    int months = 0;
    int days = 0;
};
DateDifferenceParts DateDiff(const QDate& first, const QDate& second);

// Months between two dates (in either order) in quarter steps: whole months, plus
// 0.25 for 2 to 6 days left over, 0.5 for 7 to 14, 0.75 for 15 to 20 and 1 for 21
// or more; 0 or 1 day adds nothing. An invalid date gives 0.
double MonthsBetween(const QDate& first, const QDate& second);

} // namespace Platform
