/*
 * Turns a ReportDefinition into indented JSON text and back, loads and saves that text as a whole
 * file, and builds the SELECT and the column a new design starts from. WriteReportDefinition
 * stamps the format name and version. ReadReportDefinition checks both before it reads any field,
 * and fills a local copy that it hands to the caller only after every check has passed, so a
 * refused file leaves the caller's report as it was. LoadReportFile and SaveReportFile wrap the
 * two around QFile and QSaveFile, and alignment travels as the names AlignmentName and
 * AlignmentFromName exchange.
 */
#include "platform/reports/ReportDefinition.h"

#include "platform/tablestore/TableDef.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

#include <algorithm>

namespace Platform::Reports {

namespace {

QJsonArray toArray(const QStringList& list)
{
    QJsonArray a;
    for (const QString& s : list)
        a.append(s);
    return a;
}

// Entries that are not strings are dropped, and a value that is not an array gives an empty list,
// so a missing "sort" or "totals" key reads as none.
QStringList toList(const QJsonValue& value)
{
    QStringList list;
    for (const QJsonValue& v : value.toArray())
        if (v.isString())
            list << v.toString();
    return list;
}

} // namespace

// The centre bit is tested before the right bit, so a value carrying both is named "Center"; any
// other alignment, justify included, is named "Left".
QString AlignmentName(Qt::Alignment alignment)
{
    if (alignment & Qt::AlignHCenter)
        return QStringLiteral("Center");
    if (alignment & Qt::AlignRight)
        return QStringLiteral("Right");
    return QStringLiteral("Left");
}

// Case is ignored, so "right" and "RIGHT" both read as right; empty or unknown text, which is what
// a missing "alignment" key gives, reads as left.
Qt::Alignment AlignmentFromName(const QString& name)
{
    if (name.compare(QLatin1String("Center"), Qt::CaseInsensitive) == 0)
        return Qt::AlignHCenter;
    if (name.compare(QLatin1String("Right"), Qt::CaseInsensitive) == 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}

QByteArray WriteReportDefinition(const ReportDefinition& report)
{
    QJsonObject o;
    // The format name and the version are what ReadReportDefinition checks before anything else.
    o[QStringLiteral("format")] = QString::fromLatin1(ReportFileFormat);
    o[QStringLiteral("version")] = ReportFileVersion;
    o[QStringLiteral("title")] = report.title;
    o[QStringLiteral("sourceTable")] = report.sourceTable;
    o[QStringLiteral("sql")] = report.sql;
    o[QStringLiteral("sqlEdited")] = report.sqlEdited;
    QJsonArray columns;
    for (const ReportColumn& c : report.columns) {
        QJsonObject col;
        col[QStringLiteral("field")] = c.field;
        col[QStringLiteral("caption")] = c.caption;
        col[QStringLiteral("width")] = c.width;
        col[QStringLiteral("alignment")] = AlignmentName(c.alignment);
        columns.append(col);
    }
    o[QStringLiteral("columns")] = columns;
    o[QStringLiteral("sort")] = toArray(report.sortFields);
    QJsonObject group;
    group[QStringLiteral("field")] = report.groupField;
    group[QStringLiteral("totals")] = toArray(report.totalFields);
    o[QStringLiteral("group")] = group;
    QJsonObject page;
    // Paper is always written as Letter and is never read back; only the orientation returns on
    // reading.
    page[QStringLiteral("paper")] = QStringLiteral("Letter");
    page[QStringLiteral("orientation")] = report.landscape ? QStringLiteral("Landscape") : QStringLiteral("Portrait");
    o[QStringLiteral("page")] = page;
    return QJsonDocument(o).toJson(QJsonDocument::Indented);
}

bool ReadReportDefinition(const QByteArray& text, ReportDefinition& report, QString& reason)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text, &error);
    // Text that is not JSON, JSON that is not an object, a wrong format name and a version below 1
    // all give this same reason.
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        reason = QStringLiteral("it is not a report file of this program");
        return false;
    }
    const QJsonObject o = doc.object();
    if (o.value(QStringLiteral("format")).toString() != QLatin1String(ReportFileFormat)) {
        reason = QStringLiteral("it is not a report file of this program");
        return false;
    }
    // A missing version, or one that is not a whole number, reads as 0 and is refused as a foreign
    // file.
    const int version = o.value(QStringLiteral("version")).toInt(0);
    if (version < 1) {
        reason = QStringLiteral("it is not a report file of this program");
        return false;
    }
    if (version > ReportFileVersion) {
        reason = QStringLiteral("it was made by a newer version of the program");
        return false;
    }
    // The limit counts the raw array, before entries without a field are skipped, so 201 entries
    // are refused even if some of them would be dropped.
    if (o.value(QStringLiteral("columns")).toArray().size() > ReportColumnLimit) {
        reason = QStringLiteral("it names more than %1 columns").arg(ReportColumnLimit);
        return false;
    }
    ReportDefinition r;
    r.title = o.value(QStringLiteral("title")).toString();
    r.sourceTable = o.value(QStringLiteral("sourceTable")).toString();
    r.sql = o.value(QStringLiteral("sql")).toString();
    r.sqlEdited = o.value(QStringLiteral("sqlEdited")).toBool(false);
    for (const QJsonValue& v : o.value(QStringLiteral("columns")).toArray()) {
        const QJsonObject col = v.toObject();
        ReportColumn c;
        c.field = col.value(QStringLiteral("field")).toString();
        // A column without a field name is skipped, not refused.
        if (c.field.isEmpty())
            continue;
        c.caption = col.value(QStringLiteral("caption")).toString();
        // A missing width reads as 12, the struct's default; out-of-range values are clamped, so 0
        // becomes 1 and 500 becomes 200, the same range as the designer's width spin box.
        c.width = std::clamp(col.value(QStringLiteral("width")).toInt(12), 1, 200);
        c.alignment = AlignmentFromName(col.value(QStringLiteral("alignment")).toString());
        r.columns.push_back(c);
    }
    r.sortFields = toList(o.value(QStringLiteral("sort")));
    const QJsonObject group = o.value(QStringLiteral("group")).toObject();
    r.groupField = group.value(QStringLiteral("field")).toString();
    r.totalFields = toList(group.value(QStringLiteral("totals")));
    // Only "Landscape", in any case, gives landscape; a missing page object or orientation gives
    // portrait.
    r.landscape = o.value(QStringLiteral("page"))
                      .toObject()
                      .value(QStringLiteral("orientation"))
                      .toString()
                      .compare(QLatin1String("Landscape"), Qt::CaseInsensitive)
                  == 0;
    // The only write to the caller's report, reached after every check has passed.
    report = r;
    return true;
}

