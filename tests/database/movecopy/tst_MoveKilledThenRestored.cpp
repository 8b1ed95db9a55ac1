// A move killed before any change it makes to a file of either store, the wizard's recount
// of the pasture head counts included, then the program started again and a backup of one
// of the two herds restored: both stores read whole (a commit of both cut short is rolled
// back in both, whatever the start-up opened first and whatever the restore deleted), each
// animal whole in a herd or not there, and every pasture record of both herds with the head
// counts a count of it gives.

#include "tests/StoreKills.h"
#include "tests/database/movecopy/MoveCopyHerds.h"

#include "calculations/pPastureHeadCounts.h"
#include "database/pBackupRestore.h"
#include "database/pPastureRecountsDue.h"

#include "platform/core/Clock.h"

#include <QDir>
#include <QFile>

namespace {

// Each pasture record of the herd whose stored head counts differ from a count made now.
QStringList wrongHeadCounts(const QString& folder)
{
    QStringList wrong;
    ts::Database db(ts::Session::instance(), QString(), folder);
    ts::Statement st(db, "SELECT \"Pasture Records ID\", \"Number of Bulls\", \"Number of Cows\", "
                         "\"Number of Calves\", \"Number of Steers\", \"Total Number Pastured\" "
                         "FROM \"PastureRecords\" ORDER BY 1");
    while (st.step()) {
        const QString id = st.text(0);
        QStringList stored;
        for (int c = 1; c <= 5; ++c)
            stored << (st.isNull(c) ? QStringLiteral("-") : st.text(c));
        PastureHeadCounts counts;
        ts::Query query(folder, QString());
        if (!CountPastureAnimals(&query, id, Platform::currentDate(), counts)) {
            wrong << id + ": not counted";
            continue;
        }
        const QStringList counted{QString::number(counts.bulls), QString::number(counts.cows),
                                  QString::number(counts.calves), QString::number(counts.steers),
                                  QString::number(counts.total())};
        if (stored != counted)
            wrong << id + ": " + stored.join(' ') + " against " + counted.join(' ');
    }
    return wrong;
}

// An animal's rows without the rows of its pasture records: their head counts are each
// herd's own after a move (a count of the herd, checked above), not the animal's.
QStringList withoutPastureRecords(QStringList rows)
{
    const qsizetype at = rows.indexOf(QStringLiteral("# PastureRecords.DB"));
    if (at < 0)
        return rows;
    qsizetype end = at + 1;
    while (end < rows.size() && !rows[end].startsWith(QStringLiteral("# ")))
        ++end;
    rows.erase(rows.begin() + at + 1, rows.begin() + end);
    return rows;
}

bool rowsAbsent(const QStringList& rows)
{
    for (const QString& r : rows)
        if (!r.startsWith("# "))
            return false;
    return true;
}

} // namespace

class MoveKilledThenRestored : public MoveCopyHerds {
protected:
    void SetUp() override
    {
        MoveCopyHerds::SetUp();
        if (HasFatalFailure())
            return;
        // The herds start with the head counts a count gives.
        ASSERT_TRUE(RecountPastureRecords(source, {key(9001), key(9002)}));
        ASSERT_TRUE(wrongHeadCounts(source).isEmpty());
        for (const QString& id : ids)
            whole[id] = animal(source, id);
        ASSERT_EQ(BackupHerdDatabase("Main Database", source, path("Archives"), QString(), archive[source]),
                  BackupDone);
        ASSERT_EQ(BackupHerdDatabase("Second Herd", dest, path("Archives"), QString(), archive[dest]), BackupDone);
        // The kills need connections opened after the hook was set: the child's own.
        stopModules();
        ts::Session::instance().closeAll();
        ASSERT_TRUE(copyFolder(source, path("SourceCopy")));
        ASSERT_TRUE(copyFolder(dest, path("DestCopy")));
        // The settings name the source, the herd the start opens (a restore changes them).
        ASSERT_TRUE(QFile::copy(GetSettingsFileName(), path("Settings.ini")));
        // An animal a commit: the kills fall in a first commit, between two and in a last.
        SetAnimalsPerCommitForTesting(1);
        m_messages.setDefaultAnswer(true); // the restore asks before it replaces a herd
        // Kills lose nothing the system was given: no waiting for the disk.
        ts::SetStoreFileHookForTesting([](ts::StoreFileChange, const QString&) {}, true);
    }
    void TearDown() override
    {
        SetAnimalsPerCommitForTesting(0);
        ts::SetStoreFileHookForTesting({});
        MoveCopyHerds::TearDown();
    }

