/*
 * Computes each breed's lowest and highest value of five EPDs, writes that range into every EPD
 * row of the breed, and turns the current EPD row into five ranking bars. CalculateEPDRanking
 * posts the livestock and EPD tables. Then, for each distinct breed, it runs LoadBreedEPDRange and
 * UpdateBreedEPDRange in that order on one TEPDs object, since the update writes the ten fields
 * the load has just set. After each update the EPD table is refreshed, and ShowEPDRanking hands
 * the bars to the callback set through SetEPDRankingDisplay, if there is one.
 */
#include "calculations/pEPDRanking.h"

#include "calculations/pHerdSql.h"
#include "calculations/pPedigreeEPDs.h"

#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "platform/core/Rounding.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/TableStore.h"

#include <cmath>

using Platform::TableStore::DataSet;
using Platform::TableStore::Field;

namespace {

const QString kSupport = QStringLiteral("\r\nPlease contact Tolvane Development for support.");

// A function-local static holding the drawing callback. It stays empty until SetEPDRankingDisplay
// is called, and ShowEPDRanking checks it before calling.
std::function<void(const TEPDRankingBars&)>& display()
{
    static std::function<void(const TEPDRankingBars&)> d;
    return d;
}

// The EPD column and the columns of its breed minimum and maximum in the EPD rows.
struct Trait {
    const char* epd;
    const char* min;
    const char* max;
};
// In the order of the bars.
const Trait kTraits[] = {
    {"Birth_Weight_EPD", "Min_BW_EPD", "Max_BW_EPD"},
    {"Weaning_Weight_EPD", "Min_WW_EPD", "Max_WW_EPD"},
    {"Maternal_Weaning_Wt_EPD", "Min_MWW_EPD", "Max_MWW_EPD"},
    {"Yearling_Weight_EPD", "Min_YW_EPD", "Max_YW_EPD"},
    {"Milk_EPD", "Min_Milk_EPD", "Max_Milk_EPD"},
};

// Under the default rounding mode, nearbyint takes halves to even: 1.015 gives 101.5 and so 102,
// while 1.025 gives 102.5 and so 102 as well.
int hundredths(double value)
{
    // On the decimal value (1.005 x 100 is 100.49999...), then halves to even.
    return static_cast<int>(std::nearbyint(std::round(value * 100 * 1e6) / 1e6));
}

// A missing field (null pointer), a null value and whitespace-only text all count as blank.
bool blank(const Field* f)
{
    return !f || f->isNull() || f->asString().trimmed().isEmpty();
}

// Blank reads as 0, as do the Min and Max of a breed with no EPD values.
long double column(const DataSet& q, const char* name)
{
    const Field& f = q.fieldByName(QString::fromLatin1(name));
    return blank(&f) ? 0.0L : static_cast<long double>(f.asFloat());
}

} // namespace

TEPDRankingBars EPDRankingBars(const DataSet& EPDs)
{
    // Value-initialised, so each bar starts at the struct's defaults 0, 100, 0, which a skipped
    // trait keeps.
    TEPDRankingBars bars{};
    if (!EPDs.isActive() || EPDs.isEmpty())
        return bars;
    for (int i = 0; i < 5; ++i) {
        // findField is used so that a column absent from the dataset skips the trait instead of
        // failing.
        const Field* value = EPDs.findField(QString::fromLatin1(kTraits[i].epd));
        const Field* min = EPDs.findField(QString::fromLatin1(kTraits[i].min));
        const Field* max = EPDs.findField(QString::fromLatin1(kTraits[i].max));
        if (blank(value) || blank(min) || blank(max))
            continue;
        bars[i] = {hundredths(min->asFloat()), hundredths(max->asFloat()), hundredths(value->asFloat())};
    }
    return bars;
}

void SetEPDRankingDisplay(std::function<void(const TEPDRankingBars&)> d)
{
    display() = std::move(d);
}

void ShowEPDRanking()
{
    // While page refresh is suspended, neither the bars nor the display change.
    if (SuspendPageRefresh)
        return;
    try {
        TEPDRankingBars bars{};
        // Without the data module or its EPD table, the default bars are still handed to the
        // display.
        if (DM_Livestock && DM_Livestock->tblEPDs)
            bars = EPDRankingBars(*DM_Livestock->tblEPDs);
        if (display())
            display()(bars);
    } catch (...) {
        Platform::reportFailure("ShowEPDRanking", QStringLiteral("Error: cannot update the EPD Ranking bars."));
    }
}

