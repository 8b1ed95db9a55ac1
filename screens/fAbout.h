#pragma once
// The About box of the Help menu, which also serves as the start-up splash (shown
// without border and without its OK button while the main window is being set up).
// Non-modal, stays on top, frees itself when closed.
#include <QDialog>

class QLabel;
class QPushButton;
class QFrame;

class TfrmAbout : public QDialog {
    Q_OBJECT
public:
    explicit TfrmAbout(QWidget* parent = nullptr);
    ~TfrmAbout() override;

    QFrame* pnlAboutInnerPanel = nullptr;
    QLabel* lblProductName = nullptr;
    QLabel* lblVersion = nullptr;
    QLabel* lblCompanyName = nullptr;
    QPushButton* BitBtn_OK = nullptr;
};

// The one About form while it exists; nullptr otherwise.
extern TfrmAbout* frmAbout;

// The form as the splash: only the inner panel shows, no border, painted at once.
void ShowSplashScreen();
// The form as the About box (reused when it is open).
void ShowAboutForm();
