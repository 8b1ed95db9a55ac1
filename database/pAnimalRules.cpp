/*
 * Enforces the rules for saving, deleting and inserting livestock rows, and answers questions
 * about the herd for the screens. BindAnimalRules hooks the local handlers to the module's dataset
 * events. A new row gets its key and defaults in afterInsert. A save runs beforePost (checks, then
 * derived fields), and on success afterPost (dam's calved mark, weight ratios, most recent weight,
 * row refresh). A delete runs beforeDelete, which empties the detail tables in one transaction.
 * Parent rows are read with plain statements through readAnimal. The exported helpers derive the
 * expected calving date, walk ancestor links and fill the dam, sire and bred-to-sire lookups.
 */
#include "database/pAnimalRules.h"

#include "database/FieldNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pInputRules.h"
#include "database/pLivestockScreenHooks.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"
#include "platform/core/Dates.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

#include <QDateTime>

#include <optional>

using Platform::TableStore::Abort;
using Platform::TableStore::abortSilently;
using Platform::TableStore::Database;
using Platform::TableStore::DataSet;
using Platform::TableStore::Field;
using Platform::TableStore::Query;
using Platform::TableStore::Statement;
using Platform::TableStore::StoreError;
using Platform::TableStore::Table;
using Platform::TableStore::Transaction;

