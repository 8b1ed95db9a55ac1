/*
 * Turns field values into the text a grid shows, using display masks. Number masks have up to
 * three ';' sections, for positive, negative and zero values. Date masks are runs of d, m, y, h, n
 * and s, with optional am/pm. formatValue chooses a path by field kind, and formatSummary does the
 * same for totals. Number text comes from maskSections, then parseNumberMask, then numberText.
 * numberText rounds with roundedDecimalText, which works on the value's 15-digit decimal text
 * rather than its binary form.
 */
#include "platform/grid/GridFormat.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QStringList>
#include <QTime>

#include <cmath>

namespace Platform {

namespace {

// Splits a mask at ';' outside quotes.
QStringList maskSections(const QString& mask)
{
    // Quotes are kept in each section; only a ';' outside quotes splits. An empty mask still gives
    // one empty section, so sections[0] always exists, and "a;;b" gives three sections with an
    // empty middle one.
    QStringList sections;
    QString current;
    QChar quote;
    for (QChar c : mask) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            current += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
            current += c;
        } else if (c == u';') {
            sections << current;
            current.clear();
        } else {
            current += c;
        }
    }
    sections << current;
    return sections;
}

// Drops the quote characters and keeps the text they enclose; a quote of the other kind inside a
// quoted run is kept as text.
QString unquote(const QString& text)
{
    QString out;
    QChar quote;
    for (QChar c : text) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            else
                out += c;
        } else if (c == u'"' || c == u'\'') {
            quote = c;
        } else {
            out += c;
        }
    }
    return out;
}

struct NumberMask {
    QString prefix, suffix;
    bool hasNumber = false;
    int minIntDigits = 0;
    int minDecimals = 0;
    int maxDecimals = 0;
    bool thousands = false;
};

bool isDigitPlaceholder(QChar c)
{
    return c == u'0' || c == u'#';
}

// For example, $#,##0.00 USD gives the prefix "$", the suffix " USD", thousands grouping, one
// minimum integer digit, and two minimum and two maximum decimals. A section without placeholders
// is all prefix.
NumberMask parseNumberMask(const QString& section)
{
    NumberMask m;
    // Find the span of the number outside quotes: from the first digit placeholder
    // (or a point directly before one) to the last digit placeholder.
    int first = -1, last = -1;
    QChar quote;
    for (int i = 0; i < section.size(); ++i) {
        const QChar c = section[i];
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == u'"' || c == u'\'') {
            quote = c;
            continue;
        }
        if (isDigitPlaceholder(c)) {
            if (first < 0)
                first = (i > 0 && section[i - 1] == u'.') ? i - 1 : i;
            last = i;
        }
    }
    if (first < 0) {
        m.prefix = unquote(section);
        return m;
    }
    m.hasNumber = true;
    m.prefix = unquote(section.left(first));
    m.suffix = unquote(section.mid(last + 1));
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = section[i];
        if (c == u'.') {
            afterPoint = true;
        } else if (c == u',') {
            if (!afterPoint)
                m.thousands = true;
        } else if (c == u'0') {
            if (afterPoint) {
                ++m.maxDecimals;
                m.minDecimals = m.maxDecimals;
            } else {
                ++m.minIntDigits;
            }
        } else if (c == u'#') {
            if (afterPoint)
                ++m.maxDecimals;
        }
    }
    return m;
}

// A comma goes before each digit that leaves a multiple of three digits after it: "1234567"
// becomes "1,234,567".
QString groupThousands(const QString& digits)
{
    QString out;
    const int n = digits.size();
    for (int i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += u',';
        out += digits[i];
    }
    return out;
}

// The value is rounded to the maximum decimals, then trailing zeros are trimmed down to the
// minimum. With 0.0#, 2.5 becomes "2.50" and then "2.5".
QString numberText(const NumberMask& m, double absValue)
{
    QString text = roundedDecimalText(absValue, m.maxDecimals);
    QString intPart = text, frac;
    const int point = text.indexOf(u'.');
    if (point >= 0) {
        intPart = text.left(point);
        frac = text.mid(point + 1);
    }
    while (frac.size() > m.minDecimals && frac.endsWith(u'0'))
        frac.chop(1);
    // A lone zero integer is dropped when the mask asks for no integer digits, so #.00 shows 0.5
    // as ".50".
    if (intPart == u"0" && m.minIntDigits == 0)
        intPart.clear();
    while (intPart.size() < m.minIntDigits)
        intPart.prepend(u'0');
    if (m.thousands)
        intPart = groupThousands(intPart);
    return frac.isEmpty() ? intPart : intPart + u'.' + frac;
}

// The grid's own default masks, in which "nn" is minutes.
QString dateTimeMaskDefault(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Time:
        return QStringLiteral("h:nn am/pm");
    case FieldKind::DateTime:
        return QStringLiteral("m/d/yyyy h:nn am/pm");
    default:
        return QStringLiteral("m/d/yyyy");
    }
}

