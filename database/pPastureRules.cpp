/*
 * Binds the save and delete rules of pasture records and their stays to TDM_Livestock's handlers,
 * and provides the date, removal and deletion helpers those rules call. A stay's before-post
 * checks its dates and works out its days. Its after-post updates the record's first-in and
 * last-out dates, the Current Pasture text of its animal (and of the animal it replaced) and the
 * head count. A record's after-post rewrites its animals' text unless it is a dates-only post made
 * by a stay rule. File-level state carries a before-post's findings to its after-post:
 * namesChanged, previousStayAnimal and the depth counted by StaysRulePost.
 */
#include "database/pPastureRules.h"

#include "database/DatabaseNames.h"
#include "database/FieldNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pCurrentPasture.h"
#include "database/pVRKCommon.h"
#include "platform/core/Dates.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

#include <QDate>

#include <utility>

using Platform::TableStore::Abort;
using Platform::TableStore::abortSilently;
using Platform::TableStore::Database;
using Platform::TableStore::DataSet;
using Platform::TableStore::Table;
using Platform::TableStore::Transaction;

namespace {

const QString& kSource = DM_LivestockName;
constexpr const char* kUnit = "pPastureRules";
const QString kDays = QStringLiteral("Number of Days Pastured");
const QString kDateTextFormat = QStringLiteral("M/d/yyyy");

// An explicit name wins; else the database of the module's stays table; else HerdDatabaseName when
// the module or that table is missing.
QString stayDatabase(const QString& databaseName)
{
    if (!databaseName.isEmpty())
        return databaseName;
    if (DM_Livestock && DM_Livestock->tblAnimalsPastured)
        return DM_Livestock->tblAnimalsPastured->databaseName();
    return HerdDatabaseName;
}

// A field the dataset lacks reads as an empty text instead of failing.
QString text(const DataSet& ds, const QString& field)
{
    const auto* f = ds.findField(field);
    return f ? f->asString() : QString();
}

// Key of a new record or stay: prefix + counter, the counter never repaired here.
void assignKey(TDM_Livestock& m, DataSet& ds, const QString& keyField, const QString& failMessage)
{
    bool ok = false;
    Platform::Outcome cause;
    try {
        const QString prefix = GetDatabasePrefix(m.dbCommon->name(), GetDatabaseDescription());
        const QString counter = NextID(m.tblIDTable, QStringLiteral("ID"), cause);
        // An empty prefix, or a counter that is empty or "0", fails just as an exception does;
        // otherwise prefix "AB" and counter "12" give the key "AB12".
        if (!prefix.isEmpty() && !counter.isEmpty() && counter != QLatin1String("0")) {
            if (!ds.isEditing())
                ds.edit();
            ds.fieldByName(keyField).setValue(prefix + counter);
            ok = true;
        }
    } catch (const Abort&) {
        // An abort raised inside passes up unchanged instead of being shown as a key failure.
        throw;
    } catch (...) {
        cause = Platform::Outcome::caught();
        ok = false;
    }
    if (ok)
        return;
    ShowError(failMessage, kSource, cause.evenIfTold());
    Platform::quietly(kUnit, "the failure was just shown; the edit ends with the abort anyway", [&] {
        if (ds.isEditing())
            ds.cancel();
    });
    // The insert is refused without a second message.
    abortSilently();
}

// Set while a stay rule posts its record's new dates: the record's own after-post then
// leaves the animals' text to the stay rule (one animal, not the whole record per stay),
// unless the post also carries a new pasture or season.
int staysRulePosting = 0;
// Written by the record's before-post, then read and reset by its after-post: true for an insert
// or a changed pasture or season.
bool namesChanged = false;
// The animal a stay being posted belonged to before this edit, when it changed.
QString previousStayAnimal;

// Counts nesting instead of setting a flag, and the destructor restores the depth even when the
// post throws.
struct StaysRulePost {
    StaysRulePost() { ++staysRulePosting; }
    ~StaysRulePost() { --staysRulePosting; }
    StaysRulePost(const StaysRulePost&) = delete;
    StaysRulePost& operator=(const StaysRulePost&) = delete;
};

bool nameFieldsChanged(const DataSet& ds)
{
    // A new record always counts as changed: no animal carries its text yet.
    if (ds.state() == DataSet::State::Insert)
        return true;
    for (const QString& name : {QStringLiteral("Pasture"), QStringLiteral("Pasture Season")}) {
        const auto* f = ds.findField(name);
        // A name counts as changed when its value differs from the value read from the store.
        if (f && f->value() != f->oldValue())
            return true;
    }
    return false;
}

// A stay that ends before it begins would be written with a negative count of days;
// the user's entry stays in edit state to be put right.
void refuseMoveOutBeforeMoveIn(DataSet& ds)
{
    QDate in, out;
    try {
        in = ds.fieldByName(kMovedIn).asDate();
        out = ds.fieldByName(kMovedOut).asDate();
    } catch (...) {
        Platform::loggedQuietly("refuseMoveOutBeforeMoveIn",
                                "the move-out date is not checked here; the stay is posted as typed");
        return;
    }
    // An empty date passes, and so do equal dates (zero days); only a move-out earlier than the
    // move-in is refused.
    if (!in.isValid() || !out.isValid() || out >= in)
        return;
    Platform::messages().showInformation(StayDatesRefusedText());
    abortSilently();
}

void refreshIfBrowsing(DataSet* ds)
{
    Platform::quietly(kUnit, "the rows were saved; the grid shows them on its next refresh", [&] {
        // Only a dataset in Browse state is refreshed; one in edit or insert keeps its unsaved
        // row.
        if (ds && ds->state() == DataSet::State::Browse)
            ds->refresh();
    });
}

// The record's dates through the module's own pasture-records table when the record is
// its current row (the record's own rules then run on that post); otherwise
// through a table of its own, so the module's record (and with it the stays the user is
// looking at) does not move.
void updateRecordDates(TDM_Livestock& m, const QString& pastureRecordsID)
{
    Table* records = m.tblPastureRecords;
    if (!records || pastureRecordsID.isEmpty())
        return;
    // While this lives, the record's post below leaves the animals' text to the stay rule unless
    // the names changed.
    StaysRulePost posting;
    bool throughModule = false;
    Platform::quietly(kUnit, "the stay is saved; its record's dates follow on the record's next save", [&] {
        // The module's table is used only when it is open, not empty and already on this record;
        // otherwise a separate Table on the same database and table does the write.
        if (records->isActive() && !records->isEmpty() && text(*records, kRecordID) == pastureRecordsID) {
            UpdatePastureDates(records, pastureRecordsID);
            throughModule = true;
            return;
        }
        Table own(records->databaseName(), records->tableName());
        own.open();
        UpdatePastureDates(&own, pastureRecordsID);
        own.close();
    });
    // Through the module's table the posted row is already shown; after a separate write the
    // module's table is refreshed to show the new dates.
    if (throughModule)
        return;
    refreshIfBrowsing(records);
}

// The head count of a record when the setting asks for it, then the module's record
// shows the new counts (the count writes through a table of its own).
void countAutomatically(TDM_Livestock& m, const QString& pastureRecordsID)
{
    const auto& count = Calculations().CalculateAnimalsInPasture;
    // Skipped when the setting is off, a SuspendAutomaticPastureCount lives, there is no record
    // ID, or no count is bound.
    if (!SavedSettings.CalcAnimalsInPastureAutomatically || AutomaticPastureCountSuspended()
        || pastureRecordsID.isEmpty() || !count)
        return;
    Platform::quietly(kUnit, "the stay is saved; the head count is taken again by Calculate Animals In Pasture",
                      [&] { count(pastureRecordsID); });
    refreshIfBrowsing(m.tblPastureRecords);
}

void reportCurrentPastureFailure(const Platform::Outcome& cause = {})
{
    ShowError(QStringLiteral("Error: cannot update the Current Pasture value for all the animals."), kSource, cause);
}

QString masterRecordID(TDM_Livestock& m, DataSet& stays)
{
    // The stays' own master source comes first; the module's pasture-records table stands in when
    // the stays dataset has none. A closed master or a failed read gives an empty ID.
    DataSet* master = nullptr;
    if (auto* table = dynamic_cast<Table*>(&stays))
        master = table->masterSource();
    if (!master)
        master = m.tblPastureRecords;
    try {
        return master && master->isActive() ? text(*master, kRecordID) : QString();
    } catch (...) {
        Platform::loggedQuietly("masterRecordID", "the stay is taken as having no pasture record");
        return {};
    }
}

void stayAfterPost(TDM_Livestock& m, DataSet& ds)
{
    PastureScreenHooks* screen = PastureScreen();
    if (screen)
        Platform::quietly(kUnit, "a screen refresh; the saved stay is not affected",
                          [&] { screen->SetAnimalsInPasturesStale(true); });
    QString recordID, animalID;
    Platform::quietly(kUnit, "a stay without its keys has no record or animal to update", [&] {
        recordID = text(ds, kRecordID);
        animalID = text(ds, kAnimalID);
    });
    // A stay whose own record ID is empty takes its master's.
    if (recordID.isEmpty())
        recordID = masterRecordID(m, ds);
    updateRecordDates(m, recordID);
    // Reading and clearing in one step keeps the animal for this post only; the stay's animal and
    // the one it replaced are each rewritten, and empty IDs are skipped.
    const QString previous = std::exchange(previousStayAnimal, QString());
    for (const QString& animal : {animalID, previous}) {
        if (animal.isEmpty())
            continue;
        if (const Platform::Outcome updated = UpdateAnimalCurrentPasture(animal, ds.databaseName()); !updated)
            reportCurrentPastureFailure(updated);
    }
    countAutomatically(m, recordID);
}

void stayAfterDelete(TDM_Livestock& m, DataSet& ds)
{
    // A deleted stay's fields no longer name its record, so the record comes from the master.
    const QString recordID = masterRecordID(m, ds);
    updateRecordDates(m, recordID);
    // The deleted stay's animal is no longer among the record's stays: found by its text.
    if (!recordID.isEmpty())
        if (const Platform::Outcome updated = UpdatePastureCurrentPasture(recordID, ds.databaseName()); !updated)
            reportCurrentPastureFailure(updated);
    // A stay taken out changes the heads as much as one put in.
    countAutomatically(m, recordID);
    if (PastureScreenHooks* screen = PastureScreen())
        Platform::quietly(kUnit, "a screen refresh; the deleted stay is not affected",
                          [&] { screen->RefreshAnimalsInCurrentPastureGrid(); });
}

void recordAfterPost(DataSet& ds)
{
    PastureScreenHooks* screen = PastureScreen();
    QString recordID;
    Platform::quietly(kUnit, "a record without its key has no animals to update",
                      [&] { recordID = text(ds, kRecordID); });
    // The screen rewrites the text for its current record, which is this one.
    const bool rewrite = staysRulePosting == 0 || namesChanged;
    namesChanged = false;
    // A skipped rewrite leaves this at its default, the same success DeletePastureRecordRows
    // returns as {}, so no error is shown.
    Platform::Outcome updated;
    // With the screen open its hook does the rewrite for its current record; without it the
    // record's own ID is used.
    if (rewrite && screen)
        updated = screen->UpdatePastureCurrentPasture();
    else if (rewrite && !recordID.isEmpty())
        updated = UpdatePastureCurrentPasture(recordID, ds.databaseName());
    if (!updated)
        reportCurrentPastureFailure(updated);
    if (screen)
        Platform::quietly(kUnit, "a screen refresh; the saved record is not affected", [&] {
            screen->SetAnimalsInPasturesStale(true);
            screen->RefreshPasturesGrid();
        });
}

void recordBeforeDelete(DataSet& ds)
{
    const Platform::Outcome deleted = DeletePastureRecordRows(text(ds, kRecordID), ds.databaseName());
    // On success the record and its stays are already gone in one transaction.
    if (deleted)
        return;
    // Only the delete is refused: the record and whatever else is being edited stay.
    ShowError(QStringLiteral("Error: cannot remove the animal(s) from the current pasture."), kSource,
              deleted.evenIfTold());
    // Refusing the delete leaves the record in place, since the transaction was not committed.
    abortSilently();
}

} // namespace

