/*
 * Keeps the program's settings in the global SavedSettings and builds the folder and file names
 * the program works with. LoadSettings fills SavedSettings from VRK_Settings.ini in the settings
 * folder, giving defaults for missing keys and repairing the database and reports paths, some of
 * which it writes back. SaveSettings writes the same keys back, but only over a file that loaded.
 * The grid font functions copy between SavedSettings and TGridFont, and SaveDatabaseInfo records
 * program, version, description and folders in a database folder's DatabaseInfo.dat. Getters that
 * read SavedSettings give useful values only after LoadSettings.
 */
#include "database/pVRKCommon.h"

#include "database/pCommon.h"
#include "platform/core/AppFolder.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Failure.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/TimeStamp.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

// Default-constructed at start-up; LoadSettings fills it, and SaveSettings, the grid font
// functions and the database folder getters read or change it.
recSavedSettings SavedSettings;

namespace {

// Section names shared by LoadSettings and SaveSettings, so every key is written to the section it
// is read from.
const QString sDirectories = QStringLiteral("Directories");
const QString sInformation = QStringLiteral("Information");
const QString sComponents = QStringLiteral("Component Settings");

// Joins a file name to the settings folder with the platform separator; nothing is checked or
// created.
QString settingsFile(const QString& name)
{
    return GetSettingsFolder() + Platform::pathSeparator() + name;
}

// Joins a name to the program's own folder; the Common, Local, Reports and new database folders
// all sit there.
QString programSubFolder(const QString& name)
{
    return GetApplicationFolder() + Platform::pathSeparator() + name;
}

} // namespace

// ---- folders ---------------------------------------------------------------------

QString GetCommonFolder()
{
    return programSubFolder(QStringLiteral("Common"));
}

QString GetUpdateCommonTablesFolder()
{
    return programSubFolder(QStringLiteral("UpdateCommonTables"));
}

QString GetLocalFolder()
{
    return programSubFolder(QStringLiteral("Local"));
}

QString GetDatabaseFolder()
{
    // Read from SavedSettings, so it reflects the last LoadSettings or any later change to
    // DatabasePath.
    return AddBackslash(SavedSettings.DatabasePath);
}

QString GetDatabaseDescription()
{
    return SavedSettings.DatabaseDescription;
}

QString GetSettingsFileName()
{
    return settingsFile(QStringLiteral("VRK_Settings.ini"));
}

QString NewDatabaseFolderName()
{
    // The stamp has one-second resolution: two databases made within a second must
    // still get folders of their own.
    static QSet<QString> handedOut;
    // Nothing is created here: the caller makes the folder from the returned name.
    const QString base = programSubFolder(QStringLiteral("DB_") + GetTimeStamp());
    QString name = base;
    // A name counts as taken when it was handed out in this process or already exists on disk;
    // with two calls in one second the first gets DB_<stamp>, the second DB_<stamp>_2, a third
    // DB_<stamp>_3.
    for (int n = 2; handedOut.contains(name) || QFileInfo::exists(name); ++n)
        name = base + QStringLiteral("_") + QString::number(n);
    // Remembered even before the folder exists, so a name handed out but not yet created is not
    // given twice.
    handedOut.insert(name);
    return name;
}

// ---- settings --------------------------------------------------------------------

