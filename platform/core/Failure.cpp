/*
 * Implements the failure boundary over the error log. Each entry first checks whether the handled
 * exception is a SilentAbort and stays silent if so. Otherwise it picks the message and hands it
 * to reportError, appendErrorLog or their caught-error twins. Outcome captures a handled failure
 * as a state and text, so the caller that reports it can later pass it to the Outcome overloads
 * here or rethrow it. FailureTally logs its first note at once and the count of the rest from its
 * destructor.
 */
#include "platform/core/Failure.h"

#include "platform/core/ErrorLog.h"
#include "platform/core/Exception.h"

namespace Platform {

namespace {

// Same rethrow test as currentExceptionMessage, but it only asks whether the exception is a
// SilentAbort; outside a catch block it gives false.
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

void reportFailure(const char* source, const QString& message, bool show)
{
    try {
        if (isSilentAbort())
            return;
        if (!message.isEmpty()) {
            reportError(message, show, QString::fromUtf8(source));
            return;
        }
        QString own;
        // With no message given, the exception's own text becomes the message and exceptionInBox
        // is false, so it is not repeated below itself. A thrown int or an empty text falls back
        // to a fixed line.
        if (!currentExceptionMessage(own) || own.isEmpty())
            own = QStringLiteral("An unexpected error occurred.");
        reportError(own, show, QString::fromUtf8(source), false);
    } catch (...) {
        reportError(QStringLiteral("An unexpected error occurred."), show, QString::fromUtf8(source), false);
    }
}

void reportFailure(const char* source, const QString& message)
{
    reportFailure(source, message, true);
}

void loggedQuietly(const char* source, const char* why)
{
    try {
        if (isSilentAbort())
            return;
        // Uses withException's default of true, so the exception's text is logged as a second line
        // under the "Not shown:" message built from why.
        appendErrorLog(QStringLiteral("Not shown: ") + QString::fromUtf8(why), QString::fromUtf8(source));
    } catch (...) { // NOLINT: the log is the last place to tell; nothing is left
    }
}

Outcome Outcome::caught() noexcept
{
    Outcome outcome;
    try {
        // A silent abort becomes Told: later reports of this outcome stay silent while operator
        // bool still gives false.
        if (isSilentAbort()) {
            outcome.m_state = State::Told;
            return outcome;
        }
        outcome.m_state = State::Failed;
        QString own;
        if (currentExceptionMessage(own))
            outcome.m_reason = own;
    } catch (...) {
        outcome.m_state = State::Failed;
    }
    return outcome;
}

Outcome Outcome::refused() noexcept
{
    Outcome outcome;
    outcome.m_state = State::Failed;
    return outcome;
}

// A Done outcome returns without throwing; a Failed one with no reason throws an Error with empty
// text.
void Outcome::throwIfFailed() const
{
    if (m_state == State::Told)
        throw SilentAbort();
    if (m_state == State::Failed)
        throw Error(m_reason);
}

void reportFailure(const char* source, const QString& message, const Outcome& cause, bool show)
{
    try {
        if (cause.told())
            return;
        if (!message.isEmpty()) {
            reportCaughtError(message, show, QString::fromUtf8(source), cause.reason());
            return;
        }
        // As in the in-catch form, the reason alone becomes the message with no second text, so
        // refused and reasonless outcomes get the fixed line.
        const QString own = cause.reason().isEmpty() ? QStringLiteral("An unexpected error occurred.") : cause.reason();
        reportCaughtError(own, show, QString::fromUtf8(source), QString());
    } catch (...) {
        reportCaughtError(QStringLiteral("An unexpected error occurred."), show, QString::fromUtf8(source), QString());
    }
}

void loggedQuietly(const char* source, const char* why, const Outcome& cause)
{
    // A done outcome is not a failure and a told one needs no record, so both log nothing.
    if (cause || cause.told())
        return;
    try {
        appendCaughtError(QStringLiteral("Not shown: ") + QString::fromUtf8(why), QString::fromUtf8(source),
                          cause.reason());
    } catch (...) { // NOLINT: the log is the last place to tell; nothing is left
    }
}

FailureTally::~FailureTally()
{
    // With fewer than two notes there is no repeat to count, since note logged the first. Five
    // notes log "4 more times after the first", without an exception line because none is handled
    // here.
    if (m_count < 2)
        return;
    try {
        appendErrorLog(QStringLiteral("Not shown: %1 (%2 more times after the first)")
                           .arg(QString::fromUtf8(m_why))
                           .arg(m_count - 1),
                       QString::fromUtf8(m_source), false);
    } catch (...) { // NOLINT: the log is the last place to tell; nothing is left
    }
}

void FailureTally::note() noexcept
{
    if (isSilentAbort())
        return;
    // The post-increment logs only on the first note, while count() still counts every note.
    if (m_count++ == 0)
        loggedQuietly(m_source, m_why);
}

} // namespace Platform
