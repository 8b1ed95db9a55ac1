// The local database: refilled from "Local.zip" when it is missing or unusable.

#include "tests/database/datamodule/HerdFolderFixture.h"

#include "tests/ShownFailures.h"

#include "database/pUpdateVRK.h"

#include <QFileInfo>

namespace {

// Opening the scratch tables shows that the local store holds them: both must become active before
// they are closed again. A null DM_Livestock reads as false.
bool localTablesOpen()
{
    return DM_Livestock && DM_Livestock->SetTempTablesActive(true) && DM_Livestock->tblSelectedAnimals->isActive()
           && DM_Livestock->tblTempExpenses->isActive() && DM_Livestock->SetTempTablesActive(false);
}

} // namespace

using LocalRefill = HerdFolder;

// With no Local folder at all, start-up fills it from the archive without errors, opens the local
// connection, and its tables open.
TEST_F(LocalRefill, AMissingLocalFolderIsFilledAtStartUp)
{
    ASSERT_FALSE(QFileInfo::exists(path("Local")));
    startModules();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(LocalTablesPresent());
    EXPECT_TRUE(DM_Livestock->dbLocal->isOpen());
    EXPECT_TRUE(localTablesOpen());
}

TEST_F(LocalRefill, AnEmptiedLocalFolderIsFilledAtStartUp)
{
    // What a refill leaves when it deleted the files and then failed.
    ASSERT_TRUE(QDir().mkdir(path("Local")));
    // An empty folder holds no tables, so start-up refills it as it would a missing one.
    startModules();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(LocalTablesPresent());
    EXPECT_TRUE(localTablesOpen());
}

// Connecting once to the Local folder leaves a store file with no tables. LocalTablesPresent must
// tell this apart from a filled store, and start-up then refills it.
TEST_F(LocalRefill, AStoreWithoutTheLocalTablesIsFilledAtStartUp)
{
    ASSERT_TRUE(QDir().mkdir(path("Local")));
    {
        ts::Database* local = ts::Session::instance().findDatabase(path("Local"));
        ASSERT_NE(local, nullptr);
        local->open(); // an empty store file, as a bare connect makes
        ts::Session::instance().closeAll();
    }
    ASSERT_FALSE(LocalTablesPresent());
    startModules();
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_TRUE(localTablesOpen());
}

// A scratch row and a stray file are added first. UpdateLocalTables closes the local connection
// and its tables, clears the folder and unpacks fresh tables. After reopening, the scratch table
// is empty and the stray file is gone.
TEST_F(LocalRefill, RefillThrowsAwayScratchRowsAndStrayFiles)
{
    startModules();
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    ts::Table* selected = DM_Livestock->tblSelectedAnimals;
    selected->append();
    selected->fieldByName("Animal ID").setValue("000100000000001");
    selected->fieldByName("Tag No").setValue("Left over");
    selected->post();
    ASSERT_EQ(selected->recordCount(), 1);
    QFile stray(path("Local/stray.txt"));
    ASSERT_TRUE(stray.open(QIODevice::WriteOnly));
    stray.close();

    ASSERT_TRUE(UpdateLocalTables());
    EXPECT_FALSE(DM_Livestock->dbLocal->isOpen());
    EXPECT_FALSE(selected->isActive());
    EXPECT_FALSE(QFileInfo::exists(path("Local/stray.txt")));

    DM_Livestock->dbLocal->open();
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    EXPECT_EQ(selected->recordCount(), 0);
}

// Without Common/Local.zip the refill returns false. The tables that start-up had filled are gone
// as well, so none are present.
TEST_F(LocalRefill, WithoutTheArchiveTheRefillFails)
{
    startModules();
    ASSERT_TRUE(QFile::remove(path("Common/Local.zip")));
    EXPECT_FALSE(UpdateLocalTables());
    EXPECT_FALSE(LocalTablesPresent());
}

// Start-up with no archive reports one message carrying its reason instead of stopping, and the
// local tables stay absent.
TEST_F(LocalRefill, AStartUpThatCannotFillTheLocalFolderSaysWhy)
{
    ASSERT_TRUE(QFile::remove(path("Common/Local.zip")));
    QFile::remove(Platform::errorLogFileName());
    startModules();
    expectToldOnceWithItsReason(m_messages, "Error: cannot initialize the local database.");
    EXPECT_FALSE(LocalTablesPresent());
}
