/*
 * Implements the baseline herd runs on SQLite's C API. check turns any result other than OK, ROW
 * or DONE into an exception, Stmt owns one prepared statement, and the column readers map NULL to
 * an empty optional or an invalid date. Each run opens a transaction, loads every animal ordered
 * by tag, looks up and computes per animal with the program's own formulas, writes, then commits.
 * The gain and most recent weight runs write only values that differ from those stored, while the
 * ratio run always writes both herd ratios.
 */
#include "RawBaseline.h"

#include "calculations/pAverageDailyGain.h"
#include "calculations/pWeightRatios.h"
#include "database/pCommon.h"
#include "database/pMostRecentWeights.h"

#include <QDate>
#include <QHash>
#include <QString>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// sqlite3_step reports success as ROW or DONE, so both count as success here. The message comes
// from the connection's last error.
void check(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

// Owns one prepared statement and finalizes it on destruction. It cannot be copied.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : m_db(db) { check(db, sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr)); }
    ~Stmt() { sqlite3_finalize(m_st); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;
    sqlite3_stmt* operator*() const { return m_st; }
    // Returns true while a row is available and false at the end. Any error throws.
    bool step()
    {
        const int rc = sqlite3_step(m_st);
        check(m_db, rc);
        return rc == SQLITE_ROW;
    }
    // sqlite3_reset keeps earlier bindings, so each use binds every parameter again.
    void reset() { sqlite3_reset(m_st); }
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so s may be a temporary.
    void text(int i, const std::string& s) { sqlite3_bind_text(m_st, i, s.data(), int(s.size()), SQLITE_TRANSIENT); }
    void number(int i, const std::optional<double>& v)
    {
        // An empty optional binds SQL NULL.
        v ? sqlite3_bind_double(m_st, i, *v) : sqlite3_bind_null(m_st, i);
    }
    void integer(int i, qint64 v) { sqlite3_bind_int64(m_st, i, v); }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_st = nullptr;
};

// NULL and empty text both come back as "". Where the difference matters, callers also test the
// column type.
std::string textAt(sqlite3_stmt* st, int col)
{
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}
std::optional<double> numberAt(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_double(st, col);
}
std::optional<int> intAt(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return std::nullopt;
    return sqlite3_column_int(st, col);
}
// A NULL column, or text that is not an ISO date, gives an invalid QDate.
QDate dateAt(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return {};
    return QDate::fromString(QString::fromUtf8(textAt(st, col).c_str()), Qt::ISODate);
}

// Both conditions must hold, so only rows whose Animal ID equals the bound id exactly are
// returned. Ordering by date and then rowid puts NULL dates first and the latest weighing last.
const char* const WeighingsSql =
    "SELECT rowid, \"Date_Weighed\", \"Weight\", \"Days_From_Birth\", \"Weight_Description\", \"Weight_Units\" "
    "FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
    "ORDER BY \"Date_Weighed\", rowid";

// Holds one weighing row. rowId addresses the update, w is passed to the gain formula, and the
// flags record NULL apart from empty text.
struct Weighing {
    qint64 rowId;
    TWeighing w;
    bool hasDescription;
    std::string units;
    bool hasUnits;
};

} // namespace

