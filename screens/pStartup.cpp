#include "pStartup.h"

#include "fVRKMain.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QToolTip>
#include <QWidget>

#include <memory>

#ifdef Q_OS_UNIX
#include <QSocketNotifier>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace {

constexpr char ActivateRequest[] = "activate\n";

QLocalServer* g_server = nullptr;
QPointer<QWidget> g_window;

// The local socket of the title. The desktop's sockets are shared by every user of the
// machine, so the user's name is part of it: each user runs one instance of their own.
QString serverName(const QString& title)
{
    QString user = qEnvironmentVariable("USER", qEnvironmentVariable("USERNAME"));
    user.remove(QRegularExpression(QStringLiteral("[^A-Za-z0-9_.-]")));
    return user.isEmpty() ? title : title + QLatin1Char('-') + user;
}

void bringForward()
{
    QWidget* window = g_window;
    if (!window)
        return;
    if (window->isMinimized())
        window->showNormal();
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget(); modal && modal != window && modal->isVisible()
        && modal->isEnabled()) {
        modal->raise();
        modal->activateWindow();
    }
}

bool askFirstInstance(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(name);
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(ActivateRequest);
    socket.waitForBytesWritten(1000);
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(1000);
    return true;
}

class HintStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override
    {
        if (hint == SH_ToolTip_WakeUpDelay)
            return HintShowDelay;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// Shows the hints itself so that they stay up for the whole pause.
class HintFilter : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::ToolTip)
            return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget || widget->toolTip().isEmpty())
            return false;
        auto* help = static_cast<QHelpEvent*>(event);
        QToolTip::showText(help->globalPos(), widget->toolTip(), widget, {}, HintHidePause);
        return true;
    }
};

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

bool CheckAppAlreadyRunning(const QString& title)
{
    const QString name = serverName(title);
    if (askFirstInstance(name))
        return true;
    // Nobody answers: a socket left by an instance that died is removed first.
    ReleaseSingleInstance();
    QLocalServer::removeServer(name);
    auto* server = new QLocalServer(qApp);
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(name)) {
        // Another instance may have started in between.
        delete server;
        if (askFirstInstance(name))
            return true;
        qWarning("CheckAppAlreadyRunning: cannot listen for later starts");
        return false;
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                if (socket->readAll().contains("activate"))
                    bringForward();
            });
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            if (socket->bytesAvailable() > 0 && socket->readAll().contains("activate"))
                bringForward();
        }
    });
    g_server = server;
    return false;
}

void SetSingleInstanceWindow(QWidget* window)
{
    g_window = window;
}

void ReleaseSingleInstance()
{
    if (g_server) {
        g_server->close();
        delete g_server;
        g_server = nullptr;
    }
}

void SetHintTimes()
{
    static bool done = false;
    if (done || !qApp)
        return;
    done = true;
    QApplication::setStyle(new HintStyle);
    qApp->installEventFilter(new HintFilter(qApp));
}

int RunPastorin()
{
    int code = 0;
    {
        auto window = std::make_unique<TfrmVRKMain>();
        if (window->EngineFailed())
            code = 1;
        else {
            SetSingleInstanceWindow(window.get());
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
    ReleaseSingleInstance();
    return code;
}
