/*
 * Checks a value against an edit picture by turning the picture into an anchored, case-insensitive
 * regular expression, built once per picture text and cached for the life of the program.
 * PictureParser walks the picture with one cursor that its recursive sequence and item calls
 * share, so a bracket or brace group consumes its own closing character. An empty picture, or one
 * whose expression does not compile, accepts every value.
 */
#include "platform/tablestore/Picture.h"

#include <QHash>
#include <QRegularExpression>

namespace Platform::TableStore {

namespace {
// Turns a picture into a regular expression: # digit, ? letter, & letter, @ any, ! any,
// ; takes the next character literally, *n repeats the next item n times (* alone: any
// number of times), [..] is optional, {a,b} is one of the choices.
class PictureParser {
public:
    explicit PictureParser(const QString& p) : p_(p) {}

    QString run()
    {
        // No stop characters, so the whole picture is read; the group wrapping keeps a top-level
        // alternation from a {..} choice inside the anchors.
        QString re = sequence(QString());
        return QStringLiteral("^(?:") + re + QStringLiteral(")$");
    }

private:
    QString sequence(const QString& stops)
    {
        QString out;
        // A stop character ends the sequence without being consumed; the caller that asked for it
        // steps over it.
        while (i_ < p_.size() && !stops.contains(p_[i_]))
            out += item();
        return out;
    }

    QString item()
    {
        const QChar c = p_[i_++];
        switch (c.unicode()) {
        case '#':
            return QStringLiteral("[0-9]");
        case '?':
        case '&':
            return QStringLiteral("\\p{L}");
        case '@':
        case '!':
            return QStringLiteral(".");
        case ';':
            // A ';' at the very end of the picture adds nothing.
            if (i_ < p_.size())
                return QRegularExpression::escape(QString(p_[i_++]));
            return {};
        case '*': {
            QString count;
            while (i_ < p_.size() && p_[i_].isDigit())
                count += p_[i_++];
            // A count with nothing after it adds nothing. Example: "*3#" gives "(?:[0-9]){3}",
            // "*?" gives "(?:\p{L})*".
            if (i_ >= p_.size())
                return {};
            const QString next = item();
            return QStringLiteral("(?:%1)%2")
                .arg(next, count.isEmpty() ? QStringLiteral("*") : QStringLiteral("{%1}").arg(count));
        }
        case '[': {
            const QString inner = sequence(QStringLiteral("]"));
            // Steps over the closing ']'; an unclosed '[' makes the rest of the picture optional.
            if (i_ < p_.size())
                ++i_;
            return QStringLiteral("(?:%1)?").arg(inner);
        }
        case '{': {
            QStringList choices;
            for (;;) {
                // Each choice ends at ',' or '}'. Example: "{Y,N}" gives "(?:Y|N)", and with the
                // case-insensitive option "y" matches too.
                choices << sequence(QStringLiteral(",}"));
                if (i_ >= p_.size())
                    break;
                const QChar s = p_[i_++];
                if (s == QLatin1Char('}'))
                    break;
            }
            return QStringLiteral("(?:%1)").arg(choices.join(QLatin1Char('|')));
        }
        default:
            return QRegularExpression::escape(QString(c));
        }
    }

    QString p_;
    int i_ = 0;
};
} // namespace

bool matchesPicture(const QString& picture, const QString& value)
{
    if (picture.isEmpty())
        return true;
    // Keyed by picture text; an expression that failed to compile stays cached, so it is never
    // rebuilt.
    static QHash<QString, QRegularExpression> cache;
    auto it = cache.find(picture);
    if (it == cache.end()) {
        PictureParser parser(picture);
        it = cache.insert(picture, QRegularExpression(parser.run(), QRegularExpression::CaseInsensitiveOption));
    }
    if (!it->isValid())
        return true; // a picture we cannot read checks nothing
    return it->match(value).hasMatch();
}

} // namespace Platform::TableStore
