/*
 * Fills the EPD comparison panel. Each column reads one animal's EPD row through a shared query
 * and writes formatted texts under label names built from fixed prefixes. ShowEPDComparison then
 * reads those texts back to compute the differences. The differences therefore come from the
 * shown, rounded texts, not the stored values, so both columns must be filled before it runs.
 * Label lists and field lists are parallel: index i of EPDLabels matches index i of EPDFields, and
 * the same holds for the accuracies.
 */
#include "calculations/pEPDComparison.h"

#include "calculations/pHerdSql.h"

#include "platform/core/Rounding.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Query.h"

#include <cmath>

using namespace Platform::TableStore;

namespace {

// Same order as EPDFields: birth, weaning, milk, maternal weaning, yearling. The accuracy list has
// no maternal weaning entry, matching the four AccuracyFields.
const char* const EPDPrefixes[5] = {"lblBWEPD", "lblWWEPD", "lblMilkEPD", "lblMWWEPD", "lblYWEPD"};
const char* const AccuracyPrefixes[4] = {"lblBWEPD", "lblWWEPD", "lblMilkEPD", "lblYWEPD"};

// The value a text reads as when missing, so a shown -100 is also treated as missing.
constexpr double MissingEPD = -100.0;

void updateColumn(DataSet& comparisons, Query& query, TEPDComparisonPanel& panel, int column)
{
    const QString idField = column == 1 ? QStringLiteral("Animal_ID1") : QStringLiteral("Animal_ID2");
    try {
        // With no animal chosen, "-99" is passed as the ID, and hasRow decides whether anything is
        // shown.
        QString id = QStringLiteral("-99");
        const Field& chosen = comparisons.fieldByName(idField);
        if (!chosen.isNull())
            id = chosen.asString();
        OpenEPDComparisonQuery(query, id);
        query.first();
        // Every label of the column is written, empty when there is no row or the field is null,
        // so the texts of an animal shown earlier are cleared.
        const bool hasRow = query.isActive() && !query.isEmpty();

        const QStringList epdFields = TEPDComparisonPanel::EPDFields();
        const QStringList epdLabels = TEPDComparisonPanel::EPDLabels(column);
        for (int i = 0; i < epdFields.size(); ++i) {
            QString text;
            if (hasRow) {
                const Field& f = query.fieldByName(epdFields[i]);
                if (!f.isNull())
                    text = FormatEPD(f.asFloat());
            }
            panel.Labels[epdLabels[i]] = text;
        }
        const QStringList accFields = TEPDComparisonPanel::AccuracyFields();
        const QStringList accLabels = TEPDComparisonPanel::AccuracyLabels(column);
        for (int i = 0; i < accFields.size(); ++i) {
            QString text;
            if (hasRow) {
                const Field& f = query.fieldByName(accFields[i]);
                if (!f.isNull())
                    text = f.displayText();
            }
            panel.Labels[accLabels[i]] = text;
        }
    } catch (...) {
        // Labels written before the failure keep their new text.
        Platform::reportFailure("updateColumn",
                                QStringLiteral("Error: cannot update the EPD comparison values for the ")
                                    + (column == 1 ? QStringLiteral("first") : QStringLiteral("second"))
                                    + QStringLiteral(" animal.\r\nPlease contact Tolvane Development for support."));
    }
}

// Turns a panel text back into a number; empty or unparsable text gives MissingEPD.
double shownValue(const QString& text)
{
    if (text.isEmpty())
        return MissingEPD;
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? v : MissingEPD;
}

} // namespace

QStringList TEPDComparisonPanel::EPDLabels(int column)
{
    // Column 0 gives the difference labels, such as "lblBWEPDDiff"; column 1 gives
    // "lblBWEPDComp1".
    const QString suffix = column == 0 ? QStringLiteral("Diff") : QStringLiteral("Comp%1").arg(column);
    QStringList names;
    for (const char* p : EPDPrefixes)
        names.append(QString::fromLatin1(p) + suffix);
    return names;
}

QStringList TEPDComparisonPanel::AccuracyLabels(int column)
{
    QStringList names;
    for (const char* p : AccuracyPrefixes)
        names.append(QString::fromLatin1(p) + QStringLiteral("Acc%1").arg(column));
    return names;
}

QStringList TEPDComparisonPanel::EPDFields()
{
    return {QStringLiteral("Birth_Weight_EPD"), QStringLiteral("Weaning_Weight_EPD"), QStringLiteral("Milk_EPD"),
            QStringLiteral("Maternal_Weaning_Wt_EPD"), QStringLiteral("Yearling_Weight_EPD")};
}

QStringList TEPDComparisonPanel::AccuracyFields()
{
    return {QStringLiteral("Birth_Weight_ACC"), QStringLiteral("Weaning_Weight_ACC"), QStringLiteral("Milk_ACC"),
            QStringLiteral("Yearling_Weight_ACC")};
}

QString FormatEPD(double value)
{
    // For example, 1.5 gives "1.50" and one trailing zero is chopped to give "1.5". 2 gives "2.0",
    // since only one zero is removed. A text such as "-0.0", which reads as zero, loses its minus
    // sign.
    const double rounded = RoundToDecimals(value, 2);
    QString text = QString::number(rounded, 'f', 2);
    if (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.startsWith(QLatin1Char('-')) && shownValue(text) == 0.0)
        text.remove(0, 1);
    return text;
}

bool OpenEPDComparisonQuery(Query& Query, const QString& AnimalID)
{
    try {
        // Closed first so the SQL and parameters can be replaced. A database name already set is
        // kept; the herd database is used only when none is set.
        Query.close();
        if (Query.databaseName().isEmpty())
            Query.setDatabaseName(HerdDatabaseName);
        // The NOCASE term lets the animal index find the row; the plain one keeps it exact.
        Query.setSql(QStringLiteral("SELECT Epds.* FROM \"EPDs\" Epds "
                                    "WHERE Epds.\"Animal ID\" = ? COLLATE NOCASE AND Epds.\"Animal ID\" = ?"));
        // Both placeholders take the same ID.
        Query.setParam(1, AnimalID);
        Query.setParam(2, AnimalID);
        Query.open();
        return true;
    } catch (...) {
        Platform::loggedQuietly("OpenEPDComparisonQuery", "the comparison query stays closed");
        return false;
    }
}

void UpdateEPDComparisonFirst(DataSet& Comparisons, Query& Query, TEPDComparisonPanel& Panel)
{
    updateColumn(Comparisons, Query, Panel, 1);
}

void UpdateEPDComparisonSecond(DataSet& Comparisons, Query& Query, TEPDComparisonPanel& Panel)
{
    updateColumn(Comparisons, Query, Panel, 2);
}

void ShowEPDComparison(TEPDComparisonPanel& Panel)
{
    const QStringList first = TEPDComparisonPanel::EPDLabels(1);
    const QStringList second = TEPDComparisonPanel::EPDLabels(2);
    const QStringList diff = TEPDComparisonPanel::EPDLabels(0);
    for (int i = 0; i < diff.size(); ++i) {
        // Differences use the rounded texts: "1.23" and "0.5" give 0.73, shown as "0.73".
        const double a = shownValue(Panel.text(first[i]));
        const double b = shownValue(Panel.text(second[i]));
        if (a == MissingEPD || b == MissingEPD)
            Panel.Labels[diff[i]].clear();
        else
            Panel.Labels[diff[i]] = FormatEPD(a - b);
    }
}
