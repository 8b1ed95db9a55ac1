/*
 * Compares the program's database upgrade with a baseline written on SQLite's C API.
 * MeasureUpgrade reads the key prefix from the generated herd, copies that herd and turns the copy
 * into the older shape once, untimed. Then, each run, it copies the older herd twice and upgrades
 * one copy with UpgradeDatabase while StepTimes splits the time by progress text. It upgrades the
 * other copy with rawUpgrade, using the generated herd's store as the target structure, and checks
 * the program's keys against the generated herd. A failure stops the runs and is kept in the error
 * text; the medians cover the runs done.
 */
#include "bench/herd/UpgradeBench.h"

#include "bench/herd/BenchSupport.h"
#include "bench/herd/RawBaseline.h"

#include "database/upgrade/pUpgradeDatabase.h"

#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Statement.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <stdexcept>
#include <vector>

namespace ts = Platform::TableStore;

namespace {

QString storeOf(const QString& folder)
{
    return folder + QStringLiteral("/Tables.sqlite");
}

// Any column whose name contains "ID" (case-sensitive) counts as a key; makeOlder and rawUpgrade
// both use this test, so the conversion goes one way and back over the same columns.
bool isKeyField(const QString& name)
{
    return name.contains(QLatin1String("ID"));
}

// The herd in its older shape, made in place with the table store (not timed).
void makeOlder(const QString& folder)
{
    // All tables are rebuilt in one transaction, each renamed aside, re-created in its older
    // definition, filled through the converting select and dropped.
    ts::Database db(ts::Session::instance(), QString(), folder);
    db.open();
    ts::Transaction tr(db);
    db.dropTable(QStringLiteral("Pictures.db"));
    for (const QString& table : db.tables()) {
        const ts::TableDef current = db.tableDef(table);
        ts::TableDef older = current;
        QStringList select;
        for (ts::FieldDef& f : older.fields) {
            const QString col = ts::quoteIdentifier(f.name);
            if (isKeyField(f.name)) {
                f = ts::FieldDef(f.name, ts::FieldType::LongInteger);
                // A 15-character key loses its first four characters and the rest becomes an
                // integer: four prefix characters followed by 00000000042 give 42. Keys of any
                // other length are cast as they stand.
                select << QStringLiteral("CAST(CASE WHEN length(%1) = 15 THEN substr(%1, 5) ELSE %1 END AS INTEGER)")
                              .arg(col);
            } else {
                select << col;
            }
        }
        if (table.compare(QLatin1String("LivestockData"), Qt::CaseInsensitive) == 0) {
            // Orphan is removed at the same index from the fields and from the select, so that
            // columns and select stay aligned for the INSERT.
            const int orphan = older.fieldIndex(QStringLiteral("Orphan"));
            older.fields.removeAt(orphan);
            select.removeAt(orphan);
            older.fields[older.fieldIndex(QStringLiteral("Dead"))].defaultValue.clear();
            QList<ts::IndexDef> indexes;
            for (ts::IndexDef ix : older.indexes) {
                if (ix.name == QLatin1String("SI_DamID"))
                    continue;
                if (ix.name == QLatin1String("SI_TagNo"))
                    ix.name = QStringLiteral("TagNoIndex");
                indexes << ix;
            }
            older.indexes = indexes;
            // These columns are written as NULL, so the older herd has them empty.
            for (const char* empty : {"Purchased", "Sold", "Twin", "Replacement", "Show In Reports", "Show In Lists",
                                      "Dam Tag No", "Sire Tag No", "Most Recent Weight"})
                select[older.fieldIndex(QString::fromLatin1(empty))] = QStringLiteral("NULL");
        }
        QStringList columns;
        for (const ts::FieldDef& f : older.fields)
            columns << ts::quoteIdentifier(f.name);
        // The table is renamed rather than copied, so its rows stay available as the INSERT's
        // source under the new name.
        const QString source = table + QStringLiteral("_older");
        db.execute(
            QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(ts::quoteIdentifier(table), ts::quoteIdentifier(source)));
        QStringList indexes;
        {
            ts::Statement st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                                "AND sql IS NOT NULL"));
            st.bind(1, source);
            // The statement lives in its own block, so it is finished before the drops run.
            while (st.step())
                indexes << st.text(0);
        }
        for (const QString& ix : indexes)
            db.execute(QStringLiteral("DROP INDEX %1").arg(ts::quoteIdentifier(ix)));
        older.name = table;
        db.createTable(older);
        db.execute(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                       .arg(ts::quoteIdentifier(table), columns.join(QStringLiteral(", ")),
                            select.join(QStringLiteral(", ")), ts::quoteIdentifier(source)));
        db.execute(QStringLiteral("DROP TABLE %1").arg(ts::quoteIdentifier(source)));
    }
    tr.commit();
    // The folder is closed in the session as well, so the run's later copies of it find no open
    // connection.
    db.close();
    ts::Session::instance().closeFolder(folder);
    QFile::remove(folder + QStringLiteral("/DatabaseInfo.dat"));
    QFile::remove(folder + QStringLiteral("/UpdateLogFile.txt"));
}

