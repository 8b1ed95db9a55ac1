#include "calculations/pHerdWeightTotals.h"

#include "platform/core/Rounding.h"

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"

#include <QString>
#include <QStringList>

#include <string>
#include <string_view>
#include <unordered_map>

using Platform::TableStore::Database;
using Platform::TableStore::Statement;

namespace {

// Temporary objects of the connection only; the leading underscore keeps them clear of the
// herd's own table names, which unqualified names would otherwise find second.
const QString kTotals = QStringLiteral("\"_HerdWeightTotals\"");
const char* const kTriggers[] = {"_HerdWeightTotalsInsert", "_HerdWeightTotalsDelete", "_HerdWeightTotalsUpdate"};

// A weight in millionths: value is the weight's SQL.
QString millionthsOf(const QString& value)
{
    return QStringLiteral("CAST(round(%1 * 1000000) AS INTEGER)").arg(value);
}

// The weight of one row in millionths; row is "NEW." or "OLD." in a trigger.
QString millionths(const QString& row, int kind)
{
    return millionthsOf(row
                        + (kind == 0 ? QStringLiteral("\"Weaning Weight\"") : QStringLiteral("\"Yearling Weight\"")));
}

// One animal row's part of sum i (kind * 2 + female): its weight in millionths, or 1 for the
// count, when it has the weight and its sex is of the class.
QString part(const QString& row, int i, bool count)
{
    const QString weight =
        row + (i / 2 == 0 ? QStringLiteral("\"Weaning Weight\"") : QStringLiteral("\"Yearling Weight\""));
    // The letters as stored; bulls ("B") are compared against the male average but not part of it.
    const QString sexClass =
        row + (i % 2 == 1 ? QStringLiteral("\"Sex\" = 'F'") : QStringLiteral("\"Sex\" IN ('M', 'S')"));
    const QString value = count ? QStringLiteral("1") : millionths(row, i / 2);
    return QStringLiteral("(CASE WHEN %1 AND %2 IS NOT NULL THEN %3 ELSE 0 END)").arg(sexClass, weight, value);
}

QString column(int i, bool count)
{
    return QStringLiteral("%1%2").arg(count ? QLatin1Char('n') : QLatin1Char('t')).arg(i);
}

// The class of a sex in the averages, as stored: 1 female, 0 male or steer, -1 none (bulls
// included: their ratio is taken against the male average, they are not part of it).
int sexClass(const Statement& row)
{
    if (row.columnType(0) != Statement::ColumnType::Text)
        return -1;
    const std::string_view sex = row.bytes(0);
    if (sex == "F")
        return 1;
    return sex == "M" || sex == "S" ? 0 : -1;
}

// The sums over the herd, from one read of every animal's sex and weights (the engine reads
// them from "SI_SexWeights", which holds all three), the letters compared as stored. Each
// distinct weight as stored is turned into millionths once, by the engine with the triggers'
// expression, and counts as often as it comes: a herd has a few hundred distinct weights, and
// the expression on every row was most of opening the herd.
HerdWeightTotals countOverTheHerd(Database& db)
{
    Statement st(db, QStringLiteral("SELECT \"Sex\", \"Weaning Weight\", \"Yearling Weight\" FROM \"LivestockData\""));
    Statement convert(db, QStringLiteral("SELECT ") + millionthsOf(QStringLiteral("?1")));
    // A weight's key: its storage class, then its value's bytes.
    std::unordered_map<std::string, qint64> known;
    std::string key;
    const auto millionthsAt = [&](int column, Statement::ColumnType type) {
        key.assign(1, char(type));
        if (type == Statement::ColumnType::Integer) {
            const qint64 integer = st.integer(column);
            key.append(reinterpret_cast<const char*>(&integer), sizeof integer);
        } else if (type == Statement::ColumnType::Real) {
            const double real = st.real(column);
            key.append(reinterpret_cast<const char*>(&real), sizeof real);
        } else {
            const std::string_view bytes = st.bytes(column);
            key.append(bytes.data(), bytes.size());
        }
        const auto found = known.find(key);
        if (found != known.end())
            return found->second;
        convert.reset();
        convert.bindColumn(1, st, column);
        const qint64 value = convert.step() ? convert.integer(0) : 0;
        known.emplace(key, value);
        return value;
    };
    long double sums[4] = {0, 0, 0, 0};
    HerdWeightTotals totals;
    while (st.step()) {
        const int female = sexClass(st);
        if (female < 0)
            continue;
        for (int kind = 0; kind < 2; ++kind) {
            const Statement::ColumnType type = st.columnType(1 + kind);
            if (type == Statement::ColumnType::Null)
                continue;
            sums[kind * 2 + female] += millionthsAt(1 + kind, type);
            ++totals.count[kind * 2 + female];
        }
    }
    for (int i = 0; i < 4; ++i)
        totals.millionths[i] = double(sums[i]);
    return totals;
}

HerdWeightTotals readTotals(Statement& st)
{
    HerdWeightTotals totals;
    for (int i = 0; i < 4; ++i) {
        totals.millionths[i] = st.real(i * 2);
        totals.count[i] = qint64(st.real(i * 2 + 1));
    }
    return totals;
}

// The trigger's assignments: each sum less the old row's part and plus the new row's.
QString assignments(bool takeOld, bool addNew)
{
    QStringList sets;
    for (int i = 0; i < 4; ++i)
        for (bool count : {false, true}) {
            QString expr = column(i, count);
            if (takeOld)
                expr += QStringLiteral(" - ") + part(QStringLiteral("OLD."), i, count);
            if (addNew)
                expr += QStringLiteral(" + ") + part(QStringLiteral("NEW."), i, count);
            sets << column(i, count) + QStringLiteral(" = ") + expr;
        }
    return sets.join(QStringLiteral(", "));
}

// Counts the herd into a new totals row, remembering the store's versions it was counted at,
// and installs the triggers that keep it.
void install(Database& db)
{
    for (const char* trigger : kTriggers)
        db.execute(QStringLiteral("DROP TRIGGER IF EXISTS temp.\"%1\"").arg(QLatin1String(trigger)));
    db.execute(QStringLiteral("DROP TABLE IF EXISTS temp.") + kTotals);
    QStringList columns;
    for (int i = 0; i < 4; ++i)
        columns << column(i, false) << column(i, true);
    db.execute(QStringLiteral("CREATE TEMP TABLE %1 (%2, \"DataVersion\", \"SchemaVersion\")")
                   .arg(kTotals, columns.join(QStringLiteral(", "))));
    // The versions first: a write of another connection while the herd is counted makes
    // the next call count again rather than keep a sum that missed it.
    db.execute(QStringLiteral("INSERT INTO temp.%1 (\"DataVersion\", \"SchemaVersion\") SELECT d.data_version, "
                              "s.schema_version FROM pragma_data_version d, pragma_schema_version s")
                   .arg(kTotals));
    const HerdWeightTotals counted = countOverTheHerd(db);
    QStringList sums;
    QVariantList values;
    for (int i = 0; i < 4; ++i) {
        sums << column(i, false) + QStringLiteral(" = ?") << column(i, true) + QStringLiteral(" = ?");
        values << counted.millionths[i] << counted.count[i];
    }
    db.execute(QStringLiteral("UPDATE temp.%1 SET %2").arg(kTotals, sums.join(QStringLiteral(", "))), values);
    const QString trigger = QStringLiteral("CREATE TEMP TRIGGER \"%1\" AFTER %2 ON main.\"LivestockData\" "
                                           "BEGIN UPDATE %3 SET %4; END");
    db.execute(trigger.arg(QLatin1String(kTriggers[0]), QStringLiteral("INSERT"), kTotals, assignments(false, true)));
    db.execute(trigger.arg(QLatin1String(kTriggers[1]), QStringLiteral("DELETE"), kTotals, assignments(true, false)));
    db.execute(trigger.arg(QLatin1String(kTriggers[2]),
                           QStringLiteral("UPDATE OF \"Sex\", \"Weaning Weight\", \"Yearling Weight\""), kTotals,
                           assignments(true, true)));
}

} // namespace

void HerdWeightTotals::averages(double avg[4]) const
{
    for (int i = 0; i < 4; ++i)
        avg[i] = count[i] > 0 ? RoundToDecimals(millionths[i] / 1e6 / double(count[i]), 4) : 0.0;
}

HerdWeightTotals CountHerdWeights(Database& db)
{
    return countOverTheHerd(db);
}

HerdWeightTotals KeptHerdWeights(Database& db)
{
    // The row stands for the herd while no other connection wrote to the store and its
    // tables kept their shape (a rebuilt animals table loses the triggers).
    const QString read = QStringLiteral("SELECT k.*, k.\"DataVersion\" = d.data_version AND "
                                        "k.\"SchemaVersion\" = s.schema_version "
                                        "FROM temp.%1 k, pragma_data_version d, pragma_schema_version s")
                             .arg(kTotals);
    const bool installed =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM temp.sqlite_master WHERE name = '_HerdWeightTotals'")).toInt()
        > 0;
    if (installed) {
        Statement st(db, read);
        if (st.step() && st.integer(10) != 0)
            return readTotals(st);
    }
    install(db);
    Statement st(db, read);
    st.step();
    return readTotals(st);
}