bool LoadSettings()
{
    try {
        const QString fileName = GetSettingsFileName();
        Platform::IniFile ini(fileName);
        // A settings file that does not load returns false before anything in SavedSettings is
        // changed.
        if (!ini.loaded())
            return false;
        // Each read goes straight into the global, so a later failure leaves SavedSettings partly
        // filled.
        recSavedSettings& s = SavedSettings;
        s.DatabasePath = ini.readString(sDirectories, QStringLiteral("Database Path"), QString());
        s.DatabaseDescription = ini.readString(sInformation, QStringLiteral("Database Description"), QString());
        s.ReportsPath = ini.readString(sDirectories, QStringLiteral("Reports Path"), QString());
        s.FastInserts = ini.readBool(sComponents, QStringLiteral("FastInserts"), false);
        s.CustomShowVertically = ini.readBool(sComponents, QStringLiteral("Custom Show Vertically"), true);
        s.CalcAnimalsInPastureAutomatically =
            ini.readBool(sComponents, QStringLiteral("Calc Animals In Pasture Automatically"), false);
        s.CalcAdjustedWeightsAutomatically =
            ini.readBool(sComponents, QStringLiteral("Calc Adjusted Weights Automatically"), false);
        s.Calc365DayAdjustedWeight = ini.readBool(sComponents, QStringLiteral("Calc 365 Day Adjusted Weight"), true);
        s.UseDamAdjustmentFactors = ini.readBool(sComponents, QStringLiteral("Use Dam Adjustment Factors"), true);
        s.LivestockNavigatorTabIndex = ini.readInteger(sComponents, QStringLiteral("Livestock Navigator Tab Index"), 0);
        s.QuickEntryMaximizeGrid = ini.readBool(sComponents, QStringLiteral("Quick Entry Maximize Grid"), false);
        s.EditPasturesMaximizeGrid = ini.readBool(sComponents, QStringLiteral("Edit Pastures Maximize Grid"), false);
        s.MoveAnimalsGrid = ini.readBool(sComponents, QStringLiteral("Move Animals Grid"), false);
        s.GridFontName = ini.readString(sComponents, QStringLiteral("Grid Font Name"), QStringLiteral("Arial"));
        s.GridFontSize = ini.readInteger(sComponents, QStringLiteral("Grid Font Size"), 8);
        TColor color = Platform::clNavy;
        // Any colour text that stringToColor rejects gives clNavy.
        if (!Platform::stringToColor(
                ini.readString(sComponents, QStringLiteral("Grid Font Color"), QStringLiteral("clNavy")), color))
            color = Platform::clNavy;
        s.GridFontColor = color;

        // An empty database path is written back as it stands, together with the description "Main
        // Database"; a failed save returns false although SavedSettings is already filled.
        if (s.DatabasePath.isEmpty()) {
            s.DatabaseDescription = QStringLiteral("Main Database");
            ini.writeString(sDirectories, QStringLiteral("Database Path"), s.DatabasePath);
            ini.writeString(sInformation, QStringLiteral("Database Description"), s.DatabaseDescription);
            if (!ini.save())
                return false;
        } else if (!QFileInfo(s.DatabasePath).isDir()) {
            // A path that names no folder is cleared, along with its description, in memory only;
            // the file keeps the old path until SaveSettings writes.
            s.DatabasePath.clear();
            s.DatabaseDescription.clear();
        }

        // A missing or vanished reports folder is replaced by the Reports folder under the program
        // folder and saved at once.
        if (s.ReportsPath.isEmpty() || !QFileInfo(s.ReportsPath).isDir()) {
            s.ReportsPath = programSubFolder(QStringLiteral("Reports"));
            ini.writeString(sDirectories, QStringLiteral("Reports Path"), s.ReportsPath);
            if (!ini.save())
                return false;
        }
        return true;
    } catch (...) {
        // Any exception is logged and reported as not loaded; SavedSettings may hold whatever was
        // read before it.
        Platform::loggedQuietly("LoadSettings", "the caller gets the settings as not loaded");
        return false;
    }
}

