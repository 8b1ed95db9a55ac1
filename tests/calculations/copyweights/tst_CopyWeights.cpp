/*
 * Covers copying the birth, weaning and yearling weights from an animal's vital stats into its
 * RateOfGain weighings. VitalStatsWeighings is checked on its own against a table of cases that
 * turn dates and optional weights into rows. The fixture then runs CopyWeightsToRateOfGain over
 * the animals table and a RateOfGain table it opens itself, and reads rows back by date with their
 * keys. The tests pin key numbering, units, days from birth, average daily gain and most recent
 * weight. They also pin what a rerun or a user's own weighing does, how a failed post ends the
 * copy, and that the result does not depend on whether adjusted weights are calculated first.
 */
#include "tests/database/detailrules/DetailHerd.h"

#include "calculations/pAdjustedWeights.h"
#include "calculations/pCopyWeights.h"
#include "platform/core/ErrorLog.h"

#include <QDate>
#include <QFile>

#include <optional>

namespace {

using std::nullopt;

struct RowsCase {
    const char* tag;
    QDate birth;
    std::optional<double> birthWeight, weaningWeight;
    QDate weaned;
    std::optional<double> yearlingWeight;
    // Each entry is one row, in the order VitalStatsWeighings returns them, formatted as describe
    // writes it.
    QStringList expected; // "description|date|weight|days"
};

QStringList describe(const QList<TVitalStatsWeighing>& rows)
{
    QStringList out;
    for (const TVitalStatsWeighing& r : rows)
        out << QStringLiteral("%1|%2|%3|%4")
                   .arg(r.description, r.dateWeighed.toString(Qt::ISODate))
                   .arg(r.weight)
                   .arg(r.daysFromBirth);
    return out;
}

TEST(VitalStatsWeighings, RowsFromTheVitalStats)
{
    const QDate born(2003, 3, 1);
    // Yearling rows fall on birth + 365 days: from 1 March 2003 that is 29 February 2004, as 2004
    // is a leap year. Weaning days are counted from birth, 1 March to 1 October 2003 being 214.
    const RowsCase cases[] = {
        {"all three; the yearling row on 29 February of the leap year",
         born,
         80,
         550,
         QDate(2003, 10, 1),
         900,
         {"Birth Weight|2003-03-01|80|0", "Weaning Weight|2003-10-01|550|214", "Yearling Weight|2004-02-29|900|365"}},
        {"weaning weight without a weaning date", born, 80, 550, QDate(), nullopt, {"Birth Weight|2003-03-01|80|0"}},
        {"weaning date without a weaning weight",
         born,
         nullopt,
         nullopt,
         QDate(2003, 10, 1),
         900,
         {"Yearling Weight|2004-02-29|900|365"}},
        {"no date of birth gives nothing", QDate(), 80, 550, QDate(2003, 10, 1), 900, {}},
        {"weaned before birth counts -1 days",
         born,
         nullopt,
         300,
         QDate(2003, 2, 1),
         nullopt,
         {"Weaning Weight|2003-02-01|300|-1"}},
        {"weaned on the day of birth", born, nullopt, 90, born, nullopt, {"Weaning Weight|2003-03-01|90|0"}},
        {"a weight of 0 is a weight", born, 0, nullopt, QDate(), nullopt, {"Birth Weight|2003-03-01|0|0"}},
    };
    // A weight needs both its date and its value: a weaning weight without a weaning date, or a
    // weaning date without a weight, gives no weaning row. No date of birth gives no rows at all.
    for (const RowsCase& c : cases)
        EXPECT_EQ(describe(VitalStatsWeighings(c.birth, c.birthWeight, c.weaningWeight, c.weaned, c.yearlingWeight)),
                  c.expected)
            << c.tag;
}

class CopyWeights : public DetailHerd {
protected:
    void SetUp() override
    {
        DetailHerd::SetUp();
        // The table is opened on the herd the base fixture sets up, so it must be released before
        // the base tears that herd down; hence the order in TearDown.
        weighings = std::make_unique<ts::Table>(herdName(), QStringLiteral("RateOfGain.db"));
        weighings->open();
    }
    void TearDown() override
    {
        weighings.reset();
        DetailHerd::TearDown();
    }

