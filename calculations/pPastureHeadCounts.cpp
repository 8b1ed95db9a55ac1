/*
 * Counts the animals present in a pasture record by class and writes the four counts and their
 * total into the record's row. CountPastureAnimals runs one joined query over stays and animals
 * and classifies each present animal. storeHeadCounts pairs that count with a single UPDATE, and
 * both CalculateAnimalsInPasture (the screen's path, with messages) and RecountPastureRecords (per
 * database, silent) first check that the record exists and then call it. RecountPastureRecordsDue
 * and RecountAllPastureRecordsDue replay files listing records still to recount, removing a file
 * only when none of its recounts failed. BindPastureCalculations hands the screen path to the
 * Calculations hooks.
 */
#include "calculations/pPastureHeadCounts.h"

#include "calculations/pHerdSql.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pPastureRecountsDue.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Clock.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using Platform::TableStore::Database;
using Platform::TableStore::Query;

namespace {

const QString kSource = QStringLiteral("pPastureHeadCounts");

// DISTINCT still returns one row per differing stay, so an animal with two open stays appears
// twice; ORDER BY "Animal ID" puts those rows together so the loop can skip repeats. The text
// comparison with :today keeps a stay moved out today, which the loop then drops.
const QString kCountSql = QStringLiteral(
    "SELECT DISTINCT Animalspastured.\"Animal ID\", Livestockdata.\"Date of Birth\", "
    "Animalspastured.\"Date Moved In\", Animalspastured.\"Date Moved Out\", "
    "Livestockdata.\"Tag No\", Livestockdata.\"Sex\" "
    "FROM \"PastureRecords\" Pasturerecords "
    "INNER JOIN \"AnimalsPastured\" Animalspastured "
    "ON (Pasturerecords.\"Pasture Records ID\" = Animalspastured.\"Pasture Records ID\") "
    "INNER JOIN \"LivestockData\" Livestockdata "
    "ON (Animalspastured.\"Animal ID\" = Livestockdata.\"Animal ID\") "
    "WHERE (Animalspastured.\"Pasture Records ID\" = :id) "
    "AND ((Animalspastured.\"Date Moved Out\" IS NULL) OR (Animalspastured.\"Date Moved Out\" >= :today)) "
    "ORDER BY Animalspastured.\"Animal ID\"");

// Where the pasture records live: those of the module's tblPastureRecords.
void pastureTable(QString& databaseName, QString& tableName)
{
    // Falls back to the herd database and its pasture table when the module or its table is not
    // there.
    databaseName = HerdDatabaseName;
    tableName = QStringLiteral("PastureRecords.DB");
    if (DM_Livestock && DM_Livestock->tblPastureRecords) {
        databaseName = DM_Livestock->tblPastureRecords->databaseName();
        tableName = DM_Livestock->tblPastureRecords->tableName();
    }
}

// NoneButCounted adds to no count but marks the animal as counted so its other stays are skipped;
// None leaves it unmarked.
enum class HeadClass { None, NoneButCounted, Calf, Bull, Cow, Steer };

HeadClass classify(const QDate& dateOfBirth, const QString& sex, const QDate& today, bool sexIsNull)
{
    // Age is tested before sex, so a calf with no sex still counts as a calf.
    if (IsCalfOnCountDay(dateOfBirth, today))
        return HeadClass::Calf;
    if (sexIsNull)
        return HeadClass::NoneButCounted;
    // Trimmed and upper-cased, so " b " is a bull and "f" a cow.
    const QString code = sex.trimmed().toUpper();
    if (code == QLatin1String("M") || code == QLatin1String("B"))
        return HeadClass::Bull;
    if (code == QLatin1String("F"))
        return HeadClass::Cow;
    if (code == QLatin1String("S"))
        return HeadClass::Steer;
    return HeadClass::None;
}

} // namespace

bool IsCalfOnCountDay(const QDate& dateOfBirth, const QDate& countDay)
{
    // Judged on the day of the count, not on the day the animal moved in: a calf moved in
    // at 100 days and still there a year later is a grown animal, not a calf for good.
    // A missing date of birth stands for 1 January 1911, which is never a calf.
    const QDate born = dateOfBirth.isValid() ? dateOfBirth : QDate(1911, 1, 1);
    // Strictly later: an animal 364 days old on the count day is a calf, one 365 days old is not.
    return born.addDays(365) > countDay;
}

bool CountPastureAnimals(Query* query, const QString& pastureRecordsID, const QDate& today, PastureHeadCounts& counts)
{
    if (!query)
        return false;
    try {
        // Counted into a local and copied out only at the end, so a failure part-way leaves the
        // caller's counts unchanged.
        PastureHeadCounts found;
        query->close();
        query->setSql(kCountSql);
        query->setParam(QStringLiteral("id"), pastureRecordsID);
        // Bound as ISO text, the stored form of dates, so the SQL comparison is between texts of
        // the same form.
        query->setParam(QStringLiteral("today"), today.toString(Qt::ISODate));
        query->open();
        QString lastCounted;
        bool anyCounted = false;
        for (query->first(); !query->eof(); query->next()) {
            const QString animal = query->fieldByName(QStringLiteral("Animal ID")).asString();
            // Skips further rows of an animal already counted; this depends on the ORDER BY
            // keeping its rows together.
            if (anyCounted && animal == lastCounted)
                continue;
            // Moved out today or before: gone, but a later stay of the animal may be open.
            const QDate out = StoredDate(query->fieldByName(QStringLiteral("Date Moved Out")).value());
            // Out exactly today: the SQL kept the row, this drops it. A value that is no ISO date
            // reads as invalid and is kept.
            if (out.isValid() && out <= today)
                continue;
            const auto& sex = query->fieldByName(QStringLiteral("Sex"));
            const HeadClass head = classify(StoredDate(query->fieldByName(QStringLiteral("Date of Birth")).value()),
                                            sex.asString(), today, sex.isNull());
            switch (head) {
            case HeadClass::Calf:
                ++found.calves;
                break;
            case HeadClass::Bull:
                ++found.bulls;
                break;
            case HeadClass::Cow:
                ++found.cows;
                break;
            case HeadClass::Steer:
                ++found.steers;
                break;
            case HeadClass::NoneButCounted:
                break;
            case HeadClass::None:
                // Skips marking the animal, so any later row of it is classified again rather than
                // skipped.
                continue;
            }
            lastCounted = animal;
            anyCounted = true;
        }
        query->close();
        counts = found;
        return true;
    } catch (...) {
        Platform::loggedQuietly("CountPastureAnimals", "the pasture's head counts are taken as not counted");
        return false;
    }
}

