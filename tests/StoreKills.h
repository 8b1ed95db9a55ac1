#pragma once
// Kill tests of the stores: a run in a child process that kills itself (SIGKILL) before a
// given change the engine makes to a store's files, which is every state a killed program
// can leave on the disk; and a folder's store put back between two such runs.

#include "platform/tablestore/StoreFileHook.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QFile>
#include <QString>

#include <functional>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

// The folder's store as it is in the copy, the engine's other files of it gone.
inline bool restoreStore(const QString& copy, const QString& folder)
{
    namespace ts = Platform::TableStore;
    const QDir dir(folder);
    for (const QString& name : dir.entryList({QStringLiteral("Tables.sqlite*")}, QDir::Files))
        if (!QFile::remove(dir.filePath(name)))
            return false;
    return QFile::copy(QDir(copy).filePath(ts::StoreFileName), dir.filePath(ts::StoreFileName));
}

// A run makes hundreds of changes, each killed in a run of its own: the changes are split
// into parts, each a test of its own (the executable's tests run as several processes at
// once). Part p kills before changes p + 1, p + 1 + KillParts, ... until the run finishes.
constexpr int KillParts = 8;
// Sanitized code runs about ten times slower: there the first part alone runs (every
// KillParts-th change, in every phase of a run); the plain build kills before every change.
// A kill followed by a start and a restore costs several: there every second one of the
// part is made.
#ifdef PASTORIN_SANITIZED
constexpr int KillPartsRun = 1;
constexpr int KillStrideWithRestore = 2 * KillParts;
#else
constexpr int KillPartsRun = KillParts;
constexpr int KillStrideWithRestore = KillParts;
#endif

enum class KilledRun {
    Killed,   // the child died before change killAt
    Finished, // the run came to its end, and succeeded, before that change
    Failed,   // the run failed on its own (or the child could not be started)
};

// Runs `run` in a child process that kills itself before its killAt-th change to a store's
// files (counted from 1). The child opens its own connections, so the caller closes its own
// before. `run` says whether it succeeded.
inline KilledRun runKilledAt(int killAt, const std::function<bool()>& run)
{
    namespace ts = Platform::TableStore;
    const pid_t child = fork();
    if (child < 0)
        return KilledRun::Failed;
    if (child == 0) {
        int changes = 0;
        // Kills lose nothing the system was given: no waiting for the disk.
        ts::SetStoreFileHookForTesting(
            [&](ts::StoreFileChange, const QString&) {
                if (++changes == killAt)
                    ::kill(::getpid(), SIGKILL);
            },
            true);
        ::_exit(run() ? 3 : 4);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child)
        return KilledRun::Failed;
    if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
        return KilledRun::Killed;
    return WIFEXITED(status) && WEXITSTATUS(status) == 3 ? KilledRun::Finished : KilledRun::Failed;
}
