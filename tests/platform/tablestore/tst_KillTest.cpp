// A process killed in the middle of multi-table transactions never leaves the store
// corrupt or half-written.
#include "platform/tablestore/TableStore.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <random>

#ifndef _WIN32
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

using namespace Platform::TableStore;

namespace {
// Creates two tables with the same fields and indexes and a one-row counter table starting at 0.
// SQL refers to each table by its name without the extension.
void createTables(Database& db)
{
    TableDef moves;
    moves.name = QStringLiteral("Moves.DB");
    moves.fields = {FieldDef(QStringLiteral("ID"), FieldType::LongInteger),
                    FieldDef(QStringLiteral("Animal ID"), FieldType::Alpha, 15),
                    FieldDef(QStringLiteral("Comments"), FieldType::Memo)};
    moves.indexes = {IndexDef::primaryKey({QStringLiteral("ID")}),
                     IndexDef(QStringLiteral("SI_AnimalID"), {QStringLiteral("Animal ID")}, true)};
    db.createTable(moves);
    // The ledger is a copy of the moves definition, so both tables hold identical rows and the
    // parent can compare them by ID.
    TableDef ledger = moves;
    ledger.name = QStringLiteral("Ledger.DB");
    db.createTable(ledger);
    TableDef counter;
    counter.name = QStringLiteral("Counter.db");
    counter.fields = {FieldDef(QStringLiteral("N"), FieldType::LongInteger)};
    db.createTable(counter);
    db.execute(QStringLiteral("INSERT INTO \"Counter\" VALUES (0)"));
}

// The child: operation k adds row k to both tables through datasets, deletes the rows of
// operation k - 5 from both (a cascade), and sets the counter to k, all in one transaction.
[[noreturn]] void runOperations(const QString& folder, int committedFd)
{
    try {
        Session s;
        Database& db = s.addDatabase(QStringLiteral("Herd"), folder);
        Table moves(QStringLiteral("Herd"), QStringLiteral("Moves.DB"));
        Table ledger(QStringLiteral("Herd"), QStringLiteral("Ledger.DB"));
        moves.setSession(&s);
        ledger.setSession(&s);
        moves.open();
        ledger.open();
        // Resumes numbering from the last committed operation of the previous killed child, so IDs
        // never repeat across rounds.
        qint64 k = db.scalar(QStringLiteral("SELECT N FROM \"Counter\"")).toLongLong();
        const QString padding(2000, QLatin1Char('p')); // pages enough for the kill to land mid-write
        for (;;) {
            ++k;
            Transaction tr(db);
            for (Table* t : {&moves, &ledger}) {
                t->append();
                t->setValue(QStringLiteral("ID"), k);
                // Builds a 15-character ID: "0001" plus k padded to 11 digits, e.g. k = 7 gives
                // "000100000000007".
                t->setValue(QStringLiteral("Animal ID"), QStringLiteral("0001%1").arg(k, 11, 10, QLatin1Char('0')));
                t->setValue(QStringLiteral("Comments"), padding);
                t->post();
            }
            // Removing operation k - 5 leaves rows k-4 to k after commit k, or fewer while k < 5.
            // A missing ID deletes nothing.
            db.execute(QStringLiteral("DELETE FROM \"Moves\" WHERE \"ID\" = ?"), {k - 5});
            db.execute(QStringLiteral("DELETE FROM \"Ledger\" WHERE \"ID\" = ?"), {k - 5});
            db.execute(QStringLiteral("UPDATE \"Counter\" SET N = ?"), {k});
            // The pipe write comes after the commit, so the parent's first read returns only once
            // an operation is durable.
            tr.commit();
            // Tell the parent that work is under way (it kills after the first commit).
            if (write(committedFd, "c", 1) < 0) {
            }
        }
    } catch (...) {
        // _exit skips the forked copy's atexit handlers. Status 3 makes the parent's WIFSIGNALED
        // assertion fail.
        _exit(3);
    }
}
} // namespace

TEST(KillTest, KilledTransactionsAreAllOrNothing)
{
#ifdef _WIN32
    GTEST_SKIP() << "needs fork";
#else
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    {
        Session s;
        createTables(s.addDatabase(QStringLiteral("Herd"), dir.path()));
    }
    // A fixed seed repeats the same kill delays, from 0 to 30 ms, on every run.
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> delayUs(0, 30000);
    qint64 lastN = 0;
    const int rounds = 40;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        // In the child, runOperations never returns: it loops until killed or calls _exit.
        if (pid == 0) {
            close(fds[0]);
            runOperations(dir.path(), fds[1]);
        }
        // Closing the parent's write end lets the read below see end-of-file if the child dies
        // before committing, instead of blocking.
        close(fds[1]);
        char c = 0;
        ASSERT_EQ(read(fds[0], &c, 1), 1) << "the child never committed";
        usleep(useconds_t(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        close(fds[0]);
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;

        Session s;
        Database& db = s.addDatabase(QStringLiteral("Herd"), dir.path());
        // The reopened store must pass the engine's integrity check after the kill.
        ASSERT_EQ(db.integrityCheck(), QStringLiteral("ok"));
        const qint64 n = db.scalar(QStringLiteral("SELECT N FROM \"Counter\"")).toLongLong();
        const qint64 moves = db.rowCount(QStringLiteral("Moves.DB"));
        const qint64 ledger = db.rowCount(QStringLiteral("Ledger.DB"));
        // Every committed operation is wholly there: rows n-4 .. n in both tables, no others.
        EXPECT_EQ(moves, std::min<qint64>(n, 5));
        EXPECT_EQ(ledger, moves);
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT coalesce(max(\"ID\"), 0) FROM \"Moves\"")).toLongLong(), n);
        // The join count equals the row count only if both tables hold exactly the same IDs.
        EXPECT_EQ(db.scalar(QStringLiteral("SELECT count(*) FROM \"Moves\" M JOIN \"Ledger\" L ON M.\"ID\" = L.\"ID\""))
                      .toLongLong(),
                  moves);
        // Every round commits at least once before the kill, so the counter grows strictly from
        // round to round.
        EXPECT_GT(n, lastN);
        lastN = n;
    }
    EXPECT_GT(lastN, 0) << "no operation ever committed";
#endif
}
