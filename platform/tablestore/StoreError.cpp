/*
 * Builds the store's exception messages and the subclasses that carry an index name or field. The
 * full message is composed once, in the constructor, and passed to std::runtime_error. message()
 * then reads it back from what().
 */
#include "platform/tablestore/StoreError.h"

namespace Platform::TableStore {

namespace {
QString compose(const QString& table, const QString& operation, const QString& detail)
{
    // "post a record", "Orders", "too long" compose as: Cannot post a record (table "Orders"): too
    // long.
    QString m =
        operation.isEmpty() ? QStringLiteral("Table store failure") : QStringLiteral("Cannot %1").arg(operation);
    if (!table.isEmpty())
        m += QStringLiteral(" (table \"%1\")").arg(table);
    if (!detail.isEmpty())
        m += QStringLiteral(": ") + detail;
    return m;
}
} // namespace

StoreError::StoreError(Kind kind, const QString& table, const QString& operation, const QString& detail, int engineCode)
    : std::runtime_error(compose(table, operation, detail).toStdString()), kind_(kind), table_(table),
      operation_(operation), detail_(detail), engineCode_(engineCode)
{}

QString StoreError::message() const
{
    // The text round-trips through std::string as UTF-8.
    return QString::fromStdString(what());
}

DuplicateKeyError::DuplicateKeyError(const QString& table, const QString& operation, const QString& indexName,
                                     const QString& detail, int engineCode)
    : StoreError(Kind::DuplicateKey, table, operation, detail, engineCode), indexName_(indexName)
{}

ValidationError::ValidationError(const QString& table, const QString& field, const QString& detail)
    : StoreError(Kind::Validation, table, QStringLiteral("post a record"), detail), field_(field)
{}

void abortSilently()
{
    throw Abort();
}

} // namespace Platform::TableStore
