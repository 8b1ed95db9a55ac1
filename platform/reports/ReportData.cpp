#include "platform/reports/ReportData.h"

#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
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

ts::Database* databaseOf(const QString& nameOrFolder)
{
    return nameOrFolder.isEmpty() ? nullptr : ts::Session::instance().findDatabase(nameOrFolder);
}

// Attaches the source's folders to the database for the life of the object.
class Attachments {
public:
    Attachments(ts::Database& db, const QList<ReportSource::Attached>& attached) : m_db(db)
    {
        for (const ReportSource::Attached& a : attached) {
            // Left over from a run that ended badly.
            Platform::quietly("ReportData", "the attach that follows tells what is wrong", [&] {
                if (m_db.scalar(QStringLiteral("SELECT 1 FROM pragma_database_list WHERE name = ?"), {a.alias})
                        .isValid())
                    m_db.detach(a.alias);
            });
            m_db.attachFolder(a.alias, a.folder);
            m_aliases << a.alias;
        }
    }
    ~Attachments()
    {
        for (const QString& alias : m_aliases) {
            Platform::quietly("ReportData", "the report is read; the attachment ends with the connection",
                              [&] { m_db.detach(alias); });
        }
    }

private:
    ts::Database& m_db;
    QStringList m_aliases;
};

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

// The progress window of one run; the user's Cancel is looked at every few tenths of a
// second, however often the engine asks.
class QueryProgress {
public:
    QueryProgress() { ShowCancellableProgressBar(kRunning, 0); }
    ~QueryProgress() { CloseProgressBar(); }
    QueryProgress(const QueryProgress&) = delete;
    QueryProgress& operator=(const QueryProgress&) = delete;

    bool keepGoing(qsizetype rowsRead)
    {
        if (m_clock.isValid() && m_clock.elapsed() < 100)
            return true;
        m_clock.start();
        if (rowsRead > 0)
            UpdateProgressBars(
                QStringLiteral("Reading the report's rows: %1").arg(QLocale().toString(qint64(rowsRead))), QString(), 0,
                0, 0);
        return !ProgressCancelled();
    }

private:
    QElapsedTimer m_clock;
};

} // namespace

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
    // Filled apart and handed over whole: the window lets paint events through meanwhile.
    ReportRows read;
    try {
        Attachments attached(*db, source.attached);
        QueryProgress progress;
        ts::InterruptWatch watch(*db, [&] { return progress.keepGoing(qsizetype(read.rows.size())); });
        ts::Statement st = ts::Statement::readOnly(*db, sql);
        for (int i = 0; i < st.columnCount(); ++i)
            read.columns << st.columnName(i);
        while (st.step()) {
            if (read.rows.size() >= size_t(ReportRowLimit)) {
                error = QStringLiteral("the query gives more than %1 rows, more than a report can print; "
                                       "narrow it with a condition (WHERE)")
                            .arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(ReportRowLimit));
                return false;
            }
            QVariantList row;
            row.reserve(read.columns.size());
            for (int i = 0; i < read.columns.size(); ++i)
                row << st.value(i);
            read.rows.push_back(std::move(row));
        }
    } catch (const ts::StoreError& e) {
        if (e.kind() == ts::StoreError::Kind::Interrupted) {
            error = QStringLiteral("the query was cancelled");
            if (cancelled)
                *cancelled = true;
        } else {
            Platform::loggedQuietly("RunReportQuery", "the report window tells it with the query");
            error = e.message();
        }
        return false;
    } catch (const std::exception& e) {
        Platform::loggedQuietly("RunReportQuery", "the report window tells it with the query");
        error = QString::fromUtf8(e.what());
        return false;
    }
    result = std::move(read);
    return true;
}

QStringList ReportTables(const ReportSource& source)
{
    QStringList tables;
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
