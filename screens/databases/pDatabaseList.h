#pragma once
// The rules and texts of the Database List Editor and the Open Database dialog, without
// the widgets: what Save refuses, whether a folder may be removed, the removal of its
// files, and the messages. The forms call these and show what they return.

#include <QString>
#include <QStringList>

// ---- texts ---------------------------------------------------------------------------

// The Create button's question (a carriage return between its lines).
QString CreateDatabaseQuestion();
// The same question of File > New Database and the move or copy wizard (CR LF).
QString NewDatabaseQuestion();
QString BlankDescriptionMessage();
QString RemoveDatabaseQuestion();
// ShowError's text for a row whose folder is gone (the folder with a trailing separator).
QString MissingDatabaseFolderMessage(const QString& folder);
// Asked after that message: the row goes only on Yes.
QString RemoveMissingDatabaseRowQuestion();
QString NotAHerdFolderMessage(const QString& folder);
QString CannotDeleteFilesMessage();
QString CannotRemoveFolderMessage(const QString& folder);
QString OpenMissingDatabaseMessage(const QString& description, const QString& path);
QString OpenDatabaseFailedMessage(const QString& description);
QString EditListHint();

// ---- rules ---------------------------------------------------------------------------

// The description Save stores, or empty when it is blank (Save then refuses it, for a
// new database as for an edited one).
QString SavedDescription(const QString& typed);

// The folder with the platform's trailing separator.
QString WithTrailingSeparator(const QString& folder);

// Whether the Remove button may delete the folder's files: it must not be the program
// folder, one of its own folders (Common, Local, Settings ...), the reports folder, a
// folder that holds any of them, the user's home or a file system root; and it must be a
// herd database (it holds the store file "Tables.sqlite") or hold no file at all. Other
// folders (someone's documents under a wrong path) are never emptied.
bool IsRemovableHerdFolder(const QString& folder);

// The outcome of emptying and removing a herd folder.
enum class FolderRemoval {
    Removed,       // every file deleted and the folder removed
    FilesRemain,   // a file could not be deleted (those before it are gone)
    FolderRemains, // the files are gone but the folder stays (a sub-folder, a dot file)
};

// Closes the store's connections on the folder, deletes every file directly in it
// (the store file first, so a failure on it leaves the database whole; files whose
// name starts with a point and sub-folders are left), stopping at the first file that
// cannot be deleted, then removes the folder itself.
FolderRemoval RemoveHerdFolder(const QString& folder);

// The editor's failure messages.
QString DatabaseListSaveFailedMessage();
QString DatabaseListRemoveFailedMessage();
QString DatabaseListEditorOpenFailedMessage();
// The Select Database screen's.
QString SelectDatabaseOpenFailedMessage();
