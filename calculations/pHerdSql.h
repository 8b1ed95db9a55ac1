#pragma once

// Small helpers the herd calculations share to read and write the herd tables with
// bound statements: the database behind a name or dataset, and the stored forms of
// dates and numbers.

#include "database/DatabaseNames.h"

#include <QDate>
#include <QString>
#include <QVariant>

#include <optional>

namespace Platform::TableStore {
class Database;
class DataSet;
} // namespace Platform::TableStore

// The database registered under a name (or a folder path); throws StoreError when unknown.
Platform::TableStore::Database& DatabaseNamed(const QString& nameOrFolder);
// The database a dataset works on; throws StoreError when it has none.
Platform::TableStore::Database& DatabaseOf(const Platform::TableStore::DataSet& dataSet);

// Stored dates are ISO text; anything else reads as no date.
QDate StoredDate(const QVariant& value);
QDate StoredDate(QStringView text);
// Null (or text that is no number) reads as empty.
std::optional<double> StoredNumber(const QVariant& value);
std::optional<int> StoredInteger(const QVariant& value);
// Binds as NULL when empty.
QVariant NumberOrNull(const std::optional<double>& value);

// "Name" -> "\"Name\"" for SQL texts built from our own constant names.
QString Quoted(const QString& identifier);
// "RateOfGain.DB" -> "\"RateOfGain\"".
QString TableSql(const QString& tableFileName);
