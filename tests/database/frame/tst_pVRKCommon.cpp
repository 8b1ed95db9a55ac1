/*
 * Exercises the program settings file and the database info file. LoadSettings and SaveSettings
 * move the global SavedSettings to and from VRK_Settings.ini in the settings folder, using CRLF
 * lines and a fixed order of sections and keys. Colours are read from names, $ hex or decimal, and
 * are written back as a colour name when one exists. The layout-file getters all resolve into the
 * settings folder. The HerdProgramFolder fixture resets SavedSettings after the base fixture sets
 * up its folder, so each test starts from the defaults. Failed settings saves are only logged,
 * while a failed SaveDatabaseInfo raises an error message.
 */
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniFile.h"
#include "platform/core/ProgramFolders.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QDir>

namespace {

// The expected texts are written with \n and converted here to the CRLF line ends the INI writer
// produces. The argument is a by-value copy, so replace changes only that copy.
QByteArray crlf(QByteArray text)
{
    return text.replace("\n", "\r\n");
}

// A program folder of its own with the settings in memory at their defaults.
class HerdProgramFolder : public ProgramFolder {
protected:
    void SetUp() override
    {
        ProgramFolder::SetUp();
        // This runs after the base SetUp, so values left by an earlier test in the global
        // SavedSettings never leak into this one.
        SavedSettings = recSavedSettings();
    }
};

} // namespace

using Settings = HerdProgramFolder;

TEST_F(Settings, AnAbsentFileGivesTheDefaultsAndWritesTheStartKeys)
{
    // With no file at all, loading succeeds and yields the defaults.
    ASSERT_TRUE(LoadSettings());
    const recSavedSettings& s = SavedSettings;
    EXPECT_EQ(s.DatabasePath, QString());
    EXPECT_EQ(s.DatabaseDescription, QStringLiteral("Main Database"));
    // The default Reports path sits directly under the application folder and has no trailing
    // separator.
    const QString reports = GetApplicationFolder() + QDir::separator() + QStringLiteral("Reports");
    EXPECT_EQ(s.ReportsPath, reports);
    EXPECT_FALSE(QFileInfo::exists(reports)); // named, not created
    EXPECT_FALSE(s.FastInserts);
    EXPECT_TRUE(s.CustomShowVertically);
    EXPECT_FALSE(s.CalcAnimalsInPastureAutomatically);
    EXPECT_FALSE(s.CalcAdjustedWeightsAutomatically);
    EXPECT_TRUE(s.Calc365DayAdjustedWeight);
    EXPECT_TRUE(s.UseDamAdjustmentFactors);
    EXPECT_EQ(s.LivestockNavigatorTabIndex, 0);
    EXPECT_FALSE(s.QuickEntryMaximizeGrid);
    EXPECT_FALSE(s.EditPasturesMaximizeGrid);
    EXPECT_FALSE(s.MoveAnimalsGrid);
    EXPECT_EQ(s.GridFontName, QStringLiteral("Arial"));
    EXPECT_EQ(s.GridFontSize, 8);
    EXPECT_EQ(s.GridFontColor, Platform::clNavy);

    EXPECT_EQ(GetSettingsFileName(), GetSettingsFolder() + QDir::separator() + QStringLiteral("VRK_Settings.ini"));
    // When the file is absent, only the Directories and Information sections are written. The
    // Component Settings keys are left out.
    EXPECT_EQ(read(GetSettingsFileName()), crlf("[Directories]\nDatabase Path=\nReports Path=" + reports.toUtf8()
                                                + "\n[Information]\nDatabase Description=Main Database\n"));
}

