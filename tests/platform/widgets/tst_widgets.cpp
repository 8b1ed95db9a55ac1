#include "widgets/DesktopSeams.h"
#include "widgets/FontAndColor.h"
#include "widgets/MessageBoxSink.h"
#include "widgets/fProgressBar.h"

#include "core/Cursor.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

#include <functional>

using namespace Platform;

class WidgetSeams : public QObject {
    Q_OBJECT

private:
    // Acts on the next modal box as soon as it is shown.
    static void onNextBox(std::function<void(QMessageBox*)> act)
    {
        QTimer::singleShot(0, [act] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            QVERIFY(box);
            act(box);
        });
    }
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    void init()
    {
        resetProgressForTesting();
        installDesktopSeams();
    }
    void cleanup()
    {
        CloseProgressBar();
        setMessageSink(nullptr);
        setProgressView(nullptr);
        setCursorHandler(nullptr);
        setTextFileViewer(nullptr);
    }

    void progressWindowHasItsControls()
    {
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
        QCOMPARE(frmProgressBar->lblCurrentProcessMessage->geometry(), QRect(11, 6, 281, 15));
        QCOMPARE(frmProgressBar->pgbrEntireProcessProgress->geometry(), QRect(11, 80, 281, 16));
        QCOMPARE(frmProgressBar->lblCurrentProcessMessage->text(), QStringLiteral("Optimizing tables..."));
        QCOMPARE(frmProgressBar->pgbrCurrentProcessProgress->maximum(), 7);
        // One bar: the window is cut below the current bar and the entire row is hidden.
        QCOMPARE(frmProgressBar->height(), 98 - TfrmProgressBar::FrameHeight);
        QVERIFY(frmProgressBar->height() > frmProgressBar->pgbrCurrentProcessProgress->geometry().bottom());
        QVERIFY(!frmProgressBar->lblEntireProcessMessage->isVisible());
        QVERIFY(!frmProgressBar->pgbrEntireProcessProgress->isVisible());
    }

    void progressWindowIsReusedAndFollowsTheOperations()
    {
        ShowProgressBars(QStringLiteral("Table 1"), QStringLiteral("Upgrading"), 10, 3);
        TfrmProgressBar* first = frmProgressBar;
        QCOMPARE(first->height(), 142 - TfrmProgressBar::FrameHeight);
        QVERIFY(first->height() > first->pgbrEntireProcessProgress->geometry().bottom());
        QVERIFY(first->pgbrEntireProcessProgress->isVisible());
        StepProgressBar();
        StepProgressBar();
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 2);
        UpdateProgressBars(QStringLiteral("Table 2"), QStringLiteral("Upgrading."), 20, 0, 1);
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 0);
        QCOMPARE(first->pgbrCurrentProcessProgress->maximum(), 20);
        QCOMPARE(first->pgbrEntireProcessProgress->value(), 1);
        QCOMPARE(first->lblCurrentProcessMessage->text(), QStringLiteral("Table 2"));
        QCOMPARE(first->lblEntireProcessMessage->text(), QStringLiteral("Upgrading."));

        ShowProgressBar(QStringLiteral("again"), 5);
        QCOMPARE(frmProgressBar, first);
        QCOMPARE(first->pgbrCurrentProcessProgress->value(), 0);

        QPointer<TfrmProgressBar> guard(first);
        CloseProgressBar();
        QVERIFY(!frmProgressBar);
        QVERIFY(guard.isNull());
        StepProgressBar(); // nothing without a window
        ShowProgressBar(QStringLiteral("fresh"), 5);
        QVERIFY(frmProgressBar);
        QCOMPARE(progressState().windowsCreated, 2);
    }

    void closingTheWindowItselfEndsTheProgress()
    {
        ShowProgressBar(QStringLiteral("x"), 5);
        frmProgressBar->sbHide->click();
        flushDeletes();
        QVERIFY(!frmProgressBar);
        QVERIFY(!progressState().open);
        StepProgressBar();
        ShowProgressBar(QStringLiteral("y"), 5);
        QVERIFY(frmProgressBar);
    }

    void questionsDefaultToYesAndAnswerNo()
    {
        onNextBox([](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Confirm"));
            QCOMPARE(box->text(), QStringLiteral("Delete the record?\nIt cannot be undone."));
            QCOMPARE(box->defaultButton(), box->button(QMessageBox::Yes));
            QVERIFY(!box->checkBox());
            box->button(QMessageBox::No)->click();
        });
        QVERIFY(!messages().askYesNo(QStringLiteral("Delete the record?\r\nIt cannot be undone.")));
        onNextBox([](QMessageBox* box) { box->button(QMessageBox::Yes)->click(); });
        QVERIFY(messages().askYesNo(QStringLiteral("Go on?")));
    }

    void errorBoxesCarryTheStandardTitle()
    {
        onNextBox([](QMessageBox* box) {
            QCOMPARE(box->windowTitle(), QStringLiteral("Error"));
            QCOMPARE(box->icon(), QMessageBox::Critical);
            box->button(QMessageBox::Ok)->click();
        });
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
        QCOMPARE(messages().showWithCheckBox(MessageKind::Information, QStringLiteral("advice"),
                                             QStringLiteral("Information"), ticked),
                 MessageResult::Ok);
        QVERIFY(ticked);
    }

    void storedFontsAndColoursOnScreen()
    {
        QCOMPARE(toQColor(clNavy), QColor(0, 0, 0x80));
        QCOMPARE(toQColor(0x563412), QColor(0x12, 0x34, 0x56));
        QCOMPARE(fromQColor(QColor(0x12, 0x34, 0x56)), TColor(0x563412));
        QCOMPARE(toQColor(TColor(0x8000000F)), QApplication::palette().color(QPalette::Button));
        const QFont font = toQFont(QStringLiteral("Arial"), 8, fsBold | fsUnderline);
        QCOMPARE(font.pointSize(), 8);
        QCOMPARE(fontStyles(font), fsBold | fsUnderline);
    }

    void waitCursorIsTheOverrideCursor()
    {
        {
            WaitCursor wait;
            QVERIFY(QGuiApplication::overrideCursor());
            QCOMPARE(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        QVERIFY(!QGuiApplication::overrideCursor());
    }
};

QTEST_MAIN(WidgetSeams)
#include "tst_widgets.moc"
