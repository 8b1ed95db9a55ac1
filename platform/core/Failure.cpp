#include "platform/core/Failure.h"

#include "platform/core/ErrorLog.h"
#include "platform/core/Exception.h"

namespace Platform {

namespace {

bool isSilentAbort()
{
    const std::exception_ptr current = std::current_exception();
    if (!current)
        return false;
    try {
        std::rethrow_exception(current);
    } catch (const SilentAbort&) {
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

void reportFailure(const char* source, const QString& message)
{
    try {
        if (isSilentAbort())
            return;
        if (!message.isEmpty()) {
            reportError(message, true, QString::fromUtf8(source));
            return;
        }
        QString own;
        if (!currentExceptionMessage(own) || own.isEmpty())
            own = QStringLiteral("An unexpected error occurred.");
        reportError(own, true, QString::fromUtf8(source), false);
    } catch (...) {
        reportError(QStringLiteral("An unexpected error occurred."), true, QString::fromUtf8(source), false);
    }
}

void loggedQuietly(const char* source, const char* why)
{
    try {
        if (isSilentAbort())
            return;
        appendErrorLog(QStringLiteral("Not shown: ") + QString::fromUtf8(why), QString::fromUtf8(source));
    } catch (...) { // NOLINT: the log is the last place to tell; nothing is left
    }
}

} // namespace Platform
