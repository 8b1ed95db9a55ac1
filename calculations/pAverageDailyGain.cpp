#include "calculations/pAverageDailyGain.h"

#include "calculations/pHerdSql.h"
#include "calculations/pResultsLog.h"
#include "calculations/pRunAnimals.h"

#include "database/pCommon.h"
#include "database/pDetailRules.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/dates/RxDates.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"

#include <algorithm>
#include <cmath>

using namespace Platform::TableStore;

namespace {

const QString CRLF = QStringLiteral("\r\n");

const QString MissingWeights = QStringLiteral("Weights");
const QString MissingDates = QStringLiteral("Dates Weighed");
const QString MissingDateOfBirth = QStringLiteral("Date of Birth");
const QString InvalidDateRange = QStringLiteral("Valid Date Range (Min Date and Max Dates cannot be equal)");
const QString InvalidDateWeighed =
    QStringLiteral("Valid Date Weighed (Max Date Weighed must be greater than the Date of Birth)");

QString missingMessage(const QString& missing)
{
    return QStringLiteral("The following information has not been entered for this animal: ") + CRLF + missing;
}

QString animalErrorMessage(const QString& tagNo)
{
    return QStringLiteral("Error: cannot calculate the Average Daily Gain for the animal: ") + tagNo;
}

// The key is matched exactly; the NOCASE term lets the case-insensitive "SI_AnimalID"
// index find the rows (an exact term alone cannot use it).
const QString WeighingsSql = QStringLiteral(
    "SELECT rowid, \"Date_Weighed\", \"Weight\", \"Days_From_Birth\", \"Weight_Description\", \"Weight_Units\" "
    "FROM \"RateOfGain\" WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
    "ORDER BY \"Date_Weighed\", rowid");

struct WeighingRow {
    qint64 rowId = 0;
    TWeighing w;
    bool hasDescription = false;
    QVariant units;
};

QList<WeighingRow> readRows(Statement& st, const QString& animalID)
{
    QList<WeighingRow> rows;
    st.reset();
    st.bind(1, animalID);
    while (st.step()) {
        WeighingRow r;
        r.rowId = st.integer(0);
        r.w.dateWeighed = StoredDate(st.value(1));
        r.w.weight = StoredNumber(st.value(2));
        r.w.daysFromBirth = StoredInteger(st.value(3));
        r.hasDescription = !st.isNull(4);
        r.units = st.value(5);
        rows.append(r);
    }
    st.reset();
    return rows;
}

QList<TWeighing> weighingsOf(const QList<WeighingRow>& rows)
{
    QList<TWeighing> list;
    list.reserve(rows.size());
    for (const WeighingRow& r : rows)
        list.append(r.w);
    return list;
}

// The most recent weight from weighings already ordered by date (undated first).
std::optional<double> latestWeighingWeight(const QList<WeighingRow>& rows)
{
    if (rows.isEmpty())
        return std::nullopt;
    return rows.last().w.weight;
}

} // namespace

