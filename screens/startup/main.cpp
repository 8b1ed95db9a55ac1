#include "pStartup.h"

#include "widgets/DesktopSeams.h"
#include "widgets/SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pastorin"));
    QApplication::setApplicationVersion(QStringLiteral(PASTORIN_VERSION));
    // A second start brings the first instance to the front and ends.
    if (Platform::checkAppAlreadyRunning(QStringLiteral("Pastorin")))
        return 0;
    // Message boxes, the progress window, the hourglass and the text viewer.
    Platform::installDesktopSeams();
    return RunPastorin();
}
