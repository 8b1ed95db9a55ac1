/*
 * Implements the raw-SQLite side of the herd benchmarks. It provides a checked wrapper over
 * prepared statements and one run function per whole-herd calculation. Each run reads the
 * LivestockData columns it needs, computes each animal's figures with the program's own
 * calculation routines, and writes the results back with prepared UPDATEs and INSERTs. Every run
 * works through a RawHerd, which owns one connection in WAL mode, and puts its changes to the
 * herd's tables in one transaction. Animals are read up front into vectors, and per-animal
 * statements are prepared once and rebound for each animal. Statements that a LIMIT 1 query can
 * leave on a row are reset before the COMMIT.
 */
#include "bench/herd/RawBaseline.h"

#include "calculations/dViews.h"
#include "calculations/pAdjustedWeights.h"
#include "calculations/pAverageDailyGain.h"
#include "calculations/pWeightRatios.h"
#include "database/pMostRecentWeights.h"
#include "platform/core/Rounding.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

#include <sqlite3.h>

#include <optional>
#include <stdexcept>
#include <string>
#include <unordered_map>
#include <vector>

// SQLITE_ROW and SQLITE_DONE count as success alongside SQLITE_OK, so one check serves prepare,
// exec and step. Any other code throws with the connection's latest message.
void RawCheck(sqlite3* db, int rc)
{
    if (rc != SQLITE_OK && rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw std::runtime_error(sqlite3_errmsg(db));
}

RawStatement::RawStatement(sqlite3* db, const char* sql) : m_db(db)
{
    // A failed prepare throws from the constructor, so no RawStatement is left holding a statement
    // that failed to prepare.
    RawCheck(db, sqlite3_prepare_v2(db, sql, -1, &m_st, nullptr));
}

RawStatement::~RawStatement()
{
    sqlite3_finalize(m_st);
}

bool RawStatement::step()
{
    const int rc = sqlite3_step(m_st);
    RawCheck(m_db, rc);
    // True while a row is available, false at SQLITE_DONE; error codes throw inside RawCheck.
    return rc == SQLITE_ROW;
}

void RawStatement::reset()
{
    // reset rewinds the statement but keeps its bindings, so callers rebind every parameter after
    // it.
    sqlite3_reset(m_st);
}

void RawStatement::text(int i, const std::string& s)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes, so s may be a temporary, as with keys.next().
    sqlite3_bind_text(m_st, i, s.data(), int(s.size()), SQLITE_TRANSIENT);
}

void RawStatement::number(int i, const std::optional<double>& v)
{
    // An empty optional binds NULL, so a figure that cannot be computed clears the stored column
    // rather than leaving it unchanged.
    v ? sqlite3_bind_double(m_st, i, *v) : sqlite3_bind_null(m_st, i);
}

void RawStatement::integer(int i, qint64 v)
{
    sqlite3_bind_int64(m_st, i, v);
}

void RawStatement::null(int i)
{
    sqlite3_bind_null(m_st, i);
}

std::string RawStatement::column(int i) const
{
    const unsigned char* t = sqlite3_column_text(m_st, i);
    // A NULL column reads as an empty string.
    return t ? reinterpret_cast<const char*>(t) : std::string();
}

