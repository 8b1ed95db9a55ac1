#pragma once
// The program's own folders below the program folder. Folders use the platform's
// separator; the getters that end in a separator say so.

#include <QString>

// The program folder, no trailing separator.
QString GetApplicationFolder();
// The text with a separator appended unless it ends in one; empty stays empty.
QString AddBackslash(const QString& folder);
// Created when missing; a failure is left to whoever uses the folder.
QString GetSettingsFolder();
QString GetExportFolder();
// Created when missing; with a trailing separator.
QString GetTempFolder();
QString GetTempListsFolder();

// The named folder below the program folder, no trailing separator; created when missing
// and create is true (a failure is left to whoever uses the folder).
QString GetProgramSubFolder(const QString& name, bool create);
