#pragma once
// The one error reporter, the log file class, the ini helpers and the small text,
// date and number helpers shared by every part of the program; also the program's
// own folders, version and time stamp.

#include "platform/core/Exception.h"
#include "platform/core/Failure.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <algorithm>

// ---- error reporting ------------------------------------------------------------

// Appends the report to "ErrorLog.txt" in the program folder (a second line with the
// message of the exception being handled, when called inside a catch block), beeps,
// and when showBox is true resets the cursor, closes the progress window and shows
// the error box. The line is written before the box is shown, so a program killed
// while the box is open keeps it. The source names the reporter and ends the line in
// brackets, so support can tell where a report came from. Never throws.
void ShowError(const QString& message, const QString& source, bool showBox = true);
// The same for a failure handed back by the operation that met it (its text stands for the
// exception's); a told one is neither logged nor shown.
void ShowError(const QString& message, const QString& source, const Platform::Outcome& cause, bool showBox = true);

// The time stamp of an error log line: "Jul. 4, 2003, at 02:05 PM".
QString ErrorLogTimeStamp(const QDateTime& moment);

// Full path of "ErrorLog.txt".
QString GetErrorLogFileName();

// ---- log file ---------------------------------------------------------------------

// Lines written to a named file at once.
class TLogFile {
public:
    QString FileName;
    QStringList Lines;

    // Mode 0 replaces the file's content, mode 1 appends; a missing file is created.
    // Nothing happens without a file name or without lines. Throws Platform::Error
    // when the file cannot be written.
    void WriteLog(int mode);
};

// ---- ini helpers (one file opened for one call) --------------------------------------

// Throws Platform::Error when the file exists but cannot be read.
QString IniReadString(const QString& fileName, const QString& section, const QString& key, const QString& defaultValue);
bool IniReadBool(const QString& fileName, const QString& section, const QString& key, bool defaultValue);
// Write the value and the file at once; false on any failure.
bool IniWriteString(const QString& fileName, const QString& section, const QString& key, const QString& value);
bool IniWriteBool(const QString& fileName, const QString& section, const QString& key, bool value);

// ---- text, date and number helpers -------------------------------------------------

// Pad characters in front (PadLeft) or behind (PadRight) up to width; never cuts.
QString PadLeft(const QString& text, QChar pad, int width);
QString PadRight(const QString& text, QChar pad, int width);

// The counter text plus one, zero-filled to width ("00000000041", 11 -> "00000000042");
// the width never cuts. Throws Platform::Error when the text is not a whole number
// that fits 64 bits: an empty counter would restart keys that are already in use.
QString IncrementID(const QString& text, int width);

// The value rounded to the given decimals (0..255) half away from zero, on the
// decimal value a user sees (1.115 -> 1.12, -2.345 -> -2.35). Throws Platform::Error
// "Cannot convert floating point value." for a value that is not a number or
// infinite: a failure never becomes a stored figure.
double RoundToDecimals(double value, int decimals);

// Month/day/four-digit year without leading zeros ("7/4/2003"), the form of the SQL
// date texts.
QString DateToText(const QDate& date);
int GetCurrentYear();
// Second minus first in days, fractions of days kept.
double DateDifference(const QDateTime& first, const QDateTime& second);
double DateDifference(const QDate& first, const QDate& second);

// The default for empty text or text that is no integer.
int StrToIntDefault(const QString& text, int defaultValue);
// Equal after both are turned to upper case.
bool TextsEqual(const QString& a, const QString& b);
bool TextsMatch(const QString& a, const QString& b, bool caseSensitive);
// Without any blank (character 32).
QString RemoveBlanks(const QString& text);
// Keeps blanks, digits, letters A-Z and a-z and the underscore (names of backup files).
QString FilterNameCharacters(const QString& text);
// The line becomes the message when it is empty, else is added on a new line (CR LF).
void AddLine(QString& message, const QString& line);

// Writes lines (CR LF after each; embedded line breaks kept) to a file, replacing it
// atomically. Shared by every results log.
bool SaveTextLines(const QString& fileName, const QStringList& lines);

// Gives a control the input focus; false (and nothing else) when it cannot take it
// (hidden or disabled). Works with any widget type.
template <typename Control>
bool SetFocusSafely(Control* control)
{
    if (!control || !control->isVisible() || !control->isEnabled())
        return false;
    control->setFocus();
    return true;
}

// Gauge helpers for any bar with minimum()/maximum()/value() and their setters
// (QProgressBar, QSlider ...).
template <typename Gauge>
void SetProgressPosition(Gauge& gauge, int value)
{
    gauge.setValue(std::clamp(value, gauge.minimum(), std::max(gauge.minimum(), gauge.maximum())));
}

// The bounds move first, so a bar that ignores positions outside its range
// (QProgressBar does) still ends where it should.
template <typename Gauge>
void SetProgressMin(Gauge& gauge, int value)
{
    if (value > gauge.maximum())
        gauge.setMaximum(value);
    if (value > gauge.value())
        gauge.setValue(value);
    gauge.setMinimum(value);
}

template <typename Gauge>
void SetProgressMax(Gauge& gauge, int value)
{
    if (value < gauge.minimum())
        gauge.setMinimum(value);
    if (value < gauge.value())
        gauge.setValue(value);
    gauge.setMaximum(value);
}

// ---- program folders, version, time stamp ---------------------------------------------
// Folders use the platform's separator; the getters that end in a separator say so.

// The program folder, no trailing separator.
QString GetApplicationFolder();
// The text with a separator appended unless it ends in one; empty stays empty.
QString AddBackslash(const QString& folder);
// Created when missing; a failure is left to whoever uses the folder.
QString GetSettingsFolder();
QString GetExportFolder();
// Created when missing; with a trailing separator. The path is returned even when it
// cannot be created, so a file name added to it fails instead of landing elsewhere.
QString GetBackupFolder();
QString GetTempFolder();
QString GetTempListsFolder();
// With a trailing separator; empty text when the program has no TblDef folder.
QString GetTblDefFolder();

// The version of the running program file with one ending ".0" cut ("1.0.0.0" ->
// "1.0.0"); empty text for any other file (no other file carries our version).
QString GetFileVersion(const QString& fileName);
// "2.1.4.0" -> "2.1.4", anything else unchanged.
QString CutVersionZero(const QString& version);

// Now as 'yy_mm_dd_hhmmss'.
QString GetTimeStamp();
QString TimeStampText(const QDateTime& moment);
