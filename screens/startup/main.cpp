#include "screens/startup/pStartup.h"

#include "platform/core/Messages.h"
#include "platform/widgets/DesktopSeams.h"
#include "platform/widgets/SingleInstance.h"

#include <QApplication>

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Pastorin"));
    QApplication::setApplicationVersion(QStringLiteral(PASTORIN_VERSION));
    // The "Do not show this message again." answers live under the program's own key,
    // "Software\Tolvane Development\VRK\Options" in the registry.
    Platform::setRememberedAnswersKey(QStringLiteral("Tolvane Development"), QStringLiteral("VRK"));
    // A second start brings the first instance to the front and ends.
    if (Platform::CheckAppAlreadyRunning(QStringLiteral("Pastorin")))
        return 0;
    // Message boxes, the progress window, the hourglass and the text viewer.
    Platform::installDesktopSeams();
    return RunPastorin();
}
