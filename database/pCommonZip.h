#pragma once
// The program's zip archives: backups of herd database folders, their restore, and the
// shipped template archives ("EmptyTables.zip", "Local.zip", "BreedingMethodsList.zip").
// Each call builds or reads one archive; a folder's table store is checkpointed and
// closed before its files are zipped or replaced. The backup and the restore read and
// write their archives through platform/zip themselves (with a manifest and a check of
// the store), so only the template archives call UnzipAll in the program; ZipFolder and
// UnzipFile stay as the unit's whole-folder and one-entry operations beside it.

#include "platform/core/Failure.h"

#include <QString>

// Puts the files of Folder into the archive ZipFile, stored without paths unless
// WithSubfolders (then every file below Folder, with its path). ".zip" is appended
// first when ZipFile does not contain it; the archive is then built from scratch and
// replaces an older one of that name whole. True only when every file was zipped and
// there was at least one; otherwise no archive of that name is left. Reports nothing.
bool ZipFolder(const QString& Folder, const QString& ZipFile, bool WithSubfolders);

// Extracts every entry of ZipFile (".zip" appended when it does not contain it) into
// DestFolder, which is created (one level) when missing. Entries land flat in
// DestFolder, whatever path they carry. Done only when every entry was extracted and
// there was at least one, else failed with the reason LastZipError gives, for the caller
// to tell; on a failure no file of DestFolder has been replaced. Only a destination
// folder that cannot be created is reported here.
Platform::Outcome UnzipAll(const QString& DestFolder, const QString& ZipFile);

// Extracts the one entry EntryName of ZipFile into DestFolder (created when missing),
// found by its exact name or else by its file name without regard to case.
bool UnzipFile(const QString& DestFolder, const QString& ZipFile, const QString& EntryName);

// The archive name ZipFolder and UnzipAll use: ZipFile with ".zip" appended unless it
// already contains ".zip" (in any case) anywhere.
QString ZipArchiveName(const QString& ZipFile);

// Why the last of the three operations failed, in plain words, for the callers' own
// reports and the error log; empty after a success.
QString LastZipError();
