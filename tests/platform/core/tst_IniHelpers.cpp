/*
 * Checks the one-call INI helpers, which open a file, read or write one value and, for writes,
 * save at once. A write whose save fails returns false. A read of a path that cannot be read as a
 * file throws `Platform::Error` instead of giving the default.
 */
#include "platform/core/Exception.h"
#include "platform/core/IniHelpers.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QDir>

using IniHelpers = ProgramFolder;

TEST_F(IniHelpers, IniHelpersWriteAtOnceAndPassReadFailuresOn)
{
    const QString file = path(QStringLiteral("DatabaseInfo.dat"));
    EXPECT_TRUE(IniWriteBool(file, QStringLiteral("Update"), QStringLiteral("Convert IDs"), true));
    EXPECT_TRUE(
        IniWriteString(file, QStringLiteral("Database Info"), QStringLiteral("Version"), QStringLiteral("1.0.0")));
    // Each write saved immediately, so both sections are already on disk, in the order written.
    EXPECT_EQ(read(file), QByteArray("[Update]\r\nConvert IDs=1\r\n[Database Info]\r\nVersion=1.0.0\r\n"));
    EXPECT_TRUE(IniReadBool(file, QStringLiteral("Update"), QStringLiteral("Convert IDs"), false));
    // A missing key gives the default, false.
    EXPECT_FALSE(IniReadBool(file, QStringLiteral("Update"), QStringLiteral("VRK Defaults"), false));
    EXPECT_EQ(IniReadString(file, QStringLiteral("Database Info"), QStringLiteral("Version"), QString()),
              QStringLiteral("1.0.0"));
    EXPECT_FALSE(IniWriteString(path(QStringLiteral("missing/x.ini")), QStringLiteral("A"), QStringLiteral("B"),
                                QStringLiteral("C")));
    // A folder in place of the file cannot be read.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
    EXPECT_THROW(IniReadString(path(QStringLiteral("folder.ini")), QStringLiteral("A"), QStringLiteral("B"), QString()),
                 Platform::Error);
}
