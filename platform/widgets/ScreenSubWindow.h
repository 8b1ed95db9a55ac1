#pragma once
// The sub-window of an MDI screen (Livestock, Pasture, Views): neither its close control,
// the corner control of a maximized sub-window nor Ctrl+F4 closes it; the screen goes
// when the program ends.
//
//     ShowScreenMaximized(form, mdiArea, "subViews");   // first call makes the sub-window
//
// A screen's Show and Free functions are the start-up and the end around it:
//
//     return ShowScreen(mdiArea, "subViews",
//                       [] { if (!frmViews) new TfrmViews; frmViews->ReloadComments(); return frmViews; },
//                       "ShowViewsScreen", "Error: cannot initialize the Views screen.");
//     FreeScreen(frmViews);

#include <QMdiSubWindow>

#include <functional>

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

// Under the wait cursor: `ready` makes the form when there is none yet and readies it,
// giving the form; it is shown maximized (ShowScreenMaximized), then `shown` runs. When
// any of them throws, the cursor is reset and the failure is reported with its source and
// the message given (reportFailure); the result is false.
bool ShowScreen(QMdiArea* area, const QString& subWindowName, const std::function<QWidget*()>& ready,
                const char* source, const QString& failure, const std::function<void(QWidget*)>& shown = {});

// Deletes the form together with the sub-window around it (nothing when form is null).
void FreeScreen(QWidget* form);

} // namespace Platform
