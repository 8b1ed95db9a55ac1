/*
 * Tests the About form held in the global frmAbout, as opened by ShowAboutForm and
 * ShowSplashScreen. part finds child widgets by object name. The tests rely on the form clearing
 * frmAbout when it is destroyed; cleanup deletes any open form after each test and checks this.
 * The splash test shows one form switching between its splash and About layouts.
 */
#include "screens/about/fAbout.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest>

class AboutBox : public QObject {
    Q_OBJECT

private:
    template <typename T>
    static T* part(const char* name)
    {
        // Returns null when no form is open, instead of dereferencing a null frmAbout.
        return frmAbout ? frmAbout->findChild<T*>(QString::fromLatin1(name)) : nullptr;
    }

private slots:
    void cleanup()
    {
        // Deleting null is harmless when a test already freed the form. The check then requires
        // that destruction set frmAbout back to null.
        delete frmAbout;
        QVERIFY(!frmAbout);
    }

    void aboutBoxShowsNameVersionAndMakerOnly()
    {
        ShowAboutForm();
        QVERIFY(frmAbout);
        QCOMPARE(part<QLabel>("lblProductName")->text(), QStringLiteral("Pastorin"));
        QVERIFY(part<QLabel>("lblVersion")->text().startsWith(QStringLiteral("Version: ")));
        QCOMPARE(part<QLabel>("lblCompanyName")->text(), QStringLiteral("Tolvane Development"));
        QVERIFY(part<QPushButton>("BitBtn_OK")->isVisibleTo(frmAbout));
        QCOMPARE(part<QPushButton>("BitBtn_OK")->toolTip(), QStringLiteral("Close the About dialog box"));
        QVERIFY(frmAbout->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!frmAbout->isModal());
        // No contact block: no links, addresses or telephone numbers.
        for (QLabel* label : frmAbout->findChildren<QLabel*>()) {
            QVERIFY2(!label->text().contains(u'@') && !label->text().contains(QLatin1String("http"))
                         && !label->text().contains(QLatin1String("Phone")),
                     qPrintable(label->text()));
        }
        QVERIFY(!part<QLabel>("ProgramIcon")->pixmap().isNull());
    }

    void reopeningReusesTheOpenBoxAndOkFreesIt()
    {
        ShowAboutForm();
        TfrmAbout* first = frmAbout;
        // A second call must reuse the open form rather than create another.
        ShowAboutForm();
        QCOMPARE(frmAbout, first);
        part<QPushButton>("BitBtn_OK")->click();
        // OK defers the deletion; sending the queued DeferredDelete events runs it, so frmAbout
        // becomes null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!frmAbout);
    }

    void splashShowsOnlyTheInnerPanel()
    {
        ShowSplashScreen();
        QVERIFY(frmAbout);
        QVERIFY(!part<QPushButton>("BitBtn_OK")->isVisibleTo(frmAbout));
        QVERIFY(frmAbout->windowFlags() & Qt::FramelessWindowHint);
        auto* inner = part<QFrame>("pnlAboutInnerPanel");
        // The splash is sized to the inner panel plus a fixed margin on each axis.
        QCOMPARE(frmAbout->width(), inner->width() + 18);
        QCOMPARE(frmAbout->height(), inner->height() + 19);
        // The splash becomes the About box again with its button.
        ShowAboutForm();
        QVERIFY(part<QPushButton>("BitBtn_OK")->isVisibleTo(frmAbout));
        QVERIFY(!(frmAbout->windowFlags() & Qt::FramelessWindowHint));
    }
};

QTEST_MAIN(AboutBox)
#include "tst_About.moc"
