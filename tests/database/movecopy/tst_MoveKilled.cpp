// A move or a copy killed before any change it makes to a file of either store (a child
// process that kills itself there, SIGKILL: every state a killed program can leave on the
// disk) leaves every animal whole in exactly one herd, a copied one whole in the source and
// in the destination whole or not at all; both stores open sound and the move can be made
// again. The rows of each commit are on the disk in both stores before it counts.

#include "tests/StoreKills.h"
#include "tests/database/movecopy/MoveCopyHerds.h"

namespace {

// Where an animal is after a run: 's' whole in the source, 'd' whole in the destination,
// 'b' whole in both, '-' in neither, '?' half somewhere.
char whereIs(const QString& source, const QString& dest, const QString& id, const QStringList& whole)
{
    const QStringList inSource = MoveCopyHerds::animal(source, id);
    const QStringList inDest = MoveCopyHerds::animal(dest, id);
    const auto empty = [](const QStringList& rows) {
        for (const QString& r : rows)
            if (!r.startsWith("# ") && !r.isEmpty())
                return false;
        return true;
    };
    // In the source after a move only the pasture records remain, found by no stay.
    const bool sourceWhole = inSource == whole;
    const bool destWhole = inDest == whole;
    const bool sourceEmpty = empty(inSource);
    const bool destEmpty = empty(inDest);
    if ((!sourceWhole && !sourceEmpty) || (!destWhole && !destEmpty))
        return '?';
    if (sourceWhole && destWhole)
        return 'b';
    if (sourceWhole)
        return 's';
    if (destWhole)
        return 'd';
    return '-';
}

} // namespace

class MoveKilled : public MoveCopyHerds {
protected:
    void SetUp() override
    {
        MoveCopyHerds::SetUp();
        if (HasFatalFailure())
            return;
        for (const QString& id : ids)
            whole[id] = animal(source, id);
        // The kills need connections opened after the hook was set: the child's own.
        stopModules();
        ts::Session::instance().closeAll();
        // An animal a commit: the kills fall in a first commit, between two and in a last.
        SetAnimalsPerCommitForTesting(1);
        // Kills lose nothing the system was given: no waiting for the disk.
        ts::SetStoreFileHookForTesting([](ts::StoreFileChange, const QString&) {}, true);
    }
    void TearDown() override
    {
        SetAnimalsPerCommitForTesting(0);
        ts::SetStoreFileHookForTesting({});
        MoveCopyHerds::TearDown();
    }

    const QStringList ids{key(1), key(3)};
    QMap<QString, QStringList> whole;
};

// A move or a copy, and the part of its changes killed (see KillParts).
class MoveKilledAt : public MoveKilled, public ::testing::WithParamInterface<std::tuple<bool, int>> {};

TEST_P(MoveKilledAt, EveryAnimalIsWholeInExactlyOneHerdWhereverAMoveOrCopyIsKilled)
{
    const auto [move, part] = GetParam();
    const QString sourceCopy = path("SourceCopy");
    const QString destCopy = path("DestCopy");
    ASSERT_TRUE(copyFolder(source, sourceCopy));
    ASSERT_TRUE(copyFolder(dest, destCopy));

    QStringList seen;
    int killAt = part + 1;
    for (;; killAt += KillParts) {
        SCOPED_TRACE(
            QStringLiteral("%1, killed before change %2").arg(move ? "move" : "copy").arg(killAt).toStdString());
        ts::Session::instance().closeAll();
        ASSERT_TRUE(restoreStore(sourceCopy, source));
        ASSERT_TRUE(restoreStore(destCopy, dest));

        const KilledRun run = runKilledAt(killAt, [&] { return TransferAnimals(source, dest, ids, move).ok; });
        ASSERT_NE(run, KilledRun::Failed) << "the transfer failed on its own";
        const bool finished = run == KilledRun::Finished;

        QString places;
        {
            // Opened once for all the reading (and mended, when a commit was cut short).
            ts::Database sourceDb(ts::Session::instance(), QString(), source);
            ts::Database destDb(ts::Session::instance(), QString(), dest);
            EXPECT_EQ(sourceDb.integrityCheck(), "ok");
            EXPECT_EQ(destDb.integrityCheck(), "ok");
            for (const QString& id : ids)
                places += whereIs(source, dest, id, whole[id]);
        }
        seen << places;
        ts::Session::instance().closeAll();
        if (move) {
            EXPECT_EQ(places.count('s') + places.count('d'), 2) << places.toStdString();
        } else {
            EXPECT_EQ(places.count('s') + places.count('b'), 2) << places.toStdString();
        }
        if (finished)
            break;

        if (move) {
            // Made again for the animals still in the source, the move finishes.
            QStringList left;
            for (int i = 0; i < ids.size(); ++i)
                if (places[i] == 's')
                    left << ids[i];
            EXPECT_TRUE(TransferAnimals(source, dest, left, true).ok);
            QString after;
            for (const QString& id : ids)
                after += whereIs(source, dest, id, whole[id]);
            EXPECT_EQ(after, QStringLiteral("dd"));
            ts::Session::instance().closeAll();
        }
    }
    // Kills fell before anything was committed, between the two commits and after the last.
    EXPECT_GT(killAt, 20);
    const QStringList expected = move ? QStringList{"ss", "ds", "dd"} : QStringList{"ss", "bs", "bb"};
    for (const QString& places : expected)
        EXPECT_TRUE(seen.contains(places)) << places.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Parts, MoveKilledAt, ::testing::Combine(::testing::Bool(), ::testing::Range(0, KillPartsRun)),
                         [](const ::testing::TestParamInfo<std::tuple<bool, int>>& info) {
                             return std::string(std::get<0>(info.param) ? "Move" : "Copy") + "Part"
                                    + std::to_string(std::get<1>(info.param) + 1);
                         });

TEST_F(MoveKilled, BothStoresAreOnTheDiskBeforeACommitCounts)
{
    struct Change {
        ts::StoreFileChange change;
        QString file;
    };
    std::vector<Change> changes;
    ts::SetStoreFileHookForTesting(
        [&](ts::StoreFileChange c, const QString& file) {
            changes.push_back({c, file});
        },
        true);
    const TransferResult result = TransferAnimals(source, dest, ids, true);
    ts::SetStoreFileHookForTesting({});
    ASSERT_TRUE(result.ok);

    // A commit of both stores counts when the file tying their journals together is
    // deleted: by then each store has been synced since it was last written.
    const auto storeOf = [&](const QString& file) {
        const QFileInfo info(file);
        if (info.fileName() != QLatin1String(ts::StoreFileName))
            return QString();
        for (const QString& folder : {source, dest})
            if (QFileInfo(info.absolutePath()).canonicalFilePath() == QFileInfo(folder).canonicalFilePath())
                return folder;
        return QString();
    };
    int commits = 0;
    std::map<QString, bool> synced{{source, true}, {dest, true}}; // synced since last written
    for (const Change& c : changes) {
        const QString store = storeOf(c.file);
        if (!store.isEmpty() && c.change == ts::StoreFileChange::Write)
            synced[store] = false;
        else if (!store.isEmpty() && c.change == ts::StoreFileChange::Sync)
            synced[store] = true;
        else if (c.change == ts::StoreFileChange::Delete && c.file.contains(QLatin1String("-mj"))) {
            ++commits;
            EXPECT_TRUE(synced[source]) << "commit " << commits;
            EXPECT_TRUE(synced[dest]) << "commit " << commits;
        }
    }
    EXPECT_EQ(commits, 2) << "one for each animal";
}
