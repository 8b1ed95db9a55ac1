/*
 * Wraps IniFile for one-off reads and writes. Each call loads the whole file and reads or changes
 * one value; a write saves the file at once. Reads throw Platform::Error on an unreadable file.
 * Writes report an unreadable file as false instead of saving one that would lack its unread
 * content.
 */
#include "platform/core/IniHelpers.h"

#include "platform/core/Exception.h"
#include "platform/core/IniFile.h"

using Platform::Error;

namespace {

const Platform::IniFile& readable(const Platform::IniFile& ini)
{
    // A missing file counts as loaded and empty, so a read from it gives the default.
    if (!ini.loaded())
        throw Error(QStringLiteral("Cannot read the file ") + ini.fileName());
    return ini;
}

} // namespace

QString IniReadString(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue)
{
    const Platform::IniFile ini(fileName);
    return readable(ini).readString(section, key, defaultValue);
}

bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool defaultValue)
{
    const Platform::IniFile ini(fileName);
    return readable(ini).readBool(section, key, defaultValue);
}

bool IniWriteString(const QString& fileName, const QString& section, const QString& key, const QString& value)
{
    Platform::IniFile ini(fileName);
    if (!ini.loaded())
        return false;
    ini.writeString(section, key, value);
    // Every other section, key and kept line is written back as it was read, apart from the file's
    // line-ending style.
    return ini.save();
}

bool IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value)
{
    return IniWriteString(fileName, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}