    // The wizard's Finish after its backup and the destination's upgrade.
    bool moveAsTheWizardDoes()
    {
        const TransferResult result = TransferAnimals(source, dest, ids, true);
        return RecountPastureRecordsDue(result.recountsDue) && result.ok;
    }

    // The program's start: the data modules, the counts left due, the saved herd opened.
    void startAgain()
    {
        startModules();
        RecountAllPastureRecordsDue();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd());
    }

    const QStringList ids{key(1), key(3)};
    QMap<QString, QStringList> whole;
    QMap<QString, QString> archive;
};

// The part of the move's changes killed (see KillParts).
class MoveKilledThenRestoredAt : public MoveKilledThenRestored, public ::testing::WithParamInterface<int> {};

TEST_P(MoveKilledThenRestoredAt, BothHerdsReadWholeWithTheirHeadCountsWhereverTheMoveWasKilled)
{
    bool finished = false;
    bool killedInsideACommit = false; // while a commit of both stores was being written
    bool killedWithCountsDue = false; // after its counts were due, before they were made
    for (int killAt = GetParam() + 1, kill = 0; !finished; killAt += KillStrideWithRestore, ++kill) {
        // Each herd restored after every other kill: a commit of both spans many changes.
        for (const QString& restored : {kill % 2 ? dest : source}) {
            const bool sourceRestored = restored == source;
            SCOPED_TRACE(QStringLiteral("killed before change %1, %2 restored")
                             .arg(killAt)
                             .arg(sourceRestored ? "source" : "destination")
                             .toStdString());
            ts::Session::instance().closeAll();
            ASSERT_TRUE(restoreStore(path("SourceCopy"), source));
            ASSERT_TRUE(restoreStore(path("DestCopy"), dest));
            for (const QString& due : PastureRecountsDueFiles())
                QFile::remove(due);
            QFile::remove(GetSettingsFileName());
            ASSERT_TRUE(QFile::copy(path("Settings.ini"), GetSettingsFileName()));

            const KilledRun run = runKilledAt(killAt, [&] { return moveAsTheWizardDoes(); });
            ASSERT_NE(run, KilledRun::Failed) << "the move failed on its own";
            finished = run == KilledRun::Finished;
            killedInsideACommit |= !QDir(source).entryList({"Tables.sqlite-mj*"}, QDir::Files).isEmpty();
            killedWithCountsDue |= !PastureRecountsDueFiles().isEmpty();

            ASSERT_NO_FATAL_FAILURE(startAgain());
            ASSERT_EQ(RestoreHerdDatabase(archive[restored]), RestoreDone)
                << m_messages.errors().join("\n").toStdString();
            stopModules();
            ts::Session::instance().closeAll();

            for (const QString& folder : {source, dest}) {
                ts::Database db(ts::Session::instance(), QString(), folder);
                EXPECT_EQ(db.integrityCheck(), "ok") << folder.toStdString();
                EXPECT_EQ(wrongHeadCounts(folder), QStringList()) << folder.toStdString();
            }
            // The restored herd as it was backed up; in the other each animal whole or gone.
            for (const QString& id : ids) {
                const QStringList inSource = animal(source, id);
                const QStringList inDest = animal(dest, id);
                const QStringList wholeRows = withoutPastureRecords(whole[id]);
                if (sourceRestored) {
                    EXPECT_EQ(inSource, whole[id]);
                    EXPECT_TRUE(withoutPastureRecords(inDest) == wholeRows || rowsAbsent(inDest))
                        << inDest.join('\n').toStdString();
                } else {
                    EXPECT_TRUE(rowsAbsent(inDest)) << inDest.join('\n').toStdString();
                    EXPECT_TRUE(withoutPastureRecords(inSource) == wholeRows || rowsAbsent(inSource))
                        << inSource.join('\n').toStdString();
                }
            }
            ts::Session::instance().closeAll();
        }
    }
    EXPECT_TRUE(killedInsideACommit);
    EXPECT_TRUE(killedWithCountsDue);
}

INSTANTIATE_TEST_SUITE_P(Parts, MoveKilledThenRestoredAt, ::testing::Range(0, KillPartsRun),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Part" + std::to_string(info.param + 1);
                         });
