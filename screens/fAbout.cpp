/*
 * Builds the About dialog by hand, with fixed geometry: a raised outer frame holding a sunken
 * inner panel with the names, version and contact links, and an OK button below the panel. One
 * form serves two modes through the global frmAbout, which the constructor sets and the destructor
 * clears. ShowSplashScreen turns it into a borderless splash that shows only the inner panel.
 * ShowAboutForm brings back the dialog flags, the size and the button. The form deletes itself
 * when closed.
 */
#include "fAbout.h"

#include "pCommon.h"

#include "core/AppFolder.h"
#include "core/Cursor.h"

#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

// Set by the constructor and cleared by the destructor; the show functions test it to reuse an
// existing form.
TfrmAbout* frmAbout = nullptr;

namespace {

// The object name is set only when one is given, so unnamed labels keep Qt's empty name.
QLabel* makeLabel(QWidget* parent, const QString& text, const QString& name = {})
{
    auto* label = new QLabel(text, parent);
    if (!name.isEmpty())
        label->setObjectName(name);
    return label;
}

// Caption and link text are HTML-escaped before they go into the rich text, while href is inserted
// as given; a click opens the link in the system's handler.
QLabel* makeLink(QWidget* parent, const QString& caption, const QString& href, const QString& text)
{
    auto* label = new QLabel(parent);
    label->setText(QStringLiteral("%1 <a href=\"%2\">%3</a>").arg(caption.toHtmlEscaped(), href, text.toHtmlEscaped()));
    label->setTextFormat(Qt::RichText);
    label->setOpenExternalLinks(true);
    return label;
}

// Centres on the primary screen's available area, so task bars are avoided; with no screen the
// position stays. It uses the widget's current size, so callers fix the size first.
void centreOnScreen(QWidget* w)
{
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        w->move(area.center() - QPoint(w->width() / 2, w->height() / 2));
    }
}

} // namespace

TfrmAbout::TfrmAbout(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QStringLiteral("About"));
    // With WA_DeleteOnClose the OK button's close frees the form, and the destructor then clears
    // frmAbout.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
    // 386 by 317 matches the outer frame below, which covers the whole dialog.
    setFixedSize(386, 317);

    auto* outer = new QFrame(this);
    outer->setObjectName(QStringLiteral("pnlAboutOuterPanel"));
    outer->setFrameShape(QFrame::Panel);
    outer->setFrameShadow(QFrame::Raised);
    outer->setGeometry(0, 0, 386, 317);

    pnlAboutInnerPanel = new QFrame(outer);
    pnlAboutInnerPanel->setObjectName(QStringLiteral("pnlAboutInnerPanel"));
    pnlAboutInnerPanel->setFrameShape(QFrame::Panel);
    pnlAboutInnerPanel->setFrameShadow(QFrame::Sunken);
    pnlAboutInnerPanel->setAutoFillBackground(true);
    // At 8,8 with 366 by 263 the panel leaves an 8-pixel frame border on the sides and top, and
    // room below for the OK button at y 280.
    pnlAboutInnerPanel->setGeometry(8, 8, 366, 263);

    auto* box = new QVBoxLayout(pnlAboutInnerPanel);
    box->setContentsMargins(12, 10, 12, 10);
    box->setSpacing(4);

    auto* head = new QHBoxLayout;
    auto* icon = new QLabel(pnlAboutInnerPanel);
    icon->setObjectName(QStringLiteral("ProgramIcon"));
    icon->setPixmap(style()->standardIcon(QStyle::SP_DesktopIcon).pixmap(32, 32));
    icon->setFixedSize(32, 32);
    head->addWidget(icon);
    auto* names = new QVBoxLayout;
    lblProductName = makeLabel(pnlAboutInnerPanel, QStringLiteral("Pastorin"), QStringLiteral("lblProductName"));
    QFont productFont = lblProductName->font();
    productFont.setBold(true);
    productFont.setPixelSize(19);
    lblProductName->setFont(productFont);
    lblProductName->setStyleSheet(QStringLiteral("color: #008080;"));
    names->addWidget(lblProductName);
    lblVersion = makeLabel(pnlAboutInnerPanel,
                           QStringLiteral("Version: ") + GetFileVersion(Platform::applicationFilePath()),
                           QStringLiteral("lblVersion"));
    names->addWidget(lblVersion);
    names->addWidget(makeLabel(pnlAboutInnerPanel, QStringLiteral("For Windows 95, 98, ME, NT, XP")));
    head->addLayout(names, 1);
    box->addLayout(head);
    box->addSpacing(8);

    box->addWidget(makeLabel(pnlAboutInnerPanel, QStringLiteral("Created by:")));
    lblCompanyName = makeLabel(pnlAboutInnerPanel, QStringLiteral("Tolvane Development"), QStringLiteral("lblCompanyName"));
    QFont companyFont(QStringLiteral("Serif"));
    companyFont.setStyleHint(QFont::Serif);
    companyFont.setBold(true);
    companyFont.setPixelSize(19);
    lblCompanyName->setFont(companyFont);
    lblCompanyName->setStyleSheet(QStringLiteral("color: #0000FF;"));
    box->addWidget(lblCompanyName);
    box->addSpacing(8);

    box->addWidget(makeLink(pnlAboutInnerPanel, QStringLiteral("Web:"), QStringLiteral("https://pastorin.example.org"),
                            QStringLiteral("pastorin.example.org")));
    box->addWidget(makeLink(pnlAboutInnerPanel, QStringLiteral("E-mail:"), QStringLiteral("mailto:sales@pastorin.example.org"),
                            QStringLiteral("sales@pastorin.example.org")));
    box->addWidget(makeLink(pnlAboutInnerPanel, QStringLiteral("E-mail:"),
                            QStringLiteral("mailto:support@pastorin.example.org"),
                            QStringLiteral("support@pastorin.example.org")));
    box->addWidget(makeLabel(pnlAboutInnerPanel, QStringLiteral("Phone:  +1 555 0100")));
    box->addStretch(1);

    // A child of the outer frame, not of the panel, so the splash, which is cut to the panel's
    // size, leaves it out.
    BitBtn_OK = new QPushButton(QStringLiteral("&OK"), outer);
    BitBtn_OK->setObjectName(QStringLiteral("BitBtn_OK"));
    BitBtn_OK->setDefault(true);
    BitBtn_OK->setToolTip(QStringLiteral("Close the About dialog box"));
    BitBtn_OK->setGeometry(155, 280, 75, 25);
    connect(BitBtn_OK, &QPushButton::clicked, this, &QWidget::close);

    // Registering here is what lets the show functions fill the global with a bare new TfrmAbout.
    frmAbout = this;
}

