#pragma once

#include <QDate>
#include <QString>

#include <optional>

namespace Platform {

// Dates as the user types and reads them: month/day/year. A two-digit year is
// read inside the window 1950-2049 ("7/4/49" is 2049, "7/4/50" is 1950).
// Blank text gives an empty optional with ok = true; text that is not a date
// gives an empty optional with ok = false.
struct UserDateResult {
    bool ok = false;
    std::optional<QDate> date;
};

UserDateResult parseUserDate(const QString& text);

// "7/15/2003": month/day/year without leading zeros.
QString formatUserDate(const QDate& date);

// The year of a two-digit year inside the 1950-2049 window; other years as given.
int expandTwoDigitYear(int year);

} // namespace Platform
