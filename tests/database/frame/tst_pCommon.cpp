/*
 * Checks three herd helpers. IncrementID adds one to a decimal counter and zero-pads the result to
 * a given width, and throws Platform::Error on text that is not a non-negative whole number or
 * that overflows. The folder getters build their paths on the application folder of the
 * ProgramFolder fixture. NewDatabaseFolderName returns DB_ names that differ between calls and
 * that skip folders already on disk.
 */
#include "database/pCommon.h"
#include "database/pVRKCommon.h"
#include "platform/core/Exception.h"
#include "platform/core/ProgramFolders.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QDir>
#include <QRegularExpression>

TEST(HerdCounter, IncrementIdCountsOnAndRefusesWhatIsNoCounter)
{
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    // The width is a minimum, not a limit. Eleven nines plus one becomes twelve digits instead of
    // being cut, and "0" with width 11 becomes ten zeros and a 1.
    const Case cases[] = {
        {"00000000041", 11, "00000000042"},
        {"99999999999", 11, "100000000000"},
        {"0", 11, "00000000001"},
        {"41", 2, "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncrementID(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.expected)) << c.text;
    // Empty, lettered, negative and decimal texts throw. So does 9223372036854775807, the largest
    // qint64, because one more would overflow.
    for (const char* bad : {"", "abc", "12a", "-5", "1.5", "9223372036854775807", "99999999999999999999"})
        EXPECT_THROW(IncrementID(QString::fromLatin1(bad), 11), Platform::Error) << bad;
}

using HerdFolders = ProgramFolder;

TEST_F(HerdFolders, FolderGettersBuildOnTheProgramFolder)
{
    const QString sep = QString(QDir::separator());
    const QString app = GetApplicationFolder();
    // The Backup folder is named with a trailing separator and is created on disk, while Common
    // has no trailing separator and is not created.
    EXPECT_EQ(GetBackupFolder(), app + sep + "Backup" + sep);
    EXPECT_TRUE(QFileInfo(app + sep + "Backup").isDir());
    EXPECT_EQ(GetCommonFolder(), app + sep + "Common");
    EXPECT_FALSE(QFileInfo(GetCommonFolder()).exists());
    EXPECT_EQ(GetLocalFolder(), app + sep + "Local");
    EXPECT_EQ(GetUpdateCommonTablesFolder(), app + sep + "UpdateCommonTables");
    // GetTblDefFolder stays empty until a TblDef folder exists. After that it returns the path
    // with a trailing separator.
    EXPECT_EQ(GetTblDefFolder(), QString());
    QDir(app).mkdir(QStringLiteral("TblDef"));
    EXPECT_EQ(GetTblDefFolder(), app + sep + "TblDef" + sep);
}

TEST_F(HerdFolders, NewDatabaseFoldersNeverRepeat)
{
    const QString first = NewDatabaseFolderName();
    const QString second = NewDatabaseFolderName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(GetApplicationFolder() + QDir::separator() + QStringLiteral("DB_")));
    // The name is DB_ followed by three two-digit groups and six digits, plus an optional _n
    // suffix when that name is already taken.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("DB_\\d\\d_\\d\\d_\\d\\d_\\d{6}(_\\d+)?$")).match(first).hasMatch())
        << qPrintable(first);
    // This puts a folder on disk under a candidate name with a suffix, so the following calls must
    // step past it and return no path that already exists.
    QDir().mkpath(second + QStringLiteral("_9")); // an existing folder is skipped too
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(QFileInfo::exists(NewDatabaseFolderName()));
}
