/*
 * Gives a dataset's field its typed value and its text: reads and writes go to the owning DataSet
 * by the field's index_ (fieldValue, fieldOldValue, setFieldValue), and the typed getters convert
 * whatever QVariant comes back. Text for users passes through displayFormat_ or editFormat_ into
 * the free functions formatNumber and formatDate. A field with index_ below zero is not bound to
 * an open dataset; reading or writing it throws a Usage StoreError, while oldValue gives null.
 * setTypedText turns a ValidationError from setValue into a refusal sentence built by refusalOf.
 */
#include "platform/tablestore/Field.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Values.h"

#include <QRegularExpression>
#include <cfloat>
#include <cmath>

namespace Platform::TableStore {

Field::Field(DataSet& owner, const QString& name) : owner_(owner), name_(name)
{
    def_.name = name;
}

QVariant Field::value() const
{
    if (index_ < 0)
        throw StoreError(StoreError::Kind::Usage, owner_.name(), QStringLiteral("read a field"),
                         QStringLiteral("field \"%1\" is not open").arg(name_));
    return owner_.fieldValue(index_);
}

QVariant Field::oldValue() const
{
    // Unlike value(), an unbound field gives null here instead of throwing.
    if (index_ < 0)
        return {};
    return owner_.fieldOldValue(index_);
}

bool Field::isNull() const
{
    // Goes through value(), so an unbound field throws here too.
    return !value().isValid();
}

QString Field::asString() const
{
    const QVariant v = value();
    if (!v.isValid())
        return {};
    // Dates use formatDate with no pattern, so 2003-07-04 reads "7/4/2003"; numbers keep 15
    // significant digits, so a stored 0.30000000000000004 reads "0.3".
    switch (type_) {
    case FieldType::Date:
        return formatDate(v.toDate());
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("h:mm:ss AP"));
    case FieldType::TimeStamp:
        return formatDate(v.toDateTime().date()) + QLatin1Char(' ')
               + v.toDateTime().time().toString(QStringLiteral("h:mm:ss AP"));
    case FieldType::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
        return QString::number(v.toDouble(), 'g', 15);
    default:
        if (v.typeId() == QMetaType::QByteArray)
            return QString::fromUtf8(v.toByteArray());
        return v.toString();
    }
}

qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0;
    // Doubles round half away from zero: 2.5 gives 3, -2.5 gives -3.
    if (v.typeId() == QMetaType::Double)
        return std::llround(v.toDouble());
    if (v.typeId() == QMetaType::Bool)
        return v.toBool() ? 1 : 0;
    // Text is tried as a whole number first, then as a double and rounded: " 12.6 " gives 13; text
    // that is no number gives 0.
    if (v.typeId() == QMetaType::QString) {
        bool ok = false;
        const qint64 n = v.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
        return std::llround(v.toString().trimmed().toDouble());
    }
    return v.toLongLong();
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (!v.isValid())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().toDouble();
    return v.toDouble();
}

bool Field::asBoolean() const
{
    const QVariant v = value();
    if (!v.isValid())
        return false;
    // After trimming and upper-casing, only Y, T, TRUE, YES and 1 count as true, so "on" is false;
    // non-text values go through QVariant::toBool.
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toUpper();
        return s == QLatin1String("Y") || s == QLatin1String("T") || s == QLatin1String("TRUE")
               || s == QLatin1String("YES") || s == QLatin1String("1");
    }
    return v.toBool();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.isValid() ? parseDate(v.toString()) : QDate();
}

QDateTime Field::asDateTime() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    // A date without time becomes that day at midnight.
    if (v.typeId() == QMetaType::QDate)
        return QDateTime(v.toDate(), QTime(0, 0));
    return v.isValid() ? parseDateTime(v.toString()) : QDateTime();
}

bool Field::setTypedText(const QString& text, QString* refusal)
{
    try {
        // The text is trimmed before conversion. Only ValidationError is caught; a StoreError for
        // an unbound field reaches the caller.
        setValue(text.trimmed());
        return true;
    } catch (const ValidationError&) {
        // The refusal is written only when the caller passed a pointer.
        if (refusal)
            *refusal = refusalOf(text);
        return false;
    }
}