void exec(sqlite3* db, const QString& sql)
{
    RawCheck(db, sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr));
}

struct SchemaItem {
    QString type, name, table, sql;
};

// The schema's tables and indexes that have CREATE text, without SQLite's own objects or names
// starting with an underscore; the ESCAPE makes that underscore literal, since a bare _ in LIKE
// matches any character. A NULL column becomes an empty string.
std::vector<SchemaItem> schemaOf(sqlite3* db, const char* schema)
{
    std::vector<SchemaItem> items;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql =
        QStringLiteral("SELECT type, name, tbl_name, sql FROM %1.sqlite_master WHERE sql IS NOT NULL "
                       "AND name NOT LIKE 'sqlite_%' AND name NOT LIKE '\\_%' ESCAPE '\\'")
            .arg(QLatin1String(schema))
            .toUtf8();
    RawCheck(db, sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW) {
        SchemaItem item;
        for (int c = 0; c < 4; ++c) {
            const char* text = reinterpret_cast<const char*>(sqlite3_column_text(st, c));
            const QString v = QString::fromUtf8(text ? text : "");
            (c == 0 ? item.type : c == 1 ? item.name : c == 2 ? item.table : item.sql) = v;
        }
        items.push_back(item);
    }
    sqlite3_finalize(st);
    return items;
}

// Column 1 of table_info is the column name; the list is empty when the schema has no such table.
QStringList columnsOf(sqlite3* db, const QString& schema, const QString& table)
{
    QStringList cols;
    sqlite3_stmt* st = nullptr;
    const QByteArray sql = QStringLiteral("PRAGMA %1.table_info(%2)").arg(schema, ts::quoteIdentifier(table)).toUtf8();
    RawCheck(db, sqlite3_prepare_v2(db, sql.constData(), -1, &st, nullptr));
    while (sqlite3_step(st) == SQLITE_ROW)
        cols << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 1)));
    sqlite3_finalize(st);
    return cols;
}