double ComputeAverageDailyGain(const QList<TWeighing>& weighings, double birthWeight, bool hasDateOfBirth,
                               QString& missing)
{
    const qsizetype n = weighings.size();
    std::optional<double> maxWeight, minWeight;
    QDate maxDate, minDate;
    // The days span only rows that hold a weight: a row with a date or days from birth but no
    // weight yet (entered ahead of the weighing) would stretch the days and shrink the gain.
    std::optional<int> maxWeighedDays;
    // The change from the first weighing to the last one: the lightest weight of the earliest
    // weighed date and the heaviest of the latest.
    std::optional<double> first, last;
    QDate firstDate, lastDate;
    qsizetype dated = 0;
    for (const TWeighing& w : weighings) {
        if (w.weight) {
            maxWeight = maxWeight ? std::max(*maxWeight, *w.weight) : *w.weight;
            minWeight = minWeight ? std::min(*minWeight, *w.weight) : *w.weight;
            if (w.daysFromBirth)
                maxWeighedDays = maxWeighedDays ? std::max(*maxWeighedDays, *w.daysFromBirth) : *w.daysFromBirth;
        }
        if (w.dateWeighed.isValid()) {
            if (!maxDate.isValid() || w.dateWeighed > maxDate)
                maxDate = w.dateWeighed;
            if (!minDate.isValid() || w.dateWeighed < minDate)
                minDate = w.dateWeighed;
        }
        if (!w.weight || !w.dateWeighed.isValid())
            continue;
        ++dated;
        if (!firstDate.isValid() || w.dateWeighed < firstDate || (w.dateWeighed == firstDate && *w.weight < *first)) {
            firstDate = w.dateWeighed;
            first = w.weight;
        }
        if (!lastDate.isValid() || w.dateWeighed > lastDate || (w.dateWeighed == lastDate && *w.weight > *last)) {
            lastDate = w.dateWeighed;
            last = w.weight;
        }
    }

    bool usable = true;
    if (!maxWeight || !minWeight) {
        AddLine(missing, MissingWeights);
        usable = false;
    }
    if (!maxDate.isValid() || !minDate.isValid()) {
        AddLine(missing, MissingDates);
        usable = false;
    }
    if (!usable)
        return NoAverageDailyGain;

    const bool fromBirth = birthWeight >= 1.0;
    // Without any dated weight the extremes of all rows are all there is.
    if (!first || !last) {
        first = minWeight;
        last = maxWeight;
        firstDate = minDate;
        lastDate = maxDate;
        dated = n;
    }
    qint64 days = 0;
    if (!fromBirth) {
        days = Platform::DaysBetween(firstDate, lastDate) - 1;
        if (dated > 1 && firstDate == lastDate)
            AddLine(missing, InvalidDateRange);
    } else {
        days = maxWeighedDays.value_or(0);
    }
    if (days < 1) {
        if (hasDateOfBirth)
            AddLine(missing, InvalidDateWeighed);
        else if (fromBirth)
            // Days from birth need the date of birth: say so rather than empty the gain unexplained.
            AddLine(missing, MissingDateOfBirth);
        return NoAverageDailyGain;
    }
    if (fromBirth)
        return (*maxWeight - birthWeight) / double(days);
    return (*last - *first) / double(days);
}

bool IsStoredGain(double gain)
{
    return std::isfinite(gain) && gain >= 0.009 - 1e-9;
}

std::optional<int> DaysFromBirth(const QDate& dateOfBirth, const QDate& dateWeighed)
{
    // The weighing rule's count, so a posted weighing and a run over the herd agree.
    return WeighingDaysFromBirth(dateOfBirth, dateWeighed);
}

QList<TWeighing> ReadWeighings(Database& db, const QString& animalID)
{
    Statement st(db, WeighingsSql);
    return weighingsOf(readRows(st, animalID));
}

namespace {

// The gain of one animal; throws when the weighings cannot be read.
double gainOf(Database& db, const QString& animalID, bool hasDateOfBirth, double birthWeight, QString& missing)
{
    return ComputeAverageDailyGain(ReadWeighings(db, animalID), birthWeight, hasDateOfBirth, missing);
}

} // namespace

double GetAverageDailyGain(const QString& AnimalID, const QString& DateOfBirthText, QString& Missing,
                           double BirthWeight, bool* failed, const QString& databaseName)
{
    if (failed)
        *failed = false;
    try {
        Database& db = DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
        return gainOf(db, AnimalID, !DateOfBirthText.isEmpty(), BirthWeight, Missing);
    } catch (...) {
        Platform::loggedQuietly("GetAverageDailyGain", "the caller gets the gain as failed");
        if (failed)
            *failed = true;
        return NoAverageDailyGain;
    }
}

bool CalculateAverageDailyGain(DataSet& Animals, bool ShowMessages, QString& Message)
{
    Message.clear();
    bool beganEdit = false;
    try {
        const QString animalID = Animals.fieldByName(QStringLiteral("Animal ID")).asString();
        const std::optional<double> birthWeight =
            StoredNumber(Animals.fieldByName(QStringLiteral("Birth Weight")).value());
        const QDate dateOfBirth = Animals.fieldByName(QStringLiteral("Date of Birth")).asDate();

        QString missing;
        // A failed read throws here, before the row is touched: the stored gain stays.
        const double gain =
            gainOf(DatabaseOf(Animals), animalID, dateOfBirth.isValid(), birthWeight.value_or(0.0), missing);

        beganEdit = !Animals.isEditing();
        Animals.edit();
        Field& field = Animals.fieldByName(QStringLiteral("Average Daily Gain"));
        if (IsStoredGain(gain))
            field.setValue(RoundToDecimals(gain, 2));
        else
            field.clear();

        if (!missing.isEmpty()) {
            Message = missingMessage(missing);
            if (ShowMessages)
                Platform::messages().showInformation(Message);
        }
        Animals.post();
        return true;
    } catch (const Abort&) {
        // A record rule refused the post and has said why.
        if (beganEdit && Animals.isEditing())
            Animals.cancel();
        Message = animalErrorMessage(Animals.findField(QStringLiteral("Tag No"))
                                         ? Animals.fieldByName(QStringLiteral("Tag No")).asString()
                                         : QString());
        return false;
    } catch (...) {
        QString tagNo;
        Platform::quietly("pAverageDailyGain", "tidying after the failure the animal's message reports", [&] {
            tagNo = Animals.fieldByName(QStringLiteral("Tag No")).asString();
            if (beganEdit && Animals.isEditing())
                Animals.cancel();
        });
        Message = animalErrorMessage(tagNo);
        // Logged either way: with messages off the log is the one place that names the animal.
        Platform::reportFailure("CalculateAverageDailyGain", Message, ShowMessages);
        return false;
    }
}

