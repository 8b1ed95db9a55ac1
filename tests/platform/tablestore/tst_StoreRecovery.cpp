// A super-journal, which ties the journals of one commit of several stores together, is
// kept while any journal it names is on the disk: without it the engine would take that
// journal's half-written commit as finished.
#include "platform/tablestore/StoreRecovery.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Platform::TableStore;

namespace {
bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}
} // namespace

TEST(StoreRecovery, ASuperJournalIsKeptWhileAJournalOfItsCommitIsOnTheDisk)
{
    QTemporaryDir tmp;
    ASSERT_TRUE(tmp.isValid());
    const QDir dir(tmp.path());
    ASSERT_TRUE(dir.mkpath("Source") && dir.mkpath("Dest"));
    const QString sourceJournal = dir.filePath("Source/Tables.sqlite-journal");
    const QString destJournal = dir.filePath("Dest/Tables.sqlite-journal");
    const QString super = dir.filePath("Source/Tables.sqlite-mj0A1B2C934");
    ASSERT_TRUE(writeFile(super, QFile::encodeName(sourceJournal) + '\0' + QFile::encodeName(destJournal) + '\0'));

    struct Case {
        const char* tag;
        bool sourceJournal, destJournal;
        bool inUse;
    };
    const Case cases[] = {
        {"both journals there", true, true, true},
        {"the other herd's journal there", false, true, true},
        {"its own herd's journal there", true, false, true},
        {"no journal left", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        QFile::remove(sourceJournal);
        QFile::remove(destJournal);
        if (c.sourceJournal) {
            ASSERT_TRUE(writeFile(sourceJournal, "journal"));
        }
        if (c.destJournal) {
            ASSERT_TRUE(writeFile(destJournal, "journal"));
        }
        EXPECT_EQ(IsSuperJournalInUse(super), c.inUse);
    }
    // Only a super-journal is one.
    EXPECT_FALSE(IsSuperJournalInUse(sourceJournal));
}
