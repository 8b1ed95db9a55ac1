#pragma once
// Opening, creating and closing herd databases; the list of databases in
// "Databases.db" of the common database; the file names of animal pictures.

#include <QString>
#include <QStringList>

// Makes the given database the current one. With an empty description or path the
// Open Database dialog asks for one (Cancel: false, nothing changes). A missing folder
// is refused with a warning before anything is closed. False also when the connect
// fails (no herd database is open then) or when its tables cannot be opened.
bool OpenHerdDatabase(QString& description, QString& path);

// Whether "Databases.db" lists the database of that description (without regard to case;
// the description takes the listed spelling, which the record keys' prefix is looked up
// by). When it does not, a warning names the description and the folder and the result
// is false: the database has no prefix for the keys of new records, so the start-up does
// not open it.
bool CheckDatabaseListed(QString& description, const QString& path);

// Posts and closes the herd tables (tag groups 0, 2 and 3 of DM_Livestock, group 0 of
// DM_VRKLists) and disconnects the herd database. False at the first failing step.
bool CloseHerdDatabase();

// Adds a new empty herd database: a new folder, a row in "Databases.db" with the next
// prefix, the tables of "EmptyTables.zip". The new row stays the current row of
// DM_Livestock->tblDatabases. A row that cannot be posted (a description already
// listed, say) is a failure that leaves no folder and no row behind.
bool CreateHerdDatabase(const QString& description);
// Why a description is refused: another database of the list carries it.
QString DescriptionInListText(const QString& description);

// For the current row of tblDatabases whose folder is gone: a new folder with the
// tables of "EmptyTables.zip" takes its place and the row is pointed at it (its
// description and prefix stay). On any failure the row and the disk are left as
// they were. False on failure (reported).
bool RecreateMissingHerdDatabase();

// The descriptions of all rows of "Databases.db" (rows without one skipped), in the
// table's order. The screens put them into their combo boxes.
void FillDatabaseList(QStringList& items);
// The folder of the database with that description; empty text when none is listed.
void GetDatabasePath(const QString& description, QString& path);

// The program's Pictures folder (created when missing); empty when it cannot be made.
void GetPicturesFolder(QString& folder);
// A free picture file name for the tag number: "<tag>.jpg", else "<tag>_<n>.jpg" with
// the first free n from 1. Empty when there is no Pictures folder.
void NewPictureFileName(const QString& tagNo, QString& fileName);
// The tag number as a part of a file name: separators and characters a file system
// refuses become "_", trailing dots and blanks go, reserved device names and names
// made only of dots get a leading "_".
QString SafeFileNamePart(const QString& text);
