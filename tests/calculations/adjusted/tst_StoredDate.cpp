// Stored dates are read on a quick path for the store's own "yyyy-mm-dd"; whatever text it
// is given, it reads what the general ISO reader reads.

#include "calculations/pHerdSql.h"
#include "tests/QStringPrinting.h"

#include <gtest/gtest.h>

namespace {

QDate generalReader(const QString& text)
{
    return QDate::fromString(text.left(10), Qt::ISODate);
}

TEST(StoredDate, ReadsWhatTheIsoReaderReads)
{
    const struct {
        const char* tag;
        QString text;
        QDate expected;
    } cases[] = {
        {"a stored date", "2003-07-15", QDate(2003, 7, 15)},
        {"a time stamp's date", "2003-07-15T10:20:30", QDate(2003, 7, 15)},
        {"a leap day", "2004-02-29", QDate(2004, 2, 29)},
        {"no such day", "2003-02-29", QDate()},
        {"month 13", "2003-13-01", QDate()},
        {"day 0", "2003-07-00", QDate()},
        {"year 0", "0000-07-15", QDate()},
        {"parts too short", "2003-7-15", QDate()},
        {"a letter", "2003-O7-15", QDate()},
        {"empty", "", QDate()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StoredDate(QStringView(c.text)), c.expected) << c.tag;
        EXPECT_EQ(StoredDate(QVariant(c.text)), c.expected) << c.tag;
        EXPECT_EQ(StoredDate(QVariant(c.text)), generalReader(c.text)) << c.tag;
    }
    for (const QString& text :
         {QStringLiteral("2003/07/15"), QStringLiteral("2003.07.15"), QStringLiteral("+003-07-15"),
          QStringLiteral(" 2003-07-15"), QStringLiteral("2003-07-1x"), QStringLiteral("20030715")})
        EXPECT_EQ(StoredDate(QVariant(text)), generalReader(text)) << text.toStdString();
    // Every day of a few years, written as the store writes them.
    for (QDate day(1899, 12, 1); day <= QDate(1901, 3, 1); day = day.addDays(1))
        EXPECT_EQ(StoredDate(QVariant(day.toString(Qt::ISODate))), day);
    for (QDate day(1999, 12, 1); day <= QDate(2001, 3, 1); day = day.addDays(1))
        EXPECT_EQ(StoredDate(QVariant(day.toString(Qt::ISODate))), day);
}

} // namespace
