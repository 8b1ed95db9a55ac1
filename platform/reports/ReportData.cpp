/*
 * Runs a report's query on a bounded background read while a cancellable progress window polls it,
 * and turns each way the read can end into either the result rows or an error message. It also
 * lists the tables and fields a report can use, where an attached folder's tables appear as
 * "alias.table". Finally it sorts the rows by the group field and then the sort fields, and
 * formats values for printing. Databases are found by name or folder through the session. A
 * failure while listing leaves that list short or empty instead of reaching the caller.
 */
#include "platform/reports/ReportData.h"

#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/BoundedRead.h"
#include "platform/tablestore/TableStore.h"

#include <QDate>
#include <QElapsedTimer>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace Platform::Reports {

namespace ts = Platform::TableStore;

namespace {

// An empty name gives null without asking the session, so callers treat "no database named" the
// same as "not found".
ts::Database* databaseOf(const QString& nameOrFolder)
{
    return nameOrFolder.isEmpty() ? nullptr : ts::Session::instance().findDatabase(nameOrFolder);
}

bool isNumber(const QVariant& v)
{
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::Double:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return true;
    default:
        return false;
    }
}

// Null or invalid values sort before every value. Two numbers compare by their double value, and
// anything else compares as case-insensitive text, so 9 sorts before 10 as numbers while the
// strings "9" and "10" sort the other way.
int compareValues(const QVariant& a, const QVariant& b)
{
    const bool aNull = !a.isValid() || a.isNull();
    const bool bNull = !b.isValid() || b.isNull();
    if (aNull || bNull)
        return aNull == bNull ? 0 : (aNull ? -1 : 1);
    if (isNumber(a) && isNumber(b)) {
        const double x = a.toDouble();
        const double y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    return QString::compare(a.toString(), b.toString(), Qt::CaseInsensitive);
}

} // namespace

namespace {

const QString kRunning = QStringLiteral("Running the report's query...");
// How often the progress window takes the user's input and paints while the query runs.
constexpr int kPollMilliseconds = 40;

// The progress window of one run, with its Cancel button.
class QueryProgress {
public:
    QueryProgress() { ShowCancellableProgressBar(kRunning, 0); }
    ~QueryProgress() { CloseProgressBar(); }
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;

    // The text is refreshed only once rows have arrived, and then at most every 100 ms. With 40 ms
    // polls, updates land at about 0, 120 and 240 ms. The cancel check runs on every poll.
    bool keepGoing(qsizetype rowsRead)
    {
        if (rowsRead > 0 && (!m_clock.isValid() || m_clock.elapsed() >= 100)) {
            m_clock.start();
            UpdateProgressBars(
                QStringLiteral("Reading the report's rows: %1").arg(QLocale().toString(qint64(rowsRead))), QString(), 0,
                0, 0);
        }
        return !ProgressCancelled();
    }

private:
    QElapsedTimer m_clock;
};

// A fixed English locale makes the limits in error messages read the same whatever the user's
// locale, for example 1,000,000.
QString englishNumber(qint64 n)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(n);
}

} // namespace

// The result and the cancelled flag are cleared first, so a failing call never leaves an earlier
// run's rows behind. The function returns true only when the read ends Done.
bool RunReportQuery(const ReportSource& source, const QString& sql, ReportRows& result, QString& error, bool* cancelled)
{
    result = {};
    if (cancelled)
        *cancelled = false;
    if (sql.trimmed().isEmpty()) {
        error = QStringLiteral("the report has no query");
        return false;
    }
    ts::Database* db = databaseOf(source.database);
    if (!db) {
        error = QStringLiteral("no database is open");
        return false;
    }
    QList<ts::BoundedRead::Attached> attached;
    for (const ReportSource::Attached& a : source.attached)
        attached.append({a.alias, a.folder});
    // Read on a thread of its own: the windows paint and Cancel is taken meanwhile.
    ts::BoundedRead read(db->folder(), attached, sql, {ReportValueLimit, ReportByteLimit, ReportRowLimit});
    {
        // The progress window lives only inside this block, so its destructor closes the window
        // before the wait below for a cancelled read to stop.
        QueryProgress progress;
        while (!read.wait(kPollMilliseconds)) {
            if (!progress.keepGoing(qsizetype(read.rowsRead()))) {
                read.cancel();
                break;
            }
        }
    }
    // After a Cancel the engine stops at its next step.
    while (!read.wait(kPollMilliseconds)) {
    }
    // Each limit the read hit gets a message naming that limit. Running and Failed fall through to
    // the failure handling below.
    switch (read.end()) {
    case ts::BoundedRead::End::Done:
        result.columns = read.columns();
        result.rows = read.takeRows();
        return true;
    case ts::BoundedRead::End::Cancelled:
        error = QStringLiteral("the query was cancelled");
        if (cancelled)
            *cancelled = true;
        return false;
    case ts::BoundedRead::End::TooManyRows:
        error = QStringLiteral("the query gives more than %1 rows, more than a report can print; "
                               "narrow it with a condition (WHERE)")
                    .arg(englishNumber(ReportRowLimit));
        return false;
    case ts::BoundedRead::End::TooManyBytes:
        error = QStringLiteral("the query gives more than %1 MB of values, more than a report can print; "
                               "narrow it with a condition (WHERE) or fewer fields")
                    .arg(englishNumber(ReportByteLimit / (1024 * 1024)));
        return false;
    case ts::BoundedRead::End::ValueTooLong:
        error = QStringLiteral("the query makes a value longer than %1 characters, more than a report can print; "
                               "shorten it (substr)")
                    .arg(englishNumber(ReportValueLimit));
        return false;
    case ts::BoundedRead::End::FormatTooWide:
        error = QStringLiteral("the query asks printf (or format) for widths and precisions of more than %1 "
                               "characters in one call, more than a report can print; make them smaller")
                    .arg(englishNumber(ReportValueLimit));
        return false;
    case ts::BoundedRead::End::Running:
    case ts::BoundedRead::End::Failed:
        break;
    }
    // A stored failure is rethrown only to reach its message through what(). A Failed end with no
    // stored exception gets the plain message.
    try {
        if (read.failure())
            std::rethrow_exception(read.failure());
        error = QStringLiteral("the query failed");
    } catch (const std::exception& e) {
        Platform::loggedQuietly("RunReportQuery", "the report window tells it with the query");
        error = QString::fromUtf8(e.what());
    } catch (...) {
        Platform::loggedQuietly("RunReportQuery", "the report window tells it with the query");
        error = QStringLiteral("the query failed");
    }
    return false;
}