TfrmAbout::~TfrmAbout()
{
    if (frmAbout == this)
        frmAbout = nullptr;
}

void ShowSplashScreen()
{
    // The constructor stores the new form in frmAbout, so the result of new is not kept here.
    if (!frmAbout)
        new TfrmAbout;
    TfrmAbout* form = frmAbout;
    // In Qt, changing the window flags of a shown widget hides it, so show is called again below.
    form->setWindowFlags(Qt::SplashScreen | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    // Panel size plus a margin: 366 + 18 = 384 wide and 263 + 19 = 282 high, which cuts off the OK
    // button at y 280.
    form->setFixedSize(form->pnlAboutInnerPanel->width() + 18, form->pnlAboutInnerPanel->height() + 19);
    form->BitBtn_OK->hide();
    centreOnScreen(form);
    form->show();
    form->repaint();
    // Handles the pending paint events but no user input, so the splash appears even though
    // start-up keeps the event loop busy.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void ShowAboutForm()
{
    try {
        Platform::WaitCursor wait;
        if (!frmAbout)
            new TfrmAbout;
        TfrmAbout* form = frmAbout;
        // A frameless form is still the splash, so its flags and size must be reset.
        const bool wasSplash = form->windowFlags().testFlag(Qt::FramelessWindowHint);
        // 344 - 27 = 317, the dialog's normal height; the button's bottom plus 5 (280 + 25 + 5 =
        // 310) is smaller, so 344 stays unless the button is moved lower.
        int height = 344;
        form->BitBtn_OK->show();
        const int needed = form->BitBtn_OK->y() + form->BitBtn_OK->height() + 5;
        if (needed > height)
            height = needed;
        // An About box that is already shown keeps its flags, size and position and is only raised
        // and activated.
        if (wasSplash || !form->isVisible()) {
            form->setWindowFlags(Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::WindowCloseButtonHint | Qt::WindowTitleHint);
            form->setFixedSize(386, height - 27);
            centreOnScreen(form);
        }
        form->show();
        form->raise();
        form->activateWindow();
    } catch (...) {
        // The failure message is shown only for a thrown exception; the wait cursor has already
        // gone with the try block.
        ShowError(QStringLiteral("Error: cannot open the About form."), QStringLiteral("ShowAboutForm"), true);
    }
}
