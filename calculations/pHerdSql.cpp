#include "calculations/pHerdSql.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/TableDef.h"

using namespace Platform::TableStore;

Database& DatabaseNamed(const QString& nameOrFolder)
{
    Database* db = Session::instance().findDatabase(nameOrFolder);
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, {}, QStringLiteral("open database"),
                         QStringLiteral("no database \"%1\"").arg(nameOrFolder));
    return *db;
}

Database& DatabaseOf(const DataSet& dataSet)
{
    Database* db = dataSet.database();
    if (!db)
        throw StoreError(StoreError::Kind::Usage, {}, QStringLiteral("open database"),
                         QStringLiteral("the dataset \"%1\" has no database").arg(dataSet.name()));
    return *db;
}

QDate StoredDate(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return {};
    if (value.typeId() == QMetaType::QDate)
        return value.toDate();
    if (value.typeId() == QMetaType::QDateTime)
        return value.toDateTime().date();
    const QString text = value.toString();
    return QDate::fromString(text.left(10), Qt::ISODate);
}

std::optional<double> StoredNumber(const QVariant& value)
{
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const double v = value.toDouble(&ok);
    if (!ok)
        return std::nullopt;
    return v;
}

std::optional<int> StoredInteger(const QVariant& value)
{
    const std::optional<double> v = StoredNumber(value);
    if (!v)
        return std::nullopt;
    return static_cast<int>(*v);
}

QVariant NumberOrNull(const std::optional<double>& value)
{
    return value ? QVariant(*value) : QVariant();
}

QString Quoted(const QString& identifier)
{
    return quoteIdentifier(identifier);
}

QString TableSql(const QString& tableFileName)
{
    return sqlTableName(tableFileName);
}
