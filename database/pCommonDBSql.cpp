// The small SQL helpers. Table and field names come from the program and are quoted
// as identifiers; every value, condition values included, is bound.
#include "database/pCommonDB.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"

using namespace Platform::TableStore;

namespace {

// An empty condition adds no WHERE, so the statement covers every row of the table.
QString whereLine(const SqlCondition& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.text;
}

} // namespace

// SQL MAX gives null for a table without rows. Any failure, including an unknown database, is
// logged and also gives null.
QVariant GetMaxValue(const QString& database, const QString& table, const QString& field)
{
    try {
        Database& db = RequireDatabase(database, table);
        return db.scalar(QStringLiteral("SELECT MAX(tbl.%1) AS MaxValue FROM %2 AS tbl")
                             .arg(quoteIdentifier(field), sqlTableName(table)));
    } catch (...) {
        Platform::loggedQuietly("GetMaxValue", "the largest value is taken as none");
        return {};
    }
}

// There is no catch here, so a failure of RequireDatabase or of the statement reaches the caller.
// Only the first row is read, and column 1 holds resultField.
QVariant LookupFieldValue(const QString& database, const QString& table, const QString& keyField,
                          const QString& resultField, const SqlCondition& condition)
{
    Platform::WaitCursor wait;
    Database& db = RequireDatabase(database, table);
    Statement st(db, QStringLiteral("SELECT tbl.%1, tbl.%2 FROM %3 AS tbl")
                             .arg(quoteIdentifier(keyField), quoteIdentifier(resultField), sqlTableName(table))
                         + whereLine(condition));
    st.bindAll(condition.values);
    if (!st.step() || st.isNull(1))
        return {};
    const QVariant value = st.value(1);
    // An empty text counts as no value, the same as null.
    if (value.typeId() == QMetaType::QString && value.toString().isEmpty())
        return {};
    return value;
}

bool UpdateFieldBySQL(const QString& database, const QString& table, const QString& field, const QVariant& value,
                      const SqlCondition& condition, bool quoteValue)
{
    try {
        Database& db = RequireDatabase(database, table);
        QVariantList params;
        // With quoteValue, a value that is not null is bound as its text, so 42 becomes "42". Null
        // stays null. The value comes first because its placeholder in SET comes before those of
        // the condition.
        params << (quoteValue && !value.isNull() ? QVariant(value.toString()) : value);
        params << condition.values;
        db.execute(QStringLiteral("UPDATE %1 AS tbl SET %2 = ?").arg(sqlTableName(table), quoteIdentifier(field))
                       + whereLine(condition),
                   params);
        return true;
    } catch (...) {
        Platform::loggedQuietly("UpdateFieldBySQL", "the caller gets the rows as not updated");
        return false;
    }
}

bool DeleteRecords(const QString& database, const QString& table, const SqlCondition& condition)
{
    try {
        Database& db = RequireDatabase(database, table);
        // With an empty condition, every row of the table is deleted.
        db.execute(QStringLiteral("DELETE FROM %1 AS tbl").arg(sqlTableName(table)) + whereLine(condition),
                   condition.values);
        return true;
    } catch (...) {
        Platform::loggedQuietly("DeleteRecords", "the caller gets the rows as not deleted");
        return false;
    }
}
