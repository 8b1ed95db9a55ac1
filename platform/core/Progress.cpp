/*
 * Keeps one program-wide progress state that the Show, Step, Update and Close calls change, and
 * mirrors each change into an optional installed ProgressView. A Show call resets the cancel flags
 * and the bars, then opens the window. Step and Update act only while the window is open. The view
 * reports its own closing through progressWindowClosed and a Cancel press through
 * requestProgressCancel. ProgressCancelled polls the view before it reads the cancel flag.
 */
#include "platform/core/Progress.h"

#include <algorithm>

namespace Platform {

namespace {

ProgressState& state()
{
    // Function-local statics give one state and one view for the whole program, each made on first
    // use.
    static ProgressState s;
    return s;
}

ProgressView*& view()
{
    static ProgressView* v = nullptr;
    return v;
}

void advance(ProgressBarState& bar, int step)
{
    // The sum is done in long long so a large step cannot overflow int. The clamp keeps the
    // position in minimum..maximum: position 98 with maximum 100 and step 5 gives 100, and a step
    // of -200 gives the minimum. The max keeps the clamp's upper bound from falling below the
    // minimum.
    const long long next = static_cast<long long>(bar.position) + step;
    bar.position = int(std::clamp<long long>(next, bar.minimum, std::max(bar.minimum, bar.maximum)));
}

void restart(ProgressBarState& bar, int maximum)
{
    bar.minimum = 0;
    // A negative maximum becomes 0.
    bar.maximum = std::max(0, maximum);
    bar.position = 0;
}

void openWindow()
{
    ProgressState& s = state();
    // Showing again while the window is open reuses it, so windowsCreated counts it once.
    if (!s.open) {
        s.open = true;
        ++s.windowsCreated;
    }
    if (view())
        view()->showProgress(s);
}

} // namespace

const ProgressState& progressState()
{
    return state();
}

ProgressView* setProgressView(ProgressView* v)
{
    ProgressView* previous = view();
    view() = v;
    return previous;
}

void progressWindowClosed()
{
    // A window with a Cancel button that is closed by other means cancels too.
    if (state().cancellable)
        state().cancelRequested = true;
    state().open = false;
}

void requestProgressCancel()
{
    if (state().open && state().cancellable)
        state().cancelRequested = true;
}

void resetProgressForTesting()
{
    if (view() && state().open)
        view()->closeProgress();
    state() = ProgressState();
}

} // namespace Platform

using Platform::ProgressState;

void ShowProgressBar(const QString& message, int maximum)
{
    ProgressState& s = Platform::state();
    s.cancellable = false;
    s.cancelRequested = false;
    s.bothBars = false;
    s.windowHeight = 98;
    Platform::restart(s.current, maximum);
    s.currentMessage = message;
    Platform::openWindow();
}

void ShowProgressBars(const QString& currentMessage, const QString& entireMessage, int currentMaximum,
                      int entireMaximum)
{
    ProgressState& s = Platform::state();
    s.cancellable = false;
    s.cancelRequested = false;
    s.bothBars = true;
    s.windowHeight = 142;
    Platform::restart(s.current, currentMaximum);
    Platform::restart(s.entire, entireMaximum);
    s.currentMessage = currentMessage;
    s.entireMessage = entireMessage;
    Platform::openWindow();
}

void StepProgressBar()
{
    ProgressState& s = Platform::state();
    if (!s.open)
        return;
    Platform::advance(s.current, 1);
    if (Platform::view())
        Platform::view()->updateProgress(s);
}

void UpdateProgressBars(const QString& currentMessage, const QString& entireMessage, int newCurrentMaximum,
                        int currentStep, int entireStep)
{
    ProgressState& s = Platform::state();
    if (!s.open)
        return;
    s.currentMessage = currentMessage;
    s.entireMessage = entireMessage;
    // A current step of 0 starts a new sub-task: the bar goes back to its minimum and takes
    // newCurrentMaximum if it is positive. With a nonzero step, newCurrentMaximum is ignored.
    if (currentStep != 0) {
        Platform::advance(s.current, currentStep);
    } else {
        s.current.position = s.current.minimum;
        if (newCurrentMaximum > 0)
            s.current.maximum = newCurrentMaximum;
    }
    Platform::advance(s.entire, entireStep);
    if (Platform::view())
        Platform::view()->updateProgress(s);
}

void CloseProgressBar()
{
    ProgressState& s = Platform::state();
    if (!s.open)
        return;
    // Once the state is closed, Step and Update return early until the next Show call.
    s.open = false;
    if (Platform::view())
        Platform::view()->closeProgress();
}

void ShowCancellableProgressBar(const QString& message, int maximum)
{
    ProgressState& s = Platform::state();
    s.cancellable = true;
    s.cancelRequested = false;
    s.bothBars = false;
    s.windowHeight = 120; // the bar and the Cancel button under it
    Platform::restart(s.current, maximum);
    s.currentMessage = message;
    Platform::openWindow();
}

bool ProgressCancelled()
{
    ProgressState& s = Platform::state();
    // Polling lets the view handle input, and its Cancel button may call requestProgressCancel
    // there, so the flag is read only after the poll.
    if (s.open && s.cancellable && Platform::view())
        Platform::view()->pollProgress();
    // Every non-cancellable Show call clears cancellable, so an old request is never reported.
    return s.cancellable && s.cancelRequested;
}
