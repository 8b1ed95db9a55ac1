#include "widgets/DesktopSeams.h"

#include <QApplication>
#include <QMainWindow>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pastorin"));
    QApplication::setApplicationVersion(QStringLiteral(PASTORIN_VERSION));
    // Message boxes, the progress window, the hourglass and the text viewer.
    Platform::installDesktopSeams();
    QMainWindow window;
    window.setWindowTitle(QStringLiteral("Pastorin"));
    window.showMaximized();
    return app.exec();
}
