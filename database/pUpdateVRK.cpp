/*
 * Refills the local database and holds the seam of the database upgrade. UpdateLocalTables
 * detaches the local tables, closes DM_Livestock's local connection and every other connection on
 * the Local folder, deletes the folder's files and unzips Local.zip from the Common folder into
 * it. RefillTempTables wraps that: it deactivates DM_Livestock's temporary tables, refills,
 * reconnects dbLocal and reactivates them. LocalTablesPresent asks whether a refill is needed. The
 * upgrade seam keeps an optional function that RunUpgradeDatabase prefers over UpgradeDatabase.
 */
#include "database/pUpdateVRK.h"
#include "database/pAnimalLists.h"

#include "database/dLivestock.h"
#include "database/pCommonZip.h"
#include "database/pVRKCommon.h"
#include "database/upgrade/pUpgradeDatabase.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

// The function-local static is built on first use, so a binding made by SetUpgradeDatabase before
// any other code runs is not lost; it stays empty until bound.
UpgradeDatabaseFunction& upgradeFunction()
{
    static UpgradeDatabaseFunction upgrade;
    return upgrade;
}

// The tables the data module opens in the local database.
const char* const kLocalTables[] = {
    "SelectedAnimals.DB", "TempPurchasingSellingData.DB", "TempMedicalRecords.DB",
    "TempFeedRecords.db", "TempTestRecords.DB",           "TempExpenses.DB",
};

// Returns true only once the file is gone: a plain remove first, then write permission for owner
// and user is added and the remove is tried once more.
bool removeFile(const QString& path)
{
    if (QFile::remove(path))
        return true;
    // Read-only files of an earlier extraction go as well.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::WriteOwner | QFileDevice::WriteUser);
    return QFile::remove(path);
}

} // namespace

bool LocalTablesPresent()
{
    try {
        const QString local = GetLocalFolder();
        const QString store =
            local + Platform::pathSeparator() + QString::fromLatin1(Platform::TableStore::StoreFileName);
        if (!QFileInfo(local).isDir() || !QFileInfo(store).isFile())
            return false;
        // A folder with no connection counts as lacking its tables, which sends the caller to a
        // refill.
        Platform::TableStore::Database* db = Platform::TableStore::Session::instance().findDatabase(local);
        if (!db)
            return false;
        // All six names in kLocalTables must be present; one missing is enough for false.
        for (const char* table : kLocalTables)
            if (!db->hasTable(QString::fromLatin1(table)))
                return false;
        return true;
    } catch (...) {
        // Any exception reads as tables missing, so the caller lays the folder out again rather
        // than failing.
        Platform::loggedQuietly("LocalTablesPresent", "the local tables are taken as missing and laid out again");
        return false;
    }
}

Platform::Outcome UpdateLocalTables()
{
    try {
        const QString local = GetLocalFolder();
        // The herd's connection reads the Selected list through an attachment: let go of
        // the old file before it is deleted.
        DetachLocalTables();
        if (DM_Livestock && DM_Livestock->dbLocal && DM_Livestock->dbLocal->isOpen())
            DM_Livestock->dbLocal->close();
        // Every connection on the folder lets go of its store file before it is deleted.
        Platform::TableStore::Session::instance().closeFolder(local);

        QDir dir(local);
        if (dir.exists()) {
            // An empty folder (a refill that failed after deleting) is simply filled.
            const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System);
            // Deletion stops at the first file that cannot be removed and throws, leaving the
            // files removed so far gone; a later call deletes the rest and then fills the folder.
            for (const QFileInfo& file : files)
                if (!removeFile(file.absoluteFilePath()))
                    throw Platform::Error(QStringLiteral("Cannot delete the file ")
                                          + QDir::toNativeSeparators(file.absoluteFilePath()));
        }
        return UnzipAll(local, GetCommonFolder() + Platform::pathSeparator() + QStringLiteral("Local.zip"));
    } catch (...) {
        return Platform::Outcome::caught();
    }
}

Platform::Outcome RefillTempTables()
{
    try {
        if (!DM_Livestock)
            return Platform::Outcome::refused();
        // The temporary tables are closed before their store files are deleted by the refill.
        DM_Livestock->SetTempTablesActive(false);
        // A failed refill is returned as it is, with the temporary tables left inactive.
        if (const Platform::Outcome refilled = UpdateLocalTables(); !refilled)
            return refilled;
        // The connection is opened again first, because the temporary tables are read from the
        // refilled store.
        DM_Livestock->dbLocal->open();
        Platform::Outcome failed;
        // The result is whatever SetTempTablesActive leaves in failed.
        DM_Livestock->SetTempTablesActive(true, failed);
        return failed;
    } catch (...) {
        return Platform::Outcome::caught();
    }
}

void SetUpgradeDatabase(UpgradeDatabaseFunction upgrade)
{
    // Replaces any earlier binding; binding an empty function brings back UpgradeDatabase, because
    // RunUpgradeDatabase tests for emptiness.
    upgradeFunction() = std::move(upgrade);
}

bool IsUpgradeDatabaseBound()
{
    // True whatever is bound, because RunUpgradeDatabase falls back to UpgradeDatabase when
    // nothing is.
    return true;
}

bool RunUpgradeDatabase(const QString& description, const QString& folder, bool refreshLocalTables)
{
    // An empty std::function converts to false, so with no binding UpgradeDatabase runs.
    if (!upgradeFunction())
        return UpgradeDatabase(description, folder, refreshLocalTables);
    return upgradeFunction()(description, folder, refreshLocalTables);
}
