/*
 * Exercises Platform::Zip end to end. Archives are written whole, from a folder or from named
 * files plus in-memory or late-made entries. Extraction flattens entries into one folder, keeps
 * hostile names inside it, enforces size bounds and leaves nothing behind on failure. Lookups
 * cover entries by name and entry metadata. Sha256 is checked against QCryptographicHash. The
 * helpers build archives with libzip directly, so tests can craft names, stored bytes or false
 * sizes that zipFolder itself would never write.
 */
#include "platform/zip/Sha256.h"
#include "platform/zip/ZipArchive.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <zip.h>

#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

namespace Zip = Platform::Zip;

namespace {

void writeFile(const QString& path, const QByteArray& content)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The byte count is compared so a short write fails during setup, not later as a puzzling
    // content mismatch.
    ASSERT_EQ(file.write(content), content.size());
}

QByteArray readFile(const QString& path)
{
    QFile file(path);
    // A readable marker, not an empty array, so a missing file never equals expected empty
    // content.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Builds an archive entry by entry with the names given, as a hostile or foreign
// program might; stored uncompressed so tests can corrupt a known byte.
void makeArchive(const QString& path, const QList<QPair<QString, QByteArray>>& entries)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    for (const auto& [name, content] : entries) {
        const QByteArray utf8 = name.toUtf8();
        // Names ending in '/' become folder entries with no data.
        if (name.endsWith(u'/')) {
            ASSERT_GE(zip_dir_add(archive, utf8.constData(), ZIP_FL_ENC_UTF_8), 0);
            continue;
        }
        // libzip takes ownership of this copy (freep 1) and frees it after zip_close. The extra
        // byte keeps the request nonzero when the content is empty.
        auto* copy = static_cast<char*>(malloc(size_t(content.size()) + 1));
        memcpy(copy, content.constData(), size_t(content.size()));
        zip_source_t* source = zip_source_buffer(archive, copy, zip_uint64_t(content.size()), 1);
        ASSERT_NE(source, nullptr);
        const zip_int64_t index = zip_file_add(archive, utf8.constData(), source, ZIP_FL_ENC_UTF_8);
        ASSERT_GE(index, 0) << name.toStdString();
        // Stored, so the plain bytes appear in the file; the corruption test finds them with
        // indexOf.
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(archive), 0);
}

// One deflated entry; a run of zeros packs about a thousand fold, as a zip bomb does.
void makeDeflated(const QString& path, const QString& name, const QByteArray& content)
{
    int code = 0;
    zip_t* archive = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(archive, nullptr);
    // Borrowed with freep 0: content must stay alive until zip_close below, which reads it.
    zip_source_t* source = zip_source_buffer(archive, content.constData(), zip_uint64_t(content.size()), 0);
    const zip_int64_t index = zip_file_add(archive, name.toUtf8().constData(), source, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_DEFLATE, 9);
    ASSERT_EQ(zip_close(archive), 0);
}

// Rewrites the uncompressed size of the only entry in both its headers.
void claimSize(QByteArray& bytes, quint32 size)
{
    // Writes size as four little-endian bytes; 1000 becomes E8 03 00 00.
    auto put = [&](qsizetype at) {
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = char((size >> (8 * i)) & 0xFF);
    };
    ASSERT_TRUE(bytes.startsWith("PK\x03\x04"));
    // By the ZIP format, the uncompressed size sits 22 bytes into the local file header, and the
    // archive starts with that header.
    put(22);
    const qsizetype central = bytes.lastIndexOf("PK\x01\x02");
    ASSERT_GT(central, 0);
    // In the central directory header, the same field is 24 bytes in. With one entry, the last
    // header signature found is that entry's.
    put(central + 24);
}

QStringList filesIn(const QString& folder)
{
    // Only files, hidden ones too, so a leftover dot-named temporary file would still show up.
    // Sorted by name, so list comparisons are order-stable.
    QStringList names = QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    return names;
}

class ZipArchiveTest : public ::testing::Test {
protected:
    QTemporaryDir dir;
    QString path(const QString& name) const { return dir.filePath(name); }

    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        // 100000 repeated bytes plus four binary ones, NUL included. The file compresses far below
        // its size, and the round trip must keep the binary tail.
        writeFile(path("herd/Tables.sqlite"), QByteArray(100000, 'x') + QByteArray("\0\1\2\3", 4));
        writeFile(path("herd/DatabaseInfo.dat"), "[Database Info]\r\nVersion=1.0\r\n");
        writeFile(path("herd/sub/nested.txt"), "nested");
        QDir().mkpath(path("out"));
    }
};