bool UpdateDaysFromBirth(DataSet& Animals, DataSet& Weighings)
{
    try {
        const QString animalID = Animals.fieldByName(QStringLiteral("Animal ID")).asString();
        const QDate dateOfBirth = Animals.fieldByName(QStringLiteral("Date of Birth")).asDate();
        const QVariant units = Animals.fieldByName(QStringLiteral("Avg Daily Gain Wt Units")).value();

        Weighings.first();
        if (!Weighings.locate(QStringLiteral("Animal ID"), animalID))
            return true;
        Field& id = Weighings.fieldByName(QStringLiteral("Animal ID"));
        Field& dateWeighed = Weighings.fieldByName(QStringLiteral("Date_Weighed"));
        Field& description = Weighings.fieldByName(QStringLiteral("Weight_Description"));
        while (!Weighings.eof() && id.asString() == animalID) {
            if (!(dateWeighed.isNull() && description.isNull())) {
                Weighings.edit();
                Weighings.fieldByName(QStringLiteral("Weight_Units")).setValue(units);
                const std::optional<int> days = DaysFromBirth(dateOfBirth, dateWeighed.asDate());
                Weighings.fieldByName(QStringLiteral("Days_From_Birth")).setValue(days ? QVariant(*days) : QVariant());
                try {
                    Weighings.post();
                } catch (...) {
                    Platform::loggedQuietly("UpdateDaysFromBirth", "the days from birth stay as they were");
                    if (Weighings.isEditing())
                        Weighings.cancel();
                    return false;
                }
            }
            Weighings.next();
        }
        return true;
    } catch (...) {
        Platform::loggedQuietly("UpdateDaysFromBirth", "the days from birth stay as they were");
        return false;
    }
}

// ---- the run over all animals ----------------------------------------------------------------

namespace {

const QString RunErrorText = QStringLiteral(
    "Error: cannot calculate the Average Daily Gain for all animals.\r\n"
    "Please exit the program then re-open the program, run Optimize Current Database (under the utilities "
    "menu), and try the calculation again.");

bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = !b.isValid() || b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

bool sameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    if (!a || !b)
        return !a && !b;
    return *a == *b;
}

} // namespace

// Only rows that hold nothing a user typed: no date, description, days from birth, weight,
// comments or gain. A weight without a date is the user's and stays (the gain lists it as
// missing data).
const QString EmptyWeighingRowsDeleteSql =
    QStringLiteral("DELETE FROM \"RateOfGain\" WHERE (\"Days_From_Birth\" IS NULL) AND (\"Date_Weighed\" IS NULL) AND "
                   "(\"Weight_Description\" IS NULL) AND (\"Weight\" IS NULL) AND (\"Comments\" IS NULL) AND "
                   "(\"Average Daily Gain\" IS NULL)");