bool CountPastureAnimals(Query* query, const QString& pastureRecordsID, int& bulls, int& cows, int& calves, int& steers)
{
    PastureHeadCounts counts;
    // Uses the program's clock for today; the four out-parameters are written only on success.
    if (!CountPastureAnimals(query, pastureRecordsID, Platform::currentDate(), counts))
        return false;
    bulls = counts.bulls;
    cows = counts.cows;
    calves = counts.calves;
    steers = counts.steers;
    return true;
}

namespace {

// Counts the record's animals and stores the five figures in one statement; a count that
// fails keeps the old figures. False when the count or the write fails.
bool storeHeadCounts(Database& db, const QString& databaseName, const QString& table, const QString& pastureRecordsID)
{
    PastureHeadCounts counts;
    // A query of its own on the given database, separate from any query a caller holds.
    Query query(databaseName, QString());
    if (!CountPastureAnimals(&query, pastureRecordsID, Platform::currentDate(), counts))
        return false;
    // One statement writes all five figures, so they never disagree; the total is bulls + cows +
    // calves + steers.
    db.execute(QStringLiteral("UPDATE %1 SET \"Number of Bulls\" = ?, \"Number of Cows\" = ?, "
                              "\"Number of Calves\" = ?, \"Number of Steers\" = ?, "
                              "\"Total Number Pastured\" = ? WHERE \"Pasture Records ID\" = ?")
                   .arg(table),
               {counts.bulls, counts.cows, counts.calves, counts.steers, counts.total(), pastureRecordsID});
    return true;
}

} // namespace

bool RecountPastureRecords(const QString& database, const QStringList& pastureRecordsIDs)
{
    bool all = true;
    try {
        // An unknown name throws and ends the whole call as false; the per-record loop below
        // carries on past a record that fails.
        Database& db = DatabaseNamed(database);
        const QString table = TableSql(QStringLiteral("PastureRecords.DB"));
        for (const QString& id : pastureRecordsIDs) {
            const QVariant found =
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Pasture Records ID\" = ?").arg(table), {id});
            // A record this database does not hold is passed over and does not count as a failure.
            if (found.toLongLong() > 0 && !storeHeadCounts(db, database, table, id))
                all = false;
        }
    } catch (...) {
        Platform::loggedQuietly("RecountPastureRecords", "the pasture records' head counts stay as they were");
        return false;
    }
    return all;
}

bool RecountPastureRecordsDue(const QString& fileName)
{
    if (fileName.isEmpty())
        return true;
    PastureRecountList due;
    // An unreadable file is fine when it no longer exists; if it still exists, false keeps it for
    // the next start.
    if (!ReadPastureRecountsDue(fileName, due))
        return !QFileInfo::exists(fileName);
    bool all = true;
    for (const QString& folder : due.folders)
        if (QFileInfo(QDir(folder).filePath(QString::fromLatin1(Platform::TableStore::StoreFileName))).isFile())
            all = RecountPastureRecords(folder, due.pastureRecordsIDs) && all;
    // The file is removed only when each listed folder recounted without failure.
    if (all)
        QFile::remove(fileName);
    return all;
}

void RecountAllPastureRecordsDue()
{
    for (const QString& file : PastureRecountsDueFiles())
        if (!RecountPastureRecordsDue(file))
            ShowError(QStringLiteral("Error: cannot calculate the number of animals in the current pasture."), kSource,
                      false);
}

bool CalculateAnimalsInPasture(const QString& pastureRecordsID)
{
    // Shows a wait cursor for as long as the count and write take.
    Platform::WaitCursor wait;
    QString databaseName, tableName;
    pastureTable(databaseName, tableName);
    Platform::Outcome cause;
    try {
        Database& db = DatabaseNamed(databaseName);
        const QString table = TableSql(tableName);
        const QVariant found = db.scalar(
            QStringLiteral("SELECT COUNT(*) FROM %1 WHERE \"Pasture Records ID\" = ?").arg(table), {pastureRecordsID});
        if (found.toLongLong() == 0) {
            ShowError(QStringLiteral("Error: cannot locate the current pasture."), kSource);
            return false;
        }
        // Counted first and written in one statement: a failed count keeps the old figures.
        if (storeHeadCounts(db, databaseName, table, pastureRecordsID))
            return true;
    } catch (...) {
        cause = Platform::Outcome::caught();
    }
    ShowError(QStringLiteral("Error: cannot calculate the number of animals in the current pasture."), kSource,
              cause.evenIfTold());
    return false;
}

void BindPastureCalculations()
{
    // The hook calls this file's CalculateAnimalsInPasture with the record's ID and returns its
    // result.
    Calculations().CalculateAnimalsInPasture = [](const QString& pastureRecordsID) {
        return CalculateAnimalsInPasture(pastureRecordsID);
    };
}
