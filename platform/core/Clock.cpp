/*
 * Keeps one process-wide fixed moment that every date or time reading checks first. It starts
 * invalid, which means the desktop clock is used. FixedClock saves the moment it replaces and puts
 * it back on destruction, so nested fixed clocks unwind in order.
 */
#include "platform/core/Clock.h"

namespace Platform {

namespace {
QDateTime& fixedMoment()
{
    static QDateTime moment;
    return moment;
}
} // namespace

QDateTime currentDateTime()
{
    const QDateTime& fixed = fixedMoment();
    return fixed.isValid() ? fixed : QDateTime::currentDateTime();
}

QDate currentDate()
{
    return currentDateTime().date();
}

void setClockForTesting(const QDateTime& fixed)
{
    fixedMoment() = fixed;
}

FixedClock::FixedClock(const QDateTime& fixed) : m_previous(fixedMoment())
{
    setClockForTesting(fixed);
}

FixedClock::~FixedClock()
{
    setClockForTesting(m_previous);
}

} // namespace Platform