// The baseline: every table copied into the new structure (taken from the generated herd's
// store) in one transaction, the keys converted in the copy, the indexes made afresh.
void rawUpgrade(const QString& folder, const QString& newShapeStore, const QString& prefix)
{
    sqlite3* db = nullptr;
    if (sqlite3_open(storeOf(folder).toUtf8().constData(), &db) != SQLITE_OK)
        throw std::runtime_error("cannot open the store file");
    try {
        exec(db, QStringLiteral("PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL"));
        // Single quotes in the path are doubled so it stays one SQL string literal.
        exec(db, QStringLiteral("ATTACH DATABASE '%1' AS shape").arg(QString(newShapeStore).replace('\'', "''")));
        const std::vector<SchemaItem> shape = schemaOf(db, "shape");
        exec(db, QStringLiteral("BEGIN"));
        for (const SchemaItem& t : shape) {
            if (t.type != QLatin1String("table"))
                continue;
            const QString fresh = t.name + QStringLiteral("_new");
            // The shape's CREATE text is reused under the name plus "_new" by replacing the first
            // place the quoted table name appears in it.
            QString create = t.sql;
            create.replace(create.indexOf(ts::quoteIdentifier(t.name)), ts::quoteIdentifier(t.name).size(),
                           ts::quoteIdentifier(fresh));
            exec(db, create);
            const QStringList have = columnsOf(db, QStringLiteral("main"), t.name);
            // A table the older herd lacks (such as Pictures.db, which makeOlder drops) is made
            // empty and only renamed.
            if (!have.isEmpty()) {
                QStringList cols, select;
                for (const QString& c : columnsOf(db, QStringLiteral("shape"), t.name)) {
                    // Only columns present on both sides are copied; new columns get their
                    // defaults.
                    if (!have.contains(c, Qt::CaseInsensitive))
                        continue;
                    cols << ts::quoteIdentifier(c);
                    // A NULL key stays NULL and -1 becomes the text '-1'; any other number gets
                    // the prefix and is padded to 11 digits, so 42 becomes the prefix followed by
                    // 00000000042, the 15 characters makeOlder cut back.
                    select << (isKeyField(c) ? QStringLiteral("CASE WHEN %1 IS NULL OR %1 = -1 THEN CAST(%1 AS TEXT) "
                                                              "ELSE '%2' || printf('%011d', %1) END")
                                                   .arg(ts::quoteIdentifier(c), prefix)
                                             : ts::quoteIdentifier(c));
                }
                exec(db, QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                             .arg(ts::quoteIdentifier(fresh), cols.join(QStringLiteral(", ")),
                                  select.join(QStringLiteral(", ")), ts::quoteIdentifier(t.name)));
                // Dropping the old table frees its name for the rename below and takes its indexes
                // with it.
                exec(db, QStringLiteral("DROP TABLE %1").arg(ts::quoteIdentifier(t.name)));
            }
            exec(db, QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                         .arg(ts::quoteIdentifier(fresh), ts::quoteIdentifier(t.name)));
        }
        // Indexes are made after every table is filled, under the names the shape gives them.
        for (const SchemaItem& ix : shape)
            if (ix.type == QLatin1String("index"))
                exec(db, ix.sql);
        exec(db, QStringLiteral("COMMIT"));
        exec(db, QStringLiteral("DETACH DATABASE shape"));
    } catch (...) {
        // Closing the connection with the transaction still open rolls back whatever was written.
        sqlite3_close(db);
        throw;
    }
    sqlite3_close(db);
}

// Times the upgrade's steps by the texts of its progress window: the time from one text to
// the next is added to the first. The time before the first window and after a window closed
// (a step without a window of its own, or the end of the one before) have rows of their own.
class StepTimes : public Platform::ProgressView {
public:
    // Installs itself as the progress view and puts the previous view back when destroyed, so it
    // must live only around the upgrade being timed.
    StepTimes() : m_previous(Platform::setProgressView(this)) { m_timer.start(); }
    ~StepTimes() override { Platform::setProgressView(m_previous); }

    // The time of each step goes to the text showing until the next different text arrives; a
    // repeated text adds to the same row.
    void showProgress(const Platform::ProgressState& state) override { enter(label(state)); }
    void updateProgress(const Platform::ProgressState& state) override { enter(label(state)); }
    void closeProgress() override
    {
        // After a window closes, the time goes to "after" plus the step that closed; a second
        // close does not make "after after".
        if (!m_current.startsWith(QLatin1String("after ")))
            enter(QStringLiteral("after ") + m_current);
    }

    QString text()
    {
        // Switching to an empty name closes the time of the step still running; rows come out in
        // the order their names first appeared.
        enter(QString());
        QStringList parts;
        for (const Total& t : m_totals)
            parts << QStringLiteral("%1 %2 (cpu %3)").arg(t.name).arg(t.ms, 0, 'f', 0).arg(t.cpuMs, 0, 'f', 0);
        return parts.join(QStringLiteral(", "));
    }

private:
    // The message up to its first double quote, trimmed, so messages that differ only in a quoted
    // part share one row.
    static QString label(const Platform::ProgressState& state)
    {
        const QString& message = state.currentMessage;
        const int quote = message.indexOf(QLatin1Char('"'));
        return (quote < 0 ? message : message.left(quote)).trimmed();
    }
    void enter(const QString& name)
    {
        if (name == m_current)
            return;
        const double now = m_timer.nsecsElapsed() / 1e6;
        const double cpu = cpuMs();
        // The current name's row is made on first use, with zero times.
        auto it = std::find_if(m_totals.begin(), m_totals.end(), [&](const Total& t) { return t.name == m_current; });
        if (it == m_totals.end())
            it = m_totals.insert(m_totals.end(), Total{m_current, 0, 0});
        it->ms += now - m_since;
        it->cpuMs += cpu - m_cpuSince;
        m_current = name;
        m_since = now;
        m_cpuSince = cpu;
    }
    // The processor time of the process (wall time where the platform gives no other): on a
    // loaded machine it tells a slower step from a step that waited.
    static double cpuMs() { return 1000.0 * double(std::clock()) / CLOCKS_PER_SEC; }

