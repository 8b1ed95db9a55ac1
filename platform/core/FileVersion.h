#pragma once
// The version of the running program file, as the About box and the database stamp show it.

#include <QString>

// The version of the running program file with one ending ".0" cut ("1.0.0.0" ->
// "1.0.0"); empty text for any other file (no other file carries our version).
QString GetFileVersion(const QString& fileName);
// "2.1.4.0" -> "2.1.4", anything else unchanged.
QString CutVersionZero(const QString& version);
