// A Relocate killed before any change it makes to the herd's files (a child process that
// kills itself there, SIGKILL) leaves the herd as it was before the run or as the run
// leaves it: the stays, their days, both records' dates and the record counter agree.

#include "tests/StoreKills.h"
#include "tests/screens/pasturewizard/PastureHerd.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

namespace {

// Every row of the pasture tables and the counter, as text.
QString herdState(const QString& folder)
{
    ts::Database db(ts::Session::instance(), QString(), folder);
    QStringList out;
    for (const char* table : {"PastureRecords", "AnimalsPastured", "IDTable"}) {
        ts::Statement st(db, QStringLiteral("SELECT * FROM \"%1\" ORDER BY 1").arg(QLatin1String(table)));
        while (st.step()) {
            QStringList row;
            for (int c = 0; c < st.columnCount(); ++c)
                row << (st.isNull(c) ? QStringLiteral("<null>") : st.text(c));
            out << QLatin1String(table) + QLatin1Char(':') + row.join(QLatin1Char('|'));
        }
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

class RelocateKilled : public PastureHerd {};

TEST_F(RelocateKilled, TheHerdIsAsBeforeOrAsAfterWhereverTheRelocateIsKilled)
{
    stay(north, 1, QDate(2004, 5, 1));
    stay(north, 2, QDate(2004, 5, 1));
    stay(north, 3, QDate(2004, 4, 1), QDate(2004, 4, 20));
    const PastureEditRun relocate = edit(PastureEditOption::Relocate, {1, 2}, QDate(2004, 5, 20), "South");
    // The kills need connections opened after the hook was set: the child's own.
    stopModules();
    ts::Session::instance().closeAll();
    const QString copy = path("HerdCopy");
    ASSERT_TRUE(QDir().mkpath(copy));
    ASSERT_TRUE(QFile::copy(QDir(folder).filePath(ts::StoreFileName), QDir(copy).filePath(ts::StoreFileName)));

    const QString before = herdState(folder);
    ASSERT_TRUE(apply(relocate).done);
    const QString after = herdState(folder);
    ASSERT_NE(before, after);
    // The records' dates are among what the run writes: North's last out, South's first in.
    ASSERT_EQ(after.split('\n').filter(QRegularExpression("^PastureRecords:.*\\|2004-05-20\\|")).size(), 2)
        << after.toStdString();

    int killAt = 1;
    bool sawBefore = false, sawAfter = false;
    for (;; ++killAt) {
        SCOPED_TRACE(killAt);
        ts::Session::instance().closeAll();
        ASSERT_TRUE(restoreStore(copy, folder));
        const KilledRun run = runKilledAt(killAt, [&] {
            const bool done = apply(relocate).done;
            ts::Session::instance().closeAll();
            return done;
        });
        ASSERT_NE(run, KilledRun::Failed) << "the run failed on its own";
        const bool finished = run == KilledRun::Finished;
        const QString state = herdState(folder);
        EXPECT_TRUE(state == before || state == after) << state.toStdString();
        sawBefore = sawBefore || state == before;
        sawAfter = sawAfter || state == after;
        if (finished)
            break;
    }
    EXPECT_GT(killAt, 5);
    EXPECT_TRUE(sawBefore);
    EXPECT_TRUE(sawAfter) << "kills fell after the commit too";
}
