#include "database/upgrade/pUpgradeDatabase.h"

#include "database/dLivestock.h"
#include "database/pBackupRestore.h"
#include "database/pCommonDB.h"
#include "database/pDatabaseInfo.h"
#include "database/pHerdDatabase.h"
#include "database/pOptimize.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "database/upgrade/UpgradeSupport.h"
#include "database/upgrade/dUpdateDatabases.h"
#include "database/upgrade/pConvertIDs.h"
#include "database/upgrade/pUpgradeSteps.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Table.h"

#include <functional>
#include <optional>

using namespace Platform::TableStore;
using Upgrade::ContactLine;
using Upgrade::CRLF;

namespace {

const QString kSource = QStringLiteral("pUpdateVRK");

// The driver's part of the log: each entry an empty line and its text with the time.
// An entry that stands for a once-only step waits for its flag, which is written only
// when the run's work is committed.
class UpgradeLog {
public:
    void add(const QString& text, std::optional<TUpdateStep> flag = {}, const QString& flagError = {})
    {
        m_entries.append({text + LogTimeText(), flag, flagError});
    }

    // Writes the flags of the steps done; an entry whose flag cannot be written is
    // reported instead of logged.
    void writeFlags(const QString& infoFile)
    {
        for (Entry& e : m_entries) {
            if (!e.flag)
                continue;
            if (!WriteUpdateDone(infoFile, *e.flag)) {
                ShowError(e.flagError + CRLF + ContactLine, kSource);
                e.dropped = true;
            }
        }
    }

    void append(const QString& fileName) const
    {
        TLogFile log;
        log.FileName = fileName;
        for (const Entry& e : m_entries)
            if (!e.dropped)
                log.Lines << QString() << e.text;
        Platform::quietly("pUpgradeDatabase", "the upgrade's own outcome is shown; its log is a record only",
                          [&] { log.WriteLog(1); });
    }

private:
    static QString LogTimeText() { return Upgrade::LogTimeText(); }
    struct Entry {
        QString text;
        std::optional<TUpdateStep> flag;
        QString flagError;
        bool dropped = false;
    };
    QList<Entry> m_entries;
};

struct OnceOnlyStep {
    TUpdateStep flag;
    std::function<bool()> run;
    const char* done;
    const char* flagError;
    const char* failed;
};

// A program moved to another folder is the same version: its new path is recorded
// without an upgrade.
void recordMovedProgram(const QString& infoFile)
{
    Platform::quietly("pUpgradeDatabase", "the program's new path is recorded at its next start", [&] {
        const QString program = Platform::applicationFilePath();
        const TDatabaseInfo info = ReadDatabaseInfo(infoFile);
        // A newer program's database keeps naming the program that wrote it.
        if (CompareDatabaseVersion(info.Version, GetFileVersion(program)) != TVersionAge::Same)
            return;
        if (info.Application.compare(program, Qt::CaseInsensitive) != 0)
            IniWriteString(infoFile, DatabaseInfoKeys::InfoSection, DatabaseInfoKeys::Application, program);
    });
}

} // namespace

