#pragma once
// The About box of the Help menu, which also serves as the start-up splash (shown
// without border and without its OK button while the main window is being set up).
// Non-modal, stays on top, frees itself when closed. The form is fAbout.ui; tests
// reach its widgets by their object names.
#include <QDialog>

#include <memory>

namespace Ui {
class TfrmAbout;
}

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    // Only the inner panel shows, without border; painted at once.
    void ShowAsSplash();
    // The box with its OK button and dialog border.
    void ShowAsAboutBox();

private:
    std::unique_ptr<Ui::TfrmAbout> ui;
};

// The one About form while it exists; nullptr otherwise.
extern TfrmAbout* frmAbout;

// The form as the splash.
void ShowSplashScreen();
// The form as the About box (reused when it is open).
void ShowAboutForm();