bool LoadReportFile(const QString& fileName, ReportDefinition& report, QString& reason)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        reason = file.errorString();
        return false;
    }
    // A report file is a few kilobytes; anything far larger is not one.
    if (file.size() > 4 * 1024 * 1024) {
        reason = QStringLiteral("it is not a report file of this program");
        return false;
    }
    return ReadReportDefinition(file.readAll(), report, reason);
}

bool SaveReportFile(const QString& fileName, const ReportDefinition& report, QString& reason)
{
    // QSaveFile writes to a temporary file and replaces the target only in commit(); a failure
    // before that leaves the old file untouched.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
        return false;
    }
    file.write(WriteReportDefinition(report));
    // A failed write is reported here by commit(), which then discards the new text.
    if (!file.commit()) {
        reason = file.errorString();
        return false;
    }
    return true;
}

QString BuildReportSql(const QString& table, const QStringList& fields)
{
    if (table.isEmpty())
        return {};
    QString from;
    // Only the first dot splits: "common.Databases" becomes quoted "common", a dot, and quoted
    // "Databases"; "a.b.c" gives the alias "a" and the table "b.c". A leading dot (dot 0) is not a
    // split, and the whole text is quoted as one name.
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot > 0)
        from = TableStore::quoteIdentifier(table.left(dot)) + QLatin1Char('.')
               + TableStore::quoteIdentifier(table.mid(dot + 1));
    else
        from = TableStore::quoteIdentifier(table);
    QStringList columns;
    // Each field is qualified by the alias t, which the FROM clause gives the table; with no
    // fields the query selects t.*.
    for (const QString& f : fields)
        columns << QStringLiteral("t.") + TableStore::quoteIdentifier(f);
    if (columns.isEmpty())
        columns << QStringLiteral("t.*");
    return QStringLiteral("SELECT ") + columns.join(QStringLiteral(", ")) + QStringLiteral(" FROM ") + from
           + QStringLiteral(" t");
}

ReportColumn DefaultReportColumn(const QString& field)
{
    ReportColumn c;
    c.field = field;
    c.caption = field;
    // The field's length plus 4, kept within 15 to 30: "Breed" (5) gives 9, which becomes 15; a
    // 40-character name gives 30. Caption is the field name, and alignment stays left.
    c.width = std::clamp(int(field.size()) + 4, 15, 30);
    return c;
}

} // namespace Platform::Reports
