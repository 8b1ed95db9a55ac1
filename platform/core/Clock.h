#pragma once

// The program's clock. Everything that stamps or counts by today's date asks here, so
// that a test can fix the day and the time and never fails because midnight passed
// between two readings.
//
//     const QDate today = Platform::currentDate();
//     Platform::FixedClock clock(QDateTime(QDate(2024, 6, 1), QTime(9, 30)));   // in a test

#include <QDate>
#include <QDateTime>

namespace Platform {

// Local date and time, as the desktop's clock gives them unless a test fixed them.
QDateTime currentDateTime();
QDate currentDate();

// Fixes the clock at that moment; an invalid moment gives the desktop's clock back.
void setClockForTesting(const QDateTime& fixed);

// Fixes the clock for its lifetime and gives back what was there before.
class FixedClock {
public:
    explicit FixedClock(const QDateTime& fixed);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;

private:
    QDateTime m_previous;
};

} // namespace Platform