namespace {

std::string textAt(sqlite3_stmt* st, int col)
{
    const unsigned char* t = sqlite3_column_text(st, col);
    return t ? std::string(reinterpret_cast<const char*>(t)) : std::string();
}
// Tells NULL apart from 0: NULL gives nullopt, so a missing weight is never taken as zero.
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
// Dates are stored as ISO text; NULL or text that does not parse gives an invalid QDate, which
// callers test with isValid().
QDate dateAt(sqlite3_stmt* st, int col)
{
    if (sqlite3_column_type(st, col) == SQLITE_NULL)
        return {};
    return QDate::fromString(QString::fromUtf8(textAt(st, col).c_str()), Qt::ISODate);
}

// An animal's weighings, oldest first with rowid breaking ties. SQLite sorts NULL dates before any
// value, so undated weighings come first. The first comparison lets the case-insensitive index be
// used; the second keeps the match exact.
const char* const WeighingsSql =
    "SELECT rowid, \"Date_Weighed\", \"Weight\", \"Days_From_Birth\", \"Weight_Description\", \"Weight_Units\" "
    "FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
    "ORDER BY \"Date_Weighed\", rowid";

// One weighing row, with flags that keep NULL apart from empty text: hasDescription tells whether
// Weight_Description is set, and units with hasUnits hold the stored Weight_Units.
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

void RawExec(RawHerd& herd, const char* sql)
{
    RawCheck(herd.handle(), sqlite3_exec(herd.handle(), sql, nullptr, nullptr, nullptr));
}

void RawAverageDailyGainRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // Weighings with no days, no date and no description are deleted first, inside the same
    // transaction as the updates.
    RawCheck(db, sqlite3_exec(
                     db,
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
        // Animals are read in case-insensitive Tag No order, with rowid breaking ties, the same
        // order the other run functions use for their loops.
        RawStatement st(
            db, "SELECT rowid, \"Animal ID\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\", "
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
            // NULL units are tracked apart from empty text, so a NULL and an empty string compare
            // as different at the check below.
            a.hasUnits = sqlite3_column_type(*st, 6) != SQLITE_NULL;
            a.units = textAt(*st, 6);
            a.gain = numberAt(*st, 7);
            a.recent = numberAt(*st, 8);
            animals.push_back(std::move(a));
        }
    }
    RawStatement sel(db, WeighingsSql);
    RawStatement updW(db, "UPDATE \"RateOfGain\" SET \"Weight_Units\" = ?, \"Days_From_Birth\" = ? WHERE rowid = ?");
    RawStatement updG(db, "UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ? WHERE rowid = ?");
    RawStatement updR(db, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?");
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
            // Only weighings with a date or a description get their units and days refreshed; the
            // rest go into the list unchanged.
            if (r.w.dateWeighed.isValid() || r.hasDescription) {
                const std::optional<int> days = DaysFromBirth(a.dob, r.w.dateWeighed);
                // The row is written only when its units, the NULL-ness of those units, or its
                // days differ from the animal's, so an unchanged weighing costs no UPDATE.
                if (!(r.hasUnits == a.hasUnits && r.units == a.units && days == r.w.daysFromBirth)) {
                    updW.reset();
                    a.hasUnits ? updW.text(1, a.units) : (void)sqlite3_bind_null(*updW, 1);
                    days ? (void)sqlite3_bind_int(*updW, 2, *days) : (void)sqlite3_bind_null(*updW, 2);
                    updW.integer(3, r.rowId);
                    updW.step();
                    // The in-memory copy takes the new days, so ComputeAverageDailyGain sees what
                    // was just stored.
                    r.w.daysFromBirth = days;
                }
            }
            list.append(r.w);
        }
        QString missing;
        // A missing birth weight is passed as 0.0; whether the birth date is valid is passed as a
        // separate flag.
        const double gain = ComputeAverageDailyGain(list, a.birth.value_or(0.0), a.dob.isValid(), missing);
        const std::optional<double> stored =
            IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt;
        // Written only when the value differs from the stored one; optionals compare equal when
        // both are empty.
        if (stored != a.gain) {
            updG.reset();
            updG.number(1, stored);
            updG.integer(2, a.rowId);
            updG.step();
        }
        const std::optional<double> recent =
            ChooseMostRecentWeight(rows.empty() ? std::nullopt : rows.back().w.weight, a.birth, a.weaning, a.yearling);
        if (recent != a.recent) {
            updR.reset();
            updR.number(1, recent);
            updR.integer(2, a.rowId);
            updR.step();
        }
    }
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawMostRecentWeightRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    struct Animal {
        qint64 rowId;
        std::string id;
        std::optional<double> birth, weaning, yearling, recent;
    };
    std::vector<Animal> animals;
    {
        RawStatement st(db, "SELECT rowid, \"Animal ID\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\", "
                            "\"Most Recent Weight\" FROM \"LivestockData\" ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
        while (st.step())
            animals.push_back(Animal{sqlite3_column_int64(*st, 0), textAt(*st, 1), numberAt(*st, 2), numberAt(*st, 3),
                                     numberAt(*st, 4), numberAt(*st, 5)});
    }
    // Descending date and rowid with LIMIT 1 picks the same row that WeighingsSql's ascending
    // order puts last, including the NULL-date ordering.
    RawStatement latest(db, "SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND "
                            "\"Animal ID\" = ?1 ORDER BY \"Date_Weighed\" DESC, rowid DESC LIMIT 1");
    RawStatement upd(db, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?");
    for (const Animal& a : animals) {
        latest.reset();
        latest.text(1, a.id);
        std::optional<double> weighing;
        // With no weighing, weighing stays empty; a weighing whose Weight is NULL also leaves it
        // empty.
        if (latest.step())
            weighing = numberAt(*latest, 0);
        const std::optional<double> recent = ChooseMostRecentWeight(weighing, a.birth, a.weaning, a.yearling);
        // As in the gain run, the row is written only when the choice differs from the stored
        // value.
        if (recent != a.recent) {
            upd.reset();
            upd.number(1, recent);
            upd.integer(2, a.rowId);
            upd.step();
        }
    }
    // Done with before the commit (see RawAdjustedWeightsRun): its LIMIT 1 leaves it on a row.
    latest.reset();
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawWeightRatioRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // Each average is rounded to 4 decimals; an empty set, where AVG gives NULL, becomes 0.
    const auto average = [&](const char* sql) {
        RawStatement st(db, sql);
        st.step();
        return RoundToDecimals(numberAt(*st, 0).value_or(0.0), 4);
    };
    // Holds male-or-steer and female averages, weaning first and then yearling, indexed below as
    // 2*kind and 2*kind+1.
    const double avg[4] = {
        average("SELECT AVG(\"Weaning Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'M' OR \"Sex\" = 'S'"),
        average("SELECT AVG(\"Weaning Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'F'"),
        average("SELECT AVG(\"Yearling Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'M' OR \"Sex\" = 'S'"),
        average("SELECT AVG(\"Yearling Weight\") FROM \"LivestockData\" WHERE \"Sex\" = 'F'")};
    struct Animal {
        qint64 rowId;
        QString id, dam, sex;
        // weight[0] is the weaning weight and weight[1] the yearling weight, matching kind in the
        // loops.
        std::optional<double> weight[2], recent;
    };
    std::vector<Animal> animals;
    QHash<QString, int> byKey;
    {
        RawStatement st(db,
                        "SELECT rowid, \"Animal ID\", \"Dam ID\", \"Sex\", \"Weaning Weight\", \"Yearling Weight\", "
                        "\"Most Recent Weight\" FROM \"LivestockData\" ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
        while (st.step()) {
            Animal a{sqlite3_column_int64(*st, 0),
                     QString::fromUtf8(textAt(*st, 1).c_str()),
                     QString::fromUtf8(textAt(*st, 2).c_str()),
                     QString::fromUtf8(textAt(*st, 3).c_str()),
                     {numberAt(*st, 4), numberAt(*st, 5)},
                     numberAt(*st, 6)};
            // Keys are upper-cased IDs, so dam lookups ignore case; a duplicate ID keeps the later
            // row's index.
            byKey.insert(a.id.toUpper(), int(animals.size()));
            animals.push_back(std::move(a));
        }
    }
    RawStatement herdRatio[2] = {
        RawStatement(db, "UPDATE \"LivestockData\" SET \"WeaningWeightRatio\" = ? WHERE rowid = ?"),
        RawStatement(db, "UPDATE \"LivestockData\" SET \"YearlingWeightRatio\" = ? WHERE rowid = ?")};
    RawStatement cowCalf[2] = {
        RawStatement(db, "UPDATE \"LivestockData\" SET \"CcWeaningWeightRatio\" = ? WHERE rowid = ?"),
        RawStatement(db, "UPDATE \"LivestockData\" SET \"CcYearlingWeightRatio\" = ? WHERE rowid = ?")};
    std::vector<QString> log;
    for (const Animal& a : animals) {
        for (int kind = 0; kind < 2; ++kind) {
            herdRatio[kind].reset();
            // The herd ratio is written for every animal and both kinds, with no check against the
            // stored value.
            herdRatio[kind].number(1, HerdWeightRatio(a.weight[kind], a.sex, avg[2 * kind], avg[2 * kind + 1]));
            herdRatio[kind].integer(2, a.rowId);
            herdRatio[kind].step();
            if (!a.weight[kind])
                log.push_back(QStringLiteral("missing"));
        }
        for (int kind = 0; kind < 2; ++kind) {
            // An empty Dam ID or the text -1 means no dam, so no cow-calf ratio is written.
            if (a.dam.isEmpty() || a.dam == QLatin1String("-1"))
                continue;
            const auto dam = byKey.constFind(a.dam.toUpper());
            // Also skipped when the dam is not in the herd, has no positive most recent weight, or
            // the calf lacks this weight; the stored cow-calf ratio is then left untouched.
            if (dam == byKey.constEnd() || !animals[*dam].recent || !a.weight[kind] || !(*animals[*dam].recent > 0))
                continue;
            cowCalf[kind].reset();
            // The calf's weight as a percentage of its dam's most recent weight, to 1 decimal: 250
            // over 500 gives 50.0.
            cowCalf[kind].number(1, RoundToDecimals(*a.weight[kind] / *animals[*dam].recent * 100.0, 1));
            cowCalf[kind].integer(2, a.rowId);
            cowCalf[kind].step();
        }
    }
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

namespace {

// The animal row as the adjusted weights and the copy read it.
struct VitalStats {
    qint64 rowId = 0;
    std::string id, damID, sex, birthUnits, gainUnits;
    // hasDam, hasSex and hasBirthUnits are false for NULL or blank text, while hasGainUnits is
    // false only for NULL.
    bool hasDam = false, hasSex = false, hasBirthUnits = false, hasGainUnits = false;
    QDate dob, weaningDate;
    std::optional<double> birth, weaning, yearling;
};

const char* const VitalStatsSql =
    "SELECT rowid, \"Animal ID\", \"Dam ID\", \"Sex\", \"Birth Weight Units\", \"Avg Daily Gain Wt Units\", "
    "\"Date of Birth\", \"Weaning Date\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\" FROM \"LivestockData\" ";

// order is appended to the shared SELECT, so it has to start with ORDER BY.
std::vector<VitalStats> readVitalStats(sqlite3* db, const char* order)
{
    std::vector<VitalStats> animals;
    RawStatement st(db, (std::string(VitalStatsSql) + order).c_str());
    const auto filled = [&](int col) {
        if (sqlite3_column_type(*st, col) == SQLITE_NULL)
            return false;
        return !QString::fromUtf8(textAt(*st, col).c_str()).trimmed().isEmpty();
    };
    while (st.step()) {
        VitalStats a;
        a.rowId = sqlite3_column_int64(*st, 0);
        a.id = textAt(*st, 1);
        a.hasDam = filled(2);
        a.damID = textAt(*st, 2);
        a.hasSex = filled(3);
        a.sex = textAt(*st, 3);
        a.hasBirthUnits = filled(4);
        a.birthUnits = textAt(*st, 4);
        a.hasGainUnits = sqlite3_column_type(*st, 5) != SQLITE_NULL;
        a.gainUnits = textAt(*st, 5);
        a.dob = dateAt(*st, 6);
        a.weaningDate = dateAt(*st, 7);
        a.birth = numberAt(*st, 8);
        a.weaning = numberAt(*st, 9);
        a.yearling = numberAt(*st, 10);
        animals.push_back(std::move(a));
    }
    return animals;
}

// The record-key counter of "IDTable.db", taken once and written back once.
class RawKeys {
public:
    // Reads the first IDTable row and takes the integer value of the ID's last 11 characters as
    // the counter; without a row the counter stays 0.
    RawKeys(sqlite3* db, const QString& prefix) : m_db(db), m_prefix(prefix.toStdString())
    {
        RawStatement st(db, "SELECT \"ID\" FROM \"IDTable\" LIMIT 1");
        if (st.step())
            m_counter = QString::fromUtf8(textAt(*st, 0).c_str()).right(11).toLongLong();
    }
    std::string next()
    {
        // Increments before formatting, then appends the counter zero-padded to 11 digits to the
        // prefix; a counter of 41 gives the prefix followed by 00000000042.
        return m_prefix + QStringLiteral("%1").arg(++m_counter, 11, 10, QLatin1Char('0')).toStdString();
    }
    void store()
    {
        // Writes the counter back, without the prefix, to every IDTable row. Called before COMMIT,
        // so the keys handed out in this run are counted there.
        RawStatement st(m_db, "UPDATE \"IDTable\" SET \"ID\" = ?");
        st.text(1, QStringLiteral("%1").arg(m_counter, 11, 10, QLatin1Char('0')).toStdString());
        st.step();
    }

private:
    sqlite3* m_db;
    std::string m_prefix;
    qint64 m_counter = 0;
};

// One animal's gain (from its weighings' stored days from birth) and most recent weight.
class RawFigures {
public:
    explicit RawFigures(sqlite3* db)
        : m_weighings(db, WeighingsSql),
          m_gain(db, "UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ? WHERE rowid = ?"),
          m_recent(db, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?")
    {}
    // Uses each weighing's Days_From_Birth as stored and writes both figures without comparing
    // them to the stored values, unlike RawAverageDailyGainRun.
    void update(const VitalStats& a)
    {
        m_weighings.reset();
        m_weighings.text(1, a.id);
        QList<TWeighing> list;
        while (m_weighings.step())
            list.append(TWeighing{dateAt(*m_weighings, 1), numberAt(*m_weighings, 2), intAt(*m_weighings, 3)});
        QString missing;
        const double gain = ComputeAverageDailyGain(list, a.birth.value_or(0.0), a.dob.isValid(), missing);
        m_gain.reset();
        m_gain.number(1, IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt);
        m_gain.integer(2, a.rowId);
        m_gain.step();
        // The latest weighing: the last of the date order, undated ones first.
        const std::optional<double> latest = list.isEmpty() ? std::nullopt : list.back().weight;
        m_recent.reset();
        m_recent.number(1, ChooseMostRecentWeight(latest, a.birth, a.weaning, a.yearling));
        m_recent.integer(2, a.rowId);
        m_recent.step();
    }

private:
    RawStatement m_weighings, m_gain, m_recent;
};

// The description text for a usage type, matched case-insensitively; when none is listed it
// returns empty text, and the find and insert below then use that empty description.
std::string calculatedDescription(sqlite3* db, const char* usage)
{
    RawStatement st(
        db, "SELECT \"Rate of Gain Desc\" FROM \"RateOfGainDescList\" WHERE UPPER(\"Usage_Type\") = UPPER(?) LIMIT 1");
    st.text(1, usage);
    return st.step() ? textAt(*st, 0) : std::string();
}

} // namespace

void RawAdjustedWeightsRun(RawHerd& herd, bool CalcYearling, bool UseDamFactors, const QString& prefix)
{
    sqlite3* db = herd.handle();
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // Dam adjustment factors, in ascending age of dam, are read once for DamAdjustmentFactor.
    QList<TDamFactorRow> factors;
    {
        RawStatement st(db, "SELECT \"Age_of_Dam\", \"Adjustment_Male_Calf\", \"Adjustment_Female_Calf\" "
                            "FROM \"WeightAdjustmentFactorsList\" ORDER BY \"Age_of_Dam\"");
        while (st.step())
            factors.append(TDamFactorRow{numberAt(*st, 0), numberAt(*st, 1), numberAt(*st, 2)});
    }
    const std::string weaningDescription = calculatedDescription(db, "Calculate Adjusted Weaning Weight");
    const std::string yearlingDescription = calculatedDescription(db, "Calculate Adjusted Yearling Weight");
    const std::vector<VitalStats> animals = readVitalStats(db, "ORDER BY \"Tag No\" COLLATE NOCASE, rowid");
    // Matches Dam ID with exact case; the first animal found supplies the dam's birth date.
    RawStatement damBirth(db, "SELECT \"Date of Birth\" FROM \"LivestockData\" WHERE \"Animal ID\" = ? LIMIT 1");
    // The weighings' index on "Animal ID" ignores case: the first condition lets it be used.
    RawStatement find(db,
                      "SELECT rowid FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                      "AND \"Calculated\" = 'Y' "
                      "AND UPPER(\"Weight_Description\") = UPPER(?2) LIMIT 1");
    RawStatement edit(db, "UPDATE \"RateOfGain\" SET \"Date_Weighed\" = ?, \"Weight\" = ?, \"Days_From_Birth\" = ?, "
                          "\"Calculated\" = 'Y' WHERE rowid = ?");
    RawStatement editUnits(db,
                           "UPDATE \"RateOfGain\" SET \"Date_Weighed\" = ?, \"Weight\" = ?, \"Days_From_Birth\" = ?, "
                           "\"Calculated\" = 'Y', \"Weight_Units\" = ? WHERE rowid = ?");
    RawStatement insert(db,
                        "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
                        "\"Weight_Description\", \"Weight\", \"Weight_Units\", \"Days_From_Birth\", \"Calculated\") "
                        "VALUES (?,?,?,?,?,?,?,'Y')");
    RawKeys keys(db, prefix);
    RawFigures figures(db);
    // Updates the animal's existing calculated row for this description when there is one;
    // otherwise it inserts a new row with a fresh key. Units are written on update only when
    // setUnits is set, but always on insert.
    const auto store = [&](const VitalStats& a, const std::string& description, const QDate& date, double weight,
                           int days, bool setUnits) {
        find.reset();
        find.text(1, a.id);
        find.text(2, description);
        if (find.step()) {
            const qint64 row = sqlite3_column_int64(*find, 0);
            RawStatement& st = setUnits ? editUnits : edit;
            st.reset();
            st.date(1, date);
            st.number(2, weight);
            st.integer(3, days);
            if (setUnits)
                st.text(4, a.birthUnits);
            // The rowid's placeholder moves from 4 to 5 when the units are bound.
            st.integer(setUnits ? 5 : 4, row);
            st.step();
            return;
        }
        insert.reset();
        insert.text(1, keys.next());
        insert.text(2, a.id);
        insert.date(3, date);
        insert.text(4, description);
        insert.number(5, weight);
        insert.text(6, a.birthUnits);
        insert.integer(7, days);
        insert.step();
    };

    for (const VitalStats& a : animals) {
        // An animal missing its dam, sex, birth date, birth weight, birth units, weaning date or
        // weaning weight gets no adjusted weights and no figures update.
        if (!a.hasDam || !a.hasSex || !a.dob.isValid() || !a.birth || !a.hasBirthUnits || !a.weaningDate.isValid()
            || !a.weaning)
            continue;
        recCalcWeights rec;
        rec.UseDamFactors = UseDamFactors;
        std::optional<double> factor;
        if (UseDamFactors) {
            damBirth.reset();
            damBirth.text(1, a.damID);
            // A dam not in the herd leaves factor empty and the animal goes on; only a dam found
            // without a valid birth date skips the animal.
            if (damBirth.step()) {
                const QDate damDob = dateAt(*damBirth, 0);
                if (!damDob.isValid())
                    continue; // the dam's date of birth is missing
                factor = DamAdjustmentFactor(factors, QString::fromStdString(a.sex), DamAgeInDays(damDob, a.dob));
            }
        }
        rec.Sex = QString::fromStdString(a.sex);
        rec.DateOfBirth = a.dob;
        rec.BirthWeight = *a.birth;
        rec.WeaningDate = a.weaningDate;
        rec.WeaningWeight = *a.weaning;
        if (ComputeAdjustedWeaningWeight(rec, factor) != cwDone)
            continue;
        // The adjusted weaning weight is stored as at day 205, dated 205 days after birth.
        store(a, weaningDescription, a.dob.addDays(205), rec.AdjustedWeight, 205, false);
        if (CalcYearling && a.yearling) {
            rec.YearlingWeight = *a.yearling;
            double weight = 0;
            // Both weights must exceed 0.009, so zero or near-zero values skip the yearling row.
            if (rec.AdjustedWeight > 0.009 && rec.YearlingWeight > 0.009
                && ComputeAdjustedYearlingWeight(rec, weight) == cwDone)
                store(a, yearlingDescription, a.dob.addDays(365), weight, 365, true);
        }
        // Figures are refreshed only for animals whose weaning weight was computed, after their
        // rows are written, so the weighings read include those rows.
        figures.update(a);
    }
    // Done with before the commit, as the program is with its statements: one left on a row
    // keeps a read open, and SQLite's copy of the log into the store, due in this commit,
    // would be refused and left to the untimed close.
    find.reset();
    damBirth.reset();
    // Keys are written back once, after every insert.
    keys.store();
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawCopyWeightsRun(RawHerd& herd, const QString& prefix)
{
    sqlite3* db = herd.handle();
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    // Animals are read in Animal ID order here, not the Tag No order of the other runs.
    const std::vector<VitalStats> animals = readVitalStats(db, "ORDER BY \"Animal ID\"");
    RawStatement exists(db,
                        "SELECT 1 FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                        "AND \"Date_Weighed\" = ?2 LIMIT 1");
    RawStatement insert(
        db, "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
            "\"Weight_Description\", \"Weight\", \"Weight_Units\", \"Days_From_Birth\") VALUES (?,?,?,?,?,?,?)");
    RawKeys keys(db, prefix);
    RawFigures figures(db);
    for (const VitalStats& a : animals) {
        const bool hasBirth = a.birth && a.dob.isValid();
        const bool hasWeaning = a.weaning && a.weaningDate.isValid();
        const bool hasYearling = a.yearling.has_value();
        // Needs a valid birth date and at least one weight; birth and weaning weights also need
        // their own dates.
        if (!a.dob.isValid() || !(hasBirth || hasWeaning || hasYearling))
            continue;
        // A weight is skipped when the animal already has any weighing on that date, so repeating
        // the run adds no duplicates.
        const auto copy = [&](bool has, const QDate& date, const char* description, double weight, int days) {
            if (!has)
                return;
            exists.reset();
            exists.text(1, a.id);
            exists.date(2, date);
            if (exists.step())
                return;
            insert.reset();
            insert.text(1, keys.next());
            insert.text(2, a.id);
            insert.date(3, date);
            insert.text(4, description);
            insert.number(5, weight);
            // Units come from the animal's "Avg Daily Gain Wt Units", bound as NULL only when that
            // column is NULL.
            a.hasGainUnits ? insert.text(6, a.gainUnits) : (void)sqlite3_bind_null(*insert, 6);
            insert.integer(7, days);
            insert.step();
        };
        copy(hasBirth, a.dob, "Birth Weight", a.birth.value_or(0.0), 0);
        // Days to weaning are computed as daysTo plus 1, clamped at 0, minus 1. Weaning 30 days
        // after birth gives 30, and a weaning date before birth gives -1.
        const qint64 weaned = a.dob.daysTo(a.weaningDate) + 1;
        copy(hasWeaning, a.weaningDate, "Weaning Weight", a.weaning.value_or(0.0),
             int(std::max<qint64>(0, weaned) - 1));
        // The yearling weight is dated 365 days after birth, since the animal row holds no
        // yearling date.
        copy(hasYearling, a.dob.addDays(365), "Yearling Weight", a.yearling.value_or(0.0), 365);
        figures.update(a);
    }
    // Done with before the commit (see RawAdjustedWeightsRun): its LIMIT 1 leaves it on a row.
    exists.reset();
    keys.store();
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
}

void RawBirthAveragesRun(RawHerd& herd)
{
    sqlite3* db = herd.handle();
    struct Cow {
        std::string id, tagNo, group;
    };
    std::vector<Cow> cows;
    {
        // Cows are animals whose trimmed, upper-cased Sex is F and that were born over 365 days
        // before today or have no birth date.
        RawStatement st(
            db, "SELECT \"Animal ID\", \"Tag No\", \"Group\" FROM \"LivestockData\" "
                "WHERE (UPPER(TRIM(\"Sex\")) = 'F') AND ((\"Date of Birth\" < ?) OR (\"Date of Birth\" IS NULL))");
        // The cutoff is taken from the current date when the run happens, so the same store can
        // give different cows on different days.
        st.date(1, QDate::currentDate().addDays(-365));
        while (st.step())
            cows.push_back({textAt(*st, 0), textAt(*st, 1), textAt(*st, 2)});
    }
    // Calves are grouped by exact Dam ID text, each dam's list in Animal ID order.
    std::unordered_map<std::string, QList<BirthOffspring>> calves;
    {
        RawStatement st(db,
                        "SELECT \"Dam ID\", \"Tag No\", \"Sex\", \"Date of Birth\", \"Dead\", \"Orphan\", \"Culled\" "
                        "FROM \"LivestockData\" WHERE \"Dam ID\" IS NOT NULL ORDER BY \"Dam ID\", \"Animal ID\"");
        const auto qtext = [&](int col) { return QString::fromStdString(textAt(*st, col)); };
        while (st.step())
            calves[textAt(*st, 0)].append(
                BirthOffspring{qtext(1), qtext(2), dateAt(*st, 3), qtext(4), qtext(5), qtext(6)});
    }
    // All reading is done before BEGIN; the delete and refill of BirthAverages share one
    // transaction.
    RawCheck(db, sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr));
    RawCheck(db, sqlite3_exec(db, "DELETE FROM \"BirthAverages\"", nullptr, nullptr, nullptr));
    RawStatement insert(
        db, "INSERT INTO \"BirthAverages\" (\"Animal_ID\", \"DamTagNo\", \"OffspringTagNos\", \"MaleCount\", "
            "\"FemaleCount\", \"Group\", \"DeadOffspringTagNos\", \"OrphanOffspringTagNos\", "
            "\"CulledOffspringTagNos\") VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // A cow with no calves gets this empty list and still produces a row.
    const QList<BirthOffspring> none;
    // Empty text binds NULL, so blank tag numbers, groups and offspring lists are stored as NULL.
    const auto textOrNull = [&](int i, const QString& s) {
        if (s.isEmpty())
            sqlite3_bind_null(*insert, i);
        else
            insert.text(i, s.toStdString());
    };
    for (const Cow& cow : cows) {
        const auto found = calves.find(cow.id);
        const DamBirthAverage row = CalculateDamBirthAverage(found == calves.end() ? none : found->second, 0);
        insert.reset();
        insert.text(1, cow.id);
        textOrNull(2, QString::fromStdString(cow.tagNo));
        textOrNull(3, row.offspringTagNos);
        insert.integer(4, row.maleCount);
        insert.integer(5, row.femaleCount);
        textOrNull(6, QString::fromStdString(cow.group));
        textOrNull(7, row.deadOffspringTagNos);
        textOrNull(8, row.orphanOffspringTagNos);
        textOrNull(9, row.culledOffspringTagNos);
        insert.step();
    }
    RawCheck(db, sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr));
    // The rebuild ends with the Views screen's list read again, as the program's query does
    // on its refresh: the joined rows copied by the engine into a table in memory.
    RawExec(herd, "PRAGMA temp_store=MEMORY; "
                  "CREATE TEMP TABLE \"BirthAveragesList\" AS SELECT b.\"Animal_ID\", b.\"DamTagNo\", "
                  "b.\"OffspringTagNos\", b.\"MaleCount\", b.\"FemaleCount\", "
                  "(b.\"MaleCount\" + b.\"FemaleCount\") AS \"TotalCount\", b.\"Group\", b.\"DeadOffspringTagNos\", "
                  "b.\"OrphanOffspringTagNos\", b.\"CulledOffspringTagNos\", l.\"Comments\" FROM \"BirthAverages\" b "
                  "INNER JOIN \"LivestockData\" l ON (b.\"Animal_ID\" = l.\"Animal ID\")");
}
