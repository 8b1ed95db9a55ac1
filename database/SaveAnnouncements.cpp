/*
 * Keeps, per dataset, a vector of shared subscribers sorted by step. The SaveSubscription handed
 * out holds only a weak pointer and ends the subscriber by clearing its active flag. Inactive
 * entries stay in the vector until the next subscribe to that dataset prunes them. announce walks
 * a copy of the vector and calls the active subscribers' handlers in order.
 */
#include "database/SaveAnnouncements.h"

#include <algorithm>

using Platform::TableStore::DataSet;

struct SaveSubscriber {
    int step = 0;
    DataSet::Event beforePost, afterPost;
    // Cleared by SaveSubscription::reset; an inactive entry is skipped and later pruned.
    bool active = true;
};

SaveSubscription& SaveSubscription::operator=(SaveSubscription&& other) noexcept
{
    if (this != &other) {
        // The subscriber this object held is ended before it takes over the other's.
        reset();
        m_subscriber = std::move(other.m_subscriber);
    }
    return *this;
}

void SaveSubscription::reset()
{
    // The lock fails once the announcements were cleared; then there is nothing left to end.
    if (const std::shared_ptr<SaveSubscriber> subscriber = m_subscriber.lock())
        subscriber->active = false;
    m_subscriber.reset();
}

bool SaveSubscription::isActive() const
{
    const std::shared_ptr<SaveSubscriber> subscriber = m_subscriber.lock();
    return subscriber && subscriber->active;
}

SaveSubscription SaveAnnouncements::subscribe(DataSet& dataSet, int step, DataSet::Event beforePost,
                                              DataSet::Event afterPost)
{
    auto& list = m_subscribers[&dataSet];
    std::erase_if(list, [](const auto& s) { return !s->active; });
    auto subscriber =
        std::make_shared<SaveSubscriber>(SaveSubscriber{step, std::move(beforePost), std::move(afterPost)});
    // upper_bound puts the new entry after all entries of equal step: with steps 1, 2, 2, 3 a new
    // 2 lands before the 3.
    list.insert(std::upper_bound(list.begin(), list.end(), step, [](int s, const auto& e) { return s < e->step; }),
                subscriber);
    // Set again on every subscribe, so a handler assigned to the dataset directly is overwritten.
    dataSet.beforePost = [this](DataSet& ds) { announce(ds, false); };
    dataSet.afterPost = [this](DataSet& ds) { announce(ds, true); };
    return SaveSubscription(subscriber);
}

int SaveAnnouncements::subscriberCount(const DataSet& dataSet) const
{
    const auto it = m_subscribers.find(&dataSet);
    if (it == m_subscribers.end())
        return 0;
    return int(std::count_if(it->second.begin(), it->second.end(), [](const auto& s) { return s->active; }));
}

void SaveAnnouncements::announce(DataSet& dataSet, bool afterPost)
{
    const auto it = m_subscribers.find(&dataSet);
    if (it == m_subscribers.end())
        return;
    // A copy: a subscriber may subscribe or leave while the save is announced; one that
    // left is not called any more.
    const std::vector<std::shared_ptr<SaveSubscriber>> subscribers = it->second;
    for (const auto& s : subscribers) {
        const DataSet::Event& handler = afterPost ? s->afterPost : s->beforePost;
        // An empty handler is skipped, so a subscriber may follow only one side of the post.
        if (s->active && handler)
            handler(dataSet);
    }
}
