// Table store speed: open a 50,000-row table of 73 fields and reach its last row; post
// 50,000 edits through a dataset in one transaction against the same UPDATEs through
// raw prepared statements. Prints both figures and the ratio at the end.

#include "platform/tablestore/TableStore.h"

#include <QDate>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <chrono>
#include <cstdio>

using namespace Platform::TableStore;

namespace {
// The table's row count, and also the number of edits each edit benchmark posts.
const int Rows = 50000;

// One column of the generated table; size is 0 for types that take no length.
struct FieldShape {
    const char* name;
    FieldType type;
    int size;
};
// The animals table: 73 fields.
const FieldShape animalFields[] = {
    {"Animal ID", FieldType::Alpha, 15},
    {"Tag No", FieldType::Alpha, 30},
    {"Dam ID", FieldType::Alpha, 15},
    {"Sire ID", FieldType::Alpha, 15},
    {"Bred To Sire ID", FieldType::Alpha, 15},
    {"Dam Tag No", FieldType::Alpha, 30},
    {"Sire Tag No", FieldType::Alpha, 30},
    {"Bred To Sire Tag No", FieldType::Alpha, 30},
    {"Tag Colour", FieldType::Alpha, 30},
    {"Reference Tag No", FieldType::Alpha, 30},
    {"Tattoo No", FieldType::Alpha, 30},
    {"Registration No", FieldType::Alpha, 30},
    {"Name", FieldType::Alpha, 50},
    {"Breed", FieldType::Alpha, 50},
    {"Group", FieldType::Alpha, 50},
    {"Gestation Period", FieldType::LongInteger, 0},
    {"Date Bred", FieldType::Date, 0},
    {"Expected Calving Date", FieldType::Date, 0},
    {"Date Preg Checked", FieldType::Date, 0},
    {"Days From Conception", FieldType::LongInteger, 0},
    {"Date of Birth", FieldType::Date, 0},
    {"MonthOfBirth", FieldType::LongInteger, 0},
    {"YearOfBirth", FieldType::LongInteger, 0},
    {"Time of Birth", FieldType::Alpha, 30},
    {"Date of Death", FieldType::Date, 0},
    {"Dead", FieldType::Alpha, 1},
    {"Date Entered", FieldType::TimeStamp, 0},
    {"Date Last Modified", FieldType::TimeStamp, 0},
    {"Sex", FieldType::Alpha, 1},
    {"Image Number", FieldType::LongInteger, 0},
    {"Colour", FieldType::Alpha, 30},
    {"Birth Weight", FieldType::Number, 0},
    {"Birth Weight Units", FieldType::Alpha, 3},
    {"Weaning Weight", FieldType::Number, 0},
    {"Weaning Weight Units", FieldType::Alpha, 3},
    {"Yearling Weight", FieldType::Number, 0},
    {"Weaning Date", FieldType::Date, 0},
    {"Maternal Score", FieldType::LongInteger, 0},
    {"Calving Ease", FieldType::LongInteger, 0},
    {"Calving Period", FieldType::LongInteger, 0},
    {"Calf Birth Condition", FieldType::LongInteger, 0},
    {"Cow Problems", FieldType::LongInteger, 0},
    {"Twin", FieldType::Alpha, 1},
    {"Replacement", FieldType::Alpha, 1},
    {"Horn Code", FieldType::Alpha, 15},
    {"Comments", FieldType::Memo, 200},
    {"Purchased", FieldType::Alpha, 1},
    {"Date Purchased", FieldType::Date, 0},
    {"Purchased From", FieldType::Alpha, 30},
    {"Purchase Weight", FieldType::Number, 0},
    {"Purchase Weight Units", FieldType::Alpha, 3},
    {"Purchase Price Per Weight", FieldType::Money, 0},
    {"Purchase Price", FieldType::Money, 0},
    {"Sold", FieldType::Alpha, 1},
    {"Sold To", FieldType::Alpha, 30},
    {"Date Sold", FieldType::Date, 0},
    {"Selling Weight", FieldType::Number, 0},
    {"Selling Weight Units", FieldType::Alpha, 3},
    {"Selling Price Per Weight", FieldType::Money, 0},
    {"Selling Price", FieldType::Money, 0},
    {"Show In Reports", FieldType::Alpha, 1},
    {"Show In Lists", FieldType::Alpha, 1},
    {"Average Daily Gain", FieldType::Number, 0},
    {"Avg Daily Gain Wt Units", FieldType::Alpha, 5},
    {"Most Recent Weight", FieldType::Number, 0},
    {"WeaningWeightRatio", FieldType::Number, 0},
    {"YearlingWeightRatio", FieldType::Number, 0},
    {"CcWeaningWeightRatio", FieldType::Number, 0},
    {"CcYearlingWeightRatio", FieldType::Number, 0},
    {"Butchered", FieldType::Alpha, 1},
    {"Current Pasture", FieldType::Alpha, 100},
    {"Culled", FieldType::Alpha, 1},
    {"Orphan", FieldType::Alpha, 1},
};
// Keeps the table at exactly 73 columns, the number the printed summary states.
static_assert(sizeof(animalFields) / sizeof(animalFields[0]) == 73);

// Eleven zero-padded digits after "0001", giving 15 characters as the Animal ID field allows. For
// example, key(42) is "000100000000042".
QString key(int i)
{
    return QStringLiteral("0001%1").arg(i, 11, 10, QLatin1Char('0'));
}

// The shared test table. dir is declared first, so it exists before the session uses its path and
// is destroyed after the session.
struct Herd {
    QTemporaryDir dir;
    Session session;
    Database* db = nullptr;

