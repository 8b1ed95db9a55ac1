#pragma once
// Failures of the table store. Every engine failure becomes a StoreError whose message
// names the table and the operation; a repeated key is a DuplicateKeyError so that the
// post-error rules can tell it from everything else. Abort is the silent abort.

#include "platform/core/Failure.h"

#include <QString>
#include <exception>
#include <stdexcept>

namespace Platform::TableStore {

class StoreError : public std::runtime_error {
public:
    enum class Kind {
        General,       // any other engine failure
        DuplicateKey,  // a post repeated the key of a unique index
        Validation,    // required / min / max / picture / invalid value
        MissingTable,  // the table does not exist in the store
        MissingFolder, // the database folder does not exist
        NotADatabase,  // Tables.sqlite is not a store file
        ReadOnly,      // the store cannot be written
        Busy,          // another process holds the store locked
        Interrupted,   // a watch (InterruptWatch) stopped the statement
        Usage          // the call does not fit the dataset's state (closed, read-only ...)
    };

    StoreError(Kind kind, const QString& table, const QString& operation, const QString& detail, int engineCode = 0);

    Kind kind() const { return kind_; }
    const QString& table() const { return table_; }
    const QString& operation() const { return operation_; }
    const QString& detail() const { return detail_; }
    int engineCode() const { return engineCode_; } // SQLite extended result code, 0 when none
    // "Cannot <operation> table "<table>": <detail>" (or without the table part).
    QString message() const;

private:
    Kind kind_;
    QString table_;
    QString operation_;
    QString detail_;
    int engineCode_;
};

class DuplicateKeyError : public StoreError {
public:
    DuplicateKeyError(const QString& table, const QString& operation, const QString& indexName, const QString& detail,
                      int engineCode);
    // Name of the violated index; empty for the primary index.
    const QString& indexName() const { return indexName_; }

private:
    QString indexName_;
};

class ValidationError : public StoreError {
public:
    ValidationError(const QString& table, const QString& field, const QString& detail);
    const QString& field() const { return field_; }

private:
    QString field_;
};

// Thrown by an event handler (or by the store on its behalf) to end the current
// operation without any message. Not a StoreError on purpose: callers that report
// StoreErrors must let it pass silently.
class Abort : public Platform::SilentAbort {};

[[noreturn]] void abortSilently();

} // namespace Platform::TableStore
