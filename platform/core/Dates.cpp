/*
 * Formats dates as month/day/year text and measures differences in days from plain calendar and
 * clock fields.
 */
#include "platform/core/Dates.h"

#include "platform/core/Clock.h"

QString DateToText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    // The year is zero-padded to four digits but month and day are not, so 5 March 987 gives
    // "3/5/0987"; an invalid date gives empty text.
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

int GetCurrentYear()
{
    return Platform::currentDate().year();
}

double DateDifference(const QDateTime& first, const QDateTime& second)
{
    // Calendar days and clock time, as the stored values mean them (no time zones).
    const qint64 days = first.date().daysTo(second.date());
    // This part is negative when the second time of day is earlier: Jan 1 18:00 to Jan 2 06:00
    // gives 1 day minus 12 hours, so 0.5.
    const double msecs = double(second.time().msecsSinceStartOfDay()) - double(first.time().msecsSinceStartOfDay());
    return double(days) + msecs / 86400000.0;
}

double DateDifference(const QDate& first, const QDate& second)
{
    return double(first.daysTo(second));
}
