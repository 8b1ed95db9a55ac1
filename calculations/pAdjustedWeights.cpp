/*
 * Computes 205-day adjusted weaning weights and 365-day adjusted yearling weights for one animal
 * and stores each as a calculated row of "RateOfGain". The animal's dataset fields are read into a
 * TCalcWeightsAnimal. LoadCalcWeights checks them and fills a recCalcWeights, the Compute
 * functions derive the weight, and TCalcWeightsRun::Store updates the matching calculated row or
 * inserts one under a new key. A TCalcWeightsRun holds what one run reuses: prepared statements,
 * the two weight descriptions, the dam factor table read once, and the dam asked for last.
 * CalculateAnimalAdjustedWeights fixes the order: load, weaning step, optional yearling step, then
 * the figure update; the yearling formula starts from the weaning step's AdjustedWeight.
 */
#include "calculations/pAdjustedWeights.h"

#include "calculations/pHerdSql.h"

#include "calculations/pAverageDailyGain.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pMostRecentWeights.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Rounding.h"
#include "platform/core/TextHelpers.h"

#include "platform/core/Exception.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dates/RxDates.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Field.h"
#include "platform/tablestore/Statement.h"

#include <algorithm>
#include <cmath>
#include <exception>

using namespace Platform::TableStore;

// Every field goes back to its default except UseDamFactors, so one record can be reused under the
// same factor setting.
void ClearCalcWeights(recCalcWeights& rec)
{
    const bool useDamFactors = rec.UseDamFactors;
    rec = recCalcWeights();
    rec.UseDamFactors = useDamFactors;
}

// Gets the age by counting the whole years that DateDiff reports as 365 days each, then adding the
// days left after that many birthdays. The order of the two dates does not matter, and leap days
// are not counted within the years. Example: a dam 3 years and 10 days older than her calf gives 3
// * 365 + 10 = 1105. An invalid date gives 0, which DamAdjustmentFactor reads as no factor.
int DamAgeInDays(const QDate& DamDateOfBirth, const QDate& DateOfBirth)
{
    if (!DamDateOfBirth.isValid() || !DateOfBirth.isValid())
        return 0;
    const QDate earlier = std::min(DamDateOfBirth, DateOfBirth);
    const QDate later = std::max(DamDateOfBirth, DateOfBirth);
    const int years = Platform::DateDiff(earlier, later).years;
    // A birthday on 29 February falls on 28 February in other years (QDate::addYears).
    return years * 365 + int(earlier.addYears(years).daysTo(later));
}

// Rows without an age are dropped and the rest are taken in ascending age of dam (in years). The
// first row whose age in days reaches DamAge gives the factor, rounded to 2 decimals. It reads the
// female column for sex "F" (any case) and the male column for every other code. A row with no
// value for that sex is passed over, and the search goes on. Example: rows of 2, 3 and 5 years are
// 730, 1095 and 1825 days, so DamAge 1105 takes the 5-year row. nullopt when DamAge is 0 or less
// or no row is old enough.
std::optional<double> DamAdjustmentFactor(const QList<TDamFactorRow>& rows, const QString& Sex, int DamAge)
{
    if (DamAge <= 0)
        return std::nullopt;
    QList<TDamFactorRow> ordered;
    for (const TDamFactorRow& row : rows)
        if (row.ageOfDam)
            ordered.append(row);
    // Being stable, the sort keeps the table's order among rows of equal age, so the first listed
    // of them is tried first.
    std::stable_sort(ordered.begin(), ordered.end(),
                     [](const TDamFactorRow& a, const TDamFactorRow& b) { return *a.ageOfDam < *b.ageOfDam; });
    const bool female = TextsEqual(Sex, QStringLiteral("F"));
    for (const TDamFactorRow& row : ordered) {
        const std::optional<double>& value = female ? row.femaleCalf : row.maleCalf;
        if (!value)
            continue;
        const double rowDays = std::nearbyint(*row.ageOfDam * 365.0); // halves to even
        if (rowDays >= DamAge)
            return RoundToDecimals(*value, 2);
    }
    return std::nullopt;
}