namespace {

// Passed as the source name to every ShowError and ReportRefusedKeyPost call here.
const QString& kSource = DM_LivestockName;
// Appended to the failure messages of beforePost, SetDerivedFields and SetExpectedCalvingDate.
const QString kRestart = QStringLiteral("\r\nPlease restart the application and try again.");
// Written into a blank Dam ID or Sire ID by SetDerivedFields and returned by GetAncestorID when no
// ancestor is reached; noParent and SetCalvedStatus treat it like an empty ID.
const QString kNone = QStringLiteral("-1");

// Null and whitespace-only values both count as blank, so a field holding "  " is treated as
// empty.
bool isBlank(const Field& f)
{
    return f.isNull() || f.asString().trimmed().isEmpty();
}

bool isBlank(const DataSet& ds, const QString& name)
{
    return isBlank(ds.fieldByName(name));
}

// A blank field gives nullopt rather than 0, so ExpectedCalvingDate can tell a missing gestation
// period from a zero one.
std::optional<int> optionalInt(const Field& f)
{
    if (isBlank(f))
        return std::nullopt;
    return f.asInt();
}

// Leading and trailing spaces are ignored, so " -1 " also means no parent.
bool noParent(const QString& id)
{
    const QString t = id.trimmed();
    return t.isEmpty() || t == kNone;
}

// A field the user set or changed in this edit (every filled field of a new row).
bool changedNow(const DataSet& ds, const QString& name)
{
    const Field& f = ds.fieldByName(name);
    // In Insert state every field counts as changed, so a new row has all its date and parent
    // checks run even when the values came from defaults.
    return ds.state() == DataSet::State::Insert || f.value() != f.oldValue();
}

QString herdFolder(const TDM_Livestock& m)
{
    // A module without dbLivestock, or one whose folder is empty, falls back to GetDatabaseFolder.
    const QString folder = m.dbLivestock ? m.dbLivestock->folder() : QString();
    return folder.isEmpty() ? GetDatabaseFolder() : folder;
}

bool counterTaken(const QString& counter)
{
    // An empty counter and "0" are both taken as a counter that handed out nothing.
    return !counter.isEmpty() && counter != QLatin1String("0");
}

// The screen hook runs after the data is written: a failing screen must not undo it.
void bindLivestockNavigators()
{
    Platform::quietly("pAnimalRules", "the animal is saved; a failing screen must not undo it", [&] {
        if (LivestockScreenHooks* screen = LivestockScreen())
            screen->BindLivestockNavigators(false);
    });
}

// ---- parents -------------------------------------------------------------------------

struct ParentRow {
    // Sex is trimmed when read so it compares against the one-letter codes; the tag number is kept
    // as stored.
    QString sex;
    QString tagNo;
    QDate birth;
};

// Read with a plain statement, not a query dataset: a query keeps its rows in a temporary
// table, and making one changes the connection's schema, so every statement prepared on
// the herd (the datasets' cached ones) would be prepared again after each save.
std::optional<ParentRow> readAnimal(const QString& databaseName, const QString& animalID)
{
    try {
        Statement st(RequireDatabase(databaseName, QStringLiteral("LivestockData.DB")),
                     QStringLiteral("SELECT \"Sex\", \"Tag No\", \"Date of Birth\" FROM \"LivestockData\" "
                                    "WHERE \"Animal ID\" = ? LIMIT 1"));
        // The ID is trimmed before binding, so an ID typed with spaces still finds its row.
        st.bind(1, animalID.trimmed());
        // No matching row gives nullopt, the same as a parent outside the herd, so the callers
        // skip their parent checks.
        if (!st.step())
            return std::nullopt;
        return ParentRow{st.text(0).trimmed(), st.text(1), st.value(2).toDate()};
    } catch (...) {
        // Any failure of the read is logged and treated as not found, which lets the save go on
        // rather than refuse it.
        Platform::loggedQuietly("readAnimal", "the parent is taken as not found");
        return std::nullopt;
    }
}

bool isMaleSex(const QString& sex)
{
    // Used only for the dam check: any of these three codes is refused as a dam.
    return sex == QLatin1String("M") || sex == QLatin1String("B") || sex == QLatin1String("S");
}

[[noreturn]] void refuse(const QString& text)
{
    // The warning is shown first; abortSilently then ends the post without a second message.
    // Because the function never returns, no check after a refusal runs.
    Platform::messages().showWarning(text);
    abortSilently();
}

// Input no herd can hold: the record stays as typed for the user to correct.
void checkAnimalInput(const DataSet& ds)
{
    const QDate birth = ds.fieldByName(QStringLiteral("Date of Birth")).asDate();
    const QDate death = ds.fieldByName(QStringLiteral("Date of Death")).asDate();
    // Death before birth is refused whatever changed in this edit, since both dates are kept on
    // the row itself.
    if (birth.isValid() && death.isValid() && death < birth)
        refuse(QStringLiteral("The Date of Death cannot be earlier than the Date of Birth.\r\n"
                              "Please correct either date and save again."));
    const QDate weaning = ds.fieldByName(QStringLiteral("Weaning Date")).asDate();
    // Weaning before birth is refused only when one of the two dates changed now, so an older row
    // holding such dates can still be saved after other edits.
    if (birth.isValid() && weaning.isValid() && weaning < birth
        && (changedNow(ds, QStringLiteral("Weaning Date")) || changedNow(ds, QStringLiteral("Date of Birth"))))
        refuse(QStringLiteral("The Weaning Date cannot be earlier than the Date of Birth.\r\n"
                              "Please correct either date and save again."));
    // Negative amounts are refused before any parent row is read.
    RefuseNegativeAmounts(ds);

    const QString id = ds.fieldByName(kAnimalID).asString().trimmed();
    const QString dam = ds.fieldByName(QStringLiteral("Dam ID")).asString().trimmed();
    const QString sire = ds.fieldByName(QStringLiteral("Sire ID")).asString().trimmed();
    // Compared after trimming on both sides; a dam or sire of kNone or blank is never compared.
    if (!noParent(dam) && dam == id)
        refuse(QStringLiteral("An animal cannot be its own dam.\r\nPlease select a different dam."));
    if (!noParent(sire) && sire == id)
        refuse(QStringLiteral("An animal cannot be its own sire.\r\nPlease select a different sire."));

    // Only a parent chosen now is judged: a later change of the parent's sex must not
    // lock the calf's row.
    if (!noParent(dam) && changedNow(ds, QStringLiteral("Dam ID"))) {
        const auto parent = readAnimal(ds.databaseName(), dam);
        // A parent that cannot be read passes this check; only a found row with a refused sex code
        // stops the post.
        if (parent && isMaleSex(parent->sex))
            refuse(QStringLiteral("The selected dam (Tag No \"%1\") is not a female.\r\n"
                                  "Please select a female as the dam.")
                       .arg(parent->tagNo));
    }
    if (!noParent(sire) && changedNow(ds, QStringLiteral("Sire ID"))) {
        const auto parent = readAnimal(ds.databaseName(), sire);
        // The sire check refuses only "F", so a blank or unknown sex is accepted as a sire.
        if (parent && parent->sex == QLatin1String("F"))
            refuse(QStringLiteral("The selected sire (Tag No \"%1\") is a female.\r\n"
                                  "Please select a male as the sire.")
                       .arg(parent->tagNo));
    }

    // A parent born after its calf: the dam's age at calving would count backwards in the
    // adjusted weights. Judged when the parent or the calf's birth date changes now.
    const struct {
        // Holds references to the local dam and sire strings, which outlive the loop.
        const QString& id;
        const char* idField;
        const char* name;
    } parents[] = {{dam, "Dam ID", "dam"}, {sire, "Sire ID", "sire"}};
    for (const auto& p : parents) {
        // A row with no valid birth date, a missing parent, or neither the parent link nor the
        // birth date changed now is skipped.
        if (!birth.isValid() || noParent(p.id)
            || !(changedNow(ds, QString::fromLatin1(p.idField)) || changedNow(ds, QStringLiteral("Date of Birth"))))
            continue;
        const auto parent = readAnimal(ds.databaseName(), p.id);
        // Only a parent born strictly later is refused; a parent born the same day passes.
        if (parent && parent->birth.isValid() && parent->birth > birth)
            refuse(QStringLiteral("The selected %1 (Tag No \"%2\") was born on %3, after this animal's Date of "
                                  "Birth (%4).\r\nPlease select a different %1 or correct the Date of Birth.")
                       .arg(QString::fromLatin1(p.name), parent->tagNo, DateToText(parent->birth), DateToText(birth)));
    }
}

// The parents' tag numbers follow the parents' rows, so a renumbered dam or sire shows
// with its current tag. A parent not in the herd keeps the tag number typed for it.
void setParentTagNumbers(DataSet& ds)
{
    const struct {
        const char* idField;
        const char* tagField;
    } links[] = {{"Dam ID", "Dam Tag No"}, {"Sire ID", "Sire Tag No"}};
    for (const auto& link : links) {
        // The ID is passed to readAnimal as stored; readAnimal trims it before matching.
        const QString id = ds.fieldByName(QString::fromLatin1(link.idField)).asString();
        if (noParent(id))
            continue;
        const auto parent = readAnimal(ds.databaseName(), id);
        Field& tag = ds.fieldByName(QString::fromLatin1(link.tagField));
        // The tag is written only when the parent is found with a non-empty tag that differs, so a
        // parent outside the herd keeps the typed tag and an unchanged tag is not set again.
        if (parent && !parent->tagNo.isEmpty() && tag.asString() != parent->tagNo)
            tag.setValue(parent->tagNo);
    }
}

// ---- events of tblLivestockData -----------------------------------------------------------

void afterInsert(TDM_Livestock& m, DataSet& ds)
{
    // Any path that leaves ok false cancels the insert and aborts, so no new row is left in the
    // dataset without a key.
    const QString failed = QStringLiteral("Error: cannot insert a new record.");
    bool ok = false;
    try {
        // The prefix is built from the common database's name and its description; an empty prefix
        // makes the insert fail below.
        const QString prefix = GetDatabasePrefix(m.dbCommon->name(), GetDatabaseDescription());
        Platform::Outcome cause;
        // cause collects why NextID failed, for the log and for the error shown to the user.
        QString counter = NextID(m.tblIDTable, QStringLiteral("ID"), cause);
        // A counter that cannot be advanced is repaired from the keys in use once.
        if (!counterTaken(counter)
            && UpdateMaxID(herdFolder(m), QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID"))) {
            Platform::loggedQuietly("afterInsert", "the counter is repaired from the keys in use", cause);
            counter = NextID(m.tblIDTable, QStringLiteral("ID"), cause);
        }
        // Without its database prefix a key is no key: 11 characters that another
        // database's animals could repeat.
        if (counterTaken(counter) && !prefix.isEmpty()) {
            // Example: a prefix of "AB" and counter "000000123" give the key "AB000000123".
            ds.fieldByName(kAnimalID).setValue(prefix + counter);
            ds.fieldByName(QStringLiteral("Date Entered")).setValue(QDateTime::currentDateTime());
            // These defaults are written only on a successful key, so a failed insert leaves
            // nothing behind after the cancel.
            for (const char* units :
                 {"Birth Weight Units", "Weaning Weight Units", "Selling Weight Units", "Avg Daily Gain Wt Units"})
                ds.fieldByName(QString::fromLatin1(units)).setValue(QStringLiteral("lbs"));
            for (const char* flag : {"Twin", "Replacement", "Purchased", "Sold", "Culled", "Orphan"})
                ds.fieldByName(QString::fromLatin1(flag)).setValue(QStringLiteral("N"));
            for (const char* flag : {"Show In Lists", "Show In Reports"})
                ds.fieldByName(QString::fromLatin1(flag)).setValue(QStringLiteral("Y"));
            ok = true;
        } else {
            ShowError(failed, kSource, cause.evenIfTold());
        }
    } catch (const Abort&) {
        // A refusal raised inside is passed on unchanged so that it is not reported a second time
        // as a failure.
        throw;
    } catch (...) {
        // Any other failure is reported, then handled by the cancel below because ok is still
        // false.
        Platform::reportFailure("afterInsert", failed);
    }
    if (!ok) {
        ds.cancel();
        abortSilently();
    }
}

void beforePost(DataSet& ds)
{
    // A blank tag stops the post either way: Yes cancels the record, No keeps it in edit so the
    // user can type a tag.
    if (isBlank(ds, QStringLiteral("Tag No"))) {
        if (Platform::messages().askYesNo(
                QStringLiteral("The Tag No field is blank.\rDo you want to cancel the current record?")))
            ds.cancel();
        abortSilently();
    }
    // A refusal keeps the record in edit state with everything the user typed; nothing
    // half-derived is written because the post stops here.
    bool failed = false;
    try {
        // The checks run before any derived field is set, so a refused record keeps exactly what
        // was typed.
        checkAnimalInput(ds);
        // SetDerivedFields reports its own failure, so here the post is only aborted.
        if (!SetDerivedFields(ds))
            abortSilently();
        setParentTagNumbers(ds);
        // The maternal score hook may be unset; then the step is skipped and the post goes on.
        if (const auto& maternalScore = Calculations().CalculateMaternalScore)
            maternalScore(ds);
        // SetExpectedCalvingDate also reports its own failure.
        if (!SetExpectedCalvingDate(ds))
            abortSilently();
    } catch (const Abort&) {
        throw;
    } catch (...) {
        Platform::reportFailure("beforePost",
                                QStringLiteral("Error: cannot update the main livestock information.") + kRestart);
        failed = true;
    }
    // The failure is reported inside the catch, and the abort happens outside it so that it is not
    // caught by the same handler.
    if (failed)
        abortSilently();
}

// A closed table opened on the rows of one animal for a scope, then closed and its range
// lifted however the scope ends.
class OneAnimalOpen {
public:
    // The range is set before the open so that only the one animal's rows are read; if open
    // throws, TidyOnFailure lifts the range again so the table is not left filtered.
    OneAnimalOpen(Table& table, const QString& animalID) : m_table(table)
    {
        m_table.setRange(kAnimalID, {animalID});
        const Platform::TidyOnFailure lift("OneAnimalOpen", [this] { m_table.cancelRange(); });
        m_table.open();
    }
    ~OneAnimalOpen()
    {
        // A failing close is only logged, and the range is lifted even then, so the table is
        // always left unfiltered for its next user.
        Platform::quietly("pAnimalRules", "the animal is saved; the scratch table is only tidied",
                          [&] { m_table.close(); });
        m_table.cancelRange();
    }
    OneAnimalOpen(const OneAnimalOpen&) = delete;
    OneAnimalOpen& operator=(const OneAnimalOpen&) = delete;

private:
    Table& m_table;
};

void updateMostRecentWeight(TDM_Livestock& m, const QString& animalID)
{
    // A module without the scratch table skips the most recent weight update.
    if (!m.tblLivestockDataTemp)
        return;
    const QString failed = QStringLiteral("Error: cannot update the most recent weight for the current animal.");
    try {
        Table& temp = *m.tblLivestockDataTemp;
        // Closed, the scratch table is opened on the animal's row alone: a save must not read
        // every row of the herd. It is closed again at the end, so its next user opens it on
        // the whole herd.
        std::optional<OneAnimalOpen> oneAnimal;
        // Only a closed, unranged table is narrowed; an open or already ranged table is used as it
        // stands and is left open after this call.
        if (!temp.isActive() && !temp.hasRange())
            oneAnimal.emplace(temp, animalID);
        // Open, the animal's row as stored now (a new animal is taken in), without the
        // whole herd being read again as a refresh would.
        if (!temp.locateFresh(kAnimalID, {animalID})) {
            ShowError(QStringLiteral("Error: cannot locate the internal ID for the current animal."), kSource);
            return;
        }
        // UpdateMostRecentWeight works on the located row of the scratch table.
        if (const Platform::Outcome updated = UpdateMostRecentWeight(temp); !updated)
            ShowError(failed, kSource, updated.evenIfTold());
    } catch (...) {
        Platform::reportFailure("updateMostRecentWeight", failed);
    }
}

void afterPost(TDM_Livestock& m, DataSet& ds)
{
    // Marks the pasture screen's animal lists stale before the row steps, so they are rebuilt even
    // if a step below fails.
    Platform::quietly("pAnimalRules", "a screen refresh; the saved animal is not affected", [&] {
        if (PastureScreenHooks* pastures = PastureScreen())
            pastures->SetAnimalsInPasturesStale(true);
    });

    QString animalID, damID;
    QDate birth;
    bool hasWeights = false;
    try {
        animalID = ds.fieldByName(kAnimalID).asString();
        damID = ds.fieldByName(QStringLiteral("Dam ID")).asString();
        birth = ds.fieldByName(QStringLiteral("Date of Birth")).asDate();
        // Weight ratios are worth calculating only when at least a weaning or yearling weight is
        // filled.
        hasWeights = !isBlank(ds, QStringLiteral("Weaning Weight")) || !isBlank(ds, QStringLiteral("Yearling Weight"));
    } catch (...) {
        // Without these values none of the follow-up steps can run, so the whole follow-up is
        // skipped and the save stands.
        Platform::loggedQuietly(
            "afterPost", "the dam's calved status and the animal's weights are not brought up to date after its post");
        return;
    }

    // A Dam ID of kNone is passed on; SetCalvedStatus returns without writing for it.
    if (!damID.isEmpty() && birth.isValid())
        SetCalvedStatus(damID, birth, ds.databaseName());

    if (hasWeights) {
        // The ratio hook may be unset, and its failure only delays the ratios to the next
        // calculation.
        if (const auto& ratios = Calculations().CalculateAnimalWeightRatios) {
            Platform::quietly("pAnimalRules", "the animal is saved; its weight ratios follow on the next calculation",
                              [&] { ratios(animalID, damID); });
        }
    }

    // Runs after the ratios so that the most recent weight is read from the row as the steps above
    // left it.
    updateMostRecentWeight(m, animalID);

    // The steps above wrote only this animal's row (the dam's are breeding rows): it is
    // read again, not the whole herd, and the screen's views follow it row by row.
    Platform::quietly("pAnimalRules", "the animal is saved; its row shows the rules' changes on the next refresh",
                      [&] { ds.refreshRecord(); });
    // The tree is collapsed last, after the row shows its current values.
    CollapseLivestockTreeAfterPost();
}

// The detail tables of an animal in the order they are emptied, with their messages.
struct DetailTable {
    const char* table;
    const char* message;
};
// The delete walks these in this order; the first table whose delete fails gives the message shown
// after the rollback.
const DetailTable kDetailTables[] = {
    {"TestRecords.DB", "Error: cannot delete the test records for the current animal."},
    {"MedicalRecords.DB", "Error: cannot delete the medical records for the current animal."},
    {"FeedRecords.DB", "Error: cannot delete the feed records for the current animal."},
    {"Expenses.DB", "Error: cannot delete the expense records for the current animal."},
    {"Pictures.DB", "Error: cannot delete the picture records for the current animal."},
    {"RateOfGain.DB", "Error: cannot delete the rate of gain records for the current animal."},
    {"BreedingData.DB", "Error: cannot delete the breeding records for the current animal."},
    {"Measurements.DB", "Error: cannot delete the measurement records for the current animal."},
    {"EPDs.DB", "Error: cannot delete the EPD records for the current animal."},
    {"EPDComparisons.DB", "Error: cannot delete the EPD comparison record for the current animal."},
    {"AnimalsPastured.DB", "Error: cannot remove the current animal from the pasture records."},
    {"CarcassRecords.DB", "Error: cannot delete the carcass records for the current animal."},
};

// Deletes the animal's detail rows, and with withAnimalRow its own row too, in one
// transaction: a failure part-way rolls every table back before it is reported.
bool deleteAnimalRows(const QString& databaseName, const QString& animalID, bool withAnimalRow)
{
    QString failure;
    try {
        Database& db = RequireDatabase(databaseName, QStringLiteral("LivestockData.DB"));
        Transaction transaction(db);
        // A blank animal ID deletes nothing and still commits, so the call returns true.
        if (!animalID.trimmed().isEmpty()) {
            for (const AnimalDetailTable& detail : AnimalDetailTables()) {
                // The loop stops at the first failing table and keeps its message; the animal row
                // is then left in place too.
                if (!DeleteRecords(databaseName, detail.table, SqlCondition(detail.condition, {animalID}))) {
                    failure = detail.failure;
                    break;
                }
            }
            if (failure.isEmpty() && withAnimalRow)
                db.execute(QStringLiteral("DELETE FROM \"LivestockData\" WHERE \"Animal ID\" = ?"), {animalID});
        }
        if (failure.isEmpty()) {
            transaction.commit();
            return true;
        }
        // The rollback undoes every table emptied before the failing one.
        transaction.rollback();
    } catch (...) {
        // An exception is only logged, with no message to the user, and the delete is refused.
        Platform::loggedQuietly("deleteAnimalRows", "the delete is refused; the animal keeps all its records");
        return false;
    }
    ShowError(failure, kSource);
    return false;
}

void beforeDelete(DataSet& ds)
{
    bool ok = false;
    try {
        // The animal's own row goes in the same transaction, so that a delete that fails
        // anywhere leaves the animal with all its records.
        ok = deleteAnimalRows(ds.databaseName(), ds.fieldByName(kAnimalID).asString(), true);
    } catch (...) {
        Platform::loggedQuietly("beforeDelete", "the delete is refused; the animal keeps all its records");
        ok = false;
    }
    if (!ok)
        abortSilently();
}

// ---- the shared post-error repair ----------------------------------------------------------

// The key field of the failing row when its key is a record key already in use: the
// counter handed out a key that another row holds.
QString repeatedRecordKeyField(const DataSet& ds)
{
    try {
        // Only a Table dataset with a database can be checked; any other dataset gives an empty
        // result.
        const auto* table = dynamic_cast<const Table*>(&ds);
        Database* db = ds.database();
        if (!table || !db)
            return {};
        const QString keyField = RecordKeyField(table->tableDef());
        if (keyField.isEmpty())
            return {};
        const QString key = ds.fieldByName(keyField).asString();
        // Keys that are not record keys, such as typed values, are never blamed on the counter.
        if (!IsRecordKey(key))
            return {};
        const QString stored = db->storedTableName(table->tableName());
        // Double quotes in the table and field names are doubled so the names stay quoted
        // identifiers in the SQL.
        const QVariant used = db->scalar(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"%2\" = ?")
                                             .arg(QString(stored).replace(QLatin1Char('"'), QLatin1String("\"\"")),
                                                  QString(keyField).replace(QLatin1Char('"'), QLatin1String("\"\""))),
                                         {key});
        // Any stored row with the key, even one, marks the key as already in use.
        return used.toLongLong() > 0 ? keyField : QString();
    } catch (...) {
        Platform::loggedQuietly("repeatedRecordKeyField",
                                "the key is taken as not repeated; the refused post is told in its own words");
        return {};
    }
}

void postError(TDM_Livestock& m, DataSet& ds, const StoreError& e, DataSet::ErrorAction& action)
{
    // The record always stays as the user typed it; the handler reports, so the engine
    // adds no message of its own.
    action = DataSet::ErrorAction::Abort;
    QString keyField;
    // Only a duplicate key on a new row can be a key handed out twice; for every other error the
    // key field stays empty.
    if (e.kind() == StoreError::Kind::DuplicateKey && ds.state() == DataSet::State::Insert)
        keyField = repeatedRecordKeyField(ds);
    // ReportRefusedKeyPost is given the herd folder and ID table as well as the key field.
    ReportRefusedKeyPost(ds, keyField, herdFolder(m), m.tblIDTable, kSource);
}

void tempPurchasingSellingBeforePost(DataSet& ds)
{
    // Negative amounts are refused before the flags are set, the same order as a livestock save.
    RefuseNegativeAmounts(ds);
    bool failed = false;
    try {
        // A filled purchase or sale date forces its flag to "Y"; a blank date leaves the flag as
        // it was.
        if (!isBlank(ds, QStringLiteral("Date Purchased")))
            ds.fieldByName(QStringLiteral("Purchased")).setValue(QStringLiteral("Y"));
        if (!isBlank(ds, QStringLiteral("Date Sold")))
            ds.fieldByName(QStringLiteral("Sold")).setValue(QStringLiteral("Y"));
    } catch (...) {
        Platform::reportFailure("tempPurchasingSellingBeforePost",
                                QStringLiteral("Error: cannot update the temporary purchasing/selling information."));
        failed = true;
    }
    if (failed)
        abortSilently();
}

} // namespace

