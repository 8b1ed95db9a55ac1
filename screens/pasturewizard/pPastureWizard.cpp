#include "screens/pasturewizard/pPastureWizard.h"

#include "database/pRecordKeys.h"

#include "platform/tablestore/Database.h"

#include <QJsonArray>
#include <QJsonDocument>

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
const QString kMoveOutFailed = QStringLiteral(
    "Error: cannot set the \"date moved out\" for all of the selected animals in the current pasture.");
const QString kMoveInFailed = QStringLiteral(
    "Error: cannot set the \"date moved in\" for all of the selected animals in the current pasture.");
const QString kRelocateFailed = QStringLiteral("Error: cannot add animals to the new pasture.");
const QString kOutBeforeIn = QStringLiteral(
    "The date moved out cannot be before the date an animal was moved in.\nNothing was changed: "
    "select another date or remove those animals from the Selected list.");
const QString kInAfterOut = QStringLiteral(
    "The date moved in cannot be after the date an animal was moved out.\nNothing was changed: "
    "select another date or remove those animals from the Selected list.");

// The selected animals as one bound value: each statement below works on all of them at
// once (json_each gives them with their place in the list).
QString animalsAsJson(const QStringList& animals)
{
    return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(animals)).toJson(QJsonDocument::Compact));
}

// Whether any selected animal has a stay in the record matching the condition.
bool anyStay(ts::Database& db, const QString& record, const QString& animals, const QString& condition,
             const QDate& date)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM json_each(?) Selected INNER JOIN \"AnimalsPastured\" ap "
                                    "ON ap.\"Animal ID\" = Selected.value COLLATE NOCASE "
                                    "WHERE ap.\"Pasture Records ID\" = ? AND ")
                         + condition,
                     {animals, record, date})
               .toInt()
           > 0;
}

// A new stay for each selected animal, moved in on the date, keyed in list order from
// the block's first counter.
void addStays(ts::Database& db, const QString& prefix, qint64 firstCounter, const QString& record,
              const QString& animals, const QDate& date)
{
    db.execute(QStringLiteral("INSERT INTO \"AnimalsPastured\" (\"Animals Pastured ID\", \"Pasture Records ID\", "
                              "\"Animal ID\", \"Date Moved In\") "
                              // the 11 digits of RecordCounterText
                              "SELECT ? || printf('%011lld', ? + Selected.key), ?, Selected.value, ? "
                              "FROM json_each(?) Selected ORDER BY Selected.key"),
               {prefix, firstCounter, record, date, animals});
}

// The date as move-out on the selected animals' open stays in the record, with their days.
void moveOut(ts::Database& db, const QString& record, const QString& animals, const QDate& date)
{
    db.execute(QStringLiteral("UPDATE \"AnimalsPastured\" SET \"Date Moved Out\" = ?, \"Number of Days Pastured\" = "
                              "CASE WHEN \"Date Moved In\" IS NULL THEN NULL "
                              "ELSE julianday(?) - julianday(\"Date Moved In\") END "
                              "WHERE \"Pasture Records ID\" = ? COLLATE NOCASE AND \"Date Moved Out\" IS NULL "
                              "AND \"Animal ID\" IN (SELECT value FROM json_each(?))"),
               {date, date, record, animals});
}

} // namespace

