/*
 * Keeps every dataset in declaration order and, apart from that, the ones the module created and
 * must delete. Lookups go by name without case or by tag over the declaration order. The
 * opened-on-first-use set is a plain list without duplicates. Save subscriptions are passed on to
 * SaveAnnouncements. The destructor ends the subscriptions, removes the handlers, closes the
 * datasets in reverse order and frees the owned ones.
 */
#include "database/DataModule.h"
#include "platform/core/Failure.h"

#include <algorithm>

using Platform::TableStore::DataSet;

TDataModule::TDataModule(const QString& name, QObject* parent) : QObject(parent)
{
    setObjectName(name);
}

namespace {

// The handlers belong to the derived module, which is already gone when the base
// closes the datasets: a close that cancels an edit must not call into it.
void dropHandlers(DataSet& ds)
{
    for (DataSet::Event* e :
         {&ds.beforeOpen, &ds.afterOpen, &ds.beforeClose, &ds.afterClose, &ds.beforeInsert, &ds.afterInsert,
          &ds.beforeEdit, &ds.afterEdit, &ds.beforePost, &ds.afterPost, &ds.beforeCancel, &ds.afterCancel,
          &ds.beforeDelete, &ds.afterDelete, &ds.beforeScroll, &ds.afterScroll, &ds.onCalcFields})
        *e = nullptr;
    ds.onPostError = nullptr;
    ds.onDeleteError = nullptr;
}

} // namespace

TDataModule::~TDataModule()
{
    // Dropping the subscribers makes every SaveSubscription still held report isActive() false.
    m_saves.clear();
    for (DataSet* ds : m_dataSets)
        dropHandlers(*ds);
    // Details are declared after their masters: close them first.
    for (auto it = m_dataSets.rbegin(); it != m_dataSets.rend(); ++it) {
        // Each close runs inside Platform::quietly, and the loop goes on to the remaining
        // datasets.
        Platform::quietly("DataModule", "a module going away cannot report; the rows stay as last posted",
                          [&] { (*it)->close(); });
    }
    // Deletes only the datasets made by addDataSet, newest first; registered ones stay with the
    // derived module.
    for (auto it = m_owned.rbegin(); it != m_owned.rend(); ++it)
        delete *it;
}

DataSet* TDataModule::findDataSet(const QString& name) const
{
    // When two names differ only in case, the one declared first is returned.
    for (DataSet* ds : m_dataSets)
        if (ds->name().compare(name, Qt::CaseInsensitive) == 0)
            return ds;
    return nullptr;
}

std::vector<DataSet*> TDataModule::dataSetsWithTag(int tag) const
{
    std::vector<DataSet*> out;
    for (DataSet* ds : m_dataSets)
        if (ds->tag() == tag)
            out.push_back(ds);
    return out;
}

void TDataModule::registerDataSet(DataSet* dataSet)
{
    // A null pointer is ignored; registering the same dataset twice lists it twice.
    if (dataSet)
        m_dataSets.push_back(dataSet);
}

void TDataModule::setOpenedOnFirstUse(DataSet* dataSet)
{
    // A dataset already in the list is not added again.
    if (dataSet && !isOpenedOnFirstUse(dataSet))
        m_openedOnFirstUse.push_back(dataSet);
}

bool TDataModule::isOpenedOnFirstUse(const DataSet* dataSet) const
{
    return std::find(m_openedOnFirstUse.begin(), m_openedOnFirstUse.end(), dataSet) != m_openedOnFirstUse.end();
}

SaveSubscription TDataModule::subscribeToSaves(DataSet& dataSet, int step, DataSet::Event beforePost,
                                               DataSet::Event afterPost)
{
    // Subscribing sets the dataset's beforePost and afterPost to the module's announcer, replacing
    // whatever handlers were there.
    return m_saves.subscribe(dataSet, step, std::move(beforePost), std::move(afterPost));
}

int TDataModule::saveSubscriberCount(const DataSet& dataSet) const
{
    return m_saves.subscriberCount(dataSet);
}
