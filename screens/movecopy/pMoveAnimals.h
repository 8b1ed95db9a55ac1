#pragma once
// The rules and texts of the move or copy animals wizard without its widgets: what differs
// between moving and copying, the buttons of each page, what Next refuses and the
// messages.

#include <QString>
#include <QStringList>

struct MoveCopyTexts {
    QString operationWord; // "move" or "copy"
    QString caption;
    QString intro;
    QString progress;
    QString successHead; // + two line breaks + the destination
};
MoveCopyTexts MoveCopyTextsFor(bool moveAnimals);

// The page's buttons: Back, Next, Finish enabled; Maximize Grids shown.
struct MoveWizardButtons {
    bool back = false;
    bool next = false;
    bool finish = false;
    bool maxGrids = false;
    bool operator==(const MoveWizardButtons&) const = default;
};
MoveWizardButtons MoveWizardButtonsFor(int page);

// What Next on the first page refuses, in this order: no destination; the current
// database named again (its description in any case, or its folder under another
// description: a move onto itself would delete the animals it copied); a destination
// whose folder does not exist.
enum class DestinationCheck { Accepted, NoDestination, SameDatabase, MissingFolder };
DestinationCheck CheckDestination(const QString& destinationText, const QString& currentDescription,
                                  const QString& currentFolder, const QString& destinationFolder);
// The information text of a refusal (empty for Accepted).
QString DestinationCheckMessage(DestinationCheck check, const QString& destinationText,
                                const QString& destinationFolder);

// What Finish asks first in the wizards over the Selected list: with no animal selected,
// whether to close; else `confirmQuestion` and, when that is refused, whether to close.
// Go when the wizard carries on with its work.
enum class FinishStart { Go, Stay, Close };
FinishStart AskFinishStart(bool anySelected, const QString& confirmQuestion);

QString ConfirmTransferQuestion(const QString& operationWord, const QString& destination);
QString CancelSelectionQuestion();
QString NoAnimalsSelectedQuestion();
QString CancelWizardQuestion();
QString BackupFailedMessage();
QString UpgradeFailedMessage();
QString TransferFailedMessage(const QString& operationWord, const QString& destination);
// The transfer itself failed, before any destination was named in a message.
QString SelectedTransferFailedMessage(const QString& operationWord);
QString AvailableListFailedMessage();
QString HeadCountFailedMessage();
QString WizardOpenFailedMessage();
QString SuccessMessage(const MoveCopyTexts& texts, const QString& destination);
QString InstructionsSelectDatabase();
QString InstructionsSelectAnimals();

// The default visible columns of the two grids.
QStringList MoveAnimalsAvailableColumns();
QStringList MoveAnimalsSelectedColumns();
