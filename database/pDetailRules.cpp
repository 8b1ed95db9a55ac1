/*
 * Registers, by handler name on TDM_Livestock, the data-set rules of the detail tables of an
 * animal: keys for new rows, derived fields before a post, and refreshes of dependent views after
 * a post, delete or cancel. Keys come from AssignRecordID, which joins the herd's database prefix
 * to the next counter of tblIDTable and copies the Animal ID from a master row; comparisons, copy
 * destinations and temporary lists take theirs elsewhere. A failed insert rule shows its error,
 * cancels the edit and aborts silently, so the row is never posted without a key. Work that
 * follows a post runs inside Platform::quietly, so a failure there leaves the saved row as it is.
 */
#include "database/pDetailRules.h"

#include "database/FieldNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pAnimalRules.h"
#include "database/pCommon.h"
#include "database/pCommonDB.h"
#include "database/pInputRules.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

#include <QFileInfo>

#include <cmath>

using Platform::TableStore::Abort;
using Platform::TableStore::abortSilently;
using Platform::TableStore::DataSet;
using Platform::TableStore::Field;
using Platform::TableStore::Table;

namespace {

// kSource is the source named in ShowError; kUnit names this unit in Platform::quietly.
const QString& kSource = DM_LivestockName;
constexpr const char* kUnit = "pDetailRules";

bool isBlank(const DataSet& ds, const QString& name)
{
    // A missing field, a null and a text of only spaces all count as blank.
    const Field* f = ds.findField(name);
    return !f || f->isNull() || f->asString().trimmed().isEmpty();
}

std::optional<double> number(const DataSet& ds, const QString& name)
{
    // Blank gives nullopt rather than zero, so setMoney clears its target instead of writing a
    // zero product.
    if (isBlank(ds, name))
        return std::nullopt;
    return ds.fieldByName(name).asFloat();
}

bool counterTaken(const QString& counter)
{
    // An empty counter or "0" from NextID means no key was taken.
    return !counter.isEmpty() && counter != QLatin1String("0");
}

QString herdFolder(const TDM_Livestock& m)
{
    // Falls back to GetDatabaseFolder when the module has no herd database or its folder is empty.
    const QString folder = m.dbLivestock ? m.dbLivestock->folder() : QString();
    return folder.isEmpty() ? GetDatabaseFolder() : folder;
}

QString currentPrefix(const TDM_Livestock& m)
{
    // An empty prefix makes AssignRecordID refuse the key.
    return GetDatabasePrefix(m.dbCommon->name(), GetDatabaseDescription());
}

// Never returns: callers can treat the lines after it as reached only on success. Cancelling first
// discards the half-keyed row before the abort ends the event.
[[noreturn]] void failInsert(DataSet& ds, const QString& message, const Platform::Outcome& cause = {})
{
    ShowError(message, kSource, cause.evenIfTold());
    if (ds.isEditing())
        ds.cancel();
    abortSilently();
}

// The failure message of the key rules: "Error: cannot insert a new <kind> record."
QString insertFailed(const QString& kind)
{
    return QStringLiteral("Error: cannot insert a new ") + kind + QStringLiteral(" record.");
}

void setMoney(DataSet& ds, const QString& target, const std::optional<double>& a, const std::optional<double>& b)
{
    // Both operands give the product rounded by RoundMoney, so 3 × 2.125 writes 6.375; a blank
    // operand clears the target.
    Field& f = ds.fieldByName(target);
    if (a && b)
        f.setValue(RoundMoney(*a * *b));
    else
        f.clear();
}

// ---- weighings --------------------------------------------------------------------------------

// The animal's weighing unit, corrected in its stored row when it has none (birth weight
// unit, "lbs" when that is empty too). The correction goes into the animal row being
// edited as well, so its own later post writes the same units and not the stale blanks.
QString weighingUnits(DataSet& animals)
{
    const QString adgUnits = QStringLiteral("Avg Daily Gain Wt Units");
    const QString birthUnits = QStringLiteral("Birth Weight Units");
    if (!isBlank(animals, adgUnits))
        return animals.fieldByName(adgUnits).asString();

    // UpdateFieldBySQL writes the stored animal row, found by its Animal ID, not the data set.
    const QString database = animals.databaseName();
    const QString table = static_cast<Table&>(animals).tableName();
    const SqlCondition row(QStringLiteral("tbl.\"Animal ID\" = ?"), {animals.fieldByName(kAnimalID).asString()});
    QString units = animals.fieldByName(birthUnits).asString();
    const bool fillBirth = units.trimmed().isEmpty();
    // With both unit fields blank, "lbs" is written first to the birth weight units and then
    // copied to the gain units.
    if (fillBirth) {
        units = QStringLiteral("lbs");
        UpdateFieldBySQL(database, table, birthUnits, units, row, true);
    }
    UpdateFieldBySQL(database, table, adgUnits, units, row, true);
    // A row only being browsed is not put into edit; rateOfGainAfterPost refreshes it instead.
    if (animals.isEditing()) {
        if (fillBirth)
            animals.fieldByName(birthUnits).setValue(units);
        animals.fieldByName(adgUnits).setValue(units);
    }
    return units;
}

void rateOfGainBeforePost(TDM_Livestock& m, DataSet& ds)
{
    DataSet& animals = *m.tblLivestockData;
    // A weight with nothing to place it in time would be removed right after it was
    // written; keep the user's entry and ask for the date instead.
    if (!isBlank(ds, QStringLiteral("Weight")) && isBlank(ds, QStringLiteral("Date_Weighed"))
        && isBlank(ds, QStringLiteral("Weight_Description"))) {
        Platform::messages().showInformation(
            QStringLiteral("Please enter the date weighed or a weight description for this weight."));
        // The abort leaves the weighing in edit, so the user can add the date.
        abortSilently();
    }
    // A weighing dated before the birth date stays allowed (its days from birth are -1).
    RefuseNegativeAmounts(ds);
    // Units are set before the days so a refused negative amount aborts before any animal row is
    // written.
    ds.fieldByName(QStringLiteral("Weight_Units")).setValue(weighingUnits(animals));
    const auto days = WeighingDaysFromBirth(animals.fieldByName(QStringLiteral("Date of Birth")).asDate(),
                                            ds.fieldByName(QStringLiteral("Date_Weighed")).asDate());
    Field& daysField = ds.fieldByName(QStringLiteral("Days_From_Birth"));
    // No days when either the birth date or the weighing date is missing.
    if (days)
        daysField.setValue(*days);
    else
        daysField.clear();
}

void refreshRateOfGainChart(TDM_Livestock& m)
{
    // Both refreshes share one quiet block: an error in the table refresh also skips the screen's
    // chart.
    Platform::quietly(kUnit, "the weighing is saved; the chart shows it on its next refresh", [&] {
        if (m.tblRateOfGainChart && m.tblRateOfGainChart->isActive())
            m.tblRateOfGainChart->refresh();
        if (LivestockScreenHooks* screen = LivestockScreen())
            screen->RefreshRateOfGainChart();
    });
}

void updateMostRecentWeight(TDM_Livestock& m)
{
    // Hands back its failure rather than throwing: told here, once, with its reason.
    if (const Platform::Outcome updated = UpdateMostRecentWeight(*m.tblLivestockData); !updated)
        ShowError(QStringLiteral("Error: cannot update the most recent weight for the current animal."), kSource,
                  updated.evenIfTold());
}

void averageDailyGain(TDM_Livestock& m, bool showMessages)
{
    // Does nothing when no gain calculation hook is set.
    if (const auto& gain = Calculations().CalculateAverageDailyGain) {
        Platform::quietly(kUnit, "the weighing is saved; the gain is worked out again by Calculate Average Daily Gain",
                          [&] { gain(*m.tblLivestockData, showMessages); });
    }
}

void rateOfGainAfterPost(TDM_Livestock& m, DataSet& ds)
{
    // Only a weighing with neither days, date nor description is deleted; rateOfGainBeforePost
    // already refused such a row that carried a weight.
    if (isBlank(ds, QStringLiteral("Days_From_Birth")) && isBlank(ds, QStringLiteral("Date_Weighed"))
        && isBlank(ds, QStringLiteral("Weight_Description"))) {
        Platform::quietly(kUnit, "an empty weighing row left behind is harmless and can be deleted by hand",
                          [&] { ds.deleteRecord(); });
    }
    // The weighing rule may have corrected the animal's units in its stored row.
    Platform::quietly(kUnit, "the animal's row shows its corrected units on its next refresh", [&] {
        // Only a browsing animal row is refreshed, so an edit in progress is not thrown away.
        if (m.tblLivestockData->state() == DataSet::State::Browse)
            m.tblLivestockData->refresh();
    });
    // The gain is worked out before the chart and the most recent weight are refreshed.
    averageDailyGain(m, true);
    refreshRateOfGainChart(m);
    updateMostRecentWeight(m);
}

void rateOfGainAfterDelete(TDM_Livestock& m)
{
    // No messages after a delete, unlike after a post.
    averageDailyGain(m, false);
    refreshRateOfGainChart(m);
    // A deleted weighing may have been the latest one.
    updateMostRecentWeight(m);
}

// ---- carcass, EPDs, pictures -------------------------------------------------------------------

void carcassAfterPost(TDM_Livestock& m, DataSet& ds)
{
    if (isBlank(ds, QStringLiteral("Date Butchered")))
        return;
    DataSet& animals = *m.tblLivestockData;
    const QDate butchered = ds.fieldByName(QStringLiteral("Date Butchered")).asDate();
    const QString death = QStringLiteral("Date of Death");
    // An animal row with the user's unsaved edits is not posted behind the user's back:
    // the date goes into the edit and is saved with it.
    if (animals.isEditing()) {
        animals.fieldByName(death).setValue(butchered);
        return;
    }
    // Nothing to post when the death date already matches and Dead is "Y"; with the same date but
    // another Dead value the row is still posted.
    if (animals.fieldByName(death).asDate() == butchered
        && animals.fieldByName(QStringLiteral("Dead")).asString() == QLatin1String("Y"))
        return;
    animals.edit();
    animals.fieldByName(death).setValue(butchered);
    animals.post();
}

void epdsAfterPost(TDM_Livestock& m)
{
    if (const auto& ranking = Calculations().ShowEPDRanking) {
        Platform::quietly(kUnit, "the EPDs are saved; the ranking is worked out again on its next showing",
                          [&] { ranking(); });
    }
    // The EPD comparison lookups show the posted values.
    for (DataSet* lookup :
         {static_cast<DataSet*>(m.qryLivestockDataEPDLookup1), static_cast<DataSet*>(m.qryLivestockDataEPDLookup2)}) {
        Platform::quietly(kUnit, "the EPDs are saved; the comparison shows them on its next refresh", [&] {
            if (lookup && lookup->isActive())
                lookup->refresh();
        });
    }
}

void picturesAfterCancel(TDM_Livestock& m)
{
    LivestockScreenHooks* screen = LivestockScreen();
    // Without a screen there is nothing to show.
    if (!screen)
        return;
    Platform::quietly(kUnit, "the picture frame keeps what it showed; the cancelled row is not affected", [&] {
        const DataSet& pictures = *m.tblPictures;
        // An empty path when the pictures table is inactive or has no rows.
        screen->ShowPictureFile(pictures.isActive() && !pictures.isEmpty()
                                    ? pictures.fieldByName(QStringLiteral("Path")).asString()
                                    : QString());
    });
}

void comparisonsAfterInsert(DataSet& ds)
{
    const QString failed = QStringLiteral("Error: cannot insert a new EPD Comparison record.");
    QString key;
    const Platform::Outcome taken =
        Platform::attempt([&] { key = NextComparisonID(ds.databaseName(), static_cast<Table&>(ds).tableName()); });
    // A thrown error, an empty key or "0" all fail the insert.
    if (!taken || !counterTaken(key))
        failInsert(ds, failed, taken);
    ds.fieldByName(QStringLiteral("Comp_EPD_ID")).setValue(key);
}

void feedBeforePost(DataSet& ds)
{
    // The order matters: dates are checked, negative amounts refused, days fed derived, and the
    // costs last, because the total cost uses the days fed.
    const QDate start = ds.fieldByName(QStringLiteral("Start Date")).asDate();
    const QDate end = ds.fieldByName(QStringLiteral("End Date")).asDate();
    if (start.isValid() && end.isValid() && end < start) {
        Platform::messages().showWarning(QStringLiteral("The End Date cannot be before the Start Date."));
        abortSilently();
    }
    RefuseNegativeAmounts(ds);
    CalculateDaysFed(&ds);
    CalculateFeedCosts(&ds);
}

} // namespace

