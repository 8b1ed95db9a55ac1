#include "ScreenSubWindow.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace Platform {

ScreenSubWindow::ScreenSubWindow(QWidget* parent)
    : QMdiSubWindow(parent)
{
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ScreenSubWindow::closeEvent(QCloseEvent* event)
{
    event->ignore();
}

void ShowScreenMaximized(QWidget* form, QMdiArea* area, const QString& subWindowName)
{
    if (!form)
        return;
    auto* sub = qobject_cast<QMdiSubWindow*>(form->parentWidget());
    if (!sub && area) {
        sub = new ScreenSubWindow;
        sub->setObjectName(subWindowName);
        sub->setWidget(form);
        sub->setWindowTitle(form->windowTitle());
        area->addSubWindow(sub);
    }
    if (sub) {
        sub->showMaximized();
        if (QMdiArea* owner = sub->mdiArea())
            owner->setActiveSubWindow(sub);
    } else {
        form->showMaximized();
    }
}

} // namespace Platform
