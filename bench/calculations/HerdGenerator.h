#pragma once

// A generated herd database: animals with their vital statistics and weighings, in the
// shipped table definitions, registered as "VRK_Livestock".

#include <QString>

namespace Platform::TableStore {
class Database;
}

struct GeneratedHerd {
    QString folder;
    int animals = 0;
    int weighingsPerAnimal = 0;
};

// Creates the herd in folder (which must exist) and registers it as "VRK_Livestock".
GeneratedHerd GenerateHerd(const QString& folder, int animals, int weighingsPerAnimal);

// Empties the figures a run writes, so that every timed run has the same work to do:
// gains (with days from birth, units and most recent weights), most recent weights, ratios.
enum class HerdFigures { Gains, RecentWeights, Ratios };
void ClearHerdFigures(Platform::TableStore::Database& db, HerdFigures figures);