// ---- binding -----------------------------------------------------------------------------

void BindAnimalRules(TDM_Livestock& module)
{
    // The handlers keep this pointer, so the module must outlive the handlers bound to it.
    TDM_Livestock* m = &module;
    module.bindHandler(QStringLiteral("tblLivestockDataAfterInsert"), [m](DataSet& d) { afterInsert(*m, d); });
    // The save subscription is kept on the module; beforePost runs before the write and afterPost
    // after it, at the RecordRules step.
    module.animalRuleSaves = module.subscribeToSaves(
        *module.tblLivestockData, int(AnimalSaveStep::RecordRules), [](DataSet& d) { beforePost(d); },
        [m](DataSet& d) { afterPost(*m, d); });
    // After a cancel and after a delete the screen's navigators are bound again; a failing screen
    // does not undo the data change.
    module.bindHandler(QStringLiteral("tblLivestockDataAfterCancel"), [](DataSet&) { bindLivestockNavigators(); });
    module.bindHandler(QStringLiteral("tblLivestockDataBeforeDelete"), [](DataSet& d) { beforeDelete(d); });
    module.bindHandler(QStringLiteral("tblLivestockDataAfterDelete"), [](DataSet&) {
        bindLivestockNavigators();
        CollapseLivestockTree();
    });
    module.bindErrorHandler(QStringLiteral("tblLivestockDataPostError"),
                            [m](DataSet& d, const StoreError& e, DataSet::ErrorAction& a) { postError(*m, d, e, a); });
    module.bindHandler(QStringLiteral("tblTempPurchasingSellingDataBeforePost"),
                       [](DataSet& d) { tempPurchasingSellingBeforePost(d); });
}

