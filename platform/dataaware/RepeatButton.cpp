/*
 * Drives the repeat with one QTimer. In ActsOnPress style a press emits activated and starts the
 * timer at the first delay. Each tick then switches to the steady interval and emits again while
 * the button is down and enabled, and release stops the timer. The click handler emits only for a
 * non-repeating button or ClicksWhileHeld, so ActsOnPress never acts twice for one press.
 */
#include "platform/dataaware/RepeatButton.h"

namespace Platform {

RepeatButton::RepeatButton(QWidget* parent) : QToolButton(parent)
{
    m_timer.setSingleShot(false);
    connect(&m_timer, &QTimer::timeout, this, &RepeatButton::repeatStep);
    connect(this, &QAbstractButton::pressed, this, &RepeatButton::onPressed);
    connect(this, &QAbstractButton::released, this, &RepeatButton::onReleased);
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (!m_repeating || m_style == RepeatStyle::ClicksWhileHeld)
            emit activated();
    });
}

void RepeatButton::setRepeating(bool on, int firstDelayMs, int intervalMs, RepeatStyle style)
{
    m_repeating = on;
    m_style = style;
    m_firstDelay = firstDelayMs;
    m_interval = intervalMs;
    if (!on)
        m_timer.stop();
}

void RepeatButton::onPressed()
{
    if (!m_repeating)
        return;
    if (m_style == RepeatStyle::ActsOnPress)
        emit activated();
    // The press action may have disabled the button, and then no repeat starts.
    if (isEnabled()) {
        m_timer.setInterval(m_firstDelay);
        m_timer.start();
    }
}

void RepeatButton::onReleased()
{
    m_timer.stop();
}

void RepeatButton::repeatStep()
{
    // The action may have disabled the button (the end of the data was reached).
    if (!isDown() || !isEnabled()) {
        m_timer.stop();
        return;
    }
    // The first tick runs at the first delay and switches the timer to the interval, for example
    // from 500 ms to 100 ms.
    if (m_timer.interval() != m_interval)
        m_timer.setInterval(m_interval);
    emit activated();
}

} // namespace Platform
