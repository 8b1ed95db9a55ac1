#pragma once
// The decisions of the Vital Stats and Maternal Scoring pages, apart from their widgets:
// the sex codes and their hints, the pick lists each combo shows, which list row a
// dam or sire combo takes, the sire a calf takes from its dam's latest breeding, the
// gestation period a cow takes from her breed and the calculated weaning date.

#include "platform/dataaware/LookupListModel.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

#include <optional>

// ---- sex -------------------------------------------------------------------------------------

struct SexCode {
    QString code;
    QString description;
};
// "F", "M", "S", "B", "?" with their descriptions, in the combo's order.
const QList<SexCode>& SexCodes();
// The hint of the sex combo for its text, compared without case: "Unknown" for any
// text that is no known code.
QString SexHint(const QString& text);

// ---- pick lists --------------------------------------------------------------------------------

// A lookup combo over a list of the pick-list module and the list button beside it.
struct PickListCombo {
    const char* combo;       // "dblcColour"
    const char* button;      // "sbColourList"
    const char* buttonHint;  // "Edit the Colour list"
    const char* listTable;   // the module's component: "tblColourList"
    const char* lookupField; // what the animal's field stores
    QList<Platform::LookupColumn> columns;
    // How the empty-list question names the list; null for the score lists, which have
    // no such question (their drop-down orders them by "Score" instead).
    const char* emptyListText = nullptr;
    // What the combo shows when it is not what it stores (score lists: the description).
    const char* displayField = nullptr;
    bool dropDownList = false; // only list values are taken
};
// Every list combo of the Vital Stats, Maternal Scoring, Carcass and Purchasing/Selling pages.
const QList<PickListCombo>& AnimalPickLists();

// ---- dam and sire ------------------------------------------------------------------------------

// A dam or sire combo's close-up takes the list row only when the combo shows that row's
// tag number and the animal is being edited or inserted.
bool TakesParentRow(const QString& comboText, const QString& rowTagNo, bool animalEditing);

// What a calf takes from its dam's latest breeding: nothing when it has a sire already;
// otherwise the bred-to sire's ID and tag number, each only when not empty.
struct SireFromDam {
    std::optional<QString> sireID;
    std::optional<QString> sireTagNo;
};
SireFromDam SireFromBredToSire(const QString& currentSireTagNo, const QString& bredToSireID,
                               const QString& bredToSireTagNo);

// ---- breed and gestation -------------------------------------------------------------------------

// The gestation period a breed gives the animal: only a female ("F") with a breed
// receives one, and only when the breed is in the breed list (its gestation period,
// null when the list leaves it empty). No value: the field stays as it is.
std::optional<QVariant> GestationFromBreed(const QString& sex, const QString& breed, bool breedListed,
                                           const QVariant& listedGestationPeriod);

// ---- weaning date -------------------------------------------------------------------------------

// The weaning date is the date of birth plus 205 days; message is the information box
// shown instead when there is no animal or no date of birth.
struct WeaningDateResult {
    QString message;
    QDate date;
};
WeaningDateResult CalculateWeaningDate(const QString& animalID, const QDate& dateOfBirth);
