#include "platform/tablestore/WalCheckpointer.h"

#include <sqlite3.h>

#include <utility>

namespace Platform::TableStore {

WalCheckpointer::WalCheckpointer(QByteArray storeFile) : m_file(std::move(storeFile)) {}

WalCheckpointer::~WalCheckpointer()
{
    {
        const std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_one();
    if (m_thread.joinable())
        m_thread.join();
}

bool WalCheckpointer::request()
{
    if (m_failed)
        return false;
    {
        const std::lock_guard lock(m_mutex);
        m_wanted = true;
        if (!m_thread.joinable())
            m_thread = std::thread([this] { run(); });
    }
    m_wake.notify_one();
    return true;
}

std::unique_lock<std::mutex> WalCheckpointer::holdCopies()
{
    return std::unique_lock(m_copying);
}

void WalCheckpointer::run()
{
    sqlite3* db = nullptr;
    // Never creates the file: the store it copies into exists while its connection is open.
    // A connection learns that the store keeps a write-ahead log when it first reads it;
    // until then a copy does nothing and says the store keeps none, so the schema is read
    // first.
    if (sqlite3_open_v2(m_file.constData(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK
        || sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
        sqlite3_close_v2(db);
        db = nullptr;
        m_failed = true;
    }
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_wake.wait(lock, [this] { return m_wanted || m_stopping; });
        if (m_stopping)
            break;
        m_wanted = false;
        lock.unlock();
        // Passive: it copies what no reader still needs and never holds up a writer; what it
        // leaves is copied by the next request, or when the store is closed.
        if (db) {
            const std::lock_guard copying(m_copying);
            sqlite3_wal_checkpoint_v2(db, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
        }
        lock.lock();
    }
    lock.unlock();
    sqlite3_close_v2(db);
}

} // namespace Platform::TableStore
