#pragma once
// The failure messages of the Available and Selected lists page shared by the wizards.

#include <QString>

// The Selected list could not be emptied when the page started over.
QString SelectedListNotClearedMessage();
QString AddAnimalsFailedMessage();
QString RemoveAnimalsFailedMessage();