bool SaveSettings()
{
    const QString fileName = GetSettingsFileName();
    // An empty file name returns false without showing any error.
    if (fileName.isEmpty())
        return false;
    bool saved = false;
    Platform::Outcome cause;
    try {
        Platform::IniFile ini(fileName);
        // An unreadable file is not overwritten: it may hold the user's settings.
        if (ini.loaded()) {
            const recSavedSettings& s = SavedSettings;
            ini.writeString(sDirectories, QStringLiteral("Database Path"), s.DatabasePath);
            ini.writeString(sInformation, QStringLiteral("Database Description"), s.DatabaseDescription);
            ini.writeString(sDirectories, QStringLiteral("Reports Path"), s.ReportsPath);
            ini.writeBool(sComponents, QStringLiteral("FastInserts"), s.FastInserts);
            ini.writeBool(sComponents, QStringLiteral("Custom Show Vertically"), s.CustomShowVertically);
            ini.writeBool(sComponents, QStringLiteral("Calc Animals In Pasture Automatically"),
                          s.CalcAnimalsInPastureAutomatically);
            ini.writeBool(sComponents, QStringLiteral("Calc Adjusted Weights Automatically"),
                          s.CalcAdjustedWeightsAutomatically);
            ini.writeBool(sComponents, QStringLiteral("Calc 365 Day Adjusted Weight"), s.Calc365DayAdjustedWeight);
            ini.writeBool(sComponents, QStringLiteral("Use Dam Adjustment Factors"), s.UseDamAdjustmentFactors);
            ini.writeBool(sComponents, QStringLiteral("Quick Entry Maximize Grid"), s.QuickEntryMaximizeGrid);
            ini.writeBool(sComponents, QStringLiteral("Edit Pastures Maximize Grid"), s.EditPasturesMaximizeGrid);
            ini.writeBool(sComponents, QStringLiteral("Move Animals Grid"), s.MoveAnimalsGrid);
            ini.writeInteger(sComponents, QStringLiteral("Livestock Navigator Tab Index"),
                             s.LivestockNavigatorTabIndex);
            ini.writeString(sComponents, QStringLiteral("Grid Font Name"), s.GridFontName);
            ini.writeInteger(sComponents, QStringLiteral("Grid Font Size"), s.GridFontSize);
            // An empty colour text is written as clNavy, a name LoadSettings turns back into the
            // same colour.
            QString colorText = Platform::colorToString(s.GridFontColor);
            if (colorText.isEmpty())
                colorText = QStringLiteral("clNavy");
            ini.writeString(sComponents, QStringLiteral("Grid Font Color"), colorText);
            saved = ini.save();
        }
    } catch (...) {
        // The caught exception is kept so that the error shown below carries its cause; without
        // one, cause stays as default-constructed.
        cause = Platform::Outcome::caught();
        saved = false;
    }
    // The error is shown both for a file that did not load and for a save that failed, with the
    // file name.
    if (!saved)
        ShowError(QStringLiteral("Error: cannot save the settings file: ") + fileName, QStringLiteral("pVRKCommon"),
                  cause.evenIfTold(), false);
    return saved;
}

void StoreGridFont(const TGridFont& font)
{
    // Only memory changes; the font reaches the settings file when SaveSettings runs.
    SavedSettings.GridFontName = font.Name;
    SavedSettings.GridFontSize = font.Size;
    SavedSettings.GridFontColor = font.Color;
    SavedSettings.GridFontStyle = font.Style;
}

TGridFont GetGridFont()
{
    return TGridFont{SavedSettings.GridFontName, SavedSettings.GridFontSize, SavedSettings.GridFontColor,
                     SavedSettings.GridFontStyle};
}

// ---- grid layout files -----------------------------------------------------------

