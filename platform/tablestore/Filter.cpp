/*
 * Translates a filter text into an SQL condition with "?" placeholders and the values bound to
 * them. translateFilter builds a Parser, whose constructor reads the first token, and run then
 * parses by recursive descent: "or" over "and", "and" over "not", and "not" over a parenthesis or
 * a comparison. Each level looks at tok_ and calls advance to consume it. Field names become
 * column SQL through the resolve callback, and values go into params_ in the order their
 * placeholders appear. Malformed text throws a StoreError of kind Usage naming the table.
 */
#include "platform/tablestore/Filter.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Values.h"

namespace Platform::TableStore {

namespace {
// Bare is any unquoted word: keywords, field names and unquoted values alike. End marks the end of
// the text.
enum class Tok { End, Field, String, Bare, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
    QChar quote = {}; // of a String: ' or "
};

// Nesting of "(" and "not" that a filter may use; deeper texts are refused, not run.
constexpr int MaxDepth = 32;
// Values one filter may bind (the engine's own limit lies a little above).
constexpr int MaxValues = 30000;

class Parser {
public:
    Parser(const QString& text, bool noCase, const std::function<bool(const QString&, FilterColumn&)>& resolve,
           const QString& table)
        : s_(text), noCase_(noCase), resolve_(resolve), table_(table)
    {
        // The first token is read here so that every parse step can inspect tok_ before consuming
        // it.
        advance();
    }

