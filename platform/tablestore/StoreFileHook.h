#pragma once
// Tests: a look at every change the engine makes to the files of the stores (the store
// files, their journals and write-ahead logs): called before the change, so a process that
// kills itself in the hook stops between two of them, which is every state a killed
// program can leave on the disk. Only connections opened after the hook was set see it;
// an empty hook puts the engine's own file access back for the connections opened after.
// With skipSyncs the hooked connections do not wait for the disk: a killed process loses
// nothing the system has been given, so a test of kills alone need not wait.
//
//     SetStoreFileHookForTesting([&](StoreFileChange change, const QString& file) {
//         if (++changes == killAt) ::kill(::getpid(), SIGKILL);
//     });

#include <QString>

#include <functional>

namespace Platform::TableStore {

enum class StoreFileChange {
    Write,    // bytes written into the file
    Truncate, // the file cut to a length
    Sync,     // the file's data made to reach the disk
    Delete,   // the file deleted
};

void SetStoreFileHookForTesting(std::function<void(StoreFileChange change, const QString& file)> hook,
                                bool skipSyncs = false);

} // namespace Platform::TableStore
