#pragma once
// Internal: copies a store's write-ahead log back into the store file on a thread of its own.
// The engine's own automatic copy runs inside the commit that fills the log, so one save in
// a few hundred waited for the pages of all of them; here the commit only asks for the copy.

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace Platform::TableStore {

class WalCheckpointer {
public:
    // The store file; the thread opens its own connection on it at the first request.
    explicit WalCheckpointer(QByteArray storeFile);
    // Waits for a copy under way, then closes the thread's connection.
    ~WalCheckpointer();
    WalCheckpointer(const WalCheckpointer&) = delete;
    WalCheckpointer& operator=(const WalCheckpointer&) = delete;

    // Asks for a copy of the log as it stands and returns at once; false when the thread
    // could not open the store, so the caller copies the log itself.
    bool request();
    // Waits for a copy under way and holds the next back while the lock is kept: the engine
    // lets one copy run at a time and refuses another at once, so a caller that must copy
    // the log itself takes this first.
    std::unique_lock<std::mutex> holdCopies();

private:
    void run();

    QByteArray m_file;
    std::mutex m_mutex;
    std::mutex m_copying; // held for each copy of the thread
    std::condition_variable m_wake;
    bool m_wanted = false;
    bool m_stopping = false;
    std::atomic<bool> m_failed = false;
    std::thread m_thread;
};

} // namespace Platform::TableStore
