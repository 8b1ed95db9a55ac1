/*
 * Works out the next text of a record-key counter, and finds the herd database's Backup and TblDef
 * folders below the program folder.
 */
#include "database/pCommon.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Exception.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/TextHelpers.h"

#include <QFileInfo>

#include <limits>

using Platform::Error;

QString IncrementID(const QString& text, int width)
{
    const QString digits = text.trimmed();
    // Empty text starts as not all digits, so toLongLong is never tried on it; a sign or an inner
    // blank also fails the digit test.
    bool allDigits = !digits.isEmpty();
    for (QChar c : digits)
        allDigits = allDigits && c >= u'0' && c <= u'9';
    bool ok = false;
    const qint64 value = allDigits ? digits.toLongLong(&ok) : 0;
    // Refusing the largest qint64 keeps value + 1 from overflowing.
    if (!ok || value == std::numeric_limits<qint64>::max())
        throw Error(QStringLiteral("Cannot increment the ID \"") + text + QStringLiteral("\": it is not a number."));
    return PadLeft(QString::number(value + 1), u'0', width);
}

QString GetBackupFolder()
{
    return GetProgramSubFolder(QStringLiteral("Backup"), true) + Platform::pathSeparator();
}

QString GetTblDefFolder()
{
    const QString folder = GetProgramSubFolder(QStringLiteral("TblDef"), false);
    // The TblDef folder is not created, unlike the Backup folder.
    return QFileInfo(folder).isDir() ? folder + Platform::pathSeparator() : QString();
}
