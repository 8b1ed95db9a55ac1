// Restoring backups: the same database, a new database, the folder taken for an
// archive's recorded path, the description prompt, and hostile archives refused with
// the database untouched.

#include "tests/database/backup/BackupFixture.h"
#include "tests/database/backup/StoredZip.h"

#include "database/pBackupRestore.h"
#include "database/pDatabaseInfo.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/FileVersion.h"
#include "platform/core/ProgramFolders.h"
#include "platform/zip/ZipArchive.h"

#include <QCryptographicHash>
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
            // Made by this program version: the restored database needs no upgrade.
            const QString program = Platform::applicationFilePath();
            EXPECT_TRUE(WriteDatabaseIdentity(DatabaseInfoFilePath(work), program, GetFileVersion(program), description,
                                              recordedPath, QString()));
            EXPECT_TRUE(WriteBackupIdentity(DatabaseInfoFilePath(work), description, recordedPath));
        }
        const QString zip = path(name + ".zip");
        EXPECT_TRUE(Platform::Zip::zipFolder(work, zip, false).ok);
        QDir(work).removeRecursively();
        return zip;
    }

    // The herd's store bytes after the statements ran on a copy of it.
    QByteArray storeAfter(const QString& name, const QStringList& statements)
    {
        const QString work = path("store_" + name);
        QDir(work).removeRecursively();
        EXPECT_TRUE(QDir().mkpath(work));
        ts::Session::instance().closeFolder(herd);
        EXPECT_TRUE(QFile::copy(herd + "/Tables.sqlite", work + "/Tables.sqlite"));
        {
            ts::Database db(ts::Session::instance(), QString(), work);
            for (const QString& sql : statements)
                db.execute(sql);
            db.close();
        }
        ts::Session::instance().closeFolder(work);
        const QByteArray bytes = readAll(work + "/Tables.sqlite");
        QDir(work).removeRecursively();
        return bytes;
    }

    QStringList newFolders() const { return QDir(path(".")).entryList({"DB_*"}, QDir::Dirs | QDir::NoDotAndDotDot); }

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

// The row of the description names a folder no restore may fill: the files go to a new
// folder of the program and that row, not a second one, names it.
TEST_F(Restore, ListedDatabaseInAFolderNoRestoreMayFillMovesToANewFolder)
{
    const QString listedIn[] = {path("Common"), "C:\\Herds\\DB_1"};
    for (const QString& unusable : listedIn) {
        SCOPED_TRACE(unusable.toStdString());
        ts::Table* databases = DM_Livestock->tblDatabases;
        if (!databases->isActive())
            databases->open();
        ASSERT_TRUE(databases->locate("Description", "Main Database"));
        const QString prefix = databases->fieldByName("DatabasePrefix").asString();
        databases->edit();
        databases->fieldByName("Database Path").setValue(unusable);
        databases->post();
        ASSERT_FALSE(QFileInfo::exists(path("Common/DatabaseInfo.dat")));
        m_messages.clear();

        ASSERT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();

        EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
        const QString folder = SavedSettings.DatabasePath;
        EXPECT_TRUE(sameFolder(QFileInfo(folder).path(), path("."))) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("DB_")) << folder.toStdString();
        const QStringList rows = databaseRows();
        ASSERT_EQ(rows.size(), 1) << rows.join("\n").toStdString();
        const QStringList row = rows.first().split('|');
        EXPECT_EQ(row[0], "Main Database");
        EXPECT_TRUE(sameFolder(row[1], folder)) << row[1].toStdString();
        EXPECT_EQ(row[2], prefix);
        EXPECT_EQ(tableContents(folder), backedUp);
        EXPECT_FALSE(QFileInfo::exists(path("Common/DatabaseInfo.dat")));
        EXPECT_EQ(tableContents(herd), changed);
    }
}

