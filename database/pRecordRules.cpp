/*
 * Binds the herd data module's record rules by handing the module to the animal, detail and
 * pasture binders in turn.
 */
#include "database/pRecordRules.h"

#include "database/pAnimalRules.h"
#include "database/pDetailRules.h"
#include "database/pPastureRules.h"

void BindRecordRules(TDM_Livestock& module)
{
    BindAnimalRules(module);
    BindDetailRules(module);
    BindPastureRules(module);
}
