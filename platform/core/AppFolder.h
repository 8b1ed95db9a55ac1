#pragma once

#include <QString>

namespace Platform {

// Folder of the running program, native separators, no trailing separator.
// Every file the program keeps beside itself is found from here.
QString applicationFolder();

// Full path of the running program file. Under a test folder it is the
// program's file name inside that folder.
QString applicationFilePath();

// Lays the program folder out somewhere else (a test's temporary folder).
// An empty text returns to the real folder of the program.
void setApplicationFolderForTesting(const QString& folder);

// The platform's folder separator as text ("/" or "\").
QString pathSeparator();

} // namespace Platform
