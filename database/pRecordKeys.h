#pragma once
// Record keys: 15 characters, the herd database's 4-digit prefix (kept per database in
// "Databases.db" of the common database) followed by an 11-digit counter (the one row
// of "IDTable.db" in the herd folder). Callers build a key as prefix + NextID(...).

#include "platform/core/Failure.h"

#include <QString>

#include <optional>

namespace Platform::TableStore {
class Database;
class DataSet;
struct TableDef;
} // namespace Platform::TableStore

inline constexpr int RecordKeyLength = 15;
inline constexpr int DatabasePrefixLength = 4;
inline constexpr int RecordCounterLength = 11;

// The next free prefix of "Databases.db" in the common database (a name or folder):
// the largest numeric prefix plus one, 4 digits ("0001" for an empty table; wider above
// 9999). Empty text when the table cannot be read: a guessed "0001" would hand a second
// database the keys of the first. The failure is written to the error log.
QString NewDatabasePrefix(const QString& commonDatabase);

// The prefix stored for the herd database with that description (exact match); empty
// text when there is no such row or it has no prefix. Throws
// Platform::TableStore::StoreError when "Databases.db" cannot be read.
QString GetDatabasePrefix(const QString& commonDatabase, const QString& description);

// Takes the next counter from the ID table dataset (closed, reopened, first row), stores
// it and returns it, 11 digits ("00000000042"). An empty table or counter starts at
// "00000000001"; a stored 15-character key counts by its last 11 characters. Returns "0"
// on any failure, a counter that is not a number included (left as it is for
// UpdateMaxID to repair). The dataset is closed afterwards. Never reports; a failure is
// logged as not shown.
QString NextID(Platform::TableStore::DataSet* idTable, const QString& fieldName);
// The same for a caller that tells a failure itself: the failure is handed back in failed
// (done when the counter was taken, or could not be by its text alone) and not logged here.
QString NextID(Platform::TableStore::DataSet* idTable, const QString& fieldName, Platform::Outcome& failed);

// Takes `count` counters at once for rows written by one statement, inside the caller's
// transaction on the herd database: the ID table ("IDTable.db") is left at the last of
// them and the first is returned. The block starts after the stored counter and after
// every key of this prefix already in keyTable's keyField, so none of its keys is taken
// there. nullopt when the stored counter is no number, or on any failure.
std::optional<qint64> TakeIDs(Platform::TableStore::Database& herd, const QString& prefix, qint64 count,
                              const QString& keyTable, const QString& keyField);
// The 11 digits of a counter value ("00000000042").
QString RecordCounterText(qint64 counter);

// Sets the counter of the herd database in the folder to the largest counter in use
// when that is higher (never lowers it), and repairs a counter that is not a number.
// The ID table is opened in idDatabase when that is not empty, else in the folder.
// Reports its failures (error box) and gives false.
bool UpdateMaxID(const QString& databaseFolder, const QString& idDatabase, const QString& idTableName,
                 const QString& idFieldName);

// What a post refused for its record key reports (the record stays as the user typed it).
// With keyField, the field whose key another row already holds: the herd's counter
// brought past the keys in use, the key given the next counter (its prefix kept) and the
// user asked to save again. Without one, or when that fails, the user is told the record
// cannot be saved or inserted.
void ReportRefusedKeyPost(Platform::TableStore::DataSet& ds, const QString& keyField, const QString& herdFolder,
                          Platform::TableStore::DataSet* idTable, const QString& source);

// The field of a table that holds its record key: the text field that alone makes the
// primary key, else the first text field whose name ends in "ID" (pick lists declare
// their description first). Empty when the table has none (tables keyed by numbers).
QString RecordKeyField(const Platform::TableStore::TableDef& def);

// 15 digits: a key that NextID and a prefix can have made.
bool IsRecordKey(const QString& text);
