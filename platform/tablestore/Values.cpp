/*
 * Converts the values that callers pass into the stored form of each field type and back again.
 * toStored checks and normalizes a value into text, a whole number, a double or bytes. It returns
 * an invalid QVariant for null or empty input and also on failure, giving the reason through
 * `error`. toTyped turns stored or kept values into QDate, QTime, QDateTime, bool, qint64, double,
 * QString or QByteArray. The date and time parsers are shared by both directions, and compareTyped
 * orders typed values of one field type.
 */
#include "platform/tablestore/Values.h"
#include "platform/tablestore/SortValues.h"

#include <QDate>
#include <QDateTime>
#include <QRegularExpression>
#include <QTime>
#include <cmath>

namespace Platform::TableStore {

namespace {
// The day of "yyyy-MM-dd", "m/d/yyyy" or "m/d/yy" (two-digit years 1950-2049) and
// nothing else; years run from 1 to 9999.
QDate parseDateOnly(const QString& text)
{
    // Stored dates are "yyyy-MM-dd": read without a pattern match, the cost of reading a
    // date column of a whole herd.
    if (text.size() == 10 && text[4] == u'-' && text[7] == u'-') {
        // The dashes at positions 4 and 7 move to the next part: "2003-07-15" gives {2003, 7, 15}.
        // QDate itself rejects a month of 13 or a day of 32.
        int parts[3] = {0, 0, 0};
        bool digits = true;
        for (int i = 0, part = 0; i < 10 && digits; ++i) {
            if (i == 4 || i == 7) {
                ++part;
                continue;
            }
            const char16_t c = text[i].unicode();
            digits = c >= u'0' && c <= u'9';
            parts[part] = parts[part] * 10 + (c - u'0');
        }
        if (digits)
            return QDate(parts[0], parts[1], parts[2]);
    }
    // Text that is not the plain ten-character form falls through to these patterns.
    static const QRegularExpression iso(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"));
    static const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{1,4})$"));
    if (const auto m = iso.match(text); m.hasMatch())
        return QDate(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (const auto m = mdy.match(text); m.hasMatch()) {
        int y = m.captured(3).toInt();
        // Years of one or two digits fall in 1950-2049: "7/15/03" gives 2003, "7/15/75" gives
        // 1975. A three-digit year such as "203" stays year 203.
        if (m.captured(3).size() <= 2)
            y += y < 50 ? 2000 : 1900;
        // "1/1/0000" reaches here with year 0 and is refused.
        if (y < 1)
            return {};
        return QDate(y, m.captured(1).toInt(), m.captured(2).toInt()); // invalid when out of range
    }
    return {};
}
} // namespace

QDate parseDate(const QString& textIn)
{
    // A date, or a date with its time of day: anything else after the date is refused.
    const QString text = textIn.trimmed();
    if (text.isEmpty())
        return {};
    // The date ends at the first space, or at position 10 when a 'T' stands there. So
    // "2003-07-15T08:30:00" and "7/15/2003 8:30 PM" each parse as their date part, and the rest
    // must be a valid time.
    int cut = text.indexOf(QLatin1Char(' '));
    if (text.size() > 10 && text[10] == QLatin1Char('T'))
        cut = 10;
    if (cut < 0)
        return parseDateOnly(text);
    const QDate d = parseDateOnly(text.left(cut));
    // Only the day is returned; the time is checked, so "2003-07-15 x" is refused.
    if (!d.isValid() || !parseTime(text.mid(cut + 1)).isValid())
        return {};
    return d;
}

QTime parseTime(const QString& textIn)
{
    const QString text = textIn.trimmed();
    // The formats are tried in order and the first valid result wins: "8:30 PM" fails the 24-hour
    // forms and matches "h:mm AP". Empty text matches none of them.
    for (const char* f : {"HH:mm:ss", "H:mm:ss", "HH:mm", "H:mm", "h:mm:ss AP", "h:mm AP", "HH:mm:ss.zzz"}) {
        const QTime t = QTime::fromString(text, QLatin1String(f));
        if (t.isValid())
            return t;
    }
    return {};
}

QDateTime parseDateTime(const QString& textIn)
{
    const QString text = textIn.trimmed();
    QDateTime dt = QDateTime::fromString(text, Qt::ISODate);
    if (dt.isValid())
        return dt;
    dt = QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (dt.isValid())
        return dt;
    const int sp = text.indexOf(QLatin1Char(' '));
    // Forms that Qt does not read, such as "7/15/2003 8:30 PM", go through parseDate and
    // parseTime. A date alone gives midnight.
    const QDate d = parseDate(sp > 0 ? text.left(sp) : text);
    if (!d.isValid())
        return {};
    QTime t(0, 0);
    if (sp > 0) {
        t = parseTime(text.mid(sp + 1));
        if (!t.isValid())
            return {};
    }
    return QDateTime(d, t);
}

namespace {
// Returns false when the value is not recognized, leaving `out` unset for text and false for a
// failed number. Other types count as true when their number is not zero.
bool parseBool(const QVariant& v, bool& out)
{
    if (v.typeId() == QMetaType::Bool) {
        out = v.toBool();
        return true;
    }
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed();
        for (const char* t : {"T", "TRUE", "Y", "YES", "1"})
            if (s.compare(QLatin1String(t), Qt::CaseInsensitive) == 0) {
                out = true;
                return true;
            }
        for (const char* f : {"F", "FALSE", "N", "NO", "0"})
            if (s.compare(QLatin1String(f), Qt::CaseInsensitive) == 0) {
                out = false;
                return true;
            }
        return false;
    }
    bool ok = false;
    const double d = v.toDouble(&ok);
    out = d != 0;
    return ok;
}

// "1,234.5" groups thousands; "1,5" is no number (a decimal comma would be read as 15).
bool commasGroupThousands(const QString& s)
{
    if (!s.contains(QLatin1Char(',')))
        return true;
    // The whole text must match: "-1,234.50" passes, while "12,34" and "1,5" fail.
    static const QRegularExpression grouped(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d*)?$"));
    return grouped.match(s).hasMatch();
}

bool toNumber(const QVariant& v, double& out)
{
    bool ok = false;
    if (v.typeId() == QMetaType::QString) {
        QString s = v.toString().trimmed();
        // '$' is removed before the comma check, so "$1,234.50" gives 1234.5.
        s.remove(QLatin1Char('$'));
        if (!commasGroupThousands(s))
            return false;
        s.remove(QLatin1Char(','));
        out = s.toDouble(&ok);
    } else if (v.typeId() == QMetaType::Bool) {
        out = v.toBool() ? 1 : 0;
        ok = true;
    } else {
        out = v.toDouble(&ok);
    }
    // Infinity and NaN are refused along with text that does not parse.
    return ok && std::isfinite(out);
}
} // namespace

QVariant toStored(FieldType type, int size, const QVariant& v, QString* error)
{
    // Invalid, null and empty-string values all become null, so an empty string is never stored as
    // "".
    if (!v.isValid() || v.isNull())
        return {};
    if (v.typeId() == QMetaType::QString && v.toString().isEmpty())
        return {};
    // The returned value is the same invalid QVariant as null, so only a non-null `error` tells a
    // failure apart from null.
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QVariant();
    };
    switch (type) {
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
    case FieldType::None: {
        QString s;
        if (v.typeId() == QMetaType::QDate)
            s = v.toDate().toString(Qt::ISODate);
        else if (v.typeId() == QMetaType::Double) {
            // 15 significant digits keep 0.1 as "0.1" rather than showing binary noise.
            s = QString::number(v.toDouble(), 'g', 15);
        } else
            s = v.toString();
        if (type == FieldType::Alpha && size > 0 && s.size() > size)
            s.truncate(s[size - 1].isHighSurrogate() ? size - 1 : size); // never half a character
        if (s.isEmpty())
            return {};
        return s;
    }
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD: {
        double d = 0;
        if (!toNumber(v, d))
            return fail(QStringLiteral("\"%1\" is not a valid number").arg(v.toString()));
        return d;
    }
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement: {
        double d = 0;
        // A typed "1.5" is no whole number; a computed 1.5 is rounded to the nearest whole number.
        if (!toNumber(v, d) || (v.typeId() == QMetaType::QString && d != std::trunc(d)))
            return fail(QStringLiteral("\"%1\" is not a valid whole number").arg(v.toString()));
        // Values near or past the qint64 limit (about 9.22e18) are refused here, before llround.
        if (std::fabs(d) > 9.2e18)
            return fail(QStringLiteral("%1 is out of range").arg(v.toString()));
        const qint64 n = qint64(std::llround(d));
        // Short takes -32768..32767; LongInteger and AutoIncrement take the 32-bit range. "40000"
        // in a Short field gives "40000 is out of range".
        const qint64 lo = type == FieldType::Short ? -32768 : -2147483648LL;
        const qint64 hi = type == FieldType::Short ? 32767 : 2147483647LL;
        if (n < lo || n > hi)
            return fail(QStringLiteral("%1 is out of range").arg(n));
        return n;
    }
    case FieldType::Date: {
        QDate d;
        if (v.typeId() == QMetaType::QDate)
            d = v.toDate();
        else if (v.typeId() == QMetaType::QDateTime)
            d = v.toDateTime().date();
        else
            d = parseDate(v.toString());
        if (!d.isValid() || d.year() < 1 || d.year() > 9999)
            return fail(QStringLiteral("\"%1\" is not a valid date").arg(v.toString()));
        return d.toString(Qt::ISODate);
    }
    case FieldType::Time: {
        QTime t;
        if (v.typeId() == QMetaType::QTime)
            t = v.toTime();
        else if (v.typeId() == QMetaType::QDateTime)
            t = v.toDateTime().time();
        else
            t = parseTime(v.toString());
        if (!t.isValid())
            return fail(QStringLiteral("\"%1\" is not a valid time").arg(v.toString()));
        // Milliseconds are dropped: "08:30:15.250" is stored as "08:30:15".
        return t.toString(QStringLiteral("HH:mm:ss"));
    }
    case FieldType::TimeStamp: {
        QDateTime dt;
        if (v.typeId() == QMetaType::QDateTime)
            dt = v.toDateTime();
        else if (v.typeId() == QMetaType::QDate)
            dt = QDateTime(v.toDate(), QTime(0, 0));
        else
            dt = parseDateTime(v.toString());
        if (!dt.isValid() || dt.date().year() < 1 || dt.date().year() > 9999)
            return fail(QStringLiteral("\"%1\" is not a valid date and time").arg(v.toString()));
        // Milliseconds are not kept in this format.
        return dt.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
    }
    case FieldType::Logical: {
        bool b = false;
        if (!parseBool(v, b))
            return fail(QStringLiteral("\"%1\" is not a valid logical value").arg(v.toString()));
        return qint64(b ? 1 : 0);
    }
    case FieldType::Graphic:
    case FieldType::OLE:
    case FieldType::Binary:
    case FieldType::Bytes: {
        // Text is stored as its UTF-8 bytes. Only Bytes is cut to `size`; the other blob types
        // keep every byte.
        QByteArray b = v.typeId() == QMetaType::QString ? v.toString().toUtf8() : v.toByteArray();
        if (type == FieldType::Bytes && size > 0 && b.size() > size)
            b.truncate(size);
        if (b.isEmpty())
            return {};
        return b;
    }
    }
    // Reached only by a type value outside the named enumerators, which keeps `v` as given.
    return v;
}

