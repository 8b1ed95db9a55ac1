#pragma once
// The decisions and texts of the Pasture screen, apart from its widgets.

#include <QString>

// Which animals the Delete Animals drop-down removes from the current pasture.
enum class PastureAnimalsToDelete { All, MovedOut };

// The question before removing several animals from the current pasture.
QString DeletePastureAnimalsQuestion(PastureAnimalsToDelete which);

// Whether choosing a pasture name in the combo asks before renaming the record: the
// record is being edited or inserted, a name was shown before and the choice differs.
bool PastureRenameNeedsAsking(const QString& oldName, const QString& newName, bool editing);

// The screen's three grids.
enum class PastureGrid { Pastures, AnimalsPastured, AnimalsInPastures };

// The report title of a grid's preview; the Animals Pastured grid names the current
// record's pasture and season.
QString PastureGridPrintTitle(PastureGrid grid, const QString& pasture, const QString& season);

// The screen's messages, questions and captions.
QString NoPastureRecordsMessage();
QString NoAnimalsToDeleteMessage();
QString DeletePastureRecordQuestion();
QString DeleteSelectedAnimalQuestion();
QString RenamePastureQuestion();
QString PastureRecordNeededMessage();
QString NoAnimalsToSearchMessage();
QString NoPasturesOrAnimalsToSearchMessage();
QString PastureScreenNotActiveMessage();
QString CannotUpdateAllCurrentPasturesMessage();
QString CannotRemoveAnimalsMessage();
QString CannotCalculateAnimalsInPastureMessage();
QString CannotLocatePastureMessage();
QString CannotLocateAnimalMessage();
QString CannotInitializePastureScreenMessage();
QString PastureScreenPrintTitle();
QString DeleteAnimalsMovedOutCaption();
QString DeleteAllAnimalsCaption();

// The pastures pane's widest: the screen's width less 50, never under its narrowest (190).
int PasturesPaneMaximumWidth(int screenWidth);
