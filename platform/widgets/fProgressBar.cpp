#include "platform/widgets/fProgressBar.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>

TfrmProgressBar* frmProgressBar = nullptr;

namespace {

bool closingFromOperation = false;

constexpr int kMargin = 11;
// A message wider than this is shortened in the middle rather than widening the window further.
constexpr int kWidestText = 560;

QLabel* messageLabel(QWidget* parent, const char* name, int top)
{
    auto* label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setGeometry(11, top, 281, 15);
    return label;
}

// The label is one line high: a long message (a file path, a table name) is shortened in
// the middle so both its ends stay readable, and shown whole in the tooltip.
void setMessage(QLabel* label, const QString& message)
{
    const QString shown = label->fontMetrics().elidedText(message, Qt::ElideMiddle, label->width());
    label->setText(shown);
    label->setToolTip(shown == message ? QString() : message);
}

QProgressBar* bar(QWidget* parent, const char* name, int top)
{
    auto* progress = new QProgressBar(parent);
    progress->setObjectName(QLatin1String(name));
    progress->setGeometry(11, top, 281, 16);
    progress->setRange(0, 100);
    progress->setValue(0);
    progress->setTextVisible(false);
    return progress;
}

void applyBar(QProgressBar* progress, const Platform::ProgressBarState& state)
{
    progress->setRange(state.minimum, std::max(state.minimum, state.maximum));
    progress->setValue(state.position);
}

} // namespace

TfrmProgressBar::TfrmProgressBar(QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint
                          | Qt::WindowMinimizeButtonHint)
{
    setObjectName(QStringLiteral("frmProgressBar"));
    setAttribute(Qt::WA_DeleteOnClose);
    m_returnTo = QApplication::activeWindow();
    setWindowTitle(QStringLiteral("Progress..."));
    lblCurrentProcessMessage = messageLabel(this, "lblCurrentProcessMessage", 6);
    pgbrCurrentProcessProgress = bar(this, "pgbrCurrentProcessProgress", 26);
    lblEntireProcessMessage = messageLabel(this, "lblEntireProcessMessage", 61);
    pgbrEntireProcessProgress = bar(this, "pgbrEntireProcessProgress", 80);
    sbHide = new QPushButton(QStringLiteral("Hide"), this);
    sbHide->setObjectName(QStringLiteral("sbHide"));
    sbHide->setGeometry(125, 110, 75, 25);
    sbHide->setVisible(false);
    connect(sbHide, &QPushButton::clicked, this, &TfrmProgressBar::sbHideClick);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    btnCancel->setGeometry(113, 52, 75, 25);
    btnCancel->setVisible(false);
    connect(btnCancel, &QPushButton::clicked, this, [] { Platform::requestProgressCancel(); });
    setFixedSize(302, 98 - FrameHeight);
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(302 / 2, 108 / 2));
}

TfrmProgressBar::~TfrmProgressBar()
{
    if (frmProgressBar == this)
        frmProgressBar = nullptr;
    if (!closingFromOperation)
        Platform::progressWindowClosed();
    // Otherwise the window system picks the window that gets the focus: often the main
    // window, which then covers the window the work was started from (the report designer).
    if (m_returnTo && m_returnTo->isVisible())
        m_returnTo->activateWindow();
}

void TfrmProgressBar::showState(const Platform::ProgressState& state)
{
    // Only the Cancel button takes input while cancellable work runs on the GUI thread.
    const Qt::WindowModality modality = state.cancellable ? Qt::ApplicationModal : Qt::NonModal;
    if (windowModality() != modality) {
        if (isVisible())
            hide();
        setWindowModality(modality);
    }
    btnCancel->setVisible(state.cancellable);
    btnCancel->setEnabled(!state.cancelRequested);
    widenToShow(state);
    setFixedSize(width(), state.windowHeight - FrameHeight);
    setMessage(lblCurrentProcessMessage, state.currentMessage);
    applyBar(pgbrCurrentProcessProgress, state.current);
    setMessage(lblEntireProcessMessage, state.entireMessage);
    applyBar(pgbrEntireProcessProgress, state.entire);
    // The one-bar height cuts the entire-process row only partly; hide it whole.
    lblEntireProcessMessage->setVisible(state.bothBars);
    pgbrEntireProcessProgress->setVisible(state.bothBars);
    const Look look = lookOf(state);
    if (!isVisible())
        show();
    else if (look == m_painted)
        return;
    m_painted = look;
    paintNow();
}

TfrmProgressBar::Look TfrmProgressBar::lookOf(const Platform::ProgressState& state) const
{
    const auto fill = [](const Platform::ProgressBarState& bar, int width) {
        const qint64 range = qint64(bar.maximum) - bar.minimum;
        return range > 0 ? int((qint64(bar.position) - bar.minimum) * width / range) : 0;
    };
    return {state.currentMessage,
            state.entireMessage,
            state.bothBars,
            state.cancellable,
            state.windowHeight,
            fill(state.current, pgbrCurrentProcessProgress->width()),
            state.bothBars ? fill(state.entire, pgbrEntireProcessProgress->width()) : 0};
}

// The messages are one line in a narrow window; one that does not fit (the calculations name
// the herd's size) widens the window, which never narrows again while it is open so that it
// does not jump from step to step.
void TfrmProgressBar::widenToShow(const Platform::ProgressState& state)
{
    const QFontMetrics metrics = lblCurrentProcessMessage->fontMetrics();
    // Eliding measures a little wider than the advance: a text exactly as wide would be cut.
    const auto widthOf = [&](const QString& text) { return metrics.horizontalAdvance(text) + 4; };
    int wanted = widthOf(state.currentMessage);
    if (state.bothBars)
        wanted = std::max(wanted, widthOf(state.entireMessage));
    int widest = kWidestText;
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        widest = std::min(widest, screen->availableGeometry().width() - 4 * kMargin);
    wanted = std::min(wanted, widest);
    const int now = lblCurrentProcessMessage->width();
    if (wanted <= now)
        return;
    for (QWidget* w : std::initializer_list<QWidget*>{lblCurrentProcessMessage, pgbrCurrentProcessProgress,
                                                      lblEntireProcessMessage, pgbrEntireProcessProgress})
        w->resize(wanted, w->height());
    const int width = this->width() + wanted - now;
    for (QPushButton* button : {sbHide, btnCancel})
        button->move((width - button->width()) / 2, button->y());
    setFixedWidth(width);
    move(x() - (wanted - now) / 2, y());
}

void TfrmProgressBar::sbHideClick()
{
    close();
}

void TfrmProgressBar::paintNow()
{
    repaint();
    // A window shown for the first time is painted only once the window system has
    // exposed it; let it, without letting the user act meanwhile.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

namespace Platform {

void ProgressWindowView::showProgress(const ProgressState& state)
{
    if (!frmProgressBar)
        frmProgressBar = new TfrmProgressBar;
    frmProgressBar->showState(state);
}

void ProgressWindowView::updateProgress(const ProgressState& state)
{
    if (frmProgressBar)
        frmProgressBar->showState(state);
}

void ProgressWindowView::pollProgress()
{
    // The window is modal: the user can press Cancel and nothing else.
    if (frmProgressBar)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void ProgressWindowView::closeProgress()
{
    if (!frmProgressBar)
        return;
    closingFromOperation = true;
    // Freed at once, so the next show creates a fresh window.
    TfrmProgressBar* window = frmProgressBar;
    frmProgressBar = nullptr;
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->close();
    delete window;
    closingFromOperation = false;
}

} // namespace Platform
