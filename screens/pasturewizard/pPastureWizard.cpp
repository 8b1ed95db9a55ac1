#include "screens/pasturewizard/pPastureWizard.h"

#include "database/FieldNames.h"
#include "database/pPastureRules.h"
#include "database/pRecordKeys.h"
#include "platform/core/Dates.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <memory>
#include <optional>
#include <stdexcept>

namespace ts = Platform::TableStore;

namespace {

// Keys are digits, so comparing them without case changes nothing; it lets the stay
// look-ups use the table's case-free indexes instead of reading every stay.

// Record keys of one run, taken as one block inside its transaction: a run that is rolled
// back leaves the counter where it was.
class KeyBlock {
public:
    KeyBlock(ts::Database& db, const QString& prefix, qint64 count, const QString& table, const QString& field)
        : m_prefix(prefix)
    {
        if (count > 0 && !prefix.isEmpty())
            if (const auto first = TakeIDs(db, prefix, count, table, field)) {
                m_next = *first;
                m_left = count;
            }
    }
    bool ok() const { return m_left > 0; }
    QString take()
    {
        if (m_left <= 0)
            throw std::runtime_error("no key left");
        --m_left;
        return m_prefix + RecordCounterText(m_next++);
    }

private:
    QString m_prefix;
    qint64 m_next = 0;
    qint64 m_left = 0;
};

const QString kAddFailed = QStringLiteral("Error: cannot add all of the selected animals to the current pasture.");
const QString kMoveOutFailed =
    QStringLiteral("Error: cannot set the \"date moved out\" for all of the selected animals in the current pasture.");
const QString kMoveInFailed =
    QStringLiteral("Error: cannot set the \"date moved in\" for all of the selected animals in the current pasture.");
const QString kRelocateFailed = QStringLiteral("Error: cannot add animals to the new pasture.");
const QString kOutBeforeIn =
    QStringLiteral("The date moved out cannot be before the date an animal was moved in.\nNothing was changed: "
                   "select another date or remove those animals from the Selected list.");
const QString kInAfterOut =
    QStringLiteral("The date moved in cannot be after the date an animal was moved out.\nNothing was changed: "
                   "select another date or remove those animals from the Selected list.");

// A step of a Finish that failed: the run's transaction is rolled back and the user told.
struct StepFailed {
    QString message;
    bool keepOpen = false;
    bool information = false;
};

// Runs a step; any failure of it becomes the step's message.
template <class Step>
auto step(const QString& failure, Step&& work)
{
    try {
        return work();
    } catch (const StepFailed&) {
        throw;
    } catch (...) {
        Platform::loggedQuietly("step", "told as the step's failure");
        throw StepFailed{failure};
    }
}

// The selected animals as one bound value: the statements below work on all of them at
// once (json_each gives them with their place in the list).
QString animalsAsJson(const QStringList& animals)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(animals)).toJson(QJsonDocument::Compact));
}

// The stay of each selected animal in the record that Move In changes: its open stay, or
// for an animal that has left, its last one. An animal that left and came back keeps the
// dates of its earlier stay.
const QString kCurrentStays = QStringLiteral(
    "SELECT (SELECT ap.\"Animals Pastured ID\" FROM \"AnimalsPastured\" ap "
    "WHERE ap.\"Animal ID\" = Selected.value COLLATE NOCASE AND ap.\"Pasture Records ID\" = ?1 COLLATE NOCASE "
    "ORDER BY (ap.\"Date Moved Out\" IS NULL) DESC, ap.\"Date Moved In\" DESC, ap.\"Animals Pastured ID\" DESC "
    "LIMIT 1) FROM json_each(?2) Selected");

