/*
 * Builds the Quick Entry wizard's fixed texts anew on each call: two instruction lists, with each
 * list entry a separate line, and single strings for its questions, notices and error messages.
 * Nothing here touches widgets or data, so the functions can be called in any order and as often
 * as needed.
 */
#include "screens/quickentry/pQuickEntryWizard.h"

// Each entry is one line of the first page's instructions; the QString() entries carry no text and
// split the list into three groups: the purpose, the Add and Remove steps, and the closing step.
QStringList SelectAnimalsInstructions()
{
    return {
        QStringLiteral("This wizard enables you to add certain information for multiple animals."),
        QString(),
        QStringLiteral(
            "To add animals to the Selected list, click on the appropriate animals in the Available list then "
            "press the Add button."),
        QStringLiteral(
            "To add all the animals, press the Select All button above the Available list then press the Add "
            "button."),
        QStringLiteral(
            "To remove animals from the Selected list, click on the appropriate animals in the Selected list "
            "then press the Remove button."),
        QStringLiteral("To remove all the animals, press the Select All button above the Selected list then press the "
                       "Remove button."),
        QStringLiteral("Hold the Ctrl key to select multiple records (one at a time).  Hold the Shift key to select "
                       "multiple consecutive records."),
        QString(),
        QStringLiteral(
            "Once you have added all the appropriate animals to the Selected list, click on the Next button."),
    };
}

// The Important sentence runs across two entries, so their order must be kept for it to read as
// one sentence.
QStringList PurchasingSellingInstructions()
{
    return {
        QStringLiteral("Add the appropriate purchasing and/or selling information below."),
        QString(),
        QStringLiteral("Important:"),
        QStringLiteral("This information will replace the corresponding information for all the animals in the"),
        QStringLiteral("Selected list on the first page of this wizard."),
        QString(),
        QStringLiteral("Once all the data is correctly entered, press the Finish button."),
    };
}

// Two lines joined by \r\n, the same break used by every multi-line message here.
QString NoSelectedAnimalsMessage()
{
    return QStringLiteral("There are no animals in the selected list.\r\n"
                          "To proceed, you must add animals to the Selected list or press the Cancel button.");
}

// The double \r\n sets Are you sure? apart from the note by an empty line.
QString ApplyToAllQuestion()
{
    return QStringLiteral("NOTE: The information you have entered will be applied to ALL the animals you have "
                          "selected.  The only way to change the information once this process is complete is to "
                          "go to each animal and edit the data separately.\r\n\r\nAre you sure?");
}

QString ProcessCompleteMessage()
{
    return QStringLiteral("Process complete.");
}

// Asked after the process completes, as a separate question from the completion notice.
QString CloseWizardQuestion()
{
    return QStringLiteral("Do you want to close the Quick Entry Wizard now?");
}

QString QuickEntryCancelQuestion()
{
    return QStringLiteral("Are you sure you want to cancel the changes and close this wizard?");
}

// Returned as one line, with no remedy named.
QString PurchasingSellingSaveFailedMessage()
{
    return QStringLiteral("Error: cannot save the Purchasing and Selling information.");
}

QString CloseTablesFailedMessage()
{
    return QStringLiteral("Error: cannot close the tables for the Quick Entry Wizard.");
}

QString OpenTablesFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the tables for the Quick Entry Wizard.");
}

// The only error here that names a remedy: optimizing the database from the Utilities menu, then
// trying again.
QString OpenWizardFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the Quick Entry Wizard.\r\n"
                          "Please optimize the current database (located under the Utilities main menu) and "
                          "try again.");
}
