/*
 * Builds the About box's version line and its failure message.
 */
#include "screens/about/pAbout.h"

QString AboutVersionText(const QString& fileVersion)
{
    return QStringLiteral("Version: ") + fileVersion;
}

QString AboutOpenFailedMessage()
{
    return QStringLiteral("Error: cannot open the About form.");
}
