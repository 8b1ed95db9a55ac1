#pragma once
// "ErrorLog.txt" in the program folder and the one reporter that writes it.

#include <QDateTime>
#include <QString>

namespace Platform {

// The time stamp of an error log line: "Jul. 4, 2003, at 02:05 PM".
QString errorLogTimeStamp(const QDateTime& moment);

// Full path of "ErrorLog.txt".
QString errorLogFileName();

// Appends the report to the log: the time stamp, two blanks and the message, then, when
// called inside a catch block whose exception carries a message, the line
// "     Exception Message: " and that message. A source, when given, follows the
// message in brackets so support can tell where a failure came from. Without
// withException the exception line is left out. False when the log cannot be written.
// Never throws.
bool appendErrorLog(const QString& message, const QString& source = {}, bool withException = true);

// Beeps, writes the log, and when showBox is true resets the cursor, closes the
// progress window and shows the message (with the exception's message below it inside
// a catch block) through the message seam. A log that cannot be written is told in a
// box of its own. Without exceptionInBox the box shows the message alone (a message
// that is the exception's own text). Never throws.
void reportError(const QString& message, bool showBox, const QString& source = {}, bool exceptionInBox = true);

// The same two for a failure caught earlier and handed back to the caller that tells it:
// failureText stands for the message of the exception being handled (empty: none).
bool appendCaughtError(const QString& message, const QString& source, const QString& failureText);
void reportCaughtError(const QString& message, bool showBox, const QString& source, const QString& failureText);

} // namespace Platform