TEST_F(Settings, SaveWritesEveryKeyInItsOrderAndLoadsBack)
{
    // Both folders are created because LoadSettings empties a database path that does not exist,
    // which would defeat the round-trip comparison.
    const QString herd = path(QStringLiteral("DB_03_07_04_140509"));
    const QString reports = path(QStringLiteral("MyReports"));
    QDir().mkpath(herd);
    QDir().mkpath(reports);
    recSavedSettings& s = SavedSettings;
    s.DatabasePath = herd;
    s.DatabaseDescription = QStringLiteral("Spring Herd");
    s.ReportsPath = reports;
    s.FastInserts = true;
    s.CustomShowVertically = false;
    s.CalcAnimalsInPastureAutomatically = true;
    s.CalcAdjustedWeightsAutomatically = true;
    s.Calc365DayAdjustedWeight = false;
    s.UseDamAdjustmentFactors = false;
    s.LivestockNavigatorTabIndex = 1;
    s.QuickEntryMaximizeGrid = true;
    s.EditPasturesMaximizeGrid = false;
    s.MoveAnimalsGrid = true;
    // A bold and italic style is given here, but the round trip later shows the style is never
    // stored.
    StoreGridFont(TGridFont{QStringLiteral("Tahoma"), 10, Platform::rgbToColor(0x12, 0x34, 0x56), fsBold | fsItalic});
    ASSERT_TRUE(SaveSettings());
    // Every key is written in a fixed order. The colour built from 0x12, 0x34, 0x56 holds red in
    // the low byte, so it prints as $00563412: a $ and eight hex digits in blue-green-red order.
    EXPECT_EQ(read(GetSettingsFileName()),
              crlf("[Directories]\nDatabase Path=" + herd.toUtf8() + "\nReports Path=" + reports.toUtf8()
                   + "\n[Information]\nDatabase Description=Spring Herd\n"
                     "[Component Settings]\nFastInserts=1\nCustom Show Vertically=0\n"
                     "Calc Animals In Pasture Automatically=1\nCalc Adjusted Weights Automatically=1\n"
                     "Calc 365 Day Adjusted Weight=0\nUse Dam Adjustment Factors=0\nQuick Entry Maximize Grid=1\n"
                     "Edit Pastures Maximize Grid=0\nMove Animals Grid=1\nLivestock Navigator Tab Index=1\n"
                     "Grid Font Name=Tahoma\nGrid Font Size=10\nGrid Font Color=$00563412\n"));

    // The loaded values are kept, then the settings are reset, so LoadSettings must fill every
    // checked field from the file itself.
    const recSavedSettings saved = SavedSettings;
    SavedSettings = recSavedSettings();
    ASSERT_TRUE(LoadSettings());
    EXPECT_EQ(SavedSettings.DatabasePath, saved.DatabasePath);
    EXPECT_EQ(SavedSettings.DatabaseDescription, saved.DatabaseDescription);
    EXPECT_EQ(SavedSettings.ReportsPath, saved.ReportsPath);
    EXPECT_EQ(SavedSettings.FastInserts, true);
    EXPECT_EQ(SavedSettings.CustomShowVertically, false);
    EXPECT_EQ(SavedSettings.Calc365DayAdjustedWeight, false);
    EXPECT_EQ(SavedSettings.UseDamAdjustmentFactors, false);
    EXPECT_EQ(SavedSettings.LivestockNavigatorTabIndex, 1);
    EXPECT_EQ(SavedSettings.MoveAnimalsGrid, true);
    EXPECT_EQ(SavedSettings.GridFontName, QStringLiteral("Tahoma"));
    EXPECT_EQ(SavedSettings.GridFontSize, 10);
    EXPECT_EQ(SavedSettings.GridFontColor, saved.GridFontColor);
    EXPECT_EQ(SavedSettings.GridFontStyle, 0); // the style is never stored
    // GetDatabaseFolder appends a separator to the stored DatabasePath.
    EXPECT_EQ(GetDatabaseFolder(), herd + QDir::separator());
    EXPECT_EQ(GetDatabaseDescription(), QStringLiteral("Spring Herd"));
}