QVariant toTyped(FieldType type, const QVariant& stored)
{
    if (!stored.isValid())
        return {};
    switch (type) {
    case FieldType::Date: {
        const QDate d = parseDate(stored.toString());
        return d.isValid() ? QVariant(d) : QVariant();
    }
    case FieldType::Time: {
        const QTime t = parseTime(stored.toString());
        return t.isValid() ? QVariant(t) : QVariant();
    }
    case FieldType::TimeStamp: {
        const QDateTime dt = parseDateTime(stored.toString());
        return dt.isValid() ? QVariant(dt) : QVariant();
    }
    case FieldType::Logical:
        if (stored.typeId() == QMetaType::QString) {
            bool b = false;
            // Unrecognized text reads as false.
            parseBool(stored, b);
            return b;
        }
        return stored.toLongLong() != 0;
    case FieldType::Short:
    case FieldType::LongInteger:
    case FieldType::AutoIncrement:
        if (stored.typeId() == QMetaType::LongLong)
            return stored;
        // Text that is not a number becomes 0.
        return stored.toLongLong();
    case FieldType::Number:
    case FieldType::Money:
    case FieldType::BCD:
        if (stored.typeId() == QMetaType::Double)
            return stored;
        return stored.toDouble();
    case FieldType::Alpha:
    case FieldType::Memo:
    case FieldType::FormattedMemo:
        if (stored.typeId() == QMetaType::QString)
            return stored;
        if (stored.typeId() == QMetaType::Double)
            return QString::number(stored.toDouble(), 'g', 15);
        return stored.toString();
    default:
        return stored;
    }
}