QString StayDatesRefusedText()
{
    return QStringLiteral("The date moved out cannot be before the date moved in.\n"
                          "Please correct the dates of this animal before saving.");
}

void CalculateDaysPastured(DataSet* dataSet)
{
    // No edit() is called here, so the dataset must already be in edit or insert state, as in the
    // before-post rules and writePastureDates.
    Platform::quietly(kUnit, "the days pastured stay as they were until the dates are saved again", [&] {
        if (!dataSet || !dataSet->isActive())
            return;
        const QDate in = dataSet->fieldByName(kMovedIn).asDate();
        const QDate out = dataSet->fieldByName(kMovedOut).asDate();
        auto& days = dataSet->fieldByName(kDays);
        if (in.isValid() && out.isValid())
            days.setValue(static_cast<double>(in.daysTo(out)));
        else
            days.clear();
    });
}

QString PastureDateText(const QString& stored)
{
    // Only the first ten characters are parsed, so a stored text with a time after its date still
    // reads; any other text gives an empty result.
    const QDate date = QDate::fromString(stored.left(10), Qt::ISODate);
    return date.isValid() ? DateToText(date) : QString();
}

bool GetPastureDateRange(const QString& pastureRecordsID, QString& firstIn, QString& lastOut,
                         const QString& databaseName)
{
    firstIn.clear();
    lastOut.clear();
    try {
        const QString name = stayDatabase(databaseName);
        Platform::TableStore::Query query(
            name, QStringLiteral("SELECT MIN(ap.\"Date Moved In\"), MAX(ap.\"Date Moved Out\") "
                                 "FROM \"AnimalsPastured\" ap WHERE ap.\"Pasture Records ID\" = ? COLLATE NOCASE"));
        query.setParams({pastureRecordsID});
        query.open();
        firstIn = PastureDateText(query.field(0).asString());
        lastOut = PastureDateText(query.field(1).asString());
        query.close();
        return true;
    } catch (...) {
        Platform::loggedQuietly("GetPastureDateRange", "the caller gets no date range");
        // Both outputs are cleared again so the caller never gets half a range.
        firstIn.clear();
        lastOut.clear();
        return false;
    }
}

