/*
 * Works out an animal's average daily gain from its "RateOfGain" weighing rows and stores it,
 * rounded to two decimals, in the animal's "Average Daily Gain". ComputeAverageDailyGain is the
 * calculation on its own; GetAverageDailyGain, CalculateAverageDailyGain and the run over all
 * animals each feed it rows read in "Date_Weighed" order. UpdateDaysFromBirth on a dataset and the
 * run's step on raw rows both bring each weighing's units and days from birth in line with the
 * animal, for rows with a date or a description. The run deletes empty weighing rows in begin and
 * prepares its statements once in start. For each animal, step updates the days, the gain and the
 * most recent weight, writing only values that differ, and end finishes the results log.
 */
#include "calculations/pAverageDailyGain.h"

#include "calculations/pHerdSql.h"
#include "calculations/pResultsLog.h"
#include "calculations/pRunAnimals.h"

#include "database/pDetailRules.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"
#include "platform/core/Rounding.h"
#include "platform/core/TextHelpers.h"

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

// Reasons that ComputeAverageDailyGain adds to the missing text, one line each through AddLine, so
// one animal can report several at once, such as "Weights" and "Dates Weighed".
const QString MissingWeights = QStringLiteral("Weights");
const QString MissingDates = QStringLiteral("Dates Weighed");
const QString MissingDateOfBirth = QStringLiteral("Date of Birth");
const QString InvalidDateRange = QStringLiteral("Valid Date Range (Min Date and Max Dates cannot be equal)");
const QString InvalidDateWeighed =
    QStringLiteral("Valid Date Weighed (Max Date Weighed must be greater than the Date of Birth)");

// The heading, a CRLF, then the reason lines exactly as accumulated.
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

// rowId lets the run update the row by rowid. hasDescription decides whether an undated row still
// gets its days from birth. units is compared with the animal's units to skip rows that need no
// update.
struct WeighingRow {
    qint64 rowId = 0;
    TWeighing w;
    bool hasDescription = false;
    QVariant units;
};

// Resets before binding so that a statement reused for animal after animal starts afresh, and
// resets again at the end so the next bind finds it ready.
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
        // Only whether the description is null is kept; its text is not needed by any caller here.
        r.hasDescription = !st.isNull(4);
        r.units = st.value(5);
        rows.append(r);
    }
    st.reset();
    return rows;
}

// Drops rowId, description and units, leaving what ComputeAverageDailyGain reads.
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
    // The weight of the last row by date, which is empty when that row holds only a date.
    return rows.last().w.weight;
}

} // namespace

// Example with a birth weight of 80 and rows weighing 200 at 100 days and 300 at 200 days:
// maxWeight is 300 and maxWeighedDays is 200, so the gain is (300 - 80) / 200 = 1.1.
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
    // One pass gathers the extremes over every row and, only from rows with both a weight and a
    // date, the first and last weighings and their count.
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
        // On the earliest date the lightest weight wins, and on the latest date the heaviest wins.
        // *first and *last are set whenever their date is valid, so the tie tests can dereference
        // them.
        if (!firstDate.isValid() || w.dateWeighed < firstDate || (w.dateWeighed == firstDate && *w.weight < *first)) {
            firstDate = w.dateWeighed;
            first = w.weight;
        }
        if (!lastDate.isValid() || w.dateWeighed > lastDate || (w.dateWeighed == lastDate && *w.weight > *last)) {
            lastDate = w.dateWeighed;
            last = w.weight;
        }
    }

    // Both checks run before returning so that an animal lacking weights and dates reports both
    // lines.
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

    // A birth weight below 1.0, including the 0.0 that callers pass when there is none, switches
    // to the span between weighings.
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
        // The range message is added only when more than one weighing fell on the single date. A
        // lone weighing only reaches the days < 1 test.
        if (dated > 1 && firstDate == lastDate)
            AddLine(missing, InvalidDateRange);
    } else {
        // With no weighed row holding days from birth this is 0, which falls into the days < 1
        // branch below.
        days = maxWeighedDays.value_or(0);
    }
    // With a date of birth, the weighing dates are to blame. Without one, and with a birth weight,
    // the date of birth is named. Without either, -1 is returned with no extra line.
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
    // A loss between the first and last weighing gives a negative result, which IsStoredGain
    // rejects.
    return (*last - *first) / double(days);
}

bool IsStoredGain(double gain)
{
    // NaN and infinities are never stored, and the 1e-9 slack keeps a computed 0.009 from falling
    // just short.
    return std::isfinite(gain) && gain >= 0.009 - 1e-9;
}

