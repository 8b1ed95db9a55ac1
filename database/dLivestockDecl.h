#pragma once

// The design of the data modules as data: every dataset with its table or SQL,
// tag, order, master link, persistent fields and the names of its event handlers.
// The modules build their datasets from these lists, in this order, and tests
// compare them with the shipped table definitions.

#include "platform/tablestore/JoinedRows.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>

enum class DataSetKind { Table, Query };

enum class DataSetEvent {
    BeforeInsert,
    AfterInsert,
    BeforeEdit,
    AfterEdit,
    BeforePost,
    AfterPost,
    BeforeCancel,
    AfterCancel,
    BeforeDelete,
    AfterDelete,
    OnPostError,
    OnCalcFields,
};

// One persistent field. `type` uses the short notation of the table lists:
// A<n> text of n characters, I long integer, F number, $ money, D date,
// T timestamp, M<n> memo; empty when the module does not fix the type.
struct FieldDecl {
    QString name;
    QString type;
    QString label; // empty: the field name
    QString displayFormat;
    QString editFormat;
    bool visible = true;
    // A lookup field: the value of lookupResultField of the row of lookupDataSet
    // whose lookupKeyFields equal this dataset's keyFields.
    QString lookupDataSet;
    QString keyFields;
    QString lookupKeyFields;
    QString lookupResultField;

    bool isLookup() const { return !lookupDataSet.isEmpty(); }
    // Alpha/memo size from the type (A15 -> 15); 0 when none.
    int size() const;
    // The type letter without size ("A", "I", "F", "$", "D", "T", "M"); empty when not fixed.
    QString typeCode() const;

    FieldDecl& withLabel(const QString& text)
    {
        label = text;
        return *this;
    }
    FieldDecl& withDisplayFormat(const QString& f)
    {
        displayFormat = f;
        return *this;
    }
    FieldDecl& withEditFormat(const QString& f)
    {
        editFormat = f;
        return *this;
    }
    FieldDecl& hidden()
    {
        visible = false;
        return *this;
    }
};

FieldDecl Fld(const QString& name, const QString& type = {});
FieldDecl LookupFld(const QString& name, const QString& type, const QString& lookupDataSet, const QString& keyFields,
                    const QString& lookupKeyFields, const QString& lookupResultField);

struct EventDecl {
    DataSetEvent event;
    QString handler;
};

struct DataSetDecl {
    QString name;
    DataSetKind kind = DataSetKind::Table;
    QString databaseName; // VRK_Livestock, VRK_Common, VRK_Local; empty: set at run time
    QString tableName;    // the table's file name ("LivestockData.DB"); empty for queries
    int tag = 0;
    QString indexName;       // order by a named index ("SI_AnimalID")
    QString indexFieldNames; // or by index fields ("Pasture;Pasture Season"); a query's row order
    QString masterSource;    // data source of the master ("datLivestockData")
    QString masterFields;    // fields of the master link ("Animal ID")
    bool filtered = false;
    bool filterCaseInsensitive = false;
    QString sql;                           // design-time SQL (SQLite), parameters as :Name
    QList<QPair<QString, QString>> params; // design-time parameter values
    // A query joining tables on equal keys: joined by the program (Query::setJoinedRows),
    // with these fields kept in memory besides its row order.
    QList<Platform::TableStore::JoinedTable> joinedTables;
    QString keptFields;
    QList<FieldDecl> fields; // persistent fields; empty: every field of the table
    QList<EventDecl> events;

    QString handlerFor(DataSetEvent event) const;
};

struct DataSourceDecl {
    QString name;
    QString dataSet;      // empty: no dataset at design time
    QString onDataChange; // handler name or empty
};

// The 73 fields of "LivestockData.DB" as the module declares them.
QList<FieldDecl> livestockDataFields();

const QList<DataSetDecl>& livestockDataSetDecls();
const QList<DataSourceDecl>& livestockDataSourceDecls();
const QList<DataSetDecl>& vrkListsDataSetDecls();
const QList<DataSourceDecl>& vrkListsDataSourceDecls();

const DataSetDecl* findDataSetDecl(const QList<DataSetDecl>& decls, const QString& name);
