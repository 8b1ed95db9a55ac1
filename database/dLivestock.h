#pragma once
// The herd data module: the three database connections (herd, common, local) and
// every table and query the screens, wizards and calculations share. One instance,
// DM_Livestock, lives from the start-up data step until the program ends.
//
//     DM_Livestock->tblLivestockData->fieldByName("Tag No").asString();
//     DM_Livestock->bindHandler("tblMedicalRecordsBeforePost", [](DataSet& d) { ... });
//
// The record rules of the animal, detail and pasture tables are bound by name by the
// units that hold them; unboundHandlers() lists the ones still missing. The saves of
// tblLivestockData are followed by subscription (pAnimalRules.h lists who follows them).

#include "database/dLivestockModule.h"

namespace Platform {
class Outcome;
}
namespace Platform::TableStore {
class Database;
}

// True from program start; the start-up data step clears it when it has finished and
// the Views screen sets it while it is being created. While it is true the data-change
// hooks do not refresh the Livestock screen's pages.
extern bool SuspendPageRefresh;

class TDM_Livestock : public TDeclaredDataModule {
    Q_OBJECT
public:
    using Database = Platform::TableStore::Database;

    // Builds the components, makes itself DM_Livestock and runs DM_LivestockCreate.
    explicit TDM_Livestock(QObject* parent = nullptr);
    // Runs DM_LivestockDestroy, disconnects the three databases, clears DM_Livestock.
    ~TDM_Livestock() override;

    // Connects the herd, common and local databases when not yet connected, opens the
    // tag-0 groups of this module and of DM_VRKLists, then lets the Livestock screen
    // prepare its calculations. False when a group fails (it reported). The choice lists
    // over the whole herd (dam, sire, bred-to sire, the two EPD lists, the current
    // pastures, the pasture wizard's lists) are left closed until first used.
    bool OpenDatabaseTables();
    // Opens or closes the local temporary tables of the wizards (closing also closes
    // the available-animals query). False on a failure, logged as not shown.
    bool SetTempTablesActive(bool active);
    // The same for a caller that tells a failure itself: handed back, not logged here.
    bool SetTempTablesActive(bool active, Platform::Outcome& failed);

    // BeforePost of tblDatabases: a database row needs its folder.
    void tblDatabasesBeforePost(DataSet& dataSet);

    // The database components: VRK_Livestock (the open herd database), VRK_Common
    // (the program's Common folder) and VRK_Local (the Local folder).
    Database* dbLivestock = nullptr;
    Database* dbCommon = nullptr;
    Database* dbLocal = nullptr;

    Table* tblOptions = nullptr;
    Table* tblLivestockData = nullptr;
    Table* tblMedicalRecords = nullptr;
    Table* tblPastureRecords = nullptr;
    Table* tblFeedRecords = nullptr;
    Table* tblRateOfGain = nullptr;
    Table* tblEPDs = nullptr;
    Table* tblIDTable = nullptr;
    Query* qryDamLookup = nullptr;
    Query* qrySireLookup = nullptr;
    Query* qryAvailableAnimals = nullptr;
    Table* tblPasturesLookup = nullptr;
    Table* tblDatabases = nullptr;
    Table* tblAnimalsPastured = nullptr;
    Table* tblPictures = nullptr;
    Table* tblLivestockDataSearch = nullptr;
    Table* tblSelectedAnimals = nullptr;
    Table* tblTempPurchasingSellingData = nullptr;
    Table* tblTempMedicalRecords = nullptr;
    Table* tblTempFeedRecords = nullptr;
    Table* tblLivestockDataDest = nullptr;
    Table* tblMedicalRecordsDest = nullptr;
    Table* tblFeedRecordsDest = nullptr;
    Table* tblSelectedAnimalsSearch = nullptr;
    Table* tblLivestockLookup = nullptr;
    Table* tblTestRecords = nullptr;
    Table* tblExpenses = nullptr;
    Table* tblTempTestRecords = nullptr;
    Table* tblTempExpenses = nullptr;
    Table* tblTestRecordsDest = nullptr;
    Table* tblExpensesDest = nullptr;
    Table* tblTempVRKTable = nullptr;
    Query* qryGlobalTemp = nullptr;
    Table* tblRateOfGainChart = nullptr;
    Query* qryEPDComparisons = nullptr;
    Table* tblEPDComparisons = nullptr;
    Query* qryLivestockDataEPDLookup1 = nullptr;
    Query* qryLivestockDataEPDLookup2 = nullptr;
    Table* tblCarcassRecords = nullptr;
    Table* tblCustom = nullptr;
    Table* tblCustomSearch = nullptr;
    Table* tblCustomShadowSearch = nullptr;
    Table* tblMeasurements = nullptr;
    Query* qryBredToSireLookup = nullptr;
    Table* tblTempLivestockDataTable = nullptr;
    Table* tblLivestockDataCompareADG = nullptr;
    Query* qryAnimalsInPastures = nullptr;
    Table* tblBreedingData = nullptr;
    Query* qryMedicalRecordsSearch = nullptr;
    Query* qryFeedRecordsSearch = nullptr;
    Query* qryTestRecordsSearch = nullptr;
    Query* qryMeasurementsSearch = nullptr;
    Query* qryBreedingDataSearch = nullptr;
    Query* qryRateOfGainSearch = nullptr;
    Query* qryExpensesSearch = nullptr;
    Table* tblLivestockDataTemp = nullptr;
    Query* qryCurrentPastureSet = nullptr;

    // The record rules' hold on the saves of tblLivestockData (pAnimalRules.h).
    SaveSubscription animalRuleSaves;

    TDataSource* datLivestockData = nullptr;
    TDataSource* datMedicalRecords = nullptr;
    TDataSource* datFeedRecords = nullptr;
    TDataSource* datRateOfGain = nullptr;
    TDataSource* datEPDs = nullptr;
    TDataSource* datAnimalsPastured = nullptr;
    TDataSource* datPastureRecords = nullptr;
    TDataSource* datDatabases = nullptr;
    TDataSource* datPictures = nullptr;
    TDataSource* datSelectedAnimals = nullptr;
    TDataSource* datTempPurchasingSellingData = nullptr;
    TDataSource* datTempMedicalRecords = nullptr;
    TDataSource* datTempFeedRecords = nullptr;
    TDataSource* datTempTestRecords = nullptr;
    TDataSource* datTempExpenses = nullptr;
    TDataSource* datAvailableAnimals = nullptr;
    TDataSource* datTestRecords = nullptr;
    TDataSource* datExpenses = nullptr;
    TDataSource* dsEPDComparisons = nullptr;
    TDataSource* datCarcassRecords = nullptr;
    TDataSource* datCustom = nullptr;
    TDataSource* datMeasurements = nullptr;
    TDataSource* datBreedingData = nullptr;
    TDataSource* datBredToSireLookup = nullptr;
    TDataSource* datLivestockDataCompareADG = nullptr;
    TDataSource* datAnimalsInPastures = nullptr;
    TDataSource* datEPDTemp = nullptr;

private:
    void DM_LivestockCreate();
    void DM_LivestockDestroy();
    void SelectStartUpDatabase();
    void bindOwnHandlers();
};

extern TDM_Livestock* DM_Livestock;

// The module's component name: the name its failures are reported under, its own and
// those of the record rules it runs.
inline const QString DM_LivestockName = QStringLiteral("DM_Livestock");
