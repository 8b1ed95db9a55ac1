// The birth averages: which cows are listed for a year and a group, how their calves are
// counted and listed, the one-transaction rebuild and the total.

#include "calculations/dViews.h"
#include "tests/QStringPrinting.h"

#include "data/catalog/TableCatalog.h"

#include "database/pVRKCommon.h"
#include "platform/core/AppFolder.h"
#include "platform/core/Clock.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>

namespace ts = Platform::TableStore;

// JoinTagList joins tags with ", ". When the whole list is longer than the size, it keeps only
// whole tags and adds ", ...". For example, four tags join to 18 characters, over 14, so "101,
// 102, ..." (13) is kept; "101, 102, 103, ..." would be 18. A single tag longer than the size
// leaves only the mark.
TEST(TagLists, CutListsShowThatTheyAreCut)
{
    const struct {
        const char* tag;
        QStringList tags;
        int size;
        QString expected;
    } cases[] = {
        {"empty", {}, 20, ""},
        {"fits exactly", {"101", "102", "103"}, 13, "101, 102, 103"},
        {"whole tags and the mark", {"101", "102", "103", "104"}, 14, "101, 102, ..."},
        {"the mark alone", {"A-long-tag"}, 5, "..."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JoinTagList(c.tags, c.size), c.expected) << c.tag;
}

// Year 0 takes every calf. M, b and S count as males and f as female. The X calf is listed but not
// counted, the untagged M calf is neither counted nor listed, and the calf with no sex code is not
// listed.
TEST(DamBirthAverages, EveryMaleCodeCountsAndCodesAreReadWithoutCase)
{
    const QDate born(2003, 4, 1);
    const QList<BirthOffspring> calves = {
        {"1", "M", born, "N", "N", "N"}, {"2", "b", born, "", "", ""}, {"3", "S", born, "", "", ""},
        {"4", "f", born, "", "", ""},    {"5", "X", born, "", "", ""}, {"", "M", born, "", "", ""},
        {"7", "", born, "", "", ""},
    };
    const DamBirthAverage row = CalculateDamBirthAverage(calves, 0);
    EXPECT_EQ(row.maleCount, 3) << "bull calves and the steer";
    EXPECT_EQ(row.femaleCount, 1);
    EXPECT_EQ(row.offspringTagNos, "1, 2, 3, 4, 5") << "another code is listed, not counted";
}

// A herd folder with the animals and the birth-averages tables, the clock fixed on
// 1 June 2004 (cows born after 2 June 2003 are too young for "[All Years]").
class BirthAverages : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        Platform::setApplicationFolderForTesting(dir.path());
        // The progress counters are reset so each test can check that exactly one progress window
        // was created.
        Platform::resetProgressForTesting();
        folder = dir.filePath("Herd");
        ASSERT_TRUE(QDir().mkpath(folder));
        db = &ts::Session::instance().addDatabase("VRK_Livestock", folder);
        db->open();
        for (const char* table : {"LivestockData.DB", "BirthAverages.DB"})
            db->createTable(ShippedData::shippedCatalog().find(table)->tableDef());
        // The views module is created after its tables exist and destroyed in TearDown before the
        // folder is closed.
        views = std::make_unique<TDM_Views>();
    }
    void TearDown() override
    {
        views.reset();
        ts::Session::instance().closeFolder(folder);
        ts::Session::instance().removeDatabase("VRK_Livestock");
        Platform::setApplicationFolderForTesting({});
    }

    void animal(const QString& tag, const QVariant& sex, const QDate& born, const QString& damTag = {},
                const QVariant& group = {}, const QString& flags = {})
    {
        // Ids are "0001" followed by the counter padded to 11 digits, so the third animal gets
        // 000100000000003. ids maps each tag to its id, so a dam must be added before her calves:
        // ids.at throws for an unknown tag.
        const QString id = QStringLiteral("0001%1").arg(++animals, 11, 10, QLatin1Char('0'));
        ids[tag] = id;
        // Each of the letters D, O and C present in flags stores "Y" in Dead, Orphan or Culled; an
        // absent letter stores "N".
        const auto flag = [&](QChar f) { return QVariant(flags.contains(f) ? "Y" : "N"); };
        // A tag starting with '-' is stored null, making an untagged animal. A missing dam is
        // stored as "-1", and YearOfBirth is null whenever the birth date is.
        db->execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\", "
                    "\"YearOfBirth\", \"Dam ID\", \"Group\", \"Dead\", \"Orphan\", \"Culled\", \"Comments\") "
                    "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
                    {id, tag.startsWith('-') ? QVariant() : QVariant(tag), sex,
                     born.isValid() ? QVariant(born.toString(Qt::ISODate)) : QVariant(),
                     born.isValid() ? QVariant(born.year()) : QVariant(),
                     damTag.isEmpty() ? QVariant("-1") : QVariant(ids.at(damTag)), group, flag('D'), flag('O'),
                     flag('C'), "about " + tag});
    }

    // The standard herd: cows C1 to C5 and a bull, the calves of C1 and C2.
    void standardHerd()
    {
        // On the fixed day, C4 is under a year old, C5 has no birth date and B1 is male. C1's
        // calves cover each case: orphans 101 to 103, dead 103, culled 104, a dateless 105, an
        // untagged male and a calf with no sex. C2 has the single male 201.
        animal("C1", "F", QDate(1998, 4, 1), {}, "North");
        animal("C2", "f", QDate(2000, 1, 1), {}, kQuotedGroup);
        animal("C3", "F", QDate(2003, 1, 1), {}, "North");
        animal("C4", "F", QDate(2004, 1, 1), {}, "North");
        animal("C5", "F", QDate());
        animal("B1", "M", QDate(1999, 1, 1), {}, "North");
        animal("101", "M", QDate(2003, 3, 1), "C1", {}, "O");
        animal("102", "B", QDate(2003, 4, 1), "C1", {}, "O");
        animal("103", "f", QDate(2002, 3, 1), "C1", {}, "OD");
        animal("104", "S", QDate(2003, 5, 1), "C1", {}, "C");
        animal("105", "F", QDate(), "C1");
        animal("-no tag", "M", QDate(2003, 6, 1), "C1");
        animal("107", QVariant(), QDate(2003, 6, 1), "C1");
        animal("201", "m", QDate(2003, 2, 1), "C2");
    }

    struct Row {
        int males, females;
        QString tags, dead, orphans, culled;
        // Defaulted equality lets whole row maps be compared, and the stream operator lets gtest
        // print a row that differs.
        bool operator==(const Row&) const = default;
    };
    friend std::ostream& operator<<(std::ostream& os, const Row& r)
    {
        return os << r.males << "/" << r.females << " [" << r.tags.toStdString() << "] dead [" << r.dead.toStdString()
                  << "] orphans [" << r.orphans.toStdString() << "] culled [" << r.culled.toStdString() << "]";
    }
    // The rows of "BirthAverages.DB" by the cow's tag number.
    std::map<QString, Row> rows()
    {
        std::map<QString, Row> out;
        // Besides collecting the rows, this checks that each row's Animal_ID is the id recorded
        // for its tag. A tag not added through animal() makes ids.at throw.
        ts::Query q(
            "VRK_Livestock",
            "SELECT \"DamTagNo\", \"MaleCount\", \"FemaleCount\", \"OffspringTagNos\", \"DeadOffspringTagNos\", "
            "\"OrphanOffspringTagNos\", \"CulledOffspringTagNos\", \"Animal_ID\", \"Group\" FROM \"BirthAverages\"");
        q.open();
        for (q.first(); !q.eof(); q.next()) {
            const QString tag = q.field(0).asString();
            EXPECT_EQ(q.field(7).asString(), ids.at(tag));
            out[tag] = {q.field(1).asInt(),    q.field(2).asInt(),    q.field(3).asString(),
                        q.field(4).asString(), q.field(5).asString(), q.field(6).asString()};
        }
        return out;
    }

    // This group name holds both quote characters, so the rebuild's group filter is tested with
    // quotes.
    const QString kQuotedGroup = QStringLiteral("O'Brien \"South\"");
    // The clock is a fixture member, so the fixed day holds from SetUp through TearDown.
    const Platform::FixedClock clock{QDateTime(QDate(2004, 6, 1), QTime(23, 59, 59))};
    QTemporaryDir dir;
    QString folder;
    ts::Database* db = nullptr;
    std::unique_ptr<TDM_Views> views;
    Platform::MessageRecorder messages;
    std::map<QString, QString> ids;
    int animals = 0;
};

