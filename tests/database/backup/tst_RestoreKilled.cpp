// A restore killed at any step leaves the database that was there usable and whole,
// the next start removes what it left, and the next restore of the same archive still
// works; a killed backup leaves nothing behind after the next start either.

#include "tests/database/backup/BackupFixture.h"

#include "database/pBackupRestore.h"
#include "database/pCommon.h"
#include "database/pHerdDatabase.h"

#include <QRegularExpression>

#include <csignal>
#include <functional>
#include <sys/wait.h>
#include <unistd.h>

class RestoreKilled : public BackupFixture {
protected:
    // Runs work in a child process with the modules started that is killed at the step.
    void killedAt(const char* killAt, const std::function<void()>& work)
    {
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            startModules();
            const std::string wanted = killAt;
            SetRestoreStepHookForTesting([&](const char* step) {
                if (wanted == step)
                    ::kill(::getpid(), SIGKILL);
            });
            work();
            ::_exit(3); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);
    }

    QStringList leftovers() const
    {
        QStringList found;
        QDirIterator it(path("."), QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot,
                        QDirIterator::Subdirectories);
        static const QRegularExpression pattern("(^Restore_|^\\.restoring$|\\.zip\\.part($|\\.)|\\.backup-pending$)");
        while (it.hasNext()) {
            it.next();
            if (pattern.match(it.fileName()).hasMatch())
                found << it.filePath();
        }
        return found;
    }

    QStringList databaseFolders() const
    {
        return QDir(path(".")).entryList({"DB_*"}, QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(RestoreKilled, OldDatabaseSurvivesAKillAtEveryStepBeforeTheStoreIsReplaced)
{
    for (const char* killAt : {"extracted", "checked-store", "checked", "closed", "staged", "files-replaced"}) {
        SCOPED_TRACE(killAt);
        startModules();
        const QString herd = SavedSettings.DatabasePath;
        addAnimals(herd, 1, 20);
        QString archive;
        ASSERT_EQ(BackupHerdDatabase("Main Database", herd, QString(), QString(), archive), BackupDone);
        const QStringList backedUp = tableContents(herd);
        addAnimals(herd, 100, 3);
        const QStringList old = tableContents(herd);
        stopModules();
        ts::Session::instance().closeAll();

        killedAt(killAt, [&] { RestoreHerdDatabase(archive); });

        EXPECT_EQ(integrity(herd), "ok");
        EXPECT_EQ(tableContents(herd), old);

        // The program starts on it as before, without what the restore left, and the
        // restore can be made again.
        m_messages.clear();
        startModules();
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd));
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_EQ(tableContents(herd), old);
        EXPECT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();
        EXPECT_EQ(tableContents(herd), backedUp);
        EXPECT_FALSE(QFileInfo::exists(herd + "/.restoring"));

        stopModules();
        ts::Session::instance().closeAll();
        // Each step starts from a fresh program folder layout of its own herd.
        QDir(herd).removeRecursively();
        QFile::remove(path("Settings/VRK_Settings.ini"));
        QFile::remove(GetSettingsFileName());
        for (const QString& f : files(GetBackupFolder()))
            QFile::remove(GetBackupFolder() + f);
        // Drop the databases list rows so "Main Database" is made anew.
        ts::Database common(ts::Session::instance(), QString(), path("Common"));
        common.execute("DELETE FROM \"Databases\"");
        common.close();
        ts::Session::instance().closeFolder(path("Common"));
        SavedSettings = recSavedSettings();
    }
}

TEST_F(RestoreKilled, NextStartRemovesANewDatabaseWhoseRestoreWasKilled)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 20);
    const QStringList main = tableContents(herd);
    stopModules();
    ts::Session::instance().closeAll();
    int n = 0;
    for (const char* killAt : {"extracted", "checked", "closed", "staged", "files-replaced", "committed"}) {
        SCOPED_TRACE(killAt);
        // An archive of a database the list does not know: the restore makes a new folder.
        startModules();
        QString archive;
        const QString description = QStringLiteral("Other Herd %1").arg(++n);
        ASSERT_EQ(BackupHerdDatabase(description, herd, QString(), QString(), archive), BackupDone);
        const QStringList rows = databaseRows();
        const QStringList folders = databaseFolders();
        stopModules();
        ts::Session::instance().closeAll();

        killedAt(killAt, [&] { RestoreHerdDatabase(archive); });

        m_messages.clear();
        startModules();
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd));
        EXPECT_EQ(databaseRows(), rows);
        EXPECT_EQ(databaseFolders(), folders);
        EXPECT_EQ(leftovers(), QStringList());
        EXPECT_EQ(tableContents(herd), main);

        // Made again, it is listed and opened.
        ASSERT_EQ(RestoreHerdDatabase(archive), RestoreDone) << m_messages.errors().join("\n").toStdString();
        EXPECT_EQ(databaseRows().size(), rows.size() + 1);
        EXPECT_EQ(SavedSettings.DatabaseDescription, description);
        EXPECT_EQ(tableContents(SavedSettings.DatabasePath), main);
        // Back on the main herd for the next step.
        QString d = "Main Database";
        QString p = herd;
        ASSERT_TRUE(OpenHerdDatabase(d, p));
        stopModules();
        ts::Session::instance().closeAll();
    }
}

TEST_F(RestoreKilled, NextStartRemovesTheUnfinishedArchiveOfAKilledBackup)
{
    startModules();
    const QString herd = SavedSettings.DatabasePath;
    addAnimals(herd, 1, 5);
    stopModules();
    ts::Session::instance().closeAll();
    // The user's own files beside the backups stay.
    const QString chosen = path("Chosen Folder");
    ASSERT_TRUE(QDir().mkpath(chosen));
    for (const QString& keep : {chosen + "/keep.zip", chosen + "/notes.part", GetBackupFolder() + "older.zip"}) {
        QFile f(keep);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // What a backup killed inside the zip library leaves: its temporary file.
    QFile libraryTemporary(GetBackupFolder() + "Main Database Backup_26_01_02_030405.zip.part.Ab12Cd");
    ASSERT_TRUE(libraryTemporary.open(QIODevice::WriteOnly));
    libraryTemporary.close();

    killedAt("backup-zipped", [&] {
        QString archive;
        BackupHerdDatabase("Main Database", herd, chosen, "Herd.zip", archive);
    });
    ASSERT_TRUE(QFileInfo::exists(chosen + "/Herd.zip.part"));

    m_messages.clear();
    startModules();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(leftovers(), QStringList());
    EXPECT_EQ(files(chosen), QStringList({"keep.zip", "notes.part"}));
    EXPECT_EQ(files(GetBackupFolder()), QStringList({"older.zip"}));

    QString archive;
    EXPECT_EQ(BackupHerdDatabase("Main Database", herd, chosen, "Herd.zip", archive), BackupDone);
    EXPECT_EQ(files(chosen), QStringList({"Herd.zip", "keep.zip", "notes.part"}));
}
