#include "screens/startup/pStartup.h"

#include "calculations/pPerformanceHooks.h"
#include "screens/main/fVRKMain.h"

#include "platform/widgets/SingleInstance.h"

#include <QApplication>
#include <QWidget>

#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

#ifdef Q_OS_UNIX
// The end of the desktop session (or a plain kill) closes the main window the way the
// user would, so pending edits are posted and the settings saved.
int g_signalPipe[2] = {-1, -1};

void onTerminate(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(g_signalPipe[0], &byte, 1);
}

void closeOnTerminate(QWidget* window)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, g_signalPipe) != 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, window);
    QObject::connect(notifier, &QSocketNotifier::activated, window, [window, notifier] {
        char byte = 0;
        [[maybe_unused]] const auto got = ::read(g_signalPipe[1], &byte, 1);
        notifier->setEnabled(false);
        window->close();
    });
    struct sigaction action {};
    action.sa_handler = onTerminate;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, nullptr);
    ::sigaction(SIGHUP, &action, nullptr);
}
#endif

} // namespace

int RunPastorin()
{
    int code = 0;
    // The record rules reach the herd calculations (maternal score, weight ratios, gains,
    // carcass figures, EPDs, head counts) through slots filled here, before any herd opens.
    BindPerformanceCalculations();
    {
        auto window = std::make_unique<TfrmVRKMain>();
        if (window->CannotStart())
            code = 1;
        else {
            Platform::setSingleInstanceWindow(window.get());
            // Closing the main window ends the program, whatever other window is open.
            QObject::connect(window.get(), &TfrmVRKMain::closed, qApp, &QCoreApplication::quit, Qt::QueuedConnection);
#ifdef Q_OS_UNIX
            closeOnTerminate(window.get());
#endif
            window->show();
            window->StartUp();
            code = QApplication::exec();
            // The windows and data modules go before the single instance is released.
            window->ShutDown();
        }
    }
    Platform::releaseSingleInstance();
    return code;
}
