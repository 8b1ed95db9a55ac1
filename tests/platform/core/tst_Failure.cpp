/*
 * Checks the failure-boundary helpers. `quietly` and `guarded` run a callable and return false
 * when it throws. `attempt` hands back an `Outcome`, which the caller later passes to
 * `reportFailure` or `loggedQuietly`. `Tidy` and `TidyOnFailure` run their callables at scope end,
 * and `FailureTally` condenses repeated failures. Every test runs in the `Boundary` fixture, which
 * points the application folder at a fresh temporary folder so the error log starts absent, and
 * installs a `MessageRecorder` so boxes and beeps are counted rather than shown. Each check
 * compares both the recorder's contents and the log read back line by line.
 */
#include "platform/core/AppFolder.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Platform;

namespace {

class Boundary : public ::testing::Test {
protected:
    // `dir` already exists when `SetUp` runs, because fixture members are built before `SetUp`.
    // `TearDown` sets the folder back to an empty path so no later test writes into this folder,
    // which is deleted along with `dir`.
    void SetUp() override { setApplicationFolderForTesting(dir.path()); }
    void TearDown() override { setApplicationFolderForTesting(QString()); }

    // Reads the error log as UTF-8 and splits it on CRLF. A missing log gives an empty list. The
    // empty piece after the final CRLF is dropped, so "A\r\nB\r\n" gives two lines, not three.
    QStringList logLines() const
    {
        QFile f(errorLogFileName());
        if (!f.open(QIODevice::ReadOnly))
            return {};
        QStringList lines = QString::fromUtf8(f.readAll()).split(QStringLiteral("\r\n"));
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        return lines;
    }

    QTemporaryDir dir;
    // While it lives, the recorder is the sink `messages()` returns (see the MessageRecorder
    // tests), so every box and beep in these tests is counted here.
    MessageRecorder messages;
};

// Throws an `Error` whose message is `text`. The tests use it for a failure that carries its own
// text, and `throw 42` for one that carries none.
void failWith(const QString& text)
{
    throw Error(text);
}

} // namespace

TEST_F(Boundary, QuietFailureLeavesALogLineWithItsSourceAndShowsNothing)
{
    bool after = false;
    // `quietly` stops the callable at the throw, so `after` stays false. The result is false
    // because the callable failed.
    EXPECT_FALSE(quietly("pPastureRules", "the record's dates follow on its next post", [&] {
        failWith(QStringLiteral("Table is busy."));
        after = true;
    }));
    EXPECT_FALSE(after);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(messages.beeps(), 0);
    const QStringList lines = logLines();
    // On a wrong count the whole log is printed joined with '|', so the unexpected lines show in
    // the test output.
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    // `endsWith` leaves the start of each log line unchecked. Only the text, the reason after "Not
    // shown:" and the bracketed source are pinned. The exception's message follows on its own
    // line, indented five spaces.
    EXPECT_TRUE(
        lines[0].endsWith(QStringLiteral("  Not shown: the record's dates follow on its next post  [pPastureRules]")))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("     Exception Message: Table is busy."));
}

