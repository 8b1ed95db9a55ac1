#pragma once

// The herd's weaning and yearling weights summed per sex class ("M" and "S" males, "F" females,
// the letters as stored; bulls, "B", are in neither), the sums the herd averages of the weight
// ratios come from.
//
// Each weight counts in millionths of its unit, a whole number: the sums are exact, so a sum
// kept up to date by adding and taking away weights equals one taken over the whole herd.
// That is what lets the ratio rule of one animal's save cost the same in a herd of any size.

#include <QtGlobal>

namespace Platform::TableStore {
class Database;
}

struct HerdWeightTotals {
    // Index: kind * 2 + female (weaning male, weaning female, yearling male, yearling female).
    double millionths[4] = {0, 0, 0, 0};
    qint64 count[4] = {0, 0, 0, 0};

    // The four averages, to 4 decimals; 0 where nobody has the weight.
    void averages(double avg[4]) const;
};

// One pass over the animals table. Throws StoreError.
HerdWeightTotals CountHerdWeights(Platform::TableStore::Database& db);

// The same sums, kept on the database's connection by temporary triggers on the animals
// table: the first call counts the herd and installs them; later calls read one row. They are
// counted again when another connection wrote to the store or its tables were changed (the
// triggers see only this connection's writes), and they are never stored in the herd's file.
// Throws StoreError.
HerdWeightTotals KeptHerdWeights(Platform::TableStore::Database& db);
