/*
 * Times each whole-herd calculation twice, once through the program's own routines and once
 * through a raw-SQLite baseline, on equal copies of a generated herd, then compares what the two
 * sides leave in their stores. runDefs holds one RunDef per calculation. Each RunDef pairs the
 * program call with the baseline function and names which stored figures to empty first. A run's
 * position in that table is its index for every public function here. MeasureHerdRuns drives the
 * repetitions: it closes the herd database, refills both folders from the master, empties the
 * figures, flushes to disk, and times the program side through the caller's runner and the
 * baseline in-process. At the end it refills the program's folder and reopens the main database.
 */
#include "bench/herd/HerdRuns.h"

#include "bench/herd/BenchSupport.h"
#include "bench/herd/RawBaseline.h"

#include "calculations/dViews.h"
#include "calculations/pAdjustedWeights.h"
#include "calculations/pAverageDailyGain.h"
#include "calculations/pHerdSql.h"
#include "calculations/pWeightRatios.h"
#include "database/dLivestock.h"
#include "database/pHerdDatabase.h"
#include "database/pMostRecentWeights.h"

#if __has_include("calculations/pAllAnimalRuns.h")
#include "calculations/pAllAnimalRuns.h"
// Defined when the all-animals wrappers exist; both the adjusted-weights run and the copy run then
// call them directly instead of the per-animal loops below.
#define PASTORIN_HAS_ALL_ANIMAL_RUNS 1
#elif __has_include("calculations/pCopyWeights.h")
#include "calculations/pCopyWeights.h"
// Only the per-animal copy routine is present, so the copy run is still measured, through the loop
// in copyWeightsForAll.
#define PASTORIN_HAS_COPY_WEIGHTS 1
#endif

#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Table.h"

#include <QElapsedTimer>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <stdexcept>

namespace ts = Platform::TableStore;

