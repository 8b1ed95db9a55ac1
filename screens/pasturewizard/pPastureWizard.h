#pragma once
// What the pasture wizard's Finish writes, without its widgets: the stays, their days and
// the pasture records' first-in and last-out dates of one run, all in one transaction on
// the herd database (all written, or none), and the texts of the wizard.
//
//     PastureEditRun run{PastureEditOption::MoveOut, currentID, {}, {}, animalIDs, date, prefix};
//     const PastureEditOutcome out = ApplyPastureEdit(herd, run);

#include <QDate>
#include <QString>
#include <QStringList>

namespace Platform::TableStore {
class Database;
}

enum class PastureEditOption { None = -1, Add = 0, MoveOut = 1, MoveIn = 2, Relocate = 3 };

struct PastureEditRun {
    PastureEditOption option = PastureEditOption::None;
    QString currentID;          // the current pasture record
    QString destinationPasture; // Relocate only
    QString destinationSeason;  // Relocate only; empty is a season of its own
    QStringList animalIDs;      // the Selected list
    QDate date;
    // The herd's record-key prefix: the new stays and a new destination record take
    // their keys in one block inside the run's transaction.
    QString keyPrefix;
};

struct PastureEditOutcome {
    bool done = false;        // written and committed
    bool keepOpen = false;    // a refusal the user can put right in the wizard
    bool information = false; // message is information, not an error
    QStringList errors;       // told (error boxes) before the message
    QString message;
    QString destinationID; // Relocate: the destination record (made or found)
};

// Add: a stay per animal moved in on the date. Move Out: the date on the animals' open
// stays in the current record. Move In: the date on each animal's open stay in the current
// record, or on its last stay there when it has left (an animal that came back keeps its
// earlier stay as it was). Relocate: a stay per animal in the destination record (found by
// pasture and season, else made) moved in on the date, and the date as move-out on their
// open stays in the current record. Then the dates of the records written and, but after
// an Add, the days pastured of the current record's stays. A move-out before the move-in
// (or the reverse) on a stay the date goes on refuses the whole run; so does a date that
// would make two stays of an animal in one record overlap, and a relocation onto the
// current record. Values are bound.
PastureEditOutcome ApplyPastureEdit(Platform::TableStore::Database& herd, const PastureEditRun& run);

// The refusal of a date that would make a selected animal's stays in one pasture record
// overlap (Add, Move In, Relocate), naming the stay it would overlap.
QString PastureStayOverlapText(const QString& tagNo, const QDate& movedIn, const QDate& movedOut);

// Whether the Available list of an option holds only the animals still in the current
// pasture (Move Out, Relocate) rather than every animal with a stay in it.
bool PastureWizardListsOpenStaysOnly(PastureEditOption option);

// The radio buttons' captions; Relocate on the Select Animals page names the destination.
QString PastureEditOptionCaption(PastureEditOption option);
QString PastureEditOptionText(PastureEditOption option, const QString& destinationPasture);
QString PastureWizardConfirmQuestion(const QString& optionText, const QString& pasture, const QString& dateText);
QString PastureWizardInstructionsOptions();
// What Next refuses on the first page: no edit option; Relocate without a destination.
QString NoEditOptionText();
QString NoDestinationPastureText();
QString AvailableListFailedForPastureMessage();
QString PastureEditFailedMessage();
QString PastureWizardTablesFailedMessage();
QString PastureWizardOpenFailedMessage();
// The default visible columns of the two grids (the Selected grid's three fewer).
QStringList PastureWizardAvailableColumns();
QStringList PastureWizardSelectedColumns();
