/*
 * Classifies field kinds for sorting and totals, and maps summary types and filter operators to
 * and from the lowercase names layout files keep. numberOf turns a value of a kind into the double
 * a FieldSnapshot stores, and valueOfNumber turns that double back into a typed value.
 */
#include "platform/grid/GridTypes.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <cmath>

namespace Platform {

bool isNumericKind(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::AutoInc:
        return true;
    default:
        return false;
    }
}

bool isTemporalKind(FieldKind kind)
{
    return kind == FieldKind::Date || kind == FieldKind::Time || kind == FieldKind::DateTime;
}

bool isOrderedKind(FieldKind kind)
{
    return isNumericKind(kind) || isTemporalKind(kind);
}

QString summaryTypeName(SummaryType type)
{
    switch (type) {
    case SummaryType::Sum:
        return QStringLiteral("sum");
    case SummaryType::Min:
        return QStringLiteral("min");
    case SummaryType::Max:
        return QStringLiteral("max");
    case SummaryType::Count:
        return QStringLiteral("count");
    case SummaryType::Average:
        return QStringLiteral("average");
    case SummaryType::None:
        break;
    }
    // None, and any value outside the listed enumerators, gives "none".
    return QStringLiteral("none");
}

SummaryType summaryTypeFromName(const QString& name)
{
    // Trimmed and case-insensitive, so " SUM " gives Sum; unknown names give None, as "none" does.
    const QString n = name.trimmed().toLower();
    if (n == u"sum")
        return SummaryType::Sum;
    if (n == u"min")
        return SummaryType::Min;
    if (n == u"max")
        return SummaryType::Max;
    if (n == u"count")
        return SummaryType::Count;
    if (n == u"average")
        return SummaryType::Average;
    return SummaryType::None;
}

namespace {
// Indexed by the Op enumerators both ways, so the order of names must follow the order of Op.
const char* const opNames[] = {"=", "<>", "<", "<=", ">", ">=", "like", "isnull", "notnull", "contains"};
}

QString filterOpName(GridFilterCondition::Op op)
{
    return QString::fromLatin1(opNames[int(op)]);
}

bool filterOpFromName(const QString& name, GridFilterCondition::Op& op)
{
    for (int i = 0; i < int(std::size(opNames)); ++i) {
        // The name is trimmed and matched without case; on no match op is left as it was and false
        // is returned.
        if (name.trimmed().compare(QLatin1String(opNames[i]), Qt::CaseInsensitive) == 0) {
            op = GridFilterCondition::Op(i);
            return true;
        }
    }
    return false;
}

double numberOf(const QVariant& value, FieldKind kind, bool* ok)
{
    bool good = false;
    double result = 0;
    // Dates become Julian day numbers, times milliseconds since midnight and date-times
    // milliseconds since the epoch. Strings are parsed as ISO, so "01:00:00" for a Time field
    // gives 3600000.
    if (!value.isNull() && value.isValid()) {
        switch (kind) {
        case FieldKind::Date: {
            QDate d = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
            if (!d.isValid() && value.typeId() == QMetaType::QString)
                d = QDate::fromString(value.toString(), Qt::ISODate);
            good = d.isValid();
            result = good ? double(d.toJulianDay()) : 0;
            break;
        }
        case FieldKind::Time: {
            QTime t = value.toTime();
            if (!t.isValid() && value.typeId() == QMetaType::QString)
                t = QTime::fromString(value.toString(), Qt::ISODate);
            good = t.isValid();
            result = good ? t.msecsSinceStartOfDay() : 0;
            break;
        }
        case FieldKind::DateTime: {
            QDateTime t = value.toDateTime();
            if (!t.isValid() && value.typeId() == QMetaType::QString)
                t = QDateTime::fromString(value.toString(), Qt::ISODate);
            good = t.isValid();
            result = good ? double(t.toMSecsSinceEpoch()) : 0;
            break;
        }
        case FieldKind::Boolean:
            // Strings "Y", "TRUE" and "1" (any case, trimmed) give 1, any other non-blank string
            // gives 0 with ok true, and a blank string fails. Other variant types use toBool().
            if (value.typeId() == QMetaType::QString) {
                const QString s = value.toString().trimmed().toUpper();
                good = !s.isEmpty();
                result = (s == u"Y" || s == u"TRUE" || s == u"1") ? 1 : 0;
            } else {
                good = true;
                result = value.toBool() ? 1 : 0;
            }
            break;
        default:
            result = value.toDouble(&good);
            break;
        }
    }
    if (ok)
        *ok = good;
    // A failed conversion always yields 0, so callers must look at ok (or the snapshot's nulls) to
    // tell it from a real zero.
    return good ? result : 0;
}

QVariant valueOfNumber(double number, FieldKind kind)
{
    switch (kind) {
    case FieldKind::Date:
        // The inverse of numberOf for the temporal kinds; the casts drop any fraction, so day 2.7
        // becomes day 2.
        return QDate::fromJulianDay(qint64(number));
    case FieldKind::Time:
        return QTime::fromMSecsSinceStartOfDay(int(number));
    case FieldKind::DateTime:
        return QDateTime::fromMSecsSinceEpoch(qint64(number));
    case FieldKind::Integer:
    case FieldKind::AutoInc:
        // Whole numbers below 9e15 in magnitude, where a double still holds every integer exactly,
        // come back as qint64; 2.5 or larger values stay double.
        if (std::floor(number) == number && std::abs(number) < 9e15)
            return qint64(number);
        return number;
    default:
        return number;
    }
}

} // namespace Platform
