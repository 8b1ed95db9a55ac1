// "DatabaseInfo.dat": sections, keys, flags and the comparison of database paths.
#include "database/pDatabaseInfo.h"
#include "tests/QStringPrinting.h"

#include "platform/core/AppFolder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

QString fileText(const QString& path)
{
    QFile f(path);
    // A file that cannot be opened reads as an empty string, so a missing file compares as empty
    // instead of stopping the test.
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

class DatabaseInfo : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(tmp.isValid());
        // The application folder is pointed at the temporary folder for each test, and TearDown
        // clears that override so later tests use the normal folder.
        Platform::setApplicationFolderForTesting(tmp.path());
        herd = QDir(tmp.path()).filePath("DB_26_12_13_080000");
        QDir().mkpath(herd);
        // The info file path is derived from the herd folder by DatabaseInfoFilePath and is not
        // created here.
        file = DatabaseInfoFilePath(herd);
    }
    void TearDown() override { Platform::setApplicationFolderForTesting({}); }

    QTemporaryDir tmp;
    QString herd, file;
};

TEST_F(DatabaseInfo, MissingFileReadsEmpty)
{
    EXPECT_FALSE(DatabaseInfoExists(herd));
    // Reading a missing file gives empty strings and false flags instead of failing.
    const TDatabaseInfo info = ReadDatabaseInfo(file);
    EXPECT_TRUE(info.Application.isEmpty());
    EXPECT_TRUE(info.Version.isEmpty());
    EXPECT_FALSE(info.ConvertIDs);
    EXPECT_FALSE(ReadUpdateDone(file, TUpdateStep::VRKDefaults));
}

TEST_F(DatabaseInfo, RoundTripWithTheFileText)
{
    const QString sep = Platform::pathSeparator();
    // The table definitions path is passed with its trailing separator and read back unchanged.
    ASSERT_TRUE(WriteDatabaseIdentity(file, "/opt/Pastorin/Pastorin", "1.0.0", "Main Database", herd,
                                      tmp.path() + sep + "TblDef" + sep));
    ASSERT_TRUE(WriteUpdateDone(file, TUpdateStep::VRKDefaults));
    ASSERT_TRUE(WriteUpdateDone(file, TUpdateStep::ConvertIDs));
    EXPECT_TRUE(DatabaseInfoExists(herd));

    const TDatabaseInfo info = ReadDatabaseInfo(file);
    EXPECT_EQ(info.Application, "/opt/Pastorin/Pastorin");
    EXPECT_EQ(info.Version, "1.0.0");
    EXPECT_EQ(info.DatabaseDescription, "Main Database");
    // WriteDatabaseIdentity adds a separator to the database path it is given.
    EXPECT_EQ(info.DatabasePath, herd + sep) << "written with a trailing separator";
    EXPECT_EQ(info.TableDefinitionsPath, tmp.path() + sep + "TblDef" + sep);
    EXPECT_TRUE(info.VRKDefaults);
    EXPECT_TRUE(info.ConvertIDs);
    EXPECT_FALSE(info.DamAndSireTagNos);
    EXPECT_FALSE(info.MostRecentWeights);
    EXPECT_FALSE(info.BreedingInfo);
    EXPECT_TRUE(info.updateDone(TUpdateStep::ConvertIDs));

    const QString text = fileText(file);
    // The identity section comes first with CRLF line ends, and the update keys follow in the
    // order they were written.
    EXPECT_TRUE(text.startsWith("[Database Info]\r\nApplication=/opt/Pastorin/Pastorin\r\nVersion=1.0.0\r\n"
                                "Database Description=Main Database\r\nDatabase Path="))
        << text.toStdString();
    EXPECT_TRUE(text.contains("[Update]\r\nVRK Defaults=1\r\nConvert IDs=1\r\n")) << text.toStdString();
    // Steps that are not done leave no key at all, so no "=0" appears anywhere in the file.
    EXPECT_FALSE(text.contains("=0")) << "only True is ever written";
}

TEST_F(DatabaseInfo, BackupIdentityKeepsThePathAsGivenAndTheRest)
{
    ASSERT_TRUE(WriteDatabaseIdentity(file, "/opt/Pastorin/Pastorin", "1.0.0", "Main Database", herd, ""));
    ASSERT_TRUE(WriteUpdateDone(file, TUpdateStep::BreedingInfo));
    // WriteBackupIdentity replaces only the description and the path. The path is stored exactly
    // as given, here without a separator, and the other identity keys and update flags stay.
    ASSERT_TRUE(WriteBackupIdentity(file, "Renamed herd", herd));
    const TDatabaseInfo info = ReadDatabaseInfo(file);
    EXPECT_EQ(info.DatabaseDescription, "Renamed herd");
    EXPECT_EQ(info.DatabasePath, herd);
    EXPECT_EQ(info.Application, "/opt/Pastorin/Pastorin") << "the identity of the upgrade stays";
    EXPECT_TRUE(info.BreedingInfo);
    // SameDatabasePath still equates the stored path with its separator-terminated form.
    EXPECT_TRUE(SameDatabasePath(info.DatabasePath, herd + Platform::pathSeparator()));
}

