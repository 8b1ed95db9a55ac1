/*
 * Builds the wizard's texts and rules as plain functions, so the dialog only asks and shows.
 * MoveCopyTextsFor picks every move or copy wording at once. CheckDestination and
 * DestinationCheckMessage decide and explain what Next refuses, and AskFinishStart asks Finish's
 * questions through the platform message seam. Message texts use CRLF line breaks, while the two
 * instruction texts use plain LF.
 */
#include "screens/movecopy/pMoveAnimals.h"

#include "database/pMoveCopyAnimals.h"

#include "platform/core/Messages.h"

#include <QFileInfo>

// Only the verb differs between the two modes. The gerund goes into the intro; for example, false
// gives "...the process of copying animal records...".
MoveCopyTexts MoveCopyTextsFor(bool moveAnimals)
{
    MoveCopyTexts t;
    const QString gerund = moveAnimals ? QStringLiteral("moving") : QStringLiteral("copying");
    t.operationWord = moveAnimals ? QStringLiteral("move") : QStringLiteral("copy");
    t.caption = moveAnimals ? QStringLiteral("Move Animals to Another Database")
                            : QStringLiteral("Copy Animals to Another Database");
    t.intro = QStringLiteral("This wizard will guide you through the process of %1 animal records in the current "
                             "database to another database.")
                  .arg(gerund);
    t.progress =
        moveAnimals ? QStringLiteral("Moving selected animal(s)...") : QStringLiteral("Copying selected animal(s)...");
    t.successHead = moveAnimals ? QStringLiteral("Successfully moved the selected animals to the database:")
                                : QStringLiteral("Successfully copied the selected animals to the database:");
    return t;
}

// Any page other than 0 counts as the animals page, so an out-of-range page number gets the second
// page's buttons.
MoveWizardButtons MoveWizardButtonsFor(int page)
{
    if (page == 0)
        return {false, true, false, false};
    return {true, false, true, true};
}

// Checks run cheapest first, so an empty text never reaches the file system. The description match
// ignores case, so "main database" equals "Main Database".
DestinationCheck CheckDestination(const QString& destinationText, const QString& currentDescription,
                                  const QString& currentFolder, const QString& destinationFolder)
{
    if (destinationText.isEmpty())
        return DestinationCheck::NoDestination;
    if (destinationText.compare(currentDescription, Qt::CaseInsensitive) == 0)
        return DestinationCheck::SameDatabase;
    // A folder of only spaces counts as missing, and so does a path that names a file, because it
    // fails isDir.
    if (destinationFolder.trimmed().isEmpty() || !QFileInfo(destinationFolder).isDir())
        return DestinationCheck::MissingFolder;
    // Runs only after the existence test, so SameHerdFolder sees only a folder that exists. It
    // catches the current database listed under another description.
    if (SameHerdFolder(destinationFolder, currentFolder))
        return DestinationCheck::SameDatabase;
    return DestinationCheck::Accepted;
}

QString DestinationCheckMessage(DestinationCheck check, const QString& destinationText,
                                const QString& destinationFolder)
{
    // Every enumerator returns inside the switch; the empty return after it covers a value outside
    // the enum.
    switch (check) {
    case DestinationCheck::Accepted:
        return {};
    case DestinationCheck::NoDestination:
        return QStringLiteral("You must select destination database before proceeding or press the Cancel button.");
    case DestinationCheck::SameDatabase:
        return QStringLiteral("The destination database you have selected is the same as the current database.\r\n"
                              "Please select a different database.");
    case DestinationCheck::MissingFolder:
        // The path and the name each get a line of their own, and the name is followed by a full
        // stop.
        return QStringLiteral("The database path: \r\n") + destinationFolder
               + QStringLiteral("\r\ndoes not exist for the database: \r\n") + destinationText
               + QStringLiteral(".\r\nPlease select or create a different database or press the Cancel button.");
    }
    return {};
}

QString ConfirmTransferQuestion(const QString& operationWord, const QString& destination)
{
    // The verb is upper-cased, e.g. "Please confirm that you want to MOVE all the Selected Animals
    // to the database:", then a blank line, the destination, another blank line and "Are you
    // sure?".
    return QStringLiteral("Please confirm that you want to ") + operationWord.toUpper()
           + QStringLiteral(" all the Selected Animals to the database:\r\n\r\n") + destination
           + QStringLiteral("\r\n\r\nAre you sure?");
}

QString CancelSelectionQuestion()
{
    return QStringLiteral("Do you want to cancel your selection and close this wizard?");
}

QString NoAnimalsSelectedQuestion()
{
    return QStringLiteral("You have not selected any animals.\r\n") + CancelSelectionQuestion();
}

