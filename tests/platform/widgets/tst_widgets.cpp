/*
 * Tests the platform's desktop widget layer: the save dialog request, the flow layout, the
 * progress window driven by free functions around the global frmProgressBar, command icons, the
 * text file viewer, single-instance start, message boxes, colour and font conversion, and the wait
 * cursor. Before each test, init resets the progress bookkeeping and installs the desktop seams;
 * afterwards, cleanup closes any progress window and clears the message sink, progress view,
 * cursor handler and text file viewer. Modal boxes and dialogs are answered from zero-delay
 * timers, which only fire inside the modal's own event loop. Windows that delete themselves later
 * are checked only after the pending deletions are flushed.
 */
#include "platform/widgets/CommandIcons.h"
#include "platform/widgets/DesktopSeams.h"
#include "platform/widgets/FileDialogBox.h"
#include "platform/widgets/FlowLayout.h"
#include "platform/widgets/FontAndColor.h"
#include "platform/widgets/MessageBoxSink.h"
#include "platform/widgets/SingleInstance.h"
#include "platform/widgets/TextFileWindow.h"
#include "platform/widgets/fProgressBar.h"

#include "platform/core/Cursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Platform;

// QtTest runs each private slot as one test and calls init before it and cleanup after it, so no
// test sees another's progress window or installed handlers.
class WidgetSeams : public QObject {
    Q_OBJECT

private:
    // Acts on the next modal box as soon as it is shown.
    static void onNextBox(std::function<void(QMessageBox*)> act)
    {
        // A zero-delay timer fires on the next event loop pass, which is the modal box's own loop.
        // The call that opens the box must therefore come after this, in the same turn.
        QTimer::singleShot(0, [act] {
            // If no message box is modal at that moment, the verify records the failure and
            // returns from the lambda before act is called.
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            act(box);
        });
    }
    // Destroys objects waiting on deleteLater now, without returning to the main loop, so a test
    // can see right away that a closed window is gone.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    // How long a request between two instances may take to arrive: only a failing run waits
    // this long, so it is generous for a machine busy with other builds.
    static constexpr int kRequestTimeoutMs = 30000;

private slots:
    // A save dialog asks before replacing a file only when the program does not ask itself:
    // the user is asked once.
    void saveDialogLeavesTheReplaceQuestionToTheProgramThatAsks()
    {
        // The file must already exist so the save dialog faces a name it would replace.
        QTemporaryDir dir;
        QFile existing(dir.filePath("Herd.zip"));
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.close();
        for (const bool programAsks : {true, false}) {
            FileDialogRequest request;
            request.folder = dir.path();
            request.fileName = "Herd.zip";
            request.defaultSuffix = "zip";
            request.programAsksBeforeReplacing = programAsks;
            // Starts at the wrong answer, so a timer that never inspects the dialog makes the
            // compare below fail. For example, when programAsks is true it starts true while false
            // is expected.
            bool dialogAsks = programAsks; // the opposite of what is expected, until seen
            QTimer::singleShot(0, [&] {
                auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                // The dialog confirms an overwrite itself unless DontConfirmOverwrite is set, so
                // this reads whether it would ask.
                dialogAsks = !dialog->testOption(QFileDialog::DontConfirmOverwrite);
                // Rejecting ends the dialog's loop, so getSaveFileName returns an empty name.
                dialog->reject();
            });
            FileDialogBox box;
            QVERIFY(box.getSaveFileName(request).isEmpty());
            QCOMPARE(dialogAsks, !programAsks);
        }
    }
    // A bar of buttons in a flow layout: one row when wide enough, more rows when not, every
    // button whole; never asks for more width than its widest button.
    void flowLayoutWrapsInsteadOfWidening()
    {
        QWidget bar;
        // The width sums below add 2 per button, matching the 2 passed here.
        auto* flow = new Platform::FlowLayout(&bar, 2);
        flow->setContentsMargins(0, 0, 0, 0);
        QList<QPushButton*> buttons;
        for (const char* caption : {"New", "Delete", "Preview", "Calculate", "Quick Entry", "Save"}) {
            buttons << new QPushButton(QString::fromLatin1(caption), &bar);
            flow->addWidget(buttons.last());
        }
        // all counts a gap after each button, one gap more than a single row needs. With six
        // buttons that is the sum of the widths plus 12, against the 10 that a row of six needs,
        // so width all always fits one row.
        int widest = 0, all = 0;
        for (QPushButton* b : buttons) {
            widest = std::max(widest, b->sizeHint().width());
            all += b->sizeHint().width() + 2;
        }
        // The minimum width is just the widest button, so the bar never forces its parent wider
        // than that.
        QCOMPARE(bar.minimumSizeHint().width(), widest);
        const int oneRow = flow->heightForWidth(all);
        // At the full width the layout is exactly one button tall.
        QCOMPARE(oneRow, buttons.first()->sizeHint().height());
        struct Case {
            const char* tag;
            int width;
        };
        // About half the total plus half a button is too narrow for one row but wide enough that
        // not every button needs its own row. At widest, no two buttons fit side by side.
        const Case cases[] = {{"one row", all}, {"two rows", all / 2 + widest / 2}, {"one button a row", widest}};
        for (const Case& c : cases) {
            const int height = flow->heightForWidth(c.width);
            bar.resize(c.width, height);
            // setGeometry is what places the buttons; the heightForWidth call alone only measures.
            flow->setGeometry(QRect(0, 0, c.width, height));
            QSet<int> rows;
            for (QPushButton* b : buttons) {
                // Each button must lie wholly inside the area, so a wrapped row may not stick out
                // past the width or the height.
                QVERIFY2(QRect(0, 0, c.width, height).contains(b->geometry()), c.tag);
                // Buttons keep their preferred width and are never squeezed to make a row fit.
                QCOMPARE(b->width(), b->sizeHint().width());
                // Distinct y positions count the rows, since buttons in one row share a top.
                rows.insert(b->y());
            }
            if (c.width == all)
                QCOMPARE(rows.size(), 1);
            else if (c.width == widest)
                QCOMPARE(rows.size(), int(buttons.size()));
            else
                QVERIFY2(rows.size() > 1 && rows.size() < buttons.size(), c.tag);
        }
    }
    void init()
    {
        // Zeroes the progress counters (such as windowsCreated) so counts checked in a test start
        // from this test.
        resetProgressForTesting();
        installDesktopSeams();
    }
    void cleanup()
    {
        // Closes any window a failing test left open, before the seams it reports through are
        // removed.
        CloseProgressBar();
        setMessageSink(nullptr);
        setProgressView(nullptr);
        setCursorHandler(nullptr);
        setTextFileViewer(nullptr);
    }