QStringList ReportTables(const ReportSource& source)
{
    QStringList tables;
    // Each database is read under its own guard, so a folder that fails still leaves the other
    // databases' tables in the list.
    Platform::quietly("ReportData", "the list of tables lacks that database's tables", [&] {
        if (ts::Database* db = databaseOf(source.database))
            tables = db->tables();
    });
    for (const ReportSource::Attached& a : source.attached) {
        Platform::quietly("ReportData", "the list of tables lacks that folder's tables", [&] {
            if (ts::Database* db = databaseOf(a.folder))
                for (const QString& t : db->tables())
                    tables << a.alias + QLatin1Char('.') + t;
        });
    }
    return tables;
}

// For a name "alias.table" with the dot after its first character, the attached folder whose alias
// matches case-insensitively is used, and the last match wins. With no match the database name
// stays empty, so no fields come back. A leading dot keeps the main database and the whole name.
QStringList ReportTableFields(const ReportSource& source, const QString& table)
{
    QString database = source.database;
    QString name = table;
    const int dot = table.indexOf(QLatin1Char('.'));
    if (dot > 0) {
        database.clear();
        for (const ReportSource::Attached& a : source.attached)
            if (a.alias.compare(table.left(dot), Qt::CaseInsensitive) == 0)
                database = a.folder;
        name = table.mid(dot + 1);
    }
    QStringList fields;
    // No table chosen yet: nothing to offer, and no failure to log.
    if (name.isEmpty())
        return fields;
    try {
        if (ts::Database* db = databaseOf(database))
            for (const ts::FieldDef& f : db->tableDef(name).fields)
                fields << f.name;
    } catch (...) {
        Platform::loggedQuietly("ReportTableFields", "the table is offered without its fields");
        fields.clear();
    }
    return fields;
}

// The group field leads, followed by the sort fields in order. Names missing from the columns are
// skipped, and with no known key the rows stay untouched. The stable sort keeps the query's order
// among rows equal on every key. A row shorter than a key's column gives an invalid value there,
// which sorts as null.
void SortReportRows(ReportRows& data, const QString& groupField, const QStringList& sortFields)
{
    std::vector<int> keys;
    QStringList order;
    if (!groupField.isEmpty())
        order << groupField;
    order << sortFields;
    for (const QString& f : order) {
        const int i = int(data.columns.indexOf(f));
        if (i >= 0)
            keys.push_back(i);
    }
    if (keys.empty())
        return;
    std::stable_sort(data.rows.begin(), data.rows.end(), [&keys](const QVariantList& a, const QVariantList& b) {
        for (int k : keys) {
            const int c = compareValues(a.value(k), b.value(k));
            if (c != 0)
                return c < 0;
        }
        return false;
    });
}

// Whole doubles below 1e15 print without decimals (3.0 gives "3"), and other doubles print with
// two (2.456 gives "2.46"). Text written year-month-day that names a real day prints as
// month/day/year. An impossible day, such as month 13, stays as written.
QString ReportValueText(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::Double) {
        const double d = value.toDouble();
        if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 1e15)
            return QString::number(qint64(d));
        return QString::number(d, 'f', 2);
    }
    const QString text = value.toString();
    static const QRegularExpression isoDate(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    if (const QRegularExpressionMatch m = isoDate.match(text); m.hasMatch()) {
        const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
        if (d.isValid())
            return d.toString(QStringLiteral("MM/dd/yyyy"));
    }
    return text;
}

} // namespace Platform::Reports
