/*
 * Reads exported grid files back without using the exporter's code, so tests see what another
 * program would. Delimited text is split into rows of fields, workbook parts come out of the zip
 * and are parsed as XML, HTML table cells are picked out with patterns, and PDF text and word
 * boxes come from running pdftotext. When a file or the tool fails, each reader returns an empty
 * result, so the test's own comparisons fail.
 */
#pragma once

// Reading exported files back the way other programs do: CSV and tab text through an
// RFC 4180 parser, a workbook through its XML, an HTML page's cells, a PDF's text
// through the pdftotext extractor.

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <zip.h>

namespace GridTest {

// RFC 4180 reader: what a spreadsheet does with the file.
inline QList<QStringList> readDelimited(const QString& fileName, QChar sep)
{
    // A file that cannot be opened gives no rows.
    QFile f(fileName);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    QString text = QString::fromUtf8(f.readAll());
    // A leading byte-order mark is dropped so it does not become part of the first header's text.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    QList<QStringList> rows;
    QStringList row;
    QString field;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        // Inside quotes, a doubled quote is one literal quote, a single quote ends the quoting,
        // and anything else belongs to the field, separators and line breaks included. For
        // example, "a""b",c gives a"b and c.
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"') {
            quoted = true;
        } else if (c == sep) {
            row << field;
            field.clear();
        } else if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            ++i;
        } else {
            field += c;
        }
    }
    return rows;
}

inline QByteArray zipEntry(const QString& zipFile, const char* entry)
{
    // Returns the whole named entry. It is empty when the archive will not open or has no such
    // entry. The buffer is sized from the entry's stated size before reading.
    int err = 0;
    zip_t* z = zip_open(QFile::encodeName(zipFile).constData(), ZIP_RDONLY, &err);
    if (!z)
        return {};
    QByteArray data;
    zip_stat_t st;
    if (zip_stat(z, entry, 0, &st) == 0) {
        if (zip_file_t* f = zip_fopen(z, entry, 0)) {
            data.resize(qsizetype(st.size));
            zip_fread(f, data.data(), st.size);
            zip_fclose(f);
        }
    }
    zip_close(z);
    return data;
}

// The workbook format's "_xHHHH_" escapes undone, as a spreadsheet program reads text.
inline QString unescapeSheetText(const QString& text)
{
    // Each _xHHHH_ becomes the single character with that hex code. Text between matches is copied
    // unchanged, so "a_x0041_b" reads as "aAb".
    static const QRegularExpression rx(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    int pos = 0;
    for (auto it = rx.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(pos, m.capturedStart() - pos);
        out += QChar(m.captured(1).toUShort(nullptr, 16));
        pos = int(m.capturedEnd());
    }
    return out + text.mid(pos);
}

// isText decides whether text or number holds the cell's value. format is filled for every cell
// read.
struct SheetCell {
    bool isText = false;
    QString text; // text cells
    double number = 0;
    QString format; // the number format code of the cell's style ("General" when none)
};

// One sheet of a workbook: cells by reference ("B3").
struct Sheet {
    QHash<QString, SheetCell> cells;
    int rows = 0;
    bool has(const QString& ref) const { return cells.contains(ref); }
    // Only single-letter columns A to Z can be addressed: row 3, col 2 gives "C3".
    SheetCell at(int row, int col) const // 1-based row, 0-based column
    {
        return cells.value(QString(QChar(u'A' + col)) + QString::number(row));
    }
};

inline Sheet readSheet(const QString& xlsx, int sheetNo = 1)
{
    Sheet sheet;
    // Shared strings are read first because a cell of type "s" holds only an index into them.
    // Several t runs inside one si are joined into one string.
    QStringList shared;
    {
        QXmlStreamReader x(zipEntry(xlsx, "xl/sharedStrings.xml"));
        QString current;
        bool inSi = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"si") {
                inSi = true;
                current.clear();
            } else if (x.isStartElement() && x.name() == u"t" && inSi) {
                current += x.readElementText();
            } else if (x.isEndElement() && x.name() == u"si") {
                shared << unescapeSheetText(current);
                inSi = false;
            }
        }
    }
    // Ids 0 and 14 are built into the workbook format and are not listed in the styles part, so
    // they are seeded here. numFmt entries in the file add to or replace these.
    QHash<int, QString> numFmts{{0, QStringLiteral("General")}, {14, QStringLiteral("m/d/yyyy")}};
    QList<int> xfFormats;
    {
        QXmlStreamReader x(zipEntry(xlsx, "xl/styles.xml"));
        // Each xf inside cellXfs holds, by its position, the format id for the style index that a
        // cell's s attribute names.
        bool inXfs = false;
        while (!x.atEnd()) {
            x.readNext();
            if (x.isStartElement() && x.name() == u"numFmt")
                numFmts.insert(x.attributes().value("numFmtId").toInt(), x.attributes().value("formatCode").toString());
            else if (x.isStartElement() && x.name() == u"cellXfs")
                inXfs = true;
            else if (x.isEndElement() && x.name() == u"cellXfs")
                inXfs = false;
            else if (inXfs && x.isStartElement() && x.name() == u"xf")
                xfFormats << x.attributes().value("numFmtId").toInt();
        }
    }
    const QByteArray entry = QStringLiteral("xl/worksheets/sheet%1.xml").arg(sheetNo).toUtf8();
    QXmlStreamReader x(zipEntry(xlsx, entry.constData()));
    // Each c element sets the reference, type and style used by the value that follows. A cell
    // with no v or t element adds no entry. rows counts the row elements.
    QString ref, type;
    int style = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (x.isStartElement() && x.name() == u"row") {
            ++sheet.rows;
        } else if (x.isStartElement() && x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
            style = x.attributes().value("s").toInt();
        } else if (x.isStartElement() && (x.name() == u"v" || x.name() == u"t")) {
            const QString v = x.readElementText();
            SheetCell c;
            // The style leads to a format id, and the id to a format code. An unknown style or id
            // reads as "General".
            c.format = numFmts.value(xfFormats.value(style, 0), QStringLiteral("General"));
            // Type "s" is looked up among the shared strings, "inlineStr" and "str" carry their
            // own text, and any other type is parsed as a number.
            if (type == u"s") {
                c.isText = true;
                c.text = shared.value(v.toInt());
            } else if (type == u"inlineStr" || type == u"str") {
                c.isText = true;
                c.text = unescapeSheetText(v);
            } else {
                c.number = v.toDouble();
            }
            sheet.cells.insert(ref, c);
        }
    }
    return sheet;
}