// ---- derived fields ---------------------------------------------------------------------------

std::optional<QDate> ExpectedCalvingDate(const QDate& dateBred, std::optional<int> gestationPeriod,
                                         const QDate& datePregChecked, std::optional<int> daysFromConception)
{
    QDate due;
    // A breeding date with a gestation period wins; the pregnancy check is used only when the
    // breeding date is missing. Example: gestation 283 days gives the breeding date plus 283 days.
    if (dateBred.isValid() && gestationPeriod)
        due = dateBred.addDays(*gestationPeriod);
    else if (datePregChecked.isValid() && daysFromConception && gestationPeriod)
        due = datePregChecked.addDays(qint64(*gestationPeriod) - *daysFromConception);
    // No valid breeding date or check date, or a missing period, leaves due invalid and gives
    // nullopt.
    if (!due.isValid())
        return std::nullopt;
    return due;
}

namespace {

void setExpectedCalvingDateField(DataSet& ds)
{
    const auto due = ExpectedCalvingDate(ds.fieldByName(QStringLiteral("Date Bred")).asDate(),
                                         optionalInt(ds.fieldByName(QStringLiteral("Gestation Period"))),
                                         ds.fieldByName(QStringLiteral("Date Preg Checked")).asDate(),
                                         optionalInt(ds.fieldByName(QStringLiteral("Days From Conception"))));
    Field& field = ds.fieldByName(QStringLiteral("Expected Calving Date"));
    // No derivable date clears the field, so a removed breeding date also removes a stale due
    // date.
    if (due)
        field.setValue(*due);
    else
        field.clear();
}

} // namespace

