#pragma once
// Plain operations every part of the program uses on datasets and tables: the tag
// groups of a data module, one dataset at a time, databases and folders, copying
// records, the small SQL helpers and the field-type names. The record keys are in
// pRecordKeys.h, included here as they belong to the same unit.
//
// Every operation catches its own failures and gives false (or a null value, or a failed
// Platform::Outcome); only the group operations, CopyRecords and CopyTableData report
// through ShowError.
//
// Conditions are never SQL made from user text: an SqlCondition is a text with "?"
// placeholders written by the program plus the values bound to them. Statements give
// the table the alias tbl, so a condition names its fields tbl."Animal ID" or just
// "Animal ID":
//     DeleteRecords(folder, "Expenses.DB", SqlCondition::equals("Animal ID", id));
//     CopyRecords(from, to, "Weights.DB", SqlCondition("tbl.\"Animal ID\" = ?", {id}), true, true);

#include "database/DataModule.h"
#include "database/pRecordKeys.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/TableDef.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

namespace Platform::TableStore {
class DataSet;
class Database;
} // namespace Platform::TableStore

// A condition text with "?" placeholders and the values bound to them, in order.
// An empty condition matches every row.
struct SqlCondition {
    QString text;
    QVariantList values;

    SqlCondition() = default;
    explicit SqlCondition(const QString& conditionText, const QVariantList& boundValues = {})
        : text(conditionText), values(boundValues)
    {}
    bool isEmpty() const { return text.trimmed().isEmpty(); }

    // tbl."<field>" = ?
    static SqlCondition equals(const QString& field, const QVariant& value);
    // tbl."<field>" IS NULL
    static SqlCondition isNull(const QString& field);
};

// ---- dataset groups (by tag) ---------------------------------------------------------

// Opens (every dataset with the tag, first to last, reopening those already open; those
// the module opens on first use are closed instead) or closes (last to first) a group. False for a module without datasets and on a failure,
// which is reported.
bool OpenCloseTables(TDataModule* module, int tag, bool open);
// Posts every open table of the group that is being edited or inserted (queries are not
// posted). True for a module without datasets; the first failure is reported, false.
[[nodiscard]] bool PostTables(TDataModule* module, int tag);
// Closes and reopens every open table of the group. False for a module without
// datasets and on a failure, which is reported.
bool RefreshTables(TDataModule* module, int tag);

// ---- one dataset ---------------------------------------------------------------------
// These three neither log nor show a failure: they hand it back, and the caller tells it
// (a record rule that refused the post has told it already: told()). A null dataset fails.

// Posts when open and being edited or inserted; fails when the post fails (the record
// stays in its state for the caller to cancel or correct).
[[nodiscard]] Platform::Outcome PostDataSet(Platform::TableStore::DataSet* dataSet);
// PostDataSet for a save the user asked for: a failure no record rule has told is reported
// ("Error: cannot save the current record of the following dataset: " and its name). True
// when posted.
bool PostDataSetOrReport(Platform::TableStore::DataSet* dataSet, const QString& source);
// Close and open.
[[nodiscard]] Platform::Outcome RefreshDataSet(Platform::TableStore::DataSet* dataSet);
// Close and open, then back to the record whose key field holds the same text (exact
// match); on the first record when that one is gone. Fails only when close or open fail.
[[nodiscard]] Platform::Outcome ReopenDataSet(Platform::TableStore::DataSet* dataSet, const QString& keyField);
// Deletes the current record unless the dataset is empty. False on failure.
bool DeleteCurrentRecord(Platform::TableStore::DataSet* dataSet);

// ---- databases and folders -----------------------------------------------------------

// The store database under this name, or the database of this folder; nullptr when
// it is neither a registered name nor an existing folder.
Platform::TableStore::Database* FindDatabase(const QString& nameOrFolder);
// The same, throwing a StoreError (naming the table) when there is no such database.
Platform::TableStore::Database& RequireDatabase(const QString& nameOrFolder, const QString& table = {});

// Disconnects the database, points it at the folder and connects. False (no message)
// when the folder is missing or its store cannot be opened.
bool ConnectDatabase(Platform::TableStore::Database& database, const QString& folder);
// The same for the database registered under this name (registered when new).
bool ConnectDatabase(const QString& databaseName, const QString& folder);
// Creates the folder when missing and makes it the store's private folder.
bool SetPrivateFolder(const QString& folder);
// Fills the list with the tables of the database (a database name or a folder): names
// without extension, no system tables. False on failure (the list is left empty).
bool ListTables(const QString& database, QStringList& list);

// ---- copying -------------------------------------------------------------------------

// Copies the source's current values into the destination's fields of the same names
// (destination put in edit state). Overwrite false fills only empty fields; copyNulls
// false never lets an empty source value clear a field; ignoreReadOnly writes read-only
// fields too. On a failure the destination's edit or insert is cancelled; false.
bool CopyFieldValues(Platform::TableStore::DataSet* source, Platform::TableStore::DataSet* destination, bool overwrite,
                     bool copyNulls, bool ignoreReadOnly);
// Replaces the destination's rows matching the condition by the source's matching rows
// (every row when the condition is empty). One transaction on the destination: a failure
// part-way leaves the destination's rows as they were. Both databases are names or folders.
bool CopyRecords(const QString& sourceDatabase, const QString& destinationDatabase, const QString& table,
                 const SqlCondition& condition, bool copyNulls, bool ignoreReadOnly);
// Appends every source row to the destination. With a key field count of 1 to 3 a row
// whose first 1..3 fields are already in the destination (without case) is skipped, or
// replaced when replaceExisting is true.
bool CopyTableData(Platform::TableStore::DataSet* source, Platform::TableStore::DataSet* destination, int keyFieldCount,
                   bool replaceExisting, bool copyNulls, bool ignoreReadOnly);

// ---- SQL helpers (table and field names come from the program, quoted as identifiers) --

// The largest value of the field; null when the table has none or the query fails.
QVariant GetMaxValue(const QString& database, const QString& table, const QString& field);
// The result field of the first row matching the condition; null when none matches or
// the value is empty. Throws Platform::TableStore::StoreError when the query fails.
QVariant LookupFieldValue(const QString& database, const QString& table, const QString& keyField,
                          const QString& resultField, const SqlCondition& condition);
// Sets the field of the rows matching the condition to the value (always bound; with
// quoteValue the value is stored as text). False on failure.
bool UpdateFieldBySQL(const QString& database, const QString& table, const QString& field, const QVariant& value,
                      const SqlCondition& condition, bool quoteValue);
// Deletes the rows matching the condition (every row when it is empty). False on failure.
bool DeleteRecords(const QString& database, const QString& table, const SqlCondition& condition);

// ---- field types ---------------------------------------------------------------------

// "Characters", "Number" ... for codes 1..17; empty text for any other code.
QString FieldTypeName(int code);
// "Alpha"/"Characters", "Short"/"Short Integer" ... in any case; 0 for any other text.
int FieldTypeFromName(const QString& name);
// "ALPHA", "LONGINTEGER", "TIMESTAMP", "BYTES" ... in any case; FieldType::None otherwise.
Platform::TableStore::FieldType ParadoxTypeName(const QString& keyword);
