/*
 * setHintTimes installs two application-wide pieces, once. A proxy style reports showDelay as the
 * tool-tip wake-up delay, which decides when a tip appears. An event filter on qApp shows each
 * widget's tool tip itself with hidePause as the display time, which decides how long it stays.
 */
#include "platform/widgets/HintTimes.h"

#include <QApplication>
#include <QHelpEvent>
#include <QProxyStyle>
#include <QToolTip>
#include <QWidget>

namespace Platform {

namespace {

class HintStyle : public QProxyStyle {
public:
    explicit HintStyle(int showDelay) : m_showDelay(showDelay) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        // Only the wake-up delay is replaced; every other hint passes through to the base style.
        if (hint == SH_ToolTip_WakeUpDelay)
            return m_showDelay;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }

private:
    int m_showDelay;
};

// Shows the hints itself so that they stay up for the whole pause.
class HintFilter : public QObject {
public:
    HintFilter(int hidePause, QObject* parent) : QObject(parent), m_hidePause(hidePause) {}
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        // Objects that are not widgets, and widgets without a tool tip, are left to the normal
        // handling.
        if (!widget || widget->toolTip().isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, m_hidePause);
        // Returning true stops the default handling, which would otherwise show the tip again with
        // Qt's own display time.
        return true;
    }

private:
    int m_hidePause;
};

} // namespace

void setHintTimes(int showDelay, int hidePause)
{
    static bool done = false;
    // Without qApp the call returns before done is set, so a later call made after the application
    // exists still installs.
    if (done || !qApp)
        return;
    done = true;
    // QApplication takes ownership of the style passed to setStyle.
    QApplication::setStyle(new HintStyle(showDelay));
    qApp->installEventFilter(new HintFilter(hidePause, qApp));
}

} // namespace Platform
