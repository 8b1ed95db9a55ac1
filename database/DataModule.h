#pragma once
// A data module: a named owner of datasets, kept in the order they were declared.
// The group operations of pCommonDB (OpenCloseTables, PostTables, RefreshTables) walk
// a module's datasets by their tag in that order; the herd and pick-list modules
// derive from this class and declare their tables and queries in their constructors.

#include "database/SaveAnnouncements.h"

#include "platform/tablestore/DataSet.h"

#include <QObject>
#include <QString>

#include <vector>

class TDataModule : public QObject {
    Q_OBJECT
public:
    // The name is the module's component name ("DM_Livestock"); the group operations
    // put it into their messages.
    explicit TDataModule(const QString& name, QObject* parent = nullptr);
    // Closes and frees the owned datasets, last declared first, so a detail never
    // outlives its master.
    ~TDataModule() override;

    QString name() const { return objectName(); }

    // Every dataset of the module, in declaration order.
    const std::vector<Platform::TableStore::DataSet*>& dataSets() const { return m_dataSets; }
    int componentCount() const { return int(m_dataSets.size()); }
    Platform::TableStore::DataSet* component(int index) const { return m_dataSets.at(size_t(index)); }
    // By component name, without case; nullptr when the module has none of that name.
    Platform::TableStore::DataSet* findDataSet(const QString& name) const;
    // The datasets carrying this tag, in declaration order.
    std::vector<Platform::TableStore::DataSet*> dataSetsWithTag(int tag) const;

    // Datasets of a group that the group's opening leaves closed: they run when they are
    // first used (their users reload them, a lookup combo opens its list when it drops
    // down), so opening a herd does not read lists of the whole herd nobody looks at.
    void setOpenedOnFirstUse(Platform::TableStore::DataSet* dataSet);
    bool isOpenedOnFirstUse(const Platform::TableStore::DataSet* dataSet) const;

    // The saves of one of the module's datasets, announced to its subscribers in the order
    // of their steps (SaveAnnouncements.h). The module owns the dataset's beforePost and
    // afterPost: whoever follows its saves subscribes here.
    [[nodiscard]] SaveSubscription subscribeToSaves(Platform::TableStore::DataSet& dataSet, int step,
                                                    Platform::TableStore::DataSet::Event beforePost,
                                                    Platform::TableStore::DataSet::Event afterPost);
    int saveSubscriberCount(const Platform::TableStore::DataSet& dataSet) const;

protected:
    // Creates a dataset owned by the module (Table, Query or a descendant), names it,
    // gives it its tag and appends it to the declaration order.
    template <class T>
    T* addDataSet(const QString& name, int tag = 0)
    {
        auto* dataSet = new T(this);
        dataSet->setName(name);
        dataSet->setTag(tag);
        m_dataSets.push_back(dataSet);
        m_owned.push_back(dataSet);
        return dataSet;
    }

    // Appends a dataset the derived module keeps alive itself (a member); it must
    // outlive the module's use of it.
    void registerDataSet(Platform::TableStore::DataSet* dataSet);

private:
    std::vector<Platform::TableStore::DataSet*> m_dataSets;
    std::vector<Platform::TableStore::DataSet*> m_owned;
    std::vector<const Platform::TableStore::DataSet*> m_openedOnFirstUse;
    SaveAnnouncements m_saves;
};