// ---- record keys ---------------------------------------------------------------------------------

void AssignRecordID(DataSet& master, DataSet& dataSet, const QString& idFieldName, const QString& kind, bool noRepair,
                    const QString& failMessage)
{
    // An empty message falls back to the shared "Error: cannot insert a new <kind> record." text.
    const QString failed = failMessage.isEmpty() ? insertFailed(kind) : failMessage;
    TDM_Livestock* m = DM_Livestock;
    // ok stays false when DM_Livestock is null, so the insert fails with no cause.
    bool ok = false;
    Platform::Outcome cause;
    try {
        if (m) {
            QString prefix = currentPrefix(*m);
            QString counter = NextID(m->tblIDTable, QStringLiteral("ID"), cause);
            // Only when no counter was taken and repair is allowed: UpdateMaxID resets the counter
            // from the keys in use, then the ID table is refreshed and the prefix and counter are
            // read once more.
            if (!counterTaken(counter) && !noRepair
                && UpdateMaxID(herdFolder(*m), QString(), m->tblIDTable->tableName(), QStringLiteral("ID"))) {
                Platform::loggedQuietly("AssignRecordID", "the counter is repaired from the keys in use", cause);
                if (m->tblIDTable->isActive())
                    m->tblIDTable->refresh();
                prefix = currentPrefix(*m);
                counter = NextID(m->tblIDTable, QStringLiteral("ID"), cause);
            }
            // The key is the prefix followed by the counter; a missing counter or an empty prefix
            // leaves ok false.
            if (counterTaken(counter) && !prefix.isEmpty()) {
                if (!dataSet.isEditing())
                    dataSet.edit();
                dataSet.fieldByName(idFieldName).setValue(prefix + counter);
                // The new detail row takes the Animal ID of the master row, not of the data set
                // being keyed.
                dataSet.fieldByName(kAnimalID).setValue(master.fieldByName(kAnimalID).value());
                ok = true;
            }
        }
    } catch (const Abort&) {
        throw;
    } catch (...) {
        cause = Platform::Outcome::caught();
        ok = false;
    }
    if (!ok)
        failInsert(dataSet, failed, cause);
}

