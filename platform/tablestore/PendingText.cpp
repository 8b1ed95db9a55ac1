#include "platform/tablestore/PendingText.h"

#include <algorithm>
#include <vector>

namespace Platform::TableStore {

namespace {

struct HeldCheck {
    int id;
    const DataSet* dataSet;
    PendingTextCheck check;
};

// Few controls ever hold refused text at once: a list is enough. GUI thread only.
std::vector<HeldCheck>& heldChecks()
{
    static std::vector<HeldCheck> held;
    return held;
}

} // namespace

int AddPendingTextCheck(const DataSet* dataSet, PendingTextCheck check)
{
    static int lastID = 0;
    heldChecks().push_back({++lastID, dataSet, std::move(check)});
    return lastID;
}

void RemovePendingTextCheck(int id)
{
    std::erase_if(heldChecks(), [id](const HeldCheck& c) { return c.id == id; });
}

bool PendingTextAccepted(const DataSet* dataSet)
{
    // A check may let go of its text while it runs.
    std::vector<PendingTextCheck> checks;
    for (const HeldCheck& c : heldChecks())
        if (c.dataSet == dataSet && c.check)
            checks.push_back(c.check);
    return std::all_of(checks.begin(), checks.end(), [](const PendingTextCheck& check) { return check(); });
}

} // namespace Platform::TableStore
