/*
 * Builds a data module's datasets and data sources from declaration lists and binds event handlers
 * to them by name. The constructor works in three passes. buildDataSet creates every dataset with
 * its plain persistent fields. Data sources are then created and attached. resolveLinks finally
 * sets master links and lookup fields, which need the other datasets and sources to exist. A
 * handler is stored under its name and copied into every event or data source the declarations
 * give that name; before- and after-post handlers become save subscriptions instead of event
 * slots.
 */
#include "database/dLivestockModule.h"

// ---- building the modules ------------------------------------------------------------

using Platform::TableStore::DataSet;
using Platform::TableStore::FieldType;
using Platform::TableStore::LookupFieldDef;
using Platform::TableStore::Query;
using Platform::TableStore::Table;

FieldType declaredFieldType(const FieldDecl& field)
{
    // Only the first letter counts, so "A15" and "A" both give Alpha; an empty or unknown letter
    // gives None.
    const QString code = field.typeCode();
    if (code == QLatin1String("A"))
        return FieldType::Alpha;
    if (code == QLatin1String("I"))
        return FieldType::LongInteger;
    if (code == QLatin1String("F"))
        return FieldType::Number;
    if (code == QLatin1String("$"))
        return FieldType::Money;
    if (code == QLatin1String("D"))
        return FieldType::Date;
    if (code == QLatin1String("T"))
        return FieldType::TimeStamp;
    if (code == QLatin1String("M"))
        return FieldType::Memo;
    return FieldType::None;
}