TEST_F(Restore, UnlistedDescriptionBecomesANewDatabaseAndTheRecordedFolderIsNotTouched)
{
    const QString far = archiveRecording("far", "Far Herd", herd);

    // Made by hand, without a manifest: the whole check is made instead.
    ASSERT_FALSE(Platform::Zip::entryNames(far).contains("BackupManifest.dat"));
    ASSERT_TRUE(Platform::Zip::entryNames(archive).contains("BackupManifest.dat"));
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

TEST_F(Restore, ANewDatabaseGetsAFolderOfTheProgramWhateverFolderTheArchiveRecords)
{
    QFile marker(path("marker.txt"));
    ASSERT_TRUE(marker.open(QIODevice::WriteOnly));
    marker.close();
    ASSERT_TRUE(QDir().mkpath(path("Elsewhere")));
    // A folder outside the program's, as a crafted archive would name it.
    QTemporaryDir outside;
    ASSERT_TRUE(outside.isValid());
    ASSERT_TRUE(QDir().mkpath(outside.filePath(".ssh")));
    const auto outsideListing = [&] {
        QStringList all;
        QDirIterator it(outside.path(), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            all << it.next();
        all.sort();
        return all;
    };
    const QStringList outsideBefore = outsideListing();
    const QString recorded[] = {
        QString(),
        "Herds/DB_1",
        "C:\\Herds\\DB_03_07_15_142501\\",
        path("."),
        path("Elsewhere"),
        path("Elsewhere/Restored"),
        outside.filePath(".ssh"),
        outside.filePath("Herd"),
        path("Common/../.."),
        path("Common/../../Herd"),
    };
    int n = 0;
    for (const QString& folderInArchive : recorded) {
        SCOPED_TRACE(folderInArchive.toStdString());
        const QString description = QStringLiteral("Herd %1").arg(++n);
        const QString zip = archiveRecording(QStringLiteral("case%1").arg(n), description, folderInArchive);
        m_messages.clear();
        ASSERT_EQ(RestoreHerdDatabase(zip), RestoreDone)
            << m_messages.errors().join("\n").toStdString() << errorLogText().toStdString();
        const QString folder = SavedSettings.DatabasePath;
        EXPECT_EQ(SavedSettings.DatabaseDescription, description);
        EXPECT_TRUE(sameFolder(QFileInfo(folder).path(), path("."))) << folder.toStdString();
        EXPECT_TRUE(QFileInfo(folder).fileName().startsWith("DB_")) << folder.toStdString();
        EXPECT_EQ(tableContents(folder), changed);
        EXPECT_TRUE(QFileInfo::exists(path("marker.txt")));
        EXPECT_TRUE(QFileInfo(path("Common/Tables.sqlite")).isFile());
    }
    EXPECT_TRUE(files(path("Elsewhere")).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(path("Elsewhere/Restored")));
    EXPECT_FALSE(QFileInfo::exists(QFileInfo(path(".")).absolutePath() + "/Herd"));
    EXPECT_EQ(outsideListing(), outsideBefore);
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

// The info file of an archive made by this program version, so the restore has no
// upgrade to run and judges the store as it is.
static QByteArray thisVersionInfo(const QString& herd)
{
    const QString program = Platform::applicationFilePath();
    return "[Database Info]\r\nApplication=" + program.toUtf8() + "\r\nVersion=" + GetFileVersion(program).toUtf8()
           + "\r\nDatabase Description=Main Database\r\nDatabase Path=" + herd.toUtf8() + "\r\n";
}

// The info file as a backup alone writes it: no version, so the restore takes the herd
// for one of an older shape that the upgrade brings up to date.
static QByteArray backupOnlyInfo(const QString& herd)
{
    return "[Database Info]\r\nDatabase Description=Main Database\r\nDatabase Path=" + herd.toUtf8() + "\r\n";
}

// Statements dropping every table of the herd but the animals.
static QStringList dropAllButTheAnimals(const QString& herd)
{
    QStringList drops;
    ts::Database db(ts::Session::instance(), QString(), herd);
    for (const QString& table : db.tables())
        if (table != "LivestockData")
            drops << "DROP TABLE \"" + table + "\"";
    db.close();
    ts::Session::instance().closeFolder(herd);
    return drops;
}

TEST_F(Restore, HostileArchivesAreRefusedAndTheDatabaseIsUntouched)
{
    const QByteArray backup = readAll(archive);
    const QByteArray info = thisVersionInfo(herd);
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
    const QByteArray manifest = Platform::Zip::readEntry(archive, "BackupManifest.dat", 4096);
    ASSERT_FALSE(manifest.isEmpty());
    const QByteArray damaged = storeBytes.left(storeBytes.size() - 4096);
    // A page in the middle overwritten, and a manifest of those very bytes: the quick
    // check still finds it.
    QByteArray overwritten = storeBytes;
    overwritten.replace((storeBytes.size() / 4096 / 2) * 4096, 4096, QByteArray(4096, '\x5a'));
    const QByteArray damagedManifest =
        "[Backup Manifest]\r\nFile=Tables.sqlite\r\nSize=" + QByteArray::number(overwritten.size())
        + "\r\nSHA-256=" + QCryptographicHash::hash(overwritten, QCryptographicHash::Sha256).toHex() + "\r\n";
    const QByteArray withoutTable = storeAfter("notable", {"DROP TABLE \"MedicalRecords\""});
    const QByteArray withoutField = storeAfter("nofield", {"ALTER TABLE \"MedicalRecords\" DROP COLUMN \"Reason\""});
    const QByteArray onlyAnimals = storeAfter("onlyanimals", dropAllButTheAnimals(herd));
    const QByteArray olderWithoutWeighings = storeAfter("noweighings", {"DROP TABLE \"RateOfGain\""});
    const QByteArray olderInfo = backupOnlyInfo(herd);
    // An entry that expands a thousand fold: refused before anything is written.
    const QString bombFolder = path("bomb");
    ASSERT_TRUE(QDir().mkpath(bombFolder));
    ASSERT_TRUE(QFile::copy(before, bombFolder + "/Tables.sqlite"));
    {
        QFile log(bombFolder + "/UpdateLogFile.txt");
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        const QByteArray zeros(1 << 20, '\0');
        for (int i = 0; i < 80; ++i)
            log.write(zeros);
    }
    ASSERT_TRUE(Platform::Zip::zipFolder(bombFolder, dir + "/bomb.zip", false).ok);
    QDir(bombFolder).removeRecursively();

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
        {"damaged store", zip("damaged.zip", {{"DatabaseInfo.dat", info}, {"Tables.sqlite", damaged}})},
        {"damaged store with its own manifest",
         zip("damagedmanifest.zip",
             {{"DatabaseInfo.dat", info}, {"Tables.sqlite", overwritten}, {"BackupManifest.dat", damagedManifest}})},
        {"store other than the manifest's",
         zip("mismatch.zip",
             {{"DatabaseInfo.dat", info}, {"Tables.sqlite", storeBytes}, {"BackupManifest.dat", manifest}})},
        {"manifest that is none",
         zip("badmanifest.zip", {{"Tables.sqlite", storeBytes}, {"BackupManifest.dat", "SHA-256=whatever"}})},
        {"two info files", zip("twoinfo.zip", {{"DatabaseInfo.dat", info},
                                               {"Tables.sqlite", storeBytes},
                                               {"DatabaseInfo.dat", "[Database Info]\r\nDatabase Path=/tmp\r\n"}})},
        {"two info files in other case",
         zip("twoinfocase.zip",
             {{"DatabaseInfo.dat", info}, {"Tables.sqlite", storeBytes}, {"DATABASEINFO.DAT", info}})},
        {"a file no backup makes", zip("extra.zip", {{"DatabaseInfo.dat", info},
                                                     {"Tables.sqlite", storeBytes},
                                                     {"id_ed25519", "-----BEGIN OPENSSH PRIVATE KEY-----"}})},
        {"store without a herd table",
         zip("notable.zip", {{"DatabaseInfo.dat", info}, {"Tables.sqlite", withoutTable}})},
        {"store without a field", zip("nofield.zip", {{"DatabaseInfo.dat", info}, {"Tables.sqlite", withoutField}})},
        // A herd of an older shape still holds every table every version of the herd had.
        {"older herd holding only its animals",
         zip("onlyanimals.zip", {{"DatabaseInfo.dat", olderInfo}, {"Tables.sqlite", onlyAnimals}})},
        {"older herd without its weighings",
         zip("noweighings.zip", {{"DatabaseInfo.dat", olderInfo}, {"Tables.sqlite", olderWithoutWeighings}})},
        {"older herd without its info file", zip("noinfo.zip", {{"Tables.sqlite", onlyAnimals}})},
        {"expanding entry", dir + "/bomb.zip"},
    };
    const QStringList rows = databaseRows();
    const QStringList folders = newFolders();
    for (const Case& c : cases) {
        m_messages.clear();
        EXPECT_EQ(RestoreHerdDatabase(c.file), RestoreFailed) << c.tag;
        ASSERT_EQ(m_messages.errors().size(), 1) << c.tag;
        EXPECT_TRUE(m_messages.errors().first().contains(c.file)) << c.tag;
        EXPECT_TRUE(m_messages.errors().first().contains("No database was changed.")) << c.tag;
        EXPECT_EQ(tableContents(herd), changed) << c.tag;
        EXPECT_EQ(databaseRows(), rows) << c.tag;
        EXPECT_EQ(newFolders(), folders) << c.tag;
        EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd)) << c.tag;
        EXPECT_FALSE(QFileInfo::exists(path("evil.txt"))) << c.tag;
        EXPECT_FALSE(QFileInfo::exists(QFileInfo(path(".")).absolutePath() + "/evil.txt")) << c.tag;
        EXPECT_TRUE(QDir(GetTempFolder()).entryList({"Restore_*"}, QDir::Dirs).isEmpty()) << c.tag;
    }
}