bool CalculateAverageDailyGainForAllAnimals(const QString& databaseName)
{
    Platform::WaitCursor wait;
    bool allOK = true;
    bool failed = false;
    try {
        Database& db = DatabaseNamed(databaseName.isEmpty() ? HerdDatabaseName : databaseName);
        TResultsLog log(TResultsLogKind::AverageDailyGain, GetDatabaseFolder());
        RunKeepingWrites(db, [&] {
            db.execute(EmptyWeighingRowsDeleteSql);

            const QList<RunAnimal> animals = ReadRunAnimals(db, RunAnimalsByTagNo);
            const int n = int(animals.size());
            if (n > 3)
                ShowProgressBar(QStringLiteral("Calculating Average Daily Gain for all %1 animals...").arg(n), n);
            log.WriteHeader(QStringLiteral("Calculation Performed:  Average Daily Gain for all %1 animals").arg(n),
                            QStringLiteral("Calculate Average Daily Gain"), GetDatabaseDescription());

            Statement weighings(db, WeighingsSql);
            Statement updateWeighing(
                db, QStringLiteral(
                        "UPDATE \"RateOfGain\" SET \"Weight_Units\" = ?, \"Days_From_Birth\" = ? WHERE rowid = ?"));
            Statement updateGain(
                db, QStringLiteral("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ? WHERE rowid = ?"));
            Statement updateRecentWeight(
                db, QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?"));

            // The run goes on past an animal whose most recent weight fails: logged once.
            Platform::FailureTally recentWeightFailures("CalculateAverageDailyGainForAllAnimals",
                                                        "named in the run's log");
            for (const RunAnimal& a : animals) {
                QList<WeighingRow> rows;
                bool rowsRead = true;
                // Days from birth and units of the animal's weighings.
                try {
                    rows = readRows(weighings, a.animalID);
                    for (WeighingRow& r : rows) {
                        if (!r.w.dateWeighed.isValid() && !r.hasDescription)
                            continue;
                        const std::optional<int> days = DaysFromBirth(a.dateOfBirth, r.w.dateWeighed);
                        if (sameValue(r.units, a.units) && days == r.w.daysFromBirth)
                            continue;
                        updateWeighing.reset();
                        updateWeighing.bind(1, a.units);
                        updateWeighing.bind(2, days ? QVariant(*days) : QVariant());
                        updateWeighing.bind(3, r.rowId);
                        updateWeighing.execute();
                        r.units = a.units;
                        r.w.daysFromBirth = days;
                    }
                } catch (...) {
                    Platform::loggedQuietly("CalculateAverageDailyGainForAllAnimals", "named in the run's log");
                    rowsRead = false;
                    failed = true;
                    allOK = false;
                    log.AddErrorBlock(QStringLiteral("Error: cannot update the Rate of Gain for all animals."));
                }

                // The gain.
                QString missing;
                bool gainDone = false;
                try {
                    if (!rowsRead) {
                        rows = readRows(weighings, a.animalID);
                        rowsRead = true;
                    }
                    const double gain = ComputeAverageDailyGain(weighingsOf(rows), a.birthWeight.value_or(0.0),
                                                                a.dateOfBirth.isValid(), missing);
                    const std::optional<double> stored =
                        IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt;
                    if (!sameNumber(stored, a.storedGain)) {
                        updateGain.reset();
                        updateGain.bind(1, NumberOrNull(stored));
                        updateGain.bind(2, a.rowId);
                        updateGain.execute();
                    }
                    gainDone = true;
                } catch (...) {
                    Platform::loggedQuietly("CalculateAverageDailyGainForAllAnimals", "named in the run's log");
                    failed = true;
                    allOK = false;
                    log.AddErrorBlock(
                        QStringLiteral("Error: cannot calculate the Average Daily Gain for all animals."));
                }
                if (gainDone && !missing.isEmpty()) {
                    allOK = false;
                    log.AddAnimalBlock(a.tagNo, QString(), missingMessage(missing));
                }

                // The most recent weight, from the same weighings.
                try {
                    if (!rowsRead)
                        rows = readRows(weighings, a.animalID);
                    const std::optional<double> recent = ChooseMostRecentWeight(
                        latestWeighingWeight(rows), a.birthWeight, a.weaningWeight, a.yearlingWeight);
                    if (!sameNumber(recent, a.storedRecentWeight)) {
                        updateRecentWeight.reset();
                        updateRecentWeight.bind(1, NumberOrNull(recent));
                        updateRecentWeight.bind(2, a.rowId);
                        updateRecentWeight.execute();
                    }
                } catch (...) {
                    recentWeightFailures.note();
                    // Offered with the log: a stale most recent weight must not pass unseen.
                    allOK = false;
                    log.Add(QStringLiteral("Error: cannot update the most recent weight for this animal."));
                }

                if (failed)
                    break;
                StepProgressBar();
            }
        });

        CloseProgressBar();
        FinishAllAnimalsLog(
            log, allOK,
            QStringLiteral("Successfully calculated the Average Daily Gain for all animals in the current "
                           "database."));
        return allOK;
    } catch (...) {
        CloseProgressBar();
        Platform::reportFailure("CalculateAverageDailyGainForAllAnimals", RunErrorText);
        return false;
    }
}
