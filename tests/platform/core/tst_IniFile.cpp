/*
 * Tests `IniFile`, which loads an INI file, reads and writes values by section and key regardless
 * of case, and writes its text back on `save`. Writes keep sections and keys in the order first
 * written, use CRLF line ends, keep comments and blank lines, and fold line breaks in values so a
 * value cannot open a new line. Integers read as decimal, $-hex or 0x-hex, falling back to the
 * default otherwise. Over-long lines are dropped whole. `writeFile` and `readFile` move raw bytes
 * in and out of the temporary folder.
 */
#include "platform/core/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::IniFile;

namespace {

// Every call overwrites the same test.ini, so cases that share one folder each replace the
// previous file.
QString writeFile(const QTemporaryDir& dir, const QByteArray& bytes)
{
    const QString path = dir.filePath(QStringLiteral("test.ini"));
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

} // namespace

TEST(IniFile, WritesSectionsAndKeysInOrderWithCrLf)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("VRK_Settings.ini"));
    IniFile ini(path);
    // An empty value still writes its key, as "Database Path=" shows.
    ini.writeString(QStringLiteral("Directories"), QStringLiteral("Database Path"), QString());
    ini.writeString(QStringLiteral("Information"), QStringLiteral("Database Description"),
                    QStringLiteral("Main Database"));
    // A later write to an earlier section lands in that section, not after [Information].
    ini.writeString(QStringLiteral("Directories"), QStringLiteral("Reports Path"), QStringLiteral("/x/Reports"));
    // Booleans are written as 1 or 0.
    ini.writeBool(QStringLiteral("Component Settings"), QStringLiteral("FastInserts"), true);
    ini.writeInteger(QStringLiteral("Component Settings"), QStringLiteral("Grid Font Size"), -8);
    ASSERT_TRUE(ini.save());
    EXPECT_EQ(readFile(path), QByteArray("[Directories]\r\nDatabase Path=\r\nReports Path=/x/Reports\r\n"
                                         "[Information]\r\nDatabase Description=Main Database\r\n"
                                         "[Component Settings]\r\nFastInserts=1\r\nGrid Font Size=-8\r\n"));
}

TEST(IniFile, FindsWithoutCaseAndKeepsTheFirstSpelling)
{
    QTemporaryDir dir;
    // Spaces around names and values are trimmed on reading. The LF-only lines come back with CRLF
    // from `text()`.
    const QString path = writeFile(dir, "; kept\r\n[Directories]\r\n  Database Path = C:\\Herd \r\n\r\n[Other]\nA=1\n");
    IniFile ini(path);
    EXPECT_EQ(ini.readString(QStringLiteral("directories"), QStringLiteral("DATABASE PATH")),
              QStringLiteral("C:\\Herd"));
    // A write under different casing changes the existing key and keeps the spelling the file had.
    ini.writeString(QStringLiteral("DIRECTORIES"), QStringLiteral("database path"), QStringLiteral("D:\\New"));
    ini.writeString(QStringLiteral("directories"), QStringLiteral("Reports Path"), QStringLiteral("R"));
    EXPECT_EQ(ini.keys(QStringLiteral("Directories")), (QStringList{"Database Path", "Reports Path"}));
    EXPECT_EQ(ini.sections(), (QStringList{"Directories", "Other"}));
    // Comments and blank lines stay; a new key goes before the blank line of its section.
    EXPECT_EQ(ini.text(), QStringLiteral("; kept\r\n[Directories]\r\nDatabase Path=D:\\New\r\nReports Path=R\r\n\r\n"
                                         "[Other]\r\nA=1\r\n"));
}

TEST(IniFile, ReadsNumbersAndBooleansLikeTheWindowsRules)
{
    QTemporaryDir dir;
    // Big overflows 32 bits and so gives the default 5. $FFFFFFFF fits in 32 bits and reads as -1.
    // Word is no number, so `readBool` returns whatever default it is given. Quoted loses its
    // surrounding double quotes.
    const QString path = writeFile(dir, "[S]\nDec=42\nNeg=-7\nHex=$1F\nCHex=0x10\nBad=red\nEmpty=\nBig=99999999999\n"
                                        "True=1\nTwo=2\nFalse=0\nWord=yes\nQuoted=\"a b\"\nAll=$FFFFFFFF\n");
    IniFile ini(path);
    struct Case {
        const char* key;
        int expected;
    };
    const Case cases[] = {{"Dec", 42},  {"Neg", -7}, {"Hex", 31},    {"CHex", 16}, {"Bad", 5},
                          {"Empty", 5}, {"Big", 5},  {"Missing", 5}, {"All", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(ini.readInteger(QStringLiteral("S"), QString::fromLatin1(c.key), 5), c.expected) << c.key;
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("True"), false));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("Two"), false));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("False"), true));
    EXPECT_TRUE(ini.readBool(QStringLiteral("S"), QStringLiteral("Word"), true));
    EXPECT_FALSE(ini.readBool(QStringLiteral("S"), QStringLiteral("Word"), false));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("Quoted")), QStringLiteral("a b"));
}

