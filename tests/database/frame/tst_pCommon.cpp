#include "database/pCommon.h"
#include "tests/database/frame/ProgramFolderFixture.h"

#include <QDir>
#include <QRegularExpression>

#include <cmath>
#include <limits>

TEST(TextHelpers, PadNeverCuts)
{
    EXPECT_EQ(PadLeft(QStringLiteral("42"), u'0', 11), QStringLiteral("00000000042"));
    EXPECT_EQ(PadLeft(QStringLiteral("123456789012"), u'0', 11), QStringLiteral("123456789012"));
    EXPECT_EQ(PadRight(QStringLiteral("ab"), u'.', 4), QStringLiteral("ab.."));
    EXPECT_EQ(PadRight(QStringLiteral("abcde"), u'.', 4), QStringLiteral("abcde"));
}

TEST(TextHelpers, IncrementIdCountsOnAndRefusesWhatIsNoCounter)
{
    struct Case {
        const char* text;
        int width;
        const char* expected;
    };
    const Case cases[] = {
        {"00000000041", 11, "00000000042"},
        {"99999999999", 11, "100000000000"},
        {"0", 11, "00000000001"},
        {"41", 2, "42"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IncrementID(QString::fromLatin1(c.text), c.width), QString::fromLatin1(c.expected)) << c.text;
    for (const char* bad : {"", "abc", "12a", "-5", "1.5", "9223372036854775807", "99999999999999999999"})
        EXPECT_THROW(IncrementID(QString::fromLatin1(bad), 11), Platform::Error) << bad;
}

TEST(NumberHelpers, RoundToDecimalsRoundsTheDecimalTheUserSees)
{
    struct Case {
        double value;
        int decimals;
        double expected;
    };
    const Case cases[] = {
        {2.345, 2, 2.35},  {0.125, 2, 0.13},
        {1.115, 2, 1.12},  {-2.345, 2, -2.35},
        {2.3449, 2, 2.34}, {0, 2, 0},
        {2.5, 0, 3},       {-2.5, 0, -3},
        {9.995, 2, 10.0},  {99.96, 1, 100.0},
        {1.0049, 2, 1.0},  {0.05, 1, 0.1},
        {1.2, 4, 1.2},     {123456789012345678.0, 2, 123456789012345678.0},
        {1e300, 3, 1e300}, {0.0001, 2, 0},
        {62.5, 2, 62.5},   {1.005, 2, 1.01},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundToDecimals(c.value, c.decimals), c.expected) << c.value << " to " << c.decimals;
    EXPECT_THROW(RoundToDecimals(std::numeric_limits<double>::quiet_NaN(), 2), Platform::Error);
    EXPECT_THROW(RoundToDecimals(std::numeric_limits<double>::infinity(), 2), Platform::Error);
}

TEST(TextHelpers, SmallTextRules)
{
    EXPECT_EQ(DateToText(QDate(2004, 1, 9)), QStringLiteral("1/9/2004"));
    EXPECT_EQ(DateToText(QDate(2003, 7, 4)), QStringLiteral("7/4/2003"));
    EXPECT_EQ(DateToText(QDate(2003, 12, 31)), QStringLiteral("12/31/2003"));
    EXPECT_EQ(FilterNameCharacters(QStringLiteral("Herd #1 (2004)")), QStringLiteral("Herd 1 2004"));
    EXPECT_EQ(FilterNameCharacters(QStringLiteral("a_b/c\\d:é")), QStringLiteral("a_bcd"));
    EXPECT_EQ(RemoveBlanks(QStringLiteral(" Tag No ")), QStringLiteral("TagNo"));
    EXPECT_EQ(StrToIntDefault(QString(), 7), 7);
    EXPECT_EQ(StrToIntDefault(QStringLiteral("12x"), 7), 7);
    EXPECT_EQ(StrToIntDefault(QStringLiteral("-12"), 7), -12);
    EXPECT_TRUE(TextsEqual(QStringLiteral("Angus"), QStringLiteral("ANGUS")));
    EXPECT_FALSE(TextsMatch(QStringLiteral("Angus"), QStringLiteral("ANGUS"), true));
    EXPECT_TRUE(TextsMatch(QStringLiteral("Angus"), QStringLiteral("ANGUS"), false));

    QString message;
    AddLine(message, QStringLiteral("first"));
    EXPECT_EQ(message, QStringLiteral("first"));
    AddLine(message, QStringLiteral("second"));
    EXPECT_EQ(message, QStringLiteral("first\r\nsecond"));

    EXPECT_DOUBLE_EQ(
        DateDifference(QDateTime(QDate(2003, 7, 4), QTime(6, 0)), QDateTime(QDate(2003, 7, 6), QTime(18, 0))), 2.5);
    EXPECT_DOUBLE_EQ(DateDifference(QDate(2003, 7, 6), QDate(2003, 7, 4)), -2);
}

namespace {
// Behaves like QProgressBar: a position outside the range is ignored, and a
// range that leaves the position outside resets it.
struct FakeGauge {
    int lo = 0, hi = 100, pos = 0;
    int minimum() const { return lo; }
    int maximum() const { return hi; }
    int value() const { return pos; }
    void setValue(int v)
    {
        if (v >= lo && v <= hi)
            pos = v;
    }
    void setMinimum(int v)
    {
        lo = v;
        if (hi < lo)
            hi = lo;
        if (pos < lo || pos > hi)
            pos = lo - 1;
    }
    void setMaximum(int v)
    {
        hi = v;
        if (lo > hi)
            lo = hi;
        if (pos < lo || pos > hi)
            pos = lo - 1;
    }
};
} // namespace

TEST(GaugeHelpers, BoundsAndPositionStayConsistent)
{
    FakeGauge g{0, 100, 50};
    SetProgressPosition(g, 150);
    EXPECT_EQ(g.pos, 100);
    SetProgressPosition(g, -3);
    EXPECT_EQ(g.pos, 0);

    FakeGauge a{0, 100, 50};
    SetProgressMin(a, 120);
    EXPECT_EQ(a.lo, 120);
    EXPECT_EQ(a.hi, 120);
    EXPECT_EQ(a.pos, 120);

    FakeGauge b{0, 100, 50};
    SetProgressMax(b, 20);
    EXPECT_EQ(b.hi, 20);
    EXPECT_EQ(b.pos, 20);
    SetProgressMax(b, -5);
    EXPECT_EQ(b.lo, -5);
    EXPECT_EQ(b.pos, -5);
}

using LogAndFolders = ProgramFolder;

TEST_F(LogAndFolders, WriteLogReplacesOrAppendsAndLeavesFilesAloneWithoutLines)
{
    TLogFile log;
    log.FileName = path(QStringLiteral("UpdateLogFile.txt"));
    log.Lines << QStringLiteral("one") << QStringLiteral("two");
    log.WriteLog(1); // a missing file is created
    log.WriteLog(1);
    EXPECT_EQ(read(log.FileName), QByteArray("one\r\ntwo\r\none\r\ntwo\r\n"));
    log.Lines = QStringList{QStringLiteral("three")};
    log.WriteLog(0);
    EXPECT_EQ(read(log.FileName), QByteArray("three\r\n"));
    log.Lines.clear();
    log.WriteLog(0);
    EXPECT_EQ(read(log.FileName), QByteArray("three\r\n"));

    TLogFile bad;
    bad.FileName = path(QStringLiteral("missing/x.txt"));
    bad.Lines << QStringLiteral("x");
    EXPECT_THROW(bad.WriteLog(0), Platform::Error);
}

TEST_F(LogAndFolders, FolderGettersBuildOnTheProgramFolder)
{
    const QString sep = QString(QDir::separator());
    const QString app = GetApplicationFolder();
    EXPECT_EQ(app, QDir::toNativeSeparators(dir.path()));
    EXPECT_EQ(GetBackupFolder(), app + sep + "Backup" + sep);
    EXPECT_TRUE(QFileInfo(app + sep + "Backup").isDir());
    EXPECT_EQ(GetTempFolder(), app + sep + "Temp" + sep);
    EXPECT_EQ(GetTempListsFolder(), app + sep + "TempLists" + sep);
    EXPECT_EQ(GetSettingsFolder(), app + sep + "Settings");
    EXPECT_EQ(GetExportFolder(), app + sep + "Export");
    EXPECT_TRUE(QFileInfo(app + sep + "Export").isDir());
    EXPECT_EQ(GetCommonFolder(), app + sep + "Common");
    EXPECT_FALSE(QFileInfo(GetCommonFolder()).exists());
    EXPECT_EQ(GetLocalFolder(), app + sep + "Local");
    EXPECT_EQ(GetUpdateCommonTablesFolder(), app + sep + "UpdateCommonTables");
    EXPECT_EQ(GetTblDefFolder(), QString());
    QDir(app).mkdir(QStringLiteral("TblDef"));
    EXPECT_EQ(GetTblDefFolder(), app + sep + "TblDef" + sep);

    EXPECT_EQ(AddBackslash(QString()), QString());
    EXPECT_EQ(AddBackslash(app), app + sep);
    EXPECT_EQ(AddBackslash(app + sep), app + sep);
}

TEST_F(LogAndFolders, AFolderThatCannotBeCreatedIsStillNamed)
{
    // A file in the way: the folder cannot be made, but a name added to the result
    // must still point into it, never into the current directory.
    write(path(QStringLiteral("Temp")), "in the way");
    const QString temp = GetTempFolder();
    EXPECT_EQ(temp, AddBackslash(GetApplicationFolder() + QDir::separator() + QStringLiteral("Temp")));
    EXPECT_FALSE(QFileInfo(temp).isDir());
}

TEST_F(LogAndFolders, NewDatabaseFoldersNeverRepeat)
{
    const QString first = NewDatabaseFolderName();
    const QString second = NewDatabaseFolderName();
    EXPECT_NE(first, second);
    EXPECT_TRUE(first.startsWith(GetApplicationFolder() + QDir::separator() + QStringLiteral("DB_")));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("DB_\\d\\d_\\d\\d_\\d\\d_\\d{6}(_\\d+)?$")).match(first).hasMatch())
        << qPrintable(first);
    QDir().mkpath(second + QStringLiteral("_9")); // an existing folder is skipped too
    for (int i = 0; i < 5; ++i)
        EXPECT_FALSE(QFileInfo::exists(NewDatabaseFolderName()));
}

