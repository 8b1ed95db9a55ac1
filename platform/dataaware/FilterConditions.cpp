/*
 * Turns the filter dialog's per-field conditions into the table store's filter language and into
 * summary lines. buildFilterText finds each field by name. valueText splits the typed text on "or"
 * and then "and". term chooses a null test, an operator, a pattern or plain equality. compare,
 * like and literal then turn the values into quoted literals, and timestampCompare widens a date
 * to a whole day. A Ctx carries the bracketed column and the first error; each step stops once
 * error is set, and that error replaces the whole result.
 */
#include "platform/dataaware/FilterConditions.h"

#include "platform/dataaware/UserDate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

#include <cmath>

namespace Platform {

bool FieldFilter::isEmpty() const
{
    // A range is empty only when both bounds are blank; a value condition looks only at value.
    if (kind == Kind::Range)
        return rangeFrom.trimmed().isEmpty() && rangeTo.trimmed().isEmpty();
    return value.trimmed().isEmpty();
}

QString quoteFilterValue(const QString& value)
{
    QString v = value;
    // Single quotes are doubled: O'Brien becomes 'O''Brien'.
    v.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

namespace {

// A text the store compares as it stands: in double quotes "%" and "*" are no patterns.
QString literalText(const QString& value)
{
    QString v = value;
    // Double quotes are doubled the same way: say "hi" becomes "say ""hi""".
    v.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + v + QLatin1Char('"');
}

// Text for a "like" pattern: "\" escapes the next character in the store's patterns, so
// the user's backslashes (and, for a quoted value, "%" and "_") are kept as they are.
QString patternText(const QString& text, bool keepWildcards)
{
    QString out;
    // With keepWildcards true, only backslashes are escaped, so "50%" stays a pattern. With it
    // false, "50%" becomes "50\%" and matches the percent sign itself.
    for (const QChar ch : text) {
        if (ch == QLatin1Char('\\') || (!keepWildcards && (ch == QLatin1Char('%') || ch == QLatin1Char('_'))))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// The state of one field's condition. Every function returns an empty string on failure, so
// callers test error, not the returned text.
struct Ctx {
    QString column; // [Field Name]
    FilterFieldKind kind;
    QString fieldName;
    QString error;
};

// The typed text as the literal the store reads for this kind of field; empty with
// ctx.error set when it is no such value.
QString literal(Ctx& c, const QString& typed)
{
    const QString t = typed.trimmed();
    switch (c.kind) {
    case FilterFieldKind::Text:
        // Text keeps the untrimmed typed text, because spaces are part of the value.
        return literalText(typed);
    case FilterFieldKind::Number:
    case FilterFieldKind::WholeNumber: {
        QString n = t;
        n.remove(QLatin1Char('$'));
        // Commas group thousands only: "1,5" would otherwise be read as 15.
        static const QRegularExpression grouped(QStringLiteral(R"(^[+-]?\d{1,3}(,\d{3})+(\.\d*)?$)"));
        // "1,234.5" fits the grouping pattern and is read as 1234.5. "1,5" does not fit, so ok is
        // false. "$1,000" loses its "$" before the test.
        bool ok = !n.contains(QLatin1Char(',')) || grouped.match(n).hasMatch();
        n.remove(QLatin1Char(','));
        // The C locale always reads "." as the decimal point, whatever the user's locale.
        const double d = ok ? QLocale::c().toDouble(n, &ok) : 0.0;
        const bool whole = c.kind == FilterFieldKind::WholeNumber;
        // For a whole-number field, "2.5" is refused because trunc gives 2, while "2.0" passes.
        // Non-finite results are refused for both kinds.
        if (!ok || !std::isfinite(d) || (whole && d != std::trunc(d))) {
            c.error = QStringLiteral("\"%1\" is not a valid %2 for the field \"%3\".")
                          .arg(t, whole ? QStringLiteral("whole number") : QStringLiteral("number"), c.fieldName);
            return {};
        }
        // 'g' with 17 significant digits keeps every digit of the double; the number still goes
        // out as a quoted literal, e.g. '1234.5'.
        return quoteFilterValue(QString::number(d, 'g', 17));
    }
    case FilterFieldKind::Date:
    case FilterFieldKind::DateTime: {
        const auto r = parseUserDate(t);
        // A parse that reports ok but carries no date is refused as well; a good date is written
        // as yyyy-MM-dd.
        if (!r.ok || !r.date) {
            c.error = QStringLiteral("\"%1\" is not a valid date for the field \"%2\".").arg(t, c.fieldName);
            return {};
        }
        return quoteFilterValue(r.date->toString(QStringLiteral("yyyy-MM-dd")));
    }
    case FilterFieldKind::Time: {
        // Seconds are optional: "9:05" fails H:mm:ss, then matches H:mm and comes out as
        // '09:05:00'.
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid()) {
            c.error = QStringLiteral("\"%1\" is not a valid time for the field \"%2\".").arg(t, c.fieldName);
            return {};
        }
        return quoteFilterValue(tm.toString(QStringLiteral("HH:mm:ss")));
    }
    case FilterFieldKind::Boolean: {
        // The words are compared after lower-casing: "Yes" gives 'Y', "0" gives 'N', and anything
        // else is an error.
        const QString l = t.toLower();
        for (const char* y : {"true", "yes", "y", "t", "1"})
            if (l == QLatin1String(y))
                return quoteFilterValue(QStringLiteral("Y"));
        for (const char* n : {"false", "no", "n", "f", "0"})
            if (l == QLatin1String(n))
                return quoteFilterValue(QStringLiteral("N"));
        c.error = QStringLiteral("\"%1\" is not a valid value for the field \"%2\".").arg(t, c.fieldName);
        return {};
    }
    }
    // Reached only for a kind outside the enum.
    return {};
}

// A timestamp compared with a date: the day runs from its midnight to the next.
QString timestampCompare(Ctx& c, const QString& op, const QString& typed)
{
    const auto r = parseUserDate(typed.trimmed());
    if (!r.ok || !r.date) {
        c.error = QStringLiteral("\"%1\" is not a valid date for the field \"%2\".").arg(typed.trimmed(), c.fieldName);
        return {};
    }
    // For a day D, "= D" becomes "[F] >= 'D T00:00:00' and [F] < start of D+1", so every time
    // within D counts as equal to D.
    const QString dayStart =
        quoteFilterValue(r.date->toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"));
    const QString nextDay =
        quoteFilterValue(r.date->addDays(1).toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral("T00:00:00"));
    const QString& f = c.column;
    if (op == QLatin1String("="))
        return QStringLiteral("(%1 >= %2 and %1 < %3)").arg(f, dayStart, nextDay);
    if (op == QLatin1String("<>"))
        return QStringLiteral("(%1 < %2 or %1 >= %3)").arg(f, dayStart, nextDay);
    if (op == QLatin1String("<"))
        return QStringLiteral("%1 < %2").arg(f, dayStart);
    // "<= D" keeps the whole of D by testing against the next midnight, and "> D" starts at that
    // midnight.
    if (op == QLatin1String("<="))
        return QStringLiteral("%1 < %2").arg(f, nextDay);
    if (op == QLatin1String(">"))
        return QStringLiteral("%1 >= %2").arg(f, nextDay);
    // Falls through for ">=", the only operator opRx can give that is not tested above.
    return QStringLiteral("%1 >= %2").arg(f, dayStart);
}

QString compare(Ctx& c, const QString& op, const QString& typed)
{
    if (c.kind == FilterFieldKind::DateTime)
        return timestampCompare(c, op, typed);
    const QString lit = literal(c, typed);
    if (!c.error.isEmpty())
        return {};
    return QStringLiteral("%1 %2 %3").arg(c.column, op, lit);
}

QString like(Ctx& c, const QString& pattern)
{
    // Patterns apply only to text: on any other kind, a value with "%" is an error.
    if (c.kind != FilterFieldKind::Text) {
        c.error =
            QStringLiteral("\"%1\" is not a valid value for the field \"%2\".").arg(pattern.trimmed(), c.fieldName);
        return {};
    }
    return QStringLiteral("%1 like %2").arg(c.column, quoteFilterValue(pattern));
}

QString term(Ctx& c, const QString& raw, FilterMatch match)
{
    const QString t = raw.trimmed();
    const QString lower = t.toLower();
    // The null tests come first, so a typed "null" never becomes the literal 'null'.
    if (lower == QLatin1String("null") || lower == QLatin1String("is null"))
        return QStringLiteral("%1 is null").arg(c.column);
    if (lower == QLatin1String("not null") || lower == QLatin1String("is not null"))
        return QStringLiteral("%1 is not null").arg(c.column);

    // Longer operators come before their prefixes, so "<=5" is read as "<=" with "5", not "<" with
    // "=5".
    static const QRegularExpression opRx(QStringLiteral(R"(^(<>|<=|>=|=|<|>)\s*(.*)$)"));
    if (const auto m = opRx.match(t); m.hasMatch()) {
        const QString op = m.captured(1);
        const QString v = m.captured(2);
        if (v.trimmed().isEmpty()) {
            c.error = QStringLiteral("A value is missing after \"%1\" for the field \"%2\".").arg(op, c.fieldName);
            return {};
        }
        return compare(c, op, v);
    }
    // A "%" anywhere makes the text a pattern as typed, whatever the match choice: "12%" gives
    // like '12%'.
    if (t.contains(QLatin1Char('%')))
        return like(c, patternText(t, true));
    // Non-text fields and exact matches compare with "=". Otherwise the match choice wraps the
    // text: Start turns "12" into like '12%', and Anywhere into like '%12%'.
    if (c.kind != FilterFieldKind::Text || match == FilterMatch::Exact)
        return compare(c, QStringLiteral("="), t);
    const QString p = patternText(t, true);
    return like(c, match == FilterMatch::Start ? p + QLatin1Char('%') : QLatin1Char('%') + p + QLatin1Char('%'));
}

QString valueText(Ctx& c, const QString& value, FilterMatch match)
{
    const QString t = value.trimmed();
    // A value in double quotes is taken as it stands: no operators, no "or"/"and".
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        // Inside the quotes, "a or b" is one value, and its "%" and "_" are escaped so they match
        // themselves.
        const QString lit = t.mid(1, t.size() - 2);
        if (c.kind != FilterFieldKind::Text || match == FilterMatch::Exact)
            return compare(c, QStringLiteral("="), lit);
        const QString p = patternText(lit, false);
        return like(c, match == FilterMatch::Start ? p + QLatin1Char('%') : QLatin1Char('%') + p + QLatin1Char('%'));
    }
    // "and" binds tighter than "or". On a number field, "1 or 5 and <9" gives ([F] = '1' or ([F] =
    // '5' and [F] < '9')).
    static const QRegularExpression orRx(QStringLiteral(R"(\s+or\s+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andRx(QStringLiteral(R"(\s+and\s+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList alternatives;
    for (const QString& alt : t.split(orRx, Qt::SkipEmptyParts)) {
        QStringList parts;
        for (const QString& part : alt.split(andRx, Qt::SkipEmptyParts)) {
            const QString text = term(c, part, match);
            if (!c.error.isEmpty())
                return {};
            parts << text;
        }
        alternatives << (parts.size() == 1 ? parts.first()
                                           : QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')'));
    }
    // A single alternative is not wrapped in parentheses, and text with no parts gives an empty
    // string.
    if (alternatives.size() <= 1)
        return alternatives.value(0);
    return QLatin1Char('(') + alternatives.join(QStringLiteral(" or ")) + QLatin1Char(')');
}

QString rangeText(Ctx& c, const FieldFilter& f)
{
    QStringList parts;
    // Each bound is optional. With both, 60 to 90 on a number field gives ([F] >= '60' and [F] <=
    // '90').
    if (!f.rangeFrom.trimmed().isEmpty()) {
        parts << compare(c, QStringLiteral(">="), f.rangeFrom);
        if (!c.error.isEmpty())
            return {};
    }
    if (!f.rangeTo.trimmed().isEmpty()) {
        parts << compare(c, QStringLiteral("<="), f.rangeTo);
        if (!c.error.isEmpty())
            return {};
    }
    if (parts.size() <= 1)
        return parts.value(0);
    return QLatin1Char('(') + parts.join(QStringLiteral(" and ")) + QLatin1Char(')');
}

QString matchName(FilterMatch m)
{
    switch (m) {
    case FilterMatch::Exact:
        return QStringLiteral("exact match");
    case FilterMatch::Start:
        return QStringLiteral("match start");
    case FilterMatch::Anywhere:
        return QStringLiteral("match any part");
    }
    return {};
}

} // namespace

FilterText buildFilterText(const QList<FieldFilter>& filters, const QList<FilterFieldInfo>& fields)
{
    FilterText out;
    QStringList conditions;
    for (const FieldFilter& f : filters) {
        if (f.isEmpty())
            continue;
        const FilterFieldInfo* info = nullptr;
        for (const auto& fi : fields) {
            if (fi.name.compare(f.field, Qt::CaseInsensitive) == 0) {
                info = &fi;
                break;
            }
        }
        // A "]" in the name would end the brackets early, so such a field is refused as if it did
        // not exist.
        if (!info || info->name.contains(QLatin1Char(']'))) {
            out.error = QStringLiteral("The field \"%1\" does not exist.").arg(f.field);
            return out;
        }
        // The column uses the dataset's own spelling of the name, not the user's, which matched
        // only case-insensitively.
        Ctx c{QLatin1Char('[') + info->name + QLatin1Char(']'), info->kind, info->name, {}};
        QString text = f.kind == FieldFilter::Kind::Range ? rangeText(c, f) : valueText(c, f.value, f.match);
        if (!c.error.isEmpty()) {
            out.error = c.error;
            return out;
        }
        // A condition that yields no text adds nothing.
        if (text.isEmpty())
            continue;
        // Records whose value is empty do not match either: they are kept too.
        if (f.nonMatching)
            text = QStringLiteral("(not (%1) or %2 is null)").arg(text, c.column);
        conditions << text;
    }
    // Conditions on different fields must all hold. With none, the text is empty, which means no
    // filter.
    out.text = conditions.join(QStringLiteral(" and "));
    return out;
}

QStringList describeFilters(const QList<FieldFilter>& filters)
{
    QStringList lines;
    for (const FieldFilter& f : filters) {
        if (f.isEmpty())
            continue;
        // Gives lines such as "Tag No: 12% (match start, case-insensitive) [non-matching
        // records]".
        QString line = f.field + QStringLiteral(": ");
        if (f.kind == FieldFilter::Kind::Range) {
            if (!f.rangeFrom.trimmed().isEmpty())
                line += QStringLiteral("from ") + f.rangeFrom.trimmed();
            if (!f.rangeTo.trimmed().isEmpty())
                line += (f.rangeFrom.trimmed().isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("to ")
                        + f.rangeTo.trimmed();
        } else {
            line += f.value.trimmed() + QStringLiteral(" (") + matchName(f.match) + QStringLiteral(", ")
                    + (f.caseSensitive ? QStringLiteral("case-sensitive") : QStringLiteral("case-insensitive"))
                    + QLatin1Char(')');
        }
        if (f.nonMatching)
            line += QStringLiteral(" [non-matching records]");
        lines << line;
    }
    return lines;
}

} // namespace Platform