TDataSource::TDataSource(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

void TDataSource::setDataSet(DataSet* dataSet)
{
    // The old connection is dropped first, so one source never follows two datasets at once.
    if (m_connection)
        QObject::disconnect(m_connection);
    m_dataSet = dataSet;
    if (!dataSet)
        return;
    m_connection = QObject::connect(dataSet, &DataSet::changed, this, [this](DataSet::Change what, int) {
        // State changes, such as entering edit, are not data changes. Other changes call the
        // handler only when one is set.
        if (what == DataSet::Change::StateChanged || !onDataChange)
            return;
        onDataChange(*this);
    });
}

TDeclaredDataModule::TDeclaredDataModule(const QString& name, const QList<DataSetDecl>& dataSets,
                                         const QList<DataSourceDecl>& dataSources, QObject* parent)
    : TDataModule(name, parent), m_decls(dataSets), m_sourceDecls(dataSources)
{
    // Datasets come first so that the sources below can find theirs by name.
    for (const DataSetDecl& decl : m_decls)
        buildDataSet(decl);
    for (const DataSourceDecl& s : m_sourceDecls) {
        auto* source = new TDataSource(s.name, this);
        // A source with an empty dataset name stays unattached until setDataSet is called.
        if (!s.dataSet.isEmpty())
            source->setDataSet(findDataSet(s.dataSet));
        m_sources << source;
    }
    // This runs last: master links need the sources, and lookup fields need every dataset of the
    // module.
    resolveLinks();
}

TDeclaredDataModule::~TDeclaredDataModule()
{
    // Data sources stop following their datasets before those go away.
    for (TDataSource* s : m_sources)
        s->setDataSet(nullptr);
}

void TDeclaredDataModule::buildDataSet(const DataSetDecl& decl)
{
    DataSet* ds = nullptr;
    if (decl.kind == DataSetKind::Table) {
        Table* t = addDataSet<Table>(decl.name, decl.tag);
        if (!decl.tableName.isEmpty())
            t->setTableName(decl.tableName);
        // A declared index name wins over index fields when both are given.
        if (!decl.indexName.isEmpty())
            t->setIndexName(decl.indexName);
        else if (!decl.indexFieldNames.isEmpty())
            t->setIndexFieldNames(decl.indexFieldNames);
        ds = t;
    } else {
        Query* q = addDataSet<Query>(decl.name, decl.tag);
        if (!decl.sql.isEmpty())
            q->setSql(decl.sql);
        for (const auto& p : decl.params)
            q->setParam(p.first, p.second);
        // This is set even when the list is empty, which gives the query an empty row order.
        q->setRowOrder(decl.indexFieldNames);
        if (!decl.joinedTables.isEmpty())
            q->setJoinedRows(decl.joinedTables, decl.keptFields);
        ds = q;
    }
    if (!decl.databaseName.isEmpty())
        ds->setDatabaseName(decl.databaseName);
    ds->setFilterCaseInsensitive(decl.filterCaseInsensitive);
    for (const FieldDecl& f : decl.fields) {
        if (f.isLookup())
            continue; // needs the lookup dataset: resolveLinks
        Platform::TableStore::Field& field = ds->declareField(f.name);
        if (!f.label.isEmpty())
            field.setDisplayLabel(f.label);
        if (!f.displayFormat.isEmpty())
            field.setDisplayFormat(f.displayFormat);
        if (!f.editFormat.isEmpty())
            field.setEditFormat(f.editFormat);
        // Visibility is set for every declared field, true unless the declaration calls hidden().
        field.setVisible(f.visible);
    }
}

void TDeclaredDataModule::resolveLinks()
{
    for (const DataSetDecl& decl : m_decls) {
        DataSet* ds = findDataSet(decl.name);
        if (!decl.masterSource.isEmpty()) {
            // Only tables take a master link; a query with a master source stays unlinked.
            if (auto* t = qobject_cast<Table*>(ds)) {
                TDataSource* source = dataSource(decl.masterSource);
                // If the source is not found, or has no dataset, the master becomes null, while
                // the master fields are still set.
                t->setMasterSource(source ? source->dataSet() : nullptr);
                t->setMasterFields(decl.masterFields);
            }
        }
        for (const FieldDecl& f : decl.fields) {
            if (!f.isLookup())
                continue;
            LookupFieldDef def;
            def.name = f.name;
            def.type = declaredFieldType(f);
            // Only alpha lookups carry a size: "A30" gives 30, and an "I" lookup gives 0.
            def.size = def.type == FieldType::Alpha ? f.size() : 0;
            def.keyFields = f.keyFields;
            // The lookup dataset is searched for in this module only.
            def.lookupDataSet = findDataSet(f.lookupDataSet);
            def.lookupKeyFields = f.lookupKeyFields;
            def.resultField = f.lookupResultField;
            def.displayLabel = f.label;
            Platform::TableStore::Field& field = ds->addLookupField(def);
            field.setVisible(f.visible);
        }
    }
}

Table* TDeclaredDataModule::table(const QString& name) const
{
    return qobject_cast<Table*>(findDataSet(name));
}

Query* TDeclaredDataModule::query(const QString& name) const
{
    return qobject_cast<Query*>(findDataSet(name));
}

TDataSource* TDeclaredDataModule::dataSource(const QString& name) const
{
    for (TDataSource* s : m_sources)
        if (s->name().compare(name, Qt::CaseInsensitive) == 0)
            return s;
    return nullptr;
}

namespace {

// Maps a declared event to the dataset's plain event slot. The post events give null because
// BeforePost and AfterPost go through save subscriptions, and OnPostError takes an error handler
// with another signature.
DataSet::Event* eventSlot(DataSet& ds, DataSetEvent event)
{
    switch (event) {
    case DataSetEvent::BeforeInsert:
        return &ds.beforeInsert;
    case DataSetEvent::AfterInsert:
        return &ds.afterInsert;
    case DataSetEvent::BeforeEdit:
        return &ds.beforeEdit;
    case DataSetEvent::AfterEdit:
        return &ds.afterEdit;
    case DataSetEvent::BeforeCancel:
        return &ds.beforeCancel;
    case DataSetEvent::AfterCancel:
        return &ds.afterCancel;
    case DataSetEvent::BeforeDelete:
        return &ds.beforeDelete;
    case DataSetEvent::AfterDelete:
        return &ds.afterDelete;
    case DataSetEvent::OnCalcFields:
        return &ds.onCalcFields;
    case DataSetEvent::BeforePost:
    case DataSetEvent::AfterPost:
    case DataSetEvent::OnPostError:
        return nullptr;
    }
    return nullptr;
}

} // namespace

void TDeclaredDataModule::bindHandler(const QString& handlerName, DataSet::Event handler)
{
    // Binding a name again replaces the stored handler.
    m_handlers[handlerName] = handler;
    std::vector<SaveSubscription>& saves = m_declaredSaves[handlerName];
    // Drops the subscriptions kept for an earlier binding of this name, so they are rebuilt for
    // the new handler.
    saves.clear();
    for (const DataSetDecl& decl : m_decls) {
        DataSet* ds = findDataSet(decl.name);
        for (const EventDecl& e : decl.events) {
            // OnPostError is bound by bindErrorHandler, which takes the error signature.
            if (e.handler != handlerName || e.event == DataSetEvent::OnPostError)
                continue;
            // A declared post handler follows the saves as the record rules' step does.
            if (e.event == DataSetEvent::BeforePost)
                saves.push_back(subscribeToSaves(*ds, 0, handler, nullptr));
            else if (e.event == DataSetEvent::AfterPost)
                saves.push_back(subscribeToSaves(*ds, 0, nullptr, handler));
            else if (DataSet::Event* slot = eventSlot(*ds, e.event))
                *slot = handler;
        }
    }
}

void TDeclaredDataModule::bindErrorHandler(const QString& handlerName, DataSet::ErrorEvent handler)
{
    m_errorHandlers[handlerName] = handler;
    for (const DataSetDecl& decl : m_decls) {
        DataSet* ds = findDataSet(decl.name);
        // Every dataset that names this handler for OnPostError gets it, and a later binding of
        // the same name overwrites it.
        for (const EventDecl& e : decl.events)
            if (e.handler == handlerName && e.event == DataSetEvent::OnPostError)
                ds->onPostError = handler;
    }
}

void TDeclaredDataModule::bindDataChange(const QString& handlerName, DataChangeHandler handler)
{
    m_dataChangeHandlers[handlerName] = handler;
    // A source shares its index with its declaration, because the constructor appends one source
    // per declaration in order.
    for (int i = 0; i < m_sourceDecls.size(); ++i)
        if (m_sourceDecls[i].onDataChange == handlerName)
            m_sources[i]->onDataChange = handler;
}

bool TDeclaredDataModule::isHandlerBound(const QString& handlerName) const
{
    // A name counts as bound only if one of the three maps holds a non-empty function under it, so
    // binding an empty function leaves the name unbound.
    const auto h = m_handlers.constFind(handlerName);
    if (h != m_handlers.constEnd() && *h)
        return true;
    const auto e = m_errorHandlers.constFind(handlerName);
    if (e != m_errorHandlers.constEnd() && *e)
        return true;
    const auto d = m_dataChangeHandlers.constFind(handlerName);
    return d != m_dataChangeHandlers.constEnd() && *d;
}

QStringList TDeclaredDataModule::handlerNames() const
{
    QStringList names;
    // Dataset event handlers come before data-change handlers, and each name is kept only where it
    // first appears.
    for (const DataSetDecl& decl : m_decls)
        for (const EventDecl& e : decl.events)
            if (!names.contains(e.handler))
                names << e.handler;
    for (const DataSourceDecl& s : m_sourceDecls)
        if (!s.onDataChange.isEmpty() && !names.contains(s.onDataChange))
            names << s.onDataChange;
    return names;
}

QStringList TDeclaredDataModule::unboundHandlers() const
{
    QStringList out;
    // Lists declared names that nothing will run, since an unbound event stays empty.
    for (const QString& name : handlerNames())
        if (!isHandlerBound(name))
            out << name;
    return out;
}
