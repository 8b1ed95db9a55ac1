#pragma once
// The program's settings record and its "VRK_Settings.ini", the folders of the common,
// local and current herd databases, the grid layout file names and the identity
// section of a herd database's "DatabaseInfo.dat".

#include "platform/core/ColorText.h"
#include "platform/core/FontStyle.h"

#include <QString>

using Platform::TColor;

// Font styles of the grid font (a set: fsBold | fsItalic ...).
using TFontStyles = Platform::FontStyles;
using Platform::fsBold;
using Platform::fsItalic;
using Platform::fsStrikeOut;
using Platform::fsUnderline;

// What the font dialog chose for the grids; the GUI turns it into a QFont and colour.
struct TGridFont {
    QString Name;
    int Size = 8;
    TColor Color = Platform::clNavy;
    TFontStyles Style = 0;
};

struct recSavedSettings {
    QString DatabaseDescription;
    QString DatabasePath;
    QString ReportsPath;
    bool FastInserts = false;
    bool CustomShowVertically = false;
    bool CalcAnimalsInPastureAutomatically = false;
    bool CalcAdjustedWeightsAutomatically = false;
    bool Calc365DayAdjustedWeight = false;
    bool UseDamAdjustmentFactors = false;
    qint32 LivestockNavigatorTabIndex = 0;
    bool QuickEntryMaximizeGrid = false;
    bool EditPasturesMaximizeGrid = false;
    bool MoveAnimalsGrid = false;
    QString GridFontName;
    qint32 GridFontSize = 0;
    TColor GridFontColor = 0;
    TFontStyles GridFontStyle = 0; // kept in memory only
};

// Empty and zero until LoadSettings fills it.
extern recSavedSettings SavedSettings;

// Reads "VRK_Settings.ini" into SavedSettings with the defaults of absent keys, then
// settles the database and reports paths (writing back what it settles). False on a
// failure, without a message.
bool LoadSettings();
// Writes every setting into "VRK_Settings.ini" (atomically: a failed save leaves the
// old file whole). False on a failure, which is also written to the error log.
bool SaveSettings();
// Takes the grid font chosen by the user; does not save.
void StoreGridFont(const TGridFont& font);
TGridFont GetGridFont();

// Folders of the program (no trailing separator unless said).
QString GetCommonFolder();
QString GetUpdateCommonTablesFolder();
QString GetLocalFolder();
// DatabasePath of the settings with a trailing separator.
QString GetDatabaseFolder();
QString GetDatabaseDescription();
QString GetSettingsFileName();
// The folder for a new herd database: program folder + "DB_" + time stamp. Not
// created; never a folder that exists or that was handed out before in this run
// ("_2", "_3" ... follow the stamp when needed).
QString NewDatabaseFolderName();

// Grid layout files in the Settings folder.
QString GetLivestockTreeFileName();
QString GetLivestockGridFileName();
QString GetPedigreeLayoutFileName(); // the same file as GetLivestockTreeFileName
QString GetMedicalRecordsGridFileName();
QString GetFeedRecordsGridFileName();
QString GetExpenseRecordsGridFileName();
QString GetRateOfGainGridFileName();
QString GetCompareADGGridFileName();
QString GetMeasurementsGridFileName();
QString GetTestRecordsGridFileName();
QString GetBreedingDataGridFileName();
QString GetPasturesGridFileName();
QString GetAnimalsPasturedGridFileName();
QString GetAnimalsInPasturesGridFileName();
QString GetQuickEntryAvailableFileName();
QString GetQuickEntrySelectedFileName();
QString GetEditPasturesAvailableFileName();
QString GetEditPasturesSelectedFileName();
QString GetMoveAnimalsAvailableFileName();
QString GetMoveAnimalsSelectedFileName();
QString GetBirthAveragesGridFileName();
QString GetBirthAverageSettingsFileName();

// Writes the "Database Info" section of the folder's "DatabaseInfo.dat" (program file,
// version, description, folder, table definitions folder). Reports a failure through
// ShowError and returns false.
bool SaveDatabaseInfo(const QString& description, const QString& folder);