TEST_F(ZipArchiveTest, TopLevelRoundTripKeepsContentAndLeavesSubfoldersOut)
{
    // Non-recursive: only top-level files are taken, so sub/nested.txt is left out.
    const Zip::Outcome zipped = Zip::zipFolder(path("herd"), path("herd.zip"), false);
    ASSERT_TRUE(zipped.ok) << zipped.error.toStdString();
    EXPECT_EQ(Zip::entryNames(path("herd.zip")), (QStringList{"DatabaseInfo.dat", "Tables.sqlite"}));

    const Zip::Outcome extracted = Zip::extractAll(path("herd.zip"), path("out"));
    ASSERT_TRUE(extracted.ok) << extracted.error.toStdString();
    EXPECT_EQ(extracted.count(), 2);
    EXPECT_EQ(filesIn(path("out")), (QStringList{"DatabaseInfo.dat", "Tables.sqlite"}));
    EXPECT_EQ(readFile(path("out/Tables.sqlite")), readFile(path("herd/Tables.sqlite")));
    // 100004 bytes of content in under 10000 bytes of archive can only come from compression.
    EXPECT_LT(QFileInfo(path("herd.zip")).size(), 10000) << "stored without compression";
}

TEST_F(ZipArchiveTest, RecursiveZipStoresPathsAndExtractionIsFlat)
{
    // Recursive zipping keeps the relative path "sub/nested.txt". Extraction drops the folder
    // part, so the file lands as out/nested.txt and out/sub is never created.
    ASSERT_TRUE(Zip::zipFolder(path("herd"), path("all.zip"), true).ok);
    EXPECT_TRUE(Zip::entryNames(path("all.zip")).contains("sub/nested.txt"));
    ASSERT_TRUE(Zip::extractAll(path("all.zip"), path("out")).ok);
    EXPECT_EQ(readFile(path("out/nested.txt")), "nested");
    EXPECT_FALSE(QFileInfo::exists(path("out/sub")));
}

TEST_F(ZipArchiveTest, ArchiveIsReplacedWholeNeverUpdated)
{
    // The older archive's Gone.DB must not survive, so an existing archive is never updated in
    // place.
    makeArchive(path("herd.zip"), {{"Gone.DB", "stale"}, {"Tables.sqlite", "old"}});
    ASSERT_TRUE(Zip::zipFolder(path("herd"), path("herd.zip"), false).ok);
    EXPECT_EQ(Zip::entryNames(path("herd.zip")), (QStringList{"DatabaseInfo.dat", "Tables.sqlite"}));
}

TEST_F(ZipArchiveTest, ArchiveInsideTheZippedFolderIsLeftOut)
{
    // The target archive inside the zipped folder must be skipped, or the new archive would
    // contain the older one.
    writeFile(path("herd/Backup.zip"), "an older archive");
    ASSERT_TRUE(Zip::zipFolder(path("herd"), path("herd/Backup.zip"), false).ok);
    EXPECT_EQ(Zip::entryNames(path("herd/Backup.zip")), (QStringList{"DatabaseInfo.dat", "Tables.sqlite"}));
}

TEST_F(ZipArchiveTest, FailedZipLeavesAnOlderArchiveUntouched)
{
    makeArchive(path("keep.zip"), {{"a.txt", "a"}});
    const QByteArray before = readFile(path("keep.zip"));
    // A folder holding only a subfolder has no top-level file, so the zip fails and keep.zip stays
    // byte for byte.
    QDir().mkpath(path("empty/only-a-folder"));

    const Zip::Outcome empty = Zip::zipFolder(path("empty"), path("keep.zip"), false);
    EXPECT_FALSE(empty.ok);
    EXPECT_FALSE(empty.error.isEmpty());
    EXPECT_EQ(readFile(path("keep.zip")), before);

    // A missing source folder, and an output path whose folder does not exist, also fail without
    // touching keep.zip.
    EXPECT_FALSE(Zip::zipFolder(path("no such folder"), path("keep.zip"), false).ok);
    EXPECT_FALSE(Zip::zipFolder(path("herd"), path("no such folder/x.zip"), false).ok);
    EXPECT_EQ(readFile(path("keep.zip")), before);
}