    QString addCalf(const std::map<QString, QVariant>& more = {})
    {
        std::map<QString, QVariant> fields{{"Date of Birth", QDate(2003, 3, 1)},
                                           {"Birth Weight", 80},
                                           {"Weaning Date", QDate(2003, 10, 1)},
                                           {"Weaning Weight", 550},
                                           {"Yearling Weight", 900}};
        for (const auto& [k, v] : more)
            fields[k] = v;
        return addAnimal("Calf", fields);
    }

    // The Outcome is turned into a bool here; the test that needs the failure reason calls the
    // function directly.
    bool copy(bool show = true) { return static_cast<bool>(CopyWeightsToRateOfGain(animals(), *weighings, show)); }

    // "key|date|description|weight|units|days" of the animal's weighings by date.
    QStringList rows(const QString& id)
    {
        QStringList out;
        ts::Statement st(herd(), "SELECT \"Rate Of Gain ID\", \"Date_Weighed\", \"Weight_Description\", \"Weight\", "
                                 "\"Weight_Units\", \"Days_From_Birth\" FROM \"RateOfGain\" WHERE \"Animal ID\" = ? "
                                 "ORDER BY \"Date_Weighed\"");
        st.bind(1, id);
        while (st.step())
            out << QStringList{st.text(0), st.text(1), st.text(2), QString::number(st.real(3)), st.text(4), st.text(5)}
                       .join('|');
        return out;
    }

    // Keys are the herd prefix followed by the counter value zero-padded to 11 digits; for
    // example, 42 gives the prefix then 00000000042.
    QString key(int counterAfter) const
    {
        return prefix() + QStringLiteral("%1").arg(counterAfter, 11, 10, QLatin1Char('0'));
    }

    std::unique_ptr<ts::Table> weighings;
};

} // namespace

TEST_F(CopyWeights, ThreeRowsWithKeysUnitsGainAndMostRecentWeightThenARerunAddsNothing)
{
    const QString id = addCalf();
    // The three rows take the next three counter values in the order birth, weaning, yearling.
    const int next = counter().toInt() + 1;
    ASSERT_TRUE(copy());
    EXPECT_EQ(rows(id), QStringList({key(next) + "|2003-03-01|Birth Weight|80|lbs|0",
                                     key(next + 1) + "|2003-10-01|Weaning Weight|550|lbs|214",
                                     key(next + 2) + "|2004-02-29|Yearling Weight|900|lbs|365"}));
    // Gain is (900 - 80) / 365 = 2.2466, stored to two decimals; the most recent weight is the
    // yearling weight.
    EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 2.25); // (900 - 80) / 365
    EXPECT_DOUBLE_EQ(stored(id, "Most Recent Weight").toDouble(), 900);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();

    ASSERT_TRUE(copy());
    // The rerun finds each row already there and adds none.
    EXPECT_EQ(count("RateOfGain"), 3);
}

TEST_F(CopyWeights, AWeighingTheUserEnteredOnTheDateOfBirthIsKept)
{
    const QString id = addCalf({{"Yearling Weight", QVariant()}});
    herd().execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\", "
                   "\"Weight_Description\", \"Weight_Units\", \"Days_From_Birth\") "
                   "VALUES ('U1', ?, '2003-03-01', 85, 'At birth', 'kg', 0)",
                   {id});
    // The table is refreshed so it sees the row that SQL inserted behind its back.
    weighings->refresh();
    ASSERT_TRUE(copy());
    const QStringList r = rows(id);
    ASSERT_EQ(r.size(), 2);
    // The user's own weighing on the date of birth stays as entered, and no Birth Weight row is
    // added beside it.
    EXPECT_EQ(r[0], "U1|2003-03-01|At birth|85|kg|0");
    EXPECT_TRUE(r[1].endsWith("|2003-10-01|Weaning Weight|550|lbs|214")) << r[1].toStdString();
}

TEST_F(CopyWeights, NoDateOfBirthCopiesNothingAndLeavesTheGain)
{
    const QString id = addCalf({{"Date of Birth", QVariant()}});
    herd().execute("UPDATE \"LivestockData\" SET \"Average Daily Gain\" = 1.5");
    // The animals table is refreshed to see the gain set by SQL; the copy must leave it at 1.5.
    animals().refresh();
    ASSERT_TRUE(copy());
    EXPECT_EQ(count("RateOfGain"), 0);
    EXPECT_DOUBLE_EQ(stored(id, "Average Daily Gain").toDouble(), 1.5);
}

