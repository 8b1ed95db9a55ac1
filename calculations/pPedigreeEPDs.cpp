/*
 * Computes an animal's pedigree EPDs from its ancestors' stored EPDs and writes them into the data
 * module's current EPD row. CalculatePedigreeEPDs wraps runPedigreeEPDs in a wait cursor and a
 * single failure report. That run posts both tables and checks that sire and dam are set. It then
 * loads each ancestor's four traits through one reused TEPDs, combines each trait with
 * CombinePedigreeEPD, derives the maternal weaning EPD and posts. Missing values travel as
 * MissingEPD from the field readers through TEPDs to the combination.
 */
#include "calculations/pPedigreeEPDs.h"

#include "calculations/pHerdSql.h"

#include "database/dLivestock.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Rounding.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/TableStore.h"

using Platform::TableStore::Abort;
using Platform::TableStore::DataSet;
using Platform::TableStore::Field;

namespace {

const QString kSource = QStringLiteral("pPedigreeEPDs");

// The order here is the order of Traits::v (birth, weaning, milk, yearling), so kEPDFields[i]
// names the column trait i is written to.
const char* const kEPDFields[] = {"Birth_Weight_EPD", "Weaning_Weight_EPD", "Milk_EPD", "Yearling_Weight_EPD"};

bool blank(const Field& f)
{
    return f.isNull() || f.asString().trimmed().isEmpty();
}

// "-1" (or nothing) stands for no parent.
bool noAnimal(const QString& id)
{
    const QString t = id.trimmed();
    // Compared as strings: "-1" sorts before "0" because '-' precedes every digit, so it and any
    // id whose first character sorts below '0' count as no animal.
    return t.isEmpty() || t < QLatin1String("0");
}

long double epd(const Field& f)
{
    // A blank field reads as MissingEPD rather than 0, so an empty EPD is told apart from a real
    // zero.
    return blank(f) ? MissingEPD : static_cast<long double>(f.asFloat());
}

QString acc(const Field& f)
{
    // Only a null field gives an empty string; a whitespace-only accuracy is kept as it stands.
    return f.isNull() ? QString() : f.asString();
}

// Birth weight, weaning weight, milk and yearling weight of one ancestor.
struct Traits {
    long double v[4] = {MissingEPD, MissingEPD, MissingEPD, MissingEPD};
};

Traits traitsOf(const TEPDs& e)
{
    Traits t;
    t.v[0] = e.BWEPD;
    t.v[1] = e.WWEPD;
    t.v[2] = e.MilkEPD;
    t.v[3] = e.YWEPD;
    return t;
}

bool loadAncestor(TEPDs& e, const QString& id, Traits& out, const QString& failMessage)
{
    // An absent ancestor is not an error: all four traits stay missing and the caller goes on,
    // leaving CombinePedigreeEPD to fall back.
    if (noAnimal(id)) {
        out = Traits();
        return true;
    }
    // One TEPDs serves all four look-ups; traitsOf copies its values out before the next load
    // overwrites them.
    e.AnimalID = id;
    if (!e.LoadEPDs()) {
        ShowError(failMessage, kSource);
        return false;
    }
    out = traitsOf(e);
    return true;
}

void runPedigreeEPDs(TEPDs& e)
{
    TDM_Livestock& m = *DM_Livestock;
    DataSet& animals = *m.tblLivestockData;
    DataSet& epds = *m.tblEPDs;

    bool hasValues = false;
    // The question is asked only when the current EPD row already holds a value in one of the four
    // pedigree fields; an empty or inactive table goes straight on.
    if (epds.isActive() && !epds.isEmpty())
        for (const char* f : kEPDFields)
            hasValues = hasValues || !blank(epds.fieldByName(QString::fromLatin1(f)));
    if (hasValues
        && !Platform::messages().askYesNo(QStringLiteral("The existing EPDs will be overwritten.\r\nAre you sure?")))
        return;

    // Pending edits to both tables are posted before anything is read; a failed post throws into
    // the report made by CalculatePedigreeEPDs.
    PostDataSet(&animals).throwIfFailed();
    PostDataSet(&epds).throwIfFailed();
    CheckAnimalRecords(epds);

    const QString sireID = animals.fieldByName(QStringLiteral("Sire ID")).asString();
    const QString damID = animals.fieldByName(QStringLiteral("Dam ID")).asString();
    // A "-1" parent is no parent: without this the run would quietly write nothing.
    if (noAnimal(sireID)) {
        Platform::messages().showInformation(
            QStringLiteral("To calculate the Pedigree EPDs, you must enter the Sire as a separate record then select "
                           "the Sire for this animal."));
        return;
    }
    if (noAnimal(damID)) {
        Platform::messages().showInformation(QStringLiteral(
            "To calculate the Pedigree EPDs, you must enter the Dam as a separate record then select the "
            "Dam for this animal."));
        return;
    }

    Traits sire, dam, grandsire, greatGrandsire;
    if (!loadAncestor(e, sireID, sire, QStringLiteral("Error: cannot get the EPD values for the Sire.")))
        return;
    if (!loadAncestor(e, damID, dam, QStringLiteral("Error: cannot get the EPD values for the Dam.")))
        return;
    QString ancestor;
    // The ids GetAncestorID fills in from the dam are loaded as the maternal grandsire and great
    // grandsire; an empty or "-1" id reads as absent through loadAncestor.
    GetAncestorID(damID, 1, false, ancestor);
    if (!loadAncestor(e, ancestor, grandsire,
                      QStringLiteral("Error: cannot get the EPD values for the Maternal Grandsire.")))
        return;
    GetAncestorID(damID, 2, false, ancestor);
    if (!loadAncestor(e, ancestor, greatGrandsire,
                      QStringLiteral("Error: cannot get the EPD values for the Maternal Great Grandsire.")))
        return;

    // A new row is appended when the table has none or the current row has no Animal ID; otherwise
    // the existing row is edited in place.
    if (epds.isEmpty() || blank(epds.fieldByName(QStringLiteral("Animal ID"))))
        epds.append();
    if (!epds.isEditing())
        epds.edit();
    for (int i = 0; i < 4; ++i) {
        const long double result = CombinePedigreeEPD(sire.v[i], dam.v[i], grandsire.v[i], greatGrandsire.v[i]);
        // Only computed results are written, so a trait that stays missing keeps whatever the row
        // held. Example: sire weaning 40 and dam 30 give 35.00.
        if (result != MissingEPD)
            epds.fieldByName(QString::fromLatin1(kEPDFields[i]))
                .setValue(RoundToDecimals(static_cast<double>(result), 2));
    }
    // Runs on the row still in edit, so the maternal weaning EPD follows the weaning and milk
    // values just written, all saved by the one post below.
    CalculateMaternalWeaningEPD(epds);
    PostDataSet(&epds).throwIfFailed();
}

} // namespace

