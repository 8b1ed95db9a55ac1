#pragma once

// Lays out the shipped data of a program folder from the table catalog:
//
//   TblDef/Tables.sqlite              "Tables.DB", "FieldDefinitions.DB", "Indexes.DB"
//                                     describing every herd table
//   Common/Tables.sqlite              "Databases.db", "ListDescriptions.DB", "ReportsList.db",
//                                     "Options.db" (kept when it exists: it is the user's)
//   Common/EmptyTables.zip            a new herd database: every herd table, the default
//                                     pick-list rows and the "IDTable.db" row
//   Common/Local.zip                  the local tables of the wizards
//   UpdateCommonTables/Tables.sqlite  the common tables the upgrade merges
//   UpdateCommonTables/BreedingMethodsList.zip  the default breeding-methods list
//   License.txt, Readme.txt
//
// The default rows of the herd tables get record keys of the database prefix "0000",
// which no herd database is given, numbered across all herd tables; the ID table's
// counter is the last number handed out.

#include "data/catalog/TableCatalog.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace ShippedData {

inline constexpr const char* TemplateKeyPrefix = "0000";

struct LayoutResult {
    bool ok = false;
    QStringList errors;
    QStringList written; // paths relative to the program folder
};

// The record keys of the default rows: table (lower-case base name) -> key per row.
// Rows that give their key themselves keep it (an empty text in the list).
struct TemplateKeys {
    QHash<QString, QStringList> keys;
    qint64 lastCounter = 0;
    QString counterText() const; // the ID table's value, 11 digits
};
TemplateKeys templateKeys(const Catalog& catalog);

// The "ListDescriptions.DB" rows: ListID, ListDescription, ListTableName, SortBy,
// Selected, IDFieldName, DescriptionFieldName, GridSelection.
QList<QVariantList> listDescriptionRows(const Catalog& catalog);

// Writes the tables into a new store file in folder (which must hold none), with their
// default rows; the herd tables with their template keys and the ID table's row.
// Throws Platform::TableStore::StoreError.
void writeStore(const Catalog& catalog, const QList<const TableSpec*>& tables, const QString& folder);

LayoutResult layOutProgramFolder(const Catalog& catalog, const QString& textFolder, const QString& programFolder);

} // namespace ShippedData
