/*
 * Checks buildFilterText and describeFilters without any widgets. Each FieldFilter names a field
 * from kFields, and that field's kind decides how the typed value is parsed. The result holds
 * either the store's filter text or an error; the failing cases also check that text is empty when
 * an error is set. Table-driven cases pair one input with its exact expected text or message.
 */
#include "platform/dataaware/FilterConditions.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
// Fields of five kinds used by the cases. A filter that names a field outside this list is
// refused.
const QList<FilterFieldInfo> kFields = {
    {QStringLiteral("Tag No"), FilterFieldKind::Text},
    {QStringLiteral("Birth Weight"), FilterFieldKind::Number},
    {QStringLiteral("Date of Birth"), FilterFieldKind::Date},
    {QStringLiteral("Date Entered"), FilterFieldKind::DateTime},
    {QStringLiteral("Gestation Period"), FilterFieldKind::WholeNumber},
};

// Builds a plain value condition. Kind and nonMatching keep their defaults, which the range test
// overrides.
FieldFilter value(const char* field, const char* text, FilterMatch m = FilterMatch::Anywhere)
{
    FieldFilter f;
    f.field = QString::fromLatin1(field);
    f.value = QString::fromLatin1(text);
    f.match = m;
    return f;
}
} // namespace

TEST(FilterConditions, TypedValuesBecomeQuotedLiteralsOfTheStoreFilter)
{
    struct Case {
        const char* tag;
        FieldFilter filter;
        const char* text;
    };
    // Text uses like with % around the value or after it, and an exact value uses = with a
    // double-quoted literal whose inner quotes are doubled. A user wildcard turns even exact into
    // like. Numbers and dates become single-quoted canonical forms, e.g. $1,250.5 becomes '1250.5'
    // and 7/4/49 becomes 2049-07-04. A DateTime day becomes a half-open span from its midnight up
    // to the next one, so <= 1/2/2003 becomes < 2003-01-03T00:00:00.
    const Case cases[] = {
        {"match any", value("Tag No", "12"), "[Tag No] like '%12%'"},
        {"match start", value("Tag No", "12", FilterMatch::Start), "[Tag No] like '12%'"},
        {"exact", value("Tag No", "A12", FilterMatch::Exact), "[Tag No] = \"A12\""},
        {"user wildcard taken as typed", value("Tag No", "A%1", FilterMatch::Start), "[Tag No] like 'A%1'"},
        {"quotes doubled, nothing escapes the literal", value("Tag No", "O\"Brien\"; [x] = 1 or", FilterMatch::Exact),
         "[Tag No] = \"O\"\"Brien\"\"; [x] = 1 or\""},
        {"or alternatives", value("Tag No", "A1 or B2", FilterMatch::Exact),
         "([Tag No] = \"A1\" or [Tag No] = \"B2\")"},
        {"quoted value is literal", value("Tag No", "\"Black or White\"", FilterMatch::Exact),
         "[Tag No] = \"Black or White\""},
        {"quoted % and * are literal", value("Tag No", "\"50%*\"", FilterMatch::Exact), "[Tag No] = \"50%*\""},
        {"quoted % and _ are literal in a match start", value("Tag No", "\"5_0%\"", FilterMatch::Start),
         "[Tag No] like '5\\_0\\%%'"},
        {"a backslash is kept as typed", value("Tag No", "A\\B"), "[Tag No] like '%A\\\\B%'"},
        {"a whole number", value("Gestation Period", "283"), "[Gestation Period] = '283'"},
        {"null", value("Tag No", "null"), "[Tag No] is null"},
        {"not null", value("Tag No", "NOT NULL"), "[Tag No] is not null"},
        {"number compares equal", value("Birth Weight", "85"), "[Birth Weight] = '85'"},
        {"number with thousands", value("Birth Weight", "$1,250.5"), "[Birth Weight] = '1250.5'"},
        {"operators joined by and", value("Birth Weight", ">= 60 and < 90"),
         "([Birth Weight] >= '60' and [Birth Weight] < '90')"},
        {"two-digit year read in the window", value("Date of Birth", "7/4/49"), "[Date of Birth] = '2049-07-04'"},
        {"timestamp matched over its whole day", value("Date Entered", "1/2/2003"),
         "([Date Entered] >= '2003-01-02T00:00:00' and [Date Entered] < '2003-01-03T00:00:00')"},
        {"timestamp up to and including a day", value("Date Entered", "<= 1/2/2003"),
         "[Date Entered] < '2003-01-03T00:00:00'"},
    };
    for (const auto& c : cases) {
        // Each case is built alone, so a failure message names exactly one input.
        const auto r = buildFilterText({c.filter}, kFields);
        EXPECT_TRUE(r.ok()) << c.tag << ": " << r.error.toStdString();
        EXPECT_EQ(r.text, QString::fromLatin1(c.text)) << c.tag;
    }
}

