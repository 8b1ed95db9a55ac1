/*
 * Desktop versions of the program's seams. installDesktopSeams makes one static instance of each
 * and hands its address to the core setters, so each instance lasts until the program ends. The
 * cursor handler and the text viewer are defined here; the other seams have their own files.
 */
#include "platform/widgets/DesktopSeams.h"

#include "platform/widgets/FileDialogBox.h"
#include "platform/widgets/MessageBoxSink.h"
#include "platform/widgets/TextFileWindow.h"
#include "platform/widgets/fProgressBar.h"

#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrl>

namespace Platform {

void OverrideCursorHandler::setBusy(bool busy)
{
    if (busy) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    } else {
        // Clearing busy pops every override cursor, not only the last one, so nested setBusy(true)
        // calls all end with a single setBusy(false).
        while (QGuiApplication::overrideCursor())
            QGuiApplication::restoreOverrideCursor();
    }
}

bool DesktopTextFileViewer::open(const QString& path)
{
    // The program's own window is used both when the desktop check fails and when openUrl reports
    // failure.
    if (desktopHasTextViewer() && QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return true;
    return showTextFileWindow(path);
}

void installDesktopSeams()
{
    static MessageBoxSink messageBoxes;
    static ProgressWindowView progressWindow;
    static OverrideCursorHandler cursor;
    static DesktopTextFileViewer viewer;
    static FileDialogBox fileDialogBox;
    setMessageSink(&messageBoxes);
    setProgressView(&progressWindow);
    setCursorHandler(&cursor);
    setTextFileViewer(&viewer);
    setFileDialogSink(&fileDialogBox);
}

} // namespace Platform
