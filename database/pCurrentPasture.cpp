#include "database/pCurrentPasture.h"

#include "database/DatabaseNames.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <vector>

using Platform::TableStore::Database;
using Platform::TableStore::Statement;
using Platform::TableStore::Transaction;

namespace {

const QString kSource = QStringLiteral("frmPastureRecords");

QString herdDatabaseName(const QString& databaseName)
{
    if (!databaseName.isEmpty())
        return databaseName;
    if (DM_Livestock && DM_Livestock->dbLivestock)
        return DM_Livestock->dbLivestock->name();
    return HerdDatabaseName;
}

Database& herd(const QString& databaseName)
{
    return RequireDatabase(herdDatabaseName(databaseName), QStringLiteral("LivestockData.DB"));
}

// The text of a pasture record row aliased pr, the same as FormatCurrentPasture; empty
// text is stored as null.
const QString kFormattedText =
    QStringLiteral("NULLIF(CASE WHEN COALESCE(pr.\"Pasture Season\", '') = '' THEN COALESCE(pr.\"Pasture\", '') "
                   "ELSE COALESCE(pr.\"Pasture\", '') || '  -  ' || pr.\"Pasture Season\" END, '')");

// Sets the text of the animals matching the condition from their open stays, leaving
// out the stays of excludedRecordID (null: none left out). Keys are digits: compared
// without case, the stays of each animal are found through the case-free index on
// "Animal ID" rather than by reading every stay once per animal.
void recompute(Database& db, const QString& condition, QVariantList values, const QVariant& excludedRecordID = {})
{
    const QString sql =
        QStringLiteral("UPDATE \"LivestockData\" SET \"Current Pasture\" = ("
                       "SELECT %1 FROM \"AnimalsPastured\" ap "
                       "INNER JOIN \"PastureRecords\" pr ON (pr.\"Pasture Records ID\" = ap.\"Pasture Records ID\") "
                       "WHERE (ap.\"Animal ID\" = \"LivestockData\".\"Animal ID\" COLLATE NOCASE) "
                       "AND (ap.\"Date Moved Out\" IS NULL) "
                       "AND ((? IS NULL) OR (ap.\"Pasture Records ID\" <> ?)) "
                       "ORDER BY pr.\"Pasture Records ID\" DESC LIMIT 1) "
                       "WHERE %2")
            .arg(kFormattedText, condition);
    QVariantList params{excludedRecordID, excludedRecordID};
    params << values;
    db.execute(sql, params);
}

// The animals of a pasture record: those with a stay in it and those whose text names it,
// their texts worked out again (withoutRecord: as they will be without that record).
void RunCurrentPastureUpdate(Database& db, const QString& pastureRecordsID, bool withoutRecord)
{
    const auto stored = [&](const char* field) {
        return db
            .scalar(QStringLiteral("SELECT \"%1\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?")
                        .arg(QLatin1String(field)),
                    {pastureRecordsID})
            .toString();
    };
    const QString name = stored("Pasture");
    const QString text = FormatCurrentPasture(name, stored("Pasture Season"));
    const QVariant pasture = name.isEmpty() ? QVariant() : QVariant(name);
    const QVariant fullText = text.isEmpty() ? QVariant() : QVariant(text);
    // upper() on both sides: the comparison ignores case the same way for both texts.
    recompute(db,
              QStringLiteral("(\"Animal ID\" IN (SELECT \"Animal ID\" FROM \"AnimalsPastured\" "
                             "WHERE \"Pasture Records ID\" = ? COLLATE NOCASE)) "
                             "OR (upper(\"Current Pasture\") IN (upper(?), upper(?)))"),
              {pastureRecordsID, pasture, fullText}, withoutRecord ? QVariant(pastureRecordsID) : QVariant());
}

// The open stays of animals in the herd, each with its animal ld and pasture record pr.
const QString kOpenStaysJoin =
    QStringLiteral("FROM \"LivestockData\" ld, \"AnimalsPastured\" ap, \"PastureRecords\" pr "
                   "WHERE (ld.\"Animal ID\" = ap.\"Animal ID\") "
                   "AND (ap.\"Pasture Records ID\" = pr.\"Pasture Records ID\") "
                   "AND (ap.\"Date Moved Out\" IS NULL)");

struct OpenStay {
    qint64 animalRow; // the animal's row in the animals table
    QString text;
};

// The open stays of animals in the herd, in the animals' table order and, for an animal
// with several, by pasture record: its last one is the record that wins, as when they are
// walked by pasture record. Written in that order, each animal's row is found by its row
// id and the table is swept once, instead of once per pasture record through the key's
// index. Read straight from the statement: the rows are walked once, so they are not kept
// in a dataset.
std::vector<OpenStay> openStays(Database& db)
{
    Statement query(db, QStringLiteral("SELECT ld.rowid, pr.\"Pasture\", pr.\"Pasture Season\" ") + kOpenStaysJoin
                            + QStringLiteral(" ORDER BY ld.rowid, pr.\"Pasture Records ID\""));
    std::vector<OpenStay> stays;
    while (query.step())
        stays.push_back({query.integer(0), FormatCurrentPasture(query.text(1), query.text(2))});
    return stays;
}

// The text of every animal without an open stay emptied: those with one are given their
// text next, and a row already empty is not written again. Over a large herd this rewrites
// the animals that left their pastures, not every animal.
void clearAnimalsWithoutOpenStay(Database& db)
{
    db.execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Current Pasture\" = NULL "
                              "WHERE (\"Current Pasture\" IS NOT NULL) AND (rowid NOT IN (SELECT ld.rowid ")
               + kOpenStaysJoin + QStringLiteral("))"));
}

