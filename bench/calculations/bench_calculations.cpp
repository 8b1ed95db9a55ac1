// The herd runs on a generated herd (50,000 animals with 8 weighings each unless
// PASTORIN_BENCH_ANIMALS says otherwise): average daily gain, weight ratios and most recent
// weights for all animals, each against a raw-SQLite baseline that computes the same figures
// in the same run. Prints both times and the ratio of each pair at the end.

#include "HerdGenerator.h"
#include "RawBaseline.h"

#include "calculations/pPerformance.h"
#include "database/pMostRecentWeights.h"
#include "database/pVRKCommon.h"

#include "core/AppFolder.h"
#include "core/Messages.h"
#include "tablestore/Database.h"
#include "tablestore/Session.h"
#include "tablestore/Table.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>

using namespace Platform::TableStore;

namespace {

// Holds the state all benchmarks share through the global pointer below. main owns it on its
// stack, and its temporary folder holds the herd and serves as the application folder.
struct Bench {
    QTemporaryDir dir;
    GeneratedHerd herd;
    Database* db = nullptr;
    std::unique_ptr<RawHerd> raw;
    Platform::MessageRecorder messages; // every question answered No
};
// Set in main before any benchmark is registered.
Bench* bench = nullptr;

// Each iteration first clears the figures its run writes, with the timer paused, so every timed
// run recomputes the whole herd. The animal count is attached as a counter after the loop.
template <typename Run>
void timed(benchmark::State& state, HerdFigures figures, Run run)
{
    for (auto _ : state) {
        state.PauseTiming();
        ClearHerdFigures(*bench->db, figures);
        state.ResumeTiming();
        run();
    }
    state.counters["animals"] = bench->herd.animals;
}

void BM_AverageDailyGain_Store(benchmark::State& state)
{
    timed(state, HerdFigures::Gains, [] { CalculateAverageDailyGainForAllAnimals(); });
}
void BM_AverageDailyGain_RawSQLite(benchmark::State& state)
{
    timed(state, HerdFigures::Gains, [] { RawAverageDailyGainRun(*bench->raw); });
}
void BM_WeightRatios_Store(benchmark::State& state)
{
    timed(state, HerdFigures::Ratios, [] { CalculateWeightRatios(); });
}
void BM_WeightRatios_RawSQLite(benchmark::State& state)
{
    timed(state, HerdFigures::Ratios, [] { RawWeightRatioRun(*bench->raw); });
}
void BM_MostRecentWeights_Store(benchmark::State& state)
{
    timed(state, HerdFigures::RecentWeights, [] {
        // The table is opened inside the timed lambda, so opening it counts toward the store time.
        Table animals(QStringLiteral("VRK_Livestock"), QStringLiteral("LivestockData.DB"));
        UpdateAllMostRecentWeights(animals);
    });
}
void BM_MostRecentWeights_RawSQLite(benchmark::State& state)
{
    timed(state, HerdFigures::RecentWeights, [] { RawMostRecentWeightRun(*bench->raw); });
}

// Keeps each run's time for the ratios at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Prints as usual, then keeps each run's adjusted real time, in the benchmark's unit of
    // milliseconds here. A later report with the same name replaces the earlier one.
    void ReportRuns(const std::vector<Run>& runs) override
    {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;
};

// The reported name can carry suffixes the library adds for the iteration count and real time, so
// runs are matched on a starts-with test. The first match in the map's sorted order wins, and none
// gives "".
std::string findRun(const std::map<std::string, double>& times, const std::string& prefix)
{
    for (const auto& [name, t] : times)
        if (name.rfind(prefix, 0) == 0)
            return name;
    return {};
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    const char* env = std::getenv("PASTORIN_BENCH_ANIMALS");
    // atoi gives 0 for text that is not a number, so "abc" generates an empty herd.
    const int animals = env ? std::atoi(env) : 50000;

    Bench b;
    bench = &b;
    Platform::setApplicationFolderForTesting(b.dir.path());
    const QString folder = b.dir.filePath(QStringLiteral("Herd"));
    QDir().mkpath(folder);
    // The program's settings name the generated folder and its description before any run.
    SavedSettings.DatabasePath = folder;
    SavedSettings.DatabaseDescription = QStringLiteral("Generated Herd");

    QElapsedTimer generation;
    generation.start();
    b.herd = GenerateHerd(folder, animals, 8);
    // The database GenerateHerd registered, used by ClearHerdFigures.
    b.db = Session::instance().findDatabase(QStringLiteral("VRK_Livestock"));
    std::printf("Generated %d animals with %d weighings each in %.1f s\n", animals, 8, generation.elapsed() / 1000.0);
    // A second connection on the same store file, used only by the raw runs.
    b.raw = std::make_unique<RawHerd>(QDir(folder).filePath(QStringLiteral("Tables.sqlite")).toUtf8().constData());

    // Three iterations each. Registration puts Store before RawSQLite in each pair.
    const int iterations = 3;
    benchmark::RegisterBenchmark("AverageDailyGain/Store", BM_AverageDailyGain_Store)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark("AverageDailyGain/RawSQLite", BM_AverageDailyGain_RawSQLite)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark("WeightRatios/Store", BM_WeightRatios_Store)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark("WeightRatios/RawSQLite", BM_WeightRatios_RawSQLite)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark("MostRecentWeights/Store", BM_MostRecentWeights_Store)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();
    benchmark::RegisterBenchmark("MostRecentWeights/RawSQLite", BM_MostRecentWeights_RawSQLite)
        ->Unit(benchmark::kMillisecond)->Iterations(iterations)->UseRealTime();

    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);

    std::printf("\n%-20s %14s %14s %8s\n", "run (all animals)", "store ms", "raw SQLite ms", "ratio");
    for (const char* run : {"AverageDailyGain", "WeightRatios", "MostRecentWeights"}) {
        const std::string store = findRun(reporter.times, std::string(run) + "/Store");
        const std::string raw = findRun(reporter.times, std::string(run) + "/RawSQLite");
        if (store.empty() || raw.empty())
            continue;
        // The ratio is store time over raw time, and a raw time of 0 prints 0.00x. Only values
        // above 3 are flagged, so 900 ms against 300 ms prints 3.00x with no note.
        const double s = reporter.times[store], r = reporter.times[raw];
        std::printf("%-20s %14.1f %14.1f %7.2fx%s\n", run, s, r, r > 0 ? s / r : 0.0,
                    r > 0 && s / r > 3.0 ? "  (above 3x)" : "");
    }
    // The raw connection closes before the store closes the folder. Clearing the application
    // folder comes last, before the temporary folder is removed with b.
    b.raw.reset();
    Session::instance().closeFolder(folder);
    benchmark::Shutdown();
    Platform::setApplicationFolderForTesting(QString());
    return 0;
}
