#pragma once

#include "platform/core/Progress.h"

#include <QPointer>
#include <QWidget>

class QLabel;
class QProgressBar;
class QPushButton;

// The shared progress window: a stay-on-top, non-modal window with the bar of the
// current process and, when both are shown, the bar of the entire process. It only
// reports; closing it frees it. Driven through ShowProgressBar and its companions.
class TfrmProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit TfrmProgressBar(QWidget* parent = nullptr);
    ~TfrmProgressBar() override;

    // Shows the state and paints it at once (the callers do not return to the event
    // loop while they work).
    void showState(const Platform::ProgressState& state);

    QLabel* lblCurrentProcessMessage;
    QProgressBar* pgbrCurrentProcessProgress;
    QLabel* lblEntireProcessMessage;
    QProgressBar* pgbrEntireProcessProgress;
    QPushButton* sbHide;
    // Shown only for work the user may stop; the window is modal meanwhile.
    QPushButton* btnCancel;

    // The height of the window frame's caption and borders the outer heights count.
    static constexpr int FrameHeight = 34;

private:
    void sbHideClick();
    void paintNow();
    void widenToShow(const Platform::ProgressState& state);

    // What the window shows: its messages, rows and each bar's fill in pixels. A step
    // that changes none of it is not painted (a run over thousands of animals steps
    // thousands of times).
    struct Look {
        QString current, entire;
        bool bothBars = false, cancellable = false;
        int height = 0, currentFill = -1, entireFill = -1;
        bool operator==(const Look&) const = default;
    };
    Look lookOf(const Platform::ProgressState& state) const;
    Look m_painted;
    // The program's window that had the focus when the work began, given it back at the end.
    QPointer<QWidget> m_returnTo;
};

// The one window; null while none exists.
extern TfrmProgressBar* frmProgressBar;

namespace Platform {

// Puts TfrmProgressBar behind the progress operations.
class ProgressWindowView : public ProgressView {
public:
    void showProgress(const ProgressState& state) override;
    void updateProgress(const ProgressState& state) override;
    void closeProgress() override;
    void pollProgress() override;
};

} // namespace Platform
