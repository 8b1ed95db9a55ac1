#pragma once
// The flows of the main window's commands as plain functions: what a menu item asks,
// runs and says, without the window. Every question, box and file dialog goes through
// the platform seams, so tests answer them; the window's slots are one line each.

#include "database/pVRKCommon.h"

#include "platform/core/FileDialogs.h"

#include <QColor>
#include <QFont>
#include <QSize>
#include <QString>

#include <span>

namespace Platform {
class GridView;
}

// ---- herd database -----------------------------------------------------------------

// True while a herd database is connected with its tables open: the commands that work
// on herd data are enabled only then.
bool HerdDatabaseOpen();

// ---- start-up ----------------------------------------------------------------------

// Empty when the program can write its folder (settings, error log, databases live
// there); otherwise the one message the program shows before it ends.
QString ProgramFolderProblem(const QString& programFolder);

// When the settings name a herd database folder that no longer exists: the message
// telling which one is missing, shown before "Main Database" is opened or created in
// its place. Empty when the folder exists or none is named.
QString MissingHerdFolderMessage(const QString& description, const QString& folder);

// The advice is due when the screen is narrower than 800 and lower than 600 pixels.
bool ResolutionAdviceDue(const QSize& screen);
QString ResolutionAdviceText();

// ---- Tools menu --------------------------------------------------------------------

// The file a backup is written to for the file the user chose: ".zip" is appended
// when the name lacks it; the folder in the platform's notation.
struct BackupTarget {
    QString folder;
    QString name;
    QString path;
};
BackupTarget BackupTargetOf(const QString& chosenFile);

Platform::FileDialogRequest BackupDialogRequest();
// "Cannot backup the current database due to errors." and the advice to restart, with
// the reason (when there is one) on a line of its own between them.
QString CannotBackupMessage(const QString& reason);
Platform::FileDialogRequest RestoreDialogRequest();

// Backup Current Database: the save dialog, the overwrite question (No by default),
// posting, closing, the backup with its box and the reopening. True when the database
// is open again afterwards (also after a failed backup); false when cancelled or refused.
bool BackupCurrentDatabase();

// Restore Database: the question, the open dialog, the restore and its box. Returns the
// restore's result (4 done, 3 cancelled, 0 failed) or -1 when the user stopped before.
int RestoreDatabase();

// Optimize Current Database: the question, the packing of the herd and the common
// folder, the local refill, the box and the reopening. False when the user said No.
bool OptimizeCurrentDatabase();

// ---- View menu ---------------------------------------------------------------------

// One text file of the View menu: the menu item, where the file lies, its name, the
// failure text's head and the missing-file text around the path.
struct ViewFileItem {
    const char* menuItem;
    bool inDatabaseFolder; // else the program folder
    const char* fileName;
    const char* failureHead; // + path
    const char* missingHead; // + path +
    const char* missingTail; // (CRLF line breaks)
};
std::span<const ViewFileItem> ViewFileItems();
QString ViewFilePath(const ViewFileItem& item);
// Opens the file in the text viewer, or says that it does not exist; a viewer that
// cannot show it is reported.
void ViewTextFile(const ViewFileItem& item);

// ---- Options menu ------------------------------------------------------------------

// One item of Reset Default Settings: the grid's layout file, the caption text of the
// question, and the grid itself (or the pedigree tree) while its screen is open.
struct GridResetItem {
    const char* menuItem;
    const char* caption;
    QString (*layoutFile)();
    const char* captionText;
    Platform::GridView* (*openGrid)(); // nullptr while the screen is closed
};
std::span<const GridResetItem> GridResetItems();
// Asks, then deletes the layout file and puts the open grid back to the layout a new
// grid has, at once (what it stores when its screen closes is then that layout).
void ResetGridLayout(const GridResetItem& item);

// The grid font of the settings from the font dialog's font and colour (a size the
// dialog does not give is 8 points).
TGridFont GridFontOf(const QFont& font, const QColor& color);

// The information box of Fast Inserts after it was switched.
QString FastInsertsMessage(bool enabled);

// ---- opening a herd database and Find ----------------------------------------------

QString HerdDatabaseConnectFailedMessage();
QString HerdDatabaseUpdateFailedMessage();
QString HerdDataLoadFailedMessage();
QString CommonDatabaseFailedMessage();
// Find First or Find Next matched no record.
QString NoRecordsFoundText(bool findFirst);
