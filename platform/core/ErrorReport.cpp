/*
 * Thin forwards from the program-wide error entry points to the Platform reporter. The Outcome
 * form passes the cause's reason as the caught failure text and skips causes already told.
 */
#include "platform/core/ErrorReport.h"

#include "platform/core/ErrorLog.h"

QString ErrorLogTimeStamp(const QDateTime& moment)
{
    return Platform::errorLogTimeStamp(moment);
}

QString GetErrorLogFileName()
{
    return Platform::errorLogFileName();
}

void ShowError(const QString& message, const QString& source, bool showBox)
{
    Platform::reportError(message, showBox, source);
}

void ShowError(const QString& message, const QString& source, const Platform::Outcome& cause, bool showBox)
{
    if (!cause.told())
        Platform::reportCaughtError(message, showBox, source, cause.reason());
}
