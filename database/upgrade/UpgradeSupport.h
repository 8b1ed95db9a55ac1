#pragma once
// Small helpers shared by the steps of the database upgrade.

#include <QString>

namespace Platform::TableStore {
class Database;
}

namespace Upgrade {

// "Please contact Tolvane Development for support."
extern const QString ContactLine;
// Carriage return and line feed, the line break of the messages.
extern const QString CRLF;

// The date and time of a log entry: the system's short date and long time.
QString LogTimeText();

// The store of the folder (with or without a trailing separator), reached by its path and
// never by the data module's database name. Throws StoreError when it cannot be reached.
Platform::TableStore::Database& FolderStore(const QString& folder);

// The folder without a trailing separator (the store names folders so).
QString WithoutSeparator(const QString& folder);

// Closes the progress window when the step ends, however it ends.
struct ProgressCloser {
    ~ProgressCloser();
};

} // namespace Upgrade
