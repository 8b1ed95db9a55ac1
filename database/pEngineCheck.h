#pragma once
// The table engine is linked into the program, so instead of looking for engine files
// the start-up proves that the engine works: it reports its version and a scratch
// database can be created, written, read back and checked. The main window runs this
// before any data module exists and ends the program when it fails.
#include <QString>

struct TableEngineReport {
    bool ok = false;
    QString version; // the engine's own version text, empty when it could not be read
    QString failure; // what went wrong, empty when ok
};

// Creates a scratch store in a temporary folder (under the given folder when one is
// given, else the system's temporary folder), writes and reads a row, runs the integrity
// check and removes the scratch store again.
TableEngineReport CheckTableEngine(const QString& scratchParent = {});

// The message shown before the program ends: names the program folder.
QString TableEngineMissingMessage(const QString& programFolder, const QString& failure);