TEST_F(Settings, AStaleDatabasePathEmptiesTheDatabaseInMemoryOnly)
{
    QDir().mkpath(GetSettingsFolder());
    const QByteArray text = crlf("[Directories]\nDatabase Path=/no/such/herd\nReports Path=" + dir.path().toUtf8()
                                 + "\n[Information]\nDatabase Description=Old Herd\n");
    write(GetSettingsFileName(), text);
    ASSERT_TRUE(LoadSettings());
    // A database path that does not exist clears both the path and its description in memory. The
    // reports path is still read.
    EXPECT_EQ(SavedSettings.DatabasePath, QString());
    EXPECT_EQ(SavedSettings.DatabaseDescription, QString());
    EXPECT_EQ(SavedSettings.ReportsPath, dir.path());
    // The file text is left byte for byte unchanged, so the stale path is dropped in memory only.
    EXPECT_EQ(read(GetSettingsFileName()), text);
}

TEST_F(Settings, ColourTextsLoadAndSaveAsTheClassLibraryWritesThem)
{
    struct Case {
        const char* stored;
        Platform::TColor loaded;
        const char* written;
    };
    // Colour names match case-insensitively and are written back in their canonical case. An
    // unknown name or an empty value falls back to the clNavy default 0x800000. $00FF0000 and
    // decimal 255 are read as numbers but written as clBlue and clRed because those names exist.
    // The system colour clBtnFace keeps its 0x8000000F value. A colour with no name is written as
    // $ hex.
    const Case cases[] = {
        {"clNavy", 0x800000, "clNavy"},
        {"clRed", 0x0000FF, "clRed"},
        {"CLMAROON", 0x000080, "clMaroon"},
        {"red", 0x800000, "clNavy"},
        {"$00FF0000", 0xFF0000, "clBlue"},
        {"$00123456", 0x123456, "$00123456"},
        {"255", 0x0000FF, "clRed"},
        {"", 0x800000, "clNavy"},
        {"clBtnFace", Platform::TColor(0x8000000F), "clBtnFace"},
    };
    QDir().mkpath(GetSettingsFolder());
    for (const Case& c : cases) {
        write(GetSettingsFileName(), crlf(QByteArray("[Component Settings]\nGrid Font Color=") + c.stored + "\n"));
        ASSERT_TRUE(LoadSettings());
        EXPECT_EQ(SavedSettings.GridFontColor, c.loaded) << c.stored;
        ASSERT_TRUE(SaveSettings());
        Platform::IniFile ini(GetSettingsFileName());
        EXPECT_EQ(ini.readString(QStringLiteral("Component Settings"), QStringLiteral("Grid Font Color")),
                  QString::fromLatin1(c.written))
            << c.stored;
    }
    // A value with a nonzero high byte still prints all eight hex digits.
    EXPECT_EQ(Platform::colorToString(Platform::TColor(0xFFFFFFFF)), QStringLiteral("$FFFFFFFF"));
}

TEST_F(Settings, AFailedSaveIsLoggedWithoutABox)
{
    // A plain file sits at path("Settings"), where the settings folder would go, so the save
    // cannot write its file.
    write(path(QStringLiteral("Settings")), "a file where the folder should be");
    EXPECT_FALSE(SaveSettings());
    // The failure goes to the error log with a two-space indent and raises no message, and the
    // blocking file keeps its content.
    EXPECT_TRUE(read(GetErrorLogFileName()).contains("  Error: cannot save the settings file: "));
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(read(path(QStringLiteral("Settings"))), QByteArray("a file where the folder should be"));
}

TEST_F(Settings, AnUnreadableFileIsNotOverwritten)
{
    // A folder in place of the file stands for a file that cannot be read.
    QDir().mkpath(GetSettingsFileName());
    // Loading an unreadable file fails, and a save afterwards also fails. The file is therefore
    // not replaced with default settings.
    EXPECT_FALSE(LoadSettings());
    EXPECT_FALSE(SaveSettings());
    EXPECT_TRUE(QFileInfo(GetSettingsFileName()).isDir());
}

