// Restoring backups: the same database, a new database, the folder taken for an
// archive's recorded path, the description prompt, and hostile archives refused with
// the database untouched.

#include "BackupFixture.h"
#include "StoredZip.h"

#include "pBackupRestore.h"
#include "pDatabaseInfo.h"

#include "zip/ZipArchive.h"

#include <QRegularExpression>

namespace {

QByteArray readAll(const QString& fileName)
{
    QFile f(fileName);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QString errorLogText()
{
    return QString::fromUtf8(readAll(GetErrorLogFileName()));
}

} // namespace

class Restore : public BackupFixture {
protected:
    // Main Database with twenty animals, backed up; then changed, so a restore shows.
    void SetUp() override
    {
        BackupFixture::SetUp();
        startModules();
        herd = SavedSettings.DatabasePath;
        addAnimals(herd, 1, 20);
        backedUp = tableContents(herd);
        ASSERT_EQ(BackupHerdDatabase("Main Database", herd, QString(), QString(), archive), BackupDone);
        addAnimals(herd, 100, 3);
        changed = tableContents(herd);
        ASSERT_NE(changed, backedUp);
        m_messages.clear();
    }

    // An archive of the herd's files with the info file saying description and path
    // (no info file at all when withInfo is false).
    QString archiveRecording(const QString& name, const QString& description, const QString& recordedPath,
                             bool withInfo = true)
    {
        const QString work = path("work_" + name);
        QDir(work).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(work));
        ts::Session::instance().closeFolder(herd);
        EXPECT_TRUE(QFile::copy(herd + "/Tables.sqlite", work + "/Tables.sqlite"));
        if (withInfo) {
            EXPECT_TRUE(WriteBackupIdentity(DatabaseInfoFilePath(work), description, recordedPath));
        }
        const QString zip = path(name + ".zip");
        EXPECT_TRUE(Platform::Zip::zipFolder(work, zip, false).ok);
        QDir(work).removeRecursively();
        return zip;
    }

    QStringList newFolders() const
    {
        return QDir(path(".")).entryList({"DB_*"}, QDir::Dirs | QDir::NoDotAndDotDot);
    }

    QString herd;
    QString archive;
    QStringList backedUp;
    QStringList changed;
};

TEST_F(Restore, SameDatabaseGetsItsTablesBackAndTheOldStateIsKeptInTemp)
{
    ASSERT_TRUE(QDir().mkpath(herd + "/Keep"));
    QFile keep(herd + "/Keep/note.txt");
    ASSERT_TRUE(keep.open(QIODevice::WriteOnly));
    keep.close();
    QFile stray(herd + "/stray.txt");
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    ASSERT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();

    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
    EXPECT_EQ(tableContents(herd), backedUp);
    EXPECT_EQ(integrity(herd), "ok");
    EXPECT_EQ(databaseRows().size(), 1);
    EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd));
    // Files directly in the folder are those of the archive; subfolders stay.
    EXPECT_FALSE(QFileInfo::exists(herd + "/stray.txt"));
    EXPECT_TRUE(QFileInfo::exists(herd + "/Keep/note.txt"));
    EXPECT_FALSE(QFileInfo::exists(herd + "/.restoring"));

    // The way back: the state before the restore, in the Temp folder.
    const QStringList temps = QDir(GetTempFolder()).entryList({"Main Database Backup_*.zip"}, QDir::Files);
    ASSERT_EQ(temps.size(), 1);
    const QString back = path("back");
    ASSERT_TRUE(QDir().mkpath(back));
    ASSERT_TRUE(Platform::Zip::extractAll(GetTempFolder() + temps.first(), back).ok);
    EXPECT_EQ(tableContents(back), changed);
    // The scratch folder of the restore is gone.
    EXPECT_TRUE(QDir(GetTempFolder()).entryList({"Restore_*"}, QDir::Dirs).isEmpty());
}

