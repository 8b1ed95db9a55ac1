#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>

// Tells whether the widget it watches has painted; the benchmarks time up to that moment.
class PaintWatch : public QObject {
public:
    bool painted = false;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            painted = true;
        return QObject::eventFilter(watched, event);
    }
};

// Until the watched widget has painted (and every event queued so far is handled), or 60 s
// after the timer started; whether it painted.
inline bool WaitForPaint(PaintWatch& watch, const QElapsedTimer& t)
{
    while (!watch.painted && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    QCoreApplication::processEvents();
    return watch.painted;
}