QDateTime toDateTime(const QVariant& value, FieldKind kind)
{
    bool ok = false;
    const double n = numberOf(value, kind, &ok);
    if (!ok)
        return {};
    // The number is turned back into a value of the field's kind. A time is placed on 30 December
    // 1899, a day that only shows if the mask has date parts.
    const QVariant v = valueOfNumber(n, kind);
    if (kind == FieldKind::Date)
        return QDateTime(v.toDate(), QTime(0, 0));
    if (kind == FieldKind::Time)
        return QDateTime(QDate(1899, 12, 30), v.toTime());
    return v.toDateTime();
}

} // namespace

QString roundedDecimalText(double value, int decimals)
{
    // Infinite and NaN values are returned as Qt writes them, unrounded.
    if (!std::isfinite(value))
        return QString::number(value);
    const bool negative = value < 0;
    // The value's decimal digits as a person reads them: 15 significant digits.
    const QString sci = QString::number(std::abs(value), 'e', 14); // d.dddddddddddddde+XX
    QString digits = sci.left(1) + sci.mid(2, 14);
    int exponent = sci.mid(sci.indexOf(u'e') + 1).toInt();
    // digits represent 0.d1d2... * 10^(exponent+1)
    int pointPos = exponent + 1; // digits before the decimal point
    // Values below 0.1 put the point before the digits: 0.00123 gives an exponent of −3, so two
    // zeros are prepended and the point sits at position 0.
    if (pointPos < 0) {
        digits.prepend(QString(-pointPos, u'0'));
        pointPos = 0;
    }
    // Padding makes sure the digit just past those kept exists for the rounding test.
    while (digits.size() < pointPos + decimals + 1)
        digits += u'0';
    const int keep = pointPos + decimals;
    QString kept = digits.left(keep);
    const bool roundUp = digits[keep] >= u'5';
    if (roundUp) {
        int i = kept.size() - 1;
        while (i >= 0) {
            if (kept[i] == u'9') {
                kept[i] = u'0';
                --i;
            } else {
                kept[i] = QChar(kept[i].unicode() + 1);
                break;
            }
        }
        // A carry through all nines adds a digit: 9.996 at two decimals becomes "10.00".
        if (i < 0) {
            kept.prepend(u'1');
            ++pointPos;
        }
    }
    QString intPart = kept.left(pointPos);
    QString frac = kept.mid(pointPos);
    while (intPart.size() > 1 && intPart.startsWith(u'0'))
        intPart.remove(0, 1);
    if (intPart.isEmpty())
        intPart = QStringLiteral("0");
    QString text = decimals > 0 ? intPart + u'.' + frac : intPart;
    bool allZero = true;
    for (QChar c : text)
        if (c != u'0' && c != u'.')
            allZero = false;
    // A negative value that rounds to zero loses its sign: −0.001 at two decimals gives "0.00",
    // not "-0.00".
    if (negative && !allZero)
        text.prepend(u'-');
    return text;
}

QString formatFloat(const QString& mask, double value)
{
    const QStringList sections = maskSections(mask);
    NumberMask m = parseNumberMask(sections[0]);
    // The zero test uses the first section's rounding, so 0.004 under 0.00 counts as zero. It then
    // takes the zero section and shows no minus. A first section without digits tests for exact
    // zero.
    bool zeroByFirst = m.hasNumber ? roundedDecimalText(std::abs(value), m.maxDecimals).remove(u'.').count(u'0')
                                         == roundedDecimalText(std::abs(value), m.maxDecimals).remove(u'.').size()
                                   : value == 0;
    if (sections.size() >= 3 && zeroByFirst) {
        const NumberMask z = parseNumberMask(sections[2]);
        return z.prefix + (z.hasNumber ? numberText(z, 0) : QString()) + z.suffix;
    }
    // A non-empty negative section formats the absolute value and adds no minus: under
    // #,##0.00;(#,##0.00);- the value −1234.5 shows as "(1,234.50)" and 0 shows as "-". With an
    // empty second section, the first section is used with a leading minus.
    if (value < 0 && !zeroByFirst && sections.size() >= 2 && !sections[1].isEmpty()) {
        const NumberMask n = parseNumberMask(sections[1]);
        return n.prefix + (n.hasNumber ? numberText(n, -value) : QString()) + n.suffix;
    }
    if (!m.hasNumber)
        return m.prefix;
    QString number = numberText(m, std::abs(value));
    if (value < 0 && !zeroByFirst)
        number.prepend(u'-');
    return m.prefix + number + m.suffix;
}

