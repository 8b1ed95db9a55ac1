#pragma once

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
