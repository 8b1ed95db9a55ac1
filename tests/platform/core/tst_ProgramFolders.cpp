#include "platform/core/ProgramFolders.h"
#include "tests/platform/core/ProgramFolderFixture.h"

#include <QDir>
#include <QFileInfo>

using ProgramFolders = ProgramFolder;

TEST_F(ProgramFolders, FolderGettersBuildOnTheProgramFolder)
{
    const QString sep = QString(QDir::separator());
    const QString app = GetApplicationFolder();
    EXPECT_EQ(app, QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(GetTempFolder(), app + sep + "Temp" + sep);
    EXPECT_EQ(GetTempListsFolder(), app + sep + "TempLists" + sep);
    EXPECT_EQ(GetSettingsFolder(), app + sep + "Settings");
    EXPECT_EQ(GetExportFolder(), app + sep + "Export");
    EXPECT_TRUE(QFileInfo(app + sep + "Export").isDir());

    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(AddBackslash(app), app + sep);
    EXPECT_EQ(AddBackslash(app + sep), app + sep);
}

TEST_F(ProgramFolders, AFolderThatCannotBeCreatedIsStillNamed)
{
    // A file in the way: the folder cannot be made, but a name added to the result
    // must still point into it, never into the current directory.
    write(path(QStringLiteral("Temp")), "in the way");
    const QString temp = GetTempFolder();
    EXPECT_EQ(temp, AddBackslash(GetApplicationFolder() + QDir::separator() + QStringLiteral("Temp")));
    EXPECT_FALSE(QFileInfo(temp).isDir());
}
