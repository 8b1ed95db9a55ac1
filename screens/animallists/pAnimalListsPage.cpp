/*
 * Returns the fixed texts of the three failure messages that the animal lists page shows: Selected
 * list not emptied, animals not added, animals not removed.
 */
#include "screens/animallists/pAnimalListsPage.h"

QString SelectedListNotClearedMessage()
{
    return QStringLiteral("Warning: the temporary tables were not initialized correctly.\r\n"
                          "Please ensure that the data entered is correct before pressing the Finish button.");
}

QString AddAnimalsFailedMessage()
{
    return QStringLiteral("Error: cannot add animals to the selected list.");
}

QString RemoveAnimalsFailedMessage()
{
    return QStringLiteral("Error: cannot remove animals from the selected list.");
}