std::optional<int> DaysFromBirth(const QDate& dateOfBirth, const QDate& dateWeighed)
{
    // The weighing rule's count, so a posted weighing and a run over the herd agree.
    return WeighingDaysFromBirth(dateOfBirth, dateWeighed);
}

// Prepares a new statement on every call; the run keeps its own prepared one instead.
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

// Only the emptiness of DateOfBirthText is used. The text is not parsed, so any non-empty text
// counts as a date of birth.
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

        // Records whether this call put the row into edit, so that a failure cancels only its own
        // edit and leaves a caller's pending edit in place.
        beganEdit = !Animals.isEditing();
        Animals.edit();
        Field& field = Animals.fieldByName(QStringLiteral("Average Daily Gain"));
        if (IsStoredGain(gain))
            field.setValue(RoundToDecimals(gain, 2));
        else
            field.clear();

        // Message is filled even with ShowMessages off, so the caller still learns what is
        // missing.
        if (!missing.isEmpty()) {
            Message = missingMessage(missing);
            if (ShowMessages)
                Platform::messages().showInformation(Message);
        }
        // The post can throw Abort from a record rule, which the first handler catches.
        Animals.post();
        return true;
    } catch (const Abort&) {
        // A record rule refused the post and has said why.
        if (beganEdit && Animals.isEditing())
            Animals.cancel();
        // findField guards against a dataset without "Tag No", in which case the message names an
        // empty tag.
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

// Relies on Weighings being ordered by "Animal ID": locate finds the animal's first row and the
// loop walks the rows that follow while the ID matches. An animal with no weighings returns true
// untouched.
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
            // Skips rows with neither a date nor a description, using the same rule as the run's
            // step, so both paths update the same rows.
            if (!(dateWeighed.isNull() && description.isNull())) {
                Weighings.edit();
                Weighings.fieldByName(QStringLiteral("Weight_Units")).setValue(units);
                const std::optional<int> days = DaysFromBirth(dateOfBirth, dateWeighed.asDate());
                Weighings.fieldByName(QStringLiteral("Days_From_Birth")).setValue(days ? QVariant(*days) : QVariant());
                // A failed post cancels only the current row. Rows posted earlier in the loop keep
                // their new values.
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

// Invalid, null and empty-string values all count as empty, so "" against NULL never forces an
// update. Other values are compared as text.
bool sameValue(const QVariant& a, const QVariant& b)
{
    const bool an = !a.isValid() || a.isNull() || (a.typeId() == QMetaType::QString && a.toString().isEmpty());
    const bool bn = !b.isValid() || b.isNull() || (b.typeId() == QMetaType::QString && b.toString().isEmpty());
    if (an || bn)
        return an == bn;
    return a.toString() == b.toString();
}

// An exact comparison, which works because both sides are gains or weights as stored.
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

namespace {

// Keeps one results log and four prepared statements for the whole run; m_allOK records any animal
// that did not fully succeed.
class AverageDailyGainRun final : public TAllAnimalsRun {
public:
    explicit AverageDailyGainRun(const QString& databaseName)
        : TAllAnimalsRun({"CalculateAverageDailyGainForAllAnimals", databaseName, RunAnimalsByTagNo,
                          QStringLiteral("Calculating Average Daily Gain for all %1 animals..."), 3, RunErrorText,
                          "named in the run's log", true}),
          m_log(TResultsLogKind::AverageDailyGain, GetDatabaseFolder())
    {}

private:
    // Removes rows matching EmptyWeighingRowsDeleteSql before any animal is read, so step never
    // sees them.
    void begin(Database& db) override { db.execute(EmptyWeighingRowsDeleteSql); }

    // The statements are created here, where the database is available, and step resets and
    // rebinds them for every animal.
    void start(Database& db, int n) override
    {
        m_log.WriteHeader(QStringLiteral("Calculation Performed:  Average Daily Gain for all %1 animals").arg(n),
                          QStringLiteral("Calculate Average Daily Gain"), GetDatabaseDescription());
        m_weighings.emplace(db, WeighingsSql);
        m_updateWeighing.emplace(
            db,
            QStringLiteral("UPDATE \"RateOfGain\" SET \"Weight_Units\" = ?, \"Days_From_Birth\" = ? WHERE rowid = ?"));
        m_updateGain.emplace(db,
                             QStringLiteral("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ? WHERE rowid = ?"));
        m_updateRecentWeight.emplace(
            db, QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE rowid = ?"));
    }

    // The run goes on past an animal whose most recent weight fails: logged once.
    TAfterAnimal step(RunAnimal& a, Platform::FailureTally& recentWeightFailures) override
    {
        Statement& weighings = *m_weighings;
        bool failed = false;
        QList<WeighingRow> rows;
        // rowsRead says whether rows reflects the table, so the gain and most recent weight
        // sections can re-read after a failure.
        bool rowsRead = true;
        // Days from birth and units of the animal's weighings.
        try {
            rows = readRows(weighings, a.animalID);
            // Only rows whose units or days differ are written. The in-memory row is updated too,
            // so the gain below uses the new days without a re-read.
            for (WeighingRow& r : rows) {
                if (!r.w.dateWeighed.isValid() && !r.hasDescription)
                    continue;
                const std::optional<int> days = DaysFromBirth(a.dateOfBirth, r.w.dateWeighed);
                if (sameValue(r.units, a.units) && days == r.w.daysFromBirth)
                    continue;
                m_updateWeighing->reset();
                m_updateWeighing->bind(1, a.units);
                m_updateWeighing->bind(2, days ? QVariant(*days) : QVariant());
                m_updateWeighing->bind(3, r.rowId);
                m_updateWeighing->execute();
                r.units = a.units;
                r.w.daysFromBirth = days;
            }
        } catch (...) {
            Platform::loggedQuietly("CalculateAverageDailyGainForAllAnimals", "named in the run's log");
            rowsRead = false;
            failed = true;
            m_allOK = false;
            m_log.AddErrorBlock(QStringLiteral("Error: cannot update the Rate of Gain for all animals."));
        }

        // The gain.
        QString missing;
        bool gainDone = false;
        try {
            // Re-reading picks up whatever updates went through before the failure.
            if (!rowsRead) {
                rows = readRows(weighings, a.animalID);
                rowsRead = true;
            }
            const double gain = ComputeAverageDailyGain(weighingsOf(rows), a.birthWeight.value_or(0.0),
                                                        a.dateOfBirth.isValid(), missing);
            const std::optional<double> stored =
                IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt;
            // The gain is written only when it differs from the value the animal row already
            // holds, including emptying a gain that no longer qualifies.
            if (!sameNumber(stored, a.storedGain)) {
                m_updateGain->reset();
                m_updateGain->bind(1, NumberOrNull(stored));
                m_updateGain->bind(2, a.rowId);
                m_updateGain->execute();
            }
            gainDone = true;
        } catch (...) {
            Platform::loggedQuietly("CalculateAverageDailyGainForAllAnimals", "named in the run's log");
            failed = true;
            m_allOK = false;
            m_log.AddErrorBlock(QStringLiteral("Error: cannot calculate the Average Daily Gain for all animals."));
        }
        // Missing data is logged only after a gain was computed, and it makes the log be offered
        // at the end.
        if (gainDone && !missing.isEmpty()) {
            m_allOK = false;
            m_log.AddAnimalBlock(a.tagNo, QString(), missingMessage(missing));
        }

        // The most recent weight, from the same weighings.
        try {
            // If the re-read in the gain section also failed, this tries once more.
            if (!rowsRead)
                rows = readRows(weighings, a.animalID);
            const std::optional<double> recent =
                ChooseMostRecentWeight(latestWeighingWeight(rows), a.birthWeight, a.weaningWeight, a.yearlingWeight);
            if (!sameNumber(recent, a.storedRecentWeight)) {
                m_updateRecentWeight->reset();
                m_updateRecentWeight->bind(1, NumberOrNull(recent));
                m_updateRecentWeight->bind(2, a.rowId);
                m_updateRecentWeight->execute();
            }
        } catch (...) {
            // Counted in the tally, and the run moves on to the next animal instead of stopping.
            recentWeightFailures.note();
            // Offered with the log: a stale most recent weight must not pass unseen.
            m_allOK = false;
            m_log.Add(QStringLiteral("Error: cannot update the most recent weight for this animal."));
        }
        // Stop follows only a failed days-from-birth update or a failed gain; a failed most recent
        // weight alone continues.
        return failed ? TAfterAnimal::Stop : TAfterAnimal::Next;
    }

    // The success line is passed to FinishAllAnimalsLog with m_allOK; the result is true only when
    // no animal set m_allOK false.
    bool end() override
    {
        FinishAllAnimalsLog(
            m_log, m_allOK,
            QStringLiteral("Successfully calculated the Average Daily Gain for all animals in the current "
                           "database."));
        return m_allOK;
    }

    TResultsLog m_log;
    std::optional<Statement> m_weighings;
    std::optional<Statement> m_updateWeighing;
    std::optional<Statement> m_updateGain;
    std::optional<Statement> m_updateRecentWeight;
    bool m_allOK = true;
};

} // namespace

// RunForAllAnimals drives the run through the begin, start, step and end overrides above.
bool CalculateAverageDailyGainForAllAnimals(const QString& databaseName)
{
    AverageDailyGainRun run(databaseName);
    return RunForAllAnimals(run);
}