namespace {

// The table on the pasture record, moved there when it is not the current one.
bool onPastureRecord(DataSet* pastureTable, const QString& pastureRecordsID)
{
    if (!pastureTable || !pastureTable->isActive() || pastureRecordsID.isEmpty())
        return false;
    try {
        if (pastureTable->isEmpty())
            return false;
        // The current row is accepted as it is; otherwise locate moves the table to the record,
        // and false means there is no such record.
        return text(*pastureTable, kRecordID) == pastureRecordsID || pastureTable->locate(kRecordID, pastureRecordsID);
    } catch (...) {
        Platform::loggedQuietly("UpdatePastureDates", "the pasture record's dates stay as they were");
        return false;
    }
}

bool writePastureDates(DataSet* pastureTable, const QString& firstIn, const QString& lastOut)
{
    try {
        pastureTable->edit();
        // A text that does not parse in this format, an empty one included, clears its field.
        const QDate in = QDate::fromString(firstIn, kDateTextFormat);
        const QDate out = QDate::fromString(lastOut, kDateTextFormat);
        auto& inField = pastureTable->fieldByName(kMovedIn);
        auto& outField = pastureTable->fieldByName(kMovedOut);
        in.isValid() ? inField.setValue(in) : inField.clear();
        out.isValid() ? outField.setValue(out) : outField.clear();
        CalculateDaysPastured(pastureTable);
        // Dates say nothing about where an animal is: the record's after-post leaves the
        // animals' "Current Pasture" alone unless this post also carries a new name.
        StaysRulePost datesOnly;
        pastureTable->post();
        return true;
    } catch (...) {
        Platform::loggedQuietly("UpdatePastureDates", "the pasture record's dates stay as they were");
        return false;
    }
}

} // namespace