void AssignDestRecordID(DataSet& dataSet, const QString& kind, const QString& idFieldName)
{
    // The copy destinations take the animal of the selected-animals list and never repair.
    TDM_Livestock* m = DM_Livestock;
    // No module or no selected-animals table fails the insert at once.
    if (!m || !m->tblSelectedAnimals) {
        failInsert(dataSet, insertFailed(kind));
        return;
    }
    AssignRecordID(*m->tblSelectedAnimals, dataSet, idFieldName, kind, true, QString());
}

QString NextComparisonID(const QString& databaseName, const QString& tableName)
{
    auto& db = RequireDatabase(databaseName, tableName);
    // The table is queried by its file base name, so "X.DB" reads "X".
    const QString table = QFileInfo(tableName).completeBaseName();
    // Stored as text, "1" sorts after "000000000000002": the largest key is the largest number.
    const QVariant largest =
        db.scalar(QStringLiteral("SELECT MAX(CAST(\"Comp_EPD_ID\" AS INTEGER)) FROM \"%1\"").arg(table));
    // An empty table gives NULL, read as 0, and the first key is "1".
    const qint64 value = largest.isNull() ? 0 : largest.toLongLong();
    if (value <= 0)
        return QStringLiteral("1");
    // The largest number is handed to IncrementID with 15 as given.
    return IncrementID(QString::number(value), 15);
}