bool SetDerivedFields(DataSet& ds)
{
    try {
        // Stamped on every save, even one where nothing else changes.
        ds.fieldByName(QStringLiteral("Date Last Modified")).setValue(QDateTime::currentDateTime());
        for (const char* parent : {"Dam ID", "Sire ID"}) {
            Field& f = ds.fieldByName(QString::fromLatin1(parent));
            // A blank parent link is stored as kNone, so the row never holds an empty Dam ID or
            // Sire ID.
            if (isBlank(f))
                f.setValue(kNone);
        }
        // Dead always follows the death date: a cleared date turns it back to "N".
        ds.fieldByName(QStringLiteral("Dead"))
            .setValue(isBlank(ds, QStringLiteral("Date of Death")) ? QStringLiteral("N") : QStringLiteral("Y"));
        for (const char* flag : {"Twin", "Replacement", "Culled", "Orphan"}) {
            Field& f = ds.fieldByName(QString::fromLatin1(flag));
            // Only blank flags are defaulted; a flag already set is left as it is.
            if (isBlank(f))
                f.setValue(QStringLiteral("N"));
        }

        // Month and year follow the birth date, also when it is cleared.
        const QDate birth = ds.fieldByName(QStringLiteral("Date of Birth")).asDate();
        Field& month = ds.fieldByName(QStringLiteral("MonthOfBirth"));
        Field& year = ds.fieldByName(QStringLiteral("YearOfBirth"));
        if (birth.isValid()) {
            month.setValue(birth.month());
            year.setValue(birth.year());
        } else {
            month.clear();
            year.clear();
        }

        const QString sex = ds.fieldByName(QStringLiteral("Sex")).asString().trimmed();
        Field& image = ds.fieldByName(QStringLiteral("Image Number"));
        // Each sex code maps to its own image number; a code not listed here leaves Image Number
        // unchanged.
        if (sex == QLatin1String("F")) {
            image.setValue(0);
            // The same rule as the before-post step: a date from the pregnancy check is
            // kept when the breeding date is unknown.
            setExpectedCalvingDateField(ds);
        } else if (sex.isEmpty()) {
            image.setValue(4);
        } else if (sex == QLatin1String("B")) {
            image.setValue(3);
        } else if (sex == QLatin1String("M")) {
            image.setValue(1);
        } else if (sex == QLatin1String("S")) {
            image.setValue(2);
        }

        // The same flag rule as tempPurchasingSellingBeforePost, so both save paths set the flags
        // alike.
        if (!isBlank(ds, QStringLiteral("Date Purchased")))
            ds.fieldByName(QStringLiteral("Purchased")).setValue(QStringLiteral("Y"));
        if (!isBlank(ds, QStringLiteral("Date Sold")))
            ds.fieldByName(QStringLiteral("Sold")).setValue(QStringLiteral("Y"));
        // Any failure is reported here and returns false, so callers only abort.
        return true;
    } catch (...) {
        Platform::reportFailure("SetDerivedFields",
                                QStringLiteral("Error: cannot update the main livestock information.") + kRestart);
        return false;
    }
}