TEST_F(Boundary, ReportedFailureIsShownOnceAndLogged)
{
    // With a message of its own the failure's text follows it; without, the failure's own
    // text is the message; a failure without text says so in general words.
    struct Case {
        QString message;
        bool withText;
        QString shown;
        QStringList logged;
    } cases[] = {
        {QStringLiteral("Error: cannot post."),
         true,
         QStringLiteral("Error: cannot post.\r\n\r\nException Message: Disk full."),
         {QStringLiteral("Error: cannot post.  [fScreen]"), QStringLiteral("     Exception Message: Disk full.")}},
        {QString(), true, QStringLiteral("Disk full."), {QStringLiteral("Disk full.  [fScreen]")}},
        {QString(),
         false,
         QStringLiteral("An unexpected error occurred."),
         {QStringLiteral("An unexpected error occurred.  [fScreen]")}},
    };
    // Each case removes the log and clears the recorder first, so counts and lines belong to that
    // case alone.
    for (const Case& c : cases) {
        QFile::remove(errorLogFileName());
        messages.clear();
        EXPECT_FALSE(guarded("fScreen", c.message, [&] {
            // When `withText` is set, `failWith` throws first and `throw 42` is never reached. So
            // 42 escapes only in the case without text, which `guarded` still has to catch.
            if (c.withText)
                failWith(QStringLiteral("Disk full."));
            throw 42;
        }));
        // Exactly one error box per case. A message and the failure's text are joined by a blank
        // line, i.e. CRLF twice.
        EXPECT_EQ(messages.errors(), QStringList{c.shown});
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), c.logged.size()) << qPrintable(lines.join('|'));
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(c.logged[i])) << qPrintable(lines[i]);
    }
}

TEST_F(Boundary, SuccessAndSilentAbortLeaveNoTrace)
{
    // `runs` reaches 2 from the two callables that return normally. Both return true, while a
    // `SilentAbort` gives false yet shows no box and never creates the log file.
    int runs = 0;
    EXPECT_TRUE(guarded("fScreen", [&] { ++runs; }));
    EXPECT_TRUE(quietly("fScreen", "why", [&] { ++runs; }));
    EXPECT_FALSE(guarded("fScreen", [] { throw SilentAbort(); }));
    EXPECT_FALSE(quietly("fScreen", "why", [] { throw SilentAbort(); }));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_FALSE(QFile::exists(errorLogFileName()));
}

TEST_F(Boundary, CatchBlocksThatMustReturnOrRethrowUseTheSameLog)
{
    // Inside a `catch (...)` block both free functions pick up the exception in flight.
    // `loggedQuietly` writes its two lines silently; `reportFailure` shows one box and writes two
    // more lines. That makes 4 lines in all.
    try {
        failWith(QStringLiteral("Bad key."));
    } catch (...) {
        loggedQuietly("pRecordKeys", "the counter stays as it was");
    }
    try {
        failWith(QStringLiteral("Bad key."));
    } catch (...) {
        reportFailure("pRecordKeys", QStringLiteral("Error: cannot read the key."));
    }
    EXPECT_EQ(messages.errors(),
              QStringList{QStringLiteral("Error: cannot read the key.\r\n\r\nException Message: Bad key.")});
    EXPECT_EQ(logLines().size(), 4);
}

