#pragma once

#include "platform/core/Cursor.h"
#include "platform/core/TextFileViewer.h"

namespace Platform {

// The hourglass as the application's override cursor.
class OverrideCursorHandler : public CursorHandler {
public:
    void setBusy(bool busy) override;
};

// Text files in the desktop's own viewer, or read-only in a window of ours where the
// desktop has none.
class DesktopTextFileViewer : public TextFileViewer {
public:
    bool open(const QString& path) override;
};

// Installs the message boxes, the progress window, the hourglass and the text viewer
// for the rest of the run. Call once after the QApplication exists.
void installDesktopSeams();

} // namespace Platform