TEST_F(BirthAverages, CowsAndCalvesByYearAndGroup)
{
    standardHerd();
    const Row none{0, 0, "", "", "", ""};
    // Over all years, C1 has males 101, 102 and the steer 104 and females 103 and 105; the
    // untagged male and the calf without a sex are left out. For 2003 only, 103 (born the year
    // before) and the dateless 105 drop out.
    const Row c1All{3, 2, "101, 102, 103, 104, 105", "103", "101, 102, 103", "104"};
    const Row c1In2003{3, 0, "101, 102, 104", "", "101, 102", "104"};
    const Row c2{1, 0, "201", "", "", ""};
    // Each total adds the males and females of every listed cow: 5 + 1 = 6 for all years, 3 + 1 =
    // 4 for 2003, 5 for North where C3 has none, and 1 for the quoted group. C4 and bull B1 never
    // get a row.
    const struct {
        const char* tag;
        QString year, group;
        std::map<QString, Row> expected;
        int total;
    } cases[] = {
        // C4 is younger than a year; C5 has no birth date; C1's heifers 103 and 105 are cows too.
        {"all years, all groups",
         AllYearsText,
         AllGroupsText,
         {{"C1", c1All}, {"C2", c2}, {"C3", none}, {"C5", none}, {"103", none}, {"105", none}},
         6},
        {"an empty group is all groups",
         AllYearsText,
         "",
         {{"C1", c1All}, {"C2", c2}, {"C3", none}, {"C5", none}, {"103", none}, {"105", none}},
         6},
        // Cows born before 2003 or without a year; only calves born in 2003, none without a date.
        {"one year",
         "2003",
         AllGroupsText,
         {{"C1", c1In2003}, {"C2", c2}, {"C5", none}, {"103", none}, {"105", none}},
         4},
        {"one group", AllYearsText, "North", {{"C1", c1All}, {"C3", none}}, 5},
        {"a group with quotes, one year", "2003", kQuotedGroup, {{"C2", c2}}, 1},
        {"a group nobody is in", "2003", "West", {}, 0},
    };
    for (const auto& c : cases) {
        // Progress is reset each round so windowsCreated counts only this rebuild's window.
        Platform::resetProgressForTesting();
        ASSERT_TRUE(views->UpdateBirthAverages(c.year, c.group)) << c.tag;
        EXPECT_EQ(rows(), c.expected) << c.tag;
        EXPECT_EQ(views->GetTotalOffspring(), c.total) << c.tag;
        // The window is shown for every rebuild, even of no cow, and closed again.
        EXPECT_EQ(Platform::progressState().windowsCreated, 1) << c.tag;
        EXPECT_FALSE(Platform::progressState().open) << c.tag;
        EXPECT_TRUE(views->qryBirthAverages->isActive()) << c.tag;
        // After each rebuild the view query is open again and holds one record per written row.
        EXPECT_EQ(views->qryBirthAverages->recordCount(), int(c.expected.size())) << c.tag;
    }
    EXPECT_EQ(messages.count(), 0);
}

