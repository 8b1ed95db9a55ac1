// A move killed at any of its steps (a child process, SIGKILL) leaves every animal whole
// in the source, whole in the destination, or whole in both: never half of it anywhere
// and never in neither; both stores stay sound and the move can be made again.

#include "MoveCopyHerds.h"

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Where each animal is after a run: 's' whole in the source, 'd' whole in the destination,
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

class MoveKilled : public MoveCopyHerds {};

TEST_F(MoveKilled, NoAnimalIsEverInNeitherHerd)
{
    const QStringList ids{key(1), key(2), key(3)};
    QMap<QString, QStringList> whole;
    for (const QString& id : ids)
        whole[id] = animal(source, id);
    stopModules();
    ts::Session::instance().closeAll();

    // A copy of both herds as they are now, put back before each run.
    const QString sourceCopy = path("SourceCopy");
    const QString destCopy = path("DestCopy");
    ASSERT_TRUE(copyFolder(source, sourceCopy));
    ASSERT_TRUE(copyFolder(dest, destCopy));

    // Each animal copied and committed (15 steps), then deleted and committed (3 steps):
    // 54 steps for the three. The kills fall on every kind of step of every animal.
    QStringList seen;
    for (int killAt = 1; killAt <= 59; killAt += 2) {
        SCOPED_TRACE(killAt);
        ts::Session::instance().closeAll();
        QDir(source).removeRecursively();
        QDir(dest).removeRecursively();
        ASSERT_TRUE(copyFolder(sourceCopy, source));
        ASSERT_TRUE(copyFolder(destCopy, dest));

        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            int steps = 0;
            SetMoveCopyStepHookForTesting([&](const char*) {
                if (++steps == killAt)
                    ::kill(::getpid(), SIGKILL);
            });
            TransferAnimals(source, dest, ids, true);
            ::_exit(3); // finished before the step came
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        const bool killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
        if (!killed) {
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 3);
        }

        ts::Session::instance().closeAll();
        for (const QString& folder : {source, dest}) {
            ts::Database db(ts::Session::instance(), QString(), folder);
            EXPECT_EQ(db.integrityCheck(), "ok") << folder.toStdString();
        }
        QString places;
        for (const QString& id : ids)
            places += whereIs(source, dest, id, whole[id]);
        seen << places;
        EXPECT_FALSE(places.contains('-')) << places.toStdString();
        EXPECT_FALSE(places.contains('?')) << places.toStdString();

        // Made again for the animals still in the source, the move finishes: every animal
        // in the destination only.
        SetMoveCopyStepHookForTesting({});
        QStringList left;
        for (int i = 0; i < ids.size(); ++i)
            if (places[i] == 's' || places[i] == 'b')
                left << ids[i];
        const TransferResult again = TransferAnimals(source, dest, left, true);
        EXPECT_TRUE(again.ok);
        QString after;
        for (const QString& id : ids)
            after += whereIs(source, dest, id, whole[id]);
        EXPECT_EQ(after, "ddd");
    }
    // The kills fell before, between and after the two sides' commits of each animal: no
    // animal waits for another to be copied before it is deleted in the source.
    for (const char* places : {"sss", "bss", "dss", "dbs", "dds", "ddb", "ddd"})
        EXPECT_TRUE(seen.contains(places)) << places;
}