    FilterSql run()
    {
        FilterSql out;
        out.condition = expr(0);
        // A token left over after a whole expression is refused: in "a = 1 b", "a = 1" parses and
        // the Bare "b" remains.
        if (tok_.kind != Tok::End)
            error(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        // This is checked only after the whole parse, so the count covers the values of every
        // branch.
        if (params_.size() > MaxValues)
            error(QStringLiteral("more than %1 values").arg(MaxValues));
        out.params = params_;
        return out;
    }

private:
    [[noreturn]] void error(const QString& why) const
    {
        const int shown = 200;
        // The quoted text is cut to 200 characters plus "..." to keep the message short.
        const QString text = s_.size() > shown ? s_.left(shown) + QStringLiteral("...") : s_;
        throw StoreError(StoreError::Kind::Usage, table_, QStringLiteral("apply the filter"),
                         QStringLiteral("%1 in filter \"%2\"").arg(why, text));
    }

    void advance()
    {
        while (i_ < s_.size() && s_[i_].isSpace())
            ++i_;
        tok_ = Token();
        if (i_ >= s_.size())
            return;
        const QChar c = s_[i_];
        if (c == QLatin1Char('[')) {
            // A bracketed name cannot contain "]". It is trimmed, so "[ Sex ]" resolves as "Sex".
            const int end = s_.indexOf(QLatin1Char(']'), i_);
            if (end < 0)
                error(QStringLiteral("missing ]"));
            tok_ = {Tok::Field, s_.mid(i_ + 1, end - i_ - 1).trimmed(), QChar()};
            i_ = end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = i_ + 1;
            for (;; ++j) {
                if (j >= s_.size())
                    error(QStringLiteral("missing closing quote"));
                if (s_[j] == c) {
                    // Inside quotes a doubled quote stands for one, so 'O''Brien' yields O'Brien.
                    if (j + 1 < s_.size() && s_[j + 1] == c) { // doubled quote
                        v += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                v += s_[j];
            }
            tok_ = {Tok::String, v, c};
            i_ = j + 1;
        } else if (c == QLatin1Char('(')) {
            tok_ = {Tok::LParen, QStringLiteral("("), QChar()};
            ++i_;
        } else if (c == QLatin1Char(')')) {
            tok_ = {Tok::RParen, QStringLiteral(")"), QChar()};
            ++i_;
        } else if (QStringLiteral("=<>!").contains(c)) {
            // An operator takes at most two characters, the second from "=<>": "<=" is one token,
            // "<>=" gives "<>" then "=", and a lone "!" is later refused as unknown.
            int j = i_ + 1;
            while (j < s_.size() && QStringLiteral("=<>").contains(s_[j]) && j - i_ < 2)
                ++j;
            tok_ = {Tok::Op, s_.mid(i_, j - i_), QChar()};
            i_ = j;
        } else {
            int j = i_;
            // A bare word stops at a space or at any character that starts another token, so "x=1"
            // splits into x, = and 1.
            while (j < s_.size() && !s_[j].isSpace() && !QStringLiteral("()=<>!'\"[").contains(s_[j]))
                ++j;
            tok_ = {Tok::Bare, s_.mid(i_, j - i_), QChar()};
            i_ = j;
        }
    }

    bool isWord(const char* w) const
    {
        // Keywords match without regard to case and only as Bare tokens; a quoted 'or' is a
        // String.
        return tok_.kind == Tok::Bare && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    // Chains of "or" and "and" are gathered in one pass and joined as a balanced tree, so
    // that neither this parser nor the engine's goes as deep as the chain is long.
    static QString joined(const QStringList& terms, int from, int to, const QString& op)
    {
        // A single term comes back unparenthesised. Four AND terms a, b, c, d give "((a AND b) AND
        // (c AND d))", and left-to-right order is kept, so params stay aligned.
        if (to - from == 1)
            return terms[from];
        const int mid = from + (to - from) / 2;
        return QStringLiteral("(%1 %2 %3)").arg(joined(terms, from, mid, op), op, joined(terms, mid, to, op));
    }

    QString expr(int depth)
    {
        QStringList terms{andExpr(depth)};
        while (isWord("or")) {
            advance();
            terms << andExpr(depth);
        }
        return joined(terms, 0, int(terms.size()), QStringLiteral("OR"));
    }

    QString andExpr(int depth)
    {
        QStringList terms{notExpr(depth)};
        while (isWord("and")) {
            advance();
            terms << notExpr(depth);
        }
        return joined(terms, 0, int(terms.size()), QStringLiteral("AND"));
    }

    void enter(int depth) const
    {
        if (depth > MaxDepth)
            error(QStringLiteral("the filter nests deeper than %1 levels").arg(MaxDepth));
    }

    QString notExpr(int depth)
    {
        int nots = 0;
        while (isWord("not")) {
            // Each "not" counts as one level: "not not x" at depth 0 checks 1, then 2.
            enter(depth + ++nots);
            advance();
        }
        QString e;
        if (tok_.kind == Tok::LParen) {
            // A parenthesis adds one level beyond the nots before it. The deeper depth is passed
            // down, so nesting accumulates across recursion, while "and" and "or" chains stay at
            // the same depth.
            enter(depth + nots + 1);
            advance();
            e = expr(depth + nots + 1); // a compound comes back in parentheses already
            if (tok_.kind != Tok::RParen)
                error(QStringLiteral("missing )"));
            advance();
        } else {
            e = comparison();
        }
        // The nots wrap from the inside out: "not not x" becomes "(NOT (NOT x))".
        for (int n = 0; n < nots; ++n)
            e = QStringLiteral("(NOT %1)").arg(e);
        return e;
    }

    QString comparison()
    {
        FilterColumn col;
        if (tok_.kind == Tok::Field || tok_.kind == Tok::Bare) {
            if (!resolve_(tok_.text, col))
                error(QStringLiteral("unknown field \"%1\"").arg(tok_.text));
        } else {
            error(QStringLiteral("a field name was expected"));
        }
        advance();
        // IS [NOT] NULL
        if (isWord("is")) {
            advance();
            bool neg = false;
            if (isWord("not")) {
                neg = true;
                advance();
            }
            if (!isWord("null"))
                error(QStringLiteral("NULL expected after IS"));
            advance();
            // "[Sex] is not null" gives the column followed by IS NOT NULL and binds no value.
            return QStringLiteral("%1 IS %2NULL").arg(col.sql, neg ? QStringLiteral("NOT ") : QString());
        }
        QString op;
        if (tok_.kind == Tok::Op)
            op = tok_.text;
        else if (isWord("like"))
            op = QStringLiteral("LIKE");
        else
            error(QStringLiteral("an operator was expected"));
        // "!=" and "<>" both become "<>", and "==" becomes "=".
        if (op == QLatin1String("!=") || op == QLatin1String("<>"))
            op = QStringLiteral("<>");
        else if (op == QLatin1String("=="))
            op = QStringLiteral("=");
        else if (!QStringList{"=", "<", ">", "<=", ">=", "LIKE"}.contains(op))
            error(QStringLiteral("unknown operator \"%1\"").arg(op));
        advance();

        // A column of type None is handled as text. COLLATE NOCASE is added only to text columns,
        // and only when caseInsensitive was given.
        const bool text = isTextType(col.type) || col.type == FieldType::None;
        const QString collate = (text && noCase_) ? QStringLiteral(" COLLATE NOCASE") : QString();
        // Right side: another field, null, or a value.
        if (tok_.kind == Tok::Field) {
            FilterColumn other;
            if (!resolve_(tok_.text, other))
                error(QStringLiteral("unknown field \"%1\"").arg(tok_.text));
            advance();
            // A field-to-field comparison binds nothing, and the collation follows the second
            // column.
            return QStringLiteral("%1 %2 %3%4").arg(col.sql, op, other.sql, collate);
        }
        if (tok_.kind != Tok::String && tok_.kind != Tok::Bare)
            error(QStringLiteral("a value was expected"));
        const bool quoted = tok_.kind == Tok::String;
        // A value in double quotes is taken as it stands: no "%" or "*" pattern.
        const bool literal = quoted && tok_.quote == QLatin1Char('"');
        QString value = tok_.text;
        advance();
        // Only an unquoted null means NULL; a quoted 'null' is a text value.
        if (!quoted && value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            if (op == QLatin1String("="))
                return QStringLiteral("%1 IS NULL").arg(col.sql);
            if (op == QLatin1String("<>"))
                return QStringLiteral("%1 IS NOT NULL").arg(col.sql);
            error(QStringLiteral("NULL compares only with = or <>"));
        }
        // With "=" or "<>", an empty quoted value becomes a null test. With other operators it
        // falls through as an empty text.
        if (quoted && value.isEmpty()) {
            // The store keeps no empty text: '' means empty.
            if (op == QLatin1String("="))
                return QStringLiteral("%1 IS NULL").arg(col.sql);
            if (op == QLatin1String("<>"))
                return QStringLiteral("%1 IS NOT NULL").arg(col.sql);
        }
        const bool like = op == QLatin1String("LIKE");
        // A trailing "*" in a single-quoted value makes a prefix pattern, so 'Ab*' is matched as
        // Ab%.
        const bool starPattern = !like && quoted && !literal && value.endsWith(QLatin1Char('*'));
        const bool wildcard = text && (like || (!literal && value.contains(QLatin1Char('%'))) || starPattern);
        // With "<" or ">" a "%" is not a wildcard, and the value is compared as it stands below.
        if (wildcard && (op == QLatin1String("=") || like || op == QLatin1String("<>"))) {
            // "\" takes the next character as it stands ("50\%").
            QString pattern = value;
            if (starPattern)
                pattern = pattern.left(pattern.size() - 1) + QLatin1Char('%');
            const QString neg = op == QLatin1String("<>") ? QStringLiteral("NOT ") : QString();
            // In case-insensitive mode the pattern is bound unchanged, with backslash as LIKE's
            // escape.
            if (noCase_) {
                params_ << pattern;
                return QStringLiteral("%1 %2LIKE ? ESCAPE '\\'").arg(col.sql, neg);
            }
            // Case-sensitive: GLOB with LIKE's wildcards translated.
            QString glob;
            // LIKE wildcards become GLOB ones and GLOB's own specials are bracketed: "A_b%" gives
            // "A?b*", and a literal "x*y" gives "x[*]y". An escaped "\%" stays "%", which GLOB
            // takes literally.
            for (int k = 0; k < pattern.size(); ++k) {
                const QChar ch = pattern[k];
                // A backslash at the very end has nothing to escape and is kept as a plain
                // character.
                if (ch == QLatin1Char('\\') && k + 1 < pattern.size()) {
                    const QChar next = pattern[++k];
                    if (next == QLatin1Char('*') || next == QLatin1Char('?') || next == QLatin1Char('['))
                        glob += QLatin1Char('[') + next + QLatin1Char(']');
                    else
                        glob += next;
                } else if (ch == QLatin1Char('%'))
                    glob += QLatin1Char('*');
                else if (ch == QLatin1Char('_'))
                    glob += QLatin1Char('?');
                else if (ch == QLatin1Char('*') || ch == QLatin1Char('?') || ch == QLatin1Char('['))
                    glob += QLatin1Char('[') + ch + QLatin1Char(']');
                else
                    glob += ch;
            }
            params_ << glob;
            return QStringLiteral("%1 %2GLOB ?").arg(col.sql, neg);
        }
        // LIKE always takes the wildcard path on a text column, so reaching this point means the
        // column is not text.
        if (op == QLatin1String("LIKE"))
            error(QStringLiteral("LIKE needs a text field"));
        QString why;
        // The value is converted to the column's stored form, with None converted as Alpha. A
        // failed conversion reports toStored's reason, or "invalid value" when it gives none.
        const QVariant stored = toStored(col.type == FieldType::None ? FieldType::Alpha : col.type, 0, value, &why);
        if (!stored.isValid())
            error(why.isEmpty() ? QStringLiteral("invalid value") : why);
        params_ << stored;
        return QStringLiteral("%1 %2 ?%3").arg(col.sql, op, collate);
    }

    QString s_;
    int i_ = 0;
    Token tok_;
    bool noCase_;
    // This holds a reference to the caller's function, so a Parser must not outlive it;
    // translateFilter keeps it within one call.
    const std::function<bool(const QString&, FilterColumn&)>& resolve_;
    QString table_;
    // Values are kept in the order their "?" placeholders appear in the condition.
    QVariantList params_;
};
} // namespace

FilterSql translateFilter(const QString& text, bool caseInsensitive,
                          const std::function<bool(const QString&, FilterColumn&)>& resolve, const QString& table)
{
    // Blank text yields an empty condition and no values, without building a Parser.
    if (text.trimmed().isEmpty())
        return {};
    Parser p(text, caseInsensitive, resolve, table);
    return p.run();
}

} // namespace Platform::TableStore
