#include "platform/widgets/SingleInstance.h"

#include <QApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QRegularExpression>
#include <QWidget>

namespace Platform {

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
    // Back to the state it had before it was minimized: a maximized window stays so.
    if (window->isMinimized())
        window->setWindowState(window->windowState() & ~Qt::WindowMinimized);
    window->show();
    window->raise();
    window->activateWindow();
    if (QWidget* modal = QApplication::activeModalWidget();
        modal && modal != window && modal->isVisible() && modal->isEnabled()) {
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

} // namespace

bool CheckAppAlreadyRunning(const QString& title)
{
    const QString name = serverName(title);
    if (askFirstInstance(name))
        return true;
    // Nobody answers: a socket left by an instance that died is removed first.
    releaseSingleInstance();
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

void setSingleInstanceWindow(QWidget* window)
{
    g_window = window;
}

void releaseSingleInstance()
{
    if (g_server) {
        g_server->close();
        delete g_server;
        g_server = nullptr;
    }
}

} // namespace Platform
