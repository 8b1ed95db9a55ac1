// Paths compared as the file system compares them.
#include "platform/core/FilePaths.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(FilePaths, SamePathAndFolder)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir root(tmp.path());
    ASSERT_TRUE(root.mkpath("Pictures/sub"));
    QFile f(root.filePath("Pictures/a.jpg"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    const QString pictures = root.filePath("Pictures");
    const QString file = root.filePath("Pictures/a.jpg");
#ifdef Q_OS_WIN
    // Windows file systems ignore case, so there a name differing only in case is the same path.
    const bool caseCounts = false;
#else
    const bool caseCounts = true;
    // "Link" is a symbolic link to Pictures. Only systems other than Windows create it and run the
    // link case.
    ASSERT_TRUE(QFile::link(pictures, root.filePath("Link")));
#endif
    struct Case {
        const char* tag;
        QString a, b;
        bool same;
    };
    // The "new.jpg" case names a file that does not exist, so its dots must be resolved without
    // the file being there. Empty paths never match, not even each other.
    const Case cases[] = {
        {"the very text", file, file, true},
        {"dots resolved", root.filePath("Pictures/sub/../a.jpg"), file, true},
        {"a file not there yet", root.filePath("Pictures/./new.jpg"), root.filePath("Pictures/new.jpg"), true},
        {"case as the file system has it", root.filePath("Pictures/A.JPG"), file, !caseCounts},
        {"another file", root.filePath("Pictures/b.jpg"), file, false},
        {"empty names nothing", QString(), QString(), false},
#ifndef Q_OS_WIN
        {"through a link", root.filePath("Link/a.jpg"), file, true},
#endif
    };
    for (const Case& c : cases)
        EXPECT_EQ(Platform::SameFileSystemPath(c.a, c.b), c.same) << c.tag;

    EXPECT_TRUE(Platform::FileLiesInFolder(file, pictures));
    EXPECT_TRUE(Platform::FileLiesInFolder(root.filePath("Pictures/sub/../a.jpg"), pictures));
    // Only files directly in the folder count, not those deeper down.
    EXPECT_FALSE(Platform::FileLiesInFolder(root.filePath("Pictures/sub/a.jpg"), pictures)); // a sub-folder
    EXPECT_FALSE(Platform::FileLiesInFolder(root.filePath("a.jpg"), pictures));
    // A folder name differing only in case follows the same rule as `SameFileSystemPath`.
    EXPECT_EQ(Platform::FileLiesInFolder(file, root.filePath("pictures")), !caseCounts);
}