TEPDs::TEPDs() = default;
TEPDs::~TEPDs() = default;

Platform::TableStore::Query& TEPDs::query()
{
    // Created on first use and reused; each call closes it and clears its parameters so an earlier
    // load leaves nothing behind.
    if (!Query)
        Query = std::make_unique<Platform::TableStore::Query>();
    Query->close();
    // Follows the database the livestock table is open on when the data module has one, else the
    // herd database name.
    Query->setDatabaseName(DM_Livestock && DM_Livestock->tblLivestockData
                               ? DM_Livestock->tblLivestockData->databaseName()
                               : HerdDatabaseName);
    Query->clearParams();
    return *Query;
}

bool TEPDs::LoadEPDs()
{
    try {
        auto& q = query();
        // The inner join yields no row when the animal is missing from either table; then every
        // EPD is MissingEPD and every accuracy empty.
        q.setSql(QStringLiteral(
            "SELECT Epds.\"Birth_Weight_EPD\", Epds.\"Weaning_Weight_EPD\", Epds.\"Maternal_Weaning_Wt_EPD\",\n"
            "      Epds.\"Yearling_Weight_EPD\", Epds.\"Milk_EPD\", Epds.\"Birth_Weight_ACC\", Epds.\"Weaning_Weight_ACC\",\n"
            "      Epds.\"Maternal_Weaning_Wt_ACC\", Epds.\"Yearling_Weight_ACC\", Epds.\"Milk_ACC\"\n"
            "FROM \"LivestockData\" Livestockdata\n"
            "\tINNER JOIN \"EPDs\" Epds\n"
            "\tON  (Livestockdata.\"Animal ID\" = Epds.\"Animal ID\")\n"
            "WHERE  Livestockdata.\"Animal ID\" = ?"));
        q.setParam(1, AnimalID);
        q.open();
        const bool none = q.isEmpty();
        auto f = [&](const char* name) -> const Field& { return q.fieldByName(QString::fromLatin1(name)); };
        BWEPD = none ? MissingEPD : epd(f("Birth_Weight_EPD"));
        WWEPD = none ? MissingEPD : epd(f("Weaning_Weight_EPD"));
        MWWEPD = none ? MissingEPD : epd(f("Maternal_Weaning_Wt_EPD"));
        YWEPD = none ? MissingEPD : epd(f("Yearling_Weight_EPD"));
        MilkEPD = none ? MissingEPD : epd(f("Milk_EPD"));
        BWACC = none ? QString() : acc(f("Birth_Weight_ACC"));
        WWACC = none ? QString() : acc(f("Weaning_Weight_ACC"));
        MWWACC = none ? QString() : acc(f("Maternal_Weaning_Wt_ACC"));
        YWACC = none ? QString() : acc(f("Yearling_Weight_ACC"));
        MilkACC = none ? QString() : acc(f("Milk_ACC"));
        return true;
    } catch (...) {
        Platform::reportFailure("TEPDs::LoadEPDs",
                                QStringLiteral("Error: cannot get the EPD values for the given animal."));
        return false;
    }
}

