#pragma once
// Text typed into a control that is no value of its field keeps the control's record from
// being posted or left, as a form's controls write (or refuse) their text before a post:
// every post of the dataset, and every navigation's post-or-cancel, asks the checks held
// on it first. A check that gives false has said why; the operation then ends silently
// (Abort) with the record still in edit.

#include <functional>

namespace Platform::TableStore {

class DataSet;

using PendingTextCheck = std::function<bool()>;

// Holds a check on a dataset; the id lets it go again.
int AddPendingTextCheck(const DataSet* dataSet, PendingTextCheck check);
void RemovePendingTextCheck(int id);
// Runs the checks held on the dataset: false as soon as one refuses.
bool PendingTextAccepted(const DataSet* dataSet);

} // namespace Platform::TableStore
