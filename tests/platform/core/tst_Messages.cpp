/*
 * Tests the message sink and its neighbours. A `MessageRecorder` serves as `messages()` while it
 * lives, records each box with its kind, text and title, counts beeps, and answers questions first
 * from a queue and then from a default. Remembered messages store a ticked check box and the
 * result, so the box is skipped next time. `WaitCursor` nests busy cursors through a
 * `CursorHandler`, and `openTextFile` passes only existing files to the viewer.
 */
#include "platform/core/Cursor.h"
#include "platform/core/Messages.h"
#include "platform/core/TextFileViewer.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace Platform;

TEST(MessageRecorder, RecordsAndAnswersFromTheQueueThenTheDefault)
{
    MessageRecorder recorder;
    // Constructing the recorder makes it the sink `messages()` returns.
    EXPECT_EQ(&messages(), &recorder);
    messages().showError(QStringLiteral("e"));
    messages().showInformation(QStringLiteral("i"), QStringLiteral("Title"));
    messages().beep();
    recorder.queueAnswer(true);
    recorder.setDefaultAnswer(false);
    // q1 takes the queued true. The queue is then empty, so q2 gets the default false.
    EXPECT_TRUE(messages().askYesNo(QStringLiteral("q1")));
    EXPECT_FALSE(messages().askYesNo(QStringLiteral("q2")));
    // Four entries: the error, the information and two questions. The beep is counted apart.
    EXPECT_EQ(recorder.count(), 4);
    EXPECT_EQ(recorder.errors(), QStringList{QStringLiteral("e")});
    EXPECT_EQ(recorder.texts(MessageKind::Question), (QStringList{"q1", "q2"}));
    EXPECT_EQ(recorder.recorded().at(1).title, QStringLiteral("Title"));
    EXPECT_EQ(recorder.beeps(), 1);
}

TEST(MessageRecorder, NestedRecordersRestoreThePreviousSink)
{
    MessageRecorder outer;
    {
        MessageRecorder inner;
        messages().showWarning(QStringLiteral("w"));
        EXPECT_EQ(inner.count(), 1);
    }
    // Destroying `inner` hands `messages()` back to `outer`, which recorded nothing.
    EXPECT_EQ(&messages(), &outer);
    EXPECT_EQ(outer.count(), 0);
}

TEST(RememberedMessage, ATickedCheckBoxSuppressesTheBoxAfterwards)
{
    QTemporaryDir dir;
    // Answers go to a file in the temporary folder. The empty path at the end undoes this for
    // later tests.
    setRememberedAnswersFileForTesting(dir.filePath(QStringLiteral("options.ini")));
    MessageRecorder recorder;
    const QString name = QStringLiteral("mbVRKMainFormScreenRes");

    EXPECT_EQ(
        showRememberedMessage(name, MessageKind::Information, QStringLiteral("advice"), QStringLiteral("Information")),
        MessageResult::Ok);
    EXPECT_EQ(recorder.count(), 1); // unticked: shown again next time
    // The next box's check box comes back ticked, which stores the answer.
    recorder.queueCheckBox(true);
    showRememberedMessage(name, MessageKind::Information, QStringLiteral("advice"), QStringLiteral("Information"));
    EXPECT_EQ(recorder.count(), 2);
    EXPECT_TRUE(recorder.recorded().last().withCheckBox);
    // The stored result is returned as Ok without adding a box.
    EXPECT_EQ(
        showRememberedMessage(name, MessageKind::Information, QStringLiteral("advice"), QStringLiteral("Information")),
        MessageResult::Ok);
    EXPECT_EQ(recorder.count(), 2);

    QFile file(dir.filePath(QStringLiteral("options.ini")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // The answer is stored under the message name with Check and Result appended.
    EXPECT_TRUE(text.contains("mbVRKMainFormScreenResCheck=true"));
    EXPECT_TRUE(text.contains("mbVRKMainFormScreenResResult=1"));
    setRememberedAnswersFileForTesting(QString());
}

TEST(RememberedMessage, IsKeptUnderTheSettingsKeyTheProgramNames)
{
    QTemporaryDir dir;
    // User-scope native settings are redirected into the temporary folder, where the stored file
    // is expected under the names passed to `setRememberedAnswersKey`.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    setRememberedAnswersKey(QStringLiteral("Grazing Co"), QStringLiteral("Herd"));
    MessageRecorder recorder;
    recorder.queueCheckBox(true);
    showRememberedMessage(QStringLiteral("mbAdvice"), MessageKind::Information, QStringLiteral("advice"), QString());
    const QSettings stored(QStringLiteral("Grazing Co"), QStringLiteral("Herd"));
    EXPECT_TRUE(stored.value(QStringLiteral("Options/mbAdviceCheck")).toBool());
    EXPECT_TRUE(QFileInfo::exists(dir.filePath(QStringLiteral("Grazing Co/Herd.conf"))));
    // Answered once, the box stays away.
    showRememberedMessage(QStringLiteral("mbAdvice"), MessageKind::Information, QStringLiteral("advice"), QString());
    EXPECT_EQ(recorder.count(), 1);
    setRememberedAnswersKey(QString(), QString());
}

namespace {
struct BusyLog : CursorHandler {
    QList<bool> calls;
    // Records each busy change the cursor code sends.
    void setBusy(bool busy) override { calls.append(busy); }
};
} // namespace

TEST(WaitCursor, NestedWaitsRestoreAndResetEndsThemAll)
{
    BusyLog log;
    setCursorHandler(&log);
    {
        WaitCursor outer;
        {
            WaitCursor inner;
            EXPECT_TRUE(isWaitCursorShown());
        }
        EXPECT_TRUE(isWaitCursorShown()); // the outer wait still runs
        // `resetCursor` ends every running wait at once, even while `outer` is still in scope.
        resetCursor();
        EXPECT_FALSE(isWaitCursorShown());
        WaitCursor after;
        EXPECT_TRUE(isWaitCursorShown());
    }
    EXPECT_FALSE(isWaitCursorShown());
    // Only changes reach the handler. On at `outer`, off at `resetCursor`, on at `after`, and one
    // off when `after` and `outer` end. `inner` and the end of `outer` after the reset add
    // nothing.
    EXPECT_EQ(log.calls, (QList<bool>{true, false, true, false}));
    setCursorHandler(nullptr);
}

TEST(TextFileViewer, OpensOnlyExistingFilesThroughTheViewer)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ErrorLog.txt"));
    TextFileViewerRecorder viewer;
    // With no file yet this returns false without calling the viewer, as `opened()` lists only the
    // two later paths.
    EXPECT_FALSE(openTextFile(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(openTextFile(path));
    // A viewer that fails makes `openTextFile` return false, though the open is still recorded.
    viewer.setResult(false);
    EXPECT_FALSE(openTextFile(path));
    EXPECT_EQ(viewer.opened(), (QStringList{path, path}));
}
