/*
 * MDI screens are wrapped in ScreenSubWindow, which ignores every close request and is not deleted
 * on close, so a screen lives until FreeScreen deletes it. ShowScreenMaximized wraps a form the
 * first time and reuses that sub-window afterwards. ShowScreen makes and shows the screen under a
 * wait cursor and turns any exception into a reported failure with a false result.
 */
#include "platform/widgets/ScreenSubWindow.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"

#include <QCloseEvent>
#include <QMdiArea>

namespace Platform {

ScreenSubWindow::ScreenSubWindow(QWidget* parent) : QMdiSubWindow(parent)
{
    // Only the title hint is kept in the customised frame, so the sub-window asks for no close,
    // minimise or maximise controls.
    setWindowFlags(Qt::SubWindow | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

void ScreenSubWindow::closeEvent(QCloseEvent* event)
{
    // Ignoring the event stops every close attempt, whatever its source.
    event->ignore();
}

void ShowScreenMaximized(QWidget* form, QMdiArea* area, const QString& subWindowName)
{
    if (!form)
        return;
    // If the form already sits in a sub-window, it was wrapped before, so a later call only shows
    // it again.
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

bool ShowScreen(QMdiArea* area, const QString& subWindowName, const std::function<QWidget*()>& ready,
                const char* source, const QString& failure, const std::function<void(QWidget*)>& shown)
{
    WaitCursor wait;
    try {
        QWidget* form = ready();
        ShowScreenMaximized(form, area, subWindowName);
        if (shown)
            shown(form);
        return true;
    } catch (...) {
        // The cursor is reset before the failure is reported, so the report does not appear under
        // the wait cursor.
        resetCursor();
        reportFailure(source, failure);
        return false;
    }
}

void FreeScreen(QWidget* form)
{
    if (!form)
        return;
    QWidget* top = form;
    if (auto* sub = qobject_cast<QMdiSubWindow*>(top->parentWidget()))
        top = sub;
    // Deleting the sub-window also deletes the form, because the form is its child.
    delete top;
}

} // namespace Platform
