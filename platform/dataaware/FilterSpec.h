#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Platform {

// What a filter dialog collects: one condition per field, all of which a record
// must meet. The values are the user's own text; they never become SQL text:
// buildFilterCondition turns them into a condition with "?" placeholders and the
// bound values beside it.
enum class FilterMatch { Exact, Start, Anywhere };

// How a field's values compare.
enum class FilterFieldKind { Text, Number, Date, DateTime, Time, Boolean };

struct FieldFilter {
    enum class Kind { Value, Range };
    QString field;
    Kind kind = Kind::Value;
    // Value: the typed text. "%" is the wildcard (any run of characters; every
    // other character stands for itself); alternatives joined by " or ", conditions on the same field by
    // " and "; "null" / "not null" test for an empty value; a leading =, <>, <, <=,
    // >, >= compares; a value in double quotes is taken as it stands. Dates are
    // month/day/year (two-digit years 1950-2049).
    QString value;
    // Range: either bound may be empty (open on that side); both are inclusive.
    QString rangeFrom;
    QString rangeTo;
    FilterMatch match = FilterMatch::Anywhere;
    bool caseSensitive = false;
    // Keep the records that do NOT meet this condition (records whose value is empty included).
    bool nonMatching = false;

    bool isEmpty() const;
};

struct FilterFieldInfo {
    QString name;
    FilterFieldKind kind = FilterFieldKind::Text;
};

// A condition ready for the table store: SQL with "?" placeholders, field names as
// double-quoted identifiers taken from the dataset's own field list, and the values
// to bind in order. An empty sql means "no filter". error names the first value that
// could not be read (a date or number that is none); sql is then empty.
struct FilterCondition {
    QString sql;
    QVariantList values;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

FilterCondition buildFilterCondition(const QList<FieldFilter>& filters, const QList<FilterFieldInfo>& fields);

// The summary the filter dialog shows: one line per field ("Tag No: 12% (match
// start, case-insensitive)", "Birth Weight: from 60 to 90").
QStringList describeFilters(const QList<FieldFilter>& filters);

// Double-quotes an identifier, doubling embedded quotes.
QString quoteFilterIdentifier(const QString& name);

} // namespace Platform
