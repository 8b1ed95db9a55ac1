/*
 * Turns the month/day/year text a user types into a QDate, and turns a QDate back into that text.
 * Parsing trims the text first and tries the ISO pattern before the month/day/year pattern. Each
 * result goes through QDate's own validity check. An empty result with ok = true means the field
 * was blank, not that it was wrong.
 */
#include "platform/dataaware/UserDate.h"

#include <QRegularExpression>

namespace Platform {

int expandTwoDigitYear(int year)
{
    // Example: 49 gives 2049 and 50 gives 1950; 123 and negative years come back unchanged.
    if (year >= 0 && year < 50)
        return 2000 + year;
    if (year >= 50 && year < 100)
        return 1900 + year;
    return year;
}

UserDateResult parseUserDate(const QString& text)
{
    const QString t = text.trimmed();
    // Whitespace-only text counts as blank, so it is accepted and has no date.
    if (t.isEmpty())
        return {true, std::nullopt};

    // Month, day and year separated by "/", "-" or "."; ISO text is accepted too
    // so that values pasted from elsewhere in the program read back.
    static const QRegularExpression mdy(QStringLiteral(R"(^(\d{1,2})\s*[/\-.]\s*(\d{1,2})\s*[/\-.]\s*(\d{1,4})$)"));
    static const QRegularExpression iso(QStringLiteral(R"(^(\d{4})-(\d{1,2})-(\d{1,2})$)"));

    int year = 0, month = 0, day = 0;
    // The ISO pattern needs a four-digit year first, so "12-25-03" fails it and is read as
    // month/day/year instead.
    if (const auto m = iso.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        month = m.captured(2).toInt();
        day = m.captured(3).toInt();
    } else if (const auto m2 = mdy.match(t); m2.hasMatch()) {
        month = m2.captured(1).toInt();
        day = m2.captured(2).toInt();
        const QString y = m2.captured(3);
        // One or two digits go through the 1950-2049 window ("7/4/5" is 2005); four digits are
        // taken as written.
        year = y.size() <= 2 ? expandTwoDigitYear(y.toInt()) : y.toInt();
        // Three-digit years are rejected even though a year was already worked out for them.
        if (y.size() == 3)
            return {false, std::nullopt};
    } else {
        return {false, std::nullopt};
    }
    // QDate rejects out-of-range parts, so "2/30/2020" and "13/1/2020" give ok = false.
    const QDate d(year, month, day);
    if (!d.isValid())
        return {false, std::nullopt};
    return {true, d};
}

QString formatUserDate(const QDate& date)
{
    if (!date.isValid())
        return {};
    // Example: 5 March 2004 formats as "3/5/2004", with no zero padding.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
}

} // namespace Platform
