#pragma once
// Templates for any widget type: giving a control the focus safely and keeping a
// gauge's bounds and position consistent. Header-only, so this library needs no widgets.

#include <algorithm>

// Gives a control the input focus; false (and nothing else) when it cannot take it
// (hidden or disabled). Works with any widget type.
template <typename Control>
bool SetFocusSafely(Control* control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->setFocus();
    return true;
}

// Gauge helpers for any bar with minimum()/maximum()/value() and their setters
// (QProgressBar, QSlider ...).
template <typename Gauge>
void SetProgressPosition(Gauge& gauge, int value)
{
    gauge.setValue(std::clamp(value, gauge.minimum(), std::max(gauge.minimum(), gauge.maximum())));
}

// The bounds move first, so a bar that ignores positions outside its range
// (QProgressBar does) still ends where it should.
template <typename Gauge>
void SetProgressMin(Gauge& gauge, int value)
{
    if (value > gauge.maximum())
        gauge.setMaximum(value);
    if (value > gauge.value())
        gauge.setValue(value);
    gauge.setMinimum(value);
}

template <typename Gauge>
void SetProgressMax(Gauge& gauge, int value)
{
    if (value < gauge.minimum())
        gauge.setMinimum(value);
    if (value < gauge.value())
        gauge.setValue(value);
    gauge.setMaximum(value);
}