    void progressWindowHasItsControls()
    {
        // A message and a current-step maximum of 7, with no overall bar.
        ShowProgressBar(QStringLiteral("Optimizing tables..."), 7);
        QVERIFY(frmProgressBar);
        QVERIFY(frmProgressBar->isVisible());
        QCOMPARE(frmProgressBar->windowTitle(), QStringLiteral("Progress..."));
        QVERIFY(frmProgressBar->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(frmProgressBar->windowFlags() & Qt::WindowCloseButtonHint));
        QVERIFY(!frmProgressBar->isModal());
        for (const char* name : {"lblCurrentProcessMessage", "pgbrCurrentProcessProgress", "lblEntireProcessMessage",
                                 "pgbrEntireProcessProgress", "sbHide"})
            QVERIFY2(frmProgressBar->findChild<QWidget*>(QLatin1String(name)), name);
        QCOMPARE(frmProgressBar->sbHide->text(), QStringLiteral("Hide"));
        QVERIFY(!frmProgressBar->sbHide->isVisible());
        // Fixed positions: an 11-pixel left margin and a 281-pixel row width, which the widening
        // test below starts from.
        QCOMPARE(frmProgressBar->lblCurrentProcessMessage->geometry(), QRect(11, 6, 281, 15));
        QCOMPARE(frmProgressBar->pgbrEntireProcessProgress->geometry(), QRect(11, 80, 281, 16));
        QCOMPARE(frmProgressBar->lblCurrentProcessMessage->text(), QStringLiteral("Optimizing tables..."));
        QCOMPARE(frmProgressBar->pgbrCurrentProcessProgress->maximum(), 7);
        // One bar: the window is cut below the current bar and the entire row is hidden.
        QCOMPARE(frmProgressBar->height(), 98 - TfrmProgressBar::FrameHeight);
        // The cut height must still include the whole current bar.
        QVERIFY(frmProgressBar->height() > frmProgressBar->pgbrCurrentProcessProgress->geometry().bottom());
        QVERIFY(!frmProgressBar->lblEntireProcessMessage->isVisible());
        QVERIFY(!frmProgressBar->pgbrEntireProcessProgress->isVisible());
    }

