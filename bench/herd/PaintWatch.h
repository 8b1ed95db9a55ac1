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

// Until the watched widget has painted (and every event queued so far is handled), or capMs
// after the timer started; whether it painted. Events are handled sliceMs at a time.
inline bool WaitForPaint(PaintWatch& watch, const QElapsedTimer& t, qint64 capMs = 60000, int sliceMs = 50)
{
    while (!watch.painted && t.elapsed() < capMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, sliceMs);
    QCoreApplication::processEvents();
    return watch.painted;
}
