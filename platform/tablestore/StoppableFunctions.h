#pragma once
// Internal: the engine's text functions whose one call may take long (instr, replace and the
// two-argument trim, ltrim and rtrim take time that grows with the product of their
// arguments' lengths, in one step of the engine that its interrupt never reaches), in place
// of the engine's own on one connection: the same results, and a look at the stop flag as
// they go. A stopped call fails as an interrupted statement does.

#include <atomic>

struct sqlite3;

namespace Platform::TableStore {

// The flag must outlive the connection's statements.
void registerStoppableFunctions(sqlite3* db, const std::atomic<bool>* stop);

} // namespace Platform::TableStore