TEST_F(ZipArchiveTest, UnreadableFileFailsTheWholeZip)
{
#ifdef Q_OS_UNIX
    // Root can read a file without permissions, so the failure this test needs would not occur.
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
#endif
    makeArchive(path("keep.zip"), {{"a.txt", "a"}});
    const QByteArray before = readFile(path("keep.zip"));
    QFile::setPermissions(path("herd/DatabaseInfo.dat"), QFileDevice::Permissions());
    const Zip::Outcome outcome = Zip::zipFolder(path("herd"), path("keep.zip"), false);
    // Permissions are restored before any expectation, so a failing check still leaves a file the
    // temporary folder can delete.
    QFile::setPermissions(path("herd/DatabaseInfo.dat"), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(outcome.error.contains("DatabaseInfo.dat")) << outcome.error.toStdString();
    EXPECT_EQ(readFile(path("keep.zip")), before);
}

TEST_F(ZipArchiveTest, HostileEntryNamesLandInsideTheTargetFolder)
{
    struct Case {
        const char* tag;
        QString entry;
        QString lands; // file name inside the target folder
    };
    // Only the last name component is kept, with both '/' and '\' as separators and a drive prefix
    // dropped: "D:relative.txt" lands as "relative.txt", "a/b/c/deep.txt" as "deep.txt".
    const Case cases[] = {
        {"parent steps", "../../escaped.txt", "escaped.txt"},
        {"absolute path", "/tmp/absolute.txt", "absolute.txt"},
        {"backslash parent steps", "..\\..\\back.txt", "back.txt"},
        {"drive letter", "C:\\Windows\\drive.txt", "drive.txt"},
        {"drive relative", "D:relative.txt", "relative.txt"},
        {"deep folder", "a/b/c/deep.txt", "deep.txt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // A fresh target per case, so filesIn sees only this case's file.
        QTemporaryDir target;
        makeArchive(path("hostile.zip"), {{c.entry, c.tag}});
        const Zip::Outcome outcome = Zip::extractAll(path("hostile.zip"), target.path());
        ASSERT_TRUE(outcome.ok) << outcome.error.toStdString();
        EXPECT_EQ(filesIn(target.path()), QStringList{c.lands});
        EXPECT_EQ(readFile(target.filePath(c.lands)), c.tag);
        EXPECT_TRUE(QDir(target.path()).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
    }
    EXPECT_FALSE(QFileInfo::exists(QDir(dir.path()).absoluteFilePath("../escaped.txt")));
    // Fails only when the file there holds this test's content, since another program may own
    // /tmp/absolute.txt.
    EXPECT_FALSE(QFileInfo::exists("/tmp/absolute.txt") && readFile("/tmp/absolute.txt") == "absolute path");
}

TEST_F(ZipArchiveTest, EntriesWithoutAFileNameRefuseTheWholeArchive)
{
    // The last component of each name is "." or "..", so no file name is left. The whole archive
    // is refused, and good.txt, listed first, must not be written either.
    for (const QString& bad : {QString(".."), QString("a/.."), QString("x\\.")}) {
        SCOPED_TRACE(bad.toStdString());
        makeArchive(path("bad.zip"), {{"good.txt", "good"}, {bad, "bad"}});
        const Zip::Outcome outcome = Zip::extractAll(path("bad.zip"), path("out"));
        EXPECT_FALSE(outcome.ok);
        EXPECT_TRUE(filesIn(path("out")).isEmpty());
    }
}

TEST_F(ZipArchiveTest, FolderEntriesAreSkipped)
{
    // The folder entry is skipped and the file inside it lands flat.
    makeArchive(path("dirs.zip"), {{"folder/", {}}, {"folder/file.txt", "f"}});
    const Zip::Outcome outcome = Zip::extractAll(path("dirs.zip"), path("out"));
    ASSERT_TRUE(outcome.ok);
    EXPECT_EQ(filesIn(path("out")), QStringList{"file.txt"});
    EXPECT_TRUE(QDir(path("out")).entryList(QDir::Dirs | QDir::NoDotAndDotDot).isEmpty());
}

TEST_F(ZipArchiveTest, CorruptEntryFailsTheExtractionAndChangesNothing)
{
    makeArchive(path("corrupt.zip"), {{"first.txt", "first entry"}, {"second.txt", "SECOND-ENTRY-CONTENT"}});
    QByteArray bytes = readFile(path("corrupt.zip"));
    const qsizetype at = bytes.indexOf("SECOND-ENTRY-CONTENT");
    ASSERT_GT(at, 0);
    bytes[at + 3] = 'X'; // the checksum no longer matches
    writeFile(path("corrupt.zip"), bytes);
    writeFile(path("out/first.txt"), "what was there");

    const Zip::Outcome outcome = Zip::extractAll(path("corrupt.zip"), path("out"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_FALSE(outcome.error.isEmpty());
    EXPECT_EQ(filesIn(path("out")), QStringList{"first.txt"}) << "no temporary file and no second file left";
    EXPECT_EQ(readFile(path("out/first.txt")), "what was there");
}

TEST_F(ZipArchiveTest, ExtractionReplacesReadOnlyFilesAndRefusesFolders)
{
    makeArchive(path("one.zip"), {{"Tables.sqlite", "new"}});
    writeFile(path("out/Tables.sqlite"), "old");
    // A read-only file is still replaced, and the new file is writable.
    QFile::setPermissions(path("out/Tables.sqlite"), QFileDevice::ReadOwner);
    ASSERT_TRUE(Zip::extractAll(path("one.zip"), path("out")).ok);
    EXPECT_EQ(readFile(path("out/Tables.sqlite")), "new");
    EXPECT_TRUE(QFileInfo(path("out/Tables.sqlite")).isWritable());

    // A folder with the entry's name is never replaced; extraction fails instead.
    QDir().mkpath(path("clash/Tables.sqlite"));
    EXPECT_FALSE(Zip::extractAll(path("one.zip"), path("clash")).ok);
    EXPECT_TRUE(QFileInfo(path("clash/Tables.sqlite")).isDir());
}

TEST_F(ZipArchiveTest, ExtractEntryFindsByExactNameThenByFileNameWithoutCase)
{
    makeArchive(path("backup.zip"), {{"Tables.sqlite", "tables"}, {"old/DatabaseInfo.DAT", "info"}});
    struct Case {
        const char* tag;
        QString wanted;
        bool ok;
        QString lands;
    };
    // The exact name is tried first, then the file-name part without case: "DatabaseInfo.dat"
    // finds "old/DatabaseInfo.DAT" and lands with the archive's spelling. ".." has no file name
    // and fails.
    const Case cases[] = {
        {"exact", "Tables.sqlite", true, "Tables.sqlite"},
        {"other case, path in archive", "DatabaseInfo.dat", true, "DatabaseInfo.DAT"},
        {"missing", "Custom.db", false, {}},
        {"no file name", "..", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QTemporaryDir target;
        const Zip::Outcome outcome = Zip::extractEntry(path("backup.zip"), c.wanted, target.path());
        EXPECT_EQ(outcome.ok, c.ok);
        EXPECT_EQ(filesIn(target.path()), c.ok ? QStringList{c.lands} : QStringList{});
    }
}

TEST_F(ZipArchiveTest, NamedFilesAndMemoryEntriesAreZippedAndHashedAsExtracted)
{
    writeFile(path("herd/stray.doc"), "not asked for");
    // Only the listed names are zipped, so stray.doc stays out. Entries keep the given order, and
    // in-memory entries follow the files. The level is 6.
    const Zip::Outcome zipped = Zip::zipFiles(path("herd"), {"Tables.sqlite", "DatabaseInfo.dat"}, path("named.zip"), 6,
                                              {{"Manifest.dat", "made in memory"}});
    ASSERT_TRUE(zipped.ok) << zipped.error.toStdString();
    EXPECT_EQ(Zip::entryNames(path("named.zip")), (QStringList{"Tables.sqlite", "DatabaseInfo.dat", "Manifest.dat"}));
    const QList<Zip::EntryInfo> infos = Zip::entryInfos(path("named.zip"));
    ASSERT_EQ(infos.size(), 3);
    EXPECT_EQ(infos[0].size, QFileInfo(path("herd/Tables.sqlite")).size());
    // Level 6 here, unlike the stored helper archives, so the entry shrinks.
    EXPECT_LT(infos[0].compressedSize, infos[0].size);

    bool ok = false;
    // The 14-byte entry fits the 1000-byte limit. Under the limit of 5 it yields empty content
    // with ok false, as a missing entry does.
    EXPECT_EQ(Zip::readEntry(path("named.zip"), "Manifest.dat", 1000, &ok), "made in memory");
    EXPECT_TRUE(ok);
    EXPECT_TRUE(Zip::readEntry(path("named.zip"), "Manifest.dat", 5, &ok).isEmpty()) << "larger than allowed";
    EXPECT_FALSE(ok);
    Zip::readEntry(path("named.zip"), "Missing.dat", 1000, &ok);
    EXPECT_FALSE(ok);

    Zip::ExtractOptions options;
    // skip keeps Manifest.dat out of the folder. Only entries named in hashed get a SHA-256, keyed
    // by entry name, computed as the bytes are extracted.
    options.skip = {"Manifest.dat"};
    options.hashed = {"Tables.sqlite"};
    const Zip::Outcome extracted = Zip::extractAll(path("named.zip"), path("out"), options);
    ASSERT_TRUE(extracted.ok) << extracted.error.toStdString();
    EXPECT_EQ(filesIn(path("out")), (QStringList{"DatabaseInfo.dat", "Tables.sqlite"}));
    EXPECT_EQ(extracted.sha256.value("Tables.sqlite"),
              QCryptographicHash::hash(readFile(path("herd/Tables.sqlite")), QCryptographicHash::Sha256).toHex());
    EXPECT_FALSE(extracted.sha256.contains("DatabaseInfo.dat"));

    // A name climbing out of the base folder is refused, as is a file that does not exist.
    EXPECT_FALSE(Zip::zipFiles(path("herd"), {"../herd/Tables.sqlite"}, path("climb.zip"), 6).ok);
    EXPECT_FALSE(Zip::zipFiles(path("herd"), {"Missing.txt"}, path("missing.zip"), 6).ok);
}

TEST_F(ZipArchiveTest, LateEntriesAreMadeWhileWritingAndTheirRefusalWritesNoArchive)
{
    // Made once, after the files were read: the bytes may depend on work done meanwhile.
    int made = 0;
    // The callback fills bytes and returns true to add the entry. It runs after the listed files
    // were read.
    const Zip::Outcome zipped = Zip::zipFiles(path("herd"), {"Tables.sqlite"}, path("late.zip"), 1,
                                              QList<Zip::LateEntry>{{"Manifest.dat", [&](QByteArray& bytes, QString&) {
                                                                         ++made;
                                                                         bytes = "checked";
                                                                         return true;
                                                                     }}});
    ASSERT_TRUE(zipped.ok) << zipped.error.toStdString();
    EXPECT_EQ(made, 1);
    EXPECT_EQ(Zip::entryNames(path("late.zip")), (QStringList{"Tables.sqlite", "Manifest.dat"}));
    bool ok = false;
    EXPECT_EQ(Zip::readEntry(path("late.zip"), "Manifest.dat", 100, &ok), "checked");
    EXPECT_TRUE(ok);
    EXPECT_EQ(Zip::readEntry(path("late.zip"), "Tables.sqlite", 1 << 20, &ok), readFile(path("herd/Tables.sqlite")));

    // A refusal stops the archive with its reason; the archive of that name is kept as it was.
    const QByteArray before = readFile(path("late.zip"));
    // Returning false puts the callback's error text into the outcome and stops the archive.
    const Zip::Outcome refused = Zip::zipFiles(path("herd"), {"Tables.sqlite"}, path("late.zip"), 1,
                                               QList<Zip::LateEntry>{{"Manifest.dat", [](QByteArray&, QString& error) {
                                                                          error = "the tables are damaged";
                                                                          return false;
                                                                      }}});
    EXPECT_FALSE(refused.ok);
    EXPECT_EQ(refused.error, "the tables are damaged");
    EXPECT_EQ(readFile(path("late.zip")), before);
    // herd and out are folders and not listed, so only late.zip may remain in the test folder.
    EXPECT_EQ(filesIn(dir.path()), QStringList{"late.zip"}) << "no temporary archive left";
}

TEST_F(ZipArchiveTest, ExpandingEntriesAreStoppedWhileExtractingAndLeaveNothing)
{
    // 8 << 20 is 8388608 zero bytes; level 9 deflate packs them under 64 KiB.
    const QByteArray zeros(8 << 20, '\0');
    makeDeflated(path("bomb.zip"), "UpdateLogFile.txt", zeros);
    ASSERT_LT(QFileInfo(path("bomb.zip")).size(), 64 << 10);

    // Over the caller's bound.
    Zip::ExtractOptions bounded;
    // A 1 MiB bound is well below 8388608, so extraction stops and leaves no partial file.
    bounded.maxTotalBytes = 1 << 20;
    Zip::Outcome outcome = Zip::extractAll(path("bomb.zip"), path("out"), bounded);
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(filesIn(path("out")).isEmpty());

    // An archive that gives a small size and holds more: never more than it gave is written.
    QByteArray lying = readFile(path("bomb.zip"));
    // The headers now claim 1000 bytes, which entryInfos reports. With default options, extraction
    // still fails once the data runs past the declared size.
    claimSize(lying, 1000);
    writeFile(path("lying.zip"), lying);
    ASSERT_EQ(Zip::entryInfos(path("lying.zip")).value(0).size, 1000);
    outcome = Zip::extractAll(path("lying.zip"), path("out"));
    EXPECT_FALSE(outcome.ok);
    EXPECT_TRUE(filesIn(path("out")).isEmpty());

    // Within the bound it is extracted.
    bounded.maxTotalBytes = zeros.size();
    EXPECT_TRUE(Zip::extractAll(path("bomb.zip"), path("out"), bounded).ok);
}

TEST_F(ZipArchiveTest, UnreadableArchivesFail)
{
    writeFile(path("not-a-zip.zip"), "plain text");
    makeArchive(path("only-folders.zip"), {{"folder/", {}}});
    // A missing archive, a non-archive and an archive with only folders all fail with an error
    // text; extracting no file counts as failure.
    for (const QString& archive : {path("missing.zip"), path("not-a-zip.zip"), path("only-folders.zip")}) {
        SCOPED_TRACE(archive.toStdString());
        const Zip::Outcome outcome = Zip::extractAll(archive, path("out"));
        EXPECT_FALSE(outcome.ok);
        EXPECT_FALSE(outcome.error.isEmpty());
    }
    EXPECT_FALSE(Zip::extractAll(path("herd.zip"), path("no such folder")).ok);
    bool ok = true;
    // ok tells a failed read apart from an archive that simply has no entries.
    EXPECT_TRUE(Zip::entryNames(path("not-a-zip.zip"), &ok).isEmpty());
    EXPECT_FALSE(ok);
}

TEST(Sha256, AgreesWithQtOnEveryLengthAroundABlockAndOnAnySplit)
{
    QByteArray data(3 * 1024 * 1024 + 77, Qt::Uninitialized);
    QRandomGenerator random(20261213);
    for (char& c : data)
        c = char(random.bounded(256));
    const bool processor = Zip::Sha256::usesProcessorInstructions();
    // Both code paths are run. Where processor instructions are unavailable, both passes use
    // portable code, and the trace says so.
    for (bool allowed : {true, false}) {
        SCOPED_TRACE(allowed && processor ? "processor instructions" : "portable code");
        Zip::Sha256::setProcessorInstructionsAllowedForTesting(allowed);
        // SHA-256 pads with one byte plus an 8-byte length: 55 + 1 + 8 = 64 still fits one block,
        // while 56 needs a second. The lengths probe each such edge around 64 and 128.
        for (int length : {0, 1, 3, 55, 56, 57, 63, 64, 65, 119, 120, 127, 128, 129, 1000, 65536, int(data.size())}) {
            const QByteArray part = data.left(length);
            const QByteArray expected = QCryptographicHash::hash(part, QCryptographicHash::Sha256).toHex();
            Zip::Sha256 whole;
            whole.addData(part);
            EXPECT_EQ(whole.hexResult(), expected) << length;
            // Fed in uneven parts, as the extraction feeds it.
            Zip::Sha256 chunks;
            for (qsizetype at = 0; at < part.size();) {
                // Chunks of 1 to 300000 bytes cross block boundaries at arbitrary offsets.
                const qsizetype take = qMin<qsizetype>(part.size() - at, 1 + random.bounded(300000));
                chunks.addData(QByteArrayView(part.constData() + at, take));
                at += take;
            }
            EXPECT_EQ(chunks.hexResult(), expected) << length;
        }
    }
    // The default is restored so later tests run with processor instructions allowed.
    Zip::Sha256::setProcessorInstructionsAllowedForTesting(true);

    QTemporaryDir dir;
    QFile file(dir.filePath("data.bin"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(data);
    file.close();
    EXPECT_EQ(Zip::Sha256::hexOfFile(file.fileName()),
              QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex());
    // A file that cannot be opened yields an empty result, not a hash.
    EXPECT_TRUE(Zip::Sha256::hexOfFile(dir.filePath("missing.bin")).isEmpty());
}

} // namespace
