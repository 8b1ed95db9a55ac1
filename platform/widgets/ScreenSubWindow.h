#pragma once
// The sub-window of an MDI screen (Livestock, Pasture, Views): neither its close control,
// the corner control of a maximized sub-window nor Ctrl+F4 closes it; the screen goes
// when the program ends.
//
//     ShowScreenMaximized(form, mdiArea, "subViews");   // first call makes the sub-window

#include <QMdiSubWindow>

class QMdiArea;

namespace Platform {

class ScreenSubWindow : public QMdiSubWindow {
    Q_OBJECT
public:
    explicit ScreenSubWindow(QWidget* parent = nullptr);

protected:
    void closeEvent(QCloseEvent* event) override;
};

// Puts the form into a sub-window of the area named subWindowName when it has none yet
// (without an area the form stays a window of its own), then shows it maximized in front.
void ShowScreenMaximized(QWidget* form, QMdiArea* area, const QString& subWindowName);

} // namespace Platform
