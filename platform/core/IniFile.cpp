/*
 * Parses an ini file into a list of sections, each holding its lines in file order. Hash indexes
 * map case-folded names to the position of the first matching section or key line. The constructor
 * reads the file through read(), which filters and decodes the lines and feeds them to addLine().
 * Lookups go through findSection and findLine on the indexes; writes edit or insert lines and keep
 * the indexes in step. text() and save() write every section and line back in order. Index values
 * are vector positions, so any erase must be followed by a reindex.
 */
#include "platform/core/IniFile.h"

#include <QFile>
#include <QSaveFile>
#include <QUtf8StringView>

#include <climits>
#include <iterator>

namespace Platform {

namespace {

// Sections and keys are found without case.
QString folded(const QString& name)
{
    return name.toCaseFolded();
}

// The first of two equal names is the one found.
void indexFirst(QHash<QString, size_t>& index, const QString& name, size_t at)
{
    // Later duplicates stay in the line list and are written back, but lookups never reach them.
    const QString key = folded(name);
    if (!index.contains(key))
        index.insert(key, at);
}

bool sameName(const QString& a, const QString& b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QString unquoted(QString value)
{
    // At least two characters are needed so that a lone quote is not stripped to nothing. Both
    // ends must use the same quote kind, so "'abc\"" is left unchanged.
    if (value.size() >= 2
        && ((value.startsWith(u'"') && value.endsWith(u'"')) || (value.startsWith(u'\'') && value.endsWith(u'\''))))
        return value.mid(1, value.size() - 2);
    return value;
}

} // namespace

IniFile::IniFile(const QString& fileName) : m_fileName(fileName)
{
    QFile file(fileName);
    // A missing file is not a failure: loaded() stays true and there are no sections at all, not
    // even the unnamed leading one. writeString then adds what it needs.
    if (!file.exists())
        return;
    if (!file.open(QIODevice::ReadOnly)) {
        m_loaded = false;
        return;
    }
    read(file);
}

void IniFile::read(QIODevice& file)
{
    // Line by line, so that an overlong line is passed over without being held.
    std::vector<QByteArray> lines;
    bool utf8 = true;
    while (!file.atEnd()) {
        // The limit leaves room for the line break after a line of LongestLine bytes. A line that
        // has no "\n" within the limit is overlong, unless the file ends there.
        QByteArray line = file.readLine(LongestLine + 3);
        // An empty read while data is still pending means the read failed.
        if (line.isEmpty() && !file.atEnd())
            break; // a read failure: what was read is kept
        const bool whole = line.endsWith('\n');
        if (!whole && !file.atEnd()) {
            // The rest of an overlong line is read and dropped in chunks up to its "\n", so the
            // whole line is left out.
            while (!file.atEnd() && !file.readLine(LongestLine).endsWith('\n')) {
            }
            continue;
        }
        // The last line of a file may have no line break; it is kept as read.
        if (whole) {
            line.chop(1);
            if (line.endsWith('\r'))
                line.chop(1);
        }
        // An unterminated last line can still exceed the limit; it is dropped here.
        if (line.size() > LongestLine)
            continue;
        // A single line that is not valid UTF-8 makes the whole file decode as Latin-1.
        utf8 = utf8 && QUtf8StringView(line).isValidUtf8();
        lines.push_back(std::move(line));
    }
    // The unnamed section (header false) holds the lines before the first "[...]" line. It also
    // guarantees that m_sections.back() exists in addLine.
    addSection(QString(), false);
    for (size_t i = 0; i < lines.size(); ++i) {
        // Files written by older programs are Latin-1.
        QString raw = utf8 ? QString::fromUtf8(lines[i]) : QString::fromLatin1(lines[i]);
        // Each byte line is freed as soon as it is decoded, so the file is not held twice.
        lines[i] = QByteArray();
        // Up to two byte order marks are stripped from the first line, and only when the file is
        // decoded as UTF-8.
        if (i == 0 && utf8)
            for (int bom = 0; bom < 2 && raw.startsWith(QChar(0xFEFF)); ++bom)
                raw.remove(0, 1);
        addLine(raw);
    }
}

void IniFile::addSection(const QString& name, bool header)
{
    m_sections.push_back(Section{name, header, {}, {}});
    // Sections without a header are not indexed, so findSection never returns the unnamed leading
    // section.
    if (header)
        indexFirst(m_sectionIndex, name, m_sections.size() - 1);
}

void IniFile::addLine(const QString& raw)
{
    const QString trimmed = raw.trimmed();
    if (trimmed.startsWith(u'[')) {
        const qsizetype close = trimmed.indexOf(u']');
        // For example, "[ Database ]" starts section "Database". Any text after "]" is dropped. A
        // "[" line with no "]" falls through and is kept as a plain line.
        if (close > 0) {
            addSection(trimmed.mid(1, close - 1).trimmed(), true);
            return;
        }
    }
    Section& section = m_sections.back();
    const qsizetype eq = raw.indexOf(u'=');
    // Keys exist only in named sections. A ";" comment is kept as is even when it holds "=", and
    // so is a line starting with "=". The value keeps any quotes; readString strips them.
    if (section.header && eq > 0 && !trimmed.startsWith(u';')) {
        const QString key = raw.left(eq).trimmed();
        if (!key.isEmpty()) {
            section.lines.push_back(Line{key, raw.mid(eq + 1).trimmed(), raw});
            section.indexKey(section.lines.size() - 1);
            return;
        }
    }
    // Kept lines have an empty key, so they are never indexed and are written back unchanged.
    section.lines.push_back(Line{QString(), QString(), raw});
}

void IniFile::Section::indexKey(size_t line)
{
    indexFirst(keyIndex, lines[line].key, line);
}

void IniFile::Section::reindex()
{
    // Positions shift after an erase, so the whole index is rebuilt from the surviving lines.
    keyIndex.clear();
    for (size_t i = 0; i < lines.size(); ++i)
        if (!lines[i].key.isEmpty())
            indexKey(i);
}

void IniFile::reindexSections()
{
    m_sectionIndex.clear();
    for (size_t i = 0; i < m_sections.size(); ++i)
        if (m_sections[i].header)
            indexFirst(m_sectionIndex, m_sections[i].name, i);
}

const IniFile::Section* IniFile::findSection(const QString& name) const
{
    const auto it = m_sectionIndex.constFind(folded(name));
    // The pointer stays valid only until m_sections is changed.
    return it == m_sectionIndex.cend() ? nullptr : &m_sections[*it];
}

IniFile::Section* IniFile::findSection(const QString& name)
{
    // Shares the const lookup so both overloads find the same section.
    return const_cast<Section*>(static_cast<const IniFile*>(this)->findSection(name));
}

const IniFile::Line* IniFile::findLine(const Section& section, const QString& key)
{
    const auto it = section.keyIndex.constFind(folded(key));
    return it == section.keyIndex.cend() ? nullptr : &section.lines[*it];
}

QString IniFile::readString(const QString& section, const QString& key, const QString& defaultValue) const
{
    const Section* s = findSection(section);
    const Line* line = s ? findLine(*s, key) : nullptr;
    return line ? unquoted(line->value) : defaultValue;
}

// The sign is taken before the hexadecimal prefix, so "-$10" gives -16 while "$-1", "--1" and "1
// 2" are rejected.
bool IniFile::parseInteger(const QString& text, int& value)
{
    QString t = text.trimmed();
    bool negative = false;
    if (t.startsWith(u'-') || t.startsWith(u'+')) {
        negative = t.startsWith(u'-');
        t.remove(0, 1);
    }
    int base = 10;
    if (t.startsWith(u'$')) {
        base = 16;
        t.remove(0, 1);
    } else if (t.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        t.remove(0, 2);
    }
    if (t.isEmpty() || t.startsWith(u'-') || t.startsWith(u'+') || t.contains(u' '))
        return false;
    bool ok = false;
    const qulonglong magnitude = t.toULongLong(&ok, base);
    if (!ok)
        return false;
    // Hexadecimal texts are 32-bit patterns ("$FFFFFFFF" is -1), decimals must fit.
    if (base == 16) {
        // Hexadecimal values wider than 32 bits are rejected. "$FFFFFFFF" becomes quint32
        // 0xFFFFFFFF and then the int -1.
        if (magnitude > 0xFFFFFFFFull)
            return false;
        const int bits = int(quint32(magnitude));
        value = negative ? -bits : bits;
        return true;
    }
    const long long signedValue = negative ? -static_cast<long long>(magnitude) : static_cast<long long>(magnitude);
    // Magnitudes above 2^31 are rejected before the signed range test. So "-2147483648" is
    // accepted, while "2147483648" fails because it exceeds INT_MAX.
    if (magnitude > 0x80000000ull || signedValue > INT_MAX || signedValue < INT_MIN)
        return false;
    value = int(signedValue);
    return true;
}

int IniFile::readInteger(const QString& section, const QString& key, int defaultValue) const
{
    int value = 0;
    // A missing key reads as empty text, which fails to parse and so gives the default.
    // Surrounding quotes are stripped first.
    return parseInteger(readString(section, key), value) ? value : defaultValue;
}

bool IniFile::readBool(const QString& section, const QString& key, bool defaultValue) const
{
    // For example, "2" is true and "0" is false; "yes" is not an integer and gives the default.
    return readInteger(section, key, defaultValue ? 1 : 0) != 0;
}

void IniFile::writeString(const QString& section, const QString& key, const QString& value)
{
    QString clean = value;
    // The CR LF pair is replaced first so that it becomes one blank, not two: "a\r\nb" becomes "a
    // b".
    clean.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    clean.replace(u'\r', u' ');
    clean.replace(u'\n', u' ');
    const QString cleanKey = key.trimmed();

    Section* s = findSection(section);
    if (!s) {
        // A section that is not found is appended at the end of the file, under its trimmed name.
        addSection(section.trimmed(), true);
        s = &m_sections.back();
    }
    // An existing key keeps its first spelling. Its raw line is rebuilt as key=value, so the
    // line's original spacing is lost.
    if (const Line* found = findLine(*s, cleanKey)) {
        // Turns the const pointer from findLine into a position, giving write access to the line.
        Line& line = s->lines[size_t(found - s->lines.data())];
        line.value = clean;
        line.raw = line.key + u'=' + clean;
        return;
    }
    // New keys go after the section's last key, before any blank lines that follow it (no
    // key follows, so the index of the keys stays as it is).
    auto at = s->lines.end();
    // For example, lines [a=1, ";c", "", ""] take the new key at position 2. The comment stays
    // with the keys, and the blank lines stay after them.
    while (at != s->lines.begin() && std::prev(at)->key.isEmpty() && std::prev(at)->raw.trimmed().isEmpty())
        --at;
    at = s->lines.insert(at, Line{cleanKey, clean, cleanKey + u'=' + clean});
    // Only key-less blank lines sit after the insertion point, so the positions already in the
    // index stay correct.
    s->indexKey(size_t(at - s->lines.begin()));
}

void IniFile::writeInteger(const QString& section, const QString& key, int value)
{
    writeString(section, key, QString::number(value));
}

void IniFile::writeBool(const QString& section, const QString& key, bool value)
{
    writeString(section, key, value ? QStringLiteral("1") : QStringLiteral("0"));
}

QStringList IniFile::sections() const
{
    QStringList result;
    for (const Section& s : m_sections)
        if (s.header)
            result.append(s.name);
    return result;
}

QStringList IniFile::keys(const QString& section) const
{
    QStringList result;
    if (const Section* s = findSection(section))
        for (const Line& line : s->lines)
            if (!line.key.isEmpty())
                result.append(line.key);
    return result;
}

bool IniFile::sectionExists(const QString& section) const
{
    return findSection(section) != nullptr;
}

bool IniFile::valueExists(const QString& section, const QString& key) const
{
    const Section* s = findSection(section);
    return s && findLine(*s, key);
}

void IniFile::eraseSection(const QString& section)
{
    // Every section with that name is erased, not only the indexed first one. The unnamed leading
    // section is never erased.
    for (auto it = m_sections.begin(); it != m_sections.end();) {
        if (it->header && sameName(it->name, section))
            it = m_sections.erase(it);
        else
            ++it;
    }
    // Erasing shifts the sections' positions, so the name index is rebuilt.
    reindexSections();
}

void IniFile::deleteKey(const QString& section, const QString& key)
{
    Section* s = findSection(section);
    if (!s)
        return;
    // Only the first matching line goes; a later duplicate becomes the one found.
    for (auto it = s->lines.begin(); it != s->lines.end(); ++it) {
        if (!it->key.isEmpty() && sameName(it->key, key)) {
            s->lines.erase(it);
            s->reindex();
            return;
        }
    }
}

QString IniFile::text() const
{
    QString out;
    for (const Section& s : m_sections) {
        // The unnamed section gets no header line. Every line is ended with CR LF, whatever the
        // file used before.
        if (s.header)
            out += u'[' + s.name + QStringLiteral("]\r\n");
        for (const Line& line : s.lines)
            out += line.raw + QStringLiteral("\r\n");
    }
    return out;
}

bool IniFile::save() const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit().
    QSaveFile file(m_fileName);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = text().toUtf8();
    // A short write cancels the save, so the old file stays as it was.
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace Platform
