#pragma once
// Lets long reading be watched and stopped: while an InterruptWatch lives, the engine
// asks it every few thousand of its steps, on the thread that runs the statement, whether
// to go on. When the answer is no, the running statement stops and throws a StoreError of
// kind Interrupted. For SQL a user wrote, which may run for ever (a recursive query).

#include <QString>

#include <functional>
#include <memory>

namespace Platform::TableStore {

class Connection;
class Database;

class InterruptWatch {
public:
    // keepGoing must not throw; it is asked often, so it should be cheap.
    InterruptWatch(Database& db, std::function<bool()> keepGoing);
    ~InterruptWatch();
    InterruptWatch(const InterruptWatch&) = delete;
    InterruptWatch& operator=(const InterruptWatch&) = delete;

private:
    static int onProgress(void* watch);
    std::shared_ptr<Connection> conn_;
    std::function<bool()> keepGoing_;
};

} // namespace Platform::TableStore