// ---- derived fields ------------------------------------------------------------------------------

double RoundMoney(double value)
{
    // Infinite and NaN values pass through unrounded.
    if (!std::isfinite(value))
        return value;
    // On the decimal value: 0.00005 stored as 0.0000499999... still counts as a half.
    const double scaled = std::round(value * 1e4 * 1e6) / 1e6;
    double whole = std::floor(scaled);
    const double fraction = scaled - whole;
    // Halves go to the even neighbour: 12345.5 becomes 12346 and 1.2346, while 12344.5 stays 12344
    // and 1.2344.
    if (fraction > 0.5)
        whole += 1;
    else if (fraction == 0.5 && std::fmod(whole, 2.0) != 0)
        whole += 1;
    return whole / 1e4;
}

void CalculateTotalCost(DataSet* dataSet)
{
    Platform::quietly(kUnit, "the total cost stays empty until the row is saved again", [&] {
        // A null or inactive data set leaves everything as it was.
        if (!dataSet || !dataSet->isActive())
            return;
        setMoney(*dataSet, QStringLiteral("Total_Cost"), number(*dataSet, QStringLiteral("Amount")),
                 number(*dataSet, QStringLiteral("Unit_Cost")));
    });
}

void CalculateDaysFed(DataSet* dataSet)
{
    Platform::quietly(kUnit, "the days fed stay as they were until the row is saved again", [&] {
        if (!dataSet || !dataSet->isActive())
            return;
        const QDate start = dataSet->fieldByName(QStringLiteral("Start Date")).asDate();
        const QDate end = dataSet->fieldByName(QStringLiteral("End Date")).asDate();
        Field& days = dataSet->fieldByName(QStringLiteral("Number of Days Fed"));
        // An end before the start, or a missing date, clears the days; the same day on both ends
        // gives 0.
        if (start.isValid() && end.isValid() && end >= start)
            days.setValue(static_cast<int>(start.daysTo(end)));
        else
            days.clear();
    });
}