bool SetExpectedCalvingDate(DataSet& ds)
{
    try {
        // A dataset not being edited, or a row that is not "F", is left unchanged and still counts
        // as success.
        if (!ds.isEditing() || ds.fieldByName(QStringLiteral("Sex")).asString().trimmed() != QLatin1String("F"))
            return true;
        setExpectedCalvingDateField(ds);
        return true;
    } catch (...) {
        Platform::reportFailure("SetExpectedCalvingDate",
                                QStringLiteral("Error: cannot calculate the Expected Calving Date.") + kRestart);
        return false;
    }
}

bool SetExpectedCalvingDate()
{
    // Without the module or its livestock table there is nothing to update, and false is returned.
    if (!DM_Livestock || !DM_Livestock->tblLivestockData)
        return false;
    return SetExpectedCalvingDate(*DM_Livestock->tblLivestockData);
}

// ---- follow-up work -------------------------------------------------------------------------

void SetCalvedStatus(const QString& damID, const QDate& birthDate, const QString& databaseName)
{
    Platform::quietly("pAnimalRules", "the calf is saved; the dam's breeding rows keep their Calved mark as it was",
                      [&] {
                          QString database = databaseName;
                          // An empty database name falls back to the database of the module's
                          // livestock table.
                          if (database.isEmpty() && DM_Livestock && DM_Livestock->tblLivestockData)
                              database = DM_Livestock->tblLivestockData->databaseName();
                          // A blank or kNone dam, or an invalid birth date, writes nothing.
                          if (damID.trimmed().isEmpty() || damID.trimmed() == kNone || !birthDate.isValid())
                              return;
                          // ISO dates compare as text in date order, so the string comparisons
                          // below order by day.
                          const QString birth = birthDate.toString(Qt::ISODate);
                          // A breeding row is marked calved when its breeding date or last
                          // exposure date falls before the calf's birth; the two ID terms let the
                          // case-insensitive index find the rows while the plain term keeps the
                          // match exact.
                          RequireDatabase(database, QStringLiteral("BreedingData.DB"))
                              .execute(QStringLiteral("UPDATE \"BreedingData\" SET \"Calved\" = 'Y' "
                                                      "WHERE (\"Animal ID\" = ? COLLATE NOCASE AND \"Animal ID\" = ?) "
                                                      "AND ((\"BreedingDate\" < ?) OR (\"LastDateExposed\" < ?))"),
                                       {damID, damID, birth, birth});
                      });
}

