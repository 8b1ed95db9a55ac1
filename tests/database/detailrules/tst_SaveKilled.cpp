// A program killed in the middle of saves: every save is there with all the figures its
// rules derive from it, or not at all. After reopening, the most recent weights, the
// cow/calf ratios, the average daily gains and the pasture dates and head counts agree
// with the weights, weighings and stays that are stored.

#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pPastureHeadCounts.h"

#include <QDate>

#include <cmath>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Save k works on calf k % Calves, so eight saves in a row touch each calf once.
const int Calves = 8;
const QDate Birth(2024, 1, 1);

// Rounds to one decimal, the precision the stored cow/calf ratio is checked at; for example 437 /
// 1000 * 100 = 43.7.
double roundTo1(double v)
{
    return std::round(v * 10.0) / 10.0;
}
} // namespace

class SaveKilled : public DetailHerd {
protected:
    void SetUp() override
    {
        DetailHerd::SetUp();
        // Binding is skipped if the base SetUp already failed fatally.
        if (HasFatalFailure())
            return;
        // The pasture calculations are bound on top of the performance ones the base binds.
        BindPastureCalculations();
    }

    // The module open on the herd with the Pasture screen there and counting heads, as a
    // user saving on the Livestock and Pasture screens has it.
    void openHerd()
    {
        startModules();
        QString description = SavedSettings.DatabaseDescription;
        QString folder = SavedSettings.DatabasePath;
        ASSERT_TRUE(OpenHerdDatabase(description, folder));
        SavedSettings.CalcAnimalsInPastureAutomatically = true;
        SetPastureScreen(&m_screen);
    }

    // Undoes openHerd in reverse order, then closes every session.
    void closeHerd()
    {
        SetPastureScreen(nullptr);
        stopModules();
        ts::Session::instance().closeAll();
    }

    bool locateAnimal(const QString& id) { return animals().locate("Animal ID", id); }

    // Save number k: a new weaning weight for one calf, every third save a weighing, every
    // fourth a stay that moves a calf out or back in.
    void save(int k)
    {
        // k % 4 picks the kind of save: 1 is a weighing, 3 is a stay, and 0 and 2 are a weaning
        // weight. For k = 5, Calf5 is weighed at 105 on day 35 after birth.
        const QString calf = m_calves[k % Calves];
        if (!locateAnimal(calf))
            throw std::runtime_error("calf not found");
        switch (k % 4) {
        case 1: {
            ts::Table& weighings = *DM_Livestock->tblRateOfGain;
            weighings.append();
            weighings.fieldByName("Date_Weighed").setValue(Birth.addDays(30 + k));
            weighings.fieldByName("Weight").setValue(100 + k % 500);
            weighings.post();
            break;
        }
        case 3: {
            ts::Table& records = *DM_Livestock->tblPastureRecords;
            ts::Table& stays = *DM_Livestock->tblAnimalsPastured;
            // Both the pasture record and this calf's stay must be current before the stay is
            // edited.
            if (!records.locate("Pasture Records ID", m_pasture) || !stays.locate("Animal ID", calf))
                throw std::runtime_error("stay not found");
            stays.edit();
            // An open stay is closed 60 + k days after birth and a closed one is reopened, while
            // the move-in date shifts to 10 + k % 17 days. For k = 3, that is in on day 13 and out
            // on day 63.
            if (stays.fieldByName("Date Moved Out").isNull())
                stays.fieldByName("Date Moved Out").setValue(Birth.addDays(60 + k));
            else
                stays.fieldByName("Date Moved Out").clear();
            stays.fieldByName("Date Moved In").setValue(Birth.addDays(10 + k % 17));
            stays.post();
            break;
        }
        default:
            animals().edit();
            // The weight is 400 + k % 300, so k = 2 gives 402.
            animals().fieldByName("Weaning Weight").setValue(400 + k % 300);
            animals().post();
        }
    }

    // Runs in the forked child, opening the herd and saving without end, with one byte written to
    // the pipe after each finished save. Any exception leads to _exit(3), which skips destructors
    // and exit handlers and which the parent tells apart from the kill.
    [[noreturn]] void saveUntilKilled(int firstSave, int savedFd)
    {
        try {
            openHerd();
            for (int k = firstSave;; ++k) {
                save(k);
                // A failed write is ignored and saving goes on.
                if (write(savedFd, "s", 1) < 0) {
                }
            }
        } catch (...) {
        }
        _exit(3);
    }

