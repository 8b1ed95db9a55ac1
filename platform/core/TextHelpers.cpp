/*
 * Stateless text helpers. Only AddLine changes its argument, appending to the message it is given.
 */
#include "platform/core/TextHelpers.h"

#include "platform/core/IniFile.h"

QString PadLeft(const QString& text, QChar pad, int width)
{
    // PadLeft("7", '0', 3) gives "007"; text already at or past the width comes back unchanged.
    return text.size() >= width ? text : QString(width - text.size(), pad) + text;
}

QString PadRight(const QString& text, QChar pad, int width)
{
    return text.size() >= width ? text : text + QString(width - text.size(), pad);
}

int StrToIntDefault(const QString& text, int defaultValue)
{
    int value = 0;
    // The ini reader's parseInteger does the parsing; when it reports failure, the default is
    // returned.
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
        // ASCII only: "Backup: 1.ä" becomes "Backup 1".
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
