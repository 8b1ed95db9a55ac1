/*
 * Joins several PDF files into one PDF whose pages are those of every part, in order. Each part is
 * read through its last cross-reference table and trailer to find its objects, its catalogue, its
 * information dictionary and the one-level page tree under the catalogue. Every object is then
 * given a new number, and each is copied with its references renumbered. Only the first part's
 * catalogue and information are kept, along with a single page-tree root listing all parts' pages.
 * A new cross-reference table and trailer close the output. The lexer below is shared by the
 * parsing and the copying, and works on byte ranges of each part.
 */
#include "platform/grid/PdfJoin.h"

#include <QIODevice>

#include <algorithm>
#include <cstring>

namespace Platform {

namespace {

// The tokens of PDF syntax that the joiner needs to tell apart: enough to find references
// ("12 0 R") outside strings, and where an object's stream begins.
enum class Tok { End, Number, Name, String, Open, Close, Keyword, Other };

// A token is the half-open byte range [from, to) of the data; End has from == to at the end of the
// range.
struct Token {
    Tok kind = Tok::End;
    qsizetype from = 0, to = 0;
};

// The PDF white-space characters, NUL among them.
bool isSpace(char c)
{
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

// The NUL test is needed because strchr also finds the string's terminating NUL, which would make
// '\0' a delimiter.
bool isDelimiter(char c)
{
    return c != '\0' && std::strchr("()<>[]{}/%", c) != nullptr;
}

// Reads tokens from [at, end) of data it does not own, so the byte array must outlive the lexer.
class Lexer {
public:
    Lexer(const QByteArray& data, qsizetype at, qsizetype end) : m_d(data.constData()), m_at(at), m_end(end) {}

    // White space and % comments are skipped first; once the range is used up, the token is End.
    Token next()
    {
        for (;;) {
            while (m_at < m_end && isSpace(m_d[m_at]))
                ++m_at;
            if (m_at < m_end && m_d[m_at] == '%') {
                while (m_at < m_end && m_d[m_at] != '\n' && m_d[m_at] != '\r')
                    ++m_at;
                continue;
            }
            break;
        }
        Token t;
        t.from = m_at;
        if (m_at >= m_end) {
            t.to = m_at;
            return t;
        }
        const char c = m_d[m_at];
        // A literal string ends at the ')' that brings nesting back to zero, and a backslash skips
        // the next byte. For "(a(b)c)" depth goes 1, 2, 1, 0, and the token stops after the last
        // ')'.
        if (c == '(') {
            int depth = 0;
            while (m_at < m_end) {
                const char s = m_d[m_at++];
                if (s == '\\')
                    ++m_at;
                else if (s == '(')
                    ++depth;
                else if (s == ')' && --depth == 0)
                    break;
            }
            t.kind = Tok::String;
        } else if (c == '<' && m_at + 1 < m_end && m_d[m_at + 1] == '<') {
            m_at += 2;
            t.kind = Tok::Open;
        } else if (c == '<') {
            while (m_at < m_end && m_d[m_at] != '>')
                ++m_at;
            ++m_at;
            t.kind = Tok::String;
        } else if (c == '>' && m_at + 1 < m_end && m_d[m_at + 1] == '>') {
            m_at += 2;
            t.kind = Tok::Close;
        } else if (c == '[') {
            ++m_at;
            t.kind = Tok::Open;
        } else if (c == ']') {
            ++m_at;
            t.kind = Tok::Close;
        } else if (c == '/') {
            ++m_at;
            while (m_at < m_end && !isSpace(m_d[m_at]) && !isDelimiter(m_d[m_at]))
                ++m_at;
            t.kind = Tok::Name;
        } else if (isDelimiter(c)) {
            ++m_at;
            t.kind = Tok::Other;
        } else {
            while (m_at < m_end && !isSpace(m_d[m_at]) && !isDelimiter(m_d[m_at]))
                ++m_at;
            // The first byte alone decides the kind: "12", "-3" and ".5" are Numbers, while "R",
            // "obj" and "stream" are Keywords.
            t.kind = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.' ? Tok::Number : Tok::Keyword;
        }
        // The string branches can step past the end (a backslash as the last byte, or a missing
        // '>'), so the position is kept within the range.
        m_at = std::min(m_at, m_end);
        t.to = m_at;
        return t;
    }

private:
    const char* m_d;
    qsizetype m_at, m_end;
};

// True when the token's bytes are exactly the text, with no prefix match.
bool is(const QByteArray& d, const Token& t, const char* text)
{
    const qsizetype n = qsizetype(std::strlen(text));
    return t.to - t.from == n && std::memcmp(d.constData() + t.from, text, size_t(n)) == 0;
}

// The token's value when it is a whole number that fits an object number, else -1.
qint64 wholeNumber(const QByteArray& d, const Token& t)
{
    // Twelve digits at most keep v well inside qint64. Signs and decimal points give -1, so "-3"
    // and "1.5" are not object numbers.
    if (t.kind != Tok::Number || t.to - t.from > 12)
        return -1;
    qint64 v = 0;
    for (qsizetype i = t.from; i < t.to; ++i) {
        const char c = d[i];
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

// One part: its objects' places by number and the numbers the joiner needs.
struct Part {
    // Points into the caller's parts vector; the Part never owns the bytes.
    const QByteArray* data = nullptr;
    std::vector<qint64> offset; // by object number; -1 when not in use
    std::vector<qint64> end;    // where each object's bytes end (the next object or the table)
    std::vector<int> order;     // the objects in the order of the file
    // Where the "xref" keyword starts; it also serves as the end of the last object.
    qsizetype table = 0;
    // -1 until the trailer and the catalogue give them.
    int root = -1, info = -1, pages = -1;
    std::vector<int> kids;
};

// The object referred to right after the key in the object's dictionary, or -1.
int refAfter(const Part& p, int object, const char* key)
{
    const QByteArray& d = *p.data;
    Lexer lex(d, qsizetype(p.offset[size_t(object)]), qsizetype(p.end[size_t(object)]));
    for (Token t = lex.next(); t.kind != Tok::End; t = lex.next()) {
        if (t.kind == Tok::Keyword && (is(d, t, "stream") || is(d, t, "endobj")))
            return -1;
        if (t.kind == Tok::Name && is(d, t, key)) {
            const Token n = lex.next(), g = lex.next(), r = lex.next();
            const qint64 v = wholeNumber(d, n);
            return v >= 0 && wholeNumber(d, g) >= 0 && r.kind == Tok::Keyword && is(d, r, "R") ? int(v) : -1;
        }
    }
    return -1;
}

// Only the table named by the last "startxref" is read. On failure, why gets a short reason that
// joinPdfParts puts into its message.
bool parsePart(const QByteArray& d, Part& p, QString& why)
{
    p.data = &d;
    const qsizetype sx = d.lastIndexOf("startxref");
    if (sx < 0) {
        why = QStringLiteral("no cross-reference table");
        return false;
    }
    // Nine is the length of "startxref", so the number after it is read next.
    Lexer at(d, sx + 9, d.size());
    const qint64 table = wholeNumber(d, at.next());
    if (table < 0 || table >= sx) {
        why = QStringLiteral("no cross-reference table");
        return false;
    }
    p.table = qsizetype(table);
    Lexer lex(d, p.table, sx);
    if (!is(d, lex.next(), "xref")) {
        why = QStringLiteral("no cross-reference table where the file says");
        return false;
    }
    Token t = lex.next();
    // Each subsection is "first count" followed by count entries of "offset generation n|f". For
    // example, "0 3" covers objects 0, 1 and 2.
    while (t.kind == Tok::Number) {
        const qint64 first = wholeNumber(d, t), count = wholeNumber(d, lex.next());
        // The ceiling bounds the resize of offset below.
        if (first < 0 || count < 0 || first + count > 10000000) {
            why = QStringLiteral("a damaged cross-reference table");
            return false;
        }
        if (p.offset.size() < size_t(first + count))
            p.offset.resize(size_t(first + count), -1);
        for (qint64 i = 0; i < count; ++i) {
            const qint64 off = wholeNumber(d, lex.next());
            // The entry's generation is read and ignored.
            lex.next();
            const Token kind = lex.next();
            if (off < 0 || kind.kind != Tok::Keyword) {
                why = QStringLiteral("a damaged cross-reference table");
                return false;
            }
            // Only in-use entries are recorded; free ("f") entries stay -1.
            if (is(d, kind, "n")) {
                if (off >= table) {
                    why = QStringLiteral("an object past the cross-reference table");
                    return false;
                }
                p.offset[size_t(first + i)] = off;
            }
        }
        t = lex.next();
    }
    if (!is(d, t, "trailer")) {
        why = QStringLiteral("no trailer after the cross-reference table");
        return false;
    }
    // The trailer's /Root and /Info are each taken as "n g R", with the generation ignored; any
    // other form leaves them -1.
    for (t = lex.next(); t.kind != Tok::End; t = lex.next()) {
        if (t.kind != Tok::Name || !(is(d, t, "/Root") || is(d, t, "/Info")))
            continue;
        const bool root = is(d, t, "/Root");
        const qint64 n = wholeNumber(d, lex.next());
        lex.next();
        if (!is(d, lex.next(), "R"))
            continue;
        (root ? p.root : p.info) = int(n);
    }

    // Objects are sorted by offset, and each object ends where the next one begins. With offsets
    // 15, 120 and 300 and the table at 500, the ends are 120, 300 and 500.
    for (size_t n = 0; n < p.offset.size(); ++n)
        if (p.offset[n] >= 0)
            p.order.push_back(int(n));
    std::sort(p.order.begin(), p.order.end(), [&p](int a, int b) { return p.offset[size_t(a)] < p.offset[size_t(b)]; });
    p.end.assign(p.offset.size(), -1);
    for (size_t i = 0; i < p.order.size(); ++i)
        p.end[size_t(p.order[i])] = i + 1 < p.order.size() ? p.offset[size_t(p.order[i + 1])] : table;

    // Object 0 is never in use, so the test also rejects the -1 left by a missing /Root.
    auto inUse = [&p](int n) { return n > 0 && size_t(n) < p.offset.size() && p.offset[size_t(n)] >= 0; };
    if (!inUse(p.root) || (p.info >= 0 && !inUse(p.info))) {
        why = QStringLiteral("no catalogue");
        return false;
    }
    p.pages = refAfter(p, p.root, "/Pages");
    if (!inUse(p.pages)) {
        why = QStringLiteral("no page tree");
        return false;
    }
    // Qt writes every page straight under the root of the page tree.
    Lexer pages(d, qsizetype(p.offset[size_t(p.pages)]), qsizetype(p.end[size_t(p.pages)]));
    // The loop only advances to the /Kids name of the page-tree root; its body is empty.
    for (t = pages.next(); t.kind != Tok::End && !(t.kind == Tok::Name && is(d, t, "/Kids")); t = pages.next()) {
    }
    if (t.kind == Tok::End || pages.next().kind != Tok::Open) {
        why = QStringLiteral("no pages in the page tree");
        return false;
    }
    // Each kid must be "n g R" naming an in-use object whose /Parent is this page-tree root.
    // Reaching End instead of ']' fails, because End is no whole number.
    for (;;) {
        const Token n = pages.next();
        if (n.kind == Tok::Close)
            break;
        const Token g = pages.next(), r = pages.next();
        const qint64 kid = wholeNumber(d, n);
        if (kid < 0 || wholeNumber(d, g) < 0 || !is(d, r, "R") || !inUse(int(kid))
            || refAfter(p, int(kid), "/Parent") != p.pages) {
            why = QStringLiteral("a page tree of more than one level");
            return false;
        }
        p.kids.push_back(int(kid));
    }
    return true;
}

// Copies one object of a part under its new number, each reference in its dictionary renumbered
// by map (0: the part has no such object); its stream, if any, byte for byte. With kids, the
// object is the root of the page tree and gets these pages instead of its own.
bool copyObject(const Part& p, int n, int newNumber, const std::vector<int>& map, QByteArray& out,
                const QByteArray* kids = nullptr, qsizetype kidCount = 0)
{
    const QByteArray& d = *p.data;
    const qsizetype end = qsizetype(p.end[size_t(n)]);
    Lexer lex(d, qsizetype(p.offset[size_t(n)]), end);
    // The object must start with "n g obj" where n is its own number; the copy is always written
    // with generation 0.
    const Token num = lex.next(), gen = lex.next(), obj = lex.next();
    if (wholeNumber(d, num) != n || wholeNumber(d, gen) < 0 || !is(d, obj, "obj"))
        return false;
    out += QByteArray::number(newNumber) + " 0 obj";
    // Source bytes up to copied are already in out; unchanged bytes are appended in runs just
    // before each rewrite.
    qsizetype copied = obj.to;
    Token before2, before1;
    for (Token t = lex.next();; t = lex.next()) {
        if (t.kind == Tok::End)
            return false;
        // The rest, up to the object's end, goes out verbatim: the stream data, "endobj" and any
        // bytes before the next object. Nothing past this point is renumbered.
        if (t.kind == Tok::Keyword && (is(d, t, "stream") || is(d, t, "endobj"))) {
            out.append(d.constData() + copied, end - copied);
            return true;
        }
        // The old array is skipped by counting Open and Close until the depth returns to zero; the
        // new array holds the pages of every part.
        if (kids && t.kind == Tok::Name && is(d, t, "/Kids")) {
            out.append(d.constData() + copied, t.to - copied);
            out += " \n[\n" + *kids + "]";
            int depth = 0;
            for (Token a = lex.next(); a.kind != Tok::End; a = lex.next()) {
                depth += a.kind == Tok::Open ? 1 : a.kind == Tok::Close ? -1 : 0;
                if (depth == 0) {
                    copied = a.to;
                    break;
                }
            }
            // The look-behind is cleared so tokens before the rewrite can never pair with a later
            // "R".
            before1 = before2 = {};
            continue;
        }
        // The token after /Count is replaced by the total page count.
        if (kids && t.kind == Tok::Name && is(d, t, "/Count")) {
            const Token count = lex.next();
            out.append(d.constData() + copied, t.to - copied);
            out += ' ' + QByteArray::number(kidCount);
            copied = count.to;
            before1 = before2 = {};
            continue;
        }
        // "a b R" with two whole numbers is a reference. A number that is out of range, or that
        // maps to 0 (another part's catalogue or information), makes the copy fail. For example,
        // "7 0 R" with map[7] = 12 becomes "12 0 R".
        if (t.kind == Tok::Keyword && is(d, t, "R") && wholeNumber(d, before2) >= 0 && wholeNumber(d, before1) >= 0) {
            const qint64 ref = wholeNumber(d, before2);
            const int to = ref < qint64(map.size()) ? map[size_t(ref)] : 0;
            if (to <= 0)
                return false;
            out.append(d.constData() + copied, before2.from - copied);
            out += QByteArray::number(to) + " 0 R";
            copied = t.to;
            before1 = before2 = {};
            continue;
        }
        // The two tokens before the current one, for the reference test above.
        before2 = before1;
        before1 = t;
    }
}

} // namespace

// Returns the number of pages written, or -1 with the reason in *error when error is not null.
int joinPdfParts(const std::vector<QByteArray>& parts, QIODevice& out, QString* error)
{
    auto fail = [error](const QString& why) {
        if (error)
            *error = why;
        return -1;
    };
    if (parts.empty())
        return fail(QStringLiteral("no pages to join"));
    std::vector<Part> ps(parts.size());
    for (size_t i = 0; i < parts.size(); ++i) {
        QString why;
        if (!parsePart(parts[i], ps[i], why))
            return fail(QStringLiteral("part %1 of the printout cannot be read: %2").arg(i + 1).arg(why));
    }

    // New numbers: 1 the document information, 2 the catalogue, 3 the page tree, then every
    // other object part after part. The other parts' catalogues and information are left out.
    constexpr int kInfo = 1, kCatalogue = 2, kPages = 3;
    int next = kPages + 1;
    std::vector<std::vector<int>> map(ps.size());
    QByteArray kids;
    qsizetype kidCount = 0;
    for (size_t i = 0; i < ps.size(); ++i) {
        const Part& p = ps[i];
        map[i].assign(p.offset.size(), 0);
        // For example, say part 0 has catalogue 1, information 2, page tree 3 and pages 4 and 5:
        // then 1 maps to 2, 2 to 1, 3 to 3, 4 to 4 and 5 to 5. A second part's catalogue and
        // information map to 0, its page tree to 3, and the rest from 6 on.
        for (int n : p.order) {
            if (n == p.pages)
                map[i][size_t(n)] = kPages;
            else if (n == p.root || n == p.info)
                map[i][size_t(n)] = i == 0 ? (n == p.root ? kCatalogue : kInfo) : 0;
            else
                map[i][size_t(n)] = next++;
        }
        // Pages are listed part after part, each part's pages in its own /Kids order.
        for (int k : p.kids) {
            kids += QByteArray::number(map[i][size_t(k)]) + " 0 R\n";
            ++kidCount;
        }
    }

    // The output offset of each new object number; -1 stays for numbers never written, which
    // become free entries.
    std::vector<qint64> at(size_t(next), -1);
    qint64 pos = 0;
    QByteArray chunk;
    // pos counts the bytes already written, so an object's offset is pos plus what chunk already
    // holds.
    auto flush = [&]() {
        if (out.write(chunk) != chunk.size())
            return false;
        pos += chunk.size();
        chunk.clear();
        return true;
    };
    const Part& first = ps[0];
    // The first part's bytes before its first object, such as its header line, start the output.
    chunk.append(parts[0].constData(), first.order.empty() ? 0 : qsizetype(first.offset[size_t(first.order[0])]));
    for (size_t i = 0; i < ps.size(); ++i) {
        const Part& p = ps[i];
        for (int n : p.order) {
            const int to = map[i][size_t(n)];
            // Dropped objects and the later parts' page-tree roots are skipped. Only the first
            // part's root is written, listing all the pages.
            if (to <= 0 || (n == p.pages && i > 0))
                continue;
            at[size_t(to)] = pos + chunk.size();
            const bool ok = n == p.pages ? copyObject(p, n, to, map[i], chunk, &kids, kidCount)
                                         : copyObject(p, n, to, map[i], chunk);
            if (!ok)
                return fail(QStringLiteral("part %1 of the printout has an object that cannot be read").arg(i + 1));
            // Writing out past 1 MiB keeps the buffer from holding the whole document.
            if (chunk.size() > (1 << 20) && !flush())
                return fail(out.errorString());
        }
    }
    const qint64 table = pos + chunk.size();
    // Entry 0 heads the free list with generation 65535. Each entry is exactly 20 bytes: a
    // 10-digit offset, a 5-digit generation, n or f, and the line end.
    chunk += "xref\n0 " + QByteArray::number(next) + "\n0000000000 65535 f \n";
    for (int n = 1; n < next; ++n)
        chunk += at[size_t(n)] >= 0 ? QByteArray::number(at[size_t(n)]).rightJustified(10, '0') + " 00000 n \n"
                                    : QByteArray("0000000000 00000 f \n");
    chunk += "trailer\n<<\n/Size " + QByteArray::number(next) + "\n";
    // When the first part has no information dictionary, number 1 is still reserved and its entry
    // is written free.
    if (first.info >= 0)
        chunk += "/Info 1 0 R\n";
    chunk += "/Root 2 0 R\n>>\nstartxref\n" + QByteArray::number(table) + "\n%%EOF\n";
    if (!flush())
        return fail(out.errorString());
    return int(kidCount);
}

} // namespace Platform
