#include "platform/tablestore/InterruptWatch.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/Connection.h"
#include "platform/tablestore/Database.h"

#include <sqlite3.h>

namespace Platform::TableStore {

namespace {
// Engine steps between two questions: a few hundred microseconds of work.
constexpr int kStepsBetweenQuestions = 20000;
} // namespace

InterruptWatch::InterruptWatch(Database& db, std::function<bool()> keepGoing)
    : conn_(db.connection()), keepGoing_(std::move(keepGoing))
{
    sqlite3_progress_handler(conn_->handle(), kStepsBetweenQuestions, &InterruptWatch::onProgress, this);
}

InterruptWatch::~InterruptWatch()
{
    if (conn_->isOpen())
        sqlite3_progress_handler(conn_->handle(), 0, nullptr, nullptr);
}

int InterruptWatch::onProgress(void* watch)
{
    // Non-zero interrupts the statement; nothing may be thrown through the engine.
    try {
        return static_cast<InterruptWatch*>(watch)->keepGoing_() ? 0 : 1;
    } catch (...) {
        Platform::loggedQuietly("InterruptWatch::onProgress", "the statement is stopped");
        return 1;
    }
}

} // namespace Platform::TableStore
