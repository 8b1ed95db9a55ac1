/*
 * Runs two whole-herd jobs on the hooks of TAllAnimalsRun: calculating the adjusted weights of
 * every animal, and copying each animal's vital-stats weights into "RateOfGain" rows. Both jobs
 * build, in their start hook, a RunKeys that hands out the record keys of inserted rows and a
 * RunFigures that rewrites an animal's gain and most recent weight from one read of its weighings.
 * Their prepared statements need the run's database, so they live in std::optional members. The
 * adjusted run stops at the first animal that returns cwFailed; the copy run goes on past failed
 * animals and offers the error log at its end.
 */
#include "calculations/pAllAnimalRuns.h"

#include "calculations/pAdjustedWeights.h"
#include "calculations/pAverageDailyGain.h"
#include "calculations/pCopyWeights.h"
#include "calculations/pHerdSql.h"
#include "calculations/pResultsLog.h"
#include "calculations/pRunAnimals.h"

#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pMostRecentWeights.h"
#include "database/pRecordKeys.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/Rounding.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/TextFileViewer.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

#include <QFile>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace Platform::TableStore;

namespace {

const QString CRLF = QStringLiteral("\r\n");
const QString Source = QStringLiteral("TfrmLivestockData");

const QString AdjustedRunError = QStringLiteral(
    "Error: cannot calculate the Adjusted Weights for all animals.\r\n"
    "Please exit the program then re-open the program, run Optimize Current Database (under the utilities menu), "
    "and try the calculation again.");
const QString CopyRunError = QStringLiteral(
    "Error: cannot copy the Weights from the Vital Stats page for all animals.\r\n"
    "Please exit the program then re-open the program, run Optimize Current Database (under the utilities menu), "
    "and try the copy again.");
const QString CopyFailedQuestion =
    QStringLiteral("Warning: the Weights from Vital Stats could not be copied for all animals.\r\n\r\n"
                   "Do you want to view the error log?");
const QString RecentWeightError = QStringLiteral("Error: cannot update the most recent weight for the current animal.");

// Two empty figures match, and an empty figure never matches a number, so clearing a stored 0
// counts as a change. Numbers are compared exactly: 1.25 and 1.25 match, 1.25 and 1.2500001 do
// not.
bool sameNumber(const std::optional<double>& a, const std::optional<double>& b)
{
    return a && b ? *a == *b : !a && !b;
}

// Record keys for the rows a run inserts: the herd's prefix read once, the first counter
// taken (and repaired when broken) as for every new detail row, the following ones counted
// on in the ID table by one statement each.
class RunKeys {
public:
    // Nothing is read here; the prefix and the counter are fetched on the first call of next().
    explicit RunKeys(Database& db) : m_db(db) {}

    // start() runs once only. If it leaves no prefix or no positive counter, every later call
    // returns empty and nothing is retried. The first key uses the counter that start() read. Each
    // later key first writes counter+1 into the ID row and only then advances m_counter. For
    // example, a first counter of 42 gives prefix+"…42", then 43 is written and prefix+"…43" is
    // returned.
    QString next()
    {
        if (!m_started) {
            m_started = true;
            start();
        }
        if (m_prefix.isEmpty() || m_counter <= 0)
            return {};
        if (!m_handedFirst) {
            m_handedFirst = true;
            return m_prefix + counterText(m_counter);
        }
        // Prepared only when a second key is needed, then reused for the rest of the run.
        if (!m_store)
            m_store =
                std::make_unique<Statement>(m_db, QStringLiteral("UPDATE \"IDTable\" SET \"ID\" = ? WHERE rowid = ?"));
        const QString counter = counterText(m_counter + 1);
        m_store->reset();
        m_store->bindText(1, counter).bindInteger(2, m_idRow);
        // If the update touches no row, the counter is not advanced and empty is returned, so the
        // next call tries the same number again.
        if (m_store->execute() != 1)
            return {};
        ++m_counter;
        return m_prefix + counter;
    }

private:
    // Pads with zeros to RecordCounterLength digits. With a length of 6, 43 gives "000043"; a
    // longer number is not cut.
    static QString counterText(qint64 n)
    {
        return QStringLiteral("%1").arg(n, RecordCounterLength, 10, QLatin1Char('0'));
    }

    QString firstCounter()
    {
        Table ids(m_db.name(), QStringLiteral("IDTable.db"));
        return NextID(&ids, QStringLiteral("ID"));
    }

