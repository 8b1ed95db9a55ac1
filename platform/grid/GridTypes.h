#pragma once

#include <QString>
#include <QVariant>

#include <vector>

namespace Platform {

// Kinds of dataset fields as far as a grid cares: how to sort, total and show them.
enum class FieldKind { Text, Memo, Integer, Float, Currency, Date, Time, DateTime, Boolean, AutoInc, Other };

bool isNumericKind(FieldKind kind); // can be summed and averaged
bool isOrderedKind(FieldKind kind); // numbers, dates and times: min and max make sense
bool isTemporalKind(FieldKind kind);

enum class SortOrder { None, Ascending, Descending };

enum class SummaryType { None, Sum, Min, Max, Count, Average };

QString summaryTypeName(SummaryType type); // "sum", "min" ... as layout files keep them
SummaryType summaryTypeFromName(const QString& name);

// One total of a summary group: which field it totals, how, with which format and
// under which column (by the column's name) it shows in the group footers.
struct GridSummaryItem {
    QString fieldName;
    SummaryType type = SummaryType::None;
    QString format;
    QString columnName;
    bool operator==(const GridSummaryItem&) const = default;
};

struct GridSummaryGroup {
    QString name;
    bool isDefault = false;
    std::vector<GridSummaryItem> items;
    bool operator==(const GridSummaryGroup&) const = default;
};

// A condition of the grid's own filter; conditions are joined with AND. Contains is the
// filter row's: the text the grid shows for the field holds the value anywhere, without case.
struct GridFilterCondition {
    enum class Op { Equal, NotEqual, Less, LessOrEqual, Greater, GreaterOrEqual, Like, IsNull, NotNull, Contains };
    QString fieldName;
    Op op = Op::Equal;
    QVariant value;
    bool operator==(const GridFilterCondition&) const = default;
};

QString filterOpName(GridFilterCondition::Op op);
bool filterOpFromName(const QString& name, GridFilterCondition::Op& op);

// One field's values of all rows, in the row source's order, in a form that sorts,
// groups and totals without going back to the dataset per cell.
struct FieldSnapshot {
    FieldKind kind = FieldKind::Text;
    std::vector<double> numbers;      // numeric, temporal and Boolean kinds
    std::vector<QString> texts;       // text kinds
    std::vector<unsigned char> nulls; // 1 where the value is null
    int size() const { return int(nulls.size()); }
    bool isNull(int row) const { return nulls[size_t(row)] != 0; }
};

// How a value of a kind goes into a snapshot and back.
double numberOf(const QVariant& value, FieldKind kind, bool* ok = nullptr);
QVariant valueOfNumber(double number, FieldKind kind);

} // namespace Platform
