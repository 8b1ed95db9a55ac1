#pragma once
// Backup and restore of herd databases.
//
// A backup is a zip archive of the files the program keeps directly in a herd database
// folder (the table store is checkpointed, closed and checked whole first), with the
// folder's "DatabaseInfo.dat" saying which database it came from and a manifest
// ("BackupManifest.dat") giving the store file's size and SHA-256. A restore refuses any
// archive holding other files, a file twice, or more bytes than a backup expands to; it
// reads the archive into a scratch folder, compares the store with the manifest and runs
// the quick check (the whole check when there is no manifest), drops what no table
// definition names (triggers, views, stray tables and indexes) and wants every herd table
// with its fields, all before anything of the target database is touched. The files are
// then put in place by renames, the store file last, so a restore killed at any moment
// leaves either the old database or the restored one. It writes only into the listed
// folder of the archive's description or a new "DB_<stamp>" folder of the program.
//
//   QString archive;
//   if (BackupHerdDatabase(description, folder, QString(), QString(), archive) == BackupDone) ...
//   switch (RestoreHerdDatabase(archive)) { case RestoreDone: ... case RestoreCancelled: ... }

#include <QString>

#include <functional>

// Result codes.
inline constexpr int BackupDone = 4;
inline constexpr int BackupFailed = 0;
inline constexpr int RestoreDone = 4;
inline constexpr int RestoreCancelled = 3;
inline constexpr int RestoreFailed = 0;

// Zips the files directly in Folder (no subfolders, no pictures) into DestFolder (empty:
// the Backup folder) under FileName (empty: "<description> Backup_<yy_mm_dd_hhmmss>.zip",
// the description reduced to letters, digits, blanks and underscores). "DatabaseInfo.dat"
// of Folder gets the description and folder first. An existing archive is never
// replaced: the name then gets "_2", "_3" ... before ".zip". ZipFileName receives the
// archive written, empty on failure. 4 done, 0 failed (reported; a missing folder too).
int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName);
// The same; Reason receives why it failed (a line for the user: "Cannot write the archive
// ..."), empty when it was done or failed with a message box of its own.
int BackupHerdDatabase(const QString& Description, const QString& Folder, const QString& DestFolder,
                       const QString& FileName, QString& ZipFileName, QString& Reason);

// The backup that an upgrade makes of Folder into the Temp folder before it changes
// anything: as BackupHerdDatabase with the automatic name, packed faster.
int BackupBeforeUpgrade(const QString& Description, const QString& Folder, QString& ZipFileName);

// The backup of the current herd database into the Backup folder that the move and copy
// wizard makes before it writes anything; FileName empty for the automatic name.
int BackupBeforeMove(const QString& FileName);

// Takes a backup archive back: into the folder of the listed database of the archive's
// description (after a backup of that folder into the Temp folder), or into a new
// database folder with a new row in "Databases.db". The restored database is then opened
// as the current one. 4 done, 3 cancelled at the description prompt (nothing changed),
// 0 failed (reported; the database that was there is unchanged and the database that was
// open before is open again).
int RestoreHerdDatabase(const QString& ZipFile);

// The automatic archive name in Destination (with or without a trailing separator).
QString AutomaticBackupFileName(const QString& Destination, const QString& Description, const QString& TimeStamp);

// At start-up, before any database is opened: removes what a killed backup or restore
// left (Temp/Restore_* scratch folders, "<herd>/.restoring" staging folders, unfinished
// "*.zip.part" archives) and a new database folder whose restore never finished.
void RemoveBackupLeftovers();

// For tests: called at the named steps of a restore ("extracted", "checked",
// "checked-store", "closed", "staged", "files-replaced", "committed", "listed", and
// "backup-zipped" in a backup) so a test can stop the process there. Empty: none.
void SetRestoreStepHookForTesting(std::function<void(const char* step)> hook);
