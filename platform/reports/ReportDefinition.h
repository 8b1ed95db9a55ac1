#pragma once
// A report as the report files (".SRW") keep it: a title, one SELECT, the columns with
// their captions, widths and alignment, the sort, an optional group with totals and the
// page set-up. The file is JSON text marked with its format and version, so a later
// program can read an older file and an older program refuses a newer one.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <qnamespace.h>

#include <vector>

namespace Platform::Reports {

inline constexpr const char* ReportFileFormat = "Pastorin report";
inline constexpr int ReportFileVersion = 1;
inline constexpr const char* ReportFileExtension = "SRW";
// The most columns a report file may name: more than fit a landscape page many times
// over, and few enough that a report is laid out at once.
inline constexpr int ReportColumnLimit = 200;

struct ReportColumn {
    QString field;   // the column of the query's result
    QString caption; // empty: the field's name
    int width = 12;  // in average characters
    Qt::Alignment alignment = Qt::AlignLeft;
    bool operator==(const ReportColumn&) const = default;
};

struct ReportDefinition {
    QString title;
    // The table the designer built the query from ("LivestockData", or "common.Databases"
    // for a table of an attached folder); empty for a query written by hand.
    QString sourceTable;
    QString sql;
    // The query text was changed by hand: the designer's choices no longer rewrite it.
    bool sqlEdited = false;
    std::vector<ReportColumn> columns; // empty: every column of the result
    QStringList sortFields;
    QString groupField;      // empty: no grouping
    QStringList totalFields; // summed per group and for the report
    bool landscape = false;  // paper is always Letter
    bool operator==(const ReportDefinition&) const = default;
};

// The text of a report file.
QByteArray WriteReportDefinition(const ReportDefinition& report);
// False with the reason when the text is not a report file this program can read.
bool ReadReportDefinition(const QByteArray& text, ReportDefinition& report, QString& reason);

// Whole-file operations; the save replaces the file only once the new one is complete.
bool LoadReportFile(const QString& fileName, ReportDefinition& report, QString& reason);
bool SaveReportFile(const QString& fileName, const ReportDefinition& report, QString& reason);

// "SELECT t."Tag No", t."Breed" FROM "LivestockData" t" for a table and fields; a
// table "alias.Name" of an attached folder becomes alias."Name". Every name is quoted.
QString BuildReportSql(const QString& table, const QStringList& fields);

// Text, alignment and width of a column as a new report shows a field.
ReportColumn DefaultReportColumn(const QString& field);

// "Left", "Center", "Right" and back (unknown text: left).
QString AlignmentName(Qt::Alignment alignment);
Qt::Alignment AlignmentFromName(const QString& name);

} // namespace Platform::Reports