    // An empty or "0" counter is taken as broken. The repair is tried once and the counter is read
    // again only when UpdateMaxID reports success. The rowid of the ID row that holds the counter
    // is kept so that next() updates exactly that row.
    void start()
    {
        try {
            m_prefix = GetDatabasePrefix(GetCommonFolder(), GetDatabaseDescription());
            QString counter = firstCounter();
            if ((counter.isEmpty() || counter == QLatin1String("0"))
                && UpdateMaxID(m_db.folder(), QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID")))
                counter = firstCounter();
            if (counter.isEmpty() || counter == QLatin1String("0"))
                return;
            const QVariant row =
                m_db.scalar(QStringLiteral("SELECT rowid FROM \"IDTable\" WHERE \"ID\" = ? LIMIT 1"), {counter});
            // No row holds the counter: m_counter stays 0 and no keys are handed out.
            if (!row.isValid())
                return;
            m_idRow = row.toLongLong();
            m_counter = counter.toLongLong();
        } catch (...) {
            Platform::loggedQuietly("RunKeys::start", "no keys: each row of the run that needs one is refused");
            // Whatever was read before the exception, a zero counter makes every next() return
            // empty.
            m_counter = 0;
        }
    }

    Database& m_db;
    bool m_started = false;
    bool m_handedFirst = false;
    QString m_prefix;
    qint64 m_counter = 0;
    qint64 m_idRow = 0;
    std::unique_ptr<Statement> m_store;
};

// The gain and most recent weight of one animal from one read of its weighings, written
// only when they changed. As CalculateAverageDailyGain and UpdateMostRecentWeight do for a
// dataset: a failure leaves both stored figures as they were and is logged.
class RunFigures {
public:
    // A row must match the ID both ignoring case and exactly, so only exact matches count.
    // Ordering by date, then rowid, makes the last row the latest weighing, with ties going to the
    // row inserted last.
    explicit RunFigures(Database& db)
        : m_weighings(db, QStringLiteral("SELECT \"Date_Weighed\", \"Weight\", \"Days_From_Birth\" FROM \"RateOfGain\" "
                                         "WHERE \"Animal ID\" = ?1 COLLATE NOCASE AND \"Animal ID\" = ?1 "
                                         "ORDER BY \"Date_Weighed\", rowid")),
          m_update(db, QStringLiteral("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = ?, "
                                      "\"Most Recent Weight\" = ? WHERE rowid = ?"))
    {}

    // The gain is stored, rounded to 2 decimals, only when IsStoredGain accepts it; otherwise the
    // column is set null. The most recent weight comes from the latest weighing or the vital-stats
    // weights. The row is written only when either figure differs from the animal's cached values.
    // The cache is then updated, so a second call with unchanged weighings writes nothing.
    bool update(RunAnimal& a, bool ShowMessages, QString& Message)
    {
        Message.clear();
        try {
            QList<TWeighing> weighings;
            m_weighings.reset();
            m_weighings.bind(1, a.animalID);
            while (m_weighings.step())
                weighings.append({StoredDate(m_weighings.value(0)), StoredNumber(m_weighings.value(1)),
                                  StoredInteger(m_weighings.value(2))});
            // Releases the query so the same statement can be bound again for the next animal.
            m_weighings.reset();

            QString missing;
            const double gain =
                ComputeAverageDailyGain(weighings, a.birthWeight.value_or(0.0), a.dateOfBirth.isValid(), missing);
            const std::optional<double> storedGain =
                IsStoredGain(gain) ? std::optional<double>(RoundToDecimals(gain, 2)) : std::nullopt;
            const std::optional<double> recent =
                ChooseMostRecentWeight(weighings.isEmpty() ? std::nullopt : weighings.last().weight, a.birthWeight,
                                       a.weaningWeight, a.yearlingWeight);
            if (!sameNumber(storedGain, a.storedGain) || !sameNumber(recent, a.storedRecentWeight)) {
                m_update.reset();
                m_update.bindAll({NumberOrNull(storedGain), NumberOrNull(recent), a.rowId});
                m_update.execute();
                a.storedGain = storedGain;
                a.storedRecentWeight = recent;
            }
            // Missing inputs produce a message but still count as success: the figures that could
            // be had were written.
            if (!missing.isEmpty()) {
                Message =
                    QStringLiteral("The following information has not been entered for this animal: ") + CRLF + missing;
                if (ShowMessages)
                    Platform::messages().showInformation(Message);
            }
            return true;
        } catch (...) {
            m_weighings.reset();
            Platform::reportFailure("RunFigures::update",
                                    QStringLiteral("Error: cannot calculate the Average Daily Gain for the animal: ")
                                        + a.tagNo,
                                    ShowMessages);
            Message = RecentWeightError;
            Platform::reportFailure("RunFigures::update", Message, ShowMessages);
            return false;
        }
    }

private:
    Statement m_weighings;
    Statement m_update;
};

// The run's animal table must hold what the user typed last.
void postAnimals()
{
    // Without the module or its table, nothing is posted; a failed post throws out of prepare.
    if (!DM_Livestock || !DM_Livestock->tblLivestockData)
        return;
    PostDataSet(DM_Livestock->tblLivestockData).throwIfFailed();
}

// The module's tables see the rows the run wrote (each keeps its current record).
void refreshModuleTables(bool animalsToo)
{
    if (!DM_Livestock)
        return;
    // Each refresh is guarded separately, so one failing table still lets the others refresh.
    // Inactive tables, and tables being edited, are skipped so that unsaved edits are kept.
    const auto refresh = [](DataSet* ds) {
        Platform::quietly("pAllAnimalRuns", "the run's rows are written; the screens show them on their next refresh",
                          [&] {
                              if (ds && ds->isActive() && !ds->isEditing())
                                  ds->refresh();
                          });
    };
    if (animalsToo)
        refresh(DM_Livestock->tblLivestockData);
    refresh(DM_Livestock->tblRateOfGain);
    refresh(DM_Livestock->tblRateOfGainChart);
}

// One animal's copy of its vital-stats weights; false when a row could not be written.
bool copyAnimal(RunAnimal& a, Statement& exists, Statement& insert, RunKeys& keys, RunFigures& figures,
                Platform::FailureTally& failures)
{
    // An animal with no vital-stats weighings succeeds without its figures being recomputed.
    const QList<TVitalStatsWeighing> rows =
        VitalStatsWeighings(a.dateOfBirth, a.birthWeight, a.weaningWeight, a.weaningDate, a.yearlingWeight);
    if (rows.isEmpty())
        return true;
    try {
        for (const TVitalStatsWeighing& row : rows) {
            exists.reset();
            exists.bindAll({a.animalID, row.dateWeighed});
            const bool found = exists.step();
            exists.reset();
            // A weighing already stored on that date is kept, and no row is inserted for it.
            if (found)
                continue;
            const QString key = keys.next();
            // Rows inserted before this point stay written; the animal is reported as failed.
            if (key.isEmpty()) {
                ShowError(QStringLiteral("Error: cannot insert a new rate of gain record."), Source, false);
                return false;
            }
            insert.reset();
            insert.bindAll({key, a.animalID, row.dateWeighed, row.description, row.weight, a.units, row.daysFromBirth});
            insert.execute();
        }
    } catch (...) {
        // Resetting both statements lets the next animal reuse them after the failure.
        failures.note();
        exists.reset();
        insert.reset();
        return false;
    }
    QString message;
    // A gain or most recent weight left stale is a failure the user is told about.
    return figures.update(a, false, message);
}

class AdjustedWeightsRun final : public TAllAnimalsRun {
public:
    AdjustedWeightsRun(bool CalcYearling, bool UseDamFactors)
        : TAllAnimalsRun({"CalculateAdjustedWeightsForAllAnimals", QString(), RunAnimalsByTagNo,
                          QStringLiteral("Calculating Adjusted Weights for all %1 animals..."), 3, AdjustedRunError,
                          "the animal's adjusted weights are not all written", true}),
          m_calcYearling(CalcYearling), m_useDamFactors(UseDamFactors),
          m_log(TResultsLogKind::AdjustedWeights, GetDatabaseFolder())
    {}

private:
    void prepare() override { postAnimals(); }

    // Removes the previous log so that the file holds only this run's results.
    void begin(Database&) override
    {
        if (QFile::exists(m_log.fileName()))
            QFile::remove(m_log.fileName());
    }

    // The calculation takes its keys from this run's RunKeys. Re-reading the weighing table per
    // animal is turned off because end() and failed() refresh the module tables once. The log
    // header names the weaning description, and the yearling one when it is calculated.
    void start(Database& db, int) override
    {
        m_keys.emplace(db);
        m_run.emplace(db, [this] { return m_keys->next(); });
        m_run->RefreshWeighingsPerAnimal = false;
        QString performed = QStringLiteral("Calculations performed: \"") + m_run->Description(false) + QLatin1Char('"');
        if (m_calcYearling)
            performed += QStringLiteral(", \"") + m_run->Description(true) + QLatin1Char('"');
        m_log.WriteHeader(performed + QLatin1Char('.'), QStringLiteral("Calculate All Adjusted Weights"),
                          GetDatabaseDescription());
        m_figures.emplace(db);
    }

    // Messages are never shown per animal; they go to the log. Only cwFailed stops the run.
    // Missing data or a message logs the animal, marks the run as not all OK, and moves on to the
    // next animal. The figures lambda holds a by reference, so it is valid only during this call.
    TAfterAnimal step(RunAnimal& a, Platform::FailureTally&) override
    {
        QString message, missing;
        const quint8 code =
            CalculateAnimalAdjustedWeights(a.fields, *m_run, m_calcYearling, m_useDamFactors, false, message, missing,
                                           [this, &a](bool show, QString& m) { return m_figures->update(a, show, m); });
        const bool failed = code == cwFailed;
        if (failed) {
            m_allOK = false;
            m_log.AddErrorBlock(QStringLiteral("Error: cannot calculate the Adjusted Weights for all animals."));
        }
        if (!message.isEmpty() || !missing.isEmpty()) {
            m_allOK = false;
            m_log.AddAnimalBlock(a.tagNo, missing, message);
        }
        return failed ? TAfterAnimal::Stop : TAfterAnimal::Next;
    }

    bool end() override
    {
        FinishAllAnimalsLog(
            m_log, m_allOK,
            QStringLiteral("Successfully calculated the Adjusted Weights for all animals in the current "
                           "database."));
        refreshModuleTables(true);
        return m_allOK;
    }

    // Rows written before the failure still become visible in the module's tables.
    void failed() override { refreshModuleTables(true); }

    const bool m_calcYearling;
    const bool m_useDamFactors;
    TResultsLog m_log;
    // Declared before m_run so that m_run, whose key callback calls m_keys, is destroyed first.
    std::optional<RunKeys> m_keys;
    std::optional<TCalcWeightsRun> m_run;
    std::optional<RunFigures> m_figures;
    bool m_allOK = true;
};

class CopyWeightsRun final : public TAllAnimalsRun {
public:
    CopyWeightsRun()
        : TAllAnimalsRun({"CopyWeightsForAllAnimals", QString(), RunAnimalsByAnimalID,
                          QStringLiteral("Copying Weights from Vital Stats for %1 animals..."), -1, CopyRunError,
                          "the animal's weighings are not all written", false})
    {}

private:
    void prepare() override { postAnimals(); }

    // The existence check binds the animal ID and the date; the insert binds the seven columns in
    // the order listed.
    void start(Database& db, int) override
    {
        m_keys.emplace(db);
        m_figures.emplace(db);
        m_exists.emplace(db, RealWeighingOnDateSql);
        m_insert.emplace(db, QStringLiteral("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", "
                                            "\"Date_Weighed\", \"Weight_Description\", \"Weight\", \"Weight_Units\", "
                                            "\"Days_From_Birth\") VALUES (?,?,?,?,?,?,?)"));
    }

    // Each failed animal is reported; why its rows were not written is logged once in the
    // tally, which ends before the user is offered the log.
    TAfterAnimal step(RunAnimal& a, Platform::FailureTally& failures) override
    {
        // A failed animal does not stop the run; it is reported and the run goes on to the next
        // animal.
        if (!copyAnimal(a, *m_exists, *m_insert, *m_keys, *m_figures, failures)) {
            m_allCopied = false;
            ShowError(CopyRunError, Source, false);
        }
        return TAfterAnimal::Next;
    }

    // The done message is shown even when some animals failed; the question that follows offers
    // the error log in that case.
    bool end() override
    {
        Platform::messages().showInformation(QStringLiteral("Done copying Weights from Vital Stats for all animals."));
        refreshModuleTables(true);
        // The failures went to the error log only; without this they would pass unseen.
        if (!m_allCopied && Platform::messages().askYesNo(CopyFailedQuestion))
            Platform::openTextFile(GetErrorLogFileName());
        return m_allCopied;
    }

    void failed() override { refreshModuleTables(true); }

    std::optional<RunKeys> m_keys;
    std::optional<RunFigures> m_figures;
    std::optional<Statement> m_exists;
    std::optional<Statement> m_insert;
    bool m_allCopied = true;
};

} // namespace

// Returns what RunForAllAnimals returns for the run; its end() yields false when any animal was
// logged.
bool CalculateAdjustedWeightsForAllAnimals(bool CalcYearling, bool UseDamFactors)
{
    AdjustedWeightsRun run(CalcYearling, UseDamFactors);
    return RunForAllAnimals(run);
}

bool CopyWeightsForAllAnimals()
{
    CopyWeightsRun run;
    return RunForAllAnimals(run);
}
