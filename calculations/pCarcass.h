#pragma once

// Carcass figures of the current row of the data module's carcass table
// (DM_Livestock->tblCarcassRecords): percent yield, rib-eye area ratio, the unit defaults
// of a new row and the animal's age in months on the test date. None posts the row.
// A carcass table with no row is left alone: a figure is never the reason for a new row.

#include <QDate>

#include <optional>

// Carcass weight against live weight in percent, 2 decimals; 0 when either is missing or
// the live weight (to 2 decimals) is below 1.
double PercentYield(const std::optional<double>& liveWeight, const std::optional<double>& carcassWeight);
// Rib-eye area per hundred units of tested weight, 2 decimals; 0 on the same conditions.
double REARatio(const std::optional<double>& testedWeight, const std::optional<double>& ribEyeArea);
// Months from birth to the test in quarter steps (the dates in either order).
double AgeInMonths(const QDate& dateOfBirth, const QDate& dateTested);

void CalculatePercentYield();
void CalculateREARatio();
// Units of a new row ("Weight Units" from the animal's birth weight unit, "Rib Eye Area
// Units" "in"), only where empty, then the age in months.
void SetCarcassDefaults();
// Sets "Age in Months" from the animal's birth date and the row's test date (both needed):
// an empty age, or one the dates gave, follows them; an age the user typed stays.
void CalculateAgeInMonths();

// Puts the carcass rules into the data module's calculation slots.
void BindCarcassCalculations();
