/*
 * Tests buildFilterCondition, which turns per-field filters into an SQL fragment with ?
 * placeholders and a list of values to bind. The field list supplies each field's kind. The kind
 * decides how the text is parsed (numbers to doubles, month/day/year dates to ISO text) and how
 * the column is compared. Filters on several fields are joined with AND. Refused input gives an
 * error naming the field and no SQL.
 */
#include "FilterSpec.h"

#include <gtest/gtest.h>

using namespace Platform;

namespace {
// Field names and their kinds; a filter naming any other field is refused.
const QList<FilterFieldInfo> kFields = {
    {QStringLiteral("Tag No"), FilterFieldKind::Text},
    {QStringLiteral("Birth Weight"), FilterFieldKind::Number},
    {QStringLiteral("Date of Birth"), FilterFieldKind::Date},
    {QStringLiteral("Date Entered"), FilterFieldKind::DateTime},
};

// Builds a value filter that by default matches anywhere and ignores case.
FieldFilter value(const char* field, const char* text, FilterMatch m = FilterMatch::Anywhere, bool cs = false)
{
    FieldFilter f;
    f.field = QString::fromLatin1(field);
    f.value = QString::fromLatin1(text);
    f.match = m;
    f.caseSensitive = cs;
    return f;
}
} // namespace

TEST(FilterSpec, ValuesAreBoundNeverPasted)
{
    struct Case { const char* tag; FieldFilter filter; const char* sql; QVariantList values; };
    // Text that ignores case lowers both sides; Anywhere wraps the value in %, and Start appends
    // one. A typed % stays a wildcard, while _ is escaped with a backslash. A pattern that
    // respects case switches to GLOB, where * is bracketed and % becomes *. The word or splits
    // alternatives, and null gives IS NULL with nothing bound. Year 49 reads as 2049, and a
    // timestamp is compared on its first 10 characters.
    const Case cases[] = {
        {"match any", value("Tag No", "12"), "lower(\"Tag No\") LIKE lower(?) ESCAPE '\\'", {QStringLiteral("%12%")}},
        {"match start", value("Tag No", "12", FilterMatch::Start), "lower(\"Tag No\") LIKE lower(?) ESCAPE '\\'", {QStringLiteral("12%")}},
        {"exact", value("Tag No", "A12", FilterMatch::Exact), "lower(\"Tag No\") = lower(?)", {QStringLiteral("A12")}},
        {"user wildcard kept, underscore literal", value("Tag No", "A_%", FilterMatch::Exact), "lower(\"Tag No\") LIKE lower(?) ESCAPE '\\'", {QStringLiteral("A\\_%")}},
        {"case-sensitive wildcard uses glob", value("Tag No", "a*%", FilterMatch::Exact, true), "\"Tag No\" GLOB ?", {QStringLiteral("a[*]*")}},
        {"case-sensitive exact", value("Tag No", "Ab", FilterMatch::Exact, true), "\"Tag No\" = ?", {QStringLiteral("Ab")}},
        {"quote in a value", value("Tag No", "O'Brien \"1\"; DROP", FilterMatch::Exact), "lower(\"Tag No\") = lower(?)", {QStringLiteral("O'Brien \"1\"; DROP")}},
        {"or alternatives", value("Tag No", "A1 or B2", FilterMatch::Exact), "(lower(\"Tag No\") = lower(?) OR lower(\"Tag No\") = lower(?))", {QStringLiteral("A1"), QStringLiteral("B2")}},
        {"null", value("Tag No", "null"), "\"Tag No\" IS NULL", {}},
        {"number compares equal", value("Birth Weight", "85"), "\"Birth Weight\" = ?", {85.0}},
        {"operators with and", value("Birth Weight", ">= 60 and < 90"), "(\"Birth Weight\" >= ? AND \"Birth Weight\" < ?)", {60.0, 90.0}},
        {"month/day/year date bound as iso", value("Date of Birth", "7/4/49"), "\"Date of Birth\" = ?", {QStringLiteral("2049-07-04")}},
        {"timestamp compared by its date", value("Date Entered", "1/2/2003"), "substr(\"Date Entered\", 1, 10) = ?", {QStringLiteral("2003-01-02")}},
    };
    for (const auto& c : cases) {
        const auto r = buildFilterCondition({c.filter}, kFields);
        EXPECT_TRUE(r.ok()) << c.tag << ": " << r.error.toStdString();
        EXPECT_EQ(r.sql, QString::fromLatin1(c.sql)) << c.tag;
        EXPECT_EQ(r.values, c.values) << c.tag;
    }
}

TEST(FilterSpec, RangesNonMatchingAndSeveralFields)
{
    FieldFilter range;
    range.field = QStringLiteral("Birth Weight");
    range.kind = FieldFilter::Kind::Range;
    range.rangeFrom = QStringLiteral("60");
    range.rangeTo = QStringLiteral("90");
    FieldFilter openRange = range;
    openRange.rangeFrom.clear();
    openRange.field = QStringLiteral("Date of Birth");
    openRange.rangeTo = QStringLiteral("12/31/2002");
    FieldFilter notTag = value("Tag No", "A%", FilterMatch::Exact);
    notTag.nonMatching = true;

    // The closed range becomes >= and <=, and the range with no start only <=. The non-matching
    // filter is wrapped in NOT COALESCE(...,0), so a NULL tag also counts as not matching. The
    // blank Birth Weight value adds nothing.
    const auto r = buildFilterCondition({range, openRange, notTag, value("Birth Weight", "  ")}, kFields);
    ASSERT_TRUE(r.ok());
    EXPECT_EQ(r.sql, QStringLiteral("((\"Birth Weight\" >= ? AND \"Birth Weight\" <= ?)) AND (\"Date of Birth\" <= ?) AND "
                                    "(NOT COALESCE((lower(\"Tag No\") LIKE lower(?) ESCAPE '\\'), 0))"));
    EXPECT_EQ(r.values, (QVariantList{60.0, 90.0, QStringLiteral("2002-12-31"), QStringLiteral("A%")}));
}

TEST(FilterSpec, BadValuesAreRefusedWithTheirField)
{
    struct Case { const char* tag; FieldFilter filter; const char* error; };
    // Each refusal quotes the text as typed along with the field; 2/30 has no such day.
    const Case cases[] = {
        {"date", value("Date of Birth", "2/30/2003"), "\"2/30/2003\" is not a valid date for the field \"Date of Birth\"."},
        {"number", value("Birth Weight", "heavy"), "\"heavy\" is not a valid number for the field \"Birth Weight\"."},
        {"operator without value", value("Birth Weight", ">="), "A value is missing after \">=\" for the field \"Birth Weight\"."},
        {"unknown field", value("Weight\"; DROP", "1"), "The field \"Weight\"; DROP\" does not exist."},
    };
    for (const auto& c : cases) {
        const auto r = buildFilterCondition({c.filter}, kFields);
        EXPECT_FALSE(r.ok()) << c.tag;
        EXPECT_TRUE(r.sql.isEmpty()) << c.tag;
        EXPECT_EQ(r.error, QString::fromLatin1(c.error)) << c.tag;
    }
}

TEST(FilterSpec, EmptyFiltersGiveNoCondition)
{
    // An empty value and a default FieldFilter both give no SQL and no error.
    const auto r = buildFilterCondition({value("Tag No", ""), FieldFilter{}}, kFields);
    EXPECT_TRUE(r.ok());
    EXPECT_TRUE(r.sql.isEmpty());
}
