#include "database/pCommon.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/Cursor.h"
#include "platform/core/ErrorLog.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/core/Version.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

using Platform::Error;

// ---- error reporting ------------------------------------------------------------

QString ErrorLogTimeStamp(const QDateTime& moment)
{
    return Platform::errorLogTimeStamp(moment);
}

QString GetErrorLogFileName()
{
    return Platform::errorLogFileName();
}

void ShowError(const QString& message, const QString& source, bool showBox)
{
    Platform::reportError(message, showBox, source);
}

void ShowError(const QString& message, const QString& source, const Platform::Outcome& cause, bool showBox)
{
    if (!cause.told())
        Platform::reportCaughtError(message, showBox, source, cause.reason());
}

// ---- log file ---------------------------------------------------------------------

void TLogFile::WriteLog(int mode)
{
    if (FileName.isEmpty() || Lines.isEmpty())
        return;
    QFile file(FileName);
    const QIODevice::OpenMode openMode =
        mode == 1 ? QIODevice::WriteOnly | QIODevice::Append : QIODevice::WriteOnly | QIODevice::Truncate;
    if (!file.open(openMode))
        throw Error(QStringLiteral("Cannot open the file ") + FileName + QStringLiteral(": ") + file.errorString());
    QByteArray bytes;
    for (const QString& line : Lines)
        bytes += line.toUtf8() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("Cannot write the file ") + FileName + QStringLiteral(": ") + file.errorString());
}

// ---- ini helpers ------------------------------------------------------------------

namespace {

const Platform::IniFile& readable(const Platform::IniFile& ini)
{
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
    return ini.save();
}

bool IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value)
{
    return IniWriteString(fileName, section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

// ---- text, date and number helpers -------------------------------------------------

QString PadLeft(const QString& text, QChar pad, int width)
{
    return text.size() >= width ? text : QString(width - text.size(), pad) + text;
}

QString PadRight(const QString& text, QChar pad, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), pad);
}

QString IncrementID(const QString& text, int width)
{
    const QString digits = text.trimmed();
    bool allDigits = !digits.isEmpty();
    for (QChar c : digits)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    bool ok = false;
    const qint64 value = allDigits ? digits.toLongLong(&ok) : 0;
    if (!ok || value == std::numeric_limits<qint64>::max())
        throw Error(QStringLiteral("Cannot increment the ID \"") + text + QStringLiteral("\": it is not a number."));
    return PadLeft(QString::number(value + 1), u'0', width);
}

double RoundToDecimals(double value, int decimals)
{
    if (!std::isfinite(value) || decimals < 0 || decimals > 255)
        throw Error(QStringLiteral("Cannot convert floating point value."));
    if (value == 0)
        return 0;

    // The shortest decimal text that reads back as the value is what the user sees
    // (1.115, not 1.11499999999999999); round that text, not the binary value.
    char buffer[400];
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::fixed);
    if (written.ec != std::errc())
        throw Error(QStringLiteral("Cannot convert floating point value."));
    std::string text(buffer, written.ptr);
    const std::size_t point = text.find('.');
    if (point == std::string::npos || text.size() - point - 1 <= std::size_t(decimals))
        return value;

    const bool roundUp = text[point + 1 + std::size_t(decimals)] >= '5';
    std::string kept = text.substr(0, point) + text.substr(point + 1, std::size_t(decimals));
    if (roundUp) {
        std::size_t i = kept.size();
        while (i > 0) {
            --i;
            if (kept[i] == '9') {
                kept[i] = '0';
            } else {
                ++kept[i];
                break;
            }
            if (i == 0)
                kept.insert(kept.begin(), '1');
        }
    }
    const std::size_t wholeDigits = kept.size() - std::size_t(decimals);
    std::string rounded = kept.substr(0, wholeDigits);
    if (decimals > 0)
        rounded += '.' + kept.substr(wholeDigits);
    double result = 0;
    const auto read = std::from_chars(rounded.data(), rounded.data() + rounded.size(), result);
    if (read.ec != std::errc())
        throw Error(QStringLiteral("Cannot convert floating point value."));
    return value < 0 ? -result : result;
}

