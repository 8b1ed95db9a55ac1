#pragma once
// The one error reporter of the program and the name and time stamp of its log.

#include "platform/core/Failure.h"

#include <QDateTime>
#include <QString>

// Appends the report to "ErrorLog.txt" in the program folder (a second line with the
// message of the exception being handled, when called inside a catch block), beeps,
// and when showBox is true resets the cursor, closes the progress window and shows
// the error box. The line is written before the box is shown, so a program killed
// while the box is open keeps it. The source names the reporter and ends the line in
// brackets, so support can tell where a report came from. Never throws.
void ShowError(const QString& message, const QString& source, bool showBox = true);
// The same for a failure handed back by the operation that met it (its text stands for the
// exception's); a told one is neither logged nor shown.
void ShowError(const QString& message, const QString& source, const Platform::Outcome& cause, bool showBox = true);

// The time stamp of an error log line: "Jul. 4, 2003, at 02:05 PM".
QString ErrorLogTimeStamp(const QDateTime& moment);

// Full path of "ErrorLog.txt".
QString GetErrorLogFileName();