    void progressWindowShortensALongMessageInTheMiddle()
    {
        const QString path = QStringLiteral("Backing up /home/rancher/Herds/North Ranch 2026/Spring calving/Heifers "
                                            "kept back for the replacement programme/Records/Livestock.db");
        ShowProgressBar(path, 3);
        QLabel* label = frmProgressBar->lblCurrentProcessMessage;
        // The shortened text fits the label, yet keeps the start and the end of the message.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->text()) <= label->width());
        QVERIFY(label->text().startsWith(QStringLiteral("Backing up")));
        QVERIFY(label->text().endsWith(QStringLiteral("Livestock.db")));
        // The full message stays readable as the tooltip while the text is shortened.
        QCOMPARE(label->toolTip(), path);
        // The arguments are current message, overall message, current maximum, current value and
        // overall value, as the Table 2 trace below shows.
        UpdateProgressBars(QStringLiteral("Done"), QString(), 3, 0, 0);
        QCOMPARE(label->text(), QStringLiteral("Done"));
        // A message that fits whole clears the tooltip, so none is left from an earlier long
        // message.
        QVERIFY(label->toolTip().isEmpty());
        CloseProgressBar();
    }

    void progressWindowWidensToShowAMessageWhole()
    {
        const QString message = QStringLiteral("Calculating Average Daily Gain for all 200000 animals...");
        // Current message and overall message, then the current maximum of 200000 and the overall
        // maximum of 3.
        ShowProgressBars(message, QStringLiteral("Upgrading"), 200000, 3);
        QLabel* label = frmProgressBar->lblCurrentProcessMessage;
        QCOMPARE(label->text(), message);
        QVERIFY(label->fontMetrics().horizontalAdvance(message) <= label->width());
        QVERIFY(label->width() >= 281);
        // The 21 extra pixels are the 11-pixel left margin plus 10 on the right.
        QCOMPARE(frmProgressBar->width(), label->width() + 21);
        for (QWidget* row : std::initializer_list<QWidget*>{frmProgressBar->pgbrCurrentProcessProgress,
                                                            frmProgressBar->lblEntireProcessMessage,
                                                            frmProgressBar->pgbrEntireProcessProgress})
            QCOMPARE(row->width(), label->width());
        // A shorter message later in the same run keeps the width: the window does not jump.
        const int width = frmProgressBar->width();
        // Done fits easily, but the window keeps its width for the rest of the run.
        UpdateProgressBars(QStringLiteral("Done"), QString(), 3, 0, 0);
        QCOMPARE(frmProgressBar->width(), width);
        CloseProgressBar();
    }

