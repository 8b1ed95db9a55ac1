#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pastorin"));
    QApplication::setApplicationVersion(QStringLiteral(PASTORIN_VERSION));
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pastorin"));
    window.showMaximized();
    return app.exec();
}
