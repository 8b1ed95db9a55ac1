/*
 * Keeps the registered screen, dialog and input hooks in file-local pointers that are set and read
 * without ownership; each getter returns whatever was last set, or nullptr. Calculations returns
 * one static CalculationHooks shared by every caller.
 */
#include "database/ScreenHooks.h"

namespace {
LivestockScreenHooks* g_livestockScreen = nullptr;
PastureScreenHooks* g_pastureScreen = nullptr;
SelectDatabaseHook* g_selectDatabase = nullptr;
} // namespace

void SetLivestockScreen(LivestockScreenHooks* screen)
{
    g_livestockScreen = screen;
}
LivestockScreenHooks* LivestockScreen()
{
    return g_livestockScreen;
}
void SetPastureScreen(PastureScreenHooks* screen)
{
    g_pastureScreen = screen;
}
PastureScreenHooks* PastureScreen()
{
    return g_pastureScreen;
}
void SetSelectDatabaseDialog(SelectDatabaseHook* dialog)
{
    g_selectDatabase = dialog;
}
SelectDatabaseHook* SelectDatabaseDialog()
{
    return g_selectDatabase;
}

CalculationHooks& Calculations()
{
    // Created on the first call; every slot stays empty until calculations/ fills it.
    static CalculationHooks hooks;
    return hooks;
}

namespace {
InputQueryHook* g_inputQuery = nullptr;
}

void SetInputQuery(InputQueryHook* input)
{
    g_inputQuery = input;
}
InputQueryHook* InputQuery()
{
    return g_inputQuery;
}