RawHerd::RawHerd(const char* storeFile)
{
    if (sqlite3_open(storeFile, &m_db) != SQLITE_OK)
        throw std::runtime_error("cannot open the store file");
    sqlite3_exec(m_db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=NORMAL;", nullptr, nullptr, nullptr);
}

RawHerd::~RawHerd()
{
    sqlite3_close(m_db);
}

void RawAverageDailyGainRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // Weighing rows with no days, no date and no description are deleted before anything is read.
    check(db, sqlite3_exec(db,
                           "DELETE FROM \"RateOfGain\" WHERE (\"Days_From_Birth\" IS NULL) AND (\"Date_Weighed\" IS NULL) "
                           "AND (\"Weight_Description\" IS NULL)",
                           nullptr, nullptr, nullptr));
    struct Animal {
        qint64 rowId;
        std::string id, units;
        bool hasUnits;
        std::optional<double> birth, weaning, yearling, gain, recent;
        QDate dob;
    };
    std::vector<Animal> animals;
    {
        // Animals are processed in case-insensitive tag order, with rowid breaking ties.
        Stmt st(db, "SELECT rowid, \"Animal ID\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\", "
                    "\"Date of Birth\", \"Avg Daily Gain Wt Units\", \"Average Daily Gain\", \"Most Recent Weight\" "
                    "FROM \"LivestockData\" ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
        while (st.step()) {
            Animal a;
            a.rowId = sqlite3_column_int64(*st, 0);
            a.id = textAt(*st, 1);
            a.birth = numberAt(*st, 2);
            a.weaning = numberAt(*st, 3);
            a.yearling = numberAt(*st, 4);
            a.dob = dateAt(*st, 5);
            // The units can be NULL or text, and the two are compared apart below.
            a.hasUnits = sqlite3_column_type(*st, 6) != SQLITE_NULL;
            a.units = textAt(*st, 6);
            a.gain = numberAt(*st, 7);
            a.recent = numberAt(*st, 8);
            animals.push_back(std::move(a));
        }
    }
    Stmt sel(db, WeighingsSql);
    Stmt updW(db, "UPDATE \"RateOfGain\" SET \"Weight_Units\" = ?, \"Days_From_Birth\" = ? WHERE rowid = ?");
    Stmt updG(db, "UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ? WHERE rowid = ?");
    Stmt updR(db, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?");
    for (const Animal& a : animals) {
        sel.reset();
        sel.text(1, a.id);
        std::vector<Weighing> rows;
        while (sel.step())
            rows.push_back(Weighing{sqlite3_column_int64(*sel, 0),
                                    TWeighing{dateAt(*sel, 1), numberAt(*sel, 2), intAt(*sel, 3)},
                                    sqlite3_column_type(*sel, 4) != SQLITE_NULL, textAt(*sel, 5),
                                    sqlite3_column_type(*sel, 5) != SQLITE_NULL});
        QList<TWeighing> list;
        for (Weighing& r : rows) {
            // Only weighings with a valid date or a description get their units and days checked.
            // Every row still goes into the list.
            if (r.w.dateWeighed.isValid() || r.hasDescription) {
                const std::optional<int> days = DaysFromBirth(a.dob, r.w.dateWeighed);
                // A row is written only when something differs. After ClearHerdFigures(Gains)
                // every weighing has NULL units while the animal has "lbs", so every row checked
                // here is rewritten on each timed run.
                if (!(r.hasUnits == a.hasUnits && r.units == a.units && days == r.w.daysFromBirth)) {
                    updW.reset();
                    a.hasUnits ? updW.text(1, a.units) : (void)sqlite3_bind_null(*updW, 1);
                    days ? (void)sqlite3_bind_int(*updW, 2, *days) : (void)sqlite3_bind_null(*updW, 2);
                    updW.integer(3, r.rowId);
                    updW.step();
                    // The in-memory copy takes the new days, so the gain formula sees the updated
                    // value.
                    r.w.daysFromBirth = days;
                }
            }
            list.append(r.w);
        }
        QString missing;
        // A NULL birth weight counts as 0.0. The text of missing figures is not used.
        const double gain = ComputeAverageDailyGain(list, a.birth.value_or(0.0), a.dob.isValid(), missing);
        // Only gains that IsStoredGain accepts are stored, rounded to 2 decimals. Other gains
        // become NULL.
        const std::optional<double> stored =
            IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt;
        if (stored != a.gain) {
            updG.reset();
            updG.number(1, stored);
            updG.integer(2, a.rowId);
            updG.step();
        }
        // The latest-dated weighing is last because of the ordering. Its weight may itself be
        // NULL. With no weighings at all, only the animal's own weights are offered.
        const std::optional<double> recent = ChooseMostRecentWeight(
            rows.empty() ? std::nullopt : rows.back().w.weight, a.birth, a.weaning, a.yearling);
        if (recent != a.recent) {
            updR.reset();
            updR.number(1, recent);
            updR.integer(2, a.rowId);
            updR.step();
        }
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawMostRecentWeightRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    struct Animal {
        qint64 rowId;
        std::string id;
        std::optional<double> birth, weaning, yearling, recent;
    };
    std::vector<Animal> animals;
    {
        Stmt st(db, "SELECT rowid, \"Animal ID\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\", "
                    "\"Most Recent Weight\" FROM \"LivestockData\" ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
        while (st.step())
            animals.push_back(Animal{sqlite3_column_int64(*st, 0), textAt(*st, 1), numberAt(*st, 2), numberAt(*st, 3),
                                     numberAt(*st, 4), numberAt(*st, 5)});
    }
    Stmt latest(db, "SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND "
                    "\"Animal ID\" = ?1 ORDER BY \"Date_Weighed\" DESC, rowid DESC LIMIT 1");
    Stmt upd(db, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?");
    for (const Animal& a : animals) {
        latest.reset();
        latest.text(1, a.id);
        std::optional<double> weighing;
        // With no weighing row the candidate stays empty, and so does a row whose weight is NULL.
        if (latest.step())
            weighing = numberAt(*latest, 0);
        const std::optional<double> recent = ChooseMostRecentWeight(weighing, a.birth, a.weaning, a.yearling);
        if (recent != a.recent) {
            upd.reset();
            upd.number(1, recent);
            upd.integer(2, a.rowId);
            upd.step();
        }
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawWeightRatioRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    check(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // AVG over no non-NULL values returns NULL, which counts as 0.0. Each average is rounded to 4
    // decimals.
    const auto average = [&](const char* sql) {
        Stmt st(db, sql);
        st.step();
        return RoundToDecimals(numberAt(*st, 0).value_or(0.0), 4);
    };
    // Indexes 0 and 1 hold the weaning averages for sex M, S or B and for F. Indexes 2 and 3 hold
    // the same for yearling. Ratio kind k uses avg[2k] and avg[2k+1].
    const double avg[4] = {
        average("SELECT AVG(\"Weaning Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'M' OR \"Sex\" = 'S' OR \"Sex\" = 'B'"),
        average("SELECT AVG(\"Weaning Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'F'"),
        average("SELECT AVG(\"Yearling Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'M' OR \"Sex\" = 'S' OR \"Sex\" = 'B'"),
        average("SELECT AVG(\"Yearling Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'F'")};
    struct Animal {
        qint64 rowId;
        QString id, dam, sex;
        std::optional<double> weight[2], recent;
    };
    std::vector<Animal> animals;
    // Maps the upper-cased Animal ID to an index into animals. With duplicate ids the later animal
    // replaces the earlier one.
    QHash<QString, int> byKey;
    {
        Stmt st(db, "SELECT rowid, \"Animal ID\", \"Dam ID\", \"Sex\", \"Weaning Weight\", \"Yearling Weight\", "
                    "\"Most Recent Weight\" FROM \"LivestockData\" ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
        while (st.step()) {
            Animal a{sqlite3_column_int64(*st, 0),
                     QString::fromUtf8(textAt(*st, 1).c_str()),
                     QString::fromUtf8(textAt(*st, 2).c_str()),
                     QString::fromUtf8(textAt(*st, 3).c_str()),
                     {numberAt(*st, 4), numberAt(*st, 5)},
                     numberAt(*st, 6)};
            byKey.insert(a.id.toUpper(), int(animals.size()));
            animals.push_back(std::move(a));
        }
    }
    // Index 0 is weaning and index 1 is yearling, matching weight[].
    Stmt herdRatio[2] = {Stmt(db, "UPDATE \"LivestockData\" SET \"WeaningWeightRatio\" = ? WHERE rowid = ?"),
                         Stmt(db, "UPDATE \"LivestockData\" SET \"YearlingWeightRatio\" = ? WHERE rowid = ?")};
    Stmt cowCalf[2] = {Stmt(db, "UPDATE \"LivestockData\" SET \"CcWeaningWeightRatio\" = ? WHERE rowid = ?"),
                       Stmt(db, "UPDATE \"LivestockData\" SET \"CcYearlingWeightRatio\" = ? WHERE rowid = ?")};
    std::vector<QString> log;
    for (const Animal& a : animals) {
        for (int kind = 0; kind < 2; ++kind) {
            herdRatio[kind].reset();
            // The herd ratio is written for every animal and both kinds, whether or not it
            // changed.
            herdRatio[kind].number(1, HerdWeightRatio(a.weight[kind], a.sex, avg[2 * kind], avg[2 * kind + 1]));
            herdRatio[kind].integer(2, a.rowId);
            herdRatio[kind].step();
            if (!a.weight[kind])
                log.push_back(QStringLiteral("missing"));
        }
        for (int kind = 0; kind < 2; ++kind) {
            // The cow-calf column is left untouched when there is no dam, the dam is "-1" or
            // unknown, the dam's most recent weight is missing or not above 0, or the calf's
            // weight is missing.
            if (a.dam.isEmpty() || a.dam == QLatin1String("-1"))
                continue;
            const auto dam = byKey.constFind(a.dam.toUpper());
            if (dam == byKey.constEnd() || !animals[*dam].recent || !a.weight[kind] || !(*animals[*dam].recent > 0))
                continue;
            cowCalf[kind].reset();
            // The dam's most recent weight is the one read at the start of this run. For example a
            // weaning weight of 500 with a dam at 1000 gives 50.0.
            cowCalf[kind].number(1, RoundToDecimals(*a.weight[kind] / *animals[*dam].recent * 100.0, 1));
            cowCalf[kind].integer(2, a.rowId);
            cowCalf[kind].step();
        }
    }
    check(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}
