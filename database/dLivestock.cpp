/*
 * Builds the single herd data module and brings the program's data up to a usable state. The
 * constructor fetches the herd, common and local connections from the session and resolves every
 * declared table, query and data source into its member pointer. It then binds event handlers,
 * publishes itself as DM_Livestock and runs DM_LivestockCreate, which connects the folders,
 * repairs interrupted moves and backups, and picks the start-up herd. Later, OpenDatabaseTables
 * opens the tag-0 group and SetTempTablesActive opens or closes the wizards' local tables.
 * Destruction saves the settings, closes the herd and then closes the three connections.
 */
#include "database/dLivestock.h"

#include "database/DatabaseNames.h"
#include "database/ScreenHooks.h"
#include "database/dVRKLists.h"
#include "database/pBackupRestore.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pHerdRecovery.h"
#include "database/pLivestockScreenHooks.h"
#include "database/pParentListIndexes.h"
#include "database/pRecordRules.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"

#include <QFileInfo>

using Platform::TableStore::LocateOption;
using Platform::TableStore::Session;

bool SuspendPageRefresh = true;
// Null until the constructor assigns it. The destructor clears it only while it still points at
// the instance being destroyed.
TDM_Livestock* DM_Livestock = nullptr;

namespace {
// A reference to the header's inline DM_LivestockName. Every ShowError in this file reports under
// the module's component name.
const QString& kSource = DM_LivestockName;
// The description of the herd row looked for, and created if absent, at start-up. It is matched
// case-insensitively, so a row written "main database" also counts.
const QString kMainDatabase = QStringLiteral("Main Database");
} // namespace