TEST_F(Restore, ListedDatabaseThatLostItsTablesIsRestoredWithoutATemporaryBackup)
{
    ts::Session::instance().closeFolder(herd);
    ASSERT_TRUE(QFile::remove(herd + "/Tables.sqlite"));

    ASSERT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();

    EXPECT_EQ(tableContents(herd), backedUp);
    EXPECT_EQ(databaseRows().size(), 1);
    EXPECT_TRUE(QDir(GetTempFolder()).entryList({"*.zip"}, QDir::Files).isEmpty());
}

TEST_F(Restore, UnlistedDescriptionBecomesANewDatabaseAndTheRecordedFolderIsNotTouched)
{
    const QString far = archiveRecording("far", "Far Herd", herd);

    ASSERT_EQ(RestoreHerdDatabase(far), RestoreDone) << m_messages.errors().join("\n").toStdString();

    const QStringList rows = databaseRows();
    ASSERT_EQ(rows.size(), 2);
    const QStringList found = rows.filter(QRegularExpression("^Far Herd\\|"));
    ASSERT_EQ(found.size(), 1);
    const QStringList row = found.first().split('|');
    EXPECT_EQ(row[0], "Far Herd");
    EXPECT_EQ(row[2], "0002");
    EXPECT_FALSE(sameFolder(row[1], herd));
    EXPECT_EQ(tableContents(row[1]), changed);
    EXPECT_EQ(tableContents(herd), changed);
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Far Herd");
    EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, row[1]));
}

TEST_F(Restore, RecordedPathIsUsedOnlyWhenItIsAFreeFolderOfThisMachine)
{
    QFile marker(path("marker.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(QDir().mkpath(path("Elsewhere")));
    struct Case {
        const char* tag;
        QString recorded;
        bool usedAsIs;
    };
    const Case cases[] = {
        {"empty", QString(), false},
        {"relative", "Herds/DB_1", false},
        {"windows", "C:\\Herds\\DB_03_07_15_142501\\", false},
        {"program folder", path("."), false},
        {"existing folder", path("Elsewhere"), false},
        {"missing folder", path("Elsewhere/Restored"), true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const QString description = QStringLiteral("Herd %1").arg(++n);
        const QString zip = archiveRecording(QStringLiteral("case%1").arg(n), description, c.recorded);
        m_messages.clear();
        ASSERT_EQ(RestoreHerdDatabase(zip), RestoreDone) << c.tag << m_messages.errors().join("\n").toStdString()
                                                         << errorLogText().toStdString();
        const QString folder = SavedSettings.DatabasePath;
        EXPECT_EQ(SavedSettings.DatabaseDescription, description) << c.tag;
        if (c.usedAsIs)
            EXPECT_TRUE(sameFolder(folder, c.recorded)) << c.tag;
        else
            EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("DB_")) << c.tag << folder.toStdString();
        EXPECT_EQ(tableContents(folder), changed) << c.tag;
        EXPECT_TRUE(QFileInfo::exists(path("marker.txt"))) << c.tag;
        EXPECT_TRUE(QFileInfo(path("Common/Tables.sqlite")).isFile()) << c.tag;
    }
    EXPECT_TRUE(files(path("Elsewhere")).isEmpty());
    EXPECT_EQ(tableContents(herd), changed);
}

TEST_F(Restore, DescriptionIsAskedWhenTheArchiveHasNoneAndAStaleTempFileIsIgnored)
{
    // A file left in Temp by an earlier restore names the listed database: it must
    // not send this archive over it.
    ASSERT_TRUE(WriteBackupIdentity(GetTempFolder() + DatabaseInfoFileName, "Main Database", herd));
    const QString anonymous = archiveRecording("anonymous", QString(), QString(), false);
    const QStringList rowsBefore = databaseRows();
    const QStringList foldersBefore = newFolders();

    // Cancel: nothing changes.
    m_input.answers = {std::nullopt};
    EXPECT_EQ(RestoreHerdDatabase(anonymous), RestoreCancelled);
    EXPECT_EQ(m_input.titles, QStringList({"Database Description|Enter a new database description:"}));
    EXPECT_EQ(databaseRows(), rowsBefore);
    EXPECT_EQ(newFolders(), foldersBefore);
    EXPECT_EQ(tableContents(herd), changed);

    // A blank answer is not a description: asked again.
    m_input.titles.clear();
    m_input.answers = {QString("   "), QString("Typed Herd")};
    ASSERT_EQ(RestoreHerdDatabase(anonymous), RestoreDone) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(m_input.titles.size(), 2);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Warning), 1);
    EXPECT_EQ(SavedSettings.DatabaseDescription, "Typed Herd");
    EXPECT_EQ(databaseRows().size(), 2);
    EXPECT_EQ(tableContents(herd), changed);
}

