#pragma once
// The time stamp of file names: 'yy_mm_dd_hhmmss'.

#include <QDateTime>
#include <QString>

// Now as 'yy_mm_dd_hhmmss'.
QString GetTimeStamp();
QString TimeStampText(const QDateTime& moment);