namespace {

constexpr bool CalcYearling = true; // the menu items are ticked as shipped
constexpr bool UseDamFactors = true;

// Which stored figures clearFigures empties before a run; Nothing leaves the store as it was
// copied from the master.
enum class Clear { Nothing, Gains, RecentWeights };

// The figures a run writes are emptied on both copies first, so the run has all of its work.
void clearFigures(RawHerd& herd, Clear what)
{
    const char* sql = nullptr;
    if (what == Clear::Gains)
        sql = "UPDATE \"RateOfGain\" SET \"Days_From_Birth\" = NULL, \"Weight_Units\" = NULL; "
              "UPDATE \"LivestockData\" SET \"Average Daily Gain\" = NULL, \"Most Recent Weight\" = NULL;";
    else if (what == Clear::RecentWeights)
        sql = "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = NULL;";
    // sql stays null for Clear::Nothing, so nothing is executed for those runs.
    if (sql)
        RawExec(herd, sql);
}

// The program's table store and the baseline open the same SQLite file inside a herd folder: the
// folder path plus the fixed store name.
QString storeOf(const QString& folder)
{
    return folder + QStringLiteral("/Tables.sqlite");
}

// Reopens the herd database under the "Main Database" description at the path GetDatabasePath
// gives for it; MeasureHerdRuns calls it last so the data modules work on the herd again.
bool openMain()
{
    QString description = QStringLiteral("Main Database");
    QString path;
    GetDatabasePath(description, path);
    return OpenHerdDatabase(description, path);
}

// Releases both the program's herd database and the table-store session's hold on the folder
// before the folder is replaced.
void closeHerd(const QString& folder)
{
    CloseHerdDatabase();
    ts::Session::instance().closeFolder(folder);
}

// The all-animals adjusted weights as the Livestock screen runs them: a table of its own in
// "Tag No" order, every animal through CalculateAdjustedWeights, in one transaction.
void adjustedWeightsForAll()
{
#ifdef PASTORIN_HAS_ALL_ANIMAL_RUNS
    CalculateAdjustedWeightsForAllAnimals(CalcYearling, UseDamFactors);
#else
    ts::Table animals(HerdDatabaseName, QStringLiteral("LivestockData.DB"));
    // The SI_TagNo index makes the loop walk animals in Tag No order, the same order the
    // baseline's ORDER BY "Tag No" uses.
    animals.setIndexName(QStringLiteral("SI_TagNo"));
    animals.open();
    // The whole loop is one transaction, committed once at the end, as the baseline does with its
    // single BEGIN and COMMIT.
    ts::Transaction transaction(*DM_Livestock->dbLivestock);
    // message and missing are filled by each animal's call and never read here.
    QString message, missing;
    for (animals.first(); !animals.eof(); animals.next())
        CalculateAdjustedWeights(animals, CalcYearling, UseDamFactors, false, message, missing);
    transaction.commit();
#endif
}

#if defined(PASTORIN_HAS_ALL_ANIMAL_RUNS) || defined(PASTORIN_HAS_COPY_WEIGHTS)
// Feeds RunDef::available for the copy run; when false, the run is listed in the results but not
// measured, and copyWeightsForAll does nothing.
constexpr bool HasCopyWeights = true;
void copyWeightsForAll()
{
#ifdef PASTORIN_HAS_ALL_ANIMAL_RUNS
    CopyWeightsForAllAnimals();
#else
    ts::Table animals(HerdDatabaseName, QStringLiteral("LivestockData.DB"));
    ts::Table weighings(HerdDatabaseName, QStringLiteral("RateOfGain.db"));
    animals.open();
    weighings.open();
    ts::Transaction transaction(*DM_Livestock->dbLivestock);
    for (animals.first(); !animals.eof(); animals.next())
        // A row not written shows in the comparison of both copies.
        static_cast<void>(CopyWeightsToRateOfGain(animals, weighings, false));
    transaction.commit();
#endif
}
#else
constexpr bool HasCopyWeights = false;
void copyWeightsForAll() {}
#endif

#ifdef PASTORIN_HAS_ALL_ANIMAL_RUNS
// The "how" text of these two runs names the call actually timed, which depends on which program
// routines are built in.
const char* const AdjustedWeightsCall = "CalculateAdjustedWeightsForAllAnimals";
const char* const CopyWeightsCall = "CopyWeightsForAllAnimals";
#else
const char* const AdjustedWeightsCall = "CalculateAdjustedWeights per animal in Tag No order, one transaction";
const char* const CopyWeightsCall = "CopyWeightsToRateOfGain per animal, one transaction";
#endif

// name and how go into the report. clear is applied to both stores before each repetition. program
// runs against the open herd database, and raw against a RawHerd with the record-key prefix.
// available set to false marks a run that is reported but not measured.
struct RunDef {
    const char* name;
    const char* how;
    Clear clear;
    std::function<void()> program;
    std::function<void(RawHerd&, const QString& prefix)> raw;
    bool available = true;
};

const std::vector<RunDef>& runDefs()
{
    // Built on the first call and kept for the process. The vector's order is the run index used
    // by HerdRunCount, TimeProgramHerdRun, TimeRawHerdRun and the only filter.
    static const std::vector<RunDef> defs = {
        {"ADG for all", "CalculateAverageDailyGainForAllAnimals", Clear::Gains,
         [] { CalculateAverageDailyGainForAllAnimals(); },
         [](RawHerd& h, const QString&) { RawAverageDailyGainRun(h); }},
        {"adjusted weights for all", AdjustedWeightsCall, Clear::Nothing, adjustedWeightsForAll,
         [](RawHerd& h, const QString& p) { RawAdjustedWeightsRun(h, CalcYearling, UseDamFactors, p); }, true},
        {"weight ratios for all", "CalculateWeightRatios", Clear::Nothing, [] { CalculateWeightRatios(); },
         [](RawHerd& h, const QString&) { RawWeightRatioRun(h); }},
        {"most recent weights for all", "UpdateAllMostRecentWeights", Clear::RecentWeights,
         [] { UpdateAllMostRecentWeights(*DM_Livestock->tblLivestockDataTemp); },
         [](RawHerd& h, const QString&) { RawMostRecentWeightRun(h); }},
        {"copy weights for all", CopyWeightsCall, Clear::Nothing, copyWeightsForAll,
         [](RawHerd& h, const QString& p) { RawCopyWeightsRun(h, p); }, HasCopyWeights},
        {"birth averages, all years", "UpdateBirthAverages(\"[All Years]\", \"[All Groups]\")", Clear::Nothing,
         [] {
             // A missing views module or a false return becomes an exception, so the failure is
             // reported instead of being timed as a completed run.
             if (!DM_Views || !DM_Views->UpdateBirthAverages(AllYearsText, AllGroupsText))
                 throw std::runtime_error("UpdateBirthAverages failed");
         },
         [](RawHerd& h, const QString&) { RawBirthAveragesRun(h); }},
    };
    return defs;
}

} // namespace