// An empty name means the herd database. A failing read throws to the caller, and every caller in
// this file catches it.
QList<TDamFactorRow> ReadDamAdjustmentFactors(const QString& databaseName)
{
    Database& db = DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
    Statement st(db, QStringLiteral("SELECT \"Age_of_Dam\", \"Adjustment_Male_Calf\", \"Adjustment_Female_Calf\" FROM ")
                         + TableSql(QStringLiteral("WeightAdjustmentFactorsList.db"))
                         + QStringLiteral(" ORDER BY \"Age_of_Dam\""));
    QList<TDamFactorRow> rows;
    while (st.step())
        rows.append({StoredNumber(st.value(0)), StoredNumber(st.value(1)), StoredNumber(st.value(2))});
    return rows;
}

// Reads the factor table again on every call. -1 stands for no factor, both when no row matches
// and after any exception.
double GetDamAdjustmentFactor(const QString& Sex, const QDate& DamDateOfBirth, const QDate& DateOfBirth,
                              const QString& databaseName)
{
    try {
        const std::optional<double> factor =
            DamAdjustmentFactor(ReadDamAdjustmentFactors(databaseName), Sex, DamAgeInDays(DamDateOfBirth, DateOfBirth));
        return factor ? *factor : -1.0;
    } catch (...) {
        Platform::loggedQuietly("GetDamAdjustmentFactor", "the factor is taken as missing");
        return -1.0;
    }
}

// The daily gain is (weaning weight - birth weight) / (DaysBetween - 1). The adjusted weight is
// gain * 205 + birth weight, plus the dam factor when UseDamFactors, rounded to 1 decimal.
// Example: birth 35, weaning 235 and DaysBetween 201 give 200 / 200 = 1.0 a day, and 205 + 35 =
// 240.0; a factor of 20 makes it 260.0.
quint8 ComputeAdjustedWeaningWeight(recCalcWeights& rec, const std::optional<double>& Factor)
{
    rec.Message.clear();
    // The 185-day minimum keeps the divisor computed below far above zero.
    if (!rec.DateOfBirth.isValid() || !rec.WeaningDate.isValid() || rec.WeaningDate < rec.DateOfBirth.addDays(185)) {
        rec.Message = QStringLiteral("The Weaning Date must be 185 to 205 days greater than the Birth Date.");
        return cwDataMissing;
    }
    if (rec.BirthWeight > rec.WeaningWeight) {
        rec.Message = QStringLiteral("The Weaning Weight must be greater than the Birth Weight.");
        return cwDataMissing;
    }
    const int days = Platform::DaysBetween(rec.DateOfBirth, rec.WeaningDate) - 1;
    const double gain = (rec.WeaningWeight - rec.BirthWeight) / days;
    // A gain this small stops the step, since it would give an adjusted weight barely above the
    // birth weight.
    if (gain < 0.009) {
        AddLine(rec.Message, QStringLiteral("The Average Daily Gain cannot be calculated correctly."));
        return cwDataMissing;
    }
    double adjusted = gain * 205 + rec.BirthWeight;
    if (rec.UseDamFactors) {
        // Only a missing factor is refused: 0 is the factor of mature dams.
        if (!Factor) {
            AddLine(rec.Message, QStringLiteral("Cannot get the adjustment factor for the current animal."));
            return cwDataMissing;
        }
        adjusted += *Factor;
    }
    rec.AdjustedWeight = RoundToDecimals(adjusted, 1);
    return cwDone;
}

// The gain per day from weaning to day 365 is scaled to 160 days and added to rec.AdjustedWeight,
// so the weaning step must have filled that field first. Example: weaning 235, yearling 435 and
// 160 days give 200 / 160 * 160 + 240 = 440.0. The result goes to Weight, rounded to 1 decimal;
// rec.AdjustedWeight itself is left as it is.
quint8 ComputeAdjustedYearlingWeight(recCalcWeights& rec, double& Weight)
{
    rec.Message.clear();
    const QDate day365 = rec.DateOfBirth.addDays(365);
    const int days = Platform::DaysBetween(rec.WeaningDate, day365) - 1;
    if (!rec.DateOfBirth.isValid() || days < 2) {
        rec.Message = QStringLiteral("Invalide Date of Birth or Weaning Date.");
        return cwDataMissing;
    }
    Weight = RoundToDecimals((rec.YearlingWeight - rec.WeaningWeight) / days * 160 + rec.AdjustedWeight, 1);
    return cwDone;
}

