#include "calculations/pHerdWeightTotals.h"

#include "database/pCommon.h"

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"

#include <QString>
#include <QStringList>

using Platform::TableStore::Database;
using Platform::TableStore::Statement;

namespace {

// Temporary objects of the connection only; the leading underscore keeps them clear of the
// herd's own table names, which unqualified names would otherwise find second.
const QString kTotals = QStringLiteral("\"_HerdWeightTotals\"");
const char* const kTriggers[] = {"_HerdWeightTotalsInsert", "_HerdWeightTotalsDelete", "_HerdWeightTotalsUpdate"};

// The weight of one row in millionths; row is "" for a scan, "NEW." or "OLD." in a trigger.
QString millionths(const QString& row, int kind)
{
    return QStringLiteral("CAST(round(%1%2 * 1000000) AS INTEGER)")
        .arg(row, kind == 0 ? QStringLiteral("\"Weaning Weight\"") : QStringLiteral("\"Yearling Weight\""));
}

// One animal row's part of sum i (kind * 2 + female): its weight in millionths, or 1 for the
// count, when it has the weight and its sex is of the class.
QString part(const QString& row, int i, bool count)
{
    const QString weight =
        row + (i / 2 == 0 ? QStringLiteral("\"Weaning Weight\"") : QStringLiteral("\"Yearling Weight\""));
    // Bulls belong with the males they are compared against; the letters as stored.
    const QString sexClass =
        row + (i % 2 == 1 ? QStringLiteral("\"Sex\" = 'F'") : QStringLiteral("\"Sex\" IN ('M', 'S', 'B')"));
    const QString value = count ? QStringLiteral("1") : millionths(row, i / 2);
    return QStringLiteral("(CASE WHEN %1 AND %2 IS NOT NULL THEN %3 ELSE 0 END)").arg(sexClass, weight, value);
}

QString column(int i, bool count)
{
    return QStringLiteral("%1%2").arg(count ? QLatin1Char('n') : QLatin1Char('t')).arg(i);
}

// The sums over the herd, one row per sex letter of a class, found through the sex index
// ("SI_SexWeights" holds the weights too) and grouped in its order; the NOCASE terms only let
// that index seek and group, the exact one keeps the letters as stored.
HerdWeightTotals countOverTheHerd(Database& db)
{
    Statement st(
        db, QStringLiteral("SELECT \"Sex\", TOTAL(%1), COUNT(%1), TOTAL(%2), COUNT(%2) FROM \"LivestockData\" "
                           "WHERE \"Sex\" COLLATE NOCASE IN ('M', 'S', 'B', 'F') AND \"Sex\" IN ('M', 'S', 'B', 'F') "
                           "GROUP BY \"Sex\" COLLATE NOCASE")
                .arg(millionths(QString(), 0), millionths(QString(), 1)));
    HerdWeightTotals totals;
    while (st.step()) {
        const int female = st.text(0) == QLatin1String("F") ? 1 : 0;
        for (int kind = 0; kind < 2; ++kind) {
            totals.millionths[kind * 2 + female] += st.real(1 + kind * 2);
            totals.count[kind * 2 + female] += st.integer(2 + kind * 2);
        }
    }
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
