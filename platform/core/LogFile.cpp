/*
 * Writes lines of text as UTF-8, each followed by CR LF. TLogFile appends to its file or replaces
 * its content in place, and throws on failure. SaveTextLines replaces a file atomically through
 * QSaveFile and returns false on failure.
 */
#include "platform/core/LogFile.h"

#include "platform/core/Exception.h"

#include <QFile>
#include <QSaveFile>

using Platform::Error;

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
    // The flush makes buffered write errors show up here, before the file is closed.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw Error(QStringLiteral("Cannot write the file ") + FileName + QStringLiteral(": ") + file.errorString());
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
    // commit() runs only after a complete write. A QSaveFile that is never committed discards its
    // temporary file, so the target is untouched.
    return file.write(data) == data.size() && file.commit();
}