QString GetLivestockTreeFileName()
{
    // Layout getters only build names in the settings folder; the files may not exist yet.
    return settingsFile(QStringLiteral("VRKLivestockTree.ini"));
}
QString GetLivestockGridFileName()
{
    return settingsFile(QStringLiteral("VRKLivestockGrid.ini"));
}
QString GetPedigreeLayoutFileName()
{
    return settingsFile(QStringLiteral("VRKLivestockTree.ini"));
}
QString GetMedicalRecordsGridFileName()
{
    return settingsFile(QStringLiteral("VRKMedicalRecordsGrid.ini"));
}
QString GetFeedRecordsGridFileName()
{
    return settingsFile(QStringLiteral("VRKFeedRecordsGrid.ini"));
}
QString GetExpenseRecordsGridFileName()
{
    return settingsFile(QStringLiteral("VRKExpenseRecordsGrid.ini"));
}
QString GetRateOfGainGridFileName()
{
    return settingsFile(QStringLiteral("VRKRateOfGainGrid.ini"));
}
QString GetCompareADGGridFileName()
{
    return settingsFile(QStringLiteral("VRKCompareADGGrid.ini"));
}
QString GetMeasurementsGridFileName()
{
    return settingsFile(QStringLiteral("VRKMeasurementsGrid.ini"));
}
QString GetTestRecordsGridFileName()
{
    return settingsFile(QStringLiteral("VRKTestRecordsGrid.ini"));
}
QString GetBreedingDataGridFileName()
{
    return settingsFile(QStringLiteral("VRKBreedingDataGrid.ini"));
}
QString GetPasturesGridFileName()
{
    return settingsFile(QStringLiteral("VRKPasturesGrid.ini"));
}
QString GetAnimalsPasturedGridFileName()
{
    return settingsFile(QStringLiteral("VRKAnimalsPasturedGrid.ini"));
}
QString GetAnimalsInPasturesGridFileName()
{
    return settingsFile(QStringLiteral("VRKAnimalsInPasturesGrid.ini"));
}
QString GetQuickEntryAvailableFileName()
{
    return settingsFile(QStringLiteral("VRKQuickEntryAvailable.ini"));
}
QString GetQuickEntrySelectedFileName()
{
    return settingsFile(QStringLiteral("VRKQuickEntrySelected.ini"));
}
QString GetEditPasturesAvailableFileName()
{
    return settingsFile(QStringLiteral("VRKEditPasturesAvailable.ini"));
}
QString GetEditPasturesSelectedFileName()
{
    return settingsFile(QStringLiteral("VRKEditPasturesSelected.ini"));
}
QString GetMoveAnimalsAvailableFileName()
{
    return settingsFile(QStringLiteral("VRKMoveAnimalsAvailable.ini"));
}
QString GetMoveAnimalsSelectedFileName()
{
    return settingsFile(QStringLiteral("VRKMoveAnimalsSelected.ini"));
}
QString GetBirthAveragesGridFileName()
{
    return settingsFile(QStringLiteral("VRKBirthAveragesGrid.ini"));
}
QString GetBirthAverageSettingsFileName()
{
    return settingsFile(QStringLiteral("VRKBirthAverageSettings.ini"));
}

// ---- database information -----------------------------------------------------------

bool SaveDatabaseInfo(const QString& description, const QString& folder)
{
    // Writes only into a DatabaseInfo.dat that loads; otherwise saved stays false and the error is
    // shown.
    bool saved = false;
    Platform::Outcome cause;
    try {
        Platform::IniFile ini(AddBackslash(folder) + QStringLiteral("DatabaseInfo.dat"));
        if (ini.loaded()) {
            const QString section = QStringLiteral("Database Info");
            const QString program = Platform::applicationFilePath();
            ini.writeString(section, QStringLiteral("Application"), program);
            // The version is that of the running program file, so the folder is stamped with this
            // program's version.
            ini.writeString(section, QStringLiteral("Version"), GetFileVersion(program));
            ini.writeString(section, QStringLiteral("Database Description"), description);
            ini.writeString(section, QStringLiteral("Database Path"), folder);
            ini.writeString(section, QStringLiteral("Table Definitions Path"), GetTblDefFolder());
            saved = ini.save();
        }
    } catch (...) {
        // As in SaveSettings, the cause of an exception is passed on to the error shown below.
        cause = Platform::Outcome::caught();
        saved = false;
    }
    if (!saved)
        ShowError(QStringLiteral("Error: cannot save the database settings for database: ") + description
                      + QStringLiteral(",  Database Path: ") + folder
                      + QStringLiteral("\r\nPlease contact Tolvane Development for support."),
                  QStringLiteral("pVRKCommon"), cause.evenIfTold(), true);
    return saved;
}