QString Field::refusalOf(const QString& text) const
{
    QString kind;
    // Text, logical and other types fall under the plain word "value".
    switch (type_) {
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
        kind = QStringLiteral("number");
        break;
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement:
        kind = QStringLiteral("whole number");
        break;
    case FieldType::Date:
        kind = QStringLiteral("date");
        break;
    case FieldType::Time:
        kind = QStringLiteral("time");
        break;
    case FieldType::TimeStamp:
        kind = QStringLiteral("date and time");
        break;
    default:
        kind = QStringLiteral("value");
        break;
    }
    // Field names joined by underscores read as words.
    QString label = displayLabel();
    // "Birth_Weight" becomes "Birth Weight".
    label.replace(QLatin1Char('_'), QLatin1Char(' '));
    return QStringLiteral("\"%1\" is not a valid %2 for the field \"%3\".").arg(text.trimmed(), kind, label);
}

void Field::setValue(const QVariant& v)
{
    if (index_ < 0)
        throw StoreError(StoreError::Kind::Usage, owner_.name(), QStringLiteral("change a field"),
                         QStringLiteral("field \"%1\" is not open").arg(name_));
    owner_.setFieldValue(index_, v);
}

QString Field::displayText() const
{
    return formatValue(value(), false);
}

QString Field::editText() const
{
    return formatValue(value(), true);
}

QString Field::formatValue(const QVariant& v, bool forEdit) const
{
    if (!v.isValid())
        return {};
    const QString& fmt = forEdit ? editFormat_ : displayFormat_;
    switch (type_) {
    case FieldType::Date:
        return formatDate(v.toDate(), fmt);
    case FieldType::TimeStamp: {
        const QDateTime dt = v.toDateTime();
        // Only the date part follows the format; the time is always h:mm:ss AP.
        return formatDate(dt.date(), fmt) + QLatin1Char(' ') + dt.time().toString(QStringLiteral("h:mm:ss AP"));
    }
    case FieldType::Time:
        return v.toTime().toString(QStringLiteral("h:mm:ss AP"));
    case FieldType::Logical:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement:
        // A format applies to integer types too, through their double value. Without one, Money
        // shows as "$#,##0.00" (1234.5 gives "$1,234.50") but edits as plain "1234.5".
        if (!fmt.isEmpty())
            return formatNumber(v.toDouble(), fmt);
        if (type_ == FieldType::Money && !forEdit)
            return formatNumber(v.toDouble(), QStringLiteral("$#,##0.00"));
        return isIntegerType(type_) ? QString::number(v.toLongLong()) : QString::number(v.toDouble(), 'g', 15);
    default:
        if (v.typeId() == QMetaType::QByteArray)
            return QStringLiteral("(binary)");
        return v.toString();
    }
}