TEST_F(DatabaseInfo, UpdateStepKeys)
{
    EXPECT_EQ(UpdateStepKey(TUpdateStep::VRKDefaults), "VRK Defaults");
    EXPECT_EQ(UpdateStepKey(TUpdateStep::DamAndSireTagNos), "Dam and Sire Tag Nos");
    EXPECT_EQ(UpdateStepKey(TUpdateStep::MostRecentWeights), "Most Recent Weights");
    EXPECT_EQ(UpdateStepKey(TUpdateStep::BreedingInfo), "Breeding Info");
    EXPECT_EQ(UpdateStepKey(TUpdateStep::ConvertIDs), "Convert IDs");
}

TEST_F(DatabaseInfo, UnwritableFileGivesFalse)
{
    // The folder does not exist, so both writers report false instead of creating it.
    const QString inMissingFolder = DatabaseInfoFilePath(tmp.path() + "/no/such/folder");
    EXPECT_FALSE(WriteUpdateDone(inMissingFolder, TUpdateStep::VRKDefaults));
    EXPECT_FALSE(WriteBackupIdentity(inMissingFolder, "x", "y"));
}

struct PathCase {
    const char* a;
    const char* b;
    bool same;
};

TEST(DatabasePaths, ComparedNormalised)
{
    // Trailing or doubled separators, "." and ".." steps and backslashes all normalise to the same
    // path. DB_1 and DB_10 stay different, so no prefix matching is done. An empty path equals a
    // blank one, but not the root "/".
    const PathCase cases[] = {
        {"/data/herds/DB_1", "/data/herds/DB_1/", true},
        {"/data/herds/DB_1//", "/data/herds/DB_1", true},
        {"/data/herds/./DB_1", "/data/herds/DB_1", true},
        {"/data/herds/x/../DB_1", "/data/herds/DB_1", true},
        {"C:\\Pastorin\\DB_1\\", "C:/Pastorin/DB_1", true},
        {"/data/herds/DB_1", "/data/herds/DB_2", false},
        {"/data/herds/DB_1", "/data/herds/DB_10", false},
        {"", "/", false},
        {"", "  ", true},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(std::string(c.a) + " | " + c.b);
        EXPECT_EQ(SameDatabasePath(c.a, c.b), c.same);
    }
    // Normalising keeps the root as "/" instead of stripping it to an empty string.
    EXPECT_EQ(NormalizedDatabasePath("/"), "/");
}

TEST(DatabaseVersions, ComparedByTheirLeadingNumbers)
{
    struct Case {
        const char* recorded;
        const char* program;
        TVersionAge age;
    };
    const Case cases[] = {
        {"1.0.0", "1.0.0", TVersionAge::Same},
        {"1.0", "1.0.0.0", TVersionAge::Same},
        {" 1.0.0 ", "1.0.0", TVersionAge::Same},
        {"0.9", "1.0.0", TVersionAge::Older},
        {"1.9", "1.10", TVersionAge::Older},
        {"", "1.0.0", TVersionAge::Older},
        {"unknown", "1.0.0", TVersionAge::Older},
        {"2.0", "1.0.0", TVersionAge::Newer},
        // Whatever follows the numbers, newer numbers are a newer program's.
        {"2.0.0-beta", "1.0.0", TVersionAge::Newer},
        {"2.0.0.0 (x64)", "1.0.0", TVersionAge::Newer},
        {"v99.0", "1.0.0", TVersionAge::Newer},
        {"V2", "1.0.0", TVersionAge::Newer},
        {"1.0.1 build 7", "1.0.0", TVersionAge::Newer},
        {"99999999999999999999.0", "1.0.0", TVersionAge::Newer},
        {"1.99999999999999999999", "1.0.0", TVersionAge::Newer},
        {"0001.0.0", "1.0.0", TVersionAge::Same},
        {"0.9-beta", "1.0.0", TVersionAge::Older},
        {"v0.9", "1.0.0", TVersionAge::Older},
        // The same numbers before a suffix: a pre-release, upgraded once.
        {"1.0.0-beta", "1.0.0", TVersionAge::Older},
        {"1.0.0.", "1.0.0", TVersionAge::Older},
        {"1.0.0", "", TVersionAge::Older},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CompareDatabaseVersion(c.recorded, c.program), c.age) << c.recorded << " | " << c.program;
}

} // namespace