TEST_F(BirthAverages, TheViewShowsTotalsAndTheCowsComments)
{
    standardHerd();
    ASSERT_TRUE(views->UpdateBirthAverages(AllYearsText, AllGroupsText));
    ts::Query& view = *views->qryBirthAverages;
    ASSERT_TRUE(view.locate("DamTagNo", "C1"));
    // TotalCount is MaleCount plus FemaleCount, 3 + 2 = 5 for C1. The comments and group come from
    // the cow's own animal row.
    EXPECT_EQ(view.fieldByName("TotalCount").asInt(), 5);
    EXPECT_EQ(view.fieldByName("Comments").asString(), "about C1");
    EXPECT_EQ(view.fieldByName("Group").asString(), "North");
    // The comments table follows the cow shown.
    views->tblLivestockDataComments->open();
    EXPECT_EQ(views->tblLivestockDataComments->fieldByName("Tag No").asString(), "C1");
}

TEST_F(BirthAverages, AnEmptyHerdGivesNoRowsAndNoOffspring)
{
    // GetTotalOffspring is 0 before any rebuild and after a rebuild over no animals, and the
    // progress window is still created once.
    EXPECT_EQ(views->GetTotalOffspring(), 0);
    ASSERT_TRUE(views->UpdateBirthAverages(AllYearsText, AllGroupsText));
    EXPECT_TRUE(rows().empty());
    EXPECT_EQ(views->GetTotalOffspring(), 0);
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
}