// The stays a date goes on: for "Date Moved Out" the open stays of the selected animals in
// the record, for "Date Moved In" their current stays (above). Bound as ?1 the record,
// ?2 the animals.
QString staysDatedBy(const QString& field)
{
    if (field == kMovedIn)
        return QStringLiteral("\"Animals Pastured ID\" IN (") + kCurrentStays + QLatin1Char(')');
    // Found from the selected animals through the animals' index (the record's own index
    // kept out): a record of a large herd holds far more stays than any selection.
    return QStringLiteral("rowid IN (SELECT ap.rowid FROM json_each(?2) Selected CROSS JOIN \"AnimalsPastured\" ap "
                          "WHERE ap.\"Animal ID\" = Selected.value COLLATE NOCASE "
                          "AND +ap.\"Pasture Records ID\" = ?1 COLLATE NOCASE AND ap.\"Date Moved Out\" IS NULL)");
}

// A selected animal's stay in a record that a stay dated by the run would overlap: the days
// of both would be counted. Bound as ?1 the record, ?2 the animals, ?3 the date.
struct OverlappedStay {
    QString tagNo;
    QDate in, out;
};

std::optional<OverlappedStay> firstOverlappedStay(ts::Database& db, const QString& sql, const QVariantList& params)
{
    ts::Statement st(db, sql);
    st.bindAll(params);
    if (!st.step())
        return std::nullopt;
    return OverlappedStay{st.text(0), st.value(1).toDate(), st.value(2).toDate()};
}

// The stays of an animal in one record never overlap: a new stay from the date on (Add,
// Relocate) must begin when each other stay has ended; a moved-in date (Move In) must
// neither fall inside another stay nor take the current stay over one.
void refuseOverlappingStays(ts::Database& db, const QString& pastureRecordsID, const QString& animals,
                            const QDate& date, bool newStays)
{
    const QString tagOf = QStringLiteral("(SELECT a.\"Tag No\" FROM \"LivestockData\" a "
                                         "WHERE a.\"Animal ID\" = other.\"Animal ID\" COLLATE NOCASE LIMIT 1)");
    const QString endsAfterDate =
        QStringLiteral("other.\"Date Moved In\" IS NOT NULL AND (other.\"Date Moved Out\" IS NULL "
                       "OR other.\"Date Moved Out\" > ?3)");
    const QString sql =
        newStays
            ? QStringLiteral("SELECT %1, other.\"Date Moved In\", other.\"Date Moved Out\" FROM json_each(?2) "
                             "Selected CROSS JOIN \"AnimalsPastured\" other WHERE other.\"Animal ID\" = "
                             "Selected.value COLLATE NOCASE AND +other.\"Pasture Records ID\" = ?1 COLLATE NOCASE "
                             "AND %2 ORDER BY Selected.key LIMIT 1")
                  .arg(tagOf, endsAfterDate)
            : QStringLiteral("SELECT %1, other.\"Date Moved In\", other.\"Date Moved Out\" FROM \"AnimalsPastured\" "
                             "cur JOIN \"AnimalsPastured\" other ON other.\"Animal ID\" = cur.\"Animal ID\" "
                             "COLLATE NOCASE AND other.\"Pasture Records ID\" = cur.\"Pasture Records ID\" "
                             "COLLATE NOCASE AND other.\"Animals Pastured ID\" <> cur.\"Animals Pastured ID\" "
                             "WHERE cur.\"Animals Pastured ID\" IN (%3) AND %2 AND (cur.\"Date Moved Out\" IS "
                             "NULL OR other.\"Date Moved In\" < cur.\"Date Moved Out\") LIMIT 1")
                  .arg(tagOf, endsAfterDate, kCurrentStays);
    const auto stay = firstOverlappedStay(db, sql, {pastureRecordsID, animals, date});
    if (stay)
        throw StepFailed{PastureStayOverlapText(stay->tagNo, stay->in, stay->out), true, true};
}

// One stay of the animal, with its key, in the record and moved in on the date the
// statement was given once for the whole list.
void AddAnimalToPasture(ts::Statement& insertStay, const QString& stayID, const QString& animalID)
{
    insertStay.reset();
    insertStay.bindText(1, stayID);
    insertStay.bindText(3, animalID);
    insertStay.execute();
}

