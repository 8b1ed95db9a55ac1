/*
 * Tests the global progress window state. Each test resets that state and installs a counting
 * view, then calls the free progress functions. It checks what progressState() reports and how
 * often the view was called. SetUp resets before installing the view, and TearDown resets before
 * removing it, so each test starts fresh with its own view.
 */
#include "platform/core/Progress.h"

#include <gtest/gtest.h>

using Platform::progressState;

namespace {

// Counts each call the progress code makes into the view, so a test can tell what was shown,
// updated or closed without a real widget.
struct ViewLog : Platform::ProgressView {
    int shows = 0, updates = 0, closes = 0;
    void showProgress(const Platform::ProgressState&) override { ++shows; }
    void updateProgress(const Platform::ProgressState&) override { ++updates; }
    void closeProgress() override { ++closes; }
};

class Progress : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::resetProgressForTesting();
        Platform::setProgressView(&view);
    }
    void TearDown() override
    {
        Platform::resetProgressForTesting();
        Platform::setProgressView(nullptr);
    }
    ViewLog view;
};

} // namespace

TEST_F(Progress, ShowingTwiceReusesTheWindowAndResetsTheBars)
{
    ShowProgressBars(QStringLiteral("a"), QStringLiteral("b"), 10, 3);
    // Two bars give a window height of 142 and one bar gives 98. Showing again while open keeps
    // windowsCreated at 1 but counts a second show.
    EXPECT_EQ(progressState().windowHeight, 142);
    StepProgressBar();
    ShowProgressBar(QStringLiteral("c"), 5);
    const auto& s = progressState();
    EXPECT_TRUE(s.open);
    EXPECT_FALSE(s.bothBars);
    EXPECT_EQ(s.windowHeight, 98);
    EXPECT_EQ(s.windowsCreated, 1);
    EXPECT_EQ(s.current.maximum, 5);
    EXPECT_EQ(s.current.position, 0);
    EXPECT_EQ(s.currentMessage, QStringLiteral("c"));
    EXPECT_EQ(view.shows, 2);
    CloseProgressBar();
    ShowProgressBar(QStringLiteral("d"), 1);
    EXPECT_EQ(progressState().windowsCreated, 2);
    EXPECT_EQ(view.closes, 1);
}

TEST_F(Progress, StepsStopAtTheMaximumAndDoNothingWithoutAWindow)
{
    StepProgressBar();
    // With no open window every call is ignored: the state does not change and the view gets no
    // call.
    UpdateProgressBars(QStringLiteral("x"), QStringLiteral("y"), 9, 1, 1);
    CloseProgressBar();
    EXPECT_FALSE(progressState().open);
    EXPECT_EQ(progressState().current.position, 0);
    EXPECT_TRUE(progressState().currentMessage.isEmpty());
    EXPECT_EQ(view.updates + view.closes + view.shows, 0);

    ShowProgressBar(QStringLiteral("m"), 2);
    // Five steps on a maximum of 2 stop at 2.
    for (int i = 0; i < 5; ++i)
        StepProgressBar();
    EXPECT_EQ(progressState().current.position, 2);
}

TEST_F(Progress, UpdateRestartsTheCurrentBarOnAZeroStep)
{
    ShowProgressBars(QStringLiteral("a"), QStringLiteral("b"), 10, 3);
    // The third argument is a new current maximum, where 0 keeps the old one. The fourth and fifth
    // are positions held to their bar's maximum: 5 on the entire bar stays at 3, and 50 later
    // stays at the new maximum 20.
    UpdateProgressBars(QStringLiteral("a1"), QStringLiteral("b1"), 0, 4, 1);
    EXPECT_EQ(progressState().current.position, 4);
    EXPECT_EQ(progressState().entire.position, 1);
    UpdateProgressBars(QStringLiteral("a2"), QStringLiteral("b2"), 0, 0, 5);
    EXPECT_EQ(progressState().current.position, 0);
    EXPECT_EQ(progressState().current.maximum, 10); // a new maximum of 0 keeps the old one
    EXPECT_EQ(progressState().entire.position, 3);
    UpdateProgressBars(QStringLiteral("a3"), QStringLiteral("b3"), 20, 0, 0);
    EXPECT_EQ(progressState().current.maximum, 20);
    UpdateProgressBars(QStringLiteral("a4"), QStringLiteral("b4"), 0, 50, 0);
    EXPECT_EQ(progressState().current.position, 20);
    EXPECT_EQ(progressState().currentMessage, QStringLiteral("a4"));
    EXPECT_EQ(progressState().entireMessage, QStringLiteral("b4"));
}
