#pragma once
// The herd database's own helpers: the counter text of its record keys and its folders
// (the backups of the herd database and the table definitions its upgrade reads).

#include <QString>

// The counter text plus one, zero-filled to width ("00000000041", 11 -> "00000000042");
// the width never cuts. Throws Platform::Error when the text is not a whole number
// that fits 64 bits: an empty counter would restart keys that are already in use.
QString IncrementID(const QString& text, int width);

// The folder of the herd database's backups, below the program folder. Created when
// missing; with a trailing separator. The path is returned even when it cannot be
// created, so a file name added to it fails instead of landing elsewhere.
QString GetBackupFolder();
// The folder of the herd database's table definitions, with a trailing separator; empty
// text when the program has no TblDef folder.
QString GetTblDefFolder();
