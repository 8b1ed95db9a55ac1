#pragma once
// The ini helpers that open one file for one call.

#include <QString>

// Throws Platform::Error when the file exists but cannot be read.
QString IniReadString(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue);
bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool defaultValue);
// Write the value and the file at once; false on any failure.
bool IniWriteString(const QString& fileName, const QString& section, const QString& key, const QString& value);
bool IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value);
