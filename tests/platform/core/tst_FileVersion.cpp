/*
 * Checks version and timestamp text. `CutVersionZero` drops only a last ".0" part.
 * `GetFileVersion` gives three parts for the running program, and empty text for a file without a
 * version or for an empty path. Timestamps read as yy_MM_dd_HHmmss.
 */
#include "platform/core/AppFolder.h"
#include "platform/core/FileVersion.h"
#include "platform/core/TimeStamp.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QRegularExpression>

using FileVersion = ProgramFolder;

TEST_F(FileVersion, FileVersionIsOursWithOneZeroCut)
{
    EXPECT_EQ(CutVersionZero(QStringLiteral("2.1.4.0")), QStringLiteral("2.1.4"));
    EXPECT_EQ(CutVersionZero(QStringLiteral("2.1.4.10")), QStringLiteral("2.1.4.10"));
    // Only the last zero part goes; the other zeros stay.
    EXPECT_EQ(CutVersionZero(QStringLiteral("1.0.0.0")), QStringLiteral("1.0.0"));
    const QString version = GetFileVersion(Platform::applicationFilePath());
    EXPECT_EQ(version.count(u'.'), 2) << qPrintable(version);
    EXPECT_EQ(GetFileVersion(path(QStringLiteral("Other.exe"))), QString());
    EXPECT_EQ(GetFileVersion(QString()), QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d_\\d\\d_\\d\\d_\\d{6}$")).match(GetTimeStamp()).hasMatch());
    EXPECT_EQ(TimeStampText(QDateTime(QDate(2003, 7, 4), QTime(14, 5, 9))), QStringLiteral("03_07_04_140509"));
}
