#pragma once
// Internal: turns a filter text ("[Average Daily Gain] > 0 and [Sex] = 'F'") into an SQL
// condition with bound values.

#include "platform/tablestore/TableDef.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace Platform::TableStore {

struct FilterColumn {
    QString sql; // quoted column reference
    FieldType type = FieldType::None;
    int size = 0;
};

struct FilterSql {
    QString condition;
    QVariantList params;
};

// `resolve` maps a field name to its column (false when there is none). Throws
// StoreError (Kind::Usage) naming `table` when the text is malformed.
FilterSql translateFilter(const QString& text, bool caseInsensitive,
                          const std::function<bool(const QString&, FilterColumn&)>& resolve, const QString& table);

} // namespace Platform::TableStore
