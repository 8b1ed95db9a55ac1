#pragma once
// Small text helpers: padding, comparing, cleaning and joining texts.

#include <QChar>
#include <QString>

// Pad characters in front (PadLeft) or behind (PadRight) up to width; never cuts.
QString PadLeft(const QString& text, QChar pad, int width);
QString PadRight(const QString& text, QChar pad, int width);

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