QString DateToText(const QDate& date)
{
    if (!date.isValid())
        return QString();
    return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year(), 4, 10, QLatin1Char('0'));
}

int GetCurrentYear()
{
    return Platform::currentDate().year();
}

double DateDifference(const QDateTime& first, const QDateTime& second)
{
    // Calendar days and clock time, as the stored values mean them (no time zones).
    const qint64 days = first.date().daysTo(second.date());
    const double msecs = double(second.time().msecsSinceStartOfDay()) - double(first.time().msecsSinceStartOfDay());
    return double(days) + msecs / 86400000.0;
}

double DateDifference(const QDate& first, const QDate& second)
{
    return double(first.daysTo(second));
}

int StrToIntDefault(const QString& text, int defaultValue)
{
    int value = 0;
    return Platform::IniFile::parseInteger(text, value) ? value : defaultValue;
}

bool TextsEqual(const QString& a, const QString& b)
{
    return a.toUpper() == b.toUpper();
}

bool TextsMatch(const QString& a, const QString& b, bool caseSensitive)
{
    return caseSensitive ? a == b : TextsEqual(a, b);
}

QString RemoveBlanks(const QString& text)
{
    QString result = text;
    result.remove(u' ');
    return result;
}

QString FilterNameCharacters(const QString& text)
{
    QString result;
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (u == u' ' || u == u'_' || (u >= u'0' && u <= u'9') || (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z'))
            result += c;
    }
    return result;
}

void AddLine(QString& message, const QString& line)
{
    if (message.isEmpty())
        message = line;
    else
        message += QStringLiteral("\r\n") + line;
}

// ---- program folders, version, time stamp ---------------------------------------------

namespace {

QString subFolder(const QString& name)
{
    return GetApplicationFolder() + Platform::pathSeparator() + name;
}

QString createdSubFolder(const QString& name)
{
    const QString folder = subFolder(name);
    if (!QFileInfo(folder).isDir())
        QDir().mkdir(folder);
    return folder;
}

} // namespace

QString GetApplicationFolder()
{
    return Platform::applicationFolder();
}

QString AddBackslash(const QString& folder)
{
    if (folder.isEmpty() || folder.endsWith(u'/') || folder.endsWith(Platform::pathSeparator()))
        return folder;
    return folder + Platform::pathSeparator();
}

QString GetSettingsFolder()
{
    return createdSubFolder(QStringLiteral("Settings"));
}

QString GetExportFolder()
{
    return createdSubFolder(QStringLiteral("Export"));
}

QString GetBackupFolder()
{
    return createdSubFolder(QStringLiteral("Backup")) + Platform::pathSeparator();
}

QString GetTempFolder()
{
    return createdSubFolder(QStringLiteral("Temp")) + Platform::pathSeparator();
}

QString GetTempListsFolder()
{
    return createdSubFolder(QStringLiteral("TempLists")) + Platform::pathSeparator();
}

QString GetTblDefFolder()
{
    const QString folder = subFolder(QStringLiteral("TblDef"));
    return QFileInfo(folder).isDir() ? folder + Platform::pathSeparator() : QString();
}

QString CutVersionZero(const QString& version)
{
    return version.endsWith(QStringLiteral(".0")) ? version.left(version.size() - 2) : version;
}

QString GetFileVersion(const QString& fileName)
{
    if (fileName.isEmpty())
        return QString();
    const QFileInfo asked(fileName);
    const QFileInfo program(Platform::applicationFilePath());
    const bool isProgram =
        asked.absoluteFilePath() == program.absoluteFilePath()
        || (!asked.canonicalFilePath().isEmpty() && asked.canonicalFilePath() == program.canonicalFilePath());
    return isProgram ? CutVersionZero(Platform::programVersion()) : QString();
}

QString TimeStampText(const QDateTime& moment)
{
    return moment.toString(QStringLiteral("yy_MM_dd_HHmmss"));
}

QString GetTimeStamp()
{
    return TimeStampText(QDateTime::currentDateTime());
}

bool SaveTextLines(const QString& fileName, const QStringList& lines)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    QByteArray data;
    for (const QString& line : lines) {
        data += line.toUtf8();
        data += "\r\n";
    }
    return file.write(data) == data.size() && file.commit();
}