// A new stay in the record for each selected animal, keyed in list order from one block
// of counters taken in the run's transaction.
void AddSelectedAnimalsToPasture(ts::Database& db, const PastureEditRun& run, const QString& pastureRecordsID)
{
    if (run.animalIDs.isEmpty())
        return;
    refuseOverlappingStays(db, pastureRecordsID, animalsAsJson(run.animalIDs), run.date, true);
    const auto first = TakeIDs(db, run.keyPrefix, run.animalIDs.size(), QStringLiteral("AnimalsPastured.DB"),
                               QStringLiteral("Animals Pastured ID"));
    if (run.keyPrefix.isEmpty() || !first)
        throw std::runtime_error("no keys for the new stays");
    ts::Statement insertStay(db, QStringLiteral("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", "
                                                "\"Pasture Records ID\", \"Animal ID\", \"Date Moved In\") "
                                                "VALUES (?, ?, ?, ?)"));
    insertStay.bind(2, pastureRecordsID);
    insertStay.bind(4, run.date);
    qint64 counter = *first;
    for (const QString& animal : run.animalIDs)
        AddAnimalToPasture(insertStay, run.keyPrefix + RecordCounterText(counter++), animal);
}

// The date in the field of the selected animals' stays in the record (see staysDatedBy);
// true when a stay it went on now ends before it begins. The stays are written and checked
// in one pass over them.
bool UpdateSelectedAnimalsDate(ts::Database& db, const QString& pastureRecordsID, const QString& field,
                               const QString& animals, const QDate& date)
{
    const QString endsBeforeItBegins =
        field == kMovedIn ? QStringLiteral("\"Date Moved Out\" < ?3") : QStringLiteral("\"Date Moved In\" > ?3");
    ts::Statement update(db,
                         QStringLiteral("UPDATE \"AnimalsPastured\" SET %1 = ?3 WHERE ").arg(ts::quoteIdentifier(field))
                             + staysDatedBy(field) + QStringLiteral(" RETURNING ") + endsBeforeItBegins);
    update.bindAll({pastureRecordsID, animals, date});
    bool refused = false;
    while (update.step())
        refused = refused || update.integer(0) != 0;
    return refused;
}

// The date on the selected animals' stays in the current record, refused for all of them
// when a stay would end before it began: the run's transaction then takes back every
// write, so nothing is changed.
void SetSelectedAnimalsDate(ts::Database& db, const PastureEditRun& run, const QString& field)
{
    const QString animals = animalsAsJson(run.animalIDs);
    // Before the dates are written: the new date changes which stay is an animal's current one.
    if (field == kMovedIn)
        refuseOverlappingStays(db, run.currentID, animals, run.date, false);
    if (UpdateSelectedAnimalsDate(db, run.currentID, field, animals, run.date))
        throw StepFailed{field == kMovedIn ? kInAfterOut : kOutBeforeIn, true, true};
}

// The destination record of a Relocate: found by pasture and season, else made.
QString FindOrCreateDestinationPasture(ts::Database& db, const PastureEditRun& run, PastureEditOutcome& out)
{
    const QVariant found = db.scalar(
        QStringLiteral("SELECT \"Pasture Records ID\" FROM \"PastureRecords\" WHERE \"Pasture\" = ? AND "
                       "COALESCE(\"Pasture Season\", '') = COALESCE(?, '') ORDER BY \"Pasture Records ID\" LIMIT 1"),
        // An empty season, bound as null, matches the record without one.
        {run.destinationPasture, run.destinationSeason});
    if (!found.isNull())
        return found.toString();
    const QString notCreated = QStringLiteral("Error: cannot create a new pasture.\r\nExit this dialog and insert "
                                              "the new pasture manually then try the Relocate option again.");
    KeyBlock recordKey(db, run.keyPrefix, 1, QStringLiteral("PastureRecords.DB"), kRecordID);
    if (!recordKey.ok())
        throw StepFailed{notCreated, true};
    const QString key = recordKey.take();
    try {
        db.execute(QStringLiteral("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", "
                                  "\"Pasture Season\") VALUES (?, ?, ?)"),
                   {key, run.destinationPasture,
                    run.destinationSeason.isEmpty() ? QVariant() : QVariant(run.destinationSeason)});
    } catch (...) {
        Platform::loggedQuietly("FindOrCreateDestinationPasture", "told as the step's failure");
        out.errors << QStringLiteral("Error: cannot add the new pasture.");
        throw StepFailed{notCreated, true};
    }
    return key;
}