TEST_F(BirthAverages, AFailedRebuildKeepsTheLastOne)
{
    standardHerd();
    ASSERT_TRUE(views->UpdateBirthAverages(AllYearsText, AllGroupsText));
    const auto before = rows();
    // The trigger aborts only the insert for C5, which the 2003 rebuild reaches because a cow
    // without a birth year is kept for any year. The whole rebuild is undone, so the all-years
    // rows stay.
    db->execute("CREATE TRIGGER refuse_c5 BEFORE INSERT ON \"BirthAverages\" WHEN NEW.\"DamTagNo\" = 'C5' "
                "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    EXPECT_FALSE(views->UpdateBirthAverages("2003", AllGroupsText));
    EXPECT_EQ(rows(), before) << "nothing of the failed rebuild is kept";
    EXPECT_FALSE(Platform::progressState().open);
    EXPECT_TRUE(views->qryBirthAverages->isActive());

    EXPECT_FALSE(views->UpdateBirthAverages("two thousand", AllGroupsText)) << "a year must be a number";
    EXPECT_EQ(rows(), before);
}

TEST_F(BirthAverages, ALongListIsCutWhereItShows)
{
    animal("Big", "F", QDate(1990, 1, 1));
    // Sixty dead male calves of six characters each join to 60 × 6 + 59 × 2 = 478 characters,
    // beyond the 255 allowed. Both the offspring list and the dead list are cut to whole tags and
    // end with ", ...".
    for (int i = 1; i <= 60; ++i)
        animal(QStringLiteral("T-%1").arg(i, 4, 10, QLatin1Char('0')), "M", QDate(2000, 1, 1), "Big", {}, "D");
    ASSERT_TRUE(views->UpdateBirthAverages(AllYearsText, AllGroupsText));
    const Row big = rows().at("Big");
    EXPECT_EQ(big.males, 60);
    for (const QString& list : {big.tags, big.dead}) {
        EXPECT_LE(list.size(), 255);
        EXPECT_TRUE(list.startsWith("T-0001, T-0002, ")) << list.toStdString();
        EXPECT_TRUE(list.endsWith(", ...")) << list.toStdString();
    }
}

TEST_F(BirthAverages, OneCowsRowIsWrittenOrReplaced)
{
    standardHerd();
    // UpdateDamBirthAverage works from a query already on the cow. The second call, with year 0,
    // replaces the 2003 row, leaving one row with all of C1's tagged calves.
    ts::Query cows("VRK_Livestock", "SELECT \"Animal ID\", \"Tag No\", \"Group\" FROM \"LivestockData\" "
                                    "WHERE \"Tag No\" = 'C1'");
    cows.open();
    ASSERT_TRUE(views->UpdateDamBirthAverage(cows, 2003));
    ASSERT_TRUE(views->UpdateDamBirthAverage(cows, 0));
    const auto written = rows();
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written.at("C1").tags, "101, 102, 103, 104, 105");
}