// The statement of SetAnimalCurrentPasture, prepared once for a run over the herd: a row
// that holds the text already, byte for byte, is not written again.
Statement currentPastureUpdate(Database& db)
{
    return Statement(db, QStringLiteral("UPDATE \"LivestockData\" SET \"Current Pasture\" = ?1 "
                                        "WHERE (rowid = ?2) AND (\"Current Pasture\" COLLATE BINARY IS NOT ?1)"));
}

// One animal's text; false when the write fails.
bool SetAnimalCurrentPasture(Statement& update, qint64 animalRow, const QString& currentPasture)
{
    try {
        update.bindText(1, currentPasture); // empty text is stored as null
        update.bindInteger(2, animalRow);
        update.execute();
        return true;
    } catch (...) {
        Platform::loggedQuietly("SetAnimalCurrentPasture", "the animal's current pasture stays as it was");
        return false;
    }
}

} // namespace

QString FormatCurrentPasture(const QString& pasture, const QString& season)
{
    if (season.isEmpty())
        return pasture;
    return pasture + QStringLiteral("  -  ") + season;
}

Platform::Outcome UpdatePastureCurrentPasture(const QString& pastureRecordsID, const QString& databaseName)
{
    Platform::WaitCursor wait;
    return Platform::attempt([&] { RunCurrentPastureUpdate(herd(databaseName), pastureRecordsID, false); });
}

Platform::Outcome UpdateAnimalCurrentPasture(const QString& animalID, const QString& databaseName)
{
    return Platform::attempt([&] { recompute(herd(databaseName), QStringLiteral("\"Animal ID\" = ?"), {animalID}); });
}

Platform::Outcome ClearPastureRecordFromAnimals(const QString& pastureRecordsID, const QString& databaseName)
{
    return Platform::attempt([&] { RunCurrentPastureUpdate(herd(databaseName), pastureRecordsID, true); });
}

bool ClearAllCurrentPastures(const QString& databaseName)
{
    try {
        herd(databaseName).execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Current Pasture\" = NULL"));
        return true;
    } catch (...) {
        Platform::loggedQuietly("ClearAllCurrentPastures", "the animals' current pastures stay as they were");
        return false;
    }
}

bool UpdateAllCurrentPastures(const QString& databaseName)
{
    Platform::WaitCursor wait;
    bool result = false;
    try {
        Database& db = herd(databaseName);
        Transaction transaction(db);
        const std::vector<OpenStay> stays = openStays(db);
        bool cleared = true;
        try {
            clearAnimalsWithoutOpenStay(db);
        } catch (...) {
            Platform::loggedQuietly("UpdateAllCurrentPastures", "the animals' current pastures stay as they were");
            cleared = false;
        }
        if (stays.size() > 30)
            ShowProgressBar(QStringLiteral("Updating Current Pasture Status"), int(stays.size()));
        bool stepFailed = false;
        Statement update = currentPastureUpdate(db);
        for (const OpenStay& stay : stays) {
            if (!SetAnimalCurrentPasture(update, stay.animalRow, stay.text))
                stepFailed = true;
            StepProgressBar();
        }
        transaction.commit();
        if (!cleared)
            ShowError(QStringLiteral("Error: cannot initialize the Current Pasture status for all Animals."), kSource);
        if (stepFailed)
            ShowError(QStringLiteral("Error: cannot update the Current Pasture status for all Animals."), kSource);
        result = true;
    } catch (...) {
        Platform::loggedQuietly("UpdateAllCurrentPastures", "the animals' current pastures stay as they were");
        result = false;
    }
    CloseProgressBar();
    return result;
}