// Worked cases: with nothing selected, Yes gives Close and No gives Stay. With animals selected,
// refusing the confirmation and then answering Yes gives Close, while accepting the confirmation
// gives Go with no second question.
FinishStart AskFinishStart(bool anySelected, const QString& confirmQuestion)
{
    if (!anySelected)
        return Platform::messages().askYesNo(NoAnimalsSelectedQuestion()) ? FinishStart::Close : FinishStart::Stay;
    if (!Platform::messages().askYesNo(confirmQuestion))
        return Platform::messages().askYesNo(CancelSelectionQuestion()) ? FinishStart::Close : FinishStart::Stay;
    return FinishStart::Go;
}

QString CancelWizardQuestion()
{
    return QStringLiteral("Are you sure you want to cancel the changes and close this wizard?");
}

QString BackupFailedMessage()
{
    return QStringLiteral("Error: cannot backup the current database before moving the selected animals.\r\n"
                          "Please contact Tolvane Development for support.");
}

QString UpgradeFailedMessage()
{
    return QStringLiteral("Error: cannot update the destination database.\r\n"
                          "Please contact Tolvane Development for support.");
}

// Names the destination, unlike SelectedTransferFailedMessage; the dialog uses it for both a false
// result and an exception during Finish.
QString TransferFailedMessage(const QString& operationWord, const QString& destination)
{
    return QStringLiteral("Error: cannot ") + operationWord
           + QStringLiteral(" the selected animals to the database: \r\n\r\n") + destination;
}

QString SelectedTransferFailedMessage(const QString& operationWord)
{
    return QStringLiteral("Error: cannot ") + operationWord + QStringLiteral(" the selected animals.");
}

QString AvailableListFailedMessage()
{
    return QStringLiteral("Error: cannot set the Available Animals list for the current database.");
}

QString HeadCountFailedMessage()
{
    return QStringLiteral("Error: cannot calculate the number of animals in the current pasture.");
}

QString WizardOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the \"Move/Copy Animals\" screen.");
}

// The head, a blank line, then the destination.
QString SuccessMessage(const MoveCopyTexts& texts, const QString& destination)
{
    return texts.successHead + QStringLiteral("\r\n\r\n") + destination;
}

QString InstructionsSelectDatabase()
{
    return QStringLiteral("Select the appropriate destination database then press the Next button.\n\n"
                          "To create a new destination database, press the \"New Database\" button then\n"
                          "select it from the pick list.");
}

QString InstructionsSelectAnimals()
{
    return QStringLiteral(
        "Add the appropriate animals to the Selected list that apply to the information above then press the "
        "Finish button.\n\n"
        "To add animals to the Selected list, click on the appropriate animals in the Available list then press the "
        "Add button.\n"
        "To add all the animals, press the Select All button above the Available list then press the Add button.\n"
        "To remove animals from the Selected list, click on the appropriate animals in the Selected list then press "
        "the Remove button.\n"
        "To remove all the animals, press the Select All button above the Selected list then press the Remove "
        "button.\n"
        "Hold the Ctrl key to select multiple records (one at a time).  Hold the Shift key to select multiple "
        "consecutive records.");
}

// Available offers 21 columns against Selected's 14. The extra seven are the month and year of
// birth, the reference tag, tattoo and registration numbers, and the dates of death and sale.
QStringList MoveAnimalsAvailableColumns()
{
    return {QStringLiteral("Tag No"),
            QStringLiteral("Sex"),
            QStringLiteral("Current Pasture"),
            QStringLiteral("Group"),
            QStringLiteral("Date of Birth"),
            QStringLiteral("MonthOfBirth"),
            QStringLiteral("YearOfBirth"),
            QStringLiteral("Colour"),
            QStringLiteral("Tag Colour"),
            QStringLiteral("Breed"),
            QStringLiteral("Name"),
            QStringLiteral("Reference Tag No"),
            QStringLiteral("Tattoo No"),
            QStringLiteral("Registration No"),
            QStringLiteral("Dead"),
            QStringLiteral("Date of Death"),
            QStringLiteral("Sold"),
            QStringLiteral("Date Sold"),
            QStringLiteral("Butchered"),
            QStringLiteral("Culled"),
            QStringLiteral("Orphan")};
}

// Every name here also appears in the Available list, in the same relative order.
QStringList MoveAnimalsSelectedColumns()
{
    return {QStringLiteral("Tag No"),     QStringLiteral("Sex"),           QStringLiteral("Current Pasture"),
            QStringLiteral("Group"),      QStringLiteral("Date of Birth"), QStringLiteral("Colour"),
            QStringLiteral("Tag Colour"), QStringLiteral("Breed"),         QStringLiteral("Name"),
            QStringLiteral("Dead"),       QStringLiteral("Sold"),          QStringLiteral("Butchered"),
            QStringLiteral("Culled"),     QStringLiteral("Orphan")};
}