int HerdRunCount()
{
    return int(runDefs().size());
}

// Times only the program call: nothing is refilled or cleared, so the caller prepares the open
// herd database. at() throws std::out_of_range for an index outside 0 to HerdRunCount()-1.
double TimeProgramHerdRun(int run)
{
    QElapsedTimer t;
    t.start();
    runDefs().at(size_t(run)).program();
    // Nanoseconds to fractional milliseconds; 2,500,000 ns gives 2.5.
    return t.nsecsElapsed() / 1e6;
}

double TimeRawHerdRun(int run, const QString& storeFile, const QString& prefix)
{
    const RunDef& def = runDefs().at(size_t(run));
    // Opening the store and clearFigures happen before the clock starts, so only def.raw is
    // measured; the connection closes when herd leaves scope, after the time is taken.
    RawHerd herd(storeFile.toUtf8().constData());
    clearFigures(herd, def.clear);
    QElapsedTimer t;
    t.start();
    def.raw(herd, prefix);
    return t.nsecsElapsed() / 1e6;
}

std::vector<HerdRunTimes> MeasureHerdRuns(const QString& herdFolder, const QString& masterFolder,
                                          const QString& rawFolder, const QString& prefix, int runs,
                                          const ProgramRunner& runProgram, const std::vector<int>& only)
{
    std::vector<HerdRunTimes> results;
    for (int i = 0; i < HerdRunCount(); ++i) {
        // With only = {3, 5}, runs 0 to 2 and 4 are skipped and get no entry, so results can be
        // shorter than HerdRunCount().
        if (!only.empty() && std::find(only.begin(), only.end(), i) == only.end())
            continue;
        const RunDef& def = runDefs()[size_t(i)];
        HerdRunTimes r;
        r.name = QString::fromLatin1(def.name);
        r.how = QString::fromLatin1(def.how);
        // An unavailable run keeps measured false, never enters the repetition loop, and is pushed
        // with empty timing lists and no comparison.
        r.measured = def.available;
        std::vector<double> program, raw;
        try {
            // finished turns false once the program side fails. That repetition's baseline is
            // still timed, then the loop stops and no comparison is made.
            bool finished = true;
            for (int k = 0; k < runs && r.measured; ++k) {
                closeHerd(herdFolder);
                // Both folders are refilled on every repetition, so each side starts from the
                // master data, not from what the previous repetition wrote.
                if (!ReplaceFolder(masterFolder, herdFolder) || !ReplaceFolder(masterFolder, rawFolder))
                    throw std::runtime_error("cannot copy the generated herd");
                {
                    // Scoped so this raw connection to the program's store is closed before the
                    // program side opens the same file.
                    RawHerd herd(storeOf(herdFolder).toUtf8().constData());
                    clearFigures(herd, def.clear);
                }
                // Each side starts with nothing waiting to be written: the two folder copies
                // above are written back before either clock starts, not inside the side
                // timed first.
                ::sync();
                QString error;
                // A nullopt means the program side failed or was stopped; its error text is kept
                // in the result.
                const std::optional<double> ms = runProgram(i, error);
                if (ms) {
                    program.push_back(*ms);
                } else {
                    r.error = error;
                    finished = false;
                }

                // This connection stays open through the timed baseline and closes at the end of
                // the iteration.
                RawHerd herd(storeOf(rawFolder).toUtf8().constData());
                clearFigures(herd, def.clear);
                ::sync();
                QElapsedTimer t;
                t.start();
                def.raw(herd, prefix);
                raw.push_back(t.nsecsElapsed() / 1e6);
                if (!finished)
                    break;
            }
            // Only the stores of the last repetition are compared, since every repetition starts
            // both folders again from the master.
            if (r.measured && finished) {
                r.difference = CompareHerdFigures(storeOf(herdFolder), storeOf(rawFolder));
                r.compared = true;
            }
        } catch (const std::exception& e) {
            // Any exception, such as a failed folder copy, ends this run's repetitions but not the
            // later runs; the timings gathered so far still get medians.
            r.error = QString::fromUtf8(e.what());
        }
        r.programMs = Median(program);
        r.rawMs = Median(raw);
        results.push_back(r);
    }
    // The program's folder is left holding master data, not the last run's output, before the main
    // database is reopened.
    closeHerd(herdFolder);
    ReplaceFolder(masterFolder, herdFolder);
    openMain();
    return results;
}
