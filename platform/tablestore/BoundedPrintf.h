#pragma once
// Internal: the engine's printf (and its other name, format) on one connection, refusing a
// call whose widths and precisions together pass the connection's length limit. The engine
// pads and repeats ("%.*c") one character at a time in one step that its interrupt never
// reaches, even past the limit where nothing is kept: a call asking for 200,000,000
// characters ran for seconds past Cancel. Any other call goes to the engine's own printf,
// with the same result.

struct sqlite3;

namespace Platform::TableStore {

// `refused` is set when a call was refused; it must outlive the connection's statements.
void registerBoundedPrintf(sqlite3* db, bool* refused);

} // namespace Platform::TableStore