TEST_F(Boundary, AFailureHandedBackIsLoggedOnceWhereTheCallerTellsIt)
{
    // The operation logs nothing; the caller's report is the one line, with the failure's
    // own text below it as if told inside the catch block.
    enum class Ends { WithText, WithoutText, Aborted, SaidNo };
    struct Case {
        const char* tag;
        Ends ends;
        QString message;
        QStringList shown;
        QStringList logged;
    } cases[] = {
        {"a failure with a text follows the message",
         Ends::WithText,
         QStringLiteral("Error: cannot save the EPDs."),
         {QStringLiteral("Error: cannot save the EPDs.\r\n\r\nException Message: Disk full.")},
         {QStringLiteral("  Error: cannot save the EPDs.  [EPDsPage]"),
          QStringLiteral("     Exception Message: Disk full.")}},
        {"without a message the failure's text is the message",
         Ends::WithText,
         QString(),
         {QStringLiteral("Disk full.")},
         {QStringLiteral("  Disk full.  [EPDsPage]")}},
        {"a failure without a text shows the message alone",
         Ends::WithoutText,
         QStringLiteral("Error: cannot save the EPDs."),
         {QStringLiteral("Error: cannot save the EPDs.")},
         {QStringLiteral("  Error: cannot save the EPDs.  [EPDsPage]")}},
        {"an operation that said no by its result shows the message alone",
         Ends::SaidNo,
         QStringLiteral("Error: cannot save the EPDs."),
         {QStringLiteral("Error: cannot save the EPDs.")},
         {QStringLiteral("  Error: cannot save the EPDs.  [EPDsPage]")}},
        {"a silent abort was told already", Ends::Aborted, QStringLiteral("Error: cannot save the EPDs."), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QFile::remove(errorLogFileName());
        messages.clear();
        bool ran = false;
        const Outcome outcome = attempt([&] {
            ran = true;
            if (c.ends == Ends::WithText)
                failWith(QStringLiteral("Disk full."));
            if (c.ends == Ends::WithoutText)
                throw 42;
            if (c.ends == Ends::Aborted)
                throw SilentAbort();
        });
        // Only `SaidNo` swaps in the refused outcome. Every other case keeps what `attempt`
        // captured.
        const Outcome cause = c.ends == Ends::SaidNo ? Outcome::refused() : outcome;
        EXPECT_TRUE(ran);
        // Every case ends as a non-success. `told()` is true only for the silent abort, whose user
        // has already been told, so `reportFailure` then shows and logs nothing.
        EXPECT_FALSE(cause);
        EXPECT_EQ(cause.told(), c.ends == Ends::Aborted);
        EXPECT_FALSE(QFile::exists(errorLogFileName())) << "nothing is logged before the caller tells it";
        // Called outside any catch block, `reportFailure` takes the failure's text from `cause`
        // instead of from an exception in flight.
        reportFailure("EPDsPage", c.message, cause);
        EXPECT_EQ(messages.errors(), c.shown);
        const QStringList lines = logLines();
        ASSERT_EQ(lines.size(), c.logged.size()) << qPrintable(lines.join('|'));
        for (int i = 0; i < lines.size(); ++i)
            EXPECT_TRUE(lines[i].endsWith(c.logged[i])) << qPrintable(lines[i]);
    }
}

TEST_F(Boundary, AFailureHandedBackAndNotShownIsLoggedWithWhy)
{
    // A successful outcome and a silent-abort outcome both leave no trace when handed to
    // `loggedQuietly`.
    loggedQuietly("fViews", "why", attempt([] {}));
    loggedQuietly("fViews", "why", attempt([] { throw SilentAbort(); }));
    EXPECT_FALSE(QFile::exists(errorLogFileName())) << "a done or told outcome leaves no trace";
    const Outcome failed = attempt([] { failWith(QStringLiteral("Table is busy.")); });
    // Running another attempt in between leaves `failed.reason()` unchanged, so each `Outcome`
    // keeps its own reason.
    EXPECT_TRUE(attempt([] {}));
    EXPECT_EQ(failed.reason(), QStringLiteral("Table is busy."));
    // Gives the same two lines `quietly` writes inside a catch block, built from the reason the
    // `Outcome` kept.
    loggedQuietly("fViews", "the list shows the rows on its next refresh", failed);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(messages.beeps(), 0);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Not shown: the list shows the rows on its next refresh  [fViews]")))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("     Exception Message: Table is busy."));
}

TEST_F(Boundary, TidyUpsRunHoweverTheScopeEndsAndTheFirstFailurePassesOn)
{
    int tidied = 0, undone = 0;
    {
        // `Tidy` runs its callable however the scope ends; `TidyOnFailure` runs only when the
        // scope is left by an exception.
        const Tidy tidy("fScreen", [&] { ++tidied; });
        // Declared after `tidy`, so it is destroyed first. The undo therefore runs before the
        // tidy-up.
        const TidyOnFailure undo("fScreen", [&] { ++undone; });
    }
    EXPECT_EQ(tidied, 1);
    EXPECT_EQ(undone, 0) << "nothing to undo after a normal end";

    // The undo fails too: the caller still hears of the first failure, and the undo's
    // failure is in the log.
    try {
        const Tidy tidy("fScreen", [&] { ++tidied; });
        const TidyOnFailure undo("fScreen", [&] {
            ++undone;
            failWith(QStringLiteral("Undo failed."));
        });
        // During unwinding, `undo` runs first and throws "Undo failed." That failure is logged
        // under [fScreen] instead of replacing "Disk full.", and then `tidy` runs. Each counter
        // rises by one.
        failWith(QStringLiteral("Disk full."));
        FAIL() << "the failure must pass on";
    } catch (const Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Disk full."));
    }
    EXPECT_EQ(tidied, 2);
    EXPECT_EQ(undone, 1);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("[fScreen]"))) << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("     Exception Message: Undo failed."));

    // On a normal end a failing tidy-up is the failure the caller gets.
    EXPECT_THROW({ const Tidy tidy("fScreen", [] { failWith(QStringLiteral("Cannot enable.")); }); }, Error);
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(Boundary, AFailureNotShownOnRequestIsLoggedWithItsMessageAndBeeped)
{
    // What ShowError with the box switched off does, with the source in the line.
    try {
        failWith(QStringLiteral("Disk full."));
    } catch (...) {
        // `false` as the third argument keeps the box away. The failure still gets its two log
        // lines, and the user hears one beep instead.
        reportFailure("pAllAnimalRuns", QStringLiteral("Error: cannot copy the weights."), false);
    }
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(messages.beeps(), 1);
    const QStringList lines = logLines();
    ASSERT_EQ(lines.size(), 2) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Error: cannot copy the weights.  [pAllAnimalRuns]")))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("     Exception Message: Disk full."));
}

