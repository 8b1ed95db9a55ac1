// Backup and restore of a generated 50,000-animal herd against "zip -r" and "unzip" of
// the same folder, in the same run. After the timed runs the mean times and the ratios
// are printed; the goal is a ratio of at most 1.5 for both.

#include "ScreenHooks.h"
#include "dLivestock.h"
#include "dVRKLists.h"
#include "pBackupRestore.h"
#include "pCommon.h"
#include "pCommonZip.h"
#include "pHerdDatabase.h"
#include "pVRKCommon.h"

#include "core/AppFolder.h"
#include "core/Messages.h"
#include "tablestore/Database.h"
#include "tablestore/Session.h"
#include "tablestore/Statement.h"
#include "tablestore/Table.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace ts = Platform::TableStore;

namespace {

// Each generated herd has this many animals. main prints the same figure next to the store file
// size.
constexpr int kAnimals = 50000;
// Each animal gets this many RateOfGain rows, so 50,000 × 4 = 200,000 weighings with keys 1 to
// 200,000.
constexpr int kWeighings = 4;

// Stopwatch destructors fill this map and mean reads it. Timings with the same name from different
// iterations add up under one key.
std::map<std::string, std::pair<double, int>> totals; // name -> (seconds, runs)

// Times one scope. The destructor runs on every exit from the scope, including the break after a
// failed run, so that run's seconds and count are added as well.
struct Stopwatch {
    explicit Stopwatch(const char* name) : name(name), start(std::chrono::steady_clock::now()) {}
    ~Stopwatch()
    {
        auto& t = totals[name];
        t.first += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        ++t.second;
    }
    // Only the pointer is kept, so the name must outlive the Stopwatch. Every caller passes a
    // string literal.
    const char* name;
    std::chrono::steady_clock::time_point start;
};

// Returns the average seconds per run: total seconds divided by runs, for example 0.9 s over 3
// runs gives 0.3. A name that never ran gives 0.0, which main uses to skip its line. operator[]
// also inserts an empty entry for that name.
double mean(const std::string& name)
{
    const auto& t = totals[name];
    return t.second ? t.first / t.second : 0.0;
}

// Copies a folder tree by hand. It makes the target, copies each file, recurses into each
// subfolder and stops at the first failure with false. QFile::copy fails when the target file
// already exists, so the target must not hold the same files.
bool copyFolder(const QString& from, const QString& to)
{
    if (!QDir().mkpath(to))
        return false;
    // Without the Subdirectories flag only direct children are listed, and the recursion covers
    // deeper levels.
    QDirIterator it(from, QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString source = it.next();
        const QString target = to + "/" + it.fileName();
        if (it.fileInfo().isDir() ? !copyFolder(source, target) : !QFile::copy(source, target))
            return false;
    }
    return true;
}

// A full herd database: the shipped empty tables, then animals with their weighings,
// medical and expense rows written through the table store in one transaction.
void GenerateHerd(const QString& folder)
{
    // The LivestockData and RateOfGain tables that the statements below insert into come from this
    // archive, so it must be unpacked before the statements are prepared.
    UnzipAll(folder, GetCommonFolder() + "/EmptyTables.zip");
    ts::Database db(ts::Session::instance(), QString(), folder);
    // A single transaction covers all 250,000 inserts and is committed only after the loop.
    ts::Transaction tr(db);
    ts::Statement animal(db, "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Dam ID\", \"Sex\", "
                             "\"Date of Birth\", \"Birth Weight\", \"Weaning Weight\", \"Yearling Weight\") "
                             "VALUES (?,?,?,?,?,?,?,?)");
    ts::Statement weighing(db, "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", "
                               "\"Weight\", \"Weight_Description\") VALUES (?,?,?,?,?)");
    const char* sexes[4] = {"F", "M", "S", "B"};
    int key = 0;
    for (int i = 1; i <= kAnimals; ++i) {
        // The id is "0001" followed by i padded to 11 digits, so i = 42 gives "000100000000042".
        const QString id = QStringLiteral("0001%1").arg(i, 11, 10, QLatin1Char('0'));
        // Birth dates repeat every 700 animals, so i = 700 falls on the same day as i = 0.
        const QDate birth = QDate(2001, 1, 1).addDays(i % 700);
        animal.reset();
        // Even animals above 100 name animal i/2 as dam (202 names 101), and all others get "-1".
        // Sex follows i % 4, so i = 1 is "M". Birth weights run 60–89, weaning weights 450–649 and
        // yearling weights 800–1099.
        animal.bindAll({id, QStringLiteral("T%1").arg(i, 7, 10, QLatin1Char('0')),
                        i > 100 && i % 2 == 0 ? QStringLiteral("0001%1").arg(i / 2, 11, 10, QLatin1Char('0'))
                                              : QStringLiteral("-1"),
                        QString::fromLatin1(sexes[i % 4]), birth, 60.0 + i % 30, 450.0 + (i * 13) % 200,
                        800.0 + (i * 17) % 300});
        animal.execute();
        for (int w = 0; w < kWeighings; ++w) {
            weighing.reset();
            // The weighing key counts across all animals. Weighing w is taken 30·(w+1) days after
            // birth and weighs 125, 180, 235 or 290 plus (i·7+w) % 31.
            weighing.bindAll({QStringLiteral("0001%1").arg(++key, 11, 10, QLatin1Char('0')), id,
                              birth.addDays(30 * (w + 1)), 70.0 + 55.0 * (w + 1) + (i * 7 + w) % 31,
                              QStringLiteral("Weighing %1").arg(w + 1)});
            weighing.execute();
        }
    }
    tr.commit();
    // The herd is closed once written. Later steps reach it only as files on disk or through the
    // backup and restore calls.
    db.close();
    ts::Session::instance().closeFolder(folder);
}

// Runs a program to completion in workingFolder, with no timeout on the wait. It returns true only
// for a normal exit with code 0. A program that fails to start makes waitForFinished return false.
bool run(const QString& program, const QStringList& args, const QString& workingFolder)
{
    QProcess p;
    p.setWorkingDirectory(workingFolder);
    p.start(program, args);
    return p.waitForFinished(-1) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
}

// A program folder with the shipped Common and TblDef folders, the data modules started
// (which makes and opens "Main Database"), and the generated herd in a folder of its own.
struct World {
    // The temporary folder holds everything a run writes. It is removed when the static World is
    // destroyed at program exit.
    QTemporaryDir tmp;
    QString herd;
    QString archive; // a backup of the herd made through BackupHerdDatabase
    std::unique_ptr<Platform::MessageRecorder> messages;
    std::unique_ptr<TDM_Livestock> livestock;
    std::unique_ptr<TDM_VRKLists> lists;