// The text becomes the Weight_Description of the stored rows, and Store looks rows up by it.
// Usage_Type is matched without case. An empty string comes back when no row is found or on an
// exception, and Store then finds rows by their days instead.
QString GetCalculatedWeightDescription(bool Yearling, const QString& databaseName)
{
    const QString usage = Yearling ? QStringLiteral("Calculate Adjusted Yearling Weight")
                                   : QStringLiteral("Calculate Adjusted Weaning Weight");
    try {
        const QVariant v = LookupFieldValue(
            databaseName.isEmpty() ? HerdDatabaseName : databaseName, QStringLiteral("RateOfGainDescList.db"),
            QStringLiteral("Usage_Type"), QStringLiteral("Rate of Gain Desc"),
            SqlCondition(QStringLiteral("UPPER(tbl.\"Usage_Type\") = ?"), {usage.toUpper()}));
        return v.isValid() ? v.toString() : QString();
    } catch (...) {
        Platform::loggedQuietly("GetCalculatedWeightDescription", "the calculated weight has no description");
        return QString();
    }
}

// ---- the run's shared look-ups and statements -------------------------------------------------

namespace {

// The key is matched exactly; the NOCASE term lets the case-insensitive "SI_AnimalID" index
// find the animal's rows (an exact term alone scans the whole table).
const QString FindByDescriptionSql =
    QStringLiteral("SELECT rowid FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                   "AND \"Calculated\" = 'Y' AND UPPER(\"Weight_Description\") = UPPER(?2) LIMIT 1");
// Used for records with no description. Such a row is known only by its animal and its
// Days_From_Birth (205 or 365).
const QString FindByDaysSql =
    QStringLiteral("SELECT rowid FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                   "AND \"Calculated\" = 'Y' AND \"Weight_Description\" IS NULL AND \"Days_From_Birth\" = ?2 LIMIT 1");
// This update leaves Weight_Units as stored; the second form below also rewrites it.
const QString UpdateSql = QStringLiteral(
    "UPDATE \"RateOfGain\" SET \"Date_Weighed\" = ?, \"Weight\" = ?, \"Days_From_Birth\" = ?, \"Calculated\" = 'Y' "
    "WHERE rowid = ?");
const QString UpdateWithUnitsSql = QStringLiteral(
    "UPDATE \"RateOfGain\" SET \"Date_Weighed\" = ?, \"Weight\" = ?, \"Days_From_Birth\" = ?, \"Calculated\" = 'Y', "
    "\"Weight_Units\" = ? WHERE rowid = ?");
// Every row written here is marked Calculated 'Y', so a later run finds it through the statements
// above and updates it instead of adding another.
const QString InsertSql = QStringLiteral(
    "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight_Description\", "
    "\"Weight\", \"Weight_Units\", \"Days_From_Birth\", \"Calculated\") VALUES (?,?,?,?,?,?,?,'Y')");
const QString DamSql =
    QStringLiteral("SELECT \"Date of Birth\" FROM \"LivestockData\" WHERE \"Animal ID\" = ? LIMIT 1");

} // namespace

// One per TCalcWeightsRun. Every cache starts empty and is filled on first use, so nothing touches
// the database until a step asks.
struct TCalcWeightsRun::Impl {
    Database& db;
    // May be empty. In that case Store can update rows but refuses to insert any.
    std::function<QString()> newKey;
    // Index 0 holds the weaning description and 1 the yearling one. An empty text found once is
    // cached too.
    std::optional<QString> descriptions[2];
    std::optional<QList<TDamFactorRow>> factors;
    std::unique_ptr<Statement> findByDescription, findByDays, update, updateWithUnits, insert, dam;
    // The dam asked for last: an animal's weaning and yearling steps each ask for her.
    std::optional<QString> lastDamID;
    std::optional<QDate> lastDamDateOfBirth;

