#include "platform/core/TimeStamp.h"

// Gives the moment as a two-digit year, month and day, then 24-hour hours, minutes and seconds.
QString TimeStampText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yy_MM_dd_HHmmss"));
}

QString GetTimeStamp()
{
    return TimeStampText(QDateTime::currentDateTime());
}
