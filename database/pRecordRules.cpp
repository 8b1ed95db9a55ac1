#include "pRecordRules.h"

#include "pAnimalRules.h"
#include "pDetailRules.h"
#include "pPastureRules.h"

void BindRecordRules(TDM_Livestock& module)
{
    BindAnimalRules(module);
    BindDetailRules(module);
    BindPastureRules(module);
}
