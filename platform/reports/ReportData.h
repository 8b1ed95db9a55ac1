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
        QString alias;  // as the report's SQL names it: alias."Table"
        QString folder;
    };
    QString database; // a database name of the session or a folder
    QList<Attached> attached;
};

struct ReportRows {
    QStringList columns;
    std::vector<QVariantList> rows;
};

// Runs the SELECT; false with the engine's reason (refused writes included).
bool RunReportQuery(const ReportSource& source, const QString& sql, ReportRows& result, QString& error);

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