QVariant toTyped(FieldType type, const SortValue& kept)
{
    switch (kept.cls) {
    case SortValue::Null:
        return toTyped(type, QVariant());
    case SortValue::Integer:
        return toTyped(type, QVariant(kept.integer));
    case SortValue::Real:
        return toTyped(type, QVariant(kept.real));
    case SortValue::Text:
        // Text is decoded from UTF-8. Null goes through the invalid path and comes back invalid.
        return toTyped(type, QVariant(QString::fromUtf8(kept.bytes, kept.size)));
    case SortValue::Blob:
        return toTyped(type, QVariant(QByteArray(kept.bytes, kept.size)));
    }
    return QVariant();
}

int compareTyped(FieldType type, const QVariant& a, const QVariant& b)
{
    if (!a.isValid() || !b.isValid())
        return (a.isValid() ? 1 : 0) - (b.isValid() ? 1 : 0);
    if (isNumericType(type) || type == FieldType::Logical) {
        // Logical values compare as 0 and 1, so false sorts before true.
        const double x = a.toDouble(), y = b.toDouble();
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (type == FieldType::Date || type == FieldType::Time || type == FieldType::TimeStamp) {
        // Dates and times compare by their fixed-width ISO text, which sorts in time order. A
        // value that does not convert becomes empty text and sorts first.
        const QString x = toStored(type, 0, a, nullptr).toString();
        const QString y = toStored(type, 0, b, nullptr).toString();
        return x.compare(y);
    }
    // All other types compare as text, with case counting.
    return a.toString().compare(b.toString());
}

} // namespace Platform::TableStore