const QList<AnimalDetailTable>& AnimalDetailTables()
{
    // Built once on first use; later calls return the same list.
    static const QList<AnimalDetailTable> tables = [] {
        QList<AnimalDetailTable> out;
        for (const DetailTable& detail : kDetailTables) {
            const QString table = QString::fromLatin1(detail.table);
            // The NOCASE term lets the case-insensitive indexes find the rows; the plain term
            // keeps the match exact.
            const QString condition =
                table == QLatin1String("EPDComparisons.DB")
                    ? QStringLiteral("(tbl.\"Animal_ID1\" = ?1) OR (tbl.\"Animal_ID2\" = ?1)")
                    : QStringLiteral("tbl.\"Animal ID\" = ?1 COLLATE NOCASE AND tbl.\"Animal ID\" = ?1");
            out.append({table, condition, QString::fromLatin1(detail.message)});
        }
        return out;
    }();
    return tables;
}

bool DeleteAnimalDetails(const QString& databaseName, const QString& animalID)
{
    // Empties the detail tables but keeps the animal's own row.
    return deleteAnimalRows(databaseName, animalID, false);
}

// ---- questions on the herd --------------------------------------------------------------------

bool HasAnimalRecords(bool showMessage)
{
    bool has = false;
    try {
        const Table* animals = DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
        // The open table's current row with a filled Animal ID is taken as proof that the herd has
        // animals.
        has = animals && animals->isActive() && !isBlank(*animals, kAnimalID);
    } catch (...) {
        Platform::loggedQuietly("HasAnimalRecords", "taken as no animal records");
        has = false;
    }
    if (!has && showMessage)
        Platform::messages().showInformation(
            QStringLiteral("There are no animal records in the database.\r\n"
                           "Please insert the appropriate animal record then try again."));
    return has;
}

void CheckAnimalRecords(DataSet& dataSet)
{
    if (!HasAnimalRecords(true)) {
        // With no animals the dataset's pending change is cancelled before the abort.
        dataSet.cancel();
        abortSilently();
    }
}

