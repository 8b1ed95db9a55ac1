#pragma once
// Reads the rows of one SELECT a user wrote (the read-only gate of Statement::readOnly) on a
// connection and a thread of its own, within limits, so that the caller's windows go on
// painting while it runs and cancel() stops it at once: the engine is interrupted from the
// caller's thread, the text functions whose one call may run long look at the cancel as they
// go, and no value the query builds may grow past the limit, nor its rows past theirs.
//
//   BoundedRead read(folder, {{"common", commonFolder}}, sql, limits);
//   while (!read.wait(50))
//       if (userCancelled()) read.cancel();
//   if (read.end() == BoundedRead::End::Done) use(read.columns(), read.takeRows());

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <atomic>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

struct sqlite3;

namespace Platform::TableStore {

class BoundedRead {
public:
    struct Attached {
        QString alias; // as the SQL names it: alias."Table"
        QString folder;
    };
    struct Limits {
        int valueBytes = 0;     // the longest text or blob the query may build or read
        qint64 resultBytes = 0; // the most memory the rows read may take
        qint64 rows = 0;        // the most rows
    };
    enum class End {
        Running,
        Done,
        Cancelled,
        TooManyRows,   // more than Limits::rows
        TooManyBytes,  // more than Limits::resultBytes
        ValueTooLong,  // a value longer than Limits::valueBytes
        FormatTooWide, // a printf asking for widths and precisions past Limits::valueBytes
        Failed,        // failure() tells why
    };

    // Starts reading at once.
    BoundedRead(const QString& folder, const QList<Attached>& attached, const QString& sql, const Limits& limits);
    // Cancels what is still running and waits for its end.
    ~BoundedRead();
    BoundedRead(const BoundedRead&) = delete;
    BoundedRead& operator=(const BoundedRead&) = delete;

    // Waits at most that long for the end; true once the reading has ended.
    bool wait(int milliseconds);
    // Stops the reading from any thread; the statement ends at the engine's next step.
    void cancel();
    qint64 rowsRead() const;

    // After the end.
    End end() const;
    // The failure of End::Failed (a StoreError as a prepared statement throws it).
    std::exception_ptr failure() const;
    const QStringList& columns() const { return m_columns; }
    std::vector<QVariantList> takeRows() { return std::move(m_rows); }

    // The memory a value read into a QVariant takes, as the result's limit counts it.
    static qint64 valueCost(int storageClass, qint64 bytes);

private:
    void run(const QString& folder, const QList<Attached>& attached, const QString& sql);
    void finish(End end, std::exception_ptr failure = {});

    const Limits m_limits;
    mutable std::mutex m_mutex;
    std::condition_variable m_ended;
    sqlite3* m_engine = nullptr; // while the statement may run: what cancel() interrupts
    std::atomic<bool> m_cancelled = false;
    bool m_formatTooWide = false; // on the reading thread
    End m_end = End::Running;
    std::exception_ptr m_failure;
    std::atomic<qint64> m_rowsRead = 0;
    QStringList m_columns;
    std::vector<QVariantList> m_rows;
    std::thread m_thread;
};

} // namespace Platform::TableStore