QString formatNumber(double value, const QString& patternIn)
{
    // Sections: positive;negative;zero
    const QStringList sections = patternIn.split(QLatin1Char(';'));
    QString pattern = sections.value(0);
    bool negSection = false;
    // A negative section is used only when non-empty; it carries its own sign marks, so negSection
    // stops the '-' added below.
    if (value < 0 && sections.size() > 1 && !sections[1].isEmpty()) {
        pattern = sections[1];
        negSection = true;
    } else if (value == 0 && sections.size() > 2 && !sections[2].isEmpty()) {
        pattern = sections[2];
    }
    // Literal prefix and suffix around the digit placeholders; quoted text is literal.
    QString prefix, suffix, digits;
    // For "$#,##0.00" the prefix is "$", the digits are "#,##0.00" and the suffix is empty. A
    // placeholder after the suffix has begun is copied as a literal.
    int state = 0; // 0 prefix, 1 digits, 2 suffix
    for (int i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern[i];
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            const int end = pattern.indexOf(c, i + 1);
            const QString lit = pattern.mid(i + 1, (end < 0 ? pattern.size() : end) - i - 1);
            (state == 0 ? prefix : suffix) += lit;
            if (state == 1)
                state = 2;
            // An unclosed quote takes the rest of the pattern as literal.
            i = end < 0 ? pattern.size() : end;
            continue;
        }
        const bool placeholder =
            c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char('.') || c == QLatin1Char(',');
        if (placeholder && state < 2) {
            state = 1;
            digits += c;
        } else {
            if (state == 1)
                state = 2;
            (state == 0 ? prefix : suffix) += c;
        }
    }
    // A comma anywhere among the digits turns grouping on. For "###0.0###": minInt 1, minDec 1,
    // maxDec 4.
    const bool thousands = digits.contains(QLatin1Char(','));
    digits.remove(QLatin1Char(','));
    const int dot = digits.indexOf(QLatin1Char('.'));
    const QString intPart = dot < 0 ? digits : digits.left(dot);
    const QString decPart = dot < 0 ? QString() : digits.mid(dot + 1);
    const int minInt = int(intPart.count(QLatin1Char('0')));
    const int minDec = int(decPart.count(QLatin1Char('0')));
    const int maxDec = int(decPart.size());

    // Round the decimal value a user sees, half away from zero, not the binary noise.
    const double a = std::fabs(value);
    // The value is nudged up by a few units in the last place so that, for example, 1.005 (held in
    // binary just below) gives "1.01" with "0.00". Working on the absolute value makes the
    // rounding half away from zero.
    QString num = QString::number(a * (1.0 + 8 * DBL_EPSILON), 'f', maxDec);
    QString ip = num, dp;
    const int d = num.indexOf(QLatin1Char('.'));
    if (d >= 0) {
        ip = num.left(d);
        dp = num.mid(d + 1);
    }
    // Trailing zeros are cut down to minDec: 2.5 with "###0.0###" gives "2.5000", then "2.5".
    while (dp.size() > minDec && dp.endsWith(QLatin1Char('0')))
        dp.chop(1);
    // With no '0' in the integer part, 0.5 under "#.##" gives ".5".
    if (ip == QLatin1String("0") && minInt == 0)
        ip.clear();
    while (ip.size() < minInt)
        ip.prepend(QLatin1Char('0'));
    // 1234567 becomes "1,234,567".
    if (thousands && ip.size() > 3) {
        QString g;
        int n = 0;
        for (int i = ip.size() - 1; i >= 0; --i) {
            g.prepend(ip[i]);
            if (++n % 3 == 0 && i > 0)
                g.prepend(QLatin1Char(','));
        }
        ip = g;
    }
    QString body = dp.isEmpty() ? ip : ip + QLatin1Char('.') + dp;
    // Zero under "#.##" leaves both parts empty, so it is shown as "0".
    if (body.isEmpty())
        body = QStringLiteral("0");
    // No sign is shown when the rounded digits are all zero: -0.001 with "0.00" gives "0.00", not
    // "-0.00".
    const bool isZero = !body.contains(QRegularExpression(QStringLiteral("[1-9]")));
    const QString sign = (value < 0 && !negSection && !isZero) ? QStringLiteral("-") : QString();
    return sign + prefix + body + suffix;
}

QString formatDate(const QDate& date, const QString& pattern)
{
    if (!date.isValid())
        return {};
    // The default pattern has no leading zeros: "7/4/2003".
    if (pattern.isEmpty())
        return QStringLiteral("%1/%2/%3").arg(date.month()).arg(date.day()).arg(date.year());
    // A field's display format ("m/d/yyyy", "mmm d, yyyy"): m month, d day, y year in
    // runs of any case; everything else is copied.
    QString out;
    const QString p = pattern;
    // Letters are taken in runs, without regard to case: "d-mmm-yy" gives the day, then the short
    // month name, then two digits of the year.
    for (int i = 0; i < p.size();) {
        const QChar c = p[i].toLower();
        int n = 1;
        while (i + n < p.size() && p[i + n].toLower() == c)
            ++n;
        if (c == QLatin1Char('m')) {
            out += n >= 4   ? date.toString(QStringLiteral("MMMM"))
                   : n == 3 ? date.toString(QStringLiteral("MMM"))
                   : n == 2 ? date.toString(QStringLiteral("MM"))
                            : QString::number(date.month());
        } else if (c == QLatin1Char('d')) {
            out += n >= 4   ? date.toString(QStringLiteral("dddd"))
                   : n == 3 ? date.toString(QStringLiteral("ddd"))
                   : n == 2 ? date.toString(QStringLiteral("dd"))
                            : QString::number(date.day());
        } else if (c == QLatin1Char('y')) {
            // "yyy" and longer give the full year; "y" and "yy" both give two digits.
            out += n >= 3 ? QString::number(date.year()) : date.toString(QStringLiteral("yy"));
        } else {
            // Any other run, letters included, is copied unchanged.
            out += p.mid(i, n);
        }
        i += n;
    }
    return out;
}

} // namespace Platform::TableStore