    // The statement is built on first use and kept. The reset and clearBindings on every call make
    // sure no value bound in an earlier call carries into this one.
    Statement& prepared(std::unique_ptr<Statement>& st, const QString& sql)
    {
        if (!st)
            st = std::make_unique<Statement>(db, sql);
        st->reset();
        st->clearBindings();
        return *st;
    }
};

TCalcWeightsRun::TCalcWeightsRun(Database& db, std::function<QString()> NewKey)
    : d(std::make_unique<Impl>(Impl{db, std::move(NewKey), {}, {}, {}, {}, {}, {}, {}, {}, {}, {}}))
{}

TCalcWeightsRun::~TCalcWeightsRun() = default;

Database& TCalcWeightsRun::database() const
{
    return d->db;
}

QString TCalcWeightsRun::Description(bool Yearling)
{
    std::optional<QString>& cached = d->descriptions[Yearling ? 1 : 0];
    if (!cached)
        cached = GetCalculatedWeightDescription(Yearling, d->db.name());
    return *cached;
}

// When the read fails, an empty list is cached, so the table is not read again in this run.
const QList<TDamFactorRow>& TCalcWeightsRun::Factors()
{
    if (!d->factors) {
        try {
            d->factors = ReadDamAdjustmentFactors(d->db.name());
        } catch (...) {
            Platform::loggedQuietly("TCalcWeightsRun::Factors", "no dam factors: each calf that needs one is refused");
            d->factors = QList<TDamFactorRow>();
        }
    }
    return *d->factors;
}

// nullopt when the dam has no LivestockData row. An invalid QDate means the row has no birth date,
// which LoadCalcWeights reports as missing. Results for an unknown dam are cached as well, so
// repeated asks skip the query.
std::optional<QDate> TCalcWeightsRun::DamDateOfBirth(const QString& DamID)
{
    if (d->lastDamID == DamID)
        return d->lastDamDateOfBirth;
    Statement& st = d->prepared(d->dam, DamSql);
    st.bind(1, DamID);
    std::optional<QDate> result;
    if (st.step())
        result = StoredDate(st.value(0));
    st.reset();
    d->lastDamID = DamID;
    d->lastDamDateOfBirth = result;
    return result;
}

// The row is found by description without case, or by Days_From_Birth when the record has no
// description. The first match is updated in place; with no match, a new row is inserted under a
// key from newKey. Returns cwDone, or cwFailed with Message when no key can be had. The insert
// always writes BirthWeightUnits as Weight_Units; an update does so only when SetUnits is set.
quint8 TCalcWeightsRun::Store(recCalcWeights& rec, const QDate& DateWeighed, double Weight, int DaysFromBirth,
                              bool SetUnits)
{
    const bool byDays = rec.WeightDescription.isEmpty();
    Statement& find =
        byDays ? d->prepared(d->findByDays, FindByDaysSql) : d->prepared(d->findByDescription, FindByDescriptionSql);
    find.bind(1, rec.AnimalID);
    find.bind(2, byDays ? QVariant(DaysFromBirth) : QVariant(rec.WeightDescription));
    const bool found = find.step();
    // The rowid is read before the reset on the next line ends the step.
    const qint64 rowId = found ? find.integer(0) : 0;
    find.reset();
    if (found) {
        Statement& st =
            SetUnits ? d->prepared(d->updateWithUnits, UpdateWithUnitsSql) : d->prepared(d->update, UpdateSql);
        QVariantList values{DateWeighed, Weight, DaysFromBirth};
        if (SetUnits)
            values << rec.BirthWeightUnits;
        values << rowId;
        st.bindAll(values);
        st.execute();
        return cwDone;
    }
    // With no key function or an empty key the row is refused, so no row is written without an ID.
    const QString key = d->newKey ? d->newKey() : QString();
    if (key.isEmpty()) {
        rec.Message =
            QStringLiteral("Error: cannot insert the \"") + rec.WeightDescription + QStringLiteral("\" record.");
        return cwFailed;
    }
    Statement& st = d->prepared(d->insert, InsertSql);
    st.bindAll({key, rec.AnimalID, DateWeighed, rec.WeightDescription, Weight, rec.BirthWeightUnits, DaysFromBirth});
    st.execute();
    return cwDone;
}

