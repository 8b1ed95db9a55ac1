/*
 * Runs the all-animal commands against a detail herd and checks what they leave behind.
 * CalculateAdjustedWeightsForAllAnimals writes a results log next to the database and stores
 * calculated rows and per-animal figures; only when some animal was not done does it ask a
 * question whose Yes opens the log. CopyWeightsForAllAnimals goes on past an animal whose row
 * cannot be posted and then offers the error log. The fixture adds calves with default vital
 * stats, parses the log into its body after a checked header, and records which files the text
 * viewer was asked to open. Answers to questions come from a queue filled before each run.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pAllAnimalRuns.h"

#include "platform/core/ErrorReport.h"
#include "platform/core/TextFileViewer.h"

#include <QDate>
#include <QFile>

namespace {

// Separator line that starts each animal's block in the log.
const QString Dashes(60, QLatin1Char('-'));
const QString Question = QStringLiteral("Warning: the calculations were not successfull for all animals.\r\n\r\n"
                                        "Do you want to view the results log?");

class AllAnimals : public DetailHerd {
protected:
    // Born 1 March 2023, weaned 185 days later: 80 + 205 x 420 / 185 = 545.4 without factors.
    QString addCalf(const QString& tag, const std::map<QString, QVariant>& more = {})
    {
        // The defaults give a steer with no dam and with birth and weaning weights, so the 205-day
        // calculation has all it needs; entries in more replace or add fields.
        std::map<QString, QVariant> fields{{"Sex", "S"},
                                           {"Dam ID", "-1"},
                                           {"Date of Birth", QDate(2023, 3, 1)},
                                           {"Birth Weight", 80},
                                           {"Birth Weight Units", "lbs"},
                                           {"Weaning Date", QDate(2023, 9, 2)},
                                           {"Weaning Weight", 500}};
        for (const auto& [k, v] : more)
            fields[k] = v;
        return addAnimal(tag, fields);
    }

    QString logPath() const { return QDir(SavedSettings.DatabasePath).filePath("AdjustedWeightMessages.txt"); }

    // The log's lines after its six header lines; the header's first line in firstLine.
    QStringList logBody(QString* firstLine = nullptr) const
    {
        QFile f(logPath());
        if (!f.open(QIODevice::ReadOnly))
            return {QStringLiteral("<no log>")};
        // Lines end in CR LF, so splitting leaves an empty last piece, which removeLast drops.
        QStringList lines = QString::fromUtf8(f.readAll()).split("\r\n");
        lines.removeLast(); // after the last CR LF
        // A log shorter than its header is returned whole, so the test's comparison shows what was
        // written.
        if (lines.size() < 6)
            return lines;
        if (firstLine)
            *firstLine = lines[0];
        EXPECT_EQ(lines[1], "Database:" + QString(20, ' ') + GetDatabaseDescription());
        EXPECT_TRUE(lines[2].startsWith("Calculation last run on: "));
        EXPECT_EQ(lines[4], "Below are the results of the \"Calculate All Adjusted Weights\" function: ");
        return lines.mid(6);
    }

    QVariant calculated(const QString& id, int days)
    {
        // Reads only the calculated row for the given age in days, so a copied real weighing of
        // the same animal is not picked up.
        return herd().scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ? AND \"Calculated\" = 'Y' "
                             "AND \"Days_From_Birth\" = ?",
                             {id, days});
    }

    Platform::TextFileViewerRecorder viewer;
};

} // namespace

TEST_F(AllAnimals, EveryAnimalDoneEndsWithTheSuccessLineAndAsksNothing)
{
    QStringList ids;
    for (const char* tag : {"D", "B", "C", "A"})
        ids << addCalf(tag);
    // A stale log from an earlier run: the body expected below shows the run rewrites the file
    // rather than appending to it.
    QFile old(logPath());
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("an earlier run\r\n");
    old.close();

    EXPECT_TRUE(CalculateAdjustedWeightsForAllAnimals(false, false));
    QString first;
    EXPECT_EQ(logBody(&first),
              QStringList({"Successfully calculated the Adjusted Weights for all animals in the current database."}));
    EXPECT_EQ(first, "Calculations performed: \"205 Day Adjusted Weight\".");
    for (const QString& id : ids) {
        EXPECT_DOUBLE_EQ(calculated(id, 205).toDouble(), 545.4);
        EXPECT_DOUBLE_EQ(stored(id, "Most Recent Weight").toDouble(), 545.4);
        // Average daily gain is (545.4 - 80) / 205 = 2.2702, stored to two decimals.
        EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 2.27); // 465.4 / 205
    }
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_TRUE(viewer.opened().isEmpty());
    // Four animals make one progress window, the two-animal run below makes none, and the window
    // is closed again at the end.
    EXPECT_EQ(Platform::progressState().windowsCreated, 1); // four animals
    EXPECT_FALSE(Platform::progressState().open);

    // A second run edits the rows in place and takes no new keys.
    const QString keys = counter();
    EXPECT_TRUE(CalculateAdjustedWeightsForAllAnimals(false, false));
    EXPECT_EQ(count("RateOfGain"), 4);
    // The key counter is unchanged, so the rerun found each calculated row and edited it.
    EXPECT_EQ(counter(), keys);
}

TEST_F(AllAnimals, MissingDataIsLoggedTheRunGoesOnAndYesOpensTheLog)
{
    addCalf("A", {{"Weaning Weight", QVariant()}});
    const QString b = addCalf("B", {{"Yearling Weight", 900}});
    m_messages.queueAnswer(true);

    // The first argument adds the 365-day calculation to the run, as the header line below names
    // it. The run returns false because A lacked its weaning weight.
    EXPECT_FALSE(CalculateAdjustedWeightsForAllAnimals(true, false));
    QString first;
    EXPECT_EQ(logBody(&first), QStringList({Dashes, "Tag No: A",
                                            "The following data is missing for this animal: ", "Weaning Weight", ""}));
    EXPECT_EQ(first, "Calculations performed: \"205 Day Adjusted Weight\", \"365 Day Adjusted Weight\".");
    // B is still calculated after A's missing data is logged, so missing data does not stop the
    // run.
    EXPECT_DOUBLE_EQ(calculated(b, 205).toDouble(), 545.4);
    EXPECT_TRUE(calculated(b, 365).isValid());
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question), QStringList({Question}));
    EXPECT_EQ(viewer.opened(), QStringList({logPath()}));
    EXPECT_EQ(Platform::progressState().windowsCreated, 0); // two animals
}

TEST_F(AllAnimals, AFailedCalculationStopsTheRunWithTheErrorBlock)
{
    addCalf("A");
    addCalf("B", {{"Weaning Weight", QVariant()}});
    // A description without a prefix: no record key can be had.
    SavedSettings.DatabaseDescription = QStringLiteral("Unlisted Herd");

    // The first animal's insert fails for want of a key, and the error block is written. The run
    // then stops, so B's missing weaning weight never reaches the log.
    EXPECT_FALSE(CalculateAdjustedWeightsForAllAnimals(false, false));
    EXPECT_EQ(logBody(),
              QStringList({"Error: cannot calculate the Adjusted Weights for all animals.",
                           "Please exit the program then re-open the program, run Optimize Current "
                           "Database ",
                           "(under the Utilities menu), and try the calculation again.", "", Dashes, "Tag No: A",
                           "Error: cannot insert the \"205 Day Adjusted Weight\" record.", ""}));
    EXPECT_EQ(count("RateOfGain"), 0);
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question), QStringList({Question}));
    // No answer was queued in this test, and the question is taken as No.
    EXPECT_TRUE(viewer.opened().isEmpty()); // answered No
    // The failure is reported only through the log and the question, not through an error message.
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

TEST_F(AllAnimals, CopyForAllGoesOnAfterOneAnimalFails)
{
    const std::map<QString, QVariant> weights{
        {"Date of Birth", QDate(2023, 3, 1)}, {"Birth Weight", 80}, {"Yearling Weight", 900}};
    const QString a = addAnimal("A", weights);
    const QString b = addAnimal("B", weights);
    const QString c = addAnimal("C", weights);
    // The key A's yearling row would get is taken already.
    const qint64 next = counter().toLongLong() + 1;
    const auto key = [this](qint64 n) { return prefix() + QStringLiteral("%1").arg(n, 11, 10, QLatin1Char('0')); };
    herd().execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\") "
                   "VALUES (?, 'other', '2000-01-01', 1)",
                   {key(next + 1)});
    m_messages.queueAnswer(true);
    // An unsaved edit of the current animal is saved first and copied.
    animals().edit();
    animals().fieldByName("Yearling Weight").setValue(1000);

    EXPECT_FALSE(CopyWeightsForAllAnimals());
    EXPECT_EQ(herd()
                  .scalar("SELECT \"Weight\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ? AND "
                          "\"Weight_Description\" = 'Yearling Weight'",
                          {c})
                  .toDouble(),
              1000);
    EXPECT_EQ(count("RateOfGain", "\"Animal ID\" = ?", {a}), 1);
    EXPECT_EQ(count("RateOfGain", "\"Animal ID\" = ?", {b}), 2);
    EXPECT_EQ(count("RateOfGain", "\"Animal ID\" = ? AND \"Rate Of Gain ID\" = ?", QVariantList{c, key(next + 5)}), 1);
    EXPECT_EQ(counter().toLongLong(), next + 5);
    // A's gain stays unset because its copy failed; B's is (900 - 80) / 365 = 2.2466, stored to
    // two decimals.
    EXPECT_FALSE(stored(a, "Average Daily Gain").isValid());
    EXPECT_DOUBLE_EQ(stored(b, "Average Daily Gain").toDouble(), 2.25); // (900 - 80) / 365

    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information),
              QStringList({"Done copying Weights from Vital Stats for all animals."}));
    // The failure is not left in the error log unseen: the log is offered.
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList({"Warning: the Weights from Vital Stats could not be copied for all animals.\r\n\r\n"
                           "Do you want to view the error log?"}));
    // The queued Yes opens the error log, which holds the copy failure message checked below.
    EXPECT_EQ(viewer.opened(), QStringList({GetErrorLogFileName()}));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    QFile log(GetErrorLogFileName());
    ASSERT_TRUE(log.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromUtf8(log.readAll())
                    .contains("Error: cannot copy the Weights from the Vital Stats page for all animals."));
    EXPECT_EQ(Platform::progressState().windowsCreated, 1); // shown for three animals too
}
