// View Animals In Pastures' query on a generated herd: its opening, every column read for an
// export or a printout, and a filter on a column read for the rows asked for (the animal's
// sex), each timed on its own (PASTORIN_BENCH_ONLY=open|columns|filter, else all three).
// The herd: PASTORIN_BENCH_HERD_CACHE/<animals>-0001 (PASTORIN_BENCH_ANIMALS, 50,000 by
// default), copied into a temporary folder first.

#include "database/dLivestockDecl.h"

#include "platform/tablestore/Connection.h"
#include "platform/tablestore/TableStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <ctime>

using namespace Platform::TableStore;

namespace {

// Processor time used by the whole process, not wall time. For example, 2 s and 500,000,000 ns
// give 2.5.
double processSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Both clocks start when a Timing is made, so a Timing declared inside a block measures only the
// rest of that block.
struct Timing {
    QElapsedTimer wall;
    double cpu = processSeconds();
    Timing() { wall.start(); }
    void print(const char* what, qint64 rows) const
    {
        // Wall and processor milliseconds since construction, with the row count the caller
        // passes.
        std::printf("%-34s %9.1f ms wall %9.1f ms processor  (%lld rows)\n", what, double(wall.nsecsElapsed()) / 1e6,
                    (processSeconds() - cpu) * 1e3, static_cast<long long>(rows));
    }
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QByteArray cache = qgetenv("PASTORIN_BENCH_HERD_CACHE");
    const QByteArray animals =
        qEnvironmentVariableIsSet("PASTORIN_BENCH_ANIMALS") ? qgetenv("PASTORIN_BENCH_ANIMALS") : QByteArray("50000");
    const QString only = QString::fromLocal8Bit(qgetenv("PASTORIN_BENCH_ONLY"));
    // With the cache at /c and no animal count set, this gives /c/50000-0001.
    const QString from = QDir(QString::fromLocal8Bit(cache)).filePath(QString::fromLatin1(animals) + "-0001");
    const QString storeName = QString::fromLatin1(Connection::StoreFileNameForConnection());
    QTemporaryDir dir;
    // Only the store file is copied into the temporary folder. Without the cache variable, or with
    // no file to copy, the run counts as skipped and exits 0; a missing query declaration below
    // exits 1.
    if (cache.isEmpty() || !QFile::copy(QDir(from).filePath(storeName), dir.filePath(storeName))) {
        std::printf("bench_joined_rows: no generated herd at %s (PASTORIN_BENCH_HERD_CACHE), skipped\n",
                    qPrintable(from));
        return 0;
    }
    const DataSetDecl* decl = findDataSetDecl(livestockDataSetDecls(), QStringLiteral("qryAnimalsInPastures"));
    if (!decl)
        return 1;
    Session session;
    // The database is pointed at the temporary folder, so the query reads the copy and not the
    // cache.
    Database& db = session.addDatabase(QStringLiteral("VRK_Livestock"), dir.path());
    Query q(db.name(), decl->sql);
    q.setSession(&session);
    q.setRowOrder(decl->indexFieldNames);
    q.setJoinedRows(decl->joinedTables, decl->keptFields);
    q.setFilterCaseInsensitive(decl->filterCaseInsensitive);
    {
        // The open always runs whatever PASTORIN_BENCH_ONLY says, because both later measurements
        // need the opened query.
        const Timing t;
        q.open();
        t.print("open (joined here)", q.recordCount());
    }
    if (only.isEmpty() || only == QLatin1String("columns")) {
        std::vector<int> every;
        for (int f = 0; f < q.fieldCount(); ++f)
            every.push_back(f);
        const Timing t;
        qint64 cells = 0;
        q.readColumns(every, [&cells](int, size_t, const QVariant&) { ++cells; });
        // Cells divided by column count gives rows: 1,000,000 cells over 20 columns print as
        // 50,000. The max keeps a query with no columns from dividing by zero.
        t.print("every column (export, printout)", cells / std::max<qint64>(1, qint64(every.size())));
    }
    if (only.isEmpty() || only == QLatin1String("filter")) {
        q.setFilter(QStringLiteral("[Sex] = 'F'"));
        const Timing t;
        // setFilter runs before the clock starts, so only applying the filter is timed.
        q.setFiltered(true);
        t.print("filter on Sex", q.recordCount());
    }
    return 0;
}