// The cells of an HTML table's rows (header cells too), entities and <br> undone.
inline QList<QStringList> readHtmlRows(const QString& page)
{
    QList<QStringList> rows;
    // Matching is non-greedy, so each <tr>…</tr> pair is one row and each td or th (attributes
    // allowed) is one cell.
    static const QRegularExpression rowRx(QStringLiteral("<tr>(.*?)</tr>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression cellRx(QStringLiteral("<t[dh][^>]*>(.*?)</t[dh]>"),
                                           QRegularExpression::DotMatchesEverythingOption);
    for (auto r = rowRx.globalMatch(page); r.hasNext();) {
        QStringList cells;
        const QString inner = r.next().captured(1);
        for (auto c = cellRx.globalMatch(inner); c.hasNext();) {
            QString t = c.next().captured(1);
            // <br> becomes a newline and &nbsp; is dropped, so a cell holding only &nbsp; reads as
            // empty text.
            t.replace(QStringLiteral("<br>"), QStringLiteral("\n"));
            t.replace(QStringLiteral("&nbsp;"), QString());
            t.replace(QStringLiteral("&quot;"), QStringLiteral("\""));
            t.replace(QStringLiteral("&#39;"), QStringLiteral("'"));
            t.replace(QStringLiteral("&lt;"), QStringLiteral("<"));
            t.replace(QStringLiteral("&gt;"), QStringLiteral(">"));
            // &amp; is undone last, so "&amp;lt;" ends up as the text "&lt;" and not "<".
            t.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
            cells << t;
        }
        rows << cells;
    }
    return rows;
}

// The text of each page of a PDF, in the order it was drawn; empty when the extractor
// is missing or fails.
inline QStringList pdfPages(const QString& pdf)
{
    QProcess p;
    // -raw keeps the order the text was drawn in, -enc fixes UTF-8, and "-" sends the text to
    // standard output. A run longer than two minutes or a non-zero exit gives an empty list.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-raw"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    // Pages are separated by form feeds. The piece after the last one is blank and is removed.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(u'\f');
    if (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// Every word a PDF shows, where the extractor finds it: its page (from 0), its text and
// its left and right edges, with the page's width, all in points.
struct PdfWord {
    int page = 0;
    QString text;
    double left = 0, right = 0, pageWidth = 0;
};

inline QList<PdfWord> pdfWords(const QString& pdf)
{
    QProcess p;
    // With -bbox, the tool prints XHTML: a page element per page carrying its width, and a word
    // element per word carrying its box.
    p.start(QStringLiteral("pdftotext"),
            {QStringLiteral("-bbox"), QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {};
    QList<PdfWord> words;
    QXmlStreamReader x(p.readAllStandardOutput());
    // Starts at -1 so the first page element makes it 0. Each word takes the page and width last
    // seen.
    int page = -1;
    double width = 0;
    while (!x.atEnd()) {
        x.readNext();
        if (!x.isStartElement())
            continue;
        if (x.name() == u"page") {
            ++page;
            width = x.attributes().value(QStringLiteral("width")).toDouble();
        } else if (x.name() == u"word") {
            PdfWord w;
            w.page = page;
            w.pageWidth = width;
            w.left = x.attributes().value(QStringLiteral("xMin")).toDouble();
            w.right = x.attributes().value(QStringLiteral("xMax")).toDouble();
            w.text = x.readElementText();
            words << w;
        }
    }
    return words;
}

} // namespace GridTest