TEST_F(Restore, HostileArchivesAreRefusedAndTheDatabaseIsUntouched)
{
    const QByteArray backup = readAll(archive);
    const QByteArray info = "[Database Info]\r\nDatabase Description=Main Database\r\nDatabase Path=" +
                            herd.toUtf8() + "\r\n";
    const QString dir = path("hostile");
    ASSERT_TRUE(QDir().mkpath(dir));
    auto raw = [&](const QString& name, const QByteArray& bytes) {
        QFile f(dir + "/" + name);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    auto zip = [&](const QString& name, const std::vector<std::pair<QString, QByteArray>>& entries) {
        EXPECT_TRUE(writeStoredZip(dir + "/" + name, entries));
        return dir + "/" + name;
    };
    const QString before = herd + "/Tables.sqlite";
    const QByteArray storeBytes = (ts::Session::instance().closeFolder(herd), readAll(before));

    struct Case {
        const char* tag;
        QString file;
    };
    const Case cases[] = {
        {"missing file", dir + "/none.zip"},
        {"0-byte file", raw("empty.zip", QByteArray())},
        {"truncated archive", raw("truncated.zip", backup.left(backup.size() / 2))},
        {"not a zip", raw("text.zip", "just some text")},
        {"unrelated files", zip("unrelated.zip", {{"letter.txt", "Dear sir"}, {"photo.jpg", "\xff\xd8"}})},
        {"climbing entry", zip("climb.zip", {{"DatabaseInfo.dat", info}, {"../evil.txt", "x"}})},
        {"absolute entry", zip("absolute.zip", {{"/tmp/evil.txt", "x"}, {"Tables.sqlite", storeBytes}})},
        {"entry in a subfolder", zip("sub.zip", {{"Herd/Tables.sqlite", storeBytes}})},
        {"store that is no database", zip("notdb.zip", {{"DatabaseInfo.dat", info}, {"Tables.sqlite", "hello"}})},
        {"empty store", zip("emptystore.zip", {{"DatabaseInfo.dat", info}, {"Tables.sqlite", QByteArray()}})},
        {"damaged store", zip("damaged.zip", {{"DatabaseInfo.dat", info},
                                              {"Tables.sqlite", storeBytes.left(storeBytes.size() - 4096)}})},
    };
    const QStringList rows = databaseRows();
    const QStringList folders = newFolders();
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_EQ(RestoreHerdDatabase(c.file), RestoreFailed) << c.tag;
        ASSERT_EQ(m_messages.errors().size(), 1) << c.tag;
        EXPECT_TRUE(m_messages.errors().first().contains(c.file)) << c.tag;
        EXPECT_EQ(tableContents(herd), changed) << c.tag;
        EXPECT_EQ(databaseRows(), rows) << c.tag;
        EXPECT_EQ(newFolders(), folders) << c.tag;
        EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd)) << c.tag;
        EXPECT_FALSE(QFileInfo::exists(path("evil.txt"))) << c.tag;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path(".")).absolutePath() + "/evil.txt")) << c.tag;
        EXPECT_TRUE(QDir(GetTempFolder()).entryList({"Restore_*"}, QDir::Dirs).isEmpty()) << c.tag;
    }
}
