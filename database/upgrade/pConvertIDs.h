#pragma once
// The conversion of the short record keys of older herd databases into the 15-character
// keys of today: the database's 4-digit prefix followed by the old value padded with
// zeros, in every field whose name holds "ID". Every herd database listed in
// "Databases.db" gets its prefix first.

#include "database/upgrade/dUpdateDatabases.h"

#include <QString>

namespace Platform::TableStore {
class Database;
}

struct recConvertIDsParams {
    QString DatabaseDescription;
    QString DatabaseFolder;
    QString CommonFolder;           // holds "Databases.db"
    QString TableDefinitionsFolder; // the TblDef folder
};

// The prefixes, then every ID field of the definitions in table-name order and within a
// table in field order, all in one transaction on the herd folder: a failure leaves the
// old keys. Reports its failures and gives false.
bool ConvertIDs(const recConvertIDsParams& params);

// Adds the field "DatabasePrefix" to "Databases.db" of the common folder when missing and
// gives every row without a prefix the next free one, in table order. A failure is
// reported unless reportFailure is false.
bool AssignDatabasePrefixes(const QString& commonFolder, bool reportFailure = true);

// The conversion of one ID value, as SQL over value (an expression giving a stored key
// text): value of 10 characters or fewer, neither empty nor "-1", becomes the prefix
// followed by value padded with zeros to 15 characters in all; any other stays. The prefix
// is bound as ":prefix" and KeyPaddingWidth as ":width". KeyConversionDueSql: whether
// value is due for it.
QString ConvertIDValue(const QString& value);
QString KeyConversionDueSql(const QString& value);
// The same conversion for a whole-number column (stored integers and nulls only) whose
// value as text, cut to no fewer than 10 characters, is value: the due test and the padding
// read the number itself, and value is named once, so that a table copy converts each key
// once.
QString ConvertedWholeNumberKeySql(const QString& column, const QString& value);
int KeyPaddingWidth(const QString& prefix);

// The prefix with which the structure update of the herd database in databaseFolder
// converts its keys in its copies of the tables (UpdateDatabaseStructures), assigning the
// prefixes first when it has none (silently: ConvertIDs reports a failure). Empty when
// none can be had, or when the update would not convert every key due: a field already
// text holding keys due is left to ConvertIDs, and then every other is too.
QString KeyPrefixForUpgrade(const QString& commonFolder, const QString& description, const QString& databaseFolder,
                            const QString& definitionsFolder);

// The ID fields of the definitions: fields whose name holds "ID" in capitals, ordered by
// table name and field number.
struct TIDField {
    QString TableName;
    int FieldNumber = 0;
    QString FieldName;
    QString DataType;
};
QList<TIDField> IDFields(const QList<TTableDefinition>& definitions);

// Makes the herd field able to hold a 15-character key (Alpha 15; only the table's first
// field, its key, required).
bool ConvertIDFieldType(const TIDField& field, Platform::TableStore::Database& herd);
// Every value of the table's ID fields of 10 characters or fewer becomes prefix + value
// padded with zeros to 15 characters in all; empty values and "-1" (none) stay as they
// are. One pass over the table for all its fields.
bool ConvertTableIDs(const QString& table, const QStringList& fields, Platform::TableStore::Database& herd,
                     const QString& prefix);
