/*
 * Builds the one About form and shows it in one of two ways: as a borderless splash while the
 * program starts, or as a fixed-size About box with its OK button. The constructor records the
 * form in frmAbout, and the destructor clears it only while it still points at this form.
 * ShowSplashScreen and ShowAboutForm therefore create a form only when none exists and otherwise
 * reuse the open one. The form deletes itself when closed.
 */
#include "screens/about/fAbout.h"
#include "ui_fAbout.h"

#include "screens/about/pAbout.h"

#include "database/pVRKCommon.h"
#include "platform/core/FileVersion.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/widgets/CommandIcons.h"

#include <QApplication>
#include <QScreen>

TfrmAbout* frmAbout = nullptr;

namespace {

const Qt::WindowFlags kAboutFlags =
    Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint;

void centreOnScreen(QWidget* w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent) : QDialog(parent), ui(std::make_unique<Ui::TfrmAbout>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(kAboutFlags);
    ui->ProgramIcon->setPixmap(Platform::programIcon().pixmap(32, 32));
    ui->lblVersion->setText(AboutVersionText(GetFileVersion(Platform::applicationFilePath())));
    connect(ui->BitBtn_OK, &QPushButton::clicked, this, &QWidget::close);
    frmAbout = this;
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
}

void TfrmAbout::ShowAsSplash()
{
    // Changing the window flags hides the window, so show() below is needed again; repaint paints
    // the splash at once instead of waiting for the event loop.
    setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    ui->pnlButtons->hide();
    layout()->activate();
    const QSize inner = ui->pnlAboutInnerPanel->sizeHint().expandedTo(ui->pnlAboutInnerPanel->minimumSize());
    setFixedSize(inner.width() + 18, inner.height() + 19);
    centreOnScreen(this);
    show();
    repaint();
}

void TfrmAbout::ShowAsAboutBox()
{
    // A frameless window means the form is still the splash. In that case, or when the form is not
    // shown, the flags, size bounds and position are set afresh; an About box that is already open
    // is only raised.
    const bool wasSplash = windowFlags().testFlag(Qt::FramelessWindowHint);
    ui->pnlButtons->show();
    if (wasSplash || !isVisible()) {
        setWindowFlags(kAboutFlags);
        // The splash's fixed size is undone first so that adjustSize can compute the box's own
        // size.
        setMinimumSize(0, 0);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        adjustSize();
        setFixedSize(size()); // a dialog box: no resizing, no maximize button
        centreOnScreen(this);
    }
    show();
    raise();
    activateWindow();
}

void ShowSplashScreen()
{
    // The constructor stores itself in frmAbout, so the result of new needs no variable.
    if (!frmAbout)
        new TfrmAbout;
    frmAbout->ShowAsSplash();
    // Lets the splash paint while start-up goes on, without handling clicks or keys yet.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowAboutForm()
{
    try {
        Platform::WaitCursor wait;
        if (!frmAbout)
            new TfrmAbout;
        frmAbout->ShowAsAboutBox();
    } catch (...) {
        Platform::reportFailure("ShowAboutForm", AboutOpenFailedMessage());
    }
}
