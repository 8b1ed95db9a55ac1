#include "pRecordRules.h"

#include "pAnimalRules.h"
#include "pDetailRules.h"

void BindRecordRules(TDM_Livestock& module)
{
    BindAnimalRules(module);
    BindDetailRules(module);
}
