/*
 * Tests the grid's text formatting. Number masks can have up to three sections separated by
 * semicolons, quoted literals and optional digits. Date masks read m as minutes when it follows h.
 * formatValue picks a default format from the field kind, and formatSummary fits an aggregate into
 * a caption mask.
 */
#include "platform/grid/GridFormat.h"

#include <QDateTime>

#include <gtest/gtest.h>

using namespace Platform;

TEST(GridFormat, FloatMasks)
{
    struct Case {
        const char* tag;
        const char* mask;
        double value;
        const char* expected;
    };
    // Each case's tag is streamed into the failure message so a failing row can be named. For
    // example, "0.0;(0.0)" with -3.25 takes the second section, which prints the magnitude rounded
    // half away from zero as 3.3 inside the parentheses.
    const Case cases[] = {
        {"count caption", "Count is 0", 26, "Count is 26"},
        {"sum caption two decimals", "Sum is 0.00", 1234.5, "Sum is 1234.50"},
        {"empty sum keeps caption", "Sum is 0.00", 0, "Sum is 0.00"},
        {"half away from zero on the decimal value", "0.00", 1.115, "1.12"},
        {"negative half away from zero", "0.00", -1.115, "-1.12"},
        {"thousands", "#,##0.00", 1234567.891, "1,234,567.89"},
        {"optional decimals dropped", "0.##", 2.5, "2.5"},
        {"no integer digit required", "#.00", 0.5, ".50"},
        {"rounds up into a new digit", "0.0", 9.96, "10.0"},
        {"quoted literal", "\"Total: \"0", 7, "Total: 7"},
        {"negative section", "0.0;(0.0)", -3.25, "(3.3)"},
        {"zero section", "0.0;-0.0;\"none\"", 0.01, "none"},
        {"negative zero shows no sign", "0", -0.2, "0"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatFloat(QString::fromUtf8(c.mask), c.value).toStdString(), c.expected) << c.tag;
}

TEST(GridFormat, DateMasksAndDefaults)
{
    // This is a Saturday afternoon, so h under AM/PM gives 2 while hh on its own gives 14.
    const QDateTime t(QDate(2003, 7, 5), QTime(14, 7, 9));
    EXPECT_EQ(formatDateTime("m/d/yyyy", t), "7/5/2003");
    EXPECT_EQ(formatDateTime("mm/dd/yy", t), "07/05/03");
    EXPECT_EQ(formatDateTime("mmm d, yyyy", t), "Jul 5, 2003");
    EXPECT_EQ(formatDateTime("dddd, mmmm d, yyyy \"at\" h:nn AM/PM", t), "Saturday, July 5, 2003 at 2:07 PM");
    EXPECT_EQ(formatDateTime("hh:mm:ss", t), "14:07:09"); // m after h is minutes
    EXPECT_EQ(formatValue(QDate(2003, 7, 5), FieldKind::Date), "7/5/2003");
    EXPECT_EQ(formatValue(QString("2003-07-05"), FieldKind::Date), "7/5/2003"); // stored as ISO text
    // As a double the sum is 0.30000000000000004, so the default float format must not show the
    // binary tail.
    EXPECT_EQ(formatValue(0.1 + 0.2, FieldKind::Float), "0.3");
    EXPECT_EQ(formatValue(QVariant(), FieldKind::Float), "");
}

TEST(GridFormat, SummaryTexts)
{
    // The summary value replaces the mask's digits; an empty value keeps the caption with its
    // zeros; an empty mask falls back to the kind's plain format.
    EXPECT_EQ(formatSummary(qint64(3), FieldKind::Integer, "Count is 0"), "Count is 3");
    EXPECT_EQ(formatSummary(QVariant(), FieldKind::Float, "Sum is 0.00"), "Sum is 0.00");
    EXPECT_EQ(formatSummary(QDate(2003, 3, 4), FieldKind::Date, "Min is 0"), "Min is 3/4/2003");
    EXPECT_EQ(formatSummary(12.5, FieldKind::Float, ""), "12.5");
}
