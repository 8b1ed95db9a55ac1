/*
 * Times moving a set of animals from one herd database into another through the program's
 * TransferAnimals, against a raw-SQLite copy and delete of the same rows, and times the backup
 * taken before the move separately. Each repetition of MeasureMoveAnimals lays out a fresh source
 * copied from the master and an empty destination with the same table definitions, then picks
 * every tenth animal. It times the backup and the program's move, then records rows per table in
 * both folders. It lays everything out again, times rawMove, and compares the two row counts. The
 * first failure or mismatch is kept in MoveTimes::error and ends further repetitions; the scratch
 * folders are removed at the end.
 */
#include "bench/herd/MoveCopyBench.h"

#include "bench/herd/BenchSupport.h"
#include "bench/herd/RawBaseline.h"

#include "database/pBackupRestore.h"
#include "database/pMoveCopyAnimals.h"

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/TableDef.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>
#include <unistd.h>

#include <stdexcept>
#include <vector>

namespace ts = Platform::TableStore;

namespace {

QString storeOf(const QString& folder)
{
    return folder + QStringLiteral("/Tables.sqlite");
}

// Nanoseconds to fractional milliseconds, so short steps are not rounded to zero.
double elapsedMs(const QElapsedTimer& t)
{
    return t.nsecsElapsed() / 1e6;
}

// A fresh copy of the herd and an empty herd database with the same tables.
void layOut(const QString& master, const QString& source, const QString& dest)
{
    // Every table-store handle is closed first, so none is left open on the folders about to be
    // replaced or removed.
    ts::Session::instance().closeAll();
    if (!ReplaceFolder(master, source))
        throw std::runtime_error("cannot copy the herd");
    // The destination is wiped and made again, so it starts empty on every repetition.
    QDir(dest).removeRecursively();
    QDir().mkpath(dest);
    ts::Database from(ts::Session::instance(), QString(), source);
    ts::Database to(ts::Session::instance(), QString(), dest);
    from.open();
    to.open();
    // Every table the source has is created in the destination, with its definition and no rows,
    // whether or not any rows will move into it.
    for (const QString& table : from.tables())
        to.createTable(from.tableDef(table));
    from.close();
    to.close();
    // The handles opened for the definitions are dropped before the flush and before the timed
    // part opens the folders again.
    ts::Session::instance().closeAll();
    // The copy just made, and whatever the rows before this one wrote, go to the disk now:
    // the first wait for the disk in the timed part would otherwise pay for all of it, and
    // the program (which waits for the disk more often than the baseline) the most.
    ::sync();
}

// Takes every Animal ID in sorted order and keeps indexes 0, 10, 20 and so on, up to most of them.
// With 250 animals and most = 20 it returns indexes 0 to 190; with 95 animals only 10 IDs, indexes
// 0 to 90.
QStringList chosenAnimals(const QString& folder, int most)
{
    ts::Database db(ts::Session::instance(), QString(), folder);
    ts::Statement st(db, QStringLiteral("SELECT \"Animal ID\" FROM \"LivestockData\" ORDER BY \"Animal ID\""));
    QStringList all;
    while (st.step())
        all << st.text(0);
    QStringList chosen;
    // The step of 10 is applied before the cap, so a small herd yields fewer IDs than most.
    for (int i = 0; i < all.size() && chosen.size() < most; i += 10)
        chosen << all[i];
    return chosen;
}

// Rows per table of both folders: what the program and the baseline must agree on.
QString counts(const QString& source, const QString& dest)
{
    QStringList out;
    for (const QString& folder : {source, dest}) {
        ts::Database db(ts::Session::instance(), QString(), folder);
        for (const char* table : MoveCopyTables())
            out << QString::number(db.rowCount(QString::fromLatin1(table)));
        out << QString::number(db.rowCount(QStringLiteral("EPDComparisons.DB")));
        // Each folder's database is closed and released from the session before the next one, so
        // the following layOut finds no handle left on it.
        db.close();
        ts::Session::instance().closeFolder(folder);
        out << QStringLiteral("|");
    }
    return out.join(QLatin1Char(' '));
}

// The herd's "Animal ID" indexes are case-insensitive: the NOCASE term lets them be used.
const char* const kAnimalIs = "\"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1";

// PastureRecords rows are matched through the AnimalsPastured links in the given schema rather
// than by Animal ID. The same helper serves the destination's delete with main and the copy from
// the source with src.
QString condition(const QString& table, const char* schema)
{
    if (table == QLatin1String("PastureRecords"))
        return QStringLiteral("\"Pasture Records ID\" IN (SELECT \"Pasture Records ID\" FROM %1.\"AnimalsPastured\" "
                              "WHERE %2)")
            .arg(QLatin1String(schema), QLatin1String(kAnimalIs));
    return QLatin1String(kAnimalIs);
}

// The same rows copied and deleted straight on SQLite: the copy in one transaction on the
// destination, the delete in one on the source.
void rawMove(const QString& source, const QString& dest, const QStringList& ids)
{
    sqlite3* to = nullptr;
    RawCheck(to, sqlite3_open(storeOf(dest).toUtf8().constData(), &to));
    sqlite3_exec(to, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    // The source is attached as src, so one connection can copy rows across both files inside a
    // single transaction.
    RawCheck(to, sqlite3_exec(to, ("ATTACH DATABASE '" + storeOf(source).toUtf8() + "' AS src").constData(), nullptr,
                              nullptr, nullptr));
    {
        std::vector<std::unique_ptr<RawStatement>> steps;
        for (const char* t : MoveCopyTables()) {
            const QString table = ts::baseTableName(QString::fromLatin1(t));
            // For each table, a delete of the animal's rows in the destination runs before the
            // insert, so the insert cannot add a second copy of rows already there. All statements
            // are prepared once, before the loop over IDs.
            steps.push_back(std::make_unique<RawStatement>(to, QStringLiteral("DELETE FROM main.\"%1\" WHERE %2")
                                                                   .arg(table, condition(table, "main"))
                                                                   .toUtf8()
                                                                   .constData()));
            steps.push_back(std::make_unique<RawStatement>(
                to, QStringLiteral("INSERT INTO main.\"%1\" SELECT * FROM src.\"%1\" WHERE %2")
                        .arg(table, condition(table, "src"))
                        .toUtf8()
                        .constData()));
        }
        // One transaction on the destination covers every animal and every table.
        RawCheck(to, sqlite3_exec(to, "BEGIN", nullptr, nullptr, nullptr));
        for (const QString& id : ids) {
            const std::string key = id.toStdString();
            for (auto& s : steps) {
                s->reset();
                // Each statement takes the ID as ?1, which both the NOCASE comparison and the
                // exact comparison reuse.
                s->text(1, key);
                s->step();
            }
        }
        RawCheck(to, sqlite3_exec(to, "COMMIT", nullptr, nullptr, nullptr));
    }
    // The destination connection closes before the source is opened, so the copy and the delete
    // never hold both files at once.
    sqlite3_close(to);

    sqlite3* from = nullptr;
    RawCheck(from, sqlite3_open(storeOf(source).toUtf8().constData(), &from));
    sqlite3_exec(from, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
    {
        std::vector<std::unique_ptr<RawStatement>> steps;
        // The delete covers this fixed list, which ends with LivestockData, rather than
        // MoveCopyTables.
        for (const char* t :
             {"TestRecords", "MedicalRecords", "FeedRecords", "Expenses", "Pictures", "RateOfGain", "BreedingData",
              "Measurements", "EPDs", "AnimalsPastured", "CarcassRecords", "LivestockData"})
            steps.push_back(std::make_unique<RawStatement>(from, QStringLiteral("DELETE FROM \"%1\" WHERE %2")
                                                                     .arg(QLatin1String(t), QLatin1String(kAnimalIs))
                                                                     .toUtf8()
                                                                     .constData()));
        // Comparisons are removed when the animal is on either side of them.
        steps.push_back(std::make_unique<RawStatement>(
            from, "DELETE FROM \"EPDComparisons\" WHERE \"Animal_ID1\" = ?1 OR \"Animal_ID2\" = ?1"));
        // One transaction on the source covers every animal's deletes.
        RawCheck(from, sqlite3_exec(from, "BEGIN", nullptr, nullptr, nullptr));
        for (const QString& id : ids) {
            const std::string key = id.toStdString();
            for (auto& s : steps) {
                s->reset();
                s->text(1, key);
                s->step();
            }
        }
        RawCheck(from, sqlite3_exec(from, "COMMIT", nullptr, nullptr, nullptr));
    }
    sqlite3_close(from);
}

} // namespace

MoveTimes MeasureMoveAnimals(const QString& masterFolder, const QString& work, int animals, int runs)
{
    MoveTimes times;
    const QString source = work + QStringLiteral("/Source");
    const QString dest = work + QStringLiteral("/Destination");
    const QString archives = work + QStringLiteral("/Archives");
    // The archives folder is made once and kept; only the source and destination are removed at
    // the end.
    QDir().mkpath(archives);
    std::vector<double> move, raw, backup;
    try {
        // Stops after the first repetition that records an error.
        for (int r = 0; r < runs && times.error.isEmpty(); ++r) {
            layOut(masterFolder, source, dest);
            const QStringList ids = chosenAnimals(source, animals);
            // Set again on each repetition; the IDs come from the same master in the same order,
            // so the count is the same each time.
            times.animals = int(ids.size());

            QElapsedTimer t;
            QString archive;
            t.start();
            // The backup is timed alone, and its archive file is deleted straight afterwards, so
            // only its time is kept.
            const int backedUp = BackupHerdDatabase(QStringLiteral("Bench Herd"), source, archives, QString(), archive);
            backup.push_back(elapsedMs(t));
            QFile::remove(archive);
            if (backedUp != BackupDone) {
                times.error = QStringLiteral("the backup before the move failed");
                break;
            }
            ::sync(); // the backup's writes are not the move's

            t.start();
            const TransferResult moved = TransferAnimals(source, dest, ids, true);
            move.push_back(elapsedMs(t));
            // The move must report success and must have transferred every chosen ID; otherwise
            // the count reached goes into the error.
            if (!moved.ok || moved.transferred != ids.size()) {
                times.error = QStringLiteral("the move stopped after %1 animals").arg(moved.transferred);
                break;
            }
            // Counted before the second layOut overwrites both folders.
            const QString programCounts = counts(source, dest);

            // The baseline starts from the same fresh source and empty destination the program
            // had.
            layOut(masterFolder, source, dest);
            t.start();
            rawMove(source, dest, ids);
            raw.push_back(elapsedMs(t));
            const QString rawCounts = counts(source, dest);
            // Compared on every repetition; a mismatch is recorded, and the loop condition then
            // ends further repetitions.
            if (programCounts != rawCounts)
                times.error = QStringLiteral("program and baseline differ in rows per table: %1 against %2")
                                  .arg(programCounts, rawCounts);
        }
    } catch (const std::exception& e) {
        times.error = QString::fromUtf8(e.what());
    }
    ts::Session::instance().closeAll();
    QDir(source).removeRecursively();
    QDir(dest).removeRecursively();
    times.moveMs = Median(move);
    times.rawMs = Median(raw);
    times.backupMs = Median(backup);
    return times;
}