bool UpdatePastureDates(DataSet* pastureTable, const QString& pastureRecordsID)
{
    if (!onPastureRecord(pastureTable, pastureRecordsID))
        return false;
    QString firstIn, lastOut;
    if (!GetPastureDateRange(pastureRecordsID, firstIn, lastOut, pastureTable->databaseName()))
        return false;
    return writePastureDates(pastureTable, firstIn, lastOut);
}

bool UpdatePastureDates(DataSet* pastureTable, const QString& pastureRecordsID, const QString& firstIn,
                        const QString& lastOut)
{
    return onPastureRecord(pastureTable, pastureRecordsID) && writePastureDates(pastureTable, firstIn, lastOut);
}

namespace {

void deleteStays(const QString& pastureRecordsID, const QString& animalID, bool movedOutOnly,
                 const QString& databaseName)
{
    Database& db = RequireDatabase(stayDatabase(databaseName), QStringLiteral("AnimalsPastured.DB"));
    QString sql = QStringLiteral("DELETE FROM \"AnimalsPastured\" WHERE (\"Pasture Records ID\" = ?)");
    QVariantList values{pastureRecordsID};
    if (!animalID.isEmpty() && animalID != QLatin1String("-1")) {
        sql += QStringLiteral(" AND (\"Animal ID\" = ?)");
        values << animalID;
    }
    if (movedOutOnly)
        sql += QStringLiteral(" AND (\"Date Moved Out\" IS NOT NULL)");
    db.execute(sql, values);
}

} // namespace