TEST_F(LogAndFolders, FileVersionIsOursWithOneZeroCut)
{
    EXPECT_EQ(CutVersionZero(QStringLiteral("2.1.4.0")), QStringLiteral("2.1.4"));
    EXPECT_EQ(CutVersionZero(QStringLiteral("2.1.4.10")), QStringLiteral("2.1.4.10"));
    EXPECT_EQ(CutVersionZero(QStringLiteral("1.0.0.0")), QStringLiteral("1.0.0"));
    const QString version = GetFileVersion(Platform::applicationFilePath());
    EXPECT_EQ(version.count(u'.'), 2) << qPrintable(version);
    EXPECT_EQ(GetFileVersion(path(QStringLiteral("Other.exe"))), QString());
    EXPECT_EQ(GetFileVersion(QString()), QString());
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d\\d_\\d\\d_\\d\\d_\\d{6}$")).match(GetTimeStamp()).hasMatch());
    EXPECT_EQ(TimeStampText(QDateTime(QDate(2003, 7, 4), QTime(14, 5, 9))), QStringLiteral("03_07_04_140509"));
}

TEST_F(LogAndFolders, IniHelpersWriteAtOnceAndPassReadFailuresOn)
{
    const QString file = path(QStringLiteral("DatabaseInfo.dat"));
    EXPECT_TRUE(IniWriteBool(file, QStringLiteral("Update"), QStringLiteral("Convert IDs"), true));
    EXPECT_TRUE(
        IniWriteString(file, QStringLiteral("Database Info"), QStringLiteral("Version"), QStringLiteral("1.0.0")));
    EXPECT_EQ(read(file), QByteArray("[Update]\r\nConvert IDs=1\r\n[Database Info]\r\nVersion=1.0.0\r\n"));
    EXPECT_TRUE(IniReadBool(file, QStringLiteral("Update"), QStringLiteral("Convert IDs"), false));
    EXPECT_FALSE(IniReadBool(file, QStringLiteral("Update"), QStringLiteral("VRK Defaults"), false));
    EXPECT_EQ(IniReadString(file, QStringLiteral("Database Info"), QStringLiteral("Version"), QString()),
              QStringLiteral("1.0.0"));
    EXPECT_FALSE(IniWriteString(path(QStringLiteral("missing/x.ini")), QStringLiteral("A"), QStringLiteral("B"),
                                QStringLiteral("C")));
    // A folder in place of the file cannot be read.
    QDir(dir.path()).mkdir(QStringLiteral("folder.ini"));
    EXPECT_THROW(IniReadString(path(QStringLiteral("folder.ini")), QStringLiteral("A"), QStringLiteral("B"), QString()),
                 Platform::Error);
}