void CalculateFeedCosts(DataSet* dataSet)
{
    Platform::quietly(kUnit, "the feed costs stay as they were until the row is saved again", [&] {
        if (!dataSet || !dataSet->isActive())
            return;
        DataSet& ds = *dataSet;
        // Cost per day is written first because the total reads it: 2 a day at 1.5 gives 3, and 3
        // over 10 days gives 30.
        setMoney(ds, QStringLiteral("Cost Per Day"), number(ds, QStringLiteral("Amount Per Day")),
                 number(ds, QStringLiteral("Unit Price")));
        setMoney(ds, QStringLiteral("Total Cost For Days Fed"), number(ds, QStringLiteral("Cost Per Day")),
                 number(ds, QStringLiteral("Number of Days Fed")));
    });
}

void CalculateDueDate()
{
    TDM_Livestock* m = DM_Livestock;
    // Without the module there is no breeding row to change.
    if (!m)
        return;
    DataSet& breeding = *m->tblBreedingData;
    bool failed = false;
    Platform::Outcome cause;
    try {
        const DataSet& animal = *m->tblLivestockData;
        // For an animal whose sex is not "F" it returns before the breeding row is put into edit.
        if (animal.fieldByName(QStringLiteral("Sex")).asString() != QLatin1String("F"))
            return;
        if (!breeding.isEditing())
            breeding.edit();
        Field& due = breeding.fieldByName(QStringLiteral("DueDate"));
        Field& exposed = breeding.fieldByName(QStringLiteral("LastDateExposed"));
        QDate base;
        // With no last exposure date the breeding date becomes it; with neither date the due date
        // is cleared.
        if (exposed.isNull()) {
            const Field& bred = breeding.fieldByName(QStringLiteral("BreedingDate"));
            if (bred.isNull()) {
                due.clear();
                return;
            }
            base = bred.asDate();
            exposed.setValue(base);
        } else {
            base = exposed.asDate();
        }
        const Field& gestation = animal.fieldByName(QStringLiteral("Gestation Period"));
        // The due date is the base plus the animal's gestation period in days; no gestation period
        // clears it.
        const QDate date = gestation.isNull() || !base.isValid() ? QDate() : base.addDays(gestation.asInteger());
        if (date.isValid())
            due.setValue(date);
        else
            due.clear();
    } catch (const Abort&) {
        throw;
    } catch (...) {
        cause = Platform::Outcome::caught();
        failed = true;
    }
    // A failure shows its error, cancels the breeding edit and aborts, so the row is not posted
    // with a stale due date.
    if (failed) {
        ShowError(
            QStringLiteral("Error: cannot calculate the Due Date.\r\nPlease restart the application and try again."),
            kSource, cause.evenIfTold());
        Platform::quietly(kUnit, "the failure was just shown; the edit ends with the abort anyway",
                          [&] { breeding.cancel(); });
        abortSilently();
    }
}

