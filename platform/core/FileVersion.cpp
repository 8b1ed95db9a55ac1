/*
 * Reports the program's own version, but only for the running program file. That file is
 * recognized by its absolute path or, when it exists, by its canonical path; every other file
 * gives empty text.
 */
#include "platform/core/FileVersion.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Version.h"

#include <QFileInfo>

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
