#pragma once
// The pick-list data module: the small choice tables of the herd database (colours,
// breeds, medicines, feeds, pastures ...), the report list and the list descriptions of
// the common database. One instance, DM_VRKLists, created after DM_Livestock. Every
// list table shares one insert rule (a new choice gets its record key) and one
// post-error repair; "ListDescriptions.DB" tells each list's key field.

#include "database/dLivestockModule.h"

class TDM_VRKLists : public TDeclaredDataModule {
    Q_OBJECT
public:
    // Builds the components and makes itself DM_VRKLists.
    explicit TDM_VRKLists(QObject* parent = nullptr);
    // DM_VRKListsDestroy, then clears DM_VRKLists.
    ~TDM_VRKLists() override;

    // The row of "ListDescriptions.DB" for the table file name (without case): its key
    // field name and the list's description. False when the list is not described.
    bool GetListDescription(const QString& tableName, QString& idFieldName, QString& description);
    // Gives the new row of the dataset its record key (database prefix + next counter)
    // in the key field. On a failure: reported, the insert cancelled, aborted silently.
    bool AssignListRecordID(DataSet& dataSet, const QString& description, const QString& idFieldName);

    // The shared after-insert rule of the list tables.
    void tblCalvingEaseListAfterInsert(DataSet& dataSet);
    // The shared post-error repair of the list tables: a new row whose record key is in
    // use gets a new key from the repaired counter and the user is asked to save again;
    // any other failure is reported as it is. The record keeps what the user typed.
    void tblCalvingEaseListPostError(DataSet& dataSet, const Platform::TableStore::StoreError& error,
                                     DataSet::ErrorAction& action);
    // A new or changed feed shows in the Quick Entry wizard's feed list.
    void tblTypeOfFeedListAfterPost(DataSet& dataSet);
    // A report name that is taken: ask for another and retry, or drop the save. Other
    // failures are reported as they are.
    void tblReportsListPostError(DataSet& dataSet, const Platform::TableStore::StoreError& error,
                                 DataSet::ErrorAction& action);

    Table* tblCalvingEaseList = nullptr;
    Table* tblCalvingEaseLookupList = nullptr;
    Table* tblCalvingPeriodList = nullptr;
    Table* tblCalvingPeriodLookupList = nullptr;
    Table* tblCowProblemsList = nullptr;
    Table* tblCowProblemsLookupList = nullptr;
    Table* tblCalfBirthConditionList = nullptr;
    Table* tblCalfBirthConditionLookupList = nullptr;
    Table* tblRateOfGainDescList = nullptr;
    Table* tblTypeOfFeedList = nullptr;
    Table* tblTypeOfFeedListQEW = nullptr;
    Table* tblTypeOfFeedLookUpList = nullptr;
    Table* tblColourList = nullptr;
    Table* tblHornCodeList = nullptr;
    Table* tblMedicineList = nullptr;
    Table* tblPurchasedFromList = nullptr;
    Table* tblSoldToList = nullptr;
    Table* tblPastureSeasonsList = nullptr;
    Table* tblTimeOfBirthList = nullptr;
    Table* tblTestResultsList = nullptr;
    Table* tblTattooList = nullptr;
    Table* tblTagColourList = nullptr;
    Table* tblBreedList = nullptr;
    Table* tblBreedListGestation = nullptr;
    Table* tblPastureList = nullptr;
    Table* tblPasturesLookupList = nullptr;
    Table* tblExpensesList = nullptr;
    Table* tblTestDescriptionsList = nullptr;
    Table* tblGroupDescList = nullptr;
    Table* tblWeightAdjustmentFactorsList = nullptr;
    Table* tblFrameScoreList = nullptr;
    Table* tblBreedingMethodList = nullptr;
    Table* tblTestedByList = nullptr;
    Table* tblReportsList = nullptr;
    Table* tblListDescTemp = nullptr;
    Query* qryPastureLivestockAvailableList = nullptr;
    Query* qryPastureLivestockSelectedList = nullptr;

    TDataSource* datReportsList = nullptr;
    TDataSource* datPastureLivestockSelectedList = nullptr;
    TDataSource* datPastureLivestockAvailableList = nullptr;
    TDataSource* datMedicineList = nullptr;
    TDataSource* datTypeOfFeedList = nullptr;
    TDataSource* datExpensesList = nullptr;
    TDataSource* datRateOfGainDescList = nullptr;
    TDataSource* datFrameScoreList = nullptr;
    TDataSource* datTestDescriptionsList = nullptr;
    TDataSource* datTestResultsList = nullptr;
    TDataSource* datBreedingMethodList = nullptr;

private:
    void DM_VRKListsDestroy();
    // The key field of a new list row whose record key another row holds; empty otherwise.
    QString RepeatedListKeyField(DataSet& dataSet, const Platform::TableStore::StoreError& error);
    bool ReportNameTaken(DataSet& dataSet, const Platform::TableStore::StoreError& error);
};

extern TDM_VRKLists* DM_VRKLists;
