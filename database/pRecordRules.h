#pragma once
// The record rules of the herd data module, each unit binding its own handlers by name.
// Called once by TDM_Livestock when it is made; tests that build a module call it too.

class TDM_Livestock;

void BindRecordRules(TDM_Livestock& module);
