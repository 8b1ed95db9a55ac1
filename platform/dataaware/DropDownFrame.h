#pragma once
// The frame the drop-down controls share (the date edit, the lookup combo): their edit
// filling the control with a down-arrow button at its right that takes no focus, and the
// popup the button opens under the control.

#include <QString>

class QFrame;
class QLineEdit;
class QToolButton;
class QWidget;

namespace Platform {

struct DropDownFrame {
    QToolButton* button = nullptr;
    QFrame* popup = nullptr; // empty: the control lays out what it drops down
};

// Lays the edit and a new button (named buttonName) out in the control, which must have
// no layout yet, and makes the popup; the control's focus goes to the edit.
DropDownFrame BuildDropDownFrame(QWidget* control, QLineEdit* edit, const QString& buttonName);

// Shows the popup under the control, at its left edge.
void ShowDropDownBelow(QFrame* popup, QWidget* control);

} // namespace Platform
