/*
 * This is the list data module. It builds its datasets and sources from the list declarations,
 * keeps named pointers to them, and binds the handlers for list tables. A new row in a table bound
 * to tblCalvingEaseListAfterInsert gets its record key from the list description table
 * (tblListDescTemp) together with the herd module's counter. A refused save on such a table is
 * reported along with a check of whether the counter handed out a key already in use. A report
 * name refused as a duplicate makes the user enter another name, and the save is retried. The
 * global DM_VRKLists points at the live module.
 */
#include "database/dVRKLists.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Database.h"

using Platform::TableStore::LocateOption;
using Platform::TableStore::StoreError;

// It is set at the end of the constructor and cleared by the destructor, and other code treats
// null as the module being absent.
TDM_VRKLists* DM_VRKLists = nullptr;

namespace {
const QString kSource = QStringLiteral("DM_VRKLists");

// Cancels a pending insert or edit without letting a second failure escape.
void cancelQuietly(Platform::TableStore::DataSet& dataSet)
{
    Platform::quietly("dVRKLists", "a cancel after a failure that is reported", [&] {
        // Only an open insert or edit is cancelled; a dataset that is merely browsing is left
        // alone.
        if (dataSet.isEditing())
            dataSet.cancel();
    });
}
} // namespace

TDM_VRKLists::TDM_VRKLists(QObject* parent)
    : TDeclaredDataModule(QStringLiteral("DM_VRKLists"), vrkListsDataSetDecls(), vrkListsDataSourceDecls(), parent)
{
    // Each pointer is fetched by its declared name after the base constructor has built every
    // dataset. A name that is not declared, or is declared as the other kind, leaves the member
    // null.
    tblCalvingEaseList = table(QStringLiteral("tblCalvingEaseList"));
    tblCalvingEaseLookupList = table(QStringLiteral("tblCalvingEaseLookupList"));
    tblCalvingPeriodList = table(QStringLiteral("tblCalvingPeriodList"));
    tblCalvingPeriodLookupList = table(QStringLiteral("tblCalvingPeriodLookupList"));
    tblCowProblemsList = table(QStringLiteral("tblCowProblemsList"));
    tblCowProblemsLookupList = table(QStringLiteral("tblCowProblemsLookupList"));
    tblCalfBirthConditionList = table(QStringLiteral("tblCalfBirthConditionList"));
    tblCalfBirthConditionLookupList = table(QStringLiteral("tblCalfBirthConditionLookupList"));
    tblRateOfGainDescList = table(QStringLiteral("tblRateOfGainDescList"));
    tblTypeOfFeedList = table(QStringLiteral("tblTypeOfFeedList"));
    tblTypeOfFeedListQEW = table(QStringLiteral("tblTypeOfFeedListQEW"));
    tblTypeOfFeedLookUpList = table(QStringLiteral("tblTypeOfFeedLookUpList"));
    tblColourList = table(QStringLiteral("tblColourList"));
    tblHornCodeList = table(QStringLiteral("tblHornCodeList"));
    tblMedicineList = table(QStringLiteral("tblMedicineList"));
    tblPurchasedFromList = table(QStringLiteral("tblPurchasedFromList"));
    tblSoldToList = table(QStringLiteral("tblSoldToList"));
    tblPastureSeasonsList = table(QStringLiteral("tblPastureSeasonsList"));
    tblTimeOfBirthList = table(QStringLiteral("tblTimeOfBirthList"));
    tblTestResultsList = table(QStringLiteral("tblTestResultsList"));
    tblTattooList = table(QStringLiteral("tblTattooList"));
    tblTagColourList = table(QStringLiteral("tblTagColourList"));
    tblBreedList = table(QStringLiteral("tblBreedList"));
    tblBreedListGestation = table(QStringLiteral("tblBreedListGestation"));
    tblPastureList = table(QStringLiteral("tblPastureList"));
    tblPasturesLookupList = table(QStringLiteral("tblPasturesLookupList"));
    tblExpensesList = table(QStringLiteral("tblExpensesList"));
    tblTestDescriptionsList = table(QStringLiteral("tblTestDescriptionsList"));
    tblGroupDescList = table(QStringLiteral("tblGroupDescList"));
    tblWeightAdjustmentFactorsList = table(QStringLiteral("tblWeightAdjustmentFactorsList"));
    tblFrameScoreList = table(QStringLiteral("tblFrameScoreList"));
    tblBreedingMethodList = table(QStringLiteral("tblBreedingMethodList"));
    tblTestedByList = table(QStringLiteral("tblTestedByList"));
    tblReportsList = table(QStringLiteral("tblReportsList"));
    tblListDescTemp = table(QStringLiteral("tblListDescTemp"));
    qryPastureLivestockAvailableList = query(QStringLiteral("qryPastureLivestockAvailableList"));
    qryPastureLivestockSelectedList = query(QStringLiteral("qryPastureLivestockSelectedList"));
    // The pasture wizard's animal lists cover the whole herd: read when first used.
    setOpenedOnFirstUse(qryPastureLivestockAvailableList);
    setOpenedOnFirstUse(qryPastureLivestockSelectedList);
    // Data sources are fetched by name too, and an undeclared name gives null.
    datReportsList = dataSource(QStringLiteral("datReportsList"));
    datPastureLivestockSelectedList = dataSource(QStringLiteral("datPastureLivestockSelectedList"));
    datPastureLivestockAvailableList = dataSource(QStringLiteral("datPastureLivestockAvailableList"));
    datMedicineList = dataSource(QStringLiteral("datMedicineList"));
    datTypeOfFeedList = dataSource(QStringLiteral("datTypeOfFeedList"));
    datExpensesList = dataSource(QStringLiteral("datExpensesList"));
    datRateOfGainDescList = dataSource(QStringLiteral("datRateOfGainDescList"));
    datFrameScoreList = dataSource(QStringLiteral("datFrameScoreList"));
    datTestDescriptionsList = dataSource(QStringLiteral("datTestDescriptionsList"));
    datTestResultsList = dataSource(QStringLiteral("datTestResultsList"));
    datBreedingMethodList = dataSource(QStringLiteral("datBreedingMethodList"));

    // Handlers are bound only after all members are set, since they use tblListDescTemp,
    // tblTypeOfFeedListQEW and tblReportsList. Only these four names are bound, and any other
    // declared handler stays empty.
    bindHandler(QStringLiteral("tblCalvingEaseListAfterInsert"),
                [this](DataSet& d) { tblCalvingEaseListAfterInsert(d); });
    bindErrorHandler(
        QStringLiteral("tblCalvingEaseListPostError"),
        [this](DataSet& d, const StoreError& e, DataSet::ErrorAction& a) { tblCalvingEaseListPostError(d, e, a); });
    bindHandler(QStringLiteral("tblTypeOfFeedListAfterPost"), [this](DataSet& d) { tblTypeOfFeedListAfterPost(d); });
    bindErrorHandler(
        QStringLiteral("tblReportsListPostError"),
        [this](DataSet& d, const StoreError& e, DataSet::ErrorAction& a) { tblReportsListPostError(d, e, a); });
    // The module is published last, so other code sees it only after it is fully built and bound.
    DM_VRKLists = this;
}