// The base class builds every dataset and data source from the two static declaration lists. The
// lookups below only fetch them by name, so each string here must match a declared name exactly.
TDM_Livestock::TDM_Livestock(QObject* parent)
    : TDeclaredDataModule(DM_LivestockName, livestockDataSetDecls(), livestockDataSourceDecls(), parent)
{
    // The module keeps pointers to the session's connections, looked up by database name. The
    // datasets' declarations refer to the same names, which ties each table to one of these three.
    Session& session = Session::instance();
    dbLivestock = &session.database(HerdDatabaseName);
    dbCommon = &session.database(CommonDatabaseName);
    dbLocal = &session.database(LocalDatabaseName);

    // Table and query names are the DataSetDecl names from livestockDataSetDecls. Several of them
    // (the Dest, Search and Temp tables) are further cursors over the same files as the main
    // tables.
    tblOptions = table(QStringLiteral("tblOptions"));
    tblLivestockData = table(QStringLiteral("tblLivestockData"));
    tblMedicalRecords = table(QStringLiteral("tblMedicalRecords"));
    tblPastureRecords = table(QStringLiteral("tblPastureRecords"));
    tblFeedRecords = table(QStringLiteral("tblFeedRecords"));
    tblRateOfGain = table(QStringLiteral("tblRateOfGain"));
    tblEPDs = table(QStringLiteral("tblEPDs"));
    tblIDTable = table(QStringLiteral("tblIDTable"));
    qryDamLookup = query(QStringLiteral("qryDamLookup"));
    qrySireLookup = query(QStringLiteral("qrySireLookup"));
    qryAvailableAnimals = query(QStringLiteral("qryAvailableAnimals"));
    tblPasturesLookup = table(QStringLiteral("tblPasturesLookup"));
    tblDatabases = table(QStringLiteral("tblDatabases"));
    tblAnimalsPastured = table(QStringLiteral("tblAnimalsPastured"));
    tblPictures = table(QStringLiteral("tblPictures"));
    tblLivestockDataSearch = table(QStringLiteral("tblLivestockDataSearch"));
    tblSelectedAnimals = table(QStringLiteral("tblSelectedAnimals"));
    tblTempPurchasingSellingData = table(QStringLiteral("tblTempPurchasingSellingData"));
    tblTempMedicalRecords = table(QStringLiteral("tblTempMedicalRecords"));
    tblTempFeedRecords = table(QStringLiteral("tblTempFeedRecords"));
    tblLivestockDataDest = table(QStringLiteral("tblLivestockDataDest"));
    tblMedicalRecordsDest = table(QStringLiteral("tblMedicalRecordsDest"));
    tblFeedRecordsDest = table(QStringLiteral("tblFeedRecordsDest"));
    tblSelectedAnimalsSearch = table(QStringLiteral("tblSelectedAnimalsSearch"));
    tblLivestockLookup = table(QStringLiteral("tblLivestockLookup"));
    tblTestRecords = table(QStringLiteral("tblTestRecords"));
    tblExpenses = table(QStringLiteral("tblExpenses"));
    tblTempTestRecords = table(QStringLiteral("tblTempTestRecords"));
    tblTempExpenses = table(QStringLiteral("tblTempExpenses"));
    tblTestRecordsDest = table(QStringLiteral("tblTestRecordsDest"));
    tblExpensesDest = table(QStringLiteral("tblExpensesDest"));
    tblTempVRKTable = table(QStringLiteral("tblTempVRKTable"));
    qryGlobalTemp = query(QStringLiteral("qryGlobalTemp"));
    tblRateOfGainChart = table(QStringLiteral("tblRateOfGainChart"));
    qryEPDComparisons = query(QStringLiteral("qryEPDComparisons"));
    tblEPDComparisons = table(QStringLiteral("tblEPDComparisons"));
    qryLivestockDataEPDLookup1 = query(QStringLiteral("qryLivestockDataEPDLookup1"));
    qryLivestockDataEPDLookup2 = query(QStringLiteral("qryLivestockDataEPDLookup2"));
    tblCarcassRecords = table(QStringLiteral("tblCarcassRecords"));
    tblCustom = table(QStringLiteral("tblCustom"));
    tblCustomSearch = table(QStringLiteral("tblCustomSearch"));
    tblCustomShadowSearch = table(QStringLiteral("tblCustomShadowSearch"));
    tblMeasurements = table(QStringLiteral("tblMeasurements"));
    qryBredToSireLookup = query(QStringLiteral("qryBredToSireLookup"));
    tblTempLivestockDataTable = table(QStringLiteral("tblTempLivestockDataTable"));
    tblLivestockDataCompareADG = table(QStringLiteral("tblLivestockDataCompareADG"));
    qryAnimalsInPastures = query(QStringLiteral("qryAnimalsInPastures"));
    tblBreedingData = table(QStringLiteral("tblBreedingData"));
    qryMedicalRecordsSearch = query(QStringLiteral("qryMedicalRecordsSearch"));
    qryFeedRecordsSearch = query(QStringLiteral("qryFeedRecordsSearch"));
    qryTestRecordsSearch = query(QStringLiteral("qryTestRecordsSearch"));
    qryMeasurementsSearch = query(QStringLiteral("qryMeasurementsSearch"));
    qryBreedingDataSearch = query(QStringLiteral("qryBreedingDataSearch"));
    qryRateOfGainSearch = query(QStringLiteral("qryRateOfGainSearch"));
    qryExpensesSearch = query(QStringLiteral("qryExpensesSearch"));
    tblLivestockDataTemp = table(QStringLiteral("tblLivestockDataTemp"));
    qryCurrentPastureSet = query(QStringLiteral("qryCurrentPastureSet"));
    // Data source names come from livestockDataSourceDecls. datEPDTemp is declared there with no
    // dataset attached.
    datLivestockData = dataSource(QStringLiteral("datLivestockData"));
    datMedicalRecords = dataSource(QStringLiteral("datMedicalRecords"));
    datFeedRecords = dataSource(QStringLiteral("datFeedRecords"));
    datRateOfGain = dataSource(QStringLiteral("datRateOfGain"));
    datEPDs = dataSource(QStringLiteral("datEPDs"));
    datAnimalsPastured = dataSource(QStringLiteral("datAnimalsPastured"));
    datPastureRecords = dataSource(QStringLiteral("datPastureRecords"));
    datDatabases = dataSource(QStringLiteral("datDatabases"));
    datPictures = dataSource(QStringLiteral("datPictures"));
    datSelectedAnimals = dataSource(QStringLiteral("datSelectedAnimals"));
    datTempPurchasingSellingData = dataSource(QStringLiteral("datTempPurchasingSellingData"));
    datTempMedicalRecords = dataSource(QStringLiteral("datTempMedicalRecords"));
    datTempFeedRecords = dataSource(QStringLiteral("datTempFeedRecords"));
    datTempTestRecords = dataSource(QStringLiteral("datTempTestRecords"));
    datTempExpenses = dataSource(QStringLiteral("datTempExpenses"));
    datAvailableAnimals = dataSource(QStringLiteral("datAvailableAnimals"));
    datTestRecords = dataSource(QStringLiteral("datTestRecords"));
    datExpenses = dataSource(QStringLiteral("datExpenses"));
    dsEPDComparisons = dataSource(QStringLiteral("dsEPDComparisons"));
    datCarcassRecords = dataSource(QStringLiteral("datCarcassRecords"));
    datCustom = dataSource(QStringLiteral("datCustom"));
    datMeasurements = dataSource(QStringLiteral("datMeasurements"));
    datBreedingData = dataSource(QStringLiteral("datBreedingData"));
    datBredToSireLookup = dataSource(QStringLiteral("datBredToSireLookup"));
    datLivestockDataCompareADG = dataSource(QStringLiteral("datLivestockDataCompareADG"));
    datAnimalsInPastures = dataSource(QStringLiteral("datAnimalsInPastures"));
    datEPDTemp = dataSource(QStringLiteral("datEPDTemp"));

    // Lists over the whole herd that only a screen's choice list or a reload shows: they
    // run when first used, not every time a herd is opened.
    for (DataSet* list :
         {static_cast<DataSet*>(qryDamLookup), static_cast<DataSet*>(qrySireLookup),
          static_cast<DataSet*>(qryBredToSireLookup), static_cast<DataSet*>(qryLivestockDataEPDLookup1),
          static_cast<DataSet*>(qryLivestockDataEPDLookup2), static_cast<DataSet*>(qryCurrentPastureSet)})
        setOpenedOnFirstUse(list);

    // Handlers are bound before DM_LivestockCreate runs, so events raised while tblDatabases is
    // opened and edited at start-up already reach their rules. DM_Livestock is set before the
    // create step as well, so code it calls that reads the global finds this instance.
    bindOwnHandlers();
    BindRecordRules(*this);
    BindLivestockScreenHooks(*this);
    DM_Livestock = this;
    DM_LivestockCreate();
}

