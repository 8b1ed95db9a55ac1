// A restore killed at any step leaves the database that was there usable and whole,
// and the next restore of the same archive still works.

#include "BackupFixture.h"

#include "pBackupRestore.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using RestoreKilled = BackupFixture;

TEST_F(RestoreKilled, OldDatabaseSurvivesAKillAtEveryStepBeforeTheStoreIsReplaced)
{
    for (const char* killAt : {"extracted", "checked", "closed", "staged", "files-replaced"}) {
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

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            startModules();
            const std::string wanted = killAt;
            SetRestoreStepHookForTesting([&](const char* step) {
                if (wanted == step)
                    ::kill(::getpid(), SIGKILL);
            });
            RestoreHerdDatabase(archive);
            ::_exit(3); // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), SIGKILL);

        EXPECT_EQ(integrity(herd), "ok");
        EXPECT_EQ(tableContents(herd), old);

        // The program starts on it as before, and the restore can be made again.
        m_messages.clear();
        startModules();
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        EXPECT_TRUE(sameFolder(SavedSettings.DatabasePath, herd));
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
