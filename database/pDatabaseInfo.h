#pragma once
// "DatabaseInfo.dat": the ini file in every herd database folder that says which program
// file and version last upgraded the database, which one-time upgrade steps have run in
// it, and which description and folder it had when it was last backed up. Every value is
// written and the file saved at once.

#include <QString>

inline const QString DatabaseInfoFileName = QStringLiteral("DatabaseInfo.dat");

// Sections and keys, exactly as the file spells them.
namespace DatabaseInfoKeys {
inline const QString InfoSection = QStringLiteral("Database Info");
inline const QString Application = QStringLiteral("Application");
inline const QString Version = QStringLiteral("Version");
inline const QString DatabaseDescription = QStringLiteral("Database Description");
inline const QString DatabasePath = QStringLiteral("Database Path");
inline const QString TableDefinitionsPath = QStringLiteral("Table Definitions Path");
inline const QString UpdateSection = QStringLiteral("Update");
} // namespace DatabaseInfoKeys

// The one-time upgrade steps that leave a flag in the "Update" section.
enum class TUpdateStep { VRKDefaults, DamAndSireTagNos, MostRecentWeights, BreedingInfo, ConvertIDs };

// "VRK Defaults", "Dam and Sire Tag Nos", "Most Recent Weights", "Breeding Info", "Convert IDs".
QString UpdateStepKey(TUpdateStep step);

struct TDatabaseInfo {
    QString Application; // full path of the program file that last upgraded the database
    QString Version;     // that program file's version text
    QString DatabaseDescription;
    QString DatabasePath;         // as written (with or without a trailing separator)
    QString TableDefinitionsPath; // with a trailing separator; empty when there was no TblDef folder
    bool VRKDefaults = false;
    bool DamAndSireTagNos = false;
    bool MostRecentWeights = false;
    bool BreedingInfo = false;
    bool ConvertIDs = false;

    bool updateDone(TUpdateStep step) const;
};

// How the version that last upgraded a database stands to the running program's.
enum class TVersionAge { Older, Same, Newer };
// Compared by the leading numbers ("1.0" is "1.0.0.0", "1.10" follows "1.9", a number of
// any length is read): numbers above the program's are newer whatever text follows them
// ("2.0.0-beta", "v99.0"). No version, or a text that does not begin with a number, counts
// as older: the upgrade knows every older shape.
TVersionAge CompareDatabaseVersion(const QString& recordedVersion, const QString& programVersion);

// The folder with a separator and "DatabaseInfo.dat".
QString DatabaseInfoFilePath(const QString& databaseFolder);
bool DatabaseInfoExists(const QString& databaseFolder);

// Everything the file holds; missing values read empty, missing flags False. A missing
// file gives an empty record. Throws Platform::Error when the file exists but cannot be read.
TDatabaseInfo ReadDatabaseInfo(const QString& fileName);

// The identity written at the end of a successful upgrade (the five "Database Info"
// keys). The database path gets a trailing separator; the table definitions path is
// written as given. False when the file cannot be written.
bool WriteDatabaseIdentity(const QString& fileName, const QString& application, const QString& version,
                           const QString& description, const QString& databasePath,
                           const QString& tableDefinitionsPath);
// What a backup writes before it zips the folder: description and path as given.
bool WriteBackupIdentity(const QString& fileName, const QString& description, const QString& databasePath);

// The "Update" flags: a missing key reads False; only True is ever written (as 1).
bool ReadUpdateDone(const QString& fileName, TUpdateStep step);
bool WriteUpdateDone(const QString& fileName, TUpdateStep step);

// Database paths are written with and without a trailing separator and with either
// separator: compare them cleaned, without the trailing separator (without case on
// Windows, where file names ignore it).
QString NormalizedDatabasePath(const QString& path);
bool SameDatabasePath(const QString& a, const QString& b);
