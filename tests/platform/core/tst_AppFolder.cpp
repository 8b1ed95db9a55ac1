/*
 * Checks that a folder set for testing stands in for the program folder. It comes back in native
 * separators without its trailing separator, the program file path moves into it, and an empty
 * setting brings back the real folder.
 */
#include "platform/core/AppFolder.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(AppFolder, TheTestFolderReplacesTheProgramFolderUntilReset)
{
    const QString real = Platform::applicationFolder();
    EXPECT_TRUE(QFileInfo(Platform::applicationFilePath()).isFile());
    EXPECT_FALSE(real.endsWith(Platform::pathSeparator()));

    QTemporaryDir dir;
    // A trailing "/" is given on purpose: the folder read back is dir.path() in native separators,
    // with the separator dropped.
    Platform::setApplicationFolderForTesting(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(Platform::applicationFolder(), QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(QFileInfo(Platform::applicationFilePath()).absolutePath(), QFileInfo(dir.path()).absoluteFilePath());
    Platform::setApplicationFolderForTesting(QString());
    EXPECT_EQ(Platform::applicationFolder(), real);
}