// New stays in the destination moved in on the date, and the date as move-out on the
// animals' open stays in the current record.
void RelocateSelectedAnimals(ts::Database& db, const PastureEditRun& run, const QString& destinationID)
{
    step(kRelocateFailed, [&] { AddSelectedAnimalsToPasture(db, run, destinationID); });
    step(kMoveOutFailed, [&] { SetSelectedAnimalsDate(db, run, kMovedOut); });
}

// "Number of Days Pastured" of a stay from its dates: out - in, empty while either date is.
const QString kDaysOfStay =
    QStringLiteral("CASE WHEN \"Date Moved In\" IS NULL OR \"Date Moved Out\" IS NULL THEN NULL "
                   "ELSE julianday(\"Date Moved Out\") - julianday(\"Date Moved In\") END");

// What the steps after an edit need of the current record's stays, read in one pass over
// them (a record of a large herd holds tens of thousands of stays): the record's first-in
// and last-out dates, and the stays whose days differ from their dates.
struct RecordStays {
    QString firstIn, lastOut; // month/day/year texts, as GetPastureDateRange gives them
    QString staleDays;        // the row ids of those stays, as a JSON array
};

RecordStays ReadRecordStays(ts::Database& db, const QString& pastureRecordsID)
{
    ts::Statement read(db,
                       QStringLiteral("SELECT MIN(\"Date Moved In\"), MAX(\"Date Moved Out\"), "
                                      "json_group_array(rowid) FILTER (WHERE \"Number of Days Pastured\" IS NOT %1) "
                                      "FROM \"AnimalsPastured\" WHERE \"Pasture Records ID\" = ? COLLATE NOCASE")
                           .arg(kDaysOfStay));
    read.bind(1, pastureRecordsID);
    if (!read.step())
        throw std::runtime_error("the record's stays were not read");
    return {PastureDateText(read.text(0)), PastureDateText(read.text(1)), read.text(2)};
}

// "Number of Days Pastured" of every stay of the record from its dates; only the stays
// whose days change are written.
void UpdateDaysPastured(ts::Database& db, const RecordStays& stays)
{
    db.execute(QStringLiteral("UPDATE \"AnimalsPastured\" SET \"Number of Days Pastured\" = %1 "
                              "WHERE rowid IN (SELECT value FROM json_each(?))")
                   .arg(kDaysOfStay),
               {stays.staleDays});
}

// The record's first-in and last-out dates, written in the run's transaction through a
// dataset of its own (no record rule runs for it): from its stays, or from a reading of
// them already made.
void updateDates(ts::Table& records, const QString& pastureRecordsID, const QString& failure)
{
    if (!UpdatePastureDates(&records, pastureRecordsID))
        throw StepFailed{failure};
}

void updateDates(ts::Table& records, const QString& pastureRecordsID, const RecordStays& stays, const QString& failure)
{
    if (!UpdatePastureDates(&records, pastureRecordsID, stays.firstIn, stays.lastOut))
        throw StepFailed{failure};
}

} // namespace