// One-off form: the run, and so its prepared statements, lives only for this call.
quint8 StoreCalculatedWeight(Database& db, recCalcWeights& rec, const QDate& DateWeighed, double Weight,
                             int DaysFromBirth, bool SetUnits, const std::function<QString()>& NewKey)
{
    TCalcWeightsRun run(db, NewKey);
    return run.Store(rec, DateWeighed, Weight, DaysFromBirth, SetUnits);
}

// The values stay QVariants, so LoadCalcWeights alone decides what counts as empty.
TCalcWeightsAnimal ReadCalcWeightsAnimal(const DataSet& Animals)
{
    const auto v = [&](const char* field) { return Animals.fieldByName(QString::fromLatin1(field)).value(); };
    return {v("Animal ID"),
            v("Tag No"),
            v("Dam ID"),
            v("Sex"),
            v("Date of Birth"),
            v("Birth Weight"),
            v("Birth Weight Units"),
            v("Weaning Date"),
            v("Weaning Weight"),
            v("Yearling Weight")};
}

// Every required field is checked, and the names of all empty ones are added to Missing one per
// line, so the whole list can be shown at once. The dam is looked up only when nothing is missing
// and UseDamFactors is set. rec is filled only on success. A WeightDescription already in rec is
// kept; the caller clears it to get the other step's description.
quint8 LoadCalcWeights(const TCalcWeightsAnimal& Animal, recCalcWeights& rec, bool Yearling, QString& Missing,
                       TCalcWeightsRun& Run)
{
    try {
        // A null or invalid variant reads as an empty string, and text made only of spaces counts
        // as empty.
        const auto text = [](const QVariant& v) { return v.isValid() && !v.isNull() ? v.toString() : QString(); };
        const auto empty = [&](const QVariant& v) { return text(v).trimmed().isEmpty(); };
        if (empty(Animal.AnimalID)) {
            rec.Message = QStringLiteral("There are no animal records in the database.\r\n"
                                         "Please insert the appropriate animal record then try again.");
            return cwDataMissing;
        }
        // TagNo is taken before the checks, so it is set even when the load then stops.
        if (!empty(Animal.TagNo))
            rec.TagNo = text(Animal.TagNo);
        bool incomplete = false;
        const auto require = [&](const QVariant& value, const QString& name) {
            if (empty(value)) {
                AddLine(Missing, name);
                incomplete = true;
            }
        };
        require(Animal.DamID, QStringLiteral("Dam"));
        require(Animal.Sex, QStringLiteral("Sex"));
        require(Animal.DateOfBirth, QStringLiteral("Date of Birth"));
        require(Animal.BirthWeight, QStringLiteral("Birth Weight"));
        require(Animal.BirthWeightUnits, QStringLiteral("Birth Weight Units"));
        require(Animal.WeaningDate, QStringLiteral("Weaning Date"));
        require(Animal.WeaningWeight, QStringLiteral("Weaning Weight"));
        if (Yearling)
            require(Animal.YearlingWeight, QStringLiteral("Yearling Weight"));
        if (!incomplete && rec.UseDamFactors) {
            const std::optional<QDate> dam = Run.DamDateOfBirth(text(Animal.DamID));
            if (!dam) {
                // The factor step refuses the calf later; the load itself goes on.
                AddLine(Missing, QStringLiteral("ID number for the Dam"));
                // The invalid date makes DamAgeInDays return 0, so DamAdjustmentFactor gives no
                // factor and the weaning step refuses the calf.
                rec.DamDateOfBirth = QDate();
            } else if (!dam->isValid()) {
                AddLine(Missing, QStringLiteral("Date of Birth of the Dam"));
                incomplete = true;
            } else {
                rec.DamDateOfBirth = *dam;
            }
        }
        if (incomplete)
            return cwDataMissing;
        rec.Message.clear();
        rec.AnimalID = text(Animal.AnimalID);
        rec.DamID = text(Animal.DamID);
        rec.Sex = text(Animal.Sex);
        rec.BirthWeightUnits = text(Animal.BirthWeightUnits);
        if (rec.WeightDescription.isEmpty())
            rec.WeightDescription = Run.Description(Yearling);
        rec.DateOfBirth = StoredDate(Animal.DateOfBirth);
        // A value that is present but not a number becomes 0; empty values were already stopped by
        // the checks above.
        rec.BirthWeight = StoredNumber(Animal.BirthWeight).value_or(0.0);
        rec.WeaningDate = StoredDate(Animal.WeaningDate);
        rec.WeaningWeight = StoredNumber(Animal.WeaningWeight).value_or(0.0);
        if (Yearling)
            rec.YearlingWeight = StoredNumber(Animal.YearlingWeight).value_or(0.0);
        return cwDone;
    } catch (...) {
        Platform::loggedQuietly("LoadCalcWeights", "the caller reports the load as failed");
        return cwFailed;
    }
}