TEST(IniFile, EraseDeleteAndLineBreaksCannotAddKeys)
{
    QTemporaryDir dir;
    IniFile ini(dir.filePath(QStringLiteral("x.ini")));
    // The line breaks become spaces, so section B never appears and K reads back as a single line.
    ini.writeString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("line1\r\n[B]\r\nInjected=1"));
    ini.writeString(QStringLiteral("A"), QStringLiteral("L"), QStringLiteral("2"));
    ini.writeString(QStringLiteral("C"), QStringLiteral("M"), QStringLiteral("3"));
    ASSERT_TRUE(ini.save());
    IniFile again(ini.fileName());
    EXPECT_FALSE(again.sectionExists(QStringLiteral("B")));
    EXPECT_EQ(again.readString(QStringLiteral("A"), QStringLiteral("K")), QStringLiteral("line1 [B] Injected=1"));
    // Delete and erase find names regardless of case too. Erasing C removes its header along with
    // its keys.
    again.deleteKey(QStringLiteral("a"), QStringLiteral("k"));
    again.eraseSection(QStringLiteral("c"));
    EXPECT_EQ(again.text(), QStringLiteral("[A]\r\nL=2\r\n"));
    EXPECT_FALSE(again.valueExists(QStringLiteral("A"), QStringLiteral("K")));
}

TEST(IniFile, SaveFailsWhenTheFolderIsMissing)
{
    QTemporaryDir dir;
    // `save` reports false instead of creating the missing folder.
    IniFile ini(dir.filePath(QStringLiteral("missing/x.ini")));
    ini.writeString(QStringLiteral("A"), QStringLiteral("K"), QStringLiteral("V"));
    EXPECT_FALSE(ini.save());
}

// No line the program writes is nearly as long as IniFile::LongestLine: a longer one is left
// out whole (it would cost seconds and a gigabyte at every start), the lines around it read.
TEST(IniFile, LeavesOutALineLongerThanAnyItWrites)
{
    // "A=" plus LongestLine - 2 bytes makes a line of exactly LongestLine bytes before its break,
    // which is kept. `tooLong` makes it one byte longer, which is dropped.
    const QByteArray longest(IniFile::LongestLine - 2, 'v');
    const QByteArray tooLong(IniFile::LongestLine - 1, 'v');
    struct Case {
        const char* tag;
        QByteArray text;
        const char* key;
        QString value; // empty: left out
    };
    const Case cases[] = {
        {"the longest line", "[S]\r\nA=" + longest + "\r\nB=2\r\n", "A", QString::fromLatin1(longest)},
        {"one byte longer", "[S]\r\nA=" + tooLong + "\r\nB=2\r\n", "A", QString()},
        {"far longer, without CR", "[S]\nA=" + QByteArray(3 * IniFile::LongestLine, 'v') + "\nB=2\n", "A", QString()},
        {"the last line, without a line break", "[S]\r\nB=2\r\nA=" + tooLong, "A", QString()},
        {"a long section name", "[" + tooLong + "]\r\n[S]\r\nB=2\r\n", "A", QString()},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const IniFile ini(writeFile(dir, c.text));
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QString::fromLatin1(c.key), QStringLiteral("none")),
                  c.value.isEmpty() ? QStringLiteral("none") : c.value);
        EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("B")), QStringLiteral("2"));
        // An over-long section header is dropped as well, leaving S as the only section.
        EXPECT_EQ(ini.sections(), QStringList{QStringLiteral("S")});
    }
}

// Keys found through the file's index stay found as keys are added, changed and deleted.
TEST(IniFile, KeysAreFoundAfterEveryChange)
{
    QTemporaryDir dir;
    // S holds both K1 and k1, and a later section s repeats K1. Lookups take the first match, so
    // s/K1 reads "a" from the first S.
    IniFile ini(writeFile(dir, "[S]\r\nK1=a\r\nk1=second\r\n\r\n[T]\r\nX=1\r\n[s]\r\nK1=third\r\n"));
    EXPECT_EQ(ini.readString(QStringLiteral("s"), QStringLiteral("K1")), QStringLiteral("a"));
    ini.writeString(QStringLiteral("S"), QStringLiteral("K2"), QStringLiteral("b"));
    ini.deleteKey(QStringLiteral("S"), QStringLiteral("K1"));
    // Deleting K1 removes only the first match. k1 then becomes the first match and reads
    // "second".
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k1")), QStringLiteral("second"));
    EXPECT_EQ(ini.readString(QStringLiteral("S"), QStringLiteral("k2")), QStringLiteral("b"));
    ini.eraseSection(QStringLiteral("T"));
    ini.writeString(QStringLiteral("U"), QStringLiteral("Y"), QStringLiteral("2"));
    EXPECT_EQ(ini.readString(QStringLiteral("u"), QStringLiteral("y")), QStringLiteral("2"));
    EXPECT_FALSE(ini.sectionExists(QStringLiteral("T")));
    // K2 goes before the blank line that ends the first S, and the new section U goes at the end.
    EXPECT_EQ(ini.text(), QStringLiteral("[S]\r\nk1=second\r\nK2=b\r\n\r\n[s]\r\nK1=third\r\n[U]\r\nY=2\r\n"));
}