    void progressWindowIsReusedAndFollowsTheOperations()
    {
        ShowProgressBars(QStringLiteral("Table 1"), QStringLiteral("Upgrading"), 10, 3);
        TfrmProgressBar* first = frmProgressBar;
        // Two bars need the taller 142 layout, less the frame, so the overall bar is shown too.
        QCOMPARE(first->height(), 142 - TfrmProgressBar::FrameHeight);
        QVERIFY(first->height() > first->pgbrEntireProcessProgress->geometry().bottom());
        QVERIFY(first->pgbrEntireProcessProgress->isVisible());
        // Each step adds 1 to the current bar: two steps give value 2.
        StepProgressBar();
        StepProgressBar();
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 2);
        // A new operation resets the current bar to 0 of 20 and sets the overall bar to 1.
        UpdateProgressBars(QStringLiteral("Table 2"), QStringLiteral("Upgrading."), 20, 0, 1);
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 0);
        QCOMPARE(first->pgbrCurrentProcessProgress->maximum(), 20);
        QCOMPARE(first->pgbrEntireProcessProgress->value(), 1);
        QCOMPARE(first->lblCurrentProcessMessage->text(), QStringLiteral("Table 2"));
        QCOMPARE(first->lblEntireProcessMessage->text(), QStringLiteral("Upgrading."));

        // A second Show while a window is open reuses it and resets the current value.
        ShowProgressBar(QStringLiteral("again"), 5);
        QCOMPARE(frmProgressBar, first);
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 0);

        // The QPointer becomes null when the window is destroyed, so this checks the deletion, not
        // only the global.
        QPointer<TfrmProgressBar> guard(first);
        CloseProgressBar();
        QVERIFY(!frmProgressBar);
        // The window is gone without a flush, so CloseProgressBar deletes it at once.
        QVERIFY(guard.isNull());
        // Stepping with no window open does nothing and creates none.
        StepProgressBar(); // nothing without a window
        ShowProgressBar(QStringLiteral("fresh"), 5);
        QVERIFY(frmProgressBar);
        // Two windows since init: the first one and the one just made after the close.
        QCOMPARE(progressState().windowsCreated, 2);
    }

    void aCancellableWindowIsModalAndItsCancelIsHeard()
    {
        ShowProgressBar(QStringLiteral("plain"), 5);
        QVERIFY(!frmProgressBar->btnCancel->isVisible());
        // A window without Cancel never reports a cancel.
        QVERIFY(!ProgressCancelled()); // no Cancel to press
        // A maximum of 0 for work whose length is unknown, such as a query.
        ShowCancellableProgressBar(QStringLiteral("Running the report's query..."), 0);
        QVERIFY(frmProgressBar->btnCancel->isVisible());
        QCOMPARE(frmProgressBar->windowModality(), Qt::ApplicationModal);
        QVERIFY(frmProgressBar->height() > frmProgressBar->btnCancel->geometry().bottom());
        QVERIFY(!ProgressCancelled());
        // The click arrives while the work looks at the window.
        QTimer::singleShot(0, frmProgressBar->btnCancel, &QPushButton::click);
        // The click is queued on a timer, so it can only have landed if ProgressCancelled
        // processes pending events before answering.
        QVERIFY(ProgressCancelled());
        CloseProgressBar();
        // The next plain window has no Cancel and is not modal.
        ShowProgressBar(QStringLiteral("plain"), 5);
        QVERIFY(!frmProgressBar->btnCancel->isVisible());
        // Modality and the cancelled state are reset by the next plain Show, not carried over.
        QCOMPARE(frmProgressBar->windowModality(), Qt::NonModal);
        QVERIFY(!ProgressCancelled());
        CloseProgressBar();
    }

    // Work started from a second window of the program (the report designer's preview): when
    // the progress window closes, that window has the focus again, not another of the program.
    void theWindowTheWorkBeganFromHasTheFocusAfterIt()
    {
        QWidget main, second;
        main.show();
        second.show();
        second.activateWindow();
        // Activation is asynchronous, so the test waits for the window system to confirm it.
        QVERIFY(QTest::qWaitForWindowActive(&second));
        for (bool cancellable : {true, false}) {
            if (cancellable)
                ShowCancellableProgressBar(QStringLiteral("Running the report's query..."), 0);
            else
                ShowProgressBar(QStringLiteral("Optimizing tables..."), 7);
            frmProgressBar->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(frmProgressBar));
            CloseProgressBar();
            // Focus returns asynchronously after the close, so the compare is retried until it
            // holds or times out.
            QTRY_COMPARE(QApplication::activeWindow(), &second);
        }
    }

    void closingTheWindowItselfEndsTheProgress()
    {
        ShowProgressBar(QStringLiteral("x"), 5);
        // The Hide button closes the window the same way the user would.
        frmProgressBar->sbHide->click();
        flushDeletes();
        // The window removes itself through a deferred delete; once that has run, the global reads
        // null.
        QVERIFY(!frmProgressBar);
        // The progress run counts as ended, so later steps do nothing and the next Show builds a
        // new window.
        QVERIFY(!progressState().open);
        StepProgressBar();
        ShowProgressBar(QStringLiteral("y"), 5);
        QVERIFY(frmProgressBar);
    }

    void everyCommandRoleHasAnIcon()
    {
        using R = CommandRole;
        // Each of the five roles must have a row whose role field matches the role it was looked
        // up by.
        for (R role : {R::Exit, R::Reports, R::Views, R::Calculator, R::About}) {
            const CommandIconRow& row = commandIconRow(role);
            QCOMPARE(row.role, role);
            // The bundled picture is there whatever the desktop's theme holds.
            QVERIFY2(!QIcon(QString::fromLatin1(row.fallback)).pixmap(16, 16).isNull(), row.fallback);
            // The icon actually returned, from the theme or the fallback, yields a 16-pixel image.
            QVERIFY(!commandIcon(role).pixmap(16, 16).isNull());
        }
        QCOMPARE(QString::fromLatin1(commandIconRow(R::Calculator).themeName),
                 QStringLiteral("accessories-calculator"));
        const QIcon program = programIcon();
        // The program icon carries both the smallest and the largest size, so no size is scaled up
        // from a small one.
        QVERIFY(program.availableSizes().contains(QSize(16, 16)));
        QVERIFY(program.availableSizes().contains(QSize(256, 256)));
    }

    void ownViewerShowsTheFileReadOnly()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("Readme.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // CRLF line ends, which the viewer is expected to show as plain line breaks.
        file.write("Backup and Restore are under Tools.\r\nTwo lines.\r\n");
        file.close();
        // Returns true once the window is shown.
        QVERIFY(showTextFileWindow(path));
        QWidget* window = nullptr;
        // The window is found by its object name among the top-level widgets; no pointer to it is
        // returned.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QStringLiteral("TextFileWindow") && w->isVisible())
                window = w;
        QVERIFY(window);
        QCOMPARE(window->windowTitle(), QStringLiteral("Readme.txt"));
        auto* text = window->findChild<QPlainTextEdit*>(QStringLiteral("txtFileText"));
        QVERIFY(text && text->isReadOnly());
        QVERIFY(text->toPlainText().startsWith(QStringLiteral("Backup and Restore are under Tools.\nTwo lines.")));
        window->close();
        flushDeletes();
        // A file that cannot be read opens no window and returns false.
        QVERIFY(!showTextFileWindow(dir.filePath(QStringLiteral("missing.txt"))));
    }

    void secondStartRaisesTheFirstAndEnds()
    {
        // The process id makes the name unique, so parallel test runs do not find each other.
        const QString title = QStringLiteral("PastorinTest%1").arg(QCoreApplication::applicationPid());
        // Nobody is listening yet, so this process becomes the first instance and holds the name.
        QVERIFY(!CheckAppAlreadyRunning(title));

        QWidget window;
        window.show();
        window.setWindowState(Qt::WindowMinimized);
        // The window the first instance restores when a second start asks.
        setSingleInstanceWindow(&window);

        // The second start finds the first one listening; the first hears it in its event
        // loop, which on a loaded machine may take a while: wait for the window, not a time.
        QVERIFY(CheckAppAlreadyRunning(title));
        // The request is heard in this process's event loop, so the loop is polled until the
        // window leaves the minimized state.
        QTRY_VERIFY_WITH_TIMEOUT(!(window.windowState() & Qt::WindowMinimized), kRequestTimeoutMs);

        // A maximized window comes back maximized. The window system reports the restore
        // above a little later; that report must not land on the state set here, so the
        // state is set again until it has survived the pending reports.
        const Qt::WindowStates maximizedAndMinimized = Qt::WindowMaximized | Qt::WindowMinimized;
        QTRY_VERIFY_WITH_TIMEOUT(
            [&] {
                // Sets the state again whenever a late report from the window system has
                // overwritten it. It succeeds only once the state survives a full processing of
                // events.
                if (window.windowState() != maximizedAndMinimized)
                    window.setWindowState(maximizedAndMinimized);
                QCoreApplication::processEvents();
                return window.windowState() == maximizedAndMinimized;
            }(),
            kRequestTimeoutMs);
        // A second start again, now against a window that is both maximized and minimized.
        QVERIFY(CheckAppAlreadyRunning(title));
        QTRY_VERIFY_WITH_TIMEOUT(!(window.windowState() & Qt::WindowMinimized), kRequestTimeoutMs);
        // Restoring drops only the minimized flag, so the window returns maximized.
        QCOMPARE(window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized), Qt::WindowMaximized);

        // Once the first instance has ended, a start is a first one again.
        releaseSingleInstance();
        // With the name released, this call finds no listener and becomes the first instance
        // again.
        QVERIFY(!CheckAppAlreadyRunning(title));
        // Releases the name this process took in the call just above.
        releaseSingleInstance();
        setSingleInstanceWindow(nullptr);
    }

    void questionsDefaultToYesAndAnswerNo()
    {
        // Answers the box that askYesNo opens next, checking its title, text, default button and
        // the absence of a check box.
        onNextBox([](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
            QCOMPARE(box->text(), QStringLiteral("Delete the record?\nIt cannot be undone."));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            QVERIFY(!box->checkBox());
            box->button(QMessageBox::No)->click();
        });
        // The CRLF in the question is shown as a single line break.
        QVERIFY(!messages().askYesNo(QStringLiteral("Delete the record?\r\nIt cannot be undone.")));
        onNextBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(messages().askYesNo(QStringLiteral("Go on?")));
        // Questions whose Yes destroys something default to No.
        onNextBox([](QMessageBox* box) {
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::No));
            box->button(QMessageBox::Yes)->click();
        });
        // The default is No, but a click on Yes still returns true.
        QVERIFY(messages().askYesNoDefaultNo(QStringLiteral("Overwrite?")));
    }

    void errorBoxesCarryTheStandardTitle()
    {
        onNextBox([](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            box->button(QMessageBox::Ok)->click();
        });
        // The box runs until the timer clicks Ok; it returns nothing to check.
        messages().showError(QStringLiteral("Error: cannot log the latest error."));
    }

    void theCheckBoxAnswerIsReturned()
    {
        onNextBox([](QMessageBox* box) {
            QVERIFY(box->checkBox());
            QCOMPARE(box->checkBox()->text(), QStringLiteral("Do not show this message again."));
            QVERIFY(!box->checkBox()->isChecked());
            box->checkBox()->setChecked(true);
            box->button(QMessageBox::Ok)->click();
        });
        bool ticked = false;
        // ticked is written through the reference with the check box's final state; the call
        // returns the button pressed.
        QCOMPARE(messages().showWithCheckBox(MessageKind::Information, QStringLiteral("advice"),
                                             QStringLiteral("Information"), ticked),
                 MessageResult::Ok);
        QVERIFY(ticked);
    }

    void storedFontsAndColoursOnScreen()
    {
        // A stored colour keeps red in the low byte, so 0x563412 is red 0x12, green 0x34 and blue
        // 0x56.
        QCOMPARE(toQColor(clNavy), QColor(0, 0, 0x80));
        QCOMPARE(toQColor(0x563412), QColor(0x12, 0x34, 0x56));
        QCOMPARE(fromQColor(QColor(0x12, 0x34, 0x56)), TColor(0x563412));
        // This stored value is not taken as RGB bytes: it maps to the current palette's button
        // colour.
        QCOMPARE(toQColor(TColor(0x8000000F)), QApplication::palette().color(QPalette::Button));
        // The style flags pass into the QFont and come back unchanged through fontStyles.
        const QFont font = toQFont(QStringLiteral("Arial"), 8, fsBold | fsUnderline);
        QCOMPARE(font.pointSize(), 8);
        QCOMPARE(fontStyles(font), fsBold | fsUnderline);
    }

    void waitCursorIsTheOverrideCursor()
    {
        {
            // The override cursor is set while this object lives and removed when it goes out of
            // scope.
            WaitCursor wait;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

// Creates the QApplication that widgets need and runs every slot of WidgetSeams.
QTEST_MAIN(WidgetSeams)
#include "tst_widgets.moc"