PastureEditOutcome ApplyPastureEdit(ts::Database& db, const PastureEditRun& run)
{
    PastureEditOutcome out;
    QString failure;
    switch (run.option) {
    case PastureEditOption::Add: failure = kAddFailed; break;
    case PastureEditOption::MoveOut: failure = kMoveOutFailed; break;
    case PastureEditOption::MoveIn: failure = kMoveInFailed; break;
    case PastureEditOption::Relocate: failure = kRelocateFailed; break;
    default: out.message = QStringLiteral("Error: cannot edit animals for the current pasture."); return out;
    }
    try {
        ts::Transaction transaction(db);
        const QString& current = run.currentID;
        if (run.option == PastureEditOption::Relocate) {
            const QVariant found = db.scalar(
                QStringLiteral("SELECT \"Pasture Records ID\" FROM \"PastureRecords\" WHERE \"Pasture\" = ? AND "
                               "COALESCE(\"Pasture Season\", '') = COALESCE(?, '') ORDER BY \"Pasture Records ID\" LIMIT 1"),
                // An empty season, bound as null, matches the record without one.
                {run.destinationPasture, run.destinationSeason});
            out.destinationID = found.isNull() ? QString() : found.toString();
            if (out.destinationID == current) {
                out.keepOpen = out.information = true;
                out.message = QStringLiteral("The destination pasture cannot be the same as the current pasture. \n"
                                             "Please select a different destination pasture or press the Cancel button.");
                return out;
            }
            if (out.destinationID.isEmpty()) {
                KeyBlock recordKey(db, run.keyPrefix, 1, QStringLiteral("PastureRecords.DB"), QStringLiteral("Pasture Records ID"));
                if (!recordKey.ok()) {
                    out.keepOpen = true;
                    out.message = QStringLiteral("Error: cannot create a new pasture.\r\nExit this dialog and insert "
                                                 "the new pasture manually then try the Relocate option again.");
                    return out;
                }
                out.destinationID = recordKey.take();
                db.execute(QStringLiteral("INSERT INTO \"PastureRecords\" (\"Pasture Records ID\", \"Pasture\", "
                                          "\"Pasture Season\") VALUES (?, ?, ?)"),
                           {out.destinationID, run.destinationPasture,
                            run.destinationSeason.isEmpty() ? QVariant() : QVariant(run.destinationSeason)});
            }
        }
        const QString animals = animalsAsJson(run.animalIDs);
        const bool opensStays = run.option == PastureEditOption::Add || run.option == PastureEditOption::Relocate;
        const bool closesStays = run.option == PastureEditOption::MoveOut || run.option == PastureEditOption::Relocate;
        // A stay may not end before it began: checked for all the animals before anything
        // is written.
        if (closesStays
            && anyStay(db, current, animals,
                       QStringLiteral("ap.\"Date Moved Out\" IS NULL AND ap.\"Date Moved In\" > ?"), run.date)) {
            out.keepOpen = out.information = true;
            out.message = kOutBeforeIn;
            return out;
        }
        if (run.option == PastureEditOption::MoveIn
            && anyStay(db, current, animals, QStringLiteral("ap.\"Date Moved Out\" < ?"), run.date)) {
            out.keepOpen = out.information = true;
            out.message = kInAfterOut;
            return out;
        }
        if (opensStays && !run.animalIDs.isEmpty()) {
            const auto first = TakeIDs(db, run.keyPrefix, run.animalIDs.size(), QStringLiteral("AnimalsPastured.DB"),
                                       QStringLiteral("Animals Pastured ID"));
            if (run.keyPrefix.isEmpty() || !first)
                throw std::runtime_error("no keys for the new stays");
            addStays(db, run.keyPrefix, *first,
                     run.option == PastureEditOption::Add ? current : out.destinationID, animals, run.date);
        }
        if (closesStays)
            moveOut(db, current, animals, run.date);
        if (run.option == PastureEditOption::MoveIn)
            db.execute(QStringLiteral("UPDATE \"AnimalsPastured\" SET \"Date Moved In\" = ?, "
                                      "\"Number of Days Pastured\" = CASE WHEN \"Date Moved Out\" IS NULL THEN NULL "
                                      "ELSE julianday(\"Date Moved Out\") - julianday(?) END "
                                      "WHERE \"Pasture Records ID\" = ? COLLATE NOCASE "
                                      "AND \"Animal ID\" IN (SELECT value FROM json_each(?))"),
                       {run.date, run.date, current, animals});
        transaction.commit();
    } catch (...) {
        out.keepOpen = false;
        out.information = false;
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
    return {QStringLiteral("Tag No"), QStringLiteral("Sex"),        QStringLiteral("Current Pasture"),
            QStringLiteral("Group"),  QStringLiteral("Date of Birth"), QStringLiteral("Colour"),
            QStringLiteral("Tag Colour"), QStringLiteral("Breed"),  QStringLiteral("Name")};
}