TDM_VRKLists::~TDM_VRKLists()
{
    // This runs in the body, before the base destructor detaches the sources and the datasets are
    // destroyed.
    DM_VRKListsDestroy();
    // The global is cleared only if it still points here, so a module built later is not unset.
    if (DM_VRKLists == this)
        DM_VRKLists = nullptr;
}

void TDM_VRKLists::DM_VRKListsDestroy()
{
    // PostTables tells a failure itself; the lists go away either way.
    static_cast<void>(PostTables(this, 0));
}

bool TDM_VRKLists::GetListDescription(const QString& tableName, QString& idFieldName, QString& description)
{
    // The table is opened on demand and stays open for later lookups.
    if (!tblListDescTemp->isActive())
        tblListDescTemp->open();
    // ListTableName is matched against the table's file name without regard to case. No row means
    // the list has no description, and false is returned.
    if (!tblListDescTemp->locate(QStringLiteral("ListTableName"), tableName, LocateOption::CaseInsensitive))
        return false;
    idFieldName = tblListDescTemp->fieldByName(QStringLiteral("IDFieldName")).asString();
    description = tblListDescTemp->fieldByName(QStringLiteral("ListDescription")).asString();
    return true;
}

// Writes the database prefix followed by the next counter value into the id field and returns
// true. Every failure path shows the message, cancels the row and ends in abortSilently.
bool TDM_VRKLists::AssignListRecordID(DataSet& dataSet, const QString& description, const QString& idFieldName)
{
    // For the description "Medicine" the message is "Error: cannot insert a new Medicine record.";
    // an empty description gives the generic text.
    const QString message = description.isEmpty() ? QStringLiteral("Error: cannot insert a new list record.")
                                                  : QStringLiteral("Error: cannot insert a new ") + description
                                                        + QStringLiteral(" record.");
    QString key;
    Platform::Outcome cause;
    try {
        // Edit is entered only when the dataset is neither inserting nor editing.
        if (!dataSet.isEditing())
            dataSet.edit();
        const QString prefix = GetDatabasePrefix(GetCommonFolder(), GetDatabaseDescription());
        // Without the herd module the counter reads "0", which the check below rejects just like a
        // failed counter.
        const QString counter =
            DM_Livestock ? NextID(DM_Livestock->tblIDTable, QStringLiteral("ID"), cause) : QStringLiteral("0");
        // Without its database prefix a key is no key: it would not be 15 characters
        // and could not be told apart from another database's.
        if (counter != QLatin1String("0") && !counter.isEmpty() && !prefix.isEmpty()) {
            dataSet.fieldByName(idFieldName).setValue(prefix + counter);
            return true;
        }
    } catch (const Platform::TableStore::Abort&) {
        // A silent abort passes through unchanged, so it is not reported a second time.
        throw;
    } catch (...) {
        // Any other exception becomes the cause shown with the message.
        cause = Platform::Outcome::caught();
    }
    // This is also reached without an exception, when the counter came back "0" or empty, or the
    // prefix is empty.
    ShowError(message, kSource, cause.evenIfTold());
    cancelQuietly(dataSet);
    Platform::TableStore::abortSilently();
}

