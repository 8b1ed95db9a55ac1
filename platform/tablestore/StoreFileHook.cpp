/*
 * A test-only file system layer over the engine's default one. On the first non-empty hook,
 * registerHookedVfs copies the default layer, replaces its open and delete, and makes the copy the
 * default. Every file the engine then opens gets hookedMethods, which forward each call to the
 * real file and call the hook first for writes, truncates and syncs. SetStoreFileHookForTesting
 * installs or clears the hook. Clearing it makes the original layer the default again, and the
 * skipSyncs flag turns syncs into successes.
 */
#include "platform/tablestore/StoreFileHook.h"

#include <sqlite3.h>

#include <cstring>

namespace Platform::TableStore {

namespace {

// A file system layer over the engine's own that tells the hook of each change and then
// lets the change through unaltered.
struct HookedFile {
    // Must stay first: the engine hands this struct to every method as a plain sqlite3_file
    // pointer, and pMethods is read from it.
    sqlite3_file base;
    const char* name; // the engine keeps the name alive until the file is closed
    // Points just past this struct, into the same block the engine allocates: szOsFile is the sum
    // of both sizes.
    sqlite3_file* real;
};

// The current hook, held in a function-local static. An empty function means nothing is told.
std::function<void(StoreFileChange, const QString&)>& hook()
{
    static std::function<void(StoreFileChange, const QString&)> h;
    return h;
}

// The layer that was the default at registration. Every forwarded call and xOpen/xDelete go to it.
sqlite3_vfs* realVfs = nullptr;
// A copy of realVfs with only its name, file size, chain link, open and delete replaced.
sqlite3_vfs hookedVfs;
// Version 3, so the memory-mapping entries xFetch/xUnfetch are offered as well.
sqlite3_io_methods hookedMethods;
bool registered = false;
// Only set while a hook is set, so clearing the hook always brings real syncs back.
bool syncsSkipped = false;

// The hook gets an empty path when the engine passes no name, as it does for temporary files.
void tell(StoreFileChange change, const char* name)
{
    if (hook())
        hook()(change, name ? QString::fromUtf8(name) : QString());
}

sqlite3_file* real(sqlite3_file* f)
{
    return reinterpret_cast<HookedFile*>(f)->real;
}

// Closes the real file and then clears its pMethods, marking the inner file as closed.
int hookedClose(sqlite3_file* f)
{
    const int rc = real(f)->pMethods->xClose(real(f));
    reinterpret_cast<HookedFile*>(f)->real->pMethods = nullptr;
    return rc;
}
int hookedRead(sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int hookedWrite(sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset)
{
    // The hook runs before the bytes are handed on, so a process killed inside it leaves the file
    // without this write.
    tell(StoreFileChange::Write, reinterpret_cast<HookedFile*>(f)->name);
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
int hookedTruncate(sqlite3_file* f, sqlite3_int64 size)
{
    tell(StoreFileChange::Truncate, reinterpret_cast<HookedFile*>(f)->name);
    return real(f)->pMethods->xTruncate(real(f), size);
}
int hookedSync(sqlite3_file* f, int flags)
{
    tell(StoreFileChange::Sync, reinterpret_cast<HookedFile*>(f)->name);
    // With syncs skipped, success is reported without the disk being asked. The hook is still
    // told.
    return syncsSkipped ? SQLITE_OK : real(f)->pMethods->xSync(real(f), flags);
}
int hookedFileSize(sqlite3_file* f, sqlite3_int64* size)
{
    return real(f)->pMethods->xFileSize(real(f), size);
}
int hookedLock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xLock(real(f), level);
}
int hookedUnlock(sqlite3_file* f, int level)
{
    return real(f)->pMethods->xUnlock(real(f), level);
}
int hookedCheckReservedLock(sqlite3_file* f, int* out)
{
    return real(f)->pMethods->xCheckReservedLock(real(f), out);
}
int hookedFileControl(sqlite3_file* f, int op, void* arg)
{
    return real(f)->pMethods->xFileControl(real(f), op, arg);
}
int hookedSectorSize(sqlite3_file* f)
{
    return real(f)->pMethods->xSectorSize(real(f));
}
int hookedDeviceCharacteristics(sqlite3_file* f)
{
    return real(f)->pMethods->xDeviceCharacteristics(real(f));
}
int hookedShmMap(sqlite3_file* f, int page, int size, int extend, void volatile** out)
{
    return real(f)->pMethods->xShmMap(real(f), page, size, extend, out);
}
int hookedShmLock(sqlite3_file* f, int offset, int n, int flags)
{
    return real(f)->pMethods->xShmLock(real(f), offset, n, flags);
}
void hookedShmBarrier(sqlite3_file* f)
{
    real(f)->pMethods->xShmBarrier(real(f));
}
int hookedShmUnmap(sqlite3_file* f, int deleteFlag)
{
    return real(f)->pMethods->xShmUnmap(real(f), deleteFlag);
}
int hookedFetch(sqlite3_file* f, sqlite3_int64 offset, int amount, void** out)
{
    return real(f)->pMethods->xFetch(real(f), offset, amount, out);
}
int hookedUnfetch(sqlite3_file* f, sqlite3_int64 offset, void* page)
{
    return real(f)->pMethods->xUnfetch(real(f), offset, page);
}

// The engine allocates szOsFile bytes for file: the HookedFile header comes first, and the real
// layer's file sits right after it.
int hookedOpen(sqlite3_vfs*, sqlite3_filename name, sqlite3_file* file, int flags, int* outFlags)
{
    auto* hooked = reinterpret_cast<HookedFile*>(file);
    hooked->name = name;
    hooked->real = reinterpret_cast<sqlite3_file*>(hooked + 1);
    // The real layer expects a zeroed file structure, as the engine gives one.
    std::memset(hooked->real, 0, size_t(realVfs->szOsFile));
    // The open flags and outFlags pass through unchanged, so the real layer decides the file's
    // kind and mode.
    const int rc = realVfs->xOpen(realVfs, name, hooked->real, flags, outFlags);
    // The engine calls xClose only when pMethods is set.
    file->pMethods = hooked->real->pMethods ? &hookedMethods : nullptr;
    return rc;
}

int hookedDelete(sqlite3_vfs*, const char* name, int syncDir)
{
    tell(StoreFileChange::Delete, name);
    // When syncs are skipped, the directory sync after the delete is dropped as well.
    return realVfs->xDelete(realVfs, name, syncsSkipped ? 0 : syncDir);
}

// Registration happens once, so a later non-empty hook only replaces the function.
void registerHookedVfs()
{
    if (registered)
        return;
    // Initialization must come first: sqlite3_vfs_find(nullptr) only returns the default layer
    // once the library is set up.
    sqlite3_initialize();
    realVfs = sqlite3_vfs_find(nullptr);
    hookedVfs = *realVfs;
    hookedVfs.zName = "pastorin-store-hook";
    hookedVfs.szOsFile = int(sizeof(HookedFile)) + realVfs->szOsFile;
    // The copy is linked into the engine's list by sqlite3_vfs_register, so the copied link is
    // cleared.
    hookedVfs.pNext = nullptr;
    hookedVfs.xOpen = hookedOpen;
    hookedVfs.xDelete = hookedDelete;
    hookedMethods = sqlite3_io_methods{3,
                                       hookedClose,
                                       hookedRead,
                                       hookedWrite,
                                       hookedTruncate,
                                       hookedSync,
                                       hookedFileSize,
                                       hookedLock,
                                       hookedUnlock,
                                       hookedCheckReservedLock,
                                       hookedFileControl,
                                       hookedSectorSize,
                                       hookedDeviceCharacteristics,
                                       hookedShmMap,
                                       hookedShmLock,
                                       hookedShmBarrier,
                                       hookedShmUnmap,
                                       hookedFetch,
                                       hookedUnfetch};
    // The 1 makes the hooked layer the default. Connections opened from now on use it, and open
    // connections keep the layer they had.
    sqlite3_vfs_register(&hookedVfs, 1);
    registered = true;
}

} // namespace

void SetStoreFileHookForTesting(std::function<void(StoreFileChange, const QString&)> h, bool skipSyncs)
{
    hook() = std::move(h);
    // skipSyncs counts only when a hook is also given.
    syncsSkipped = skipSyncs && hook();
    if (hook()) {
        registerHookedVfs();
    } else if (registered) {
        // Unregistering alone would leave some other layer as the default, so the saved real layer
        // is registered again as the default.
        sqlite3_vfs_unregister(&hookedVfs);
        sqlite3_vfs_register(realVfs, 1);
        registered = false;
    }
}

} // namespace Platform::TableStore