TEST_F(Settings, LayoutFilesLieInTheSettingsFolder)
{
    const QString settings = GetSettingsFolder() + QDir::separator();
    struct Case {
        QString (*getter)();
        const char* file;
    };
    // GetPedigreeLayoutFileName shares VRKLivestockTree.ini with the livestock tree getter. Every
    // other getter has a file of its own.
    const Case cases[] = {
        {GetLivestockTreeFileName, "VRKLivestockTree.ini"},
        {GetLivestockGridFileName, "VRKLivestockGrid.ini"},
        {GetPedigreeLayoutFileName, "VRKLivestockTree.ini"},
        {GetMedicalRecordsGridFileName, "VRKMedicalRecordsGrid.ini"},
        {GetFeedRecordsGridFileName, "VRKFeedRecordsGrid.ini"},
        {GetExpenseRecordsGridFileName, "VRKExpenseRecordsGrid.ini"},
        {GetRateOfGainGridFileName, "VRKRateOfGainGrid.ini"},
        {GetCompareADGGridFileName, "VRKCompareADGGrid.ini"},
        {GetMeasurementsGridFileName, "VRKMeasurementsGrid.ini"},
        {GetTestRecordsGridFileName, "VRKTestRecordsGrid.ini"},
        {GetBreedingDataGridFileName, "VRKBreedingDataGrid.ini"},
        {GetPasturesGridFileName, "VRKPasturesGrid.ini"},
        {GetAnimalsPasturedGridFileName, "VRKAnimalsPasturedGrid.ini"},
        {GetAnimalsInPasturesGridFileName, "VRKAnimalsInPasturesGrid.ini"},
        {GetQuickEntryAvailableFileName, "VRKQuickEntryAvailable.ini"},
        {GetQuickEntrySelectedFileName, "VRKQuickEntrySelected.ini"},
        {GetEditPasturesAvailableFileName, "VRKEditPasturesAvailable.ini"},
        {GetEditPasturesSelectedFileName, "VRKEditPasturesSelected.ini"},
        {GetMoveAnimalsAvailableFileName, "VRKMoveAnimalsAvailable.ini"},
        {GetMoveAnimalsSelectedFileName, "VRKMoveAnimalsSelected.ini"},
        {GetBirthAveragesGridFileName, "VRKBirthAveragesGrid.ini"},
        {GetBirthAverageSettingsFileName, "VRKBirthAverageSettings.ini"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.getter(), settings + QString::fromLatin1(c.file)) << c.file;
}

using DatabaseInfo = HerdProgramFolder;

TEST_F(DatabaseInfo, TheIdentitySectionInItsOrder)
{
    const QString herd = path(QStringLiteral("Herd"));
    QDir().mkpath(herd);
    // An Update section already in the file is kept, and the Database Info section is appended
    // after it with its keys in this order.
    write(herd + QStringLiteral("/DatabaseInfo.dat"), crlf("[Update]\nConvert IDs=1\n"));
    ASSERT_TRUE(SaveDatabaseInfo(QStringLiteral("Spring Herd"), herd));
    const QString program = Platform::applicationFilePath();
    EXPECT_EQ(read(herd + QStringLiteral("/DatabaseInfo.dat")),
              crlf("[Update]\nConvert IDs=1\n[Database Info]\nApplication=" + program.toUtf8() + "\nVersion="
                   + GetFileVersion(program).toUtf8() + "\nDatabase Description=Spring Herd\nDatabase Path="
                   + herd.toUtf8() + "\nTable Definitions Path=\n"));
    // A non-empty version guards against the expected text matching only because both sides are
    // empty.
    EXPECT_FALSE(GetFileVersion(program).isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(DatabaseInfo, AFailureIsReportedInABox)
{
    const QString missing = path(QStringLiteral("Gone"));
    EXPECT_FALSE(SaveDatabaseInfo(QStringLiteral("Old Herd"), missing));
    // The error names the description and the path, with two spaces after the comma, and adds the
    // contact line after a CRLF.
    EXPECT_EQ(
        messages.errors(),
        QStringList{QStringLiteral("Error: cannot save the database settings for database: Old Herd,  Database Path: ")
                    + missing + QStringLiteral("\r\nPlease contact Tolvane Development for support.")});
}
