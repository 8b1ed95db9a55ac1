#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <vector>

class QIODevice;

namespace Platform {

// A Windows ini file: "[Section]" lines and "Key=Value" lines. Sections and keys
// are found without case and kept exactly as first written ("Database Path");
// blanks around keys and values are not part of them; the first of two equal keys
// wins. Lines it does not understand (comments, blank lines) are kept as they are.
// The file is read once, into an index of its sections and keys; a line longer than
// LongestLine is left out, as no line the program writes is nearly as long.
// Changes stay in memory until save(), which writes CR LF lines atomically, so a
// killed program leaves either the old file or the new one.
class IniFile {
public:
    explicit IniFile(const QString& fileName);

    // The longest line read, in bytes without its line break.
    static constexpr qsizetype LongestLine = 64 * 1024;

    const QString& fileName() const { return m_fileName; }
    // False when the file exists but could not be read.
    bool loaded() const { return m_loaded; }

    QString readString(const QString& section, const QString& key, const QString& defaultValue = {}) const;
    // Decimal, "$" or "0x" hexadecimal; anything else gives the default.
    int readInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer other than 0 is true; no integer gives the default.
    bool readBool(const QString& section, const QString& key, bool defaultValue) const;

    // A line break in a value would break the file: it is written as a blank.
    void writeString(const QString& section, const QString& key, const QString& value);
    void writeInteger(const QString& section, const QString& key, int value);
    void writeBool(const QString& section, const QString& key, bool value); // "1" or "0"

    QStringList sections() const;
    QStringList keys(const QString& section) const;
    bool sectionExists(const QString& section) const;
    bool valueExists(const QString& section, const QString& key) const;
    void eraseSection(const QString& section);
    void deleteKey(const QString& section, const QString& key);

    // The whole file as save() writes it.
    QString text() const;
    // Writes the file (created when absent, its folder must exist). False on failure.
    bool save() const;

    // Reads an integer the way readInteger does; false when the text is none.
    static bool parseInteger(const QString& text, int& value);

private:
    struct Line {
        QString key; // empty for a line kept as it is
        QString value;
        QString raw;
    };
    struct Section {
        QString name; // empty for the lines before the first section
        bool header = true;
        std::vector<Line> lines;
        QHash<QString, size_t> keyIndex; // folded key -> its first line
        void indexKey(size_t line);
        void reindex();
    };

    const Section* findSection(const QString& name) const;
    Section* findSection(const QString& name);
    static const Line* findLine(const Section& section, const QString& key);
    void read(QIODevice& file);
    void addLine(const QString& raw);
    void addSection(const QString& name, bool header);
    void reindexSections();

    QString m_fileName;
    bool m_loaded = true;
    std::vector<Section> m_sections;
    QHash<QString, size_t> m_sectionIndex; // folded name -> its first section
};

} // namespace Platform
