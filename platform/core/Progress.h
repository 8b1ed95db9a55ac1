#pragma once

#include <QString>

// The shared progress window of long operations. The operations keep the window's
// state here; the window itself (TfrmProgressBar) mirrors it when a GUI installed a
// view, so code without a GUI and tests see the same state.

// Creates the window when there is none, one bar: maximum, position 0, message.
void ShowProgressBar(const QString& message, int maximum);
// The same with both bars (current process and entire process).
void ShowProgressBars(const QString& currentMessage, const QString& entireMessage, int currentMaximum,
                      int entireMaximum);
// The current bar goes up by one, never past its maximum; nothing without a window.
void StepProgressBar();
// Sets both messages; a current step of 0 restarts the current bar (and takes the new
// maximum when it is above 0), else the current bar goes up by the step; the entire
// bar goes up by its step. Bars never pass their maximum. Nothing without a window.
void UpdateProgressBars(const QString& currentMessage, const QString& entireMessage, int newCurrentMaximum,
                        int currentStep, int entireStep);
// Closes (and frees) the window when there is one.
void CloseProgressBar();

// The one-bar window with a Cancel button, for work the user may stop (a report's query).
// The window is modal while it has the button, so the rest of the program takes no input.
void ShowCancellableProgressBar(const QString& message, int maximum);
// For cancellable work running on the GUI thread: lets the window take its input (the
// Cancel button) and tells whether Cancel was pressed (or the window closed by other
// means). False while no cancellable window was shown.
bool ProgressCancelled();

namespace Platform {

struct ProgressBarState {
    int minimum = 0;
    int maximum = 100;
    int position = 0;
};

struct ProgressState {
    bool open = false;
    bool bothBars = false;
    int windowHeight = 98; // 98 shows the current bar only, 142 both bars
    QString currentMessage;
    QString entireMessage;
    ProgressBarState current;
    ProgressBarState entire;
    int windowsCreated = 0;       // how many windows were created so far (a reused one counts once)
    bool cancellable = false;     // the window shows a Cancel button
    bool cancelRequested = false; // it was pressed
};

const ProgressState& progressState();

// The window behind the operations; every call carries the whole state to show.
class ProgressView {
public:
    virtual ~ProgressView() = default;
    virtual void showProgress(const ProgressState& state) = 0;   // create when needed, show, paint now
    virtual void updateProgress(const ProgressState& state) = 0; // repaint now
    virtual void closeProgress() = 0;                            // close and free the window
    // Lets the window take the user's input while cancellable work runs (its Cancel
    // button calls requestProgressCancel).
    virtual void pollProgress() {}
};

// Called by the window's Cancel button.
void requestProgressCancel();

// Installs the window (not owned); nullptr leaves the state alone without a window.
ProgressView* setProgressView(ProgressView* view);

// Called by the window when it was closed by other means than CloseProgressBar.
void progressWindowClosed();

// Forgets everything (tests start from a closed window).
void resetProgressForTesting();

} // namespace Platform
