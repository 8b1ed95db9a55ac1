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

#include "database/pCommon.h"
#include "platform/core/AppFolder.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Failure.h"
#include "platform/core/FileVersion.h"
#include "platform/core/IniHelpers.h"
#include "platform/core/LogFile.h"
#include "platform/core/ProgramFolders.h"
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

// One run of the upgrade over a herd database folder.
struct UpgradeRun {
    UpgradeRun(const QString& description, const QString& databaseFolder)
        : description(description), databaseFolder(databaseFolder), folder(AddBackslash(databaseFolder)),
          infoFile(folder + DatabaseInfoFileName), logFile(folder + QStringLiteral("UpdateLogFile.txt"))
    {}

    const QString description;
    const QString databaseFolder; // as the caller gave it
    const QString folder;         // with its trailing separator
    const QString infoFile;
    const QString logFile;
    UpgradeLog log;
};

// A failed run writes its log too; its work on the tables is undone.
bool stop(UpgradeRun& run)
{
    run.log.add(QStringLiteral("The upgrade stopped: the tables are left as they were before it.  "));
    run.log.append(run.logFile);
    return false;
}

// The way back to the database as it was, kept in the Temp folder.
bool backUpBeforeUpgrade(const UpgradeRun& run)
{
    QString backup;
    if (BackupBeforeUpgrade(run.description, run.databaseFolder, backup) != BackupDone) {
        ShowError(QStringLiteral("Error 100: cannot backup the current database before upgrade.") + CRLF + ContactLine,
                  kSource);
        return false;
    }
    return true;
}

void optimizeTables(UpgradeRun& run)
{
    CloseHerdDatabase();

    // Tables that the structure update rebuilds come out of it packed and re-indexed:
    // the optimize leaves that work to it, and does not verify them again either: the
    // backup has just checked the whole store (a damaged store makes no backup).
    QStringList rebuiltLater;
    try {
        rebuiltLater = TablesRebuiltByStructureUpdate(GetTblDefFolder(), run.folder);
    } catch (...) {
        Platform::loggedQuietly("UpgradeDatabase", "no table is taken as rebuilt later; each is optimized now");
        rebuiltLater.clear();
    }
    if (OptimizeDatabaseTables(Upgrade::WithoutSeparator(run.folder), rebuiltLater, true) == OptimizeDone)
        run.log.add(QStringLiteral("Successfully optimized the current database.  "));
    else
        ShowError(QStringLiteral("Error 104A: cannot optimize the tables.") + CRLF + ContactLine, kSource);
}

// The structure update sorts every index afresh, and the pages its savepoints keep add up
// to tens of megabytes: the engine writes such scratch data to files of its own at a third
// less processor time than to the small memory chunks of the herd's usual setting, which
// comes back when the run ends (a transaction must be closed for either change).
auto scratchDataInFiles(Database& herd)
{
    const int tempStore = herd.scalar(QStringLiteral("PRAGMA temp_store")).toInt();
    herd.execute(QStringLiteral("PRAGMA temp_store=FILE"));
    return Platform::Tidy("UpgradeDatabase", [&herd, tempStore] {
        Platform::quietly("UpgradeDatabase", "the herd keeps its scratch data in files until it is reopened",
                          [&] { herd.execute(QStringLiteral("PRAGMA temp_store=%1").arg(tempStore)); });
    });
}

bool updateStructures(const UpgradeRun& run)
{
    // Key fields that the structure update turns into text get their converted keys in
    // the same copy of the table; the key conversion later in the run finds them done.
    const QString keyPrefix =
        ReadUpdateDone(run.infoFile, TUpdateStep::ConvertIDs)
            ? QString()
            : KeyPrefixForUpgrade(GetCommonFolder(), run.description, run.folder, GetTblDefFolder());
    if (!UpdateDatabaseStructures(GetTblDefFolder(), run.folder, run.logFile, keyPrefix)) {
        ShowError(QStringLiteral("Error 105: updating tables.") + CRLF + ContactLine, kSource);
        return false;
    }
    return true;
}

// The steps not yet flagged in the info file; their flags are written after the commit.
bool runOnceOnlySteps(UpgradeRun& run)
{
    const QString& folder = run.folder;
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
        if (ReadUpdateDone(run.infoFile, step.flag))
            continue;
        const bool ok = step.run();
        for (const QString& note : notes)
            run.log.add(note + QStringLiteral("  "));
        notes.clear();
        if (!ok) {
            run.log.add(QString::fromLatin1(step.failed));
            return false;
        }
        run.log.add(QString::fromLatin1(step.done), step.flag, QString::fromLatin1(step.flagError));
    }
    return true;
}

