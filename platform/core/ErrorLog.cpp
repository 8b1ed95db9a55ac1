/*
 * Builds error log entries and appends them to ErrorLog.txt in the program folder as UTF-8 with
 * CRLF line ends. The reporting calls beep first and show the message box only after the line is
 * written. The in-catch entry points read the handled exception's message through
 * currentExceptionMessage; the caught-error ones take that text ready-made. Both kinds end in the
 * same writer, and each public function catches all exceptions itself.
 */
#include "platform/core/ErrorLog.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Exception.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"

#include <QFile>
#include <QLocale>

namespace Platform {

QString errorLogTimeStamp(const QDateTime& moment)
{
    // Month names in English whatever the desktop's language: the log is read by support.
    return QLocale::c().toString(moment, QStringLiteral("MMM'.' d, yyyy, 'at' hh:mm AP"));
}

QString errorLogFileName()
{
    // The path is resolved on each call, so a test folder set through the AppFolder seam takes
    // effect at once.
    return applicationFolder() + pathSeparator() + QStringLiteral("ErrorLog.txt");
}

namespace {

bool writeLog(const QString& message, const QString& source, const QString* exceptionText)
{
    QString lines = errorLogTimeStamp(QDateTime::currentDateTime()) + QStringLiteral("  ") + message;
    if (!source.isEmpty())
        lines += QStringLiteral("  [") + source + QLatin1Char(']');
    lines += QStringLiteral("\r\n");
    // Without exception text the entry is one line; with it, a second indented line follows.
    if (exceptionText)
        lines += QStringLiteral("     Exception Message: ") + *exceptionText + QStringLiteral("\r\n");
    QFile file(errorLogFileName());
    // Append mode creates the file when it is missing; a file that cannot be opened gives false
    // rather than an exception.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return false;
    const QByteArray bytes = lines.toUtf8();
    // A short write or a failed flush also counts as not logged, which sends the report path to
    // its fallback box.
    return file.write(bytes) == bytes.size() && file.flush();
}

} // namespace

bool appendErrorLog(const QString& message, const QString& source, bool withException)
{
    try {
        QString exceptionText;
        const bool handling = withException && currentExceptionMessage(exceptionText);
        return writeLog(message, source, handling ? &exceptionText : nullptr);
    } catch (...) {
        return false;
    }
}

bool appendCaughtError(const QString& message, const QString& source, const QString& failureText)
{
    try {
        return writeLog(message, source, failureText.isEmpty() ? nullptr : &failureText);
    } catch (...) {
        return false;
    }
}

namespace {

// Beeps, logs with the failure's text on the second line, and shows the box when asked.
void report(const QString& message, bool showBox, const QString& source, const QString* failureText)
{
    bool logged = false;
    try {
        messages().beep();
        // The line goes first, so a program killed while the box is open keeps it.
        logged = writeLog(message, source, failureText);
        if (showBox) {
            // The busy cursor and progress window are cleared before the box so the user can act
            // on it.
            resetCursor();
            CloseProgressBar();
            QString text = message;
            if (failureText && !failureText->isEmpty())
                text += QStringLiteral("\r\n\r\nException Message: ") + *failureText;
            messages().showError(text);
        }
    } catch (...) {
        logged = false;
    }
    // If the log could not be written, or anything in the report threw, a separate box says so; a
    // failure of that box is swallowed.
    if (!logged) {
        try {
            resetCursor();
            messages().showError(QStringLiteral("Error: cannot log the latest error."));
        } catch (...) { // NOLINT: the last resort has no one left to tell
        }
    }
}

} // namespace

void reportError(const QString& message, bool showBox, const QString& source, bool exceptionInBox)
{
    QString exceptionText;
    bool handling = false;
    try {
        // Reading the exception is guarded on its own, so a failure here still lets the report go
        // out, just without the exception line.
        handling = exceptionInBox && currentExceptionMessage(exceptionText);
    } catch (...) {
        handling = false;
    }
    report(message, showBox, source, handling ? &exceptionText : nullptr);
}

void reportCaughtError(const QString& message, bool showBox, const QString& source, const QString& failureText)
{
    // An empty failure text means no second line in the log and nothing under the message in the
    // box.
    report(message, showBox, source, failureText.isEmpty() ? nullptr : &failureText);
}

} // namespace Platform