// Works on the dataset's current record, with a run that has no key source, since a load never
// inserts.
quint8 LoadCalcWeightsData(DataSet& Animals, recCalcWeights& rec, bool Yearling, QString& Missing)
{
    try {
        if (Animals.isEmpty()) {
            rec.Message = QStringLiteral("There are no animal records in the database.\r\n"
                                         "Please insert the appropriate animal record then try again.");
            return cwDataMissing;
        }
        TCalcWeightsRun run(DatabaseOf(Animals), {});
        return LoadCalcWeights(ReadCalcWeightsAnimal(Animals), rec, Yearling, Missing, run);
    } catch (...) {
        Platform::loggedQuietly("LoadCalcWeightsData", "the caller reports the load as failed");
        return cwFailed;
    }
}

// The key is the database prefix followed by the next counter of the ID table. It is empty when
// the livestock module does not exist, either part is empty, the counter is "0", or anything
// throws.
QString NewHerdRecordKey()
{
    try {
        if (!DM_Livestock)
            return QString();
        const QString prefix = GetDatabasePrefix(GetCommonFolder(), GetDatabaseDescription());
        const QString counter = NextID(DM_Livestock->tblIDTable, QStringLiteral("ID"));
        if (prefix.isEmpty() || counter.isEmpty() || counter == QLatin1String("0"))
            return QString();
        return prefix + counter;
    } catch (...) {
        Platform::loggedQuietly("NewHerdRecordKey", "no key: the caller refuses the row that needed it");
        return QString();
    }
}