// Settings are saved and the herd closed while the connections are still open. Only after that are
// the three connections closed.
TDM_Livestock::~TDM_Livestock()
{
    DM_LivestockDestroy();
    for (Database* db : {dbLivestock, dbCommon, dbLocal}) {
        // Each close is wrapped on its own. A failing close is therefore kept quiet rather than
        // reported, and the loop still reaches the remaining connections.
        Platform::quietly("dLivestock", "a module going away cannot report; the rows stay as last posted",
                          [&] { db->close(); });
    }
    // If another instance has since replaced the global, its pointer is left in place.
    if (DM_Livestock == this)
        DM_Livestock = nullptr;
}

// Each bound name must equal an event name in the dataset declarations. For example, tblDatabases
// declares BeforePost as "tblDatabasesBeforePost".
void TDM_Livestock::bindOwnHandlers()
{
    bindHandler(QStringLiteral("tblDatabasesBeforePost"), [this](DataSet& d) { tblDatabasesBeforePost(d); });
    // Bound by design and empty: these events have no rule.
    const DataSet::Event nothing = [](DataSet&) {};
    bindHandler(QStringLiteral("tblLivestockDataBeforeInsert"), nothing);
    bindHandler(QStringLiteral("tblPastureRecordsCalcFields"), nothing);
    bindHandler(QStringLiteral("tblAnimalsPasturedAfterEdit"), nothing);
}