std::optional<int> WeighingDaysFromBirth(const QDate& dateOfBirth, const QDate& dateWeighed)
{
    if (!dateOfBirth.isValid() || !dateWeighed.isValid())
        return std::nullopt;
    const qint64 days = dateOfBirth.daysTo(dateWeighed);
    // A weighing on the birth day gives 0, and any weighing before birth gives -1 however early it
    // was.
    return days < 0 ? -1 : static_cast<int>(days);
}

// ---- binding -------------------------------------------------------------------------------------

void BindDetailRules(TDM_Livestock& module)
{
    // Every handler holds this pointer, so the module must outlive its bindings.
    TDM_Livestock* m = &module;
    // The master row is read when a handler runs, not when it is bound.
    auto master = [m]() -> DataSet& { return *m->tblLivestockData; };

    // These five tables check the animal before a row is inserted.
    for (const char* name : {"tblMedicalRecordsBeforeInsert", "tblRateOfGainBeforeInsert", "tblEPDsBeforeInsert",
                             "tblMeasurementsBeforeInsert", "tblBreedingDataBeforeInsert"})
        module.bindHandler(QString::fromLatin1(name), [](DataSet& d) { CheckAnimalRecords(d); });

    struct KeyRule {
        const char* handler;
        const char* field;
        const char* kind;
    };
    const KeyRule plain[] = {
        {"tblMedicalRecordsAfterInsert", "Medical Record ID", "medical"},
        {"tblTestRecordsAfterInsert", "Test Record ID", "test"},
        {"tblExpensesAfterInsert", "Expense ID", "expense"},
        {"tblRateOfGainAfterInsert", "Rate Of Gain ID", "rate of gain"},
        {"tblEPDsAfterInsert", "EPD ID", "EPD"},
    };
    // These rules take AssignRecordID's defaults for repair and message.
    for (const KeyRule& r : plain) {
        const QString field = QString::fromLatin1(r.field), kind = QString::fromLatin1(r.kind);
        module.bindHandler(QString::fromLatin1(r.handler),
                           [master, field, kind](DataSet& d) { AssignRecordID(master(), d, field, kind); });
    }
    module.bindHandler(QStringLiteral("tblCarcassRecordsAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("Carcass ID"), QStringLiteral("caracass"));
        // Carcass defaults are set only after the key is assigned.
        if (const auto& defaults = Calculations().SetCarcassDefaults)
            defaults();
    });
    module.bindHandler(QStringLiteral("tblCustomAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("Custom ID"), QStringLiteral("custom"));
        d.fieldByName(QStringLiteral("Tag No")).setValue(master().fieldByName(QStringLiteral("Tag No")).value());
    });
    module.bindHandler(QStringLiteral("tblMeasurementsAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("Measurement ID"), QStringLiteral("measurement"));
        for (const char* units : {"Pelvis Units", "Hip Height Units", "Scrotal Units"})
            d.fieldByName(QString::fromLatin1(units)).setValue(QStringLiteral("in"));
    });
    module.bindHandler(QStringLiteral("tblBreedingDataAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("BreedingDataID"), QStringLiteral("breeding"));
        d.fieldByName(QStringLiteral("Calved")).setValue(QStringLiteral("N"));
    });
    // Feed and picture keys are never repaired and carry their own messages.
    module.bindHandler(QStringLiteral("tblFeedRecordsAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("Feed ID"), QStringLiteral("feed"), true,
                       QStringLiteral("Error: cannot insert a new feed record."));
    });
    module.bindHandler(QStringLiteral("tblPicturesAfterInsert"), [master](DataSet& d) {
        AssignRecordID(master(), d, QStringLiteral("Picture ID"), QStringLiteral("picture"), true,
                       QStringLiteral("Error: cannot insert a new picture."));
    });

    const KeyRule dest[] = {
        {"tblMedicalRecordsDestAfterInsert", "Medical Record ID", "medical"},
        {"tblFeedRecordsDestAfterInsert", "Feed ID", "feed"},
        {"tblTestRecordsDestAfterInsert", "Test Record ID", "test"},
        {"tblExpensesDestAfterInsert", "Expense ID", "expense"},
    };
    // Copy destinations are keyed through AssignDestRecordID, which takes the animal from the
    // selected-animals list.
    for (const KeyRule& r : dest) {
        const QString field = QString::fromLatin1(r.field), kind = QString::fromLatin1(r.kind);
        module.bindHandler(QString::fromLatin1(r.handler),
                           [field, kind](DataSet& d) { AssignDestRecordID(d, kind, field); });
    }
    const KeyRule temp[] = {
        {"tblTempMedicalRecordsAfterInsert", "Medical Record ID", "medical"},
        {"tblTempFeedRecordsAfterInsert", "Feed ID", "feed"},
        {"tblTempTestRecordsAfterInsert", "Test Record ID", "test"},
        {"tblTempExpensesAfterInsert", "Expense ID", "expense"},
    };
    for (const KeyRule& r : temp) {
        const QString field = QString::fromLatin1(r.field), kind = QString::fromLatin1(r.kind);
        module.bindHandler(QString::fromLatin1(r.handler), [field, kind](DataSet& d) {
            // failInsert never returns, so the lists module is not reached when it is missing.
            if (!DM_VRKLists) {
                failInsert(d, insertFailed(kind));
            }
            DM_VRKLists->AssignListRecordID(d, kind, field);
        });
    }
    module.bindHandler(QStringLiteral("tblEPDComparisonsAfterInsert"), [](DataSet& d) { comparisonsAfterInsert(d); });

    module.bindHandler(QStringLiteral("tblMedicalRecordsBeforePost"), [](DataSet& d) {
        RefuseNegativeAmounts(d);
        CalculateTotalCost(&d);
    });
    module.bindHandler(QStringLiteral("tblFeedRecordsBeforePost"), [](DataSet& d) { feedBeforePost(d); });
    module.bindHandler(QStringLiteral("tblTempFeedRecordsBeforePost"), [](DataSet& d) { feedBeforePost(d); });
    module.bindHandler(QStringLiteral("tblExpensesBeforePost"), [](DataSet& d) { RefuseNegativeAmounts(d); });
    // Yield and ratio are worked out before the carcass defaults, which bring the age in months up
    // to date.
    module.bindHandler(QStringLiteral("tblCarcassRecordsBeforePost"), [](DataSet& d) {
        RefuseNegativeAmounts(d);
        const CalculationHooks& c = Calculations();
        if (c.CalculatePercentYield)
            c.CalculatePercentYield();
        if (c.CalculateREARatio)
            c.CalculateREARatio();
        // Brings the age in months up to date with the dates being written.
        if (c.SetCarcassDefaults)
            c.SetCarcassDefaults();
    });
    module.bindHandler(QStringLiteral("tblEPDsBeforePost"), [](DataSet& d) {
        if (const auto& maternal = Calculations().CalculateMaternalWeaningEPD)
            maternal(d);
    });
    // The breeding rule ignores its data set: CalculateDueDate works on the module's breeding
    // table.
    module.bindHandler(QStringLiteral("tblBreedingDataBeforePost"), [](DataSet&) { CalculateDueDate(); });
    module.bindHandler(QStringLiteral("tblRateOfGainBeforePost"), [m](DataSet& d) { rateOfGainBeforePost(*m, d); });

    module.bindHandler(QStringLiteral("tblCarcassRecordsAfterPost"), [m](DataSet& d) { carcassAfterPost(*m, d); });
    module.bindHandler(QStringLiteral("tblEPDsAfterPost"), [m](DataSet&) { epdsAfterPost(*m); });
    module.bindHandler(QStringLiteral("tblRateOfGainAfterPost"), [m](DataSet& d) { rateOfGainAfterPost(*m, d); });
    module.bindHandler(QStringLiteral("tblRateOfGainAfterDelete"), [m](DataSet&) { rateOfGainAfterDelete(*m); });
    module.bindHandler(QStringLiteral("tblPicturesAfterCancel"), [m](DataSet&) { picturesAfterCancel(*m); });
}