namespace {

// The fallback is a static, so the reference returned stays valid after the call. Without a
// caller's function, new rows get herd record keys.
const std::function<QString()>& keysOr(const std::function<QString()>& NewKey)
{
    static const std::function<QString()> herdKeys = [] { return NewHerdRecordKey(); };
    return NewKey ? NewKey : herdKeys;
}

// The 205-day adjusted weaning weight of the loaded record (the dam factor looked up when
// UseDamFactors) stored as the calculated row dated at day 205. cwDone, cwDataMissing with
// the record's Message, or cwFailed.
quint8 CalculateAdjustedWeaningWeight(recCalcWeights& rec, TCalcWeightsRun& run)
{
    try {
        std::optional<double> factor;
        if (rec.UseDamFactors) {
            const std::optional<double> f =
                DamAdjustmentFactor(run.Factors(), rec.Sex, DamAgeInDays(rec.DamDateOfBirth, rec.DateOfBirth));
            // A factor of exactly -1 is treated as missing, the same value GetDamAdjustmentFactor
            // uses for one.
            if (f && *f != -1.0)
                factor = f;
        }
        const quint8 code = ComputeAdjustedWeaningWeight(rec, factor);
        if (code != cwDone)
            return code;
        // Stored with SetUnits false, so an updated weaning row keeps its units.
        return run.Store(rec, rec.DateOfBirth.addDays(205), rec.AdjustedWeight, 205, false);
    } catch (...) {
        Platform::loggedQuietly("CalculateAdjustedWeaningWeight", "the caller reports the step as failed");
        return cwFailed;
    }
}

// The 365-day adjusted yearling weight stored as the calculated row dated at day 365.
quint8 CalculateAdjustedYearlingWeight(recCalcWeights& rec, TCalcWeightsRun& run)
{
    try {
        double weight = 0;
        const quint8 code = ComputeAdjustedYearlingWeight(rec, weight);
        if (code != cwDone)
            return code;
        // SetUnits is true: the yearling row's Weight_Units is rewritten from BirthWeightUnits.
        return run.Store(rec, rec.DateOfBirth.addDays(365), weight, 365, true);
    } catch (...) {
        Platform::loggedQuietly("CalculateAdjustedYearlingWeight", "the caller reports it with the weight's name");
        QString why;
        Platform::currentExceptionMessage(why);
        rec.Message = QStringLiteral("Error: cannot calculate the \"") + rec.WeightDescription
                      + QStringLiteral("\"\r\n\r\n") + why;
        return cwFailed;
    }
}

const QString Source = QStringLiteral("pPerformance.CalculateAdjustedWeights");

// Message is always set: to the step's own message or, when the step left none, to a general text
// naming the weight.
void reportIncompleteStep(const recCalcWeights& rec, bool ShowMessages, QString& Message)
{
    if (rec.Message.isEmpty()) {
        Message = QStringLiteral("Cannot calculate the ") + rec.WeightDescription
                  + QStringLiteral(" because of invalid or missing data.");
        if (ShowMessages)
            Platform::messages().showInformation(Message
                                                 + QStringLiteral("\r\nPlease make sure all the applicable "
                                                                  "information for this animal has been "
                                                                  "entered correctly and try again."));
    } else {
        Message = rec.Message;
        if (ShowMessages)
            Platform::messages().showInformation(rec.Message);
    }
}

// With a list of missing fields, Message is left as it was and only the list is shown. Without
// one, the report falls back to the step's report.
void reportIncompleteLoad(const recCalcWeights& rec, bool ShowMessages, QString& Message, const QString& Missing)
{
    if (Missing.isEmpty()) {
        reportIncompleteStep(rec, ShowMessages, Message);
        return;
    }
    if (ShowMessages)
        Platform::messages().showInformation(QStringLiteral("The following data is missing for the current animal: "
                                                            "\r\n\r\n")
                                             + Missing
                                             + QStringLiteral("\r\n\r\nPlease enter the correct data and try again."));
}

// Code 0 of a step: logged (and shown) so that a failure never passes unseen.
quint8 failed(const QString& text, bool ShowMessages, QString& Message)
{
    Message = text.isEmpty() ? QStringLiteral("Error: cannot calculate the adjusted weights.") : text;
    ShowError(Message, Source, ShowMessages);
    return cwFailed;
}

// The gain and most recent weight through the animal's dataset.
bool updateFigures(DataSet& Animals, bool ShowMessages, QString& Message)
{
    QString gainMessage;
    CalculateAverageDailyGain(Animals, ShowMessages, gainMessage);
    Message = gainMessage;
    if (const Platform::Outcome updated = UpdateMostRecentWeight(Animals); !updated) {
        Message = QStringLiteral("Error: cannot update the most recent weight for the current animal.");
        ShowError(Message, Source, updated.evenIfTold(), ShowMessages);
        return false;
    }
    return true;
}

} // namespace