// The order matters: common, then local, then recovery and leftover cleanup, then the herd choice,
// then a refill of missing local tables. Each failure is shown, and start-up carries on with the
// next step.
void TDM_Livestock::DM_LivestockCreate()
{
    try {
        // The connections are closed first so each ConnectDatabase starts from a closed
        // connection.
        for (Database* db : {dbLivestock, dbCommon, dbLocal})
            db->close();

        // The folder is the application folder, the platform separator and "Private". Failing to
        // create it is shown but does not stop start-up.
        const QString privateFolder = GetApplicationFolder() + Platform::pathSeparator() + QStringLiteral("Private");
        if (!SetPrivateFolder(privateFolder))
            ShowError(QStringLiteral("Error: cannot create the private directory: ") + privateFolder, kSource);

        if (!ConnectDatabase(*dbCommon, GetCommonFolder()))
            ShowError(QStringLiteral("Error: cannot initialize the common database."), kSource);

        // A missing, emptied or unreadable Local folder is refilled below; connecting
        // to it first would only report what the refill mends.
        const bool localPresent = LocalTablesPresent();
        // When the local tables are missing, no connection is attempted here; the refill at the
        // end connects after rebuilding them.
        if (localPresent && !ConnectDatabase(*dbLocal, GetLocalFolder()))
            ShowError(QStringLiteral("Error: cannot initialize the local database."), kSource);

        // Before anything reaches a herd: a move cut short is rolled back in both herds.
        RecoverHerdDatabases();
        // Leftovers of a killed backup or restore must not be taken for a database.
        RemoveBackupLeftovers();
        // Runs after recovery and leftover removal, so the herd row it checks or creates sees
        // folders already put right.
        SelectStartUpDatabase();

        if (!localPresent) {
            const Platform::Outcome refilled = UpdateLocalTables();
            // If the refill fails, the connect is skipped by the short-circuit. The refill's
            // outcome goes with the shown error.
            if (!refilled || !ConnectDatabase(*dbLocal, GetLocalFolder()))
                ShowError(QStringLiteral("Error: cannot initialize the local database."), kSource, refilled);
        }
    } catch (...) {
        // Any exception from the steps above ends the create step here. The remaining steps are
        // skipped, and a single failure is reported.
        Platform::reportFailure("TDM_Livestock::DM_LivestockCreate", QStringLiteral("Error: cannot open the tables."));
    }
}

// Leaves the saved choice alone when tblDatabases has rows and both the saved description and path
// are set. Otherwise it settles on the "Main Database" row, recreating its folder or creating the
// row.
void TDM_Livestock::SelectStartUpDatabase()
{
    tblDatabases->open();
    if (!tblDatabases->isEmpty() && !SavedSettings.DatabaseDescription.isEmpty()
        && !SavedSettings.DatabasePath.isEmpty())
        return;

    // Copies the current tblDatabases row into SavedSettings; it is used after each step that
    // moves or changes that row.
    const auto takeCurrentRow = [this]() {
        SavedSettings.DatabaseDescription = tblDatabases->fieldByName(QStringLiteral("Description")).asString();
        SavedSettings.DatabasePath = tblDatabases->fieldByName(QStringLiteral("Database Path")).asString();
    };

    // A successful locate makes the matching row current, which takeCurrentRow then reads.
    if (tblDatabases->locate(QStringLiteral("Description"), kMainDatabase, LocateOption::CaseInsensitive)) {
        takeCurrentRow();
        const QString path = SavedSettings.DatabasePath;
        // A blank or whitespace-only path, or a path that is not an existing folder, leads to a
        // new folder. If recreating fails, SavedSettings keep the path copied just above and
        // nothing is saved.
        if (path.trimmed().isEmpty() || !QFileInfo(path).isDir()) {
            // The row is given a new folder rather than a second row of the same name.
            if (RecreateMissingHerdDatabase()) {
                // Read again because recreating gives the current row a new folder path.
                takeCurrentRow();
                SaveSettings();
            }
        }
    } else if (CreateHerdDatabase(kMainDatabase)) {
        takeCurrentRow();
        SaveSettings();
    }
}