// A failed step stops the run like the others: its message has been shown, and the herd
// is left as it was before the upgrade.
bool fillNewFields(UpgradeRun& run)
{
    if (!SetNewFieldDefaults(run.folder)) {
        run.log.add(QStringLiteral("Error 190A: cannot update the defaults to the new fields.  "));
        return false;
    }
    return true;
}

bool convertKeys(UpgradeRun& run)
{
    if (ReadUpdateDone(run.infoFile, TUpdateStep::ConvertIDs))
        return true;
    recConvertIDsParams params;
    params.DatabaseDescription = run.description;
    params.DatabaseFolder = run.databaseFolder;
    params.CommonFolder = GetCommonFolder();
    params.TableDefinitionsFolder = GetTblDefFolder();
    if (!ConvertIDs(params)) {
        run.log.add(QStringLiteral("Error: cannot convert the internal IDs.  "));
        return false;
    }
    run.log.add(QStringLiteral("Successfully completed converting the internal IDs.  "), TUpdateStep::ConvertIDs,
                QStringLiteral("Error 140: cannot save the update converting internal IDs setting."));
    return true;
}

// The herd's new pick lists, then the shipped rows merged into the common tables.
bool updateLists(UpgradeRun& run)
{
    if (!AddNewListTables(run.folder)) {
        run.log.add(QStringLiteral("Error 105A: cannot update the new lists.  "));
        return false;
    }
    run.log.add(QStringLiteral("Successfully completed updating the new lists.  "));

    if (!MergeCommonTables()) {
        run.log.add(QStringLiteral("Error 106A: cannot update the common tables.  "));
        return false;
    }
    run.log.add(QStringLiteral("Successfully completed updating the common tables.  "));
    return true;
}

bool updateLocalTables(UpgradeRun& run)
{
    if (const Platform::Outcome refilled = UpdateLocalTables(); !refilled) {
        Platform::loggedQuietly("UpgradeDatabase", "the upgrade stops and its log says so", refilled);
        run.log.add(QStringLiteral("Error 107A: cannot update the local tables.  "));
        return false;
    }
    run.log.add(QStringLiteral("Successfully completed updating the local tables.  "));
    return true;
}

// A counter that could not be repaired leaves the database to be upgraded again at its
// next opening instead of being marked up to date.
bool repairCounter(UpgradeRun& run)
{
    const bool repaired = UpdateMaxID(Upgrade::WithoutSeparator(run.folder), QString(), QStringLiteral("IDTable.db"),
                                      QStringLiteral("ID"));
    if (repaired)
        run.log.add(QStringLiteral("Successfully completed updating the max ID.  "));
    else
        run.log.add(QStringLiteral("Error: cannot update the max ID.  "));
    return repaired;
}

// After the commit: the flags of the steps done, the log, and the program's identity in
// the info file when the counter was repaired.
bool recordUpgrade(UpgradeRun& run, bool counterRepaired)
{
    run.log.writeFlags(run.infoFile);
    run.log.append(run.logFile);
    if (counterRepaired && DM_Livestock && DM_Livestock->tblIDTable && DM_Livestock->tblIDTable->isActive())
        Platform::loggedQuietly("UpgradeDatabase", "every next key reads the counter from its table afresh",
                                RefreshDataSet(DM_Livestock->tblIDTable));
    if (!counterRepaired)
        return true;
    // The folder with its separator, as every other writer of "Database Path" gives it.
    // The backup made before the upgrade stays in Temp: it is the way back to the
    // database as it was.
    return SaveDatabaseInfo(run.description, run.folder);
}

} // namespace

bool UpgradeDatabase(const QString& description, const QString& databaseFolder, bool refreshLocalTables)
{
    UpgradeRun run(description, databaseFolder);
    if (!DatabaseNeedsUpdate(run.infoFile)) {
        recordMovedProgram(run.infoFile);
        return true;
    }
    if (!backUpBeforeUpgrade(run))
        return false;

    Upgrade::ProgressCloser closer;
    try {
        optimizeTables(run);
        Database& herd = Upgrade::FolderStore(run.folder);
        const auto usualTempStore = scratchDataInFiles(herd);
        Transaction transaction(herd);
        if (!updateStructures(run) || !runOnceOnlySteps(run) || !fillNewFields(run) || !convertKeys(run)
            || !updateLists(run) || (refreshLocalTables && !updateLocalTables(run)))
            return stop(run);
        const bool counterRepaired = repairCounter(run);
        transaction.commit();
        return recordUpgrade(run, counterRepaired);
    } catch (...) {
        Platform::loggedQuietly("UpgradeDatabase", "the upgrade stops and its log says so");
        return stop(run);
    }
}