bool TEPDs::LoadBreedEPDRange()
{
    try {
        auto& q = query();
        q.setSql(QStringLiteral("SELECT Max(Epds.\"Birth_Weight_EPD\") As MaxBWEPD,\n"
                                "\t Max(Epds.\"Weaning_Weight_EPD\") AS MaxWWEPD,\n"
                                "\t Max(Epds.\"Maternal_Weaning_Wt_EPD\") AS MaxMWWEPD,\n"
                                "\t Max(Epds.\"Yearling_Weight_EPD\") AS MaxYWEPD,\n"
                                "\t Max(Epds.\"Milk_EPD\") AS MaxMilkEPD,\n"
                                "\t Min(Epds.\"Birth_Weight_EPD\") As MinBWEPD,\n"
                                "\t Min(Epds.\"Weaning_Weight_EPD\") AS MinWWEPD,\n"
                                "\t Min(Epds.\"Maternal_Weaning_Wt_EPD\") AS MinMWWEPD,\n"
                                "\t Min(Epds.\"Yearling_Weight_EPD\") AS MinYWEPD,\n"
                                "\t Min(Epds.\"Milk_EPD\") AS MinMilkEPD\n"
                                "FROM \"EPDs\" Epds\n"
                                "\tINNER JOIN \"LivestockData\" Livestockdata\n"
                                "\tON  (Epds.\"Animal ID\" = Livestockdata.\"Animal ID\")\n"
                                "WHERE Livestockdata.Breed = ?"));
        // Breed is the only parameter; the ten aggregates come back as one row.
        q.setParam(1, Breed);
        q.open();
        // Each result is stored as a long double, and an empty breed range reads 0.
        MaxBWEPD = column(q, "MaxBWEPD");
        MaxWWEPD = column(q, "MaxWWEPD");
        MaxMWWEPD = column(q, "MaxMWWEPD");
        MaxYWEPD = column(q, "MaxYWEPD");
        MaxMilkEPD = column(q, "MaxMilkEPD");
        MinBWEPD = column(q, "MinBWEPD");
        MinWWEPD = column(q, "MinWWEPD");
        MinMWWEPD = column(q, "MinMWWEPD");
        MinYWEPD = column(q, "MinYWEPD");
        MinMilkEPD = column(q, "MinMilkEPD");
        return true;
    } catch (...) {
        Platform::reportFailure("TEPDs::LoadBreedEPDRange",
                                QStringLiteral("Error: cannot get the min and max EPDs for the current breed: ") + Breed
                                    + QStringLiteral("\"") + kSupport);
        return false;
    }
}

bool TEPDs::UpdateBreedEPDRange()
{
    try {
        // query() is called before Query is dereferenced for its database.
        query();
        Platform::TableStore::Database& db = *Query->database();
        QVariantList values;
        // Values are collected in the order of the SET placeholders, minimum before maximum for
        // each trait, each rounded to 2 decimals. Breed is appended last for the WHERE
        // placeholder.
        for (long double v :
             {MinBWEPD, MaxBWEPD, MinWWEPD, MaxWWEPD, MinMWWEPD, MaxMWWEPD, MinYWEPD, MaxYWEPD, MinMilkEPD, MaxMilkEPD})
            values << RoundToDecimals(static_cast<double>(v), 2);
        values << Breed;
        db.execute(QStringLiteral("Update \"EPDs\"\n"
                                  "Set    Min_BW_EPD   = ?,\n"
                                  "       Max_BW_EPD   = ?,\n"
                                  "       Min_WW_EPD   = ?,\n"
                                  "       Max_WW_EPD   = ?,\n"
                                  "       Min_MWW_EPD  = ?,\n"
                                  "       Max_MWW_EPD  = ?,\n"
                                  "       Min_YW_EPD   = ?,\n"
                                  "       Max_YW_EPD   = ?,\n"
                                  "       Min_Milk_EPD = ?,\n"
                                  "       Max_Milk_EPD = ?\n"
                                  "WHERE \"Animal ID\" In (Select Livestockdata.\"Animal ID\"\n"
                                  "                          FROM \"LivestockData\" Livestockdata\n"
                                  "                          WHERE Livestockdata.Breed = ?)"),
                   values);
        // The open EPD table is refreshed so its current row holds the new range before the bars
        // are redrawn.
        if (DM_Livestock && DM_Livestock->tblEPDs && DM_Livestock->tblEPDs->isActive())
            DM_Livestock->tblEPDs->refresh();
        ShowEPDRanking();
        return true;
    } catch (...) {
        Platform::reportFailure("TEPDs::UpdateBreedEPDRange",
                                QStringLiteral("Error: cannot update the min and max EPDs for the current breed: ")
                                    + Breed + QStringLiteral("\"") + kSupport);
        return false;
    }
}

void CalculateEPDRanking()
{
    if (!DM_Livestock || !HasAnimalRecords(true))
        return;
    Platform::WaitCursor hourglass;
    TEPDs e;
    // A breed whose range cannot be read or written tells it itself and ends the run.
    Platform::guarded("CalculateEPDRanking", QStringLiteral("Error: cannot calculate the EPD Ranking."), [&] {
        // Both tables are posted first so the SQL below reads edits made on screen; a failed post
        // ends the run through the guard.
        PostDataSet(DM_Livestock->tblLivestockData).throwIfFailed();
        PostDataSet(DM_Livestock->tblEPDs).throwIfFailed();
        Platform::TableStore::Query breeds(
            DM_Livestock->tblLivestockData->databaseName(),
            QStringLiteral("SELECT DISTINCT Breed\nFROM \"LivestockData\" Livestockdata"));
        breeds.open();
        for (breeds.first(); !breeds.eof(); breeds.next()) {
            const Field& breed = breeds.fieldByName(QStringLiteral("Breed"));
            // Animals with a null breed get no range.
            if (breed.isNull())
                continue;
            e.Breed = breed.asString();
            // e is reused across breeds: LoadBreedEPDRange overwrites all ten values before
            // UpdateBreedEPDRange writes them.
            if (!e.LoadBreedEPDRange() || !e.UpdateBreedEPDRange())
                return;
        }
    });
}

void BindEPDCalculations()
{
    CalculationHooks& hooks = Calculations();
    // Each hook only forwards to the function of the same name.
    hooks.CalculateMaternalWeaningEPD = [](Platform::TableStore::DataSet& epds) { CalculateMaternalWeaningEPD(epds); };
    hooks.ShowEPDRanking = [] { ShowEPDRanking(); };
}
