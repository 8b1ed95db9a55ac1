#pragma once
// What a report reads: one SELECT, run read-only on a database of the table store with
// other folders attached under aliases for the run ("common", "local"). Whatever the
// report's text says, it cannot change a table: the store refuses any statement that
// would write before it runs.

#include "platform/reports/ReportDefinition.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <vector>

namespace Platform::Reports {

struct ReportSource {
    struct Attached {
        QString alias; // as the report's SQL names it: alias."Table"
        QString folder;
    };
    QString database; // a database name of the session or a folder
    QList<Attached> attached;
};

struct ReportRows {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// The most rows a report reads: far more than a printed report can use, and few enough
// to hold in memory.
inline constexpr int ReportRowLimit = 1000000;

// The longest value a report's query may build or read (in bytes of UTF-8): hundreds of
// printed lines, where a report prints one; and short enough that no one call of the
// engine's text functions on such values runs for long, since nothing can stop it midway.
inline constexpr int ReportValueLimit = 64 * 1024;
// The most memory the rows a report reads may take, beside ReportRowLimit.
inline constexpr qint64 ReportByteLimit = qint64(256) * 1024 * 1024;

// Runs the SELECT on a thread of its own while the progress window shows, with a Cancel
// button that stops it (a query may run for ever); the program's windows paint meanwhile.
// False with the reason: the engine's (refused writes and functions included), more rows
// than ReportRowLimit, a value longer than ReportValueLimit, rows past ReportByteLimit, or
// Cancel pressed (then *cancelled is set, when given). result is empty unless the query
// ran to its end.
bool RunReportQuery(const ReportSource& source, const QString& sql, ReportRows& result, QString& error,
                    bool* cancelled = nullptr);

// The tables a report can be built from: the database's, then "alias.Table" of each
// attached folder. Folders that cannot be read are left out.
QStringList ReportTables(const ReportSource& source);
// The fields of one of those tables, in the table's order; empty when it cannot be read.
QStringList ReportTableFields(const ReportSource& source, const QString& table);

// Orders the rows by the group field, then by the sort fields (numbers as numbers, text
// without case); rows that compare equal keep their order. Unknown fields are ignored.
void SortReportRows(ReportRows& data, const QString& groupField, const QStringList& sortFields);

// The text a value prints as: ISO dates as mm/dd/yyyy, whole numbers without decimals,
// other numbers with two.
QString ReportValueText(const QVariant& value);

} // namespace Platform::Reports
