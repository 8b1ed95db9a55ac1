#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

namespace Platform {

// What a filter dialog collects: one condition per field, all of which a record
// must meet. The values are the user's own text; they never become SQL text:
// buildFilterText turns them into the table store's filter language, whose values
// the store binds.
enum class FilterMatch { Exact, Start, Anywhere };

// How a field's values compare.
enum class FilterFieldKind { Text, Number, WholeNumber, Date, DateTime, Time, Boolean };

struct FieldFilter {
    enum class Kind { Value, Range };
    QString field;
    Kind kind = Kind::Value;
    // Value: the typed text. "%" is the wildcard (any run of characters; "_" any
    // one character); alternatives joined by " or ", conditions on the same field by
    // " and "; "null" / "not null" test for an empty value; a leading =, <>, <, <=,
    // >, >= compares; a value in double quotes is taken as it stands ("%" and "_"
    // in it are plain characters). Dates are month/day/year (two-digit years
    // 1950-2049); numbers group thousands with "," ("1,5" is no number).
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

// A filter text in the table store's filter language ("[Tag No] like '%12%'"), with
// the user's values as quoted literals that the store binds as parameters; field
// names come from the dataset's own field list. An empty text means "no filter".
// error names the first value that could not be read (a date or number that is
// none); text is then empty. The store's case choice is one per dataset: apply the
// filters' caseSensitive with setFilterCaseInsensitive.
struct FilterText {
    QString text;
    QString error;
    bool ok() const { return error.isEmpty(); }
};

FilterText buildFilterText(const QList<FieldFilter>& filters, const QList<FilterFieldInfo>& fields);

// 'O''Brien': a value quoted for the filter language.
QString quoteFilterValue(const QString& value);

// The summary the filter dialog shows: one line per field ("Tag No: 12% (match
// start, case-insensitive)", "Birth Weight: from 60 to 90").
QStringList describeFilters(const QList<FieldFilter>& filters);

} // namespace Platform