bool UpgradeDatabase(const QString& description, const QString& databaseFolder, bool refreshLocalTables)
{
    const QString folder = AddBackslash(databaseFolder);
    const QString infoFile = folder + DatabaseInfoFileName;
    const QString logFile = folder + QStringLiteral("UpdateLogFile.txt");
    if (!DatabaseNeedsUpdate(infoFile)) {
        recordMovedProgram(infoFile);
        return true;
    }

    QString backup;
    if (BackupBeforeUpgrade(description, databaseFolder, backup) != BackupDone) {
        ShowError(QStringLiteral("Error 100: cannot backup the current database before upgrade.") + CRLF + ContactLine,
                  kSource);
        return false;
    }

    UpgradeLog log;
    Upgrade::ProgressCloser closer;
    // A failed run writes its log too; its work on the tables is undone.
    auto stop = [&] {
        log.add(QStringLiteral("The upgrade stopped: the tables are left as they were before it.  "));
        log.append(logFile);
        return false;
    };
    try {
        CloseHerdDatabase();

        // Tables that the structure update rebuilds come out of it packed and re-indexed:
        // the optimize leaves that work to it, and does not verify them again either: the
        // backup has just checked the whole store (a damaged store makes no backup).
        QStringList rebuiltLater;
        try {
            rebuiltLater = TablesRebuiltByStructureUpdate(GetTblDefFolder(), folder);
        } catch (...) {
            Platform::loggedQuietly("UpgradeDatabase", "no table is taken as rebuilt later; each is optimized now");
            rebuiltLater.clear();
        }
        if (OptimizeDatabaseTables(Upgrade::WithoutSeparator(folder), rebuiltLater, true) == OptimizeDone)
            log.add(QStringLiteral("Successfully optimized the current database.  "));
        else
            ShowError(QStringLiteral("Error 104A: cannot optimize the tables.") + CRLF + ContactLine, kSource);

        Database& herd = Upgrade::FolderStore(folder);
        // The structure update sorts every index afresh, and the pages its savepoints keep
        // add up to tens of megabytes: the engine writes such scratch data to files of its
        // own at a third less processor time than to the small memory chunks of the herd's
        // usual setting, which comes back when the run ends (a transaction must be closed
        // for either change).
        const int tempStore = herd.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
        herd.execute(QStringLiteral("PRAGMA temp_store=FILE"));
        const Platform::Tidy usualTempStore("UpgradeDatabase", [&] {
            Platform::quietly("UpgradeDatabase", "the herd keeps its scratch data in files until it is reopened",
                              [&] { herd.execute(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore)); });
        });
        Transaction transaction(herd);

        // Key fields that the structure update turns into text get their converted keys in
        // the same copy of the table; ConvertIDs below finds them done.
        const QString keyPrefix = ReadUpdateDone(infoFile, TUpdateStep::ConvertIDs)
                                      ? QString()
                                      : KeyPrefixForUpgrade(GetCommonFolder(), description, folder, GetTblDefFolder());
        if (!UpdateDatabaseStructures(GetTblDefFolder(), folder, logFile, keyPrefix)) {
            ShowError(QStringLiteral("Error 105: updating tables.") + CRLF + ContactLine, kSource);
            return stop();
        }

        QStringList notes; // what a step could not do for single rows
        const OnceOnlyStep steps[] = {
            {TUpdateStep::VRKDefaults, [&] { return SetLivestockDefaults(folder); },
             "Successfully completed updating the Livestock data.  ",
             "Error 110: cannot save the update Livestock defaults setting.",
             "Error 110A: cannot update the Livestock data.  "},
            {TUpdateStep::DamAndSireTagNos, [&] { return FillParentTagNos(folder); },
             "Successfully completed updating the Dam and Sire Tag Numbers.  ",
             "Error 120: cannot save the update Dam and Sire Tag Numbers setting.",
             "Error 120A: cannot update the Dam and Sire Tag Numbers.  "},
            {TUpdateStep::MostRecentWeights, [&] { return FillMostRecentWeights(folder, notes); },
             "Successfully completed updating the most recent weights.  ",
             "Error 130: cannot save the update most recent weights setting.",
             "Error 130A: cannot update the most recent weights.  "},
            {TUpdateStep::BreedingInfo, [&] { return MoveBreedingInfo(folder); },
             "Successfully completed updating the breeding information.  ",
             "Error 135: cannot save the update the breeding information setting.",
             "Error 135A: cannot update the breeding information.  "},
        };
        for (const OnceOnlyStep& step : steps) {
            if (ReadUpdateDone(infoFile, step.flag))
                continue;
            const bool ok = step.run();
            for (const QString& note : notes)
                log.add(note + QStringLiteral("  "));
            notes.clear();
            if (!ok) {
                log.add(QString::fromLatin1(step.failed));
                return stop();
            }
            log.add(QString::fromLatin1(step.done), step.flag, QString::fromLatin1(step.flagError));
        }

        // A failed step stops the run like the others: its message has been shown, and the
        // herd is left as it was before the upgrade.
        if (!SetNewFieldDefaults(folder)) {
            log.add(QStringLiteral("Error 190A: cannot update the defaults to the new fields.  "));
            return stop();
        }

        if (!ReadUpdateDone(infoFile, TUpdateStep::ConvertIDs)) {
            recConvertIDsParams params;
            params.DatabaseDescription = description;
            params.DatabaseFolder = databaseFolder;
            params.CommonFolder = GetCommonFolder();
            params.TableDefinitionsFolder = GetTblDefFolder();
            if (!ConvertIDs(params)) {
                log.add(QStringLiteral("Error: cannot convert the internal IDs.  "));
                return stop();
            }
            log.add(QStringLiteral("Successfully completed converting the internal IDs.  "), TUpdateStep::ConvertIDs,
                    QStringLiteral("Error 140: cannot save the update converting internal IDs setting."));
        }

        if (!AddNewListTables(folder)) {
            log.add(QStringLiteral("Error 105A: cannot update the new lists.  "));
            return stop();
        }
        log.add(QStringLiteral("Successfully completed updating the new lists.  "));

        if (!MergeCommonTables()) {
            log.add(QStringLiteral("Error 106A: cannot update the common tables.  "));
            return stop();
        }
        log.add(QStringLiteral("Successfully completed updating the common tables.  "));

        if (refreshLocalTables) {
            if (!UpdateLocalTables()) {
                log.add(QStringLiteral("Error 107A: cannot update the local tables.  "));
                return stop();
            }
            log.add(QStringLiteral("Successfully completed updating the local tables.  "));
        }

        // A counter that could not be repaired leaves the database to be upgraded again at
        // its next opening instead of being marked up to date.
        const bool counter = UpdateMaxID(Upgrade::WithoutSeparator(folder), QString(), QStringLiteral("IDTable.db"),
                                         QStringLiteral("ID"));
        if (counter)
            log.add(QStringLiteral("Successfully completed updating the max ID.  "));
        else
            log.add(QStringLiteral("Error: cannot update the max ID.  "));

        transaction.commit();
        log.writeFlags(infoFile);
        log.append(logFile);
        if (counter && DM_Livestock && DM_Livestock->tblIDTable && DM_Livestock->tblIDTable->isActive())
            Platform::loggedQuietly("UpgradeDatabase", "every next key reads the counter from its table afresh",
                                    RefreshDataSet(DM_Livestock->tblIDTable));
        if (!counter)
            return true;
        // The folder with its separator, as every other writer of "Database Path" gives it.
        // The backup made before the upgrade stays in Temp: it is the way back to the
        // database as it was.
        return SaveDatabaseInfo(description, folder);
    } catch (...) {
        Platform::loggedQuietly("UpgradeDatabase", "the upgrade stops and its log says so");
        return stop();
    }
}
