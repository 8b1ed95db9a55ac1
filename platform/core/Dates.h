#pragma once
// Date helpers: the date text of the SQL statements, the current year, differences in days.

#include <QDate>
#include <QDateTime>
#include <QString>

// Month/day/four-digit year without leading zeros ("7/4/2003"), the form of the SQL
// date texts.
QString DateToText(const QDate& date);
int GetCurrentYear();
// Second minus first in days, fractions of days kept.
double DateDifference(const QDateTime& first, const QDateTime& second);
double DateDifference(const QDate& first, const QDate& second);