PastureEditOutcome ApplyPastureEdit(ts::Database& db, const PastureEditRun& run)
{
    PastureEditOutcome out;
    QString failure;
    switch (run.option) {
    case PastureEditOption::Add:
        failure = kAddFailed;
        break;
    case PastureEditOption::MoveOut:
        failure = kMoveOutFailed;
        break;
    case PastureEditOption::MoveIn:
        failure = kMoveInFailed;
        break;
    case PastureEditOption::Relocate:
        failure = kRelocateFailed;
        break;
    default:
        out.message = QStringLiteral("Error: cannot edit animals for the current pasture.");
        return out;
    }
    const QString& current = run.currentID;
    const QString currentDatesFailed = QStringLiteral("Error: cannot set the pasture dates for the current pasture.");
    const QString daysFailed = QStringLiteral("Error: cannot set the number of days pastured.");
    try {
        // Every stay, date and day of a run is written in one commit, or none of them.
        ts::Transaction transaction(db);
        const auto records = [&] {
            auto table = std::make_unique<ts::Table>(db.name().isEmpty() ? db.folder() : db.name(),
                                                     QStringLiteral("PastureRecords.DB"));
            table->open();
            return table;
        };
        switch (run.option) {
        case PastureEditOption::Add:
            step(failure, [&] { AddSelectedAnimalsToPasture(db, run, current); });
            step(currentDatesFailed, [&] { updateDates(*records(), current, currentDatesFailed); });
            break;
        case PastureEditOption::MoveOut:
        case PastureEditOption::MoveIn: {
            step(failure, [&] {
                SetSelectedAnimalsDate(db, run, run.option == PastureEditOption::MoveIn ? kMovedIn : kMovedOut);
            });
            const RecordStays stays = step(currentDatesFailed, [&] { return ReadRecordStays(db, current); });
            step(currentDatesFailed, [&] { updateDates(*records(), current, stays, currentDatesFailed); });
            step(daysFailed, [&] { UpdateDaysPastured(db, stays); });
            break;
        }
        default: {
            out.destinationID = step(failure, [&] { return FindOrCreateDestinationPasture(db, run, out); });
            if (out.destinationID == current)
                throw StepFailed{QStringLiteral("The destination pasture cannot be the same as the current pasture. \n"
                                                "Please select a different destination pasture or press the Cancel "
                                                "button."),
                                 true, true};
            RelocateSelectedAnimals(db, run, out.destinationID);
            const auto dates = step(currentDatesFailed, records);
            if (!step(failure, [&] { return dates->locate(kRecordID, out.destinationID); }))
                throw StepFailed{QStringLiteral("Error: cannot locate the new pasture."), true};
            const RecordStays stays = step(currentDatesFailed, [&] { return ReadRecordStays(db, current); });
            step(currentDatesFailed, [&] { updateDates(*dates, current, stays, currentDatesFailed); });
            const QString newDatesFailed = QStringLiteral("Error: cannot set the pasture dates for the new pasture.");
            step(newDatesFailed, [&] { updateDates(*dates, out.destinationID, newDatesFailed); });
            step(daysFailed, [&] { UpdateDaysPastured(db, stays); });
            break;
        }
        }
        transaction.commit();
    } catch (const StepFailed& f) {
        out.keepOpen = f.keepOpen;
        out.information = f.information;
        out.message = f.message;
        return out;
    } catch (...) {
        Platform::loggedQuietly("ApplyPastureEdit", "told in the wizard's message");
        out.message = failure;
        return out;
    }
    out.done = out.information = true;
    switch (run.option) {
    case PastureEditOption::Add:
        out.message = QStringLiteral("Successfully completed adding the selected animals to the current pasture.");
        break;
    case PastureEditOption::MoveOut:
        out.message = QStringLiteral(
            "Successfully completed setting the \"date moved out\" for the selected animals in the current pasture.");
        break;
    case PastureEditOption::MoveIn:
        out.message = QStringLiteral(
            "Successfully completed setting the \"date moved in\" for the selected animals in the current pasture.");
        break;
    default:
        out.message = QStringLiteral("Successfully completed relocating the selected animals to the new pasture.");
        break;
    }
    return out;
}