    Platform::ProgressView* m_previous;
    QElapsedTimer m_timer;
    QString m_current = QStringLiteral("before the first window");
    double m_since = 0;
    // Both starting points are taken at construction: m_since is 0 because the timer starts in the
    // constructor body.
    double m_cpuSince = cpuMs();
    struct Total {
        QString name;
        double ms, cpuMs;
    };
    std::vector<Total> m_totals;
};

// The first four characters of one LivestockData key, the length makeOlder cuts from 15-character
// keys and rawUpgrade puts back.
QString prefixOf(const QString& masterFolder)
{
    ts::Database db(ts::Session::instance(), QString(), masterFolder);
    db.open();
    const QString key = db.scalar(QStringLiteral("SELECT \"Animal ID\" FROM \"LivestockData\" LIMIT 1")).toString();
    db.close();
    ts::Session::instance().closeFolder(masterFolder);
    return key.left(4);
}

} // namespace

UpgradeTimes MeasureUpgrade(const QString& masterFolder, const QString& work, const QString& description, int runs)
{
    UpgradeTimes times;
    const QString older = work + QStringLiteral("/Older");
    const QString herd = work + QStringLiteral("/Herd");
    const QString raw = work + QStringLiteral("/Raw");
    std::vector<double> program, baseline;
    try {
        const QString prefix = prefixOf(masterFolder);
        if (!ReplaceFolder(masterFolder, older))
            throw std::runtime_error("cannot copy the herd");
        // The older herd is made once; each run starts from fresh copies of it, so both sides
        // begin from the same files.
        makeOlder(older);
        QElapsedTimer t;
        for (int r = 0; r < runs; ++r) {
            // Every open connection is closed before the folders are replaced.
            ts::Session::instance().closeAll();
            if (!ReplaceFolder(older, herd) || !ReplaceFolder(older, raw))
                throw std::runtime_error("cannot copy the older herd");
            // Collects the messages the upgrade reports, whose errors make up the failure text.
            Platform::MessageRecorder messages;
            bool upgraded = false;
            // Each side starts with nothing waiting to be written: the folder copies above
            // and the report's earlier rows are written back before the clock starts, not
            // inside whichever side runs first.
            ::sync();
            {
                StepTimes steps;
                t.start();
                upgraded = UpgradeDatabase(description, herd, true);
                program.push_back(t.nsecsElapsed() / 1e6);
                // Only the last run's step times are kept.
                times.steps = steps.text();
            }
            if (!upgraded)
                throw std::runtime_error(
                    ("the upgrade failed: " + messages.errors().join(QStringLiteral("; "))).toStdString());
            ::sync();
            t.start();
            // The generated herd's store supplies the target structure.
            rawUpgrade(raw, storeOf(masterFolder), prefix);
            baseline.push_back(t.nsecsElapsed() / 1e6);

            // Both give the generated herd's keys back.
            ts::Database db(ts::Session::instance(), QString(), herd);
            db.open();
            // Counts the rows of the program's upgraded herd whose Animal ID has no match in the
            // generated herd.
            db.execute(QStringLiteral("ATTACH DATABASE ? AS master"), {storeOf(masterFolder)});
            const qint64 differing =
                db.scalar(
                      QStringLiteral("SELECT count(*) FROM \"LivestockData\" a LEFT JOIN master.\"LivestockData\" m "
                                     "ON m.\"Animal ID\" = a.\"Animal ID\" "
                                     "WHERE m.\"Animal ID\" IS NULL"))
                    .toLongLong();
            db.execute(QStringLiteral("DETACH DATABASE master"));
            db.close();
            if (differing != 0)
                throw std::runtime_error(QStringLiteral("%1 upgraded animals differ from the generated herd's keys")
                                             .arg(differing)
                                             .toStdString());
        }
    } catch (const std::exception& e) {
        // The medians below cover only the runs finished before the error.
        times.error = QString::fromUtf8(e.what());
    }
    // Closes what an exception may have left open, so the work folders are free afterwards.
    ts::Session::instance().closeAll();
    times.upgradeMs = Median(program);
    times.rawMs = Median(baseline);
    return times;
}