void TDM_Livestock::DM_LivestockDestroy()
{
    // Saved before the herd closes, so the settings reflect the herd that was open.
    SaveSettings();
    CloseHerdDatabase();
}

bool TDM_Livestock::OpenDatabaseTables()
{
    try {
        // Only closed connections are opened, so calling this again leaves open ones untouched.
        for (Database* db : {dbLivestock, dbCommon, dbLocal})
            if (!db->isOpen())
                db->open();
        // Without them the parent lists are only slower: the herd opens all the same.
        Platform::quietly("TDM_Livestock::OpenDatabaseTables", "the parent lists are read without their indexes",
                          [&] { EnsureParentListIndexes(*dbLivestock); });
        // Opens the tag-0 datasets of this module. The lists marked in the constructor stay closed
        // until first used. A failure returns before DM_VRKLists is tried.
        if (!OpenCloseTables(this, 0, true))
            return false;
        // DM_VRKLists may not exist; a null module is skipped rather than treated as a failure.
        if (DM_VRKLists && !OpenCloseTables(DM_VRKLists, 0, true))
            return false;
        // Both the screen hook and the calculation callback are optional: a missing screen or an
        // empty function is skipped.
        if (LivestockScreenHooks* screen = LivestockScreen())
            screen->PrepareLivestockCalculations();
        if (const auto& prepare = Calculations().PrepareHerdCalculations)
            prepare();
        return true;
    } catch (...) {
        // An exception from any step is logged, not shown, and the caller sees false as for a
        // failed group.
        Platform::loggedQuietly("TDM_Livestock::OpenDatabaseTables", "the caller gets the tables as not opened");
        return false;
    }
}

// Logs whatever outcome the other overload hands back; on success that outcome is the cleared
// value.
bool TDM_Livestock::SetTempTablesActive(bool active)
{
    Platform::Outcome failed;
    const bool done = SetTempTablesActive(active, failed);
    Platform::loggedQuietly("TDM_Livestock::SetTempTablesActive",
                            "the caller gets the temporary tables as not opened or closed", failed);
    return done;
}

bool TDM_Livestock::SetTempTablesActive(bool active, Platform::Outcome& failed)
{
    // Cleared first, so a successful call never hands back an earlier failure.
    failed = {};
    try {
        // These six are the local tag-2 tables of the wizards, switched in this order. An
        // exception stops the loop, and tables already switched stay switched.
        for (DataSet* ds :
             {static_cast<DataSet*>(tblSelectedAnimals), static_cast<DataSet*>(tblTempPurchasingSellingData),
              static_cast<DataSet*>(tblTempMedicalRecords), static_cast<DataSet*>(tblTempFeedRecords),
              static_cast<DataSet*>(tblTempTestRecords), static_cast<DataSet*>(tblTempExpenses)})
            ds->setActive(active);
        // Only closing touches qryAvailableAnimals; opening leaves the parameterised query to its
        // own users.
        if (!active)
            qryAvailableAnimals->close();
        return true;
    } catch (...) {
        // Captures the exception in flight so the caller can report it.
        failed = Platform::Outcome::caught();
        return false;
    }
}

void TDM_Livestock::tblDatabasesBeforePost(DataSet& dataSet)
{
    // The path is trimmed first, so a path of only spaces counts as blank. The message is shown,
    // and abortSilently then ends the post.
    if (dataSet.fieldByName(QStringLiteral("Database Path")).asString().trimmed().isEmpty()) {
        Platform::messages().showInformation(
            QStringLiteral("The Database path cannot be blank.\r\n"
                           "Please enter or select a proper path for the new database or cancel the new record."));
        Platform::TableStore::abortSilently();
    }
}