bool PastureWizardListsOpenStaysOnly(PastureEditOption option)
{
    return option == PastureEditOption::MoveOut || option == PastureEditOption::Relocate;
}

QString PastureEditOptionCaption(PastureEditOption option)
{
    switch (option) {
    case PastureEditOption::Add:
        return QStringLiteral("Add:  add new animal(s) to the current pasture for a given date");
    case PastureEditOption::MoveOut:
        return QStringLiteral("Move Out:  set the date the animal(s) were moved OUT of the current pasture");
    case PastureEditOption::MoveIn:
        return QStringLiteral("Move In:  change the \"Moved In\" date for animal(s) in the current pasture");
    case PastureEditOption::Relocate:
        return QStringLiteral("Relocate:  animal(s) from the current pasture to another pasture");
    default:
        return {};
    }
}

QString PastureEditOptionText(PastureEditOption option, const QString& destinationPasture)
{
    if (option == PastureEditOption::Relocate)
        return QStringLiteral("Relocate animals to:  ") + destinationPasture;
    return PastureEditOptionCaption(option);
}

QString PastureWizardConfirmQuestion(const QString& optionText, const QString& pasture, const QString& dateText)
{
    return QStringLiteral("Please confirm that you want the following to apply to all the Selected Animals: \n\n")
           + optionText + QStringLiteral("\nCurrent pasture: ") + pasture + QStringLiteral("\nDate Selected: ")
           + dateText + QStringLiteral("\n\nAre you sure?");
}

QString PastureWizardInstructionsOptions()
{
    return QStringLiteral(
        "This wizard will guide you through the process of editing animal records in the current pasture for a "
        "specific date.\n\n"
        "Select the appropriate edit option then select the desired date.  Select the Destination Pasture if "
        "relocating animals.\n\n"
        "Press the Next button after making your selection.\n\n"
        "Remember that the option selected applies to all the animals that you select on the final page of this "
        "wizard.");
}

QStringList PastureWizardAvailableColumns()
{
    return PastureWizardSelectedColumns()
           << QStringLiteral("Reference Tag No") << QStringLiteral("Registration No") << QStringLiteral("Tattoo No");
}

QStringList PastureWizardSelectedColumns()
{
    return {QStringLiteral("Tag No"),     QStringLiteral("Sex"),           QStringLiteral("Current Pasture"),
            QStringLiteral("Group"),      QStringLiteral("Date of Birth"), QStringLiteral("Colour"),
            QStringLiteral("Tag Colour"), QStringLiteral("Breed"),         QStringLiteral("Name")};
}

QString PastureStayOverlapText(const QString& tagNo, const QDate& movedIn, const QDate& movedOut)
{
    const QString stay = movedOut.isValid()
                             ? QStringLiteral("from %1 to %2").arg(DateToText(movedIn), DateToText(movedOut))
                             : QStringLiteral("from %1, not moved out yet").arg(DateToText(movedIn));
    return QStringLiteral("The animal with Tag No \"%1\" already has a stay in this pasture %2: the date selected "
                          "would count those days twice.\nNothing was changed: select another date or remove that "
                          "animal from the Selected list.")
        .arg(tagNo, stay);
}

QString NoEditOptionText()
{
    return QStringLiteral("You must select an edit option before proceeding or press the Cancel button.");
}

QString NoDestinationPastureText()
{
    return QStringLiteral("You must select a destination pasture before proceeding or press the Cancel button.");
}

QString AvailableListFailedForPastureMessage()
{
    return QStringLiteral("Error: cannot set the Available Animals list for the current pasture.");
}

QString PastureEditFailedMessage()
{
    return QStringLiteral("Error: cannot edit animals for the current pasture.");
}

QString PastureWizardTablesFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the tables for the Edit Animals Pastured Wizard.");
}

QString PastureWizardOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Pasture edit screen.");
}
