#pragma once

// The shipped tables as data: one JSON file per table under data/tables/<database>/
// (see data/README.md). Everything the program ships about a table (its fields in
// order with type, size and validity checks, its primary key and secondary indexes,
// the pick-list description and the default rows) is read from there, by the build's
// layout tool and by anything that wants to compare its own declarations with it.

#include "platform/tablestore/TableDef.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>

namespace ShippedData {

// Field types in the short notation of the field lists: A<n> text, M<n> memo,
// I long integer, S short integer, F number, $ money, D date, T timestamp, L logical.
struct FieldSpec {
    QString name;
    QString type; // as written: "A15", "M200", "I", "$" ...
    QChar code;   // the type letter
    int size = 0; // characters of A and M, else 0
    bool required = false;
    QString minValue;
    QString maxValue;
    QString defaultValue;
    QString picture;
};

struct IndexSpec {
    QString name;
    QStringList fields;
};

// One column of a pick list's grid in the list editor.
struct GridColumn {
    QString field;
    int width = 0;
    QString title;
};

// The "ListDescriptions.DB" row of a pick-list table.
struct ListSpec {
    int id = 0;
    QString description;
    QString descriptionField;
    QString sortBy;
    QList<GridColumn> grid;

    // The list editor's column layout: one line per column, field, tab, width, tab, title.
    QString gridSelection() const;
};

struct TableSpec {
    QString table;    // the file name the program uses: "LivestockData.DB"
    QString database; // "herd", "common", "local" or "tbldef"
    QString about;
    QList<FieldSpec> fields;
    QStringList primaryKey;
    QList<IndexSpec> indexes;
    std::optional<ListSpec> list;
    QStringList columns; // columns given in the default rows
    QList<QVariantList> rows;
    QString sourceFile;

    const FieldSpec* field(const QString& name) const; // without case
    // The record key that the layout numbers for rows without one: the primary key
    // when it is one text field of 15 characters, else empty.
    QString recordKeyField() const;
    Platform::TableStore::TableDef tableDef() const;
};

struct Catalog {
    QList<TableSpec> tables;
    QStringList errors; // empty when every file was read and is consistent

    bool ok() const { return errors.isEmpty() && !tables.isEmpty(); }
    const TableSpec* find(const QString& table) const;                 // extension and case ignored
    QList<const TableSpec*> inDatabase(const QString& database) const; // sorted by table name
};

// Reads every data/tables/<database>/*.json below the folder and checks it.
Catalog loadCatalog(const QString& tablesFolder);
// The same files compiled into the program.
const Catalog& shippedCatalog();

// "Alpha", "Memo", "LongInteger", "Short", "Number", "Money", "Date", "TimeStamp",
// "Logical": names both type operations of the table definitions accept.
QString dataTypeName(QChar code);
Platform::TableStore::FieldType fieldType(QChar code);

// A value of the default rows converted for a field of that type (dates as ISO text).
QVariant storedValue(const FieldSpec& field, const QVariant& value);

} // namespace ShippedData
