#pragma once
// The indexes the Vital Stats page's dam and sire lists are read through. Each list shows
// every cow (bull) shown in lists in tag order; without an index of its own the engine reads
// the whole animals table and sorts what it kept (400 ms for 100,000 cows of 200,000
// animals). Each index holds only the animals of its list, in the list's order, with every
// column the list shows, so the list is read from it alone and in order.
//
// They are no part of the table's definition: a herd made or restored gets them when it is
// opened, and a herd opened by an older build keeps working without them.

namespace Platform::TableStore {
class Database;
}

// Makes the two indexes where they are missing or differ (a table rebuilt by a structure
// change makes them again without their conditions). Throws the store's error.
void EnsureParentListIndexes(Platform::TableStore::Database& herd);
