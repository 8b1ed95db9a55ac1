/*
 * Checks the wrapper functions ZipArchiveName, ZipFolder, UnzipAll, UnzipFile and LastZipError
 * against real archives in a temporary folder. The fixture points the application folder at that
 * folder and seeds DB_1 with two files. A MessageRecorder collects what would be shown to the
 * user. That lets each test tell failures reported to the user apart from failures left to the
 * caller through LastZipError. makeArchive writes archives with libzip directly, so a test can
 * plant an older archive with entries that must not survive.
 */
#include "database/pCommonZip.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    // Parent folders are created first, so nested paths such as "DB_1/Custom.txt" can be written
    // into an empty temporary folder.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(content);
}

void makeArchive(const QString& path, const QStringList& names)
{
    int code = 0;
    // ZIP_TRUNCATE replaces any file already at the path, so each call starts an archive from
    // nothing.
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const QString& name : names) {
        // Static, so the buffer still exists when zip_close reads it; the source is made with
        // freep 0, so libzip never frees it. The size drops the trailing NUL: five bytes per
        // entry.
        static const char content[] = "stale";
        zip_source_t* source = zip_source_buffer(archive, content, sizeof content - 1, 0);
        ASSERT_GE(zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8), 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

class CommonZipTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    // Records the messages raised during each test; count() and errors() show what reached the
    // user.
    Platform::MessageRecorder messages;

    QString path(const QString& name) const { return dir.filePath(name); }

    void SetUp() override
    {
        // ErrorLog.txt is written under the application folder, which is how the destination test
        // finds it at path("ErrorLog.txt").
        Platform::setApplicationFolderForTesting(dir.path());
        writeFile(path("DB_1/DatabaseInfo.dat"), "[Database Info]\r\n");
        writeFile(path("DB_1/Custom.txt"), "custom");
    }
    // Cleared after each test because the temporary folder is deleted with the fixture.
    void TearDown() override { Platform::setApplicationFolderForTesting({}); }
};

