#pragma once

#include <QTimer>
#include <QToolButton>

namespace Platform {

// A tool button that acts once when pressed and, while it is held, again after
// a first delay and then at a steady interval (the navigators' Prior and Next:
// 500 ms, then every 100 ms). activated() is the action: a repeating button
// acts on the press, any other on the click; a click() acts exactly once either way.
// With ClicksWhileHeld a repeating button acts as a click does instead: the press
// only starts the timer, each tick acts while the button is held, and the click on
// release acts once more (the grid navigator's Prior and Next).
class RepeatButton : public QToolButton {
    Q_OBJECT
public:
    enum class RepeatStyle { ActsOnPress, ClicksWhileHeld };

    explicit RepeatButton(QWidget* parent = nullptr);

    void setRepeating(bool on, int firstDelayMs = 500, int intervalMs = 100,
                      RepeatStyle style = RepeatStyle::ActsOnPress);
    bool isRepeating() const { return m_repeating; }
    RepeatStyle repeatStyle() const { return m_style; }
    int firstDelay() const { return m_firstDelay; }
    int repeatInterval() const { return m_interval; }

    // The timer behind the repeat, for tests that step it without waiting.
    QTimer* repeatTimer() { return &m_timer; }
    // One step of the repeat, as the timer does it.
    void repeatStep();

signals:
    void activated();

private:
    void onPressed();
    void onReleased();

    QTimer m_timer;
    bool m_repeating = false;
    RepeatStyle m_style = RepeatStyle::ActsOnPress;
    int m_firstDelay = 500;
    int m_interval = 100;
};

} // namespace Platform
