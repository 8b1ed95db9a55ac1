#pragma once
// Data modules built from their declarations (dLivestockDecl.h): the datasets in
// declaration order with their databases, tables or SQL, tags, orders, filter
// options, persistent and lookup fields, the data sources and the master links.
// Event handlers are bound by name; a handler that is not bound leaves its event
// empty, so nothing runs in its place. A declared post handler follows its dataset's
// saves as a subscriber of the record rules' step (SaveAnnouncements.h).

#include "database/DataModule.h"
#include "database/dLivestockDecl.h"

#include "platform/tablestore/Query.h"
#include "platform/tablestore/Table.h"

#include <QMap>

#include <functional>
#include <map>
#include <vector>

// The store's field type of a declared type ("A15" Alpha, "I" LongInteger, "$" Money ...).
Platform::TableStore::FieldType declaredFieldType(const FieldDecl& field);

// A data source: the link through which screens and detail tables follow a dataset.
// Its data-change event fires when the current record moves or its data changes.
class TDataSource : public QObject {
    Q_OBJECT
public:
    explicit TDataSource(const QString& name, QObject* parent = nullptr);
    QString name() const { return objectName(); }
    Platform::TableStore::DataSet* dataSet() const { return m_dataSet; }
    void setDataSet(Platform::TableStore::DataSet* dataSet);

    std::function<void(TDataSource&)> onDataChange;

private:
    Platform::TableStore::DataSet* m_dataSet = nullptr;
    QMetaObject::Connection m_connection;
};

class TDeclaredDataModule : public TDataModule {
    Q_OBJECT
public:
    using DataSet = Platform::TableStore::DataSet;
    using Table = Platform::TableStore::Table;
    using Query = Platform::TableStore::Query;
    using DataChangeHandler = std::function<void(TDataSource&)>;

    TDeclaredDataModule(const QString& name, const QList<DataSetDecl>& dataSets,
                        const QList<DataSourceDecl>& dataSources, QObject* parent = nullptr);
    ~TDeclaredDataModule() override;

    const QList<DataSetDecl>& declarations() const { return m_decls; }
    Table* table(const QString& name) const;
    Query* query(const QString& name) const;
    TDataSource* dataSource(const QString& name) const;
    const QList<TDataSource*>& dataSources() const { return m_sources; }

    // Binds the handler of that name wherever the declarations name it.
    void bindHandler(const QString& handlerName, DataSet::Event handler);
    void bindErrorHandler(const QString& handlerName, DataSet::ErrorEvent handler);
    void bindDataChange(const QString& handlerName, DataChangeHandler handler);
    bool isHandlerBound(const QString& handlerName) const;
    // Every handler name of the declarations, in first-use order.
    QStringList handlerNames() const;
    QStringList unboundHandlers() const;

private:
    void buildDataSet(const DataSetDecl& decl);
    void resolveLinks();

    QList<DataSetDecl> m_decls;
    QList<TDataSource*> m_sources;
    QList<DataSourceDecl> m_sourceDecls;
    QMap<QString, DataSet::Event> m_handlers;
    QMap<QString, DataSet::ErrorEvent> m_errorHandlers;
    QMap<QString, DataChangeHandler> m_dataChangeHandlers;
    std::map<QString, std::vector<SaveSubscription>> m_declaredSaves;
};