QString formatDateTime(const QString& mask, const QDateTime& value)
{
    if (!value.isValid())
        return {};
    const QLocale c = QLocale::c();
    const QDate d = value.date();
    const QTime t = value.time();
    // Twelve-hour hours are used when am/pm or a/p appears anywhere in the mask. The marker is
    // always written as capital AM/PM or A/P.
    const bool twelveHour = mask.contains(QLatin1String("am/pm"), Qt::CaseInsensitive)
                            || mask.contains(QLatin1String("a/p"), Qt::CaseInsensitive);
    QString out;
    bool lastWasHour = false;
    int i = 0;
    const int n = mask.size();
    auto run = [&](QChar ch) {
        int j = i;
        while (j < n && mask[j].toLower() == ch)
            ++j;
        const int len = j - i;
        i = j;
        return len;
    };
    while (i < n) {
        const QChar ch = mask[i];
        const QChar lower = ch.toLower();
        if (ch == u'"' || ch == u'\'') {
            const int end = mask.indexOf(ch, i + 1);
            // Quoted text is copied without its quotes; an unclosed quote copies the rest of the
            // mask.
            out += mask.mid(i + 1, (end < 0 ? n : end) - i - 1);
            i = end < 0 ? n : end + 1;
            continue;
        }
        if (mask.mid(i, 5).compare(QLatin1String("am/pm"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("AM") : QStringLiteral("PM");
            i += 5;
            continue;
        }
        if (mask.mid(i, 3).compare(QLatin1String("a/p"), Qt::CaseInsensitive) == 0) {
            out += t.hour() < 12 ? QStringLiteral("A") : QStringLiteral("P");
            i += 3;
            continue;
        }
        if (lower == u'd') {
            const int len = run(u'd');
            if (len == 1)
                out += QString::number(d.day());
            else if (len == 2)
                out += QString::number(d.day()).rightJustified(2, u'0');
            else if (len == 3)
                out += c.dayName(d.dayOfWeek(), QLocale::ShortFormat);
            else
                out += c.dayName(d.dayOfWeek(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (lower == u'm') {
            const int len = run(u'm');
            // An m run of one or two letters right after an hour run means minutes. Literal
            // characters such as ':' do not reset the hour flag, so h:mm shows minutes while m/d
            // shows the month.
            if (lastWasHour && len <= 2) {
                out += len == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            } else if (len == 1)
                out += QString::number(d.month());
            else if (len == 2)
                out += QString::number(d.month()).rightJustified(2, u'0');
            else if (len == 3)
                out += c.monthName(d.month(), QLocale::ShortFormat);
            else
                out += c.monthName(d.month(), QLocale::LongFormat);
            lastWasHour = false;
        } else if (lower == u'y') {
            const int len = run(u'y');
            // One or two y give a two-digit year; three or more give the full year.
            out += len <= 2 ? QString::number(d.year() % 100).rightJustified(2, u'0') : QString::number(d.year());
            lastWasHour = false;
        } else if (lower == u'h') {
            const int len = run(u'h');
            int h = t.hour();
            if (twelveHour) {
                // In twelve-hour form, hour 0 shows as 12 and 13 as 1, so 13:05 under h:nn am/pm
                // reads "1:05 PM".
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            out += len == 1 ? QString::number(h) : QString::number(h).rightJustified(2, u'0');
            lastWasHour = true;
        } else if (lower == u'n') {
            const int len = run(u'n');
            out += len == 1 ? QString::number(t.minute()) : QString::number(t.minute()).rightJustified(2, u'0');
            lastWasHour = false;
        } else if (lower == u's') {
            const int len = run(u's');
            out += len == 1 ? QString::number(t.second()) : QString::number(t.second()).rightJustified(2, u'0');
            lastWasHour = false;
        } else {
            out += ch;
            ++i;
        }
    }
    return out;
}

QString formatValue(const QVariant& value, FieldKind kind, const QString& format)
{
    if (!value.isValid() || value.isNull())
        return {};
    switch (kind) {
    case FieldKind::Date:
    case FieldKind::Time:
    case FieldKind::DateTime: {
        const QDateTime dt = toDateTime(value, kind);
        // A value with no date reading is shown as its plain text.
        if (!dt.isValid())
            return value.toString();
        return formatDateTime(format.isEmpty() ? dateTimeMaskDefault(kind) : format, dt);
    }
    case FieldKind::Integer:
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::AutoInc: {
        bool ok = false;
        const double v = value.toDouble(&ok);
        if (!ok)
            return value.toString();
        if (format.isEmpty())
            return QString::number(v, 'g', 15);
        return formatFloat(format, v);
    }
    case FieldKind::Boolean:
        // Only true booleans read True or False; other values of a Boolean field show as their
        // text.
        if (value.typeId() == QMetaType::Bool)
            return value.toBool() ? QStringLiteral("True") : QStringLiteral("False");
        return value.toString();
    default:
        return value.toString();
    }
}

QString formatSummary(const QVariant& total, FieldKind kind, const QString& format)
{
    if (!total.isValid() || total.isNull()) {
        // An empty group or column still shows its caption text ("Sum is 0.00").
        return format.isEmpty() ? QString() : formatFloat(format, 0);
    }
    // A date total held as a date rather than as a number is formatted as a date and wrapped in
    // the first section's prefix and suffix. Totals held as a double or an integer go through the
    // number path below.
    if (isTemporalKind(kind) && total.typeId() != QMetaType::Double && total.typeId() != QMetaType::LongLong
        && total.typeId() != QMetaType::Int) {
        const QString text = formatValue(total, kind);
        if (format.isEmpty())
            return text;
        const NumberMask m = parseNumberMask(maskSections(format)[0]);
        return m.hasNumber ? m.prefix + text + m.suffix : m.prefix;
    }
    const double v = total.toDouble();
    if (format.isEmpty())
        return QString::number(v, 'g', 15);
    return formatFloat(format, v);
}

} // namespace Platform