void TDM_VRKLists::tblCalvingEaseListAfterInsert(DataSet& dataSet)
{
    // Only tables carry the file name that picks the list's description, so other dataset kinds
    // are left untouched.
    auto* table = qobject_cast<Table*>(&dataSet);
    if (!table)
        return;
    const QString tableName = table->tableName();
    QString idFieldName;
    QString description;
    bool described = false;
    // A failed read of the description table and a missing row are handled the same way.
    const Platform::Outcome read =
        Platform::attempt([&] { described = GetListDescription(tableName, idFieldName, description); });
    if (!read || !described) {
        ShowError(QStringLiteral("Error: cannot insert a new ") + tableName + QStringLiteral(" record."), kSource,
                  read.evenIfTold());
        cancelQuietly(dataSet);
        Platform::TableStore::abortSilently();
    }
    // The description supplies the id field for this particular table, so one handler serves every
    // list table that names it.
    AssignListRecordID(dataSet, description, idFieldName);
}

// Returns the key field when a refused insert carries a record key that a stored row already
// holds, and an empty string otherwise.
QString TDM_VRKLists::RepeatedListKeyField(DataSet& dataSet, const StoreError& error)
{
    // Only a new row whose record key another row already holds: the counter handed out
    // a key in use. Any other failure is not mended by a new key.
    if (error.kind() != StoreError::Kind::DuplicateKey || dataSet.state() != DataSet::State::Insert)
        return {};
    try {
        auto* table = qobject_cast<Table*>(&dataSet);
        Platform::TableStore::Database* db = dataSet.database();
        QString keyField, description;
        // Without a table, a database, a description row or a key field there is nothing to check.
        if (!table || !db || !GetListDescription(table->tableName(), keyField, description) || keyField.isEmpty())
            return {};
        const QString key = dataSet.fieldByName(keyField).asString();
        // A value that is not a record key did not come from the counter, so the refusal is not
        // about a reused key.
        if (!IsRecordKey(key))
            return {};
        // The table and field names are quoted into the SQL, and the key value is bound as a
        // parameter.
        const QVariant used = db->scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?")
                                             .arg(Platform::TableStore::sqlTableName(table->tableName()),
                                                  Platform::TableStore::quoteIdentifier(keyField)),
                                         {key});
        // Any count above zero means the key is already taken.
        return used.toLongLong() > 0 ? keyField : QString();
    } catch (...) {
        // If the check itself fails, the key is read as not repeated, so the refusal is still
        // reported.
        Platform::loggedQuietly("TDM_VRKLists::RepeatedListKeyField",
                                "the key is taken as not repeated; the refused post is told in its own words");
        return {};
    }
}

