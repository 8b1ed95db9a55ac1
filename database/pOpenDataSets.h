#pragma once
// What was open before work that closes a database on its way (a backup, an upgrade:
// each closes every dataset on the database it works on) is open after it.
//
//     const auto open = OpenDataSets(DM_Livestock);
//     ShowMoveAnimalsWizard(true);
//     ReopenDataSets(open);

#include "database/DataModule.h"

#include <vector>

namespace Platform::TableStore {
class DataSet;
} // namespace Platform::TableStore

// The open datasets of the module, but the wizards' own lists (the local tables, tag 2,
// and the Available list, tag 10), which each wizard loads afresh when it shows them.
std::vector<Platform::TableStore::DataSet*> OpenDataSets(TDataModule* module);
// Opens again those of the datasets that are closed now while their database is
// connected. Each failure is reported and the others are still opened; false when any
// failed.
bool ReopenDataSets(const std::vector<Platform::TableStore::DataSet*>& dataSets);
