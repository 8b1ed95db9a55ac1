#include "pRecordRules.h"

#include "pAnimalRules.h"

void BindRecordRules(TDM_Livestock& module)
{
    BindAnimalRules(module);
}
