/*
 * Collects a module's active datasets, leaving out tags 2 and 10, and later reopens the ones that
 * are closed while their database is still connected, reporting each failure on its own.
 */
#include "database/pOpenDataSets.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"

using namespace Platform::TableStore;

std::vector<DataSet*> OpenDataSets(TDataModule* module)
{
    std::vector<DataSet*> open;
    if (!module)
        return open;
    for (DataSet* ds : module->dataSets())
        if (ds->isActive() && ds->tag() != 2 && ds->tag() != 10)
            open.push_back(ds);
    return open;
}

bool ReopenDataSets(const std::vector<DataSet*>& dataSets)
{
    bool ok = true;
    for (DataSet* ds : dataSets) {
        const Database* db = ds->database();
        if (ds->isActive() || !db || !db->isOpen())
            continue;
        // The call comes before "&& ok", so an earlier failure does not skip opening the remaining
        // datasets.
        ok = Platform::guarded("ReopenDataSets", QStringLiteral("Error: cannot open the \"%1\" table.").arg(ds->name()),
                               [ds] { ds->open(); })
             && ok;
    }
    return ok;
}
