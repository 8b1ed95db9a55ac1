/*
 * Builds the shared drop-down frame and opens its popup. BuildDropDownFrame lays a control out
 * once and returns its button and popup, which the control keeps and later hands to
 * ShowDropDownBelow.
 */
#include "platform/dataaware/DropDownFrame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>

namespace Platform {

DropDownFrame BuildDropDownFrame(QWidget* control, QLineEdit* edit, const QString& buttonName)
{
    DropDownFrame frame;
    frame.button = new QToolButton(control);
    frame.button->setObjectName(buttonName);
    frame.button->setArrowType(Qt::DownArrow);
    frame.button->setFocusPolicy(Qt::NoFocus);
    control->setFocusProxy(edit);

    auto* layout = new QHBoxLayout(control);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(edit, 1);
    layout->addWidget(frame.button);

    // With the control as parent, the popup goes when the control is destroyed; Qt::Popup makes it
    // a top-level window of its own.
    frame.popup = new QFrame(control, Qt::Popup);
    frame.popup->setFrameShape(QFrame::StyledPanel);
    return frame;
}

void ShowDropDownBelow(QFrame* popup, QWidget* control)
{
    // The point (0, height) in the control's coordinates is its bottom-left corner, mapped to the
    // screen because the popup is a top-level window.
    popup->move(control->mapToGlobal(QPoint(0, control->height())));
    popup->show();
}

} // namespace Platform
