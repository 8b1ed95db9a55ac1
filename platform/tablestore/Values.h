#pragma once
// Internal: conversions between the values callers give and the stored form of each
// field type (dates as ISO text, logical 1/0, empty text as null).

#include "platform/tablestore/TableDef.h"

#include <QVariant>

namespace Platform::TableStore {

struct SortValue;

// The stored form of `v` for a field; `error` gets a reason when the value does not fit
// (invalid date, not a number) and an invalid QVariant is returned.
QVariant toStored(FieldType type, int size, const QVariant& v, QString* error);
// The typed form of a stored value: QDate, QTime, QDateTime, bool, qint64, double,
// QString or QByteArray; invalid for null.
QVariant toTyped(FieldType type, const QVariant& stored);
// The typed form of a value kept as read (a joined query's kept columns).
QVariant toTyped(FieldType type, const SortValue& kept);
QDate parseDate(const QString& text); // "yyyy-MM-dd", "m/d/yyyy", "m/d/yy"; invalid otherwise
QDateTime parseDateTime(const QString& text);
QTime parseTime(const QString& text);
// Compares two typed values of one field type: <0, 0, >0 (nulls first).
int compareTyped(FieldType type, const QVariant& a, const QVariant& b);

} // namespace Platform::TableStore
