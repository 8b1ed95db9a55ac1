#include "calculations/pCarcass.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "platform/core/Rounding.h"

#include "platform/dates/RxDates.h"
#include "platform/tablestore/TableStore.h"

#include <QHash>

#include <cmath>

using Platform::TableStore::DataSet;
using Platform::TableStore::Field;

namespace {

std::optional<double> number(const DataSet& ds, const QString& name)
{
    const Field& f = ds.fieldByName(name);
    if (f.isNull() || f.asString().trimmed().isEmpty())
        return std::nullopt;
    return f.asFloat();
}

// The carcass row to work on; nullptr when there is none (an empty table is not edited,
// which would insert a blank row).
DataSet* carcassRow()
{
    if (!DM_Livestock || !DM_Livestock->tblCarcassRecords)
        return nullptr;
    DataSet* ds = DM_Livestock->tblCarcassRecords;
    if (!ds->isActive() || (ds->isEmpty() && !ds->isEditing()))
        return nullptr;
    return ds;
}

void editRow(DataSet& ds)
{
    if (!ds.isEditing())
        ds.edit();
}

// Stores a figure only when it differs, so that a row in browse state is not put in edit
// for nothing.
void store(DataSet& ds, const QString& field, double value)
{
    const Field& f = ds.fieldByName(field);
    if (!f.isNull() && std::abs(f.asFloat() - value) < 1e-9)
        return;
    editRow(ds);
    ds.fieldByName(field).setValue(value);
}

bool present(const DataSet& ds, const QString& field)
{
    const Field& f = ds.fieldByName(field);
    return !f.isNull() && !f.asString().trimmed().isEmpty();
}

} // namespace

double PercentYield(const std::optional<double>& liveWeight, const std::optional<double>& carcassWeight)
{
    if (!liveWeight || !carcassWeight || RoundToDecimals(*liveWeight, 2) < 1)
        return 0;
    return RoundToDecimals(*carcassWeight / *liveWeight * 100, 2);
}

double REARatio(const std::optional<double>& testedWeight, const std::optional<double>& ribEyeArea)
{
    if (!testedWeight || !ribEyeArea || RoundToDecimals(*testedWeight, 2) < 1)
        return 0;
    return RoundToDecimals(*ribEyeArea / (*testedWeight / 100), 2);
}

double AgeInMonths(const QDate& dateOfBirth, const QDate& dateTested)
{
    return Platform::MonthsBetween(dateOfBirth, dateTested);
}

void CalculatePercentYield()
{
    DataSet* ds = carcassRow();
    if (!ds)
        return;
    store(*ds, QStringLiteral("Percent Yield"),
          PercentYield(number(*ds, QStringLiteral("Live Weight")), number(*ds, QStringLiteral("Carcass Weight"))));
}

void CalculateREARatio()
{
    DataSet* ds = carcassRow();
    if (!ds)
        return;
    store(*ds, QStringLiteral("REA Ratio"),
          REARatio(number(*ds, QStringLiteral("Tested Weight")), number(*ds, QStringLiteral("Actual Rib Eye Area"))));
}

void SetCarcassDefaults()
{
    DataSet* ds = carcassRow();
    if (!ds || !present(*ds, QStringLiteral("Carcass ID")) || !present(*ds, QStringLiteral("Animal ID")))
        return;
    if (!present(*ds, QStringLiteral("Weight Units"))) {
        editRow(*ds);
        ds->fieldByName(QStringLiteral("Weight Units"))
            .setValue(DM_Livestock->tblLivestockData->fieldByName(QStringLiteral("Birth Weight Units")).asString());
    }
    if (!present(*ds, QStringLiteral("Rib Eye Area Units"))) {
        editRow(*ds);
        ds->fieldByName(QStringLiteral("Rib Eye Area Units")).setValue(QStringLiteral("in"));
    }
    CalculateAgeInMonths();
}

void CalculateAgeInMonths()
{
    DataSet* ds = carcassRow();
    if (!ds || !present(*ds, QStringLiteral("Carcass ID")) || !present(*ds, QStringLiteral("Animal ID")))
        return;
    const QDate birth = DM_Livestock->tblLivestockData->fieldByName(QStringLiteral("Date of Birth")).asDate();
    const QDate tested = ds->fieldByName(QStringLiteral("Date Tested")).asDate();
    if (!birth.isValid() || !tested.isValid())
        return;
    // The last age worked out for each row, so that an age follows a test date changed twice
    // before the row is saved.
    static QHash<QString, double> workedOut;
    const QString row = ds->fieldByName(QStringLiteral("Carcass ID")).asString();
    const Field& age = ds->fieldByName(QStringLiteral("Age in Months"));
    if (present(*ds, QStringLiteral("Age in Months"))) {
        // An age that the dates did not give was typed by the user: it stays. One the dates gave
        // follows them when they change.
        const double shown = age.asFloat();
        const QDate storedTest = ds->fieldByName(QStringLiteral("Date Tested")).oldValue().toDate();
        const bool fromDates = (storedTest.isValid() && std::abs(shown - AgeInMonths(birth, storedTest)) < 1e-9)
                               || (workedOut.contains(row) && std::abs(shown - workedOut.value(row)) < 1e-9);
        if (!fromDates)
            return;
    }
    const double months = AgeInMonths(birth, tested);
    workedOut.insert(row, months);
    store(*ds, QStringLiteral("Age in Months"), months);
}

void BindCarcassCalculations()
{
    CalculationHooks& hooks = Calculations();
    hooks.SetCarcassDefaults = [] { SetCarcassDefaults(); };
    hooks.CalculatePercentYield = [] { CalculatePercentYield(); };
    hooks.CalculateREARatio = [] { CalculateREARatio(); };
}
