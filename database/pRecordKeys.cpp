#include "database/pRecordKeys.h"

#include "database/pCommonDB.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/Table.h"

#include <QDir>

#include <algorithm>
#include <limits>
#include <optional>

using namespace Platform::TableStore;

namespace {

const QString DatabasesTable = QStringLiteral("Databases.db");
const QString ContactLine = QStringLiteral("Please contact Tolvane Development for support.");

// A whole number of digits only (no sign, no blanks) that fits 64 bits.
std::optional<qint64> counterValue(const QString& text)
{
    if (text.isEmpty())
        return std::nullopt;
    for (QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return std::nullopt;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    if (!ok)
        return std::nullopt;
    return n;
}

QString counterText(qint64 n)
{
    return QString::number(n).rightJustified(RecordCounterLength, QLatin1Char('0'));
}

// The counter part of what the ID table holds: an old full key counts by its last 11.
QString counterPart(const QString& stored)
{
    const QString text = stored.trimmed();
    return text.size() == RecordKeyLength ? text.mid(DatabasePrefixLength) : text;
}

} // namespace

QString RecordCounterText(qint64 counter)
{
    return counterText(counter);
}

std::optional<qint64> TakeIDs(Database& herd, const QString& prefix, qint64 count, const QString& keyTable,
                              const QString& keyField)
{
    try {
        const QString idTable = herd.storedTableName(QStringLiteral("IDTable.db"));
        const QString table = herd.storedTableName(keyTable);
        if (idTable.isEmpty() || table.isEmpty() || prefix.size() != DatabasePrefixLength || count < 0)
            return std::nullopt;
        const QVariant stored = herd.scalar(QStringLiteral("SELECT \"ID\" FROM \"%1\" LIMIT 1").arg(idTable));
        const QString storedCounter = counterPart(stored.toString());
        qint64 last = 0;
        if (!storedCounter.isEmpty()) {
            const auto n = counterValue(storedCounter);
            if (!n)
                return std::nullopt;
            last = *n;
        }
        // The keys of this prefix sort as their counters: the largest through the key's index.
        const QString field = QString(keyField).replace(QLatin1Char('"'), QStringLiteral("\"\""));
        const QString largest =
            herd.scalar(QStringLiteral("SELECT MAX(\"%1\") FROM \"%2\" WHERE \"%1\" >= ? AND \"%1\" <= ?")
                            .arg(field, table),
                        {prefix + counterText(0), prefix + QString(RecordCounterLength, QLatin1Char('9'))})
                .toString();
        if (const auto inUse = counterValue(largest.mid(DatabasePrefixLength)); inUse && *inUse > last)
            last = *inUse;
        if (last > std::numeric_limits<qint64>::max() - count)
            return std::nullopt;
        const QString next = counterText(last + count);
        if (herd.rowCount(idTable) > 0)
            herd.execute(QStringLiteral("UPDATE \"%1\" SET \"ID\" = ?").arg(idTable), {next});
        else
            herd.execute(QStringLiteral("INSERT INTO \"%1\" (\"ID\") VALUES (?)").arg(idTable), {next});
        return last + 1;
    } catch (...) {
        Platform::loggedQuietly("TakeIDs", "the caller gets no keys");
        return std::nullopt;
    }
}

bool IsRecordKey(const QString& text)
{
    return text.size() == RecordKeyLength && counterValue(text).has_value();
}

QString RecordKeyField(const TableDef& def)
{
    if (const IndexDef* primary = def.primaryIndex(); primary && primary->fields.size() == 1) {
        const int i = def.fieldIndex(primary->fields.first());
        if (i >= 0 && def.fields[i].type == FieldType::Alpha)
            return def.fields[i].name;
    }
    for (const FieldDef& f : def.fields)
        if (f.type == FieldType::Alpha && f.name.trimmed().endsWith(QLatin1String("ID"), Qt::CaseInsensitive))
            return f.name;
    return {};
}

QString NewDatabasePrefix(const QString& commonDatabase)
{
    try {
        Database& db = RequireDatabase(commonDatabase, DatabasesTable);
        // Numerically, so that 10000 follows 9999; prefixes that are not numbers never
        // come from here and are passed over.
        const QVariant largest = db.scalar(
            QStringLiteral("SELECT MAX(CAST(tbl.\"DatabasePrefix\" AS INTEGER)) FROM %1 AS tbl "
                           "WHERE tbl.\"DatabasePrefix\" <> '' AND tbl.\"DatabasePrefix\" NOT GLOB '*[^0-9]*'")
                .arg(sqlTableName(DatabasesTable)));
        const qint64 next = (largest.isNull() ? 0 : largest.toLongLong()) + 1;
        return QString::number(next).rightJustified(DatabasePrefixLength, QLatin1Char('0'));
    } catch (...) {
        Platform::loggedQuietly("NewDatabasePrefix",
                                "no new database prefix from the common database; the caller gets none");
        return {};
    }
}

QString GetDatabasePrefix(const QString& commonDatabase, const QString& description)
{
    const QVariant prefix = LookupFieldValue(commonDatabase, DatabasesTable, QStringLiteral("Description"),
                                             QStringLiteral("DatabasePrefix"),
                                             SqlCondition::equals(QStringLiteral("Description"), description));
    return prefix.isNull() ? QString() : prefix.toString();
}

QString NextID(DataSet* idTable, const QString& fieldName)
{
    Platform::Outcome failed;
    const QString next = NextID(idTable, fieldName, failed);
    Platform::loggedQuietly("NextID", "the caller gets the counter as \"0\"", failed);
    return next;
}

QString NextID(DataSet* idTable, const QString& fieldName, Platform::Outcome& failed)
{
    failed = {};
    if (!idTable)
        return QStringLiteral("0");
    Platform::WaitCursor wait;
    try {
        idTable->close();
        idTable->open();
        idTable->first();
        QString next;
        const QString current =
            idTable->isEmpty() ? QString() : counterPart(idTable->fieldByName(fieldName).asString());
        if (current.isEmpty()) {
            next = counterText(1);
        } else {
            const auto n = counterValue(current);
            if (!n || *n == std::numeric_limits<qint64>::max()) {
                idTable->close();
                return QStringLiteral("0");
            }
            next = counterText(*n + 1);
        }
        idTable->edit();
        idTable->fieldByName(fieldName).setValue(next);
        idTable->post();
        idTable->close();
        return next;
    } catch (...) {
        failed = Platform::Outcome::caught();
        Platform::quietly("pRecordKeys", "tidying after a failure the caller reports", [&] {
            if (idTable->isEditing())
                idTable->cancel();
            idTable->close();
        });
        return QStringLiteral("0");
    }
}

namespace {

// Whether an index orders the table by the key's bytes (its first field, ascending, compared
// as stored), so that the key's ranges are found without reading every row.
bool keyIndexed(const TableDef& def, const QString& keyField)
{
    for (const IndexDef& ix : def.indexes)
        if (!ix.fields.isEmpty() && ix.fields.first().compare(keyField, Qt::CaseInsensitive) == 0
            && (ix.primary || !ix.caseInsensitive) && !ix.descending)
            return true;
    return false;
}

// The smallest prefix of four digits after the prefix of `key`, which is not one (a key
// within the range of 15-digit keys starts with a digit); empty when there is none.
QString nextDigitPrefix(const QString& key)
{
    int i = 0;
    while (i < DatabasePrefixLength && i < key.size() && key[i] >= QLatin1Char('0') && key[i] <= QLatin1Char('9'))
        ++i;
    QString prefix = key.left(i);
    // A character below '0' (or the key's end): the same digits followed by zeros.
    if (i < key.size() && key[i] > QLatin1Char('9')) {
        // Above '9': the digits so far raised by one.
        int j = i - 1;
        while (j >= 0 && prefix[j] == QLatin1Char('9'))
            prefix[j--] = QLatin1Char('0');
        if (j < 0)
            return {};
        prefix[j] = QChar(prefix[j].unicode() + 1);
    }
    return prefix.leftJustified(DatabasePrefixLength, QLatin1Char('0'));
}

// The largest counter among the record keys of one table; 0 when it holds none.
qint64 largestCounter(Database& db, const QString& table)
{
    const TableDef def = db.tableDef(table);
    const QString keyField = RecordKeyField(def);
    if (keyField.isEmpty())
        return 0; // keyed by numbers: no record keys here
    const QString key = QStringLiteral("tbl.") + quoteIdentifier(keyField);
    const QString from = sqlTableName(table) + QStringLiteral(" AS tbl");
    // Only well-formed keys: "-1", blanks and stray text are no counters (a key of digits
    // only is trimmed to nothing; cheaper than a pattern on every key). Keys of every
    // prefix count alike, so rows copied in from another database raise the counter too.
    const QString wellFormed = QStringLiteral("LENGTH(%1) = 15 AND trim(%1, '0123456789') = ''").arg(key);
    // Keys kept as bytes sort after every text, outside the ranges read below, yet the engine
    // reads their digits as a counter: a table that holds any is read whole.
    if (!keyIndexed(def, keyField)
        || db.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 >= x'' LIMIT 1").arg(from, key)).isValid()) {
        const QVariant largest = db.scalar(
            QStringLiteral("SELECT MAX(CAST(SUBSTR(%1, 5) AS INTEGER)) FROM %2 WHERE %3").arg(key, from, wellFormed));
        return largest.isNull() ? 0 : largest.toLongLong();
    }
    // Through the key's index: the keys of one prefix sort as their counters, so each prefix
    // in use gives its largest well-formed key at the end of its range; the prefixes in use
    // are found by seeking past each.
    const QString lowest = QString(RecordKeyLength, QLatin1Char('0'));
    const QString highest = QString(RecordKeyLength, QLatin1Char('9'));
    const QString zeros = QString(RecordCounterLength, QLatin1Char('0'));
    const QString nines = QString(RecordCounterLength, QLatin1Char('9'));
    Statement next(db,
                   QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 AND %1 <= ?2 ORDER BY %1 LIMIT 1").arg(key, from));
    Statement last(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 >= ?1 AND %1 <= ?2 AND %3 ORDER BY %1 DESC LIMIT 1")
                           .arg(key, from, wellFormed));
    qint64 largest = 0;
    QString start = lowest;
    while (!start.isEmpty()) {
        next.reset();
        next.bind(1, start).bind(2, highest);
        if (!next.step())
            break;
        const QString found = next.text(0);
        const QString prefix = found.left(DatabasePrefixLength);
        if (IsRecordKey(prefix + zeros)) {
            last.reset();
            last.bind(1, prefix + zeros).bind(2, prefix + nines);
            if (last.step())
                largest = std::max(largest, last.text(0).mid(DatabasePrefixLength).toLongLong());
            start =
                prefix == QString(DatabasePrefixLength, QLatin1Char('9'))
                    ? QString()
                    : QString::number(prefix.toLongLong() + 1).rightJustified(DatabasePrefixLength, QLatin1Char('0'));
        } else {
            start = nextDigitPrefix(found);
        }
        if (!start.isEmpty())
            start += zeros;
    }
    return largest;
}

// Closes the progress window however the repair ends.
struct ProgressCloser {
    ~ProgressCloser() { CloseProgressBar(); }
};

} // namespace

bool UpdateMaxID(const QString& databaseFolder, const QString& idDatabase, const QString& idTableName,
                 const QString& idFieldName)
{
    QStringList tables;
    if (!ListTables(databaseFolder, tables)) {
        ShowError(QStringLiteral("Error: cannot get a list of tables in the folder: ") + databaseFolder
                      + QStringLiteral("\r\n") + ContactLine,
                  QStringLiteral("UpdateMaxID"));
        return false;
    }
    if (tables.isEmpty()) {
        ShowError(QStringLiteral("Error: tables are missing from the folder: ") + databaseFolder
                      + QStringLiteral("\r\n") + ContactLine,
                  QStringLiteral("UpdateMaxID"));
        return false;
    }

    ProgressCloser closer;
    try {
        Database& db = RequireDatabase(databaseFolder);
        ShowProgressBar(QStringLiteral("Updating internal ID numbers..."), int(tables.size()));
        const QString idBase = baseTableName(idTableName);
        qint64 largest = 0;
        for (const QString& table : tables) {
            if (baseTableName(table).compare(idBase, Qt::CaseInsensitive) != 0)
                largest = std::max(largest, largestCounter(db, table));
            StepProgressBar();
        }

        Table ids(idDatabase.isEmpty() ? databaseFolder : idDatabase, idTableName);
        ids.open();
        ids.first();
        const QString stored = ids.isEmpty() ? QString() : counterPart(ids.fieldByName(idFieldName).asString());
        // A counter that is not a number is damaged: the keys in use decide.
        const std::optional<qint64> current = stored.isEmpty() ? std::optional<qint64>(0) : counterValue(stored);
        const QString counter = (!current || *current < largest) ? counterText(largest) : stored;
        ids.edit();
        ids.fieldByName(idFieldName).setValue(counter);
        ids.post();
        ids.close();
        return true;
    } catch (...) {
        Platform::reportFailure("UpdateMaxID", QStringLiteral("Error: cannot update the Max ID for the database: ")
                                                   + databaseFolder + QStringLiteral(".\r\n") + ContactLine);
        return false;
    }
}

void ReportRefusedKeyPost(DataSet& ds, const QString& keyField, const QString& herdFolder, DataSet* idTable,
                          const QString& source)
{
    if (keyField.isEmpty()) {
        ShowError(QStringLiteral("Error: cannot save the current record of the following dataset: ") + ds.name(),
                  source);
        return;
    }
    bool repaired = false;
    Platform::Outcome cause;
    try {
        if (idTable && UpdateMaxID(herdFolder, QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID"))) {
            const QString counter = NextID(idTable, QStringLiteral("ID"), cause);
            if (!counter.isEmpty() && counter != QLatin1String("0")) {
                Field& key = ds.fieldByName(keyField);
                key.setValue(key.asString().left(DatabasePrefixLength) + counter);
                repaired = true;
            }
        }
    } catch (...) {
        cause = Platform::Outcome::caught();
        repaired = false;
    }
    if (repaired)
        ShowError(QStringLiteral("An error occurred when trying to save the current record.\r\n"
                                 "This error was corrected so please try again."),
                  source);
    else
        ShowError(QStringLiteral("Error: cannot insert a new record into the following dataset: ") + ds.name(), source,
                  cause.evenIfTold());
}