    // Every figure a save derives, checked against what is stored; recomputing the gains
    // and head counts must change nothing.
    void expectFiguresAgree()
    {
        ts::Database& db = herd();
        // The store must pass its integrity check after the kill before any figure is read.
        ASSERT_EQ(db.integrityCheck(), QStringLiteral("ok"));
        const double damWeight = stored(m_dam, "Most Recent Weight").toDouble();
        // No save changes the dam, so her weight is still the 1000 set at the start.
        ASSERT_DOUBLE_EQ(damWeight, 1000);
        for (const QString& calf : m_calves) {
            SCOPED_TRACE(calf.toStdString());
            const double weaning = stored(calf, "Weaning Weight").toDouble();
            const QVariant latest = db.scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ? "
                                              "ORDER BY \"Date_Weighed\" DESC LIMIT 1",
                                              {calf});
            // The most recent weight is the latest weighing's weight, or the weaning weight when
            // the calf has no weighing.
            EXPECT_DOUBLE_EQ(stored(calf, "Most Recent Weight").toDouble(),
                             latest.isValid() ? latest.toDouble() : weaning);
            // The ratio is the weaning weight as a percent of the dam's 1000, to one decimal.
            EXPECT_DOUBLE_EQ(stored(calf, "CcWeaningWeightRatio").toDouble(), roundTo1(weaning / damWeight * 100));

            const QVariant gain = stored(calf, "Average Daily Gain");
            ASSERT_TRUE(locateAnimal(calf));
            // Recomputing the gain must leave the stored value as it was.
            ASSERT_TRUE(Calculations().CalculateAverageDailyGain(animals(), false));
            EXPECT_EQ(stored(calf, "Average Daily Gain").toString(), gain.toString());
        }

        // The pasture record's dates must match the earliest move-in and the latest move-out over
        // the whole stays table.
        const QVariant firstIn = db.scalar("SELECT MIN(\"Date Moved In\") FROM \"AnimalsPastured\"");
        const QVariant lastOut = db.scalar("SELECT MAX(\"Date Moved Out\") FROM \"AnimalsPastured\"");
        const auto record = [&](const char* field) {
            return db.scalar(QStringLiteral("SELECT \"%1\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?")
                                 .arg(QLatin1String(field)),
                             {m_pasture});
        };
        EXPECT_EQ(record("Date Moved In").toString(), firstIn.toString());
        EXPECT_EQ(record("Date Moved Out").toString(), lastOut.toString());
        const QStringList counts{"Number of Cows", "Number of Calves", "Number of Bulls", "Number of Steers",
                                 "Total Number Pastured"};
        // The counts are taken as stored, then recounted; any difference fails.
        QVariantList before;
        for (const QString& c : counts)
            before << record(c.toLatin1().constData());
        ASSERT_TRUE(Calculations().CalculateAnimalsInPasture(m_pasture));
        for (int i = 0; i < counts.size(); ++i)
            EXPECT_EQ(record(counts[i].toLatin1().constData()).toString(), before[i].toString())
                << counts[i].toStdString();
    }

    ScreenRecorder m_screen;
    QString m_dam;
    QStringList m_calves;
    QString m_pasture;
};

TEST_F(SaveKilled, EverySaveIsThereWithItsFiguresOrNotAtAll)
{
    // The screen and automatic counting are set before the stays are added, so the first stays
    // already update the counts.
    SetPastureScreen(&m_screen);
    SavedSettings.CalcAnimalsInPastureAutomatically = true;
    m_dam = addAnimal("Dam", {{"Sex", "F"}, {"Weaning Weight", 1000.0}});
    for (int i = 0; i < Calves; ++i)
        m_calves << addAnimal(QStringLiteral("Calf%1").arg(i), {{"Sex", i % 2 ? "S" : "F"},
                                                                {"Dam ID", m_dam},
                                                                {"Date of Birth", Birth},
                                                                {"Birth Weight", 80.0},
                                                                {"Weaning Weight", 400.0}});
    ts::Table& records = *DM_Livestock->tblPastureRecords;
    records.append();
    records.fieldByName("Pasture").setValue("North");
    records.post();
    m_pasture = records.fieldByName("Pasture Records ID").asString();
    ASSERT_TRUE(records.locate("Pasture Records ID", m_pasture));
    ts::Table& stays = *DM_Livestock->tblAnimalsPastured;
    for (const QString& calf : m_calves) {
        stays.append();
        stays.fieldByName("Animal ID").setValue(calf);
        stays.fieldByName("Date Moved In").setValue(Birth.addDays(10));
        stays.post();
    }
    // This checks the starting herd, before any kill.
    expectFiguresAgree();
    ASSERT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    // The parent closes the herd before forking; each child and each later check opens it again.
    closeHerd();

    // A fixed seed keeps the kill delays the same from run to run.
    std::mt19937 rng(20261213);
    std::uniform_int_distribution<int> delayUs(0, 120000);
    int firstSave = 0;
    for (int round = 0; round < 12; ++round) {
        SCOPED_TRACE(round);
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            close(fds[0]);
            saveUntilKilled(firstSave, fds[1]);
        }
        close(fds[1]);
        char c = 0;
        // Blocks until the child finishes its first save, so every kill comes after at least one
        // save.
        ASSERT_EQ(read(fds[0], &c, 1), 1) << "the child never saved";
        // A random wait of up to 0.12 s follows, so the kill lands at varied points of a save.
        usleep(useconds_t(delayUs(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // The count starts at 1 for the byte already read. The rest are read after the child is
        // gone, and with both write ends closed the reads stop at end of file.
        int saves = 1;
        while (read(fds[0], &c, 1) == 1)
            ++saves;
        close(fds[0]);
        // A child that exited by itself would have hit _exit(3) after a failure, not been killed.
        ASSERT_TRUE(WIFSIGNALED(status)) << "the child stopped by itself, status " << status;
        // The save in progress at the kill may or may not be stored, so its number is skipped too.
        // If five bytes came from saves 0 to 4, the next child starts at 6.
        firstSave += saves + 1;

        openHerd();
        expectFiguresAgree();
        closeHerd();
    }
}