TEST_F(CopyWeights, AFailedPostEndsTheCopyQuietlyWithItsReasonAndKeepsTheRowsBefore)
{
    const QString id = addCalf();
    // The key the weaning row would get is taken already.
    const int next = counter().toInt() + 1;
    // The birth row takes key next and posts. The weaning row's key, next + 1, is already used, so
    // its post fails and the copy stops there.
    herd().execute("INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\") "
                   "VALUES (?, 'other', '2000-01-01', 1)",
                   {key(next + 1)});
    weighings->refresh();
    // The error log is removed first, so the existence check below shows the copy itself wrote
    // nothing to it.
    QFile::remove(Platform::errorLogFileName());
    const Platform::Outcome copied = CopyWeightsToRateOfGain(animals(), *weighings, true);
    EXPECT_FALSE(copied);
    // The caller tells the failure with its reason; nothing is logged before it does.
    EXPECT_FALSE(copied.reason().isEmpty());
    EXPECT_FALSE(QFile::exists(Platform::errorLogFileName()));
    EXPECT_EQ(rows(id), QStringList({key(next) + "|2003-03-01|Birth Weight|80|lbs|0"}));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    // The failed post does not leave the table in edit state.
    EXPECT_FALSE(weighings->isEditing());
}

TEST_F(CopyWeights, CalculatedRowsNeverKeepARealWeighingOutWhateverTheOrder)
{
    // The adjusted yearling row lies on birth + 365, the day the real yearling weight is copied to.
    struct Case {
        const char* tag;
        bool copyFirst;
    } cases[] = {{"copy, then calculate", true}, {"calculate, then copy", false}};
    QStringList first;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case adds its own animal, named by the case tag, so the two orders do not share
        // rows.
        const QString id = addAnimal(QString::fromLatin1(c.tag), {{"Date of Birth", QDate(2003, 3, 1)},
                                                                  {"Birth Weight", 80},
                                                                  {"Birth Weight Units", "lbs"},
                                                                  {"Sex", "S"},
                                                                  {"Dam ID", "-1"},
                                                                  {"Weaning Date", QDate(2003, 10, 1)},
                                                                  {"Weaning Weight", 550},
                                                                  {"Yearling Weight", 900}});
        const auto calculate = [this] {
            QString message, missing;
            EXPECT_EQ(CalculateAdjustedWeights(animals(), true, false, false, message, missing), cwDone)
                << message.toStdString() << missing.toStdString();
        };
        if (c.copyFirst) {
            ASSERT_TRUE(copy());
            calculate();
        } else {
            calculate();
            weighings->refresh();
            ASSERT_TRUE(copy());
        }
        // A second copy and calculation change nothing.
        ASSERT_TRUE(copy());
        calculate();

        QStringList got;
        ts::Statement st(herd(), "SELECT \"Date_Weighed\", \"Weight_Description\", \"Weight\", "
                                 "IFNULL(\"Calculated\", 'N') FROM \"RateOfGain\" WHERE \"Animal ID\" = ? "
                                 "ORDER BY \"Date_Weighed\", \"Calculated\"");
        st.bind(1, id);
        while (st.step())
            got << QStringList{st.text(0), st.text(1), QString::number(st.real(2)), st.text(3)}.join('|');
        // Five rows: the three copied weighings, the calculated 205-day row on birth + 205 days
        // (22 September 2003), and the calculated 365-day row on the yearling date.
        ASSERT_EQ(got.size(), 5) << got.join("\n").toStdString();
        EXPECT_EQ(got[0], "2003-03-01|Birth Weight|80|N");
        EXPECT_TRUE(got[1].startsWith("2003-09-22|") && got[1].endsWith("|Y")) << got[1].toStdString();
        EXPECT_EQ(got[2], "2003-10-01|Weaning Weight|550|N");
        EXPECT_EQ(got[3], "2004-02-29|Yearling Weight|900|N");
        EXPECT_TRUE(got[4].startsWith("2004-02-29|") && got[4].endsWith("|Y")) << got[4].toStdString();
        // The first case's rows are kept, so the second order must give the same list.
        if (first.isEmpty())
            first = got;
        else
            EXPECT_EQ(got, first);
    }
}
