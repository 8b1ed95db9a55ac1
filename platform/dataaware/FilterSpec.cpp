/*
 * Turns the filter dialog's per-field conditions into one SQL condition with "?" placeholders and
 * a list of bound values, and into the summary lines the dialog shows. buildFilterCondition looks
 * each field up in the dataset's field list. valueSql then splits a typed value on " or " and "
 * and " into terms, and termSql turns each term into a null test, an operator comparison or a
 * LIKE/GLOB pattern. Every step that writes a placeholder appends its value to the shared
 * Ctx.values list at that moment, so the values line up with the "?" in text order. The first
 * value that cannot be read sets Ctx.error, which stops the build and empties the result.
 */
#include "FilterSpec.h"

#include "UserDate.h"

#include <QLocale>
#include <QRegularExpression>
#include <QTime>

namespace Platform {

// Whitespace-only text counts as empty, so such a filter adds no condition and no summary line.
bool FieldFilter::isEmpty() const
{
    if (kind == Kind::Range)
        return rangeFrom.trimmed().isEmpty() && rangeTo.trimmed().isEmpty();
    return value.trimmed().isEmpty();
}

// Example: Tag"No becomes "Tag""No", which SQL reads back as the single identifier Tag"No.
QString quoteFilterIdentifier(const QString& name)
{
    QString n = name;
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

namespace {

// Holds the state for building one field's condition. column is what the SQL names and fieldName
// is what messages name. values points at the condition's bound-value list, and error, once set,
// aborts this field and the whole condition.
struct Ctx {
    QString column;        // quoted field name
    FilterFieldKind kind;
    bool caseSensitive;
    QString fieldName;
    QVariantList* values;
    QString error;
};

bool isTemporal(FilterFieldKind k)
{
    return k == FilterFieldKind::Date || k == FilterFieldKind::DateTime || k == FilterFieldKind::Time;
}

// The typed text as the value the store keeps, or an invalid QVariant.
QVariant storeValue(Ctx& c, const QString& typed)
{
    // Only text keeps the user's spacing; other kinds are read from the trimmed text. Example:
    // "$1,250.50" becomes 1250.5, "9:05" becomes "09:05:00", and "Yes" becomes 1.
    const QString t = typed.trimmed();
    switch (c.kind) {
    case FilterFieldKind::Text:
        return typed;
    case FilterFieldKind::Number: {
        QString n = t;
        n.remove(QLatin1Char('$'));
        n.remove(QLatin1Char(','));
        bool ok = false;
        // The C locale always reads "." as the decimal point, whatever the system locale. "$" and
        // "," were removed first, so thousands separators are dropped rather than read.
        const double d = QLocale::c().toDouble(n, &ok);
        if (!ok) {
            c.error = QStringLiteral("\"%1\" is not a valid number for the field \"%2\".").arg(t, c.fieldName);
            return {};
        }
        return d;
    }
    case FilterFieldKind::Date:
    case FilterFieldKind::DateTime: {
        const auto r = parseUserDate(t);
        if (!r.ok || !r.date) {
            c.error = QStringLiteral("\"%1\" is not a valid date for the field \"%2\".").arg(t, c.fieldName);
            return {};
        }
        // Dates are bound as yyyy-MM-dd text, the same width as the ten characters lhs takes from
        // a date-time column.
        return r.date->toString(QStringLiteral("yyyy-MM-dd"));
    }
    case FilterFieldKind::Time: {
        // Seconds are optional: the longer format is tried first, then H:mm.
        QTime tm = QTime::fromString(t, QStringLiteral("H:mm:ss"));
        if (!tm.isValid())
            tm = QTime::fromString(t, QStringLiteral("H:mm"));
        if (!tm.isValid()) {
            c.error = QStringLiteral("\"%1\" is not a valid time for the field \"%2\".").arg(t, c.fieldName);
            return {};
        }
        return tm.toString(QStringLiteral("HH:mm:ss"));
    }
    case FilterFieldKind::Boolean: {
        const QString l = t.toLower();
        if (l == QLatin1String("true") || l == QLatin1String("yes") || l == QLatin1String("y") || l == QLatin1String("1"))
            return 1;
        if (l == QLatin1String("false") || l == QLatin1String("no") || l == QLatin1String("n") || l == QLatin1String("0"))
            return 0;
        c.error = QStringLiteral("\"%1\" is not a valid value for the field \"%2\".").arg(t, c.fieldName);
        return {};
    }
    }
    return {};
}

// The column as compared: text folded unless case counts, timestamps by their date.
QString lhs(const Ctx& c)
{
    // Folding both sides with lower() makes the comparison ignore case; rhs folds the bound value
    // the same way.
    if (c.kind == FilterFieldKind::Text && !c.caseSensitive)
        return QStringLiteral("lower(%1)").arg(c.column);
    if (c.kind == FilterFieldKind::DateTime)
        return QStringLiteral("substr(%1, 1, 10)").arg(c.column);
    return c.column;
}

QString rhs(const Ctx& c)
{
    if (c.kind == FilterFieldKind::Text && !c.caseSensitive)
        return QStringLiteral("lower(?)");
    return QStringLiteral("?");
}

QString bindCompare(Ctx& c, const QString& op, const QString& typed)
{
    const QVariant v = storeValue(c, typed);
    if (!v.isValid())
        return {};
    // The value is appended before the fragment is returned, which keeps the bound values in the
    // order their "?" appear.
    c.values->append(v);
    return QStringLiteral("%1 %2 %3").arg(lhs(c), op, rhs(c));
}

// A LIKE pattern where only the given "%" are wildcards: "_" and "\" are escaped.
QString likePattern(const QString& text)
{
    QString p;
    for (QChar ch : text) {
        // Example: "A_1%" becomes "A\_1%", so the underscore matches only itself while "%" stays a
        // wildcard; the ESCAPE '\' in bindPattern names this escape character.
        if (ch == QLatin1Char('_') || ch == QLatin1Char('\\'))
            p += QLatin1Char('\\');
        p += ch;
    }
    return p;
}

// The same for GLOB (case-sensitive): "%" becomes "*", the GLOB specials are bracketed.
QString globPattern(const QString& text)
{
    QString p;
    for (QChar ch : text) {
        // Example: "12%" becomes "12*", and "a*b" becomes "a[*]b", where the bracketed star
        // matches only a star.
        if (ch == QLatin1Char('%'))
            p += QLatin1Char('*');
        else if (ch == QLatin1Char('*') || ch == QLatin1Char('?') || ch == QLatin1Char('['))
            p += QLatin1Char('[') + QString(ch) + QLatin1Char(']');
        else
            p += ch;
    }
    return p;
}

QString bindPattern(Ctx& c, const QString& pattern)
{
    // Non-text columns such as numbers are cast, so a pattern like "12%" can match their text
    // form.
    const QString column = c.kind == FilterFieldKind::Text ? c.column : QStringLiteral("CAST(%1 AS TEXT)").arg(c.column);
    // GLOB is used only for case-sensitive text; every other pattern goes through LIKE with both
    // sides folded to lower case.
    if (c.caseSensitive && c.kind == FilterFieldKind::Text) {
        c.values->append(globPattern(pattern));
        return QStringLiteral("%1 GLOB ?").arg(column);
    }
    c.values->append(likePattern(pattern));
    return QStringLiteral("lower(%1) LIKE lower(?) ESCAPE '\\'").arg(column);
}

QString termSql(Ctx& c, const QString& rawTerm, FilterMatch match)
{
    QString term = rawTerm.trimmed();
    const QString lower = term.toLower();
    // Null tests bind no value and use the bare column, not the folded one.
    if (lower == QLatin1String("null") || lower == QLatin1String("is null"))
        return QStringLiteral("%1 IS NULL").arg(c.column);
    if (lower == QLatin1String("not null") || lower == QLatin1String("is not null"))
        return QStringLiteral("%1 IS NOT NULL").arg(c.column);

    // Two-character operators come first in the alternation, so "<= 5" is not read as "<" followed
    // by the value "= 5".
    static const QRegularExpression opRx(QStringLiteral(R"(^(<>|<=|>=|=|<|>)\s*(.*)$)"));
    if (const auto m = opRx.match(term); m.hasMatch()) {
        const QString op = m.captured(1);
        const QString v = m.captured(2);
        if (v.trimmed().isEmpty()) {
            c.error = QStringLiteral("A value is missing after \"%1\" for the field \"%2\".").arg(op, c.fieldName);
            return {};
        }
        return bindCompare(c, op, v);
    }

    // Any "%" makes the term a pattern, whatever match was chosen; date, time and boolean fields
    // take no pattern.
    if (term.contains(QLatin1Char('%'))) {
        if (isTemporal(c.kind) || c.kind == FilterFieldKind::Boolean) {
            c.error = QStringLiteral("\"%1\" is not a valid value for the field \"%2\".").arg(term, c.fieldName);
            return {};
        }
        return bindPattern(c, term);
    }
    // Non-text kinds always compare for equality. For text, the match setting picks equality, a
    // prefix pattern or a contains pattern: "Smith" with Start binds "Smith%", and with Anywhere
    // it binds "%Smith%".
    if (c.kind != FilterFieldKind::Text || match == FilterMatch::Exact)
        return bindCompare(c, QStringLiteral("="), c.kind == FilterFieldKind::Text ? rawTerm.trimmed() : term);
    if (match == FilterMatch::Start)
        return bindPattern(c, term + QLatin1Char('%'));
    return bindPattern(c, QLatin1Char('%') + term + QLatin1Char('%'));
}

QString valueSql(Ctx& c, const QString& value, FilterMatch match)
{
    const QString t = value.trimmed();
    // A value in double quotes is literal: no operators, no "or"/"and".
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"'))) {
        const QString literal = t.mid(1, t.size() - 2);
        // A quoted value still follows the match setting for text: Exact compares, while Start and
        // Anywhere wrap it in "%". Quoting lets a value such as "a or b" or "<5" be searched as
        // plain text.
        if (c.kind != FilterFieldKind::Text || match == FilterMatch::Exact)
            return bindCompare(c, QStringLiteral("="), literal);
        QString escaped = literal;
        escaped.replace(QLatin1Char('%'), QString()); // literal text cannot carry a wildcard
        return match == FilterMatch::Start ? bindPattern(c, escaped + QLatin1Char('%'))
                                           : bindPattern(c, QLatin1Char('%') + escaped + QLatin1Char('%'));
    }
    // Splitting on " or " first and then on " and " makes AND bind tighter: "a and b or c" becomes
    // ((a AND b) OR c). Both words need whitespace around them, so a value like "Oregon" is not
    // split.
    static const QRegularExpression orRx(QStringLiteral(R"(\s+or\s+)"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression andRx(QStringLiteral(R"(\s+and\s+)"), QRegularExpression::CaseInsensitiveOption);
    QStringList alternatives;
    for (const QString& alt : t.split(orRx, Qt::SkipEmptyParts)) {
        QStringList parts;
        for (const QString& part : alt.split(andRx, Qt::SkipEmptyParts)) {
            const QString sql = termSql(c, part, match);
            // An error leaves earlier values already appended; buildFilterCondition discards them
            // by resetting the whole result.
            if (!c.error.isEmpty())
                return {};
            parts << sql;
        }
        alternatives << (parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')'));
    }
    if (alternatives.isEmpty())
        return {};
    return alternatives.size() == 1 ? alternatives.first() : QLatin1Char('(') + alternatives.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

QString rangeSql(Ctx& c, const FieldFilter& f)
{
    QStringList parts;
    // Both bounds are inclusive, and an empty bound leaves that side open. From 60 alone gives
    // "Birth Weight" >= ? with 60 bound; from 60 to 90 gives a parenthesized pair joined by AND.
    if (!f.rangeFrom.trimmed().isEmpty()) {
        parts << bindCompare(c, QStringLiteral(">="), f.rangeFrom);
        if (!c.error.isEmpty())
            return {};
    }
    if (!f.rangeTo.trimmed().isEmpty()) {
        parts << bindCompare(c, QStringLiteral("<="), f.rangeTo);
        if (!c.error.isEmpty())
            return {};
    }
    if (parts.isEmpty())
        return {};
    return parts.size() == 1 ? parts.first() : QLatin1Char('(') + parts.join(QStringLiteral(" AND ")) + QLatin1Char(')');
}

QString matchName(FilterMatch m)
{
    switch (m) {
    case FilterMatch::Exact: return QStringLiteral("exact match");
    case FilterMatch::Start: return QStringLiteral("match start");
    case FilterMatch::Anywhere: return QStringLiteral("match any part");
    }
    return {};
}

} // namespace

FilterCondition buildFilterCondition(const QList<FieldFilter>& filters, const QList<FilterFieldInfo>& fields)
{
    FilterCondition out;
    QStringList conditions;
    for (const FieldFilter& f : filters) {
        if (f.isEmpty())
            continue;
        const FilterFieldInfo* info = nullptr;
        for (const auto& fi : fields) {
            // Field names match without regard to case, and the dataset's own spelling of the name
            // is what goes into the SQL.
            if (fi.name.compare(f.field, Qt::CaseInsensitive) == 0) {
                info = &fi;
                break;
            }
        }
        if (!info) {
            // Resetting the result drops the values bound for earlier fields, so a failed build
            // carries only the error.
            out = {};
            out.error = QStringLiteral("The field \"%1\" does not exist.").arg(f.field);
            return out;
        }
        Ctx c{quoteFilterIdentifier(info->name), info->kind, f.caseSensitive, info->name, &out.values, {}};
        QString sql = f.kind == FieldFilter::Kind::Range ? rangeSql(c, f) : valueSql(c, f.value, f.match);
        if (!c.error.isEmpty()) {
            out = {};
            out.error = c.error;
            return out;
        }
        if (sql.isEmpty())
            continue;
        if (f.nonMatching)
            sql = QStringLiteral("NOT COALESCE((%1), 0)").arg(sql);
        conditions << sql;
    }
    // With no conditions sql stays empty, which means no filter. One condition stays bare; several
    // are each parenthesized, so an OR inside one cannot mix with the AND between fields.
    out.sql = conditions.size() == 1 ? conditions.first() : conditions.join(QStringLiteral(" AND "));
    if (conditions.size() > 1) {
        for (QString& s : conditions)
            s = QLatin1Char('(') + s + QLatin1Char(')');
        out.sql = conditions.join(QStringLiteral(" AND "));
    }
    return out;
}

QStringList describeFilters(const QList<FieldFilter>& filters)
{
    QStringList lines;
    for (const FieldFilter& f : filters) {
        if (f.isEmpty())
            continue;
        QString line = f.field + QStringLiteral(": ");
        if (f.kind == FieldFilter::Kind::Range) {
            // A range with only an upper bound reads "to 90", with no leading space.
            if (!f.rangeFrom.trimmed().isEmpty())
                line += QStringLiteral("from ") + f.rangeFrom.trimmed();
            if (!f.rangeTo.trimmed().isEmpty())
                line += (f.rangeFrom.trimmed().isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("to ") + f.rangeTo.trimmed();
        } else {
            line += f.value.trimmed() + QStringLiteral(" (") + matchName(f.match) + QStringLiteral(", ")
                + (f.caseSensitive ? QStringLiteral("case-sensitive") : QStringLiteral("case-insensitive")) + QLatin1Char(')');
        }
        if (f.nonMatching)
            line += QStringLiteral(" [non-matching records]");
        lines << line;
    }
    return lines;
}

} // namespace Platform