// The rebuild reads the calves' codes from the stored text: blanks, case, other letters and
// blanks outside plain ASCII count as they do in CalculateDamBirthAverage.
TEST_F(BirthAverages, CodesAsTypedCountAsInTheCalculation)
{
    animal("C1", "F", QDate(1998, 4, 1));
    const QString nbsp(QChar(0x00A0));
    const QDate in2003(2003, 3, 1);
    const struct {
        QString tag, sex;
        QDate born;
        QString dead, orphan, culled;
    } calves[] = {
        {"301", " m", in2003, " y", "", ""},
        {" 302 ", "b ", in2003, "", "y", ""},
        {"303", "\tF", in2003, "", "", "Yes"},
        {"304", QString::fromUtf8("\xc3\x9f"), in2003, "", "", ""}, // upper case "SS": listed only
        {"   ", "M", in2003, "Y", "", ""},
        {nbsp, "M", in2003, "", "", ""},
        {"307", nbsp + "f" + nbsp, in2003, "", "", ""},
        {"308", "m", in2003, nbsp + "Y", "N", "n"},
        {"309", "  ", in2003, "", "", ""},
        {"310", "x", QDate(2002, 3, 1), "", "", ""},
    };
    // given mirrors the stored calves so the direct calculation can be compared with the rebuild
    // field by field.
    QList<BirthOffspring> given;
    int n = 0;
    for (const auto& c : calves) {
        // Calves are written straight into the table rather than through animal(), so ids holds
        // only C1, and each tag, sex and flag is stored exactly as typed.
        db->execute("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date of Birth\", \"Dam ID\", "
                    "\"Dead\", \"Orphan\", \"Culled\") VALUES (?, ?, ?, ?, ?, ?, ?, ?)",
                    {QStringLiteral("0009%1").arg(++n, 11, 10, QLatin1Char('0')), c.tag, c.sex,
                     c.born.toString(Qt::ISODate), ids.at("C1"), c.dead, c.orphan, c.culled});
        given << BirthOffspring{c.tag, c.sex, c.born, c.dead, c.orphan, c.culled};
    }
    // Males are 301, 302 and 308, whatever blanks surround the code, and females are 303 and 307
    // even with a tab or no-break space. 304 and 310 are listed but not counted, and a blank sex
    // (309) or a blank tag leaves the calf out. A flag is yes only as a lone Y after trimming, so
    // "Yes" is not culled. Tags keep their typed spaces, as " 302 " among the orphans, and 310,
    // born the year before, drops out of the 2003 row.
    const struct {
        const char* tag;
        QString year;
        int yearNumber;
        Row expected;
    } cases[] = {
        {"all years", AllYearsText, 0, {3, 2, "301,  302 , 303, 304, 307, 308, 310", "301, 308", " 302 ", ""}},
        {"one year", "2003", 2003, {3, 2, "301,  302 , 303, 304, 307, 308", "301, 308", " 302 ", ""}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(views->UpdateBirthAverages(c.year, AllGroupsText)) << c.tag;
        EXPECT_EQ(rows().at("C1"), c.expected) << c.tag;
        const DamBirthAverage calculated = CalculateDamBirthAverage(given, c.yearNumber);
        EXPECT_EQ(calculated.maleCount, c.expected.males) << c.tag;
        EXPECT_EQ(calculated.femaleCount, c.expected.females) << c.tag;
        EXPECT_EQ(calculated.offspringTagNos, c.expected.tags) << c.tag;
        EXPECT_EQ(calculated.deadOffspringTagNos, c.expected.dead) << c.tag;
        EXPECT_EQ(calculated.orphanOffspringTagNos, c.expected.orphans) << c.tag;
    }
}
