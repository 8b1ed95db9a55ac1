/*
 * Holds the Pasture screen's wording and two small decisions as plain functions, apart from any
 * widget, so the screen only calls them for its questions, messages, captions and report titles.
 * Most return a fixed text. The computed results are the rename check, the pasture pane's width,
 * and the Animals Pastured print title, which appends the current record's pasture and season.
 */
#include "screens/pasture/pPastureScreen.h"

#include "database/pCurrentPasture.h"

#include <algorithm>

QString DeletePastureAnimalsQuestion(PastureAnimalsToDelete which)
{
    // Only MovedOut gets the moved-out wording; All falls through to the whole-pasture question.
    if (which == PastureAnimalsToDelete::MovedOut)
        return QStringLiteral(
            "You are about to delete ALL the Moved Out animal records from the current pasture.\nAre you sure?");
    return QStringLiteral("You are about to delete ALL of the animal records from the current pasture.\nAre you sure?");
}

bool PastureRenameNeedsAsking(const QString& oldName, const QString& newName, bool editing)
{
    // Example: while editing, old "North" and new "South" gives true. An empty old name (nothing
    // was shown when the list dropped down) gives false, so the first choice on a new record never
    // asks. Picking the same name again also gives false.
    return editing && !oldName.isEmpty() && newName != oldName;
}

QString PastureGridPrintTitle(PastureGrid grid, const QString& pasture, const QString& season)
{
    // AnimalsInPastures only breaks out of the switch, so the final return serves it and any value
    // outside the enum.
    switch (grid) {
    case PastureGrid::Pastures:
        return QStringLiteral("Pasture Records");
    case PastureGrid::AnimalsPastured:
        // The pasture and season are joined by FormatCurrentPasture, so the title reads like the
        // animals' "Current Pasture" value.
        return QStringLiteral("Animals in:  ") + FormatCurrentPasture(pasture, season);
    case PastureGrid::AnimalsInPastures:
        break;
    }
    return QStringLiteral("Pastured Animals List");
}

QString NoPastureRecordsMessage()
{
    return QStringLiteral("There are no Pasture records.");
}

QString NoAnimalsToDeleteMessage()
{
    return QStringLiteral("There are no animal records in the current pasture to delete.");
}

QString DeletePastureRecordQuestion()
{
    return QStringLiteral("If you delete the current pasture record you will be removing all the animals from the "
                          "list below for the current pasture.\nAre you sure?");
}

QString DeleteSelectedAnimalQuestion()
{
    return QStringLiteral("You are about to delete the selected animal from the current pasture.\nAre you sure?");
}

QString RenamePastureQuestion()
{
    return QStringLiteral("Are you sure you want to change the name of the current pasture?");
}

QString PastureRecordNeededMessage()
{
    return QStringLiteral("You must enter a pasture record before adding animals to the pasture.\nTo insert a "
                          "pasture record, press the insert button at the top of this screen.");
}

QString NoAnimalsToSearchMessage()
{
    return QStringLiteral("There are no animals selected to search.");
}

QString NoPasturesOrAnimalsToSearchMessage()
{
    return QStringLiteral("There are no pastures or animals selected to search.");
}

QString PastureScreenNotActiveMessage()
{
    return QStringLiteral("The Pasture screen is not active please close the program and try again.");
}

QString CannotUpdateAllCurrentPasturesMessage()
{
    return QStringLiteral("Error: cannot update the Current Pasture value for all the animals.");
}

QString CannotRemoveAnimalsMessage()
{
    return QStringLiteral("Error: cannot remove the animals from the current pasture.");
}

QString CannotCalculateAnimalsInPastureMessage()
{
    return QStringLiteral("Error: cannot calculate the animals in the current Pasture.\nInvalid internal ID.\n"
                          "Restart your computer then run the Optimize Current Database option from the "
                          "Utilities menu.  If the problem persists, you may have to delete the current "
                          "pasture and re-enter the records.");
}

QString CannotLocatePastureMessage()
{
    return QStringLiteral("Error: cannot locate the selected pasture.");
}

QString CannotLocateAnimalMessage()
{
    return QStringLiteral("Error: cannot locate the selected animal.");
}

QString CannotInitializePastureScreenMessage()
{
    return QStringLiteral("Error: cannot initialize the Pasture screen.");
}

QString PastureScreenPrintTitle()
{
    return QStringLiteral("Pastorin Records: Pasture Records");
}

QString DeleteAnimalsMovedOutCaption()
{
    return QStringLiteral("Delete Animals Moved Out");
}

QString DeleteAllAnimalsCaption()
{
    return QStringLiteral("Delete All Animals");
}

int PasturesPaneMaximumWidth(int screenWidth)
{
    // Example: a 1280-wide screen gives 1230. A 200-wide screen gives 150, which is raised to 190,
    // so the result can exceed a very narrow screen.
    return std::max(190, screenWidth - 50);
}
