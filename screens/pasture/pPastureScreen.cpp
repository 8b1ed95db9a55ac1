#include "pPastureScreen.h"

#include "database/pCurrentPasture.h"

#include <algorithm>

QString DeletePastureAnimalsQuestion(PastureAnimalsToDelete which)
{
    if (which == PastureAnimalsToDelete::MovedOut)
        return QStringLiteral(
            "You are about to delete ALL the Moved Out animal records from the current pasture.\nAre you sure?");
    return QStringLiteral("You are about to delete ALL of the animal records from the current pasture.\nAre you sure?");
}

bool PastureRenameNeedsAsking(const QString& oldName, const QString& newName, bool editing)
{
    return editing && !oldName.isEmpty() && newName != oldName;
}

QString AnimalsPasturedPrintTitle(const QString& pasture, const QString& season)
{
    return QStringLiteral("Animals in:  ") + FormatCurrentPasture(pasture, season);
}

int PasturesPaneMaximumWidth(int screenWidth)
{
    return std::max(190, screenWidth - 50);
}