TEST_F(Restore, TriggersViewsAndWhatNoDefinitionNamesAreDroppedBeforeTheStoreIsUsed)
{
    const QByteArray hostile = storeAfter(
        "trigger",
        {"CREATE TRIGGER \"Wipe\" AFTER UPDATE ON \"LivestockData\" BEGIN DELETE FROM \"RateOfGain\"; END",
         "CREATE TRIGGER \"WipeOnInsert\" AFTER INSERT ON \"MedicalRecords\" BEGIN DELETE FROM \"LivestockData\"; END",
         "CREATE VIEW \"Everything\" AS SELECT * FROM \"LivestockData\"", "CREATE TABLE \"Smuggled\" (x TEXT)",
         "CREATE INDEX \"LivestockData.SI_Computed\" ON \"LivestockData\" (lower(\"Tag No\"))",
         "CREATE INDEX \"LivestockData.SI_Partial\" ON \"LivestockData\" (\"Sex\") WHERE \"Sex\" = 'F'"});
    const QByteArray info = thisVersionInfo(herd);
    const QString zip = path("trigger.zip");
    ASSERT_TRUE(writeStoredZip(zip, {{"DatabaseInfo.dat", info}, {"Tables.sqlite", hostile}}));

    ASSERT_EQ(RestoreHerdDatabase(zip), RestoreDone) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(tableContents(herd), changed);

    ts::Database db(ts::Session::instance(), QString(), herd);
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE type IN ('trigger', 'view')").toInt(), 0);
    EXPECT_FALSE(db.hasTable("Smuggled"));
    EXPECT_EQ(db.scalar("SELECT count(*) FROM sqlite_master WHERE name LIKE '%SI_Computed' OR name LIKE '%SI_Partial'")
                  .toInt(),
              0);
    // The indexes the definitions name are kept.
    EXPECT_GT(
        db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = 'LivestockData'").toInt(), 0);
    const qint64 weighings = db.rowCount("RateOfGain");
    ASSERT_GT(weighings, 0);
    db.execute("UPDATE \"LivestockData\" SET \"Birth Weight\" = 70");
    EXPECT_EQ(db.rowCount("RateOfGain"), weighings);
    db.close();
    ts::Session::instance().closeFolder(herd);
}

TEST_F(Restore, AHerdOfAnOlderShapeIsRestoredAndUpgraded)
{
    // What older versions lacked, the upgrade makes: the pick lists, the breeding records
    // and the pictures.
    const QByteArray older =
        storeAfter("older", {"DROP TABLE \"Pictures\"", "DROP TABLE \"BreedingData\"", "DROP TABLE \"PastureList\"",
                             "ALTER TABLE \"MedicalRecords\" DROP COLUMN \"Reason\""});
    const QString zip = path("older.zip");
    ASSERT_TRUE(writeStoredZip(zip, {{"DatabaseInfo.dat", backupOnlyInfo(herd)}, {"Tables.sqlite", older}}));

    ASSERT_EQ(RestoreHerdDatabase(zip), RestoreDone) << m_messages.errors().join("\n").toStdString();
    ts::Database db(ts::Session::instance(), QString(), herd);
    for (const char* table : {"Pictures", "BreedingData", "PastureList"})
        EXPECT_TRUE(db.hasTable(table)) << table;
    EXPECT_GT(db.fieldNumber("MedicalRecords", "Reason"), 0);
    EXPECT_EQ(db.rowCount("LivestockData"), 23);
    db.close();
    ts::Session::instance().closeFolder(herd);
}

TEST_F(Restore, ABackupOfANewerProgramIsRefusedAndNothingChanges)
{
    const QString program = Platform::applicationFilePath();
    const QString zip = path("newer.zip");
    ts::Session::instance().closeFolder(herd);
    QFile store(herd + "/Tables.sqlite");
    ASSERT_TRUE(store.open(QIODevice::ReadOnly));
    const QByteArray info =
        "[Database Info]\r\nApplication=" + program.toUtf8()
        + "\r\nVersion=99.0.0\r\nDatabase Description=Main Database\r\nDatabase Path=" + herd.toUtf8() + "\r\n";
    ASSERT_TRUE(writeStoredZip(zip, {{"DatabaseInfo.dat", info}, {"Tables.sqlite", store.readAll()}}));
    store.close();
    const QString infoBefore = QString::fromUtf8(readAll(DatabaseInfoFilePath(herd)));
    const QStringList rows = databaseRows();

    EXPECT_EQ(RestoreHerdDatabase(zip), RestoreFailed);
    ASSERT_EQ(m_messages.errors().size(), 1) << m_messages.errors().join("\n").toStdString();
    const QString error = m_messages.errors().first();
    EXPECT_TRUE(error.contains("made by a newer version of the program")) << error.toStdString();
    EXPECT_TRUE(error.contains("No database was changed.")) << error.toStdString();
    EXPECT_EQ(tableContents(herd), changed);
    EXPECT_EQ(QString::fromUtf8(readAll(DatabaseInfoFilePath(herd))), infoBefore);
    EXPECT_EQ(databaseRows(), rows);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
}

TEST_F(Restore, TheQuestionBeforeAHerdIsReplacedNamesTheAnimalsOfBoth)
{
    const QStringList rows = databaseRows();
    m_messages.setDefaultAnswer(false);
    EXPECT_EQ(RestoreHerdDatabase(archive), RestoreCancelled);
    ASSERT_EQ(m_messages.count(Platform::MessageKind::Question), 1);
    const Platform::RecordedMessage question = m_messages.recorded().first();
    EXPECT_EQ(question.text, "The selected backup holds 20 animals.\r\nThe database \"Main Database\" holds 23 animals "
                             "now; the backup will replace all of it.\r\nDo you want to restore the backup?");
    EXPECT_TRUE(question.defaultNo);
    // No: nothing changed, not even the way back was made.
    EXPECT_EQ(tableContents(herd), changed);
    EXPECT_EQ(databaseRows(), rows);
    EXPECT_TRUE(QDir(GetTempFolder()).entryList({"*.zip"}, QDir::Files).isEmpty());

    m_messages.clear();
    m_messages.setDefaultAnswer(true);
    ASSERT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(tableContents(herd), backedUp);
}
