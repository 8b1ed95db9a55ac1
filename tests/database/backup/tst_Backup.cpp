// Backups of herd database folders: names, contents, the info file, and never an
// archive replaced or a success without an archive.

#include "tests/database/backup/BackupFixture.h"

#include "database/pBackupRestore.h"
#include "database/pDatabaseInfo.h"
#include "database/pHerdDatabase.h"

#include "database/pCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"
#include "platform/zip/ZipArchive.h"

#include <QCryptographicHash>
#include <QRegularExpression>

namespace {

// An unreadable or absent file reads as empty, so a log that was never written simply contains
// nothing.
QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString errorLog()
{
    return QString::fromUtf8(readAll(GetErrorLogFileName()));
}

} // namespace

using Backup = BackupFixture;

// Folder, description and timestamp are joined as given; only the description is filtered. "Herd
// #1/A" loses '#' and '/' to become "Herd 1A", and "../..\\x_y" keeps only "x_y".
// fromNativeSeparators makes the expected slashes hold on every platform.
TEST(BackupNames, AutomaticNameKeepsLettersDigitsBlanksAndUnderscores)
{
    struct Case {
        const char* description;
        const char* expected;
    };
    const Case cases[] = {
        {"Main Database", "/b/Main Database Backup_03_07_15_142501.zip"},
        {"Herd #1/A", "/b/Herd 1A Backup_03_07_15_142501.zip"},
        {"../..\\x_y", "/b/x_y Backup_03_07_15_142501.zip"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(QDir::fromNativeSeparators(AutomaticBackupFileName("/b", c.description, "03_07_15_142501")),
                  c.expected)
            << c.description;
}

TEST_F(Backup, ArchiveHoldsTheProgramsFilesOfTheFolderAndAManifestOfTheCheckedStore)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 5);
    // A subfolder and an unrelated document sit beside the program's own files; the entry list
    // below shows that neither travels.
    ASSERT_TRUE(QDir().mkpath(herd + "/Sub"));
    for (const char* name : {"Sub/inner.txt", "WeightRatiosMessages.txt", "letter.doc"}) {
        QFile file(herd + "/" + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QString archive;
    ASSERT_EQ(BackupHerdDatabase("Herd #1/A", herd, QString(), QString(), archive), BackupDone)
        << m_messages.errors().join("\n").toStdString();

    EXPECT_TRUE(sameFolder(QFileInfo(archive).path(), GetBackupFolder()));
    EXPECT_TRUE(QRegularExpression("^Herd 1A Backup_\\d\\d_\\d\\d_\\d\\d_\\d{6}\\.zip$")
                    .match(QFileInfo(archive).fileName())
                    .hasMatch())
        << archive.toStdString();
    // Only what the program keeps in a database folder travels, and the manifest.
    QStringList entries = Platform::Zip::entryNames(archive);
    entries.sort();
    EXPECT_EQ(entries,
              QStringList({"BackupManifest.dat", "DatabaseInfo.dat", "Tables.sqlite", "WeightRatiosMessages.txt"}));

    // The manifest names the store as it was checked and zipped.
    const QByteArray store = readAll(herd + "/Tables.sqlite");
    const QByteArray manifest = Platform::Zip::readEntry(archive, "BackupManifest.dat", 4096);
    // The manifest is an INI-style section with CRLF line ends, giving the store's byte size and
    // lowercase hex SHA-256. readEntry is capped at 4096 bytes, far above this text.
    EXPECT_EQ(manifest, "[Backup Manifest]\r\nFile=Tables.sqlite\r\nSize=" + QByteArray::number(store.size())
                            + "\r\nSHA-256=" + QCryptographicHash::hash(store, QCryptographicHash::Sha256).toHex()
                            + "\r\n");

    // Backing up also writes the given description and the folder path into the herd's info file.
    const TDatabaseInfo info = ReadDatabaseInfo(DatabaseInfoFilePath(herd));
    EXPECT_EQ(info.DatabaseDescription, "Herd #1/A");
    EXPECT_EQ(info.DatabasePath, herd);
}

TEST_F(Backup, AnExistingArchiveIsNeverReplaced)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    const QString backups = GetBackupFolder();
    // Occupies the name both requests below resolve to, whether or not ".zip" is given. Each
    // request then takes the next free "_N" suffix, and the older file keeps its bytes.
    QFile older(backups + "Herd.zip");
    ASSERT_TRUE(older.open(QIODevice::WriteOnly));
    older.write("an older archive");
    older.close();

    QString first;
    QString second;
    ASSERT_EQ(BackupHerdDatabase("Main Database", herd, QString(), "Herd", first), BackupDone);
    ASSERT_EQ(BackupHerdDatabase("Main Database", herd, QString(), "Herd.zip", second), BackupDone);

    EXPECT_EQ(QFileInfo(first).fileName(), "Herd_2.zip");
    EXPECT_EQ(QFileInfo(second).fileName(), "Herd_3.zip");
    EXPECT_EQ(readAll(backups + "Herd.zip"), "an older archive");
    EXPECT_EQ(files(backups), QStringList({"Herd.zip", "Herd_2.zip", "Herd_3.zip"}));

    // Two automatic backups in one second (an upgrade right after the backup that a
    // restore made) keep both archives.
    QString a;
    QString b;
    // A backup folder with no name takes the automatic name, whose timestamp has one-second
    // resolution. Two calls in a row must still produce distinct files.
    ASSERT_EQ(BackupHerdDatabase("Main Database", herd, GetTempFolder(), QString(), a), BackupDone);
    ASSERT_EQ(BackupHerdDatabase("Main Database", herd, GetTempFolder(), QString(), b), BackupDone);
    EXPECT_NE(a, b);
    EXPECT_TRUE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
}

TEST_F(Backup, NothingToBackUpIsAFailureWithoutAnArchive)
{
    startModules();
    const QString empty = path("EmptyFolder");
    ASSERT_TRUE(QDir().mkpath(empty));
    // A folder that does not exist, an empty path, and a folder with no store all fail. Each also
    // clears the out parameter, which starts as "stale".
    for (const QString& folder : {path("NoSuchFolder"), QString(), empty}) {
        QString archive = "stale";
        EXPECT_EQ(BackupHerdDatabase("Main Database", folder, QString(), QString(), archive), BackupFailed)
            << folder.toStdString();
        EXPECT_TRUE(archive.isEmpty());
    }
    EXPECT_TRUE(files(GetBackupFolder()).isEmpty());
    EXPECT_TRUE(errorLog().contains(path("NoSuchFolder")));
}

TEST_F(Backup, DamagedStoreIsNotBackedUp)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 200);
    // Modules and sessions are closed so the file can be rewritten underneath them.
    stopModules();
    ts::Session::instance().closeAll();
    // A page in the middle of the store overwritten: still opens, fails the whole check.
    QFile store(herd + "/Tables.sqlite");
    ASSERT_TRUE(store.open(QIODevice::ReadWrite));
    const qint64 pageSize = 4096;
    ASSERT_GT(store.size(), 8 * pageSize);
    // Rounds to a page boundary near the middle: a 40-page file is written at 20 × 4096 = 81920.
    // The size check above keeps this away from the first pages.
    store.seek((store.size() / pageSize / 2) * pageSize);
    store.write(QByteArray(pageSize, '\x5a'));
    store.close();

    // Cleared so that messages from the setup above cannot be mistaken for ones raised by this
    // backup.
    m_messages.clear();
    QString archive = "stale";
    EXPECT_EQ(BackupHerdDatabase("Main Database", herd, QString(), QString(), archive), BackupFailed);
    EXPECT_TRUE(archive.isEmpty());
    EXPECT_TRUE(files(GetBackupFolder()).isEmpty());
    EXPECT_TRUE(errorLog().contains("Error: cannot backup the database folder: " + herd)) << errorLog().toStdString();
}

TEST_F(Backup, BackupBeforeMoveTakesTheOpenDatabaseIntoTheBackupFolderAndKeepsItOpen)
{
    startModules();
    QString description = SavedSettings.DatabaseDescription;
    QString folder = SavedSettings.DatabasePath;
    ASSERT_TRUE(OpenHerdDatabase(description, folder));
    ASSERT_TRUE(DM_Livestock->tblLivestockData->isActive());
    // An empty argument lets the archive take its automatic name in the backup folder; the check
    // below expects exactly one such file.
    ASSERT_EQ(BackupBeforeMove(QString()), BackupDone);
    // The wizard goes on with the herd tables it had open.
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_TRUE(DM_Livestock->tblDatabases->isActive());
    const QStringList made = files(GetBackupFolder());
    ASSERT_EQ(made.size(), 1);
    EXPECT_TRUE(made.first().startsWith("Main Database Backup_"));
}
