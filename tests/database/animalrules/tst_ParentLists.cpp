// The Vital Stats page's dam and sire lists: every listed cow (bull) once, in tag order, read
// from an index of each list's own that every herd gets when it is opened.
#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "database/pParentListIndexes.h"

#include "platform/tablestore/Query.h"
#include "platform/tablestore/Statement.h"

#include <QDate>

namespace {

const QString kCowsIndex = QStringLiteral("LivestockData.SI_TagNoListedCows");
const QString kBullsIndex = QStringLiteral("LivestockData.SI_TagNoListedBulls");

class ParentLists : public AnimalHerd {
protected:
    // The list as shown: "tag|date of birth|colour" of each row, in order.
    static QStringList rows(ts::Query& list)
    {
        QStringList out;
        for (list.first(); !list.eof(); list.next())
            out << QStringList{list.fieldByName("Tag No").asString(),
                               list.fieldByName("Date of Birth").value().toString(),
                               list.fieldByName("Colour").asString()}
                       .join('|');
        return out;
    }
    // How the engine reads the list's statement.
    QString plan(ts::Query& list)
    {
        ts::Statement st(herd(), QStringLiteral("EXPLAIN QUERY PLAN ") + list.sql());
        for (const char* name : {"AnimalID", "CutOff"})
            if (list.sql().contains(QLatin1Char(':') + QLatin1String(name)))
                st.bind(QString::fromLatin1(name), QStringLiteral("x"));
        QStringList steps;
        while (st.step())
            steps << st.text(3);
        return steps.join('\n');
    }
    QString indexSql(const QString& name)
    {
        return herd()
            .scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name})
            .toString();
    }
    ts::Query& dams() { return *DM_Livestock->qryDamLookup; }
    ts::Query& sires() { return *DM_Livestock->qrySireLookup; }
    void setLists()
    {
        ASSERT_TRUE(SetDamLookupList());
        ASSERT_TRUE(SetSireLookupList(&sires()));
    }
    void reopenHerd()
    {
        stopModules();
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd());
    }
};

} // namespace

TEST_F(ParentLists, ListTheAnimalsTheirStatementsAskInTagOrderFromTheirOwnIndexes)
{
    const QDate old(2015, 4, 1);
    addAnimal("C3", {{"Sex", "F"}, {"Date of Birth", QDate(2019, 3, 1)}, {"Colour", "Red"}});
    addAnimal("C1", {{"Sex", "F"}, {"Date of Birth", QDate(2020, 3, 1)}, {"Colour", "Black"}});
    addAnimal("C1", {{"Sex", "F"}, {"Date of Birth", QDate(2018, 3, 1)}, {"Colour", "Black"}});
    addAnimal("C2", {{"Sex", "F"}});
    addAnimal("A0", {{"Sex", "F"}, {"Show In Lists", "N"}});
    addAnimal("a1", {{"Sex", "f"}, {"Date of Birth", old}});
    addAnimal("B1", {{"Sex", "B"}, {"Date of Birth", old}, {"Colour", "Dun"}});
    addAnimal("M1", {{"Sex", "M"}});
    addAnimal("M2", {{"Sex", "M"}, {"Date of Birth", QDate::currentDate()}});
    addAnimal("M0", {{"Sex", "M"}, {"Date of Birth", old}, {"Show In Lists", "N"}});
    addAnimal("S1", {{"Sex", "S"}, {"Date of Birth", old}});
    addAnimal("Me", {{"Sex", "F"}, {"Date of Birth", old}}); // current: not her own dam
    ASSERT_NO_FATAL_FAILURE(setLists());

    const QStringList expectedDams = {"C1|2018-03-01|Black", "C1|2020-03-01|Black", "C2||", "C3|2019-03-01|Red"};
    const QStringList expectedSires = {"B1|2015-04-01|Dun", "M1||"};
    EXPECT_EQ(rows(dams()), expectedDams);
    EXPECT_EQ(rows(sires()), expectedSires);
    // Read from the index alone (the table is never reached), already in order; the cows'
    // list needs nothing kept aside for its repeats either.
    EXPECT_TRUE(plan(dams()).contains("INDEX " + kCowsIndex)) << plan(dams()).toStdString();
    EXPECT_FALSE(plan(dams()).contains("TEMP B-TREE")) << plan(dams()).toStdString();
    EXPECT_TRUE(plan(sires()).contains("INDEX " + kBullsIndex)) << plan(sires()).toStdString();
    EXPECT_FALSE(plan(sires()).contains("TEMP B-TREE FOR ORDER BY")) << plan(sires()).toStdString();

    // Without the indexes the engine reads the table: the same lists.
    dams().close();
    sires().close();
    herd().execute(QStringLiteral("DROP INDEX \"%1\"").arg(kCowsIndex));
    herd().execute(QStringLiteral("DROP INDEX \"%1\"").arg(kBullsIndex));
    ASSERT_NO_FATAL_FAILURE(setLists());
    EXPECT_FALSE(plan(dams()).contains(kCowsIndex));
    EXPECT_EQ(rows(dams()), expectedDams);
    EXPECT_EQ(rows(sires()), expectedSires);
}

// A herd of an older build has no list indexes, and one whose animals table a structure change
// rebuilt has them without their conditions: opening it makes them as they are meant to be.
// The datasets ordered by the tag number still order it without case.
TEST_F(ParentLists, OpeningAHerdMakesItsListIndexesAgain)
{
    const QString cowsSql = indexSql(kCowsIndex);
    const QString bullsSql = indexSql(kBullsIndex);
    ASSERT_TRUE(cowsSql.contains("WHERE")) << cowsSql.toStdString();
    ASSERT_TRUE(bullsSql.contains("WHERE")) << bullsSql.toStdString();

    herd().execute(QStringLiteral("DROP INDEX \"%1\"").arg(kCowsIndex));
    herd().execute(QStringLiteral("DROP INDEX \"%1\"").arg(kBullsIndex));
    herd().execute(QStringLiteral("CREATE INDEX \"%1\" ON \"LivestockData\" (\"Tag No\", \"Date of Birth\", "
                                  "\"Animal ID\", \"Colour\")")
                       .arg(kBullsIndex));
    ASSERT_NO_FATAL_FAILURE(reopenHerd());
    EXPECT_EQ(indexSql(kCowsIndex), cowsSql);
    EXPECT_EQ(indexSql(kBullsIndex), bullsSql);

    for (const char* tag : {"b", "C", "A"})
        addAnimal(tag, {{"Sex", "F"}});
    ts::Table& byTag = *DM_Livestock->tblLivestockDataCompareADG;
    byTag.refresh();
    QStringList tags;
    for (byTag.first(); !byTag.eof(); byTag.next())
        tags << byTag.fieldByName("Tag No").asString();
    EXPECT_EQ(tags, QStringList({"A", "b", "C"}));
}
