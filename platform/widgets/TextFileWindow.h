#pragma once
#include <QString>

namespace Platform {

// Shows a text file read-only in a window of our own (for desktops without a viewer
// for text files). Not modal; the window frees itself when closed. False when the file
// cannot be read.
bool showTextFileWindow(const QString& path);

// True when the desktop names a program for plain text files (always on Windows and
// macOS; on other systems xdg-mime is asked once).
bool desktopHasTextViewer();

} // namespace Platform