TEST_F(CommonZipTest, ZipNameGetsZipAppendedOnlyWhenItHoldsNone)
{
    struct Case {
        const char* given;
        const char* archive;
    };
    // A name gets ".zip" only when it holds no ".zip" anywhere, in any case: "Herd" becomes
    // "Herd.zip", while "Herd.zipped" and a folder named "old.zip.files" keep the name as given.
    const Case cases[] = {
        {"Herd", "Herd.zip"},           {"Herd.zip", "Herd.zip"},
        {"Herd.ZIP", "Herd.ZIP"},       {"/backups/old.zip.files/Herd", "/backups/old.zip.files/Herd"},
        {"Herd.zipped", "Herd.zipped"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZipArchiveName(QString::fromLatin1(c.given)), QString::fromLatin1(c.archive)) << c.given;
}

// An older "Herd.zip" must not keep entries of files that are gone: a restore would
// bring them back.
TEST_F(CommonZipTest, BackupWithoutZipInTheNameReplacesTheOlderArchiveWhole)
{
    makeArchive(path("Herd.zip"), {"Gone.DB", "Custom.txt"});
    // "Herd" resolves to Herd.zip, so the older archive there is the one replaced, and no file
    // named "Herd" appears.
    ASSERT_TRUE(ZipFolder(path("DB_1"), path("Herd"), false));
    EXPECT_FALSE(QFileInfo::exists(path("Herd")));
    EXPECT_EQ(Platform::Zip::entryNames(path("Herd.zip")), (QStringList{"Custom.txt", "DatabaseInfo.dat"}));
    EXPECT_TRUE(LastZipError().isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(CommonZipTest, FailedZipLeavesNoArchiveAndReportsNothing)
{
    // A folder with no files gives nothing to zip. The wrapper must then remove the older
    // Empty.zip rather than keep it, and report only through LastZipError.
    makeArchive(path("Empty.zip"), {"Old.DB"});
    QDir().mkpath(path("empty"));
    EXPECT_FALSE(ZipFolder(path("empty"), path("Empty.zip"), false));
    EXPECT_FALSE(QFileInfo::exists(path("Empty.zip")));
    EXPECT_FALSE(LastZipError().isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

// The store's data sits partly in its WAL while a connection is open; the backup must
// hold every committed row.
TEST_F(CommonZipTest, ZippingAFolderClosesItsStoreFirst)
{
    using namespace Platform::TableStore;
    // The store is registered on the shared session and left open with 50 committed rows, to show
    // that ZipFolder closes it before reading the folder.
    Database& db = Session::instance().addDatabase("zip_test_herd", path("DB_1"));
    db.open();
    TableDef def;
    def.name = "Animals.DB";
    def.fields.append(FieldDef("Animal ID", FieldType::Alpha, 15));
    db.createTable(def);
    for (int i = 0; i < 50; ++i)
        db.execute("INSERT INTO \"Animals\" (\"Animal ID\") VALUES (?)", {QString::number(i)});
    ASSERT_TRUE(ZipFolder(path("DB_1"), path("Backup.zip"), false));
    EXPECT_FALSE(db.isOpen());
    // Removed so the shared session keeps no registration into later tests.
    Session::instance().removeDatabase("zip_test_herd");

    ASSERT_TRUE(UnzipAll(path("restored"), path("Backup.zip")));
    // A separate Session opens the restored copy, so its row count comes only from the extracted
    // files.
    Session session;
    Database& restored = session.addDatabase("restored", path("restored"));
    restored.open();
    EXPECT_EQ(restored.rowCount("Animals.DB"), 50);
}

TEST_F(CommonZipTest, UnzipAllCreatesOneLevelAndDropsStaleJournals)
{
    // Zipped before the stale journals are planted in the target, so the archive holds the new
    // store alone.
    writeFile(path("DB_1/Tables.sqlite"), "new store");
    ASSERT_TRUE(ZipFolder(path("DB_1"), path("Herd.zip"), false));
    writeFile(path("target/Tables.sqlite-wal"), "journal of an older store");
    writeFile(path("target/Tables.sqlite-shm"), "index of an older journal");

    // UnzipAll must delete the -wal and -shm files left beside the store. A leftover journal would
    // not belong to the newly extracted store.
    ASSERT_TRUE(UnzipAll(path("target"), path("Herd")));
    EXPECT_FALSE(QFileInfo::exists(path("target/Tables.sqlite-wal")));
    EXPECT_FALSE(QFileInfo::exists(path("target/Tables.sqlite-shm")));
    EXPECT_TRUE(QFileInfo::exists(path("target/Tables.sqlite")));

    // "new" does not exist yet; UnzipAll creates this one missing level.
    ASSERT_TRUE(UnzipAll(path("new"), path("Herd.zip")));
    EXPECT_TRUE(QFileInfo::exists(path("new/DatabaseInfo.dat")));
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(CommonZipTest, DestinationThatCannotBeCreatedIsReportedVerbatim)
{
    ASSERT_TRUE(ZipFolder(path("DB_1"), path("Herd.zip"), false));
    // Two levels are missing here, more than the one level UnzipAll creates, so extraction must
    // fail.
    const QString dest = path("missing/parent");

    EXPECT_FALSE(UnzipAll(dest, path("Herd")));
    ASSERT_EQ(messages.errors().size(), 1);
    // A destination failure reaches the user with this exact text, and it is also written to
    // ErrorLog.txt.
    EXPECT_EQ(messages.errors().first(), "Error: cannot extract all files in zip file: " + path("Herd.zip")
                                             + " to: " + dest + "\r\nPlease contact Tolvane Development for support.");

    messages.clear();
    EXPECT_FALSE(UnzipFile(dest, path("Herd.zip"), "DatabaseInfo.dat"));
    ASSERT_EQ(messages.errors().size(), 1);
    EXPECT_EQ(messages.errors().first(), "Error: cannot extract file: DatabaseInfo.dat in zip file: " + path("Herd.zip")
                                             + " to: " + dest + "\r\nPlease contact Tolvane Development for support.");
    EXPECT_TRUE(QFile(path("ErrorLog.txt")).size() > 0);
}

TEST_F(CommonZipTest, FailuresInsideTheArchiveAreLeftToTheCaller)
{
    ASSERT_TRUE(ZipFolder(path("DB_1"), path("Herd.zip"), false));
    // The lower-case name still finds the entry, and the file keeps the archive's spelling.
    EXPECT_TRUE(UnzipFile(path("Temp"), path("Herd.zip"), "databaseinfo.dat"));
    EXPECT_TRUE(QFileInfo::exists(path("Temp/DatabaseInfo.dat")));

    // A missing entry or a missing archive returns false and sets LastZipError, but raises no
    // message.
    EXPECT_FALSE(UnzipFile(path("Temp"), path("Herd.zip"), "Missing.DB"));
    EXPECT_FALSE(UnzipAll(path("Temp"), path("NoSuchArchive.zip")));
    EXPECT_FALSE(LastZipError().isEmpty());
    EXPECT_EQ(messages.count(), 0);
}

} // namespace
