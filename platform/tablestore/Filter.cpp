#include "Filter.h"
#include "StoreError.h"
#include "Values.h"

namespace Platform::TableStore {

namespace {
enum class Tok { End, Field, String, Bare, LParen, RParen, Op };

struct Token {
    Tok kind = Tok::End;
    QString text;
};

class Parser {
public:
    Parser(const QString& text, bool noCase,
           const std::function<bool(const QString&, FilterColumn&)>& resolve, const QString& table)
        : s_(text), noCase_(noCase), resolve_(resolve), table_(table)
    {
        advance();
    }

    FilterSql run()
    {
        FilterSql out;
        out.condition = expr();
        if (tok_.kind != Tok::End)
            error(QStringLiteral("unexpected \"%1\"").arg(tok_.text));
        out.params = params_;
        return out;
    }

private:
    [[noreturn]] void error(const QString& why) const
    {
        throw StoreError(StoreError::Kind::Usage, table_, QStringLiteral("apply the filter"),
                         QStringLiteral("%1 in filter \"%2\"").arg(why, s_));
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
            const int end = s_.indexOf(QLatin1Char(']'), i_);
            if (end < 0)
                error(QStringLiteral("missing ]"));
            tok_ = {Tok::Field, s_.mid(i_ + 1, end - i_ - 1).trimmed()};
            i_ = end + 1;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            QString v;
            int j = i_ + 1;
            for (;; ++j) {
                if (j >= s_.size())
                    error(QStringLiteral("missing closing quote"));
                if (s_[j] == c) {
                    if (j + 1 < s_.size() && s_[j + 1] == c) { // doubled quote
                        v += c;
                        ++j;
                        continue;
                    }
                    break;
                }
                v += s_[j];
            }
            tok_ = {Tok::String, v};
            i_ = j + 1;
        } else if (c == QLatin1Char('(')) {
            tok_ = {Tok::LParen, QStringLiteral("(")};
            ++i_;
        } else if (c == QLatin1Char(')')) {
            tok_ = {Tok::RParen, QStringLiteral(")")};
            ++i_;
        } else if (QStringLiteral("=<>!").contains(c)) {
            int j = i_ + 1;
            while (j < s_.size() && QStringLiteral("=<>").contains(s_[j]) && j - i_ < 2)
                ++j;
            tok_ = {Tok::Op, s_.mid(i_, j - i_)};
            i_ = j;
        } else {
            int j = i_;
            while (j < s_.size() && !s_[j].isSpace() && !QStringLiteral("()=<>!'\"[").contains(s_[j]))
                ++j;
            tok_ = {Tok::Bare, s_.mid(i_, j - i_)};
            i_ = j;
        }
    }

    bool isWord(const char* w) const
    {
        return tok_.kind == Tok::Bare && tok_.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
    }

    QString expr()
    {
        QString left = andExpr();
        while (isWord("or")) {
            advance();
            left = QStringLiteral("(%1 OR %2)").arg(left, andExpr());
        }
        return left;
    }

    QString andExpr()
    {
        QString left = notExpr();
        while (isWord("and")) {
            advance();
            left = QStringLiteral("(%1 AND %2)").arg(left, notExpr());
        }
        return left;
    }

    QString notExpr()
    {
        if (isWord("not")) {
            advance();
            return QStringLiteral("(NOT %1)").arg(notExpr());
        }
        if (tok_.kind == Tok::LParen) {
            advance();
            QString e = expr();
            if (tok_.kind != Tok::RParen)
                error(QStringLiteral("missing )"));
            advance();
            return QStringLiteral("(%1)").arg(e);
        }
        return comparison();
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
            return QStringLiteral("%1 IS %2NULL").arg(col.sql, neg ? QStringLiteral("NOT ") : QString());
        }
        QString op;
        if (tok_.kind == Tok::Op)
            op = tok_.text;
        else if (isWord("like"))
            op = QStringLiteral("LIKE");
        else
            error(QStringLiteral("an operator was expected"));
        if (op == QLatin1String("!=") || op == QLatin1String("<>"))
            op = QStringLiteral("<>");
        else if (op == QLatin1String("=="))
            op = QStringLiteral("=");
        else if (!QStringList{"=", "<", ">", "<=", ">=", "LIKE"}.contains(op))
            error(QStringLiteral("unknown operator \"%1\"").arg(op));
        advance();

        const bool text = isTextType(col.type) || col.type == FieldType::None;
        const QString collate = (text && noCase_) ? QStringLiteral(" COLLATE NOCASE") : QString();
        // Right side: another field, null, or a value.
        if (tok_.kind == Tok::Field) {
            FilterColumn other;
            if (!resolve_(tok_.text, other))
                error(QStringLiteral("unknown field \"%1\"").arg(tok_.text));
            advance();
            return QStringLiteral("%1 %2 %3%4").arg(col.sql, op, other.sql, collate);
        }
        if (tok_.kind != Tok::String && tok_.kind != Tok::Bare)
            error(QStringLiteral("a value was expected"));
        const bool quoted = tok_.kind == Tok::String;
        QString value = tok_.text;
        advance();
        if (!quoted && value.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) {
            if (op == QLatin1String("="))
                return QStringLiteral("%1 IS NULL").arg(col.sql);
            if (op == QLatin1String("<>"))
                return QStringLiteral("%1 IS NOT NULL").arg(col.sql);
            error(QStringLiteral("NULL compares only with = or <>"));
        }
        if (quoted && value.isEmpty()) {
            // The store keeps no empty text: '' means empty.
            if (op == QLatin1String("="))
                return QStringLiteral("%1 IS NULL").arg(col.sql);
            if (op == QLatin1String("<>"))
                return QStringLiteral("%1 IS NOT NULL").arg(col.sql);
        }
        const bool wildcard = text && (op == QLatin1String("LIKE") || value.contains(QLatin1Char('%'))
                                       || (quoted && value.endsWith(QLatin1Char('*'))));
        if (wildcard && (op == QLatin1String("=") || op == QLatin1String("LIKE") || op == QLatin1String("<>"))) {
            QString pattern = value;
            if (pattern.endsWith(QLatin1Char('*')))
                pattern = pattern.left(pattern.size() - 1) + QLatin1Char('%');
            const QString neg = op == QLatin1String("<>") ? QStringLiteral("NOT ") : QString();
            if (noCase_) {
                params_ << pattern;
                return QStringLiteral("%1 %2LIKE ?").arg(col.sql, neg);
            }
            // Case-sensitive: GLOB with LIKE's wildcards translated.
            QString glob;
            for (QChar ch : pattern) {
                if (ch == QLatin1Char('%'))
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
        if (op == QLatin1String("LIKE"))
            error(QStringLiteral("LIKE needs a text field"));
        QString why;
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
    const std::function<bool(const QString&, FilterColumn&)>& resolve_;
    QString table_;
    QVariantList params_;
};
} // namespace

FilterSql translateFilter(const QString& text, bool caseInsensitive,
                          const std::function<bool(const QString&, FilterColumn&)>& resolve,
                          const QString& table)
{
    if (text.trimmed().isEmpty())
        return {};
    Parser p(text, caseInsensitive, resolve, table);
    return p.run();
}

} // namespace Platform::TableStore