bool RemoveAnimalFromPasture(const QString& pastureRecordsID, const QString& animalID, bool movedOutOnly,
                             const QString& databaseName)
{
    try {
        deleteStays(pastureRecordsID, animalID, movedOutOnly, databaseName);
        return true;
    } catch (...) {
        Platform::loggedQuietly("RemoveAnimalFromPasture", "the caller gets the animal as not removed");
        return false;
    }
}

Platform::Outcome DeletePastureRecordRows(const QString& pastureRecordsID, const QString& databaseName)
{
    try {
        const QString name = stayDatabase(databaseName);
        Database& db = RequireDatabase(name, QStringLiteral("PastureRecords.DB"));
        // An early return or a throw below leaves the transaction uncommitted.
        Transaction transaction(db);
        // The animals' text first: it is worked out from the stays about to go.
        if (const Platform::Outcome cleared = ClearPastureRecordFromAnimals(pastureRecordsID, name); !cleared)
            return cleared;
        // "-1" selects every stay of the record, whatever its animal or dates.
        deleteStays(pastureRecordsID, QStringLiteral("-1"), false, name);
        // The record itself in the same transaction; the dataset's own delete then finds
        // nothing left to delete.
        db.execute(QStringLiteral("DELETE FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?"),
                   {pastureRecordsID});
        transaction.commit();
        return {};
    } catch (...) {
        return Platform::Outcome::caught();
    }
}

namespace {
// A count, not a flag: nested suspensions keep counting suspended until the last one ends.
int g_countSuspensions = 0;
}

SuspendAutomaticPastureCount::SuspendAutomaticPastureCount()
{
    ++g_countSuspensions;
}

SuspendAutomaticPastureCount::~SuspendAutomaticPastureCount()
{
    --g_countSuspensions;
}

bool AutomaticPastureCountSuspended()
{
    return g_countSuspensions > 0;
}

void BindPastureRules(TDM_Livestock& module)
{
    TDM_Livestock* m = &module;
    // Each handler keeps a pointer to the module, so the module must outlive its bindings.
    module.bindHandler(QStringLiteral("tblPastureRecordsAfterInsert"), [m](DataSet& d) {
        assignKey(*m, d, kRecordID, QStringLiteral("Error: cannot insert a new record."));
    });
    module.bindHandler(QStringLiteral("tblAnimalsPasturedAfterInsert"), [m](DataSet& d) {
        assignKey(*m, d, kStayID, QStringLiteral("Error: cannot add the selected animal(s) to the current pasture."));
    });
    module.bindHandler(QStringLiteral("tblPastureRecordsBeforePost"), [](DataSet& d) {
        CalculateDaysPastured(&d);
        try {
            // Decided before the post and read by this record's after-post, which resets it.
            namesChanged = nameFieldsChanged(d);
        } catch (...) {
            Platform::loggedQuietly("BindPastureRules",
                                    "the names are taken as changed, so the current pastures are rewritten");
            namesChanged = true;
        }
    });
    module.bindHandler(QStringLiteral("tblAnimalsPasturedBeforePost"), [](DataSet& d) {
        refuseMoveOutBeforeMoveIn(d);
        CalculateDaysPastured(&d);
        // Cleared on every stay's before-post, so an earlier refused or failed post leaves no
        // stale animal; only an edit that changes the animal sets it.
        previousStayAnimal.clear();
        Platform::quietly(kUnit, "the animal the stay leaves keeps its current pasture text until the next update",
                          [&] {
                              const auto& animal = d.fieldByName(kAnimalID);
                              if (d.state() == DataSet::State::Edit && animal.oldValue() != animal.value())
                                  previousStayAnimal = animal.oldValue().toString();
                          });
    });
    module.bindHandler(QStringLiteral("tblPastureRecordsAfterPost"), [](DataSet& d) { recordAfterPost(d); });
    module.bindHandler(QStringLiteral("tblAnimalsPasturedAfterPost"), [m](DataSet& d) { stayAfterPost(*m, d); });
    module.bindHandler(QStringLiteral("tblAnimalsPasturedAfterDelete"), [m](DataSet& d) { stayAfterDelete(*m, d); });
    module.bindHandler(QStringLiteral("tblPastureRecordsBeforeDelete"), [](DataSet& d) { recordBeforeDelete(d); });
    module.bindHandler(QStringLiteral("tblPastureRecordsCalcFields"), [](DataSet&) {});
    module.bindHandler(QStringLiteral("tblAnimalsPasturedAfterEdit"), [](DataSet&) {});
}
