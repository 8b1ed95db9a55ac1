// The decisions of the Vital Stats and Maternal Scoring pages, as tables of cases.

#include "screens/livestock/AnimalEntry.h"

#include <gtest/gtest.h>

// The expected list fixes both the order of SexCodes() and each description, since every entry is
// joined as "code=description" and compared as one list. The hint cases show how SexHint reads its
// text. A single known letter is matched in either case, so "b" gives the breeding male. Empty
// text, an unknown letter such as "X", and text longer than one letter such as "FF" all give
// "Unknown".
TEST(AnimalEntryRules, SexCodesAndHints)
{
    QStringList codes;
    for (const SexCode& c : SexCodes())
        codes << c.code + "=" + c.description;
    EXPECT_EQ(codes,
              (QStringList{"F=Female", "M=Male (not for breeding)", "S=Steer", "B=Male (for breeding)", "?=Unknown"}));
    struct Case {
        const char* text;
        const char* hint;
    };
    const Case cases[] = {{"M", "Male (not for breeding)"},
                          {"b", "Male (for breeding)"},
                          {"f", "Female"},
                          {"S", "Steer"},
                          {"?", "Unknown"},
                          {"", "Unknown"},
                          {"X", "Unknown"},
                          {"FF", "Unknown"}};
    // Each failure is tagged with the text tried, so a wrong hint names its input.
    for (const Case& c : cases)
        EXPECT_EQ(SexHint(c.text), QString::fromLatin1(c.hint)) << c.text;
}

// TakesParentRow takes the highlighted list row only while editing and only when the combo's text
// equals the row's tag exactly.
TEST(AnimalEntryRules, ParentRowIsTakenOnlyWhenShownAndEditing)
{
    struct Case {
        const char* tag;
        const char* comboText;
        const char* rowTag;
        bool editing;
        bool takes;
    };
    // The cases show the rules. A prefix ("C1" against "C12") is refused. A case difference ("c12"
    // against "C12") is refused. An empty text against an empty row tag is refused even though the
    // two are equal. Browsing refuses even an exact match.
    const Case cases[] = {
        {"chosen row while editing", "C12", "C12", true, true},
        {"browsing changes nothing", "C12", "C12", false, false},
        {"partly typed tag", "C1", "C12", true, false},
        {"case counts: the list's own text is shown after a choice", "c12", "C12", true, false},
        {"empty list row", "", "", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TakesParentRow(c.comboText, c.rowTag, c.editing), c.takes) << c.tag;
}

// SireFromBredToSire returns optionals, and an unset one means the sire field is left as it is.
TEST(AnimalEntryRules, SireFromTheDamsLatestBreeding)
{
    struct Case {
        const char* tag;
        const char* currentSireTag;
        const char* bredID;
        const char* bredTag;
        const char* sireID;  // nullptr: left alone
        const char* sireTag; // nullptr: left alone
    };
    // A sire tag of only spaces counts as empty, so it is filled the same as "". When the dam was
    // bred to a bull with no ID ("AI Bull"), only the tag is set. With neither an ID nor a tag,
    // nothing is set. Any sire already present keeps both fields.
    const Case cases[] = {
        {"empty sire takes both", "", "00010000000009", "Bull 9", "00010000000009", "Bull 9"},
        {"a sire already there stays", "Bull 2", "00010000000009", "Bull 9", nullptr, nullptr},
        {"blank sire counts as empty", "  ", "00010000000009", "Bull 9", "00010000000009", "Bull 9"},
        {"bred to an outside bull: tag only", "", "", "AI Bull", nullptr, "AI Bull"},
        {"no breeding row: nothing", "", "", "", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        const SireFromDam fill = SireFromBredToSire(c.currentSireTag, c.bredID, c.bredTag);
        EXPECT_EQ(fill.sireID.has_value(), c.sireID != nullptr) << c.tag;
        EXPECT_EQ(fill.sireTagNo.has_value(), c.sireTag != nullptr) << c.tag;
        // Values are compared only when both sides hold one; a mismatch in presence has already
        // been reported by the two checks above.
        if (fill.sireID && c.sireID) {
            EXPECT_EQ(*fill.sireID, QString::fromLatin1(c.sireID)) << c.tag;
        }
        if (fill.sireTagNo && c.sireTag) {
            EXPECT_EQ(*fill.sireTagNo, QString::fromLatin1(c.sireTag)) << c.tag;
        }
    }
}

// GestationFromBreed returns a value only for sex "F" exactly, with a non-empty breed that is
// listed. The value is the breed's period, and when that is an empty QVariant the field is
// cleared. Lower-case "f", the other sexes, a missing breed and an unlisted breed all return
// nothing, so the field stays as it is.
TEST(AnimalEntryRules, GestationFromBreedForCowsOnly)
{
    struct Case {
        const char* tag;
        const char* sex;
        const char* breed;
        bool listed;
        QVariant gestation;
        bool changes;
    };
    const Case cases[] = {
        {"cow of a listed breed", "F", "Angus", true, 281, true},
        {"listed breed without a period clears it", "F", "Angus", true, QVariant(), true},
        {"steer keeps its field", "S", "Angus", true, 281, false},
        {"bull keeps its field", "B", "Angus", true, 281, false},
        {"unknown sex", "", "Angus", true, 281, false},
        {"lower-case code is no female", "f", "Angus", true, 281, false},
        {"no breed", "F", "", true, 281, false},
        {"breed not in the list", "F", "Wagyu", false, QVariant(), false},
    };
    for (const Case& c : cases) {
        const std::optional<QVariant> v = GestationFromBreed(c.sex, c.breed, c.listed, c.gestation);
        EXPECT_EQ(v.has_value(), c.changes) << c.tag;
        if (v && c.changes) {
            EXPECT_EQ(*v, c.gestation) << c.tag;
        }
    }
}

// 205 days from 2001-03-01 is worked out as 31 days to April 1, then 30, 31, 30, 31, 31 to
// September 1, which is 184, plus 21 days, giving 2001-09-22. From the leap day 2004-02-29 the
// count is one day longer to September, so it lands on 2004-09-21.
TEST(AnimalEntryRules, WeaningDateIsBirthPlus205Days)
{
    WeaningDateResult r = CalculateWeaningDate("00010000000001", QDate(2001, 3, 1));
    EXPECT_TRUE(r.message.isEmpty());
    EXPECT_EQ(r.date, QDate(2001, 9, 22));
    EXPECT_EQ(CalculateWeaningDate("00010000000001", QDate(2004, 2, 29)).date, QDate(2004, 9, 21));

    // With an invalid birth date no date is returned, only the message, whose two lines are joined
    // by CR LF.
    r = CalculateWeaningDate("00010000000001", QDate());
    EXPECT_FALSE(r.date.isValid());
    EXPECT_EQ(r.message, "The Date of Birth must be entered before the Weaning Date can be calculated.\r\n"
                         "Please enter the correct Date of Birth and try again.");
    // An empty animal ID is refused even when the birth date is valid.
    r = CalculateWeaningDate("", QDate(2001, 3, 1));
    EXPECT_TRUE(r.message.startsWith("An animal and its Date of Birth must be entered"));
}
