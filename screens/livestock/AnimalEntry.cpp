/*
 * Holds the decisions behind the animal pages' combos and fields as plain functions, leaving the
 * widgets to apply the results. SexCodes and AnimalPickLists build their lists once, on first
 * call, and return references to them for the rest of the program. The other functions keep no
 * state and take only plain values.
 */
#include "screens/livestock/AnimalEntry.h"

#include "screens/livestock/pLivestockData.h"

using Platform::LookupColumn;

const QList<SexCode>& SexCodes()
{
    // A function-local static is built once, on first call, and C++ makes that first build safe
    // across threads.
    static const QList<SexCode> codes = {
        {QStringLiteral("F"), QStringLiteral("Female")},
        {QStringLiteral("M"), QStringLiteral("Male (not for breeding)")},
        {QStringLiteral("S"), QStringLiteral("Steer")},
        {QStringLiteral("B"), QStringLiteral("Male (for breeding)")},
        {QStringLiteral("?"), QStringLiteral("Unknown")},
    };
    return codes;
}

QString SexHint(const QString& text)
{
    // "?" is skipped, but its description is the same "Unknown" the fallback returns, so "?" still
    // gets "Unknown". "f" matches "F" and gives "Female".
    for (const SexCode& c : SexCodes())
        if (c.code != QLatin1String("?") && text.compare(c.code, Qt::CaseInsensitive) == 0)
            return c.description;
    return QStringLiteral("Unknown");
}

const QList<PickListCombo>& AnimalPickLists()
{
    // The fields follow PickListCombo's order. The score lists pass nullptr for emptyListText and
    // name the description field as displayField. The two breed combos share tblBreedList and take
    // only list values. Columns given with a second number set their width.
    static const QList<PickListCombo> lists = {
        {"dblcColour", "sbColourList", "Edit the Colour list", "tblColourList", "Colour", {{"Colour"}}, "Colour"},
        {"dblcHornCode",
         "sbHornCodeList",
         "Edit the Horn Code list",
         "tblHornCodeList",
         "Horn Code",
         {{"Horn Code"}},
         "Horn Code"},
        {"dblcTagColour",
         "sbEditTagColourList",
         "Edit the Tag Colours list",
         "tblTagColourList",
         "Tag Colour",
         {{"Tag Colour"}},
         "Tag Colours"},
        {"dblcTattooNo",
         "sbEditTattooNumbersList",
         "Edit the Tattoo Numbers list",
         "tblTattooList",
         "Tattoo No",
         {{"Tattoo No", 10}, {"Year", 5}},
         "Tattoo Numbers"},
        {"dblcTimeOfBirth",
         "sbEditTimeOfBirthList",
         "Edit the Time of Birth list",
         "tblTimeOfBirthList",
         "Time Of Birth",
         {{"Time Of Birth"}},
         "Time of Birth"},
        {"dblcBreed",
         "sbEditBreedList",
         "Edit the Breed list",
         "tblBreedList",
         "Breed",
         {{"Breed", 24}, {"Gestation Period", 12}},
         "Breed",
         nullptr,
         true},
        // The Breeding page's breed combo edits the same breed with its own list button.
        {"wwDBLookupCombo1",
         "sbEditBreedListBreeding",
         "Edit the Breed list",
         "tblBreedList",
         "Breed",
         {{"Breed", 24}, {"Gestation Period", 12}},
         "Breed",
         nullptr,
         true},
        {"dblcGroup",
         "sbEditGroupList",
         "Edit the Group list",
         "tblGroupDescList",
         "GroupDescription",
         {{"GroupDescription"}},
         "Group"},
        {"dblcTestedBy",
         "sbEditTestedByList",
         "Edit the Tested By list",
         "tblTestedByList",
         "Tested By",
         {{"Tested By"}},
         "Tested By"},
        {"dblcCalvingEase",
         "sbEditCalvingEaseList",
         "Edit the Calving Ease list",
         "tblCalvingEaseLookupList",
         "Score",
         {{"Calving Ease", 40}, {"Score", 6}},
         nullptr,
         "Calving Ease",
         true},
        {"dblcCalvingPeriod",
         "sbEditCalvingPeriodList",
         "Edit the Calving Period list",
         "tblCalvingPeriodLookupList",
         "Score",
         {{"Calving Period", 40}, {"Score", 6}},
         nullptr,
         "Calving Period",
         true},
        {"dblcCalfBirthCondition",
         "sbEditCalfBirthConditionList",
         "Edit the Calf Birth Conditions list",
         "tblCalfBirthConditionLookupList",
         "Score",
         {{"Calf Birth Condition", 40}, {"Score", 6}},
         nullptr,
         "Calf Birth Condition",
         true},
        {"dblcCowProblems",
         "sbCowProblems",
         "Edit the Cow Problems list",
         "tblCowProblemsLookupList",
         "Score",
         {{"Cow Problems", 40}, {"Score", 6}},
         nullptr,
         "Cow Problems",
         true},
        {"dblcPurchasedFrom",
         "sbPurchasedFromList",
         "Edit the Purchasers list",
         "tblPurchasedFromList",
         "Purchased From",
         {{"Purchased From"}},
         "\"Purchased From\""},
        {"dblcSoldTo",
         "sbSoldToList",
         "Edit the Sellers list",
         "tblSoldToList",
         "Sold To",
         {{"Sold To"}},
         "\"Sold To\""},
    };
    return lists;
}

bool TakesParentRow(const QString& comboText, const QString& rowTagNo, bool animalEditing)
{
    // An empty row tag number never matches, even against an empty combo. The comparison is exact
    // and keeps case.
    return animalEditing && !rowTagNo.isEmpty() && comboText == rowTagNo;
}

SireFromDam SireFromBredToSire(const QString& currentSireTagNo, const QString& bredToSireID,
                               const QString& bredToSireTagNo)
{
    SireFromDam fill;
    // A sire tag made only of spaces counts as no sire. A real sire leaves both optionals empty.
    if (!currentSireTagNo.trimmed().isEmpty())
        return fill;
    // Blank-only values are left unset. Non-blank values are passed on untrimmed.
    if (!bredToSireID.trimmed().isEmpty())
        fill.sireID = bredToSireID;
    if (!bredToSireTagNo.trimmed().isEmpty())
        fill.sireTagNo = bredToSireTagNo;
    return fill;
}

std::optional<QVariant> GestationFromBreed(const QString& sex, const QString& breed, bool breedListed,
                                           const QVariant& listedGestationPeriod)
{
    // Only an exact "F" qualifies: unlike SexHint, "f" does not.
    if (sex != QLatin1String("F") || breed.trimmed().isEmpty() || !breedListed)
        return std::nullopt;
    // This may be an optional holding a null QVariant. That is not nullopt: it sets the field to
    // null rather than leaving it.
    return listedGestationPeriod;
}

WeaningDateResult CalculateWeaningDate(const QString& animalID, const QDate& dateOfBirth)
{
    WeaningDateResult r;
    // The animal is checked before the date, so when both are missing only the animal message is
    // set. On any message the date stays an invalid QDate.
    if (animalID.trimmed().isEmpty()) {
        r.message = WeaningDateNeedsAnimalText();
    } else if (!dateOfBirth.isValid()) {
        r.message = WeaningDateNeedsBirthDateText();
    } else {
        // For example, born 1 March gives 22 September in any year, since February is not crossed.
        r.date = dateOfBirth.addDays(205);
    }
    return r;
}
