#include "pStartup.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QWidget>

TEST(SingleInstance, SecondStartRaisesTheFirstAndEnds)
{
    const QString title = QStringLiteral("PastorinTest%1").arg(QCoreApplication::applicationPid());
    EXPECT_FALSE(CheckAppAlreadyRunning(title));

    QWidget window;
    window.show();
    window.setWindowState(Qt::WindowMinimized);
    SetSingleInstanceWindow(&window);

    // The second start finds the first one listening.
    EXPECT_TRUE(CheckAppAlreadyRunning(title));
    QDeadlineTimer deadline(5000);
    while ((window.windowState() & Qt::WindowMinimized) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_FALSE(window.windowState() & Qt::WindowMinimized);

    // Once the first instance has ended, a start is a first one again.
    ReleaseSingleInstance();
    EXPECT_FALSE(CheckAppAlreadyRunning(title));
    ReleaseSingleInstance();
    SetSingleInstanceWindow(nullptr);
}