    Herd()
    {
        db = &session.addDatabase(QStringLiteral("VRK_Livestock"), dir.path());
        TableDef def;
        def.name = QStringLiteral("LivestockData.DB");
        for (const FieldShape& s : animalFields)
            def.fields << FieldDef(QString::fromLatin1(s.name), s.type, s.size);
        // One primary key on Animal ID and four more indexes, one of them on Dam ID, which
        // BM_OpenAndLast orders by.
        def.indexes << IndexDef::primaryKey({QStringLiteral("Animal ID")})
                    << IndexDef(QStringLiteral("SI_RateOfGain"), {QStringLiteral("Average Daily Gain")}, true)
                    << IndexDef(QStringLiteral("SI_SireID"), {QStringLiteral("Sire ID")}, true)
                    << IndexDef(QStringLiteral("SI_DamID"), {QStringLiteral("Dam ID")}, true)
                    << IndexDef(QStringLiteral("SI_TagNo"), {QStringLiteral("Tag No")}, true);
        db->createTable(def);
        // Fill with plain SQL: this is set-up, not what is measured.
        QStringList cols, marks;
        for (const FieldShape& s : animalFields) {
            cols << quoteIdentifier(QString::fromLatin1(s.name));
            marks << QStringLiteral("?");
        }
        // All 50,000 inserts go through one transaction and one prepared statement.
        Transaction tr(*db);
        Statement ins(*db, QStringLiteral("INSERT INTO \"LivestockData\" (%1) VALUES (%2)")
                               .arg(cols.join(QStringLiteral(", ")), marks.join(QStringLiteral(", "))));
        const QDate base(2000, 1, 1);
        for (int i = 0; i < Rows; ++i) {
            int c = 1;
            for (const FieldShape& s : animalFields) {
                QVariant v;
                switch (s.type) {
                case FieldType::Alpha:
                    // The first four characters of the field name, then i modulo 977. For "Tag No"
                    // at row 5 this gives "Tag -5", so text values repeat every 977 rows.
                    v = QStringLiteral("%1-%2").arg(QLatin1String(s.name).left(4)).arg(i % 977);
                    break;
                case FieldType::Memo:
                    // Only every tenth row gets a comment; the others get an empty string.
                    v = (i % 10 == 0) ? QStringLiteral("A comment about animal %1").arg(i) : QString();
                    break;
                case FieldType::Date:
                    v = base.addDays(i % 9000);
                    break;
                case FieldType::TimeStamp:
                    v = QDateTime(base.addDays(i % 9000), QTime(10, 30));
                    break;
                case FieldType::LongInteger:
                    v = i % 300;
                    break;
                default:
                    // Number and Money fields: row 3 gets 3.75, and the values repeat every 500
                    // rows.
                    v = (i % 500) * 1.25;
                    break;
                }
                // Parameters are counted from 1 in animalFields order, matching the column list
                // built above.
                ins.bind(c++, v);
            }
            // Columns 1 (Animal ID) and 3 (Dam ID) are overwritten after the loop. Because 7 and
            // 50,000 share no factor, (i * 7) % Rows gives every key exactly once as a Dam ID; row
            // 10,000 gets key(20000).
            ins.bind(1, key(i));
            ins.bind(3, key((i * 7) % Rows));
            ins.execute();
        }
        tr.commit();
    }
};

// A function-local static: the table is built on the first call. Each benchmark calls this before
// its timed loop, so the build is never in a measured time.
Herd& herd()
{
    static Herd h;
    return h;
}

// The best time of each benchmark over its iterations, printed by main. 0 means not yet measured.
double openToLastMs = 0, datasetEditMs = 0, rawEditMs = 0;

double ms(std::chrono::steady_clock::duration d)
{
    return std::chrono::duration<double, std::milli>(d).count();
}

void BM_OpenAndLast(benchmark::State& state)
{
    Herd& h = herd();
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        Table t(QStringLiteral("VRK_Livestock"), QStringLiteral("LivestockData.DB"));
        t.setSession(&h.session);
        // The table is opened in Dam ID order, so reaching the last row means walking that index.
        t.setIndexFieldNames(QStringLiteral("Dam ID"));
        t.open();
        t.last();
        // Reading a field of the last row keeps the open and move from being treated as unused.
        benchmark::DoNotOptimize(t.fieldByName(QStringLiteral("Tag No")).asString());
        const double d = ms(std::chrono::steady_clock::now() - t0);
        // The first iteration stores its time; each later one keeps the smaller value.
        openToLastMs = openToLastMs == 0 ? d : std::min(openToLastMs, d);
        if (t.recordCount() != Rows)
            state.SkipWithError("wrong row count");
    }
}
BENCHMARK(BM_OpenAndLast)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_DatasetEdits(benchmark::State& state)
{
    Herd& h = herd();
    int round = 0;
    for (auto _ : state) {
        Table t(QStringLiteral("VRK_Livestock"), QStringLiteral("LivestockData.DB"));
        t.setSession(&h.session);
        t.open();
        Field& w = t.fieldByName(QStringLiteral("Most Recent Weight"));
        // The clock starts after open, so only the edit loop and the commit are timed.
        const auto t0 = std::chrono::steady_clock::now();
        {
            Transaction tr(*h.db);
            ++round;
            for (t.first(); !t.eof(); t.next()) {
                t.edit();
                // The value changes with the round and the row, so every post writes a new value.
                // In round 1, row 250 gets 400 + 1 + 50 = 451.
                w.setValue(400.0 + round + t.recNo() % 100);
                t.post();
            }
            tr.commit();
        }
        const double d = ms(std::chrono::steady_clock::now() - t0);
        datasetEditMs = datasetEditMs == 0 ? d : std::min(datasetEditMs, d);
    }
}
BENCHMARK(BM_DatasetEdits)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RawEdits(benchmark::State& state)
{
    Herd& h = herd();
    int round = 0;
    // The same UPDATEs on the same connection's file through a connection of its own.
    sqlite3* raw = nullptr;
    // A second SQLite connection on the store file the session created, outside the dataset layer.
    sqlite3_open((h.dir.path() + QStringLiteral("/Tables.sqlite")).toUtf8().constData(), &raw);
    sqlite3_exec(raw, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "UPDATE \"LivestockData\" SET \"Most Recent Weight\" = ? WHERE \"Animal ID\" = ?", -1, &st,
                       nullptr);
    // The keys are encoded once, outside the timing. They outlive every step, which is what
    // SQLITE_STATIC requires.
    std::vector<QByteArray> keys;
    for (int i = 0; i < Rows; ++i)
        keys.push_back(key(i).toUtf8());
    for (auto _ : state) {
        ++round;
        const auto t0 = std::chrono::steady_clock::now();
        // BEGIN IMMEDIATE takes the write lock at the start rather than at the first UPDATE.
        sqlite3_exec(raw, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        for (int i = 0; i < Rows; ++i) {
            sqlite3_bind_double(st, 1, 500.0 + round + i % 100);
            sqlite3_bind_text(st, 2, keys[i].constData(), int(keys[i].size()), SQLITE_STATIC);
            // Any result other than SQLITE_DONE marks the benchmark as failed, but the loop still
            // runs to the end.
            if (sqlite3_step(st) != SQLITE_DONE)
                state.SkipWithError("update failed");
            // Reset after each step so the same statement can run for the next key; every binding
            // is set again anyway.
            sqlite3_reset(st);
        }
        sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
        const double d = ms(std::chrono::steady_clock::now() - t0);
        rawEditMs = rawEditMs == 0 ? d : std::min(rawEditMs, d);
    }
    // The statement is finalized before its connection is closed.
    sqlite3_finalize(st);
    sqlite3_close(raw);
}
BENCHMARK(BM_RawEdits)->Unit(benchmark::kMillisecond)->Iterations(3);
} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    std::printf("\nOpen a %d-row, 73-field table and reach its last row: %.1f ms (goal <= 150 ms)\n", Rows,
                openToLastMs);
    // The ratio is printed only when the raw benchmark ran, so it never divides by zero, for
    // example when a benchmark filter left it out.
    if (rawEditMs > 0)
        std::printf("%d edits posted through a dataset in one transaction: %.1f ms; raw prepared UPDATEs: %.1f ms; "
                    "ratio %.2f (goal <= 3)\n",
                    Rows, datasetEditMs, rawEditMs, datasetEditMs / rawEditMs);
    return 0;
}