void GetAncestorID(const QString& animalID, int generations, bool damLine, QString& ancestorID)
{
    // kNone is set first so every early return and failure leaves it as the result.
    ancestorID = kNone;
    try {
        if (!DM_Livestock || !DM_Livestock->tblLivestockData)
            return;
        // A separate table is opened so that walking the links does not move the cursor of the
        // module's livestock table.
        Table animals(DM_Livestock->tblLivestockData->databaseName(), DM_Livestock->tblLivestockData->tableName());
        animals.open();
        const QString link = damLine ? QStringLiteral("Dam ID") : QStringLiteral("Sire ID");
        if (!animals.locate(kAnimalID, animalID))
            return;
        // Each step follows the dam or sire link once; for example, two generations on the dam
        // line reach the dam's dam. Zero generations return the animal's own ID, and a blank link
        // or an ID not found stops the walk with kNone.
        for (int i = 0; i < generations; ++i) {
            const QString parent = animals.fieldByName(link).asString();
            if (parent.trimmed().isEmpty() || !animals.locate(kAnimalID, parent))
                return;
        }
        const QString reached = animals.fieldByName(kAnimalID).asString();
        if (!reached.trimmed().isEmpty())
            ancestorID = reached;
    } catch (...) {
        Platform::loggedQuietly("GetAncestorID", "the ancestor is taken as unknown");
        ancestorID = kNone;
    }
}

// ---- choice lists ----------------------------------------------------------------------------------

namespace {

bool animalsOpen()
{
    // The lookups are built only while the module's livestock table is open.
    return DM_Livestock && DM_Livestock->tblLivestockData && DM_Livestock->tblLivestockData->isActive();
}

} // namespace

bool SetDamLookupList()
{
    try {
        if (!DM_Livestock || !DM_Livestock->qryDamLookup)
            return false;
        Query& q = *DM_Livestock->qryDamLookup;
        // The query is closed before any check, so an early false leaves it closed rather than
        // showing an old list.
        q.close();
        if (!animalsOpen())
            return false;
        // The animal itself is left out by its key: tag numbers need not be unique.
        q.setSql(QStringLiteral(
            "SELECT DISTINCT LivestockData.\"Animal ID\", LivestockData.\"Tag No\", LivestockData.\"Colour\", "
            "LivestockData.\"Date of Birth\" "
            "FROM \"LivestockData\" LivestockData "
            "WHERE (LivestockData.\"Animal ID\" <> :AnimalID) "
            "AND (LivestockData.\"Sex\" = 'F') "
            "AND (LivestockData.\"Show In Lists\" = 'Y') "
            "ORDER BY LivestockData.\"Tag No\", LivestockData.\"Date of Birth\""));
        // The current animal's key is excluded, so an animal is never offered as its own dam.
        q.setParam(QStringLiteral("AnimalID"), DM_Livestock->tblLivestockData->fieldByName(kAnimalID).asString());
        q.open();
        return true;
    } catch (...) {
        Platform::reportFailure("SetDamLookupList", QStringLiteral("Error: cannot set the \"Dam\" lookup list."));
        return false;
    }
}

bool SetSireLookupList(Query* query)
{
    try {
        if (!query)
            return false;
        query->close();
        if (!animalsOpen())
            return false;
        query->setSql(QStringLiteral(
            "SELECT DISTINCT LivestockData.\"Animal ID\", LivestockData.\"Tag No\", LivestockData.\"Colour\", "
            "LivestockData.\"Date of Birth\", LivestockData.\"Name\" "
            "FROM \"LivestockData\" LivestockData "
            "WHERE ((LivestockData.\"Sex\" = 'M') OR (LivestockData.\"Sex\" = 'B')) "
            "AND (LivestockData.\"Show In Lists\" = 'Y') "
            "AND ((LivestockData.\"Date of Birth\" IS NULL) OR (LivestockData.\"Date of Birth\" <= :CutOff)) "
            "ORDER BY LivestockData.\"Tag No\", LivestockData.\"Date of Birth\""));
        // Example: animals born in the last 180 days are left out, while animals with no birth
        // date stay in the list.
        query->setParam(QStringLiteral("CutOff"), QDate::currentDate().addDays(-180).toString(Qt::ISODate));
        query->open();
        return true;
    } catch (...) {
        Platform::reportFailure("SetSireLookupList", QStringLiteral("Error: cannot set the Sire lookup list."));
        return false;
    }
}

bool SetBredToSireInfo(const QString& animalID, Query* query, QString& sireID, QString& sireTagNo)
{
    try {
        if (!query || !animalsOpen())
            return false;
        // Unlike the other lookups, the query is left untouched when the livestock table is not
        // open.
        query->close();
        query->setSql(QStringLiteral("SELECT DISTINCT Breed.\"Animal ID\", Breed.\"BredToSireID\", "
                                     "Breed.\"BredToSireTagNo\", Breed.\"DueDate\" "
                                     "FROM \"BreedingData\" Breed "
                                     "WHERE (Breed.\"Animal ID\" = :AnimalID) "
                                     "ORDER BY Breed.\"DueDate\""));
        query->setParam(QStringLiteral("AnimalID"), animalID);
        query->open();
        // The outputs are cleared so that an animal with no breeding rows returns true with empty
        // sire values.
        sireID.clear();
        sireTagNo.clear();
        if (!query->isEmpty()) {
            // The rows are ordered by DueDate, so the last one gives the sire of the latest due
            // date.
            query->last();
            sireID = query->fieldByName(QStringLiteral("BredToSireID")).asString();
            sireTagNo = query->fieldByName(QStringLiteral("BredToSireTagNo")).asString();
        }
        // The query is closed again; only the two output strings carry the result.
        query->close();
        return true;
    } catch (...) {
        Platform::reportFailure("SetBredToSireInfo",
                                QStringLiteral("Error: cannot set the \"Bred To Sire\" information."));
        return false;
    }
}