// Message and Missing are cleared first, so they hold only this animal's outcome. Returns cwDone,
// cwDataMissing after reporting what stopped it, or cwFailed.
quint8 CalculateAnimalAdjustedWeights(const TCalcWeightsAnimal& Animal, TCalcWeightsRun& Run, bool CalcYearling,
                                      bool UseDamFactors, bool ShowMessages, QString& Message, QString& Missing,
                                      const TUpdateWeightFigures& UpdateFigures)
{
    Message.clear();
    Missing.clear();
    recCalcWeights rec;
    rec.UseDamFactors = UseDamFactors;
    try {
        // The first load passes Yearling false, so a missing yearling weight does not stop the
        // weaning step.
        quint8 code = LoadCalcWeights(Animal, rec, false, Missing, Run);
        Message = rec.Message;
        if (code == cwFailed)
            return failed(QString(), ShowMessages, Message);
        if (code == cwDataMissing) {
            reportIncompleteLoad(rec, ShowMessages, Message, Missing);
            return cwDataMissing;
        }
        code = CalculateAdjustedWeaningWeight(rec, Run);
        Message = rec.Message;
        if (code == cwFailed)
            return failed(rec.Message, ShowMessages, Message);
        if (code == cwDataMissing) {
            reportIncompleteStep(rec, ShowMessages, Message);
            return cwDataMissing;
        }
        // Done only when the run asks for it and the livestock module exists; a failing refresh is
        // logged and the run goes on.
        if (DM_Livestock && Run.RefreshWeighingsPerAnimal)
            Platform::loggedQuietly("CalculateAnimalAdjustedWeights",
                                    "the weighings on the screen show the calculated one on their next refresh",
                                    RefreshDataSet(DM_Livestock->tblRateOfGain));
        // Cleared so that the second load takes the yearling description instead of the weaning
        // one.
        rec.WeightDescription.clear();

        if (CalcYearling) {
            code = LoadCalcWeights(Animal, rec, true, Missing, Run);
            // When either weight is 0.009 or less, the yearling step is skipped, and code stays
            // cwDone, so the run ends as a success with the weaning row alone.
            if (code == cwDone && rec.AdjustedWeight > 0.009 && rec.YearlingWeight > 0.009)
                code = CalculateAdjustedYearlingWeight(rec, Run);
            if (code != cwDone) {
                // The weaning row is stored: the figures follow it even when the yearling step stops.
                QString ignored;
                UpdateFigures(false, ignored);
                if (code == cwFailed)
                    return failed(rec.Message, ShowMessages, Message);
                Message = rec.Message;
                // The list of missing fields is reported only when the load left no message of its
                // own.
                if (!Missing.isEmpty() && rec.Message.isEmpty())
                    reportIncompleteLoad(rec, ShowMessages, Message, Missing);
                else
                    reportIncompleteStep(rec, ShowMessages, Message);
                return cwDataMissing;
            }
        }
        // Called with the caller's ShowMessages; its Message replaces the steps' message.
        if (!UpdateFigures(ShowMessages, Message))
            return cwFailed;
        if (ShowMessages)
            Platform::messages().showInformation(QStringLiteral("Successfully calculated the adjusted weights."));
        return cwDone;
    } catch (...) {
        Message = QStringLiteral("Error: cannot calculate the adjusted weights.");
        Platform::reportFailure("CalculateAnimalAdjustedWeights",
                                Message + QStringLiteral("\r\nPlease contact Tolvane Development for support."),
                                ShowMessages);
        return cwFailed;
    }
}

// Runs the calculation for the dataset's current record. New rows take herd record keys unless
// NewKey is given, and the figures are updated through the same dataset.
quint8 CalculateAdjustedWeights(DataSet& Animals, bool CalcYearling, bool UseDamFactors, bool ShowMessages,
                                QString& Message, QString& Missing, const std::function<QString()>& NewKey)
{
    Message.clear();
    Missing.clear();
    try {
        if (Animals.isEmpty()) {
            Message = QStringLiteral("There are no animal records in the database.\r\n"
                                     "Please insert the appropriate animal record then try again.");
            recCalcWeights rec;
            rec.Message = Message;
            // Missing is empty here, so the report shows this message through the step's report.
            reportIncompleteLoad(rec, ShowMessages, Message, Missing);
            return cwDataMissing;
        }
        TCalcWeightsRun run(DatabaseOf(Animals), keysOr(NewKey));
        return CalculateAnimalAdjustedWeights(
            ReadCalcWeightsAnimal(Animals), run, CalcYearling, UseDamFactors, ShowMessages, Message, Missing,
            [&Animals](bool show, QString& message) { return updateFigures(Animals, show, message); });
    } catch (...) {
        Message = QStringLiteral("Error: cannot calculate the adjusted weights.");
        Platform::reportFailure("CalculateAdjustedWeights",
                                Message + QStringLiteral("\r\nPlease contact Tolvane Development for support."),
                                ShowMessages);
        return cwFailed;
    }
}
