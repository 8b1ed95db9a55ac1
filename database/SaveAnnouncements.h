#pragma once
// The saves of a data module's datasets, announced to whoever follows them. The module
// owns each dataset's beforePost and afterPost events and hands every post to its
// subscribers in the order of their steps, so that the record rules and a screen follow
// the same save without one replacing the other's handler.
//
//     m_follow = DM_Livestock->subscribeToSaves(*DM_Livestock->tblLivestockData,
//                                               int(AnimalSaveStep::LivestockScreen), before, after);
//
// A subscriber may abort the post as any event handler does (before the row is written it
// stops the post); the subscribers of later steps are then not called.

#include "platform/tablestore/DataSet.h"

#include <map>
#include <memory>
#include <vector>

struct SaveSubscriber;

// A subscriber's hold on the saves of one dataset: the subscription ends when it is reset
// or goes, or when the data module goes. Movable, not copyable.
class SaveSubscription {
public:
    SaveSubscription() = default;
    explicit SaveSubscription(std::weak_ptr<SaveSubscriber> subscriber) : m_subscriber(std::move(subscriber)) {}
    SaveSubscription(SaveSubscription&&) noexcept = default;
    SaveSubscription& operator=(SaveSubscription&& other) noexcept;
    SaveSubscription(const SaveSubscription&) = delete;
    SaveSubscription& operator=(const SaveSubscription&) = delete;
    ~SaveSubscription() { reset(); }

    void reset();
    bool isActive() const;

private:
    std::weak_ptr<SaveSubscriber> m_subscriber;
};

// The subscribers of the datasets of one module.
class SaveAnnouncements {
public:
    using DataSet = Platform::TableStore::DataSet;

    // Both handlers may be empty. Subscribers run by step, those of one step in the order
    // they subscribed.
    [[nodiscard]] SaveSubscription subscribe(DataSet& dataSet, int step, DataSet::Event beforePost,
                                             DataSet::Event afterPost);
    // The active subscribers of a dataset's saves.
    int subscriberCount(const DataSet& dataSet) const;
    // Ends every subscription (the module is going).
    void clear() { m_subscribers.clear(); }

private:
    void announce(DataSet& dataSet, bool afterPost);

    std::map<const DataSet*, std::vector<std::shared_ptr<SaveSubscriber>>> m_subscribers;
};