void TDM_VRKLists::tblCalvingEaseListPostError(DataSet& dataSet, const StoreError& error, DataSet::ErrorAction& action)
{
    // The record always stays as the user typed it; the rule reports, so the engine adds
    // no message of its own.
    action = DataSet::ErrorAction::Abort;
    // The report receives the key field (or empty), the database folder, and the herd module's
    // counter table, which is null when that module is absent.
    ReportRefusedKeyPost(dataSet, RepeatedListKeyField(dataSet, error), GetDatabaseFolder(),
                         DM_Livestock ? DM_Livestock->tblIDTable : nullptr, kSource);
}

void TDM_VRKLists::tblTypeOfFeedListAfterPost(DataSet&)
{
    // The refresh's outcome is only logged, so the user sees nothing if the Quick Entry copy fails
    // to refresh.
    Platform::loggedQuietly("TDM_VRKLists::tblTypeOfFeedListAfterPost",
                            "the Quick Entry feed list shows the change when it is next opened",
                            RefreshDataSet(tblTypeOfFeedListQEW));
}

// True only when a duplicate-key refusal carries a report name already stored in ReportsList,
// compared without case, so "Sales" matches "SALES".
bool TDM_VRKLists::ReportNameTaken(DataSet& dataSet, const StoreError& error)
{
    if (error.kind() != StoreError::Kind::DuplicateKey)
        return false;
    try {
        Platform::TableStore::Database* db = dataSet.database();
        const QString name = dataSet.fieldByName(QStringLiteral("Report Name")).asString();
        // An empty name or a missing database never counts as taken.
        return db && !name.isEmpty()
               && db->scalar(
                        QStringLiteral("SELECT COUNT(*) FROM \"ReportsList\" WHERE \"Report Name\" = ? COLLATE NOCASE"),
                        {name})
                          .toLongLong()
                      > 0;
    } catch (...) {
        Platform::loggedQuietly("TDM_VRKLists::ReportNameTaken",
                                "the name is taken as free; the refused post is told in its own words");
        return false;
    }
}

void TDM_VRKLists::tblReportsListPostError(DataSet& dataSet, const StoreError& error, DataSet::ErrorAction& action)
{
    if (!ReportNameTaken(dataSet, error)) {
        // Not a name in use: asking for another name would mend nothing.
        action = DataSet::ErrorAction::Abort;
        // Only this path shows a message here, because it is not a name clash.
        ShowError(QStringLiteral("Error: cannot save the current record of the following dataset: ") + dataSet.name(),
                  kSource);
        return;
    }
    try {
        // The reports table is opened, if not already open, before the user is asked.
        if (!tblReportsList->isActive())
            tblReportsList->open();
        Platform::messages().showInformation(
            QStringLiteral("The report name is already used.\r\nPlease enter a unique report description."));
        QString name;
        // With no input hook there is no way to ask, so the save is refused, as it is when the
        // user cancels the dialog.
        InputQueryHook* input = InputQuery();
        if (!input
            || !input->InputQuery(QStringLiteral("Report Name"),
                                  QStringLiteral("Please enter brief description of the report:"), name)) {
            action = DataSet::ErrorAction::Abort;
            return;
        }
        // A blank entry is refused rather than retried.
        if (name.isEmpty()) {
            Platform::messages().showInformation(QStringLiteral("The report name cannot be blank."));
            action = DataSet::ErrorAction::Abort;
            return;
        }
        dataSet.fieldByName(QStringLiteral("Report Name")).setValue(name);
        // Retry asks the engine to post again with the newly entered name.
        action = DataSet::ErrorAction::Retry;
    } catch (...) {
        Platform::loggedQuietly("TDM_VRKLists::tblReportsListPostError", "the post stays refused");
        // An exception while asking leaves the save refused.
        action = DataSet::ErrorAction::Abort;
    }
}