long double CombinePedigreeEPD(long double Sire, long double Dam, long double MaternalGrandsire,
                               long double MaternalGreatGrandsire)
{
    // Without the sire nothing is computed. With the dam the result is the parents' mean: sire 10
    // and dam 4 give 7.
    if (Sire == MissingEPD)
        return MissingEPD;
    if (Dam != MissingEPD)
        return Sire / 2 + Dam / 2;
    // Without the dam the maternal line stands in: sire 10, grandsire 8 and great grandsire 16
    // give 5 + 2 + 2 = 9, or 7 without the great grandsire. The great grandsire alone is not
    // enough.
    if (MaternalGrandsire != MissingEPD) {
        long double result = Sire / 2 + MaternalGrandsire / 4;
        if (MaternalGreatGrandsire != MissingEPD)
            result += MaternalGreatGrandsire / 8;
        return result;
    }
    return MissingEPD;
}

void CalculatePedigreeEPDs()
{
    // Without the data module there are no tables to read, so nothing happens and nothing is
    // reported.
    if (!DM_Livestock)
        return;
    TEPDs e;
    Platform::WaitCursor hourglass;
    try {
        runPedigreeEPDs(e);
    } catch (...) {
        Platform::reportFailure(
            "CalculatePedigreeEPDs",
            QStringLiteral("Error: cannot calculate the Pedigree EPD values for the given animal."));
    }
}

void CalculateMaternalWeaningEPD(DataSet& DataSet)
{
    try {
        // A row with no Animal ID is left untouched and not put into edit.
        if (blank(DataSet.fieldByName(QStringLiteral("Animal ID"))))
            return;
        if (!DataSet.isEditing())
            DataSet.edit();
        const Field& weaning = DataSet.fieldByName(QStringLiteral("Weaning_Weight_EPD"));
        const Field& milk = DataSet.fieldByName(QStringLiteral("Milk_EPD"));
        Field& maternal = DataSet.fieldByName(QStringLiteral("Maternal_Weaning_Wt_EPD"));
        // Example: weaning 40 and milk 12 give 40 / 2 + 12 = 32.00. An empty input clears the
        // result instead of leaving an old value.
        if (blank(weaning) || blank(milk))
            maternal.clear();
        else
            maternal.setValue(RoundToDecimals(weaning.asFloat() / 2 + milk.asFloat(), 2));
    } catch (...) {
        // Reported here and not rethrown, so the pedigree run's post after this call still goes
        // ahead.
        Platform::reportFailure(
            "CalculateMaternalWeaningEPD",
            QStringLiteral("Error: cannot update the Maternal Weaning Weight for the given animal."));
    }
}