TEST(FilterConditions, RangesNonMatchingAndSeveralFields)
{
    FieldFilter range;
    range.field = QStringLiteral("Birth Weight");
    // A closed range gives >= and <= joined by and. Clearing rangeFrom below leaves only the <=
    // bound.
    range.kind = FieldFilter::Kind::Range;
    range.rangeFrom = QStringLiteral("60");
    range.rangeTo = QStringLiteral("90");
    FieldFilter openRange = range;
    openRange.field = QStringLiteral("Date of Birth");
    openRange.rangeFrom.clear();
    openRange.rangeTo = QStringLiteral("12/31/02");
    FieldFilter notTag = value("Tag No", "A%", FilterMatch::Exact);
    // Non-matching wraps the condition in not and also admits nulls, because not applied to a null
    // comparison would drop those records.
    notTag.nonMatching = true;

    // The blank fourth value adds nothing, and the other three are joined with and in the order
    // given.
    const auto r = buildFilterText({range, openRange, notTag, value("Birth Weight", "  ")}, kFields);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.text,
              QStringLiteral("([Birth Weight] >= '60' and [Birth Weight] <= '90') and [Date of Birth] <= '2002-12-31' "
                             "and (not ([Tag No] like 'A%') or [Tag No] is null)"));
    // The summaries spell out range bounds, match mode and the non-matching flag for each
    // condition.
    EXPECT_EQ(describeFilters({range, notTag}),
              (QStringList{QStringLiteral("Birth Weight: from 60 to 90"),
                           QStringLiteral("Tag No: A% (exact match, case-insensitive) [non-matching records]")}));
}

TEST(FilterConditions, BadValuesAreRefusedWithTheirField)
{
    struct Case {
        const char* tag;
        FieldFilter filter;
        const char* error;
    };
    // Each message quotes the value and its field. Here 1,5 is refused, while 1,250.5 in the
    // earlier cases was read as a grouped number.
    const Case cases[] = {
        {"date", value("Date of Birth", "2/30/2003"),
         "\"2/30/2003\" is not a valid date for the field \"Date of Birth\"."},
        {"number", value("Birth Weight", "heavy"), "\"heavy\" is not a valid number for the field \"Birth Weight\"."},
        {"wildcard on a number", value("Birth Weight", "8%"),
         "\"8%\" is not a valid value for the field \"Birth Weight\"."},
        {"a decimal comma", value("Birth Weight", "1,5"),
         "\"1,5\" is not a valid number for the field \"Birth Weight\"."},
        {"a fraction of a whole number", value("Gestation Period", "1.5"),
         "\"1.5\" is not a valid whole number for the field \"Gestation Period\"."},
        {"a year above 9999", value("Date of Birth", "1/1/10000"),
         "\"1/1/10000\" is not a valid date for the field \"Date of Birth\"."},
        {"a date with trailing text", value("Date of Birth", "1/1/2003 x"),
         "\"1/1/2003 x\" is not a valid date for the field \"Date of Birth\"."},
        {"operator without value", value("Birth Weight", ">="),
         "A value is missing after \">=\" for the field \"Birth Weight\"."},
        {"unknown field", value("Weight]; DROP", "1"), "The field \"Weight]; DROP\" does not exist."},
    };
    for (const auto& c : cases) {
        const auto r = buildFilterText({c.filter}, kFields);
        EXPECT_FALSE(r.ok()) << c.tag;
        // A refused filter leaves text empty, so no partial condition can be applied.
        EXPECT_TRUE(r.text.isEmpty()) << c.tag;
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.tag;
    }
}

TEST(FilterConditions, EmptyFiltersGiveNoCondition)
{
    // Both an empty value and a default FieldFilter contribute nothing, giving an ok result with
    // empty text.
    const auto r = buildFilterText({value("Tag No", ""), FieldFilter{}}, kFields);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.text.isEmpty());
}
