#include "platform/tablestore/BoundedRead.h"

#include "platform/tablestore/BoundedPrintf.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoppableFunctions.h"
#include "platform/tablestore/StoreError.h"

#include <QDir>
#include <QFileInfo>
#include <QVariant>

#include <sqlite3.h>

#include <chrono>

namespace Platform::TableStore {

BoundedRead::BoundedRead(const QString& folder, const QList<Attached>& attached, const QString& sql,
                         const Limits& limits)
    : m_limits(limits)
{
    m_thread = std::thread([this, folder, attached, sql] { run(folder, attached, sql); });
}

BoundedRead::~BoundedRead()
{
    cancel();
    if (m_thread.joinable())
        m_thread.join();
}

bool BoundedRead::wait(int milliseconds)
{
    std::unique_lock lock(m_mutex);
    return m_ended.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_end != End::Running; });
}

void BoundedRead::cancel()
{
    const std::lock_guard lock(m_mutex);
    m_cancelled = true;
    // The engine looks at the request between two of its steps, whichever thread runs them.
    if (m_engine)
        sqlite3_interrupt(m_engine);
}

qint64 BoundedRead::rowsRead() const
{
    return m_rowsRead;
}

BoundedRead::End BoundedRead::end() const
{
    const std::lock_guard lock(m_mutex);
    return m_end;
}

std::exception_ptr BoundedRead::failure() const
{
    const std::lock_guard lock(m_mutex);
    return m_failure;
}

qint64 BoundedRead::valueCost(int storageClass, qint64 bytes)
{
    // A QVariant, and for text and bytes the block behind it (text as UTF-16).
    constexpr qint64 kBlockHeader = 32;
    const qint64 variant = qint64(sizeof(QVariant));
    switch (storageClass) {
    case SQLITE_TEXT:
        return variant + kBlockHeader + 2 * bytes;
    case SQLITE_BLOB:
        return variant + kBlockHeader + bytes;
    default:
        return variant;
    }
}

void BoundedRead::finish(End end, std::exception_ptr failure)
{
    {
        const std::lock_guard lock(m_mutex);
        m_end = end;
        m_failure = std::move(failure);
    }
    m_ended.notify_all();
}

namespace {
// Engine steps between two looks at the cancel flag: a cancel that came while no statement
// ran (between two of them) is not lost to the engine's own interrupt.
constexpr int kStepsBetweenLooks = 1000;
// The longest LIKE or GLOB pattern (bytes): at most about a tenth of a second against the
// longest value.
constexpr int kLikePatternBytes = 1000;
} // namespace

void BoundedRead::run(const QString& folder, const QList<Attached>& attached, const QString& sql)
{
    End end = End::Done;
    std::exception_ptr failure;
    try {
        const auto conn = std::make_shared<Connection>(folder);
        // Forgets the engine before the connection closes, however the reading ends.
        struct Engine {
            BoundedRead& read;
            ~Engine()
            {
                const std::lock_guard lock(read.m_mutex);
                read.m_engine = nullptr;
            }
        } engine{*this};
        {
            const std::lock_guard lock(m_mutex);
            m_engine = conn->handle();
        }
        sqlite3_progress_handler(
            conn->handle(), kStepsBetweenLooks,
            [](void* self) { return static_cast<BoundedRead*>(self)->m_cancelled ? 1 : 0; }, this);
        // No value may grow past what a report can use, nor take the memory with it; the
        // functions whose one call may take long look at the cancel flag as they go, or, for
        // printf, refuse to pad or repeat past the limit.
        sqlite3_limit(conn->handle(), SQLITE_LIMIT_LENGTH, m_limits.valueBytes);
        // LIKE and GLOB take time that grows with the text's length times the pattern's, in
        // one step that Cancel never reaches: a pattern a report can use is short.
        sqlite3_limit(conn->handle(), SQLITE_LIMIT_LIKE_PATTERN_LENGTH, kLikePatternBytes);
        registerStoppableFunctions(conn->handle(), &m_cancelled);
        registerBoundedPrintf(conn->handle(), &m_formatTooWide);
        for (const Attached& a : attached) {
            const QString file = QDir(a.folder).filePath(QString::fromLatin1(StoreFileName));
            if (!QFileInfo::exists(file))
                throw StoreError(StoreError::Kind::MissingFolder, QString(), QStringLiteral("attach a database"),
                                 QStringLiteral("no store in %1").arg(a.folder));
            Statement attach(conn, QStringLiteral("ATTACH DATABASE ? AS %1").arg(quoteIdentifier(a.alias)), QString());
            attach.bind(1, file).execute();
        }
        // Whatever the query sorts or groups on its way is kept in files, not in memory.
        conn->exec(QStringLiteral("PRAGMA query_only=ON; PRAGMA temp_store=FILE"), QString(),
                   QStringLiteral("read a report's rows"));

        sqlite3_stmt* st = conn->prepareReadOnly(sql, QString(), QStringLiteral("prepare a statement"));
        const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> finalize(st, sqlite3_finalize);
        const int columnCount = sqlite3_column_count(st);
        for (int i = 0; i < columnCount; ++i)
            m_columns << QString::fromUtf8(sqlite3_column_name(st, i));
        qint64 bytes = 0;
        for (;;) {
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_DONE)
                break;
            if (rc != SQLITE_ROW)
                conn->fail(rc, QString(), QStringLiteral("run a statement"), sql);
            if (m_cancelled) {
                end = End::Cancelled;
                break;
            }
            if (qint64(m_rows.size()) >= m_limits.rows) {
                end = End::TooManyRows;
                break;
            }
            bytes += qint64(sizeof(QVariantList)) + 32;
            for (int i = 0; i < columnCount; ++i) {
                const int type = sqlite3_column_type(st, i);
                bytes += valueCost(type, type == SQLITE_TEXT || type == SQLITE_BLOB ? sqlite3_column_bytes(st, i) : 0);
            }
            if (bytes > m_limits.resultBytes) {
                end = End::TooManyBytes;
                break;
            }
            QVariantList row;
            row.reserve(columnCount);
            for (int i = 0; i < columnCount; ++i)
                row << columnValue(st, i);
            m_rows.push_back(std::move(row));
            ++m_rowsRead;
        }
    } catch (const StoreError& e) {
        if (m_cancelled && e.kind() == StoreError::Kind::Interrupted)
            end = End::Cancelled;
        else if (m_formatTooWide)
            end = End::FormatTooWide;
        else if ((e.engineCode() & 0xff) == SQLITE_TOOBIG)
            end = End::ValueTooLong;
        else {
            end = End::Failed;
            failure = std::current_exception();
        }
    } catch (...) {
        end = End::Failed;
        failure = std::current_exception();
    }
    if (end != End::Done)
        m_rows.clear();
    finish(end, failure);
}

} // namespace Platform::TableStore