    World()
    {
        // The application folder is pointed at the temporary copy before the settings are loaded
        // and the data modules are made. The results of copyFolder are not checked.
        const QString shipped = QStringLiteral(PASTORIN_PROGRAM_DIR);
        for (const char* sub : {"Common", "TblDef"})
            copyFolder(shipped + "/" + sub, tmp.filePath(sub));
        Platform::setApplicationFolderForTesting(tmp.path());
        messages = std::make_unique<Platform::MessageRecorder>();
        LoadSettings();
        livestock = std::make_unique<TDM_Livestock>();
        lists = std::make_unique<TDM_VRKLists>();

        herd = tmp.filePath("Herd");
        QDir().mkpath(herd);
        GenerateHerd(herd);
        // The result is not checked. Restore and unzip read the archive path this call fills in,
        // so both depend on this backup and not on BM_BackupHerdDatabase.
        BackupHerdDatabase("Bench Herd", herd, tmp.filePath("Archives"), "Bench Herd.zip", archive);
    }

    // Drops the database a restore added, so every run restores into a new database.
    void forgetRestored()
    {
        // The databases list is opened on demand.
        ts::Table* list = DM_Livestock->tblDatabases;
        if (!list->isActive())
            list->open();
        QString restored;
        // Only the first entry described "Bench Herd" is removed. Its folder path is read before
        // the record is deleted.
        if (list->locate("Description", "Bench Herd", ts::LocateOption::CaseInsensitive)) {
            restored = list->fieldByName("Database Path").asString();
            list->deleteRecord();
        }
        // Main Database is reopened before the restored folder is closed and deleted, so the
        // restored herd is no longer the open database when its files go away.
        QString description = "Main Database";
        QString path;
        GetDatabasePath(description, path);
        OpenHerdDatabase(description, path);
        // If no entry was found, nothing is deleted from disk.
        if (!restored.isEmpty()) {
            ts::Session::instance().closeFolder(restored);
            QDir(restored).removeRecursively();
        }
    }
};

// The World is built on the first call, which comes before the first benchmark's loop, so
// generating the herd is not timed. main also calls this, which builds the World when no benchmark
// ran.
World& world()
{
    static World w;
    return w;
}

// Each iteration writes run.zip into Backups. The timed scope covers only the BackupHerdDatabase
// call.
void BM_BackupHerdDatabase(benchmark::State& state)
{
    World& w = world();
    const QString dest = w.tmp.filePath("Backups");
    for (auto _ : state) {
        QString archive;
        {
            Stopwatch sw("backup");
            if (BackupHerdDatabase("Bench Herd", w.herd, dest, "run.zip", archive) != BackupDone) {
                state.SkipWithError("backup failed");
                break;
            }
        }
        // Deleting the archive is left out of the timing, so the next backup again writes a new
        // file.
        state.PauseTiming();
        QFile::remove(archive);
        state.ResumeTiming();
    }
}

// zip runs from inside the herd folder on ".", so the archive stores relative paths. Its output
// lies one level up and is never part of its own input.
void BM_ZipR(benchmark::State& state)
{
    World& w = world();
    const QString out = w.tmp.filePath("zipr.zip");
    for (auto _ : state) {
        {
            Stopwatch sw("zip -r");
            if (!run("zip", {"-r", "-q", out, "."}, w.herd)) {
                state.SkipWithError("zip failed");
                break;
            }
        }
        state.PauseTiming();
        // zip adds to an archive that already exists, so the archive is deleted to make each run
        // write a complete new one.
        QFile::remove(out);
        state.ResumeTiming();
    }
}

// Each run restores the archive made in World. On failure the errors caught by the MessageRecorder
// go to stderr before the benchmark stops.
void BM_RestoreHerdDatabase(benchmark::State& state)
{
    World& w = world();
    for (auto _ : state) {
        {
            Stopwatch sw("restore");
            if (RestoreHerdDatabase(w.archive) != RestoreDone) {
                std::fprintf(stderr, "%s\n", qPrintable(w.messages->errors().join("\n")));
                state.SkipWithError("restore failed");
                break;
            }
        }
        state.PauseTiming();
        // Untimed cleanup removes the restored entry and folder, so the next restore starts from
        // the same state.
        w.forgetRestored();
        state.ResumeTiming();
    }
}

void BM_Unzip(benchmark::State& state)
{
    World& w = world();
    const QString out = w.tmp.filePath("unzipped");
    for (auto _ : state) {
        // The output folder is made inside the benchmark's timed region but outside the Stopwatch,
        // so the printed means leave it out. "-o" overwrites without asking.
        QDir().mkpath(out);
        {
            Stopwatch sw("unzip");
            if (!run("unzip", {"-q", "-o", w.archive, "-d", out}, w.tmp.path())) {
                state.SkipWithError("unzip failed");
                break;
            }
        }
        state.PauseTiming();
        QDir(out).removeRecursively();
        state.ResumeTiming();
    }
}

// Three iterations each, measured in wall time. The benchmarks run in this registration order.
BENCHMARK(BM_BackupHerdDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ZipR)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_RestoreHerdDatabase)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_Unzip)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication exists before any benchmark uses QProcess or the data modules.
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The size is shown in decimal megabytes, so 52,400,000 bytes prints as 52.4.
    const qint64 size = QFileInfo(world().herd + "/Tables.sqlite").size();
    std::printf("\nHerd of %d animals, store file %.1f MB\n", kAnimals, double(size) / 1e6);
    // Prints one comparison from the Stopwatch means, not from the library's reported times. A
    // pair is skipped when either side never ran. For example 450 ms against 300 ms prints ratio
    // 1.50.
    auto line = [](const char* ours, const char* tool) {
        const double a = mean(ours);
        const double b = mean(tool);
        if (a > 0 && b > 0)
            std::printf("%-8s %8.1f ms   %-7s %8.1f ms   ratio %.2f (goal <= 1.50)\n", ours, a * 1e3, tool, b * 1e3,
                        a / b);
    };
    line("backup", "zip -r");
    line("restore", "unzip");
    return 0;
}