TEST_F(Boundary, RepeatedFailuresOfOneKindLeaveTheFirstAndTheirNumber)
{
    // Each thrown message carries its row number, so the log shows which failure the tally kept:
    // row 0, the first.
    const auto failTimes = [](FailureTally& tally, int times) {
        for (int i = 0; i < times; ++i) {
            try {
                failWith(QStringLiteral("Row %1 is gone.").arg(i));
            } catch (...) {
                tally.note();
            }
        }
    };
    {
        FailureTally cells("DataSetRowSource::value", "the cell shows empty");
        failTimes(cells, 5);
        try {
            throw SilentAbort();
        } catch (...) {
            // A `SilentAbort` noted here is not counted, so the count stays 5.
            cells.note();
        }
        EXPECT_EQ(cells.count(), 5) << "a silent abort is no failure";
        // While the tally lasts, only the first failure's two lines are in the log. The summary
        // line is written when `cells` is destroyed.
        EXPECT_EQ(logLines().size(), 2) << "while the tally lasts only the first is in the log";
    }
    {
        // A tally that saw one failure adds no count line at its end.
        FailureTally once("RunKeys::start", "no keys for the run");
        failTimes(once, 1);
    }
    const QStringList lines = logLines();
    // 2 lines for the first failure, 1 count line from `cells` and 2 lines from `once`: 5 in all.
    ASSERT_EQ(lines.size(), 5) << qPrintable(lines.join('|'));
    EXPECT_TRUE(lines[0].endsWith(QStringLiteral("  Not shown: the cell shows empty  [DataSetRowSource::value]")))
        << qPrintable(lines[0]);
    EXPECT_EQ(lines[1], QStringLiteral("     Exception Message: Row 0 is gone."));
    // Five failures in all, so the count line says 4 more after the first.
    EXPECT_TRUE(lines[2].endsWith(
        QStringLiteral("  Not shown: the cell shows empty (4 more times after the first)  [DataSetRowSource::value]")))
        << qPrintable(lines[2]);
    // A single failure has no count line.
    EXPECT_TRUE(lines[3].endsWith(QStringLiteral("  Not shown: no keys for the run  [RunKeys::start]")))
        << qPrintable(lines[3]);
    EXPECT_EQ(lines[4], QStringLiteral("     Exception Message: Row 0 is gone."));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(messages.beeps(), 0);
}
