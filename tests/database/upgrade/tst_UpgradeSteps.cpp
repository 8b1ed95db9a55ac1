// The data steps of the upgrade, each on a herd store of an older shape.
#include "tests/database/upgrade/UpgradeFixture.h"

#include "database/pAnimalRules.h"
#include "database/pCommon.h"
#include "database/upgrade/pUpgradeSteps.h"
#include "platform/core/ProgramFolders.h"

#include <QDateTime>
#include <QFile>

using namespace Platform::TableStore;

namespace {
const char* const kAnimalFlags =
    "SELECT \"Purchased\" || \"Sold\" || \"Twin\" || \"Replacement\" || \"Show In Reports\" || \"Show In Lists\" "
    "|| '/' || \"Dead\" FROM \"LivestockData\" WHERE \"Animal ID\" = ?";
} // namespace

// Inserts one animal per case with the text IDs "1", "2" and so on, runs SetLivestockDefaults once
// over all of them, then reads each animal back under the same numbering and compares its flags
// with the case's expected string.
TEST_F(UpgradeFixture, LivestockDefaults)
{
    // When flags is null, all six flag columns go in as NULL. Otherwise each of its six characters
    // fills one column, in the order of the comment, so a set string must have exactly six
    // characters.
    struct Case {
        const char* tag;
        const char* flags; // Purchased, Sold, Twin, Replacement, Show In Reports, Show In Lists
        const char* dead;
        const char* dateOfDeath;
        const char* expected;
    };
    // Reading the expected strings: empty flags become N for the first four and Y for the two Show
    // In columns. A date of death turns a Dead of N into Y, and a lower-case y comes back as Y.
    const Case cases[] = {
        {"empty flags get their defaults", nullptr, nullptr, nullptr, "NNNNYY/N"},
        {"set flags stay", "YYYYNN", "N", nullptr, "YYYYNN/N"},
        {"a date of death makes the animal dead", nullptr, "N", "2021-05-01", "NNNNYY/Y"},
        {"dead without a date of death stays dead", nullptr, "Y", nullptr, "NNNNYY/Y"},
        {"dead in small letters stays dead", nullptr, "y", nullptr, "NNNNYY/Y"},
    };
    Database& db = herd();
    // IDs start at 1 through the pre-increment. The check loop below resets id to 0 so that it
    // meets the same animals in the same order.
    int id = 0;
    for (const Case& c : cases) {
        QVariantList v{QString::number(++id)};
        for (int i = 0; i < 6; ++i)
            v << (c.flags ? QVariant(QString(QLatin1Char(c.flags[i]))) : QVariant());
        // Dead and Date of Death follow the six flags, matching the last two placeholders of the
        // INSERT.
        v << (c.dead ? QVariant(QString::fromLatin1(c.dead)) : QVariant())
          << (c.dateOfDeath ? QVariant(QString::fromLatin1(c.dateOfDeath)) : QVariant());
        db.execute(
            QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Purchased\", \"Sold\", \"Twin\", "
                           "\"Replacement\", \"Show In Reports\", \"Show In Lists\", \"Dead\", \"Date of Death\") "
                           "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
            v);
    }
    ASSERT_TRUE(SetLivestockDefaults(AddBackslash(m_herd)));
    id = 0;
    // The case's tag is streamed after the check, so a failure names the case that broke.
    for (const Case& c : cases)
        EXPECT_EQ(value(QString::fromLatin1(kAnimalFlags), {QString::number(++id)}), QString::fromLatin1(c.expected))
            << c.tag;
}

// The extra rows below use "Sire Tag No", "Date Bred" and the BreedingData table, so they are
// inserted only after UpdateDatabaseStructures has run on the older animals.
TEST_F(UpgradeFixture, ParentTagNumbersAndBreedingInformation)
{
    integerKeys();
    olderAnimals();
    ASSERT_TRUE(UpdateDatabaseStructures(GetTblDefFolder(), m_herd, logFile()));
    Database& db = herd();
    // A second cow already with a breeding row gets no other; her row is before no calf.
    db.execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Date Bred\", "
                              "\"Expected Calving Date\") VALUES ('50', 'C50', 'F', '2022-01-01', '2022-10-10')"));
    db.execute(QStringLiteral("INSERT INTO \"BreedingData\" (\"BreedingDataID\", \"Animal ID\", \"BreedingDate\") "
                              "VALUES ('51', '50', '2022-01-01')"));
    // A calf whose dam has no tag number and whose sire's tag is filled already: neither changes.
    db.execute(QStringLiteral("INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Sex\", \"Dam ID\", "
                              "\"Sire ID\", \"Sire Tag No\") VALUES ('52', 'K52', 'M', '53', '7', 'OLD'), "
                              "('53', NULL, 'F', '-1', '-1', NULL)"));
    // The list of breeding methods is empty: it gets the shipped one.
    db.execute(QStringLiteral("DELETE FROM \"BreedingMethodList\""));

    // FillParentTagNos runs before MoveBreedingInfo here, so any tag numbers the breeding rows
    // pick up are already in place.
    ASSERT_TRUE(FillParentTagNos(AddBackslash(m_herd)));
    // Animal 43 takes the tag numbers of its dam 42 and sire 7. The count of 1 shows that no other
    // animal, 52 included, gets a dam tag number.
    EXPECT_EQ(value(QStringLiteral("SELECT \"Dam Tag No\" || '/' || \"Sire Tag No\" FROM \"LivestockData\" "
                                   "WHERE \"Animal ID\" = '43'")),
              QStringLiteral("C42/B7"));
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM \"LivestockData\" WHERE \"Dam Tag No\" IS NOT NULL")),
              QStringLiteral("1"));
    // coalesce is needed because || with a NULL dam tag would make the whole result NULL. The sire
    // tag keeps "OLD" even though sire 7 has a tag.
    EXPECT_EQ(value(QStringLiteral("SELECT coalesce(\"Dam Tag No\", 'null') || '/' || \"Sire Tag No\" "
                                   "FROM \"LivestockData\" WHERE \"Animal ID\" = '52'")),
              QStringLiteral("null/OLD"));

    ASSERT_TRUE(MoveBreedingInfo(AddBackslash(m_herd))) << m_messages.errors();
    // Animal 42's single breeding row is keyed by its own ID. It copies the bred date into
    // LastDateExposed, takes the due date and sire tag, and is marked calved.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(\"BreedingDataID\" || ':' || \"Animal ID\" || ':' || "
                                   "\"BreedingDate\" || ':' || \"LastDateExposed\" || ':' || \"DueDate\" || ':' || "
                                   "\"BredToSireID\" || ':' || \"BredToSireTagNo\" || ':' || \"Calved\", ' ') "
                                   "FROM \"BreedingData\" WHERE \"Animal ID\" = '42'")),
              QStringLiteral("42:42:2020-03-01:2020-03-01:2020-12-08:7:B7:Y"));
    // Cow 50 keeps only the row she already had, and its Calved stays NULL.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) || ':' || coalesce(\"Calved\", 'null') FROM \"BreedingData\" "
                                   "WHERE \"Animal ID\" = '50'")),
              QStringLiteral("1:null"));
    // The emptied list is filled with the six shipped methods.
    EXPECT_EQ(value(QStringLiteral("SELECT count(*) FROM \"BreedingMethodList\"")), QStringLiteral("6"));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors();
}

// A failed extraction of the shipped list leaves the herd's list as it was, reported.
TEST_F(UpgradeFixture, BreedingMethodsAreReplacedOnlyFromAWholeArchive)
{
    // Empties the list so the step would fill it, then writes bytes that are not an archive over
    // the shipped file. Truncate drops whatever that file held before.
    herd().execute(QStringLiteral("DELETE FROM \"BreedingMethodList\""));
    QFile archive(path(QStringLiteral("UpdateCommonTables/BreedingMethodsList.zip")));
    ASSERT_TRUE(archive.open(QIODevice::WriteOnly | QIODevice::Truncate));
    archive.write("not a zip");
    archive.close();
    // The step as a whole still succeeds. The only trace of the failed extraction is the single
    // error checked below.
    EXPECT_TRUE(MoveBreedingInfo(AddBackslash(m_herd)));
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        QStringLiteral("Error 192c: cannot add the default values to the breeding methods list.")))
        << m_messages.errors();
    EXPECT_TRUE(herd().hasTable(QStringLiteral("BreedingMethodList.DB")));
}

// Works on the fixture's older animals with text keys.
TEST_F(UpgradeFixture, MostRecentWeights)
{
    olderAnimals();
    // Every animal first gets 999, so any animal the step does not rewrite would show it. C42 and
    // S44 come out NULL rather than 999.
    herd().execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = 999"));
    QStringList notes;
    ASSERT_TRUE(FillMostRecentWeights(AddBackslash(m_herd), notes));
    EXPECT_TRUE(notes.isEmpty());
    EXPECT_EQ(
        value(QStringLiteral("SELECT group_concat(\"Tag No\" || '=' || coalesce(\"Most Recent Weight\", '-'), ' ') "
                             "FROM (SELECT * FROM \"LivestockData\" ORDER BY \"Tag No\")")),
        QStringLiteral("B7=500.0 C42=- K43=80.0 S44=-"));

    // One animal that cannot be written is named, the others are done.
    herd().execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Most Recent Weight\" = NULL"));
    // The trigger refuses the update only for the row whose tag is K43, so exactly one animal
    // fails while the step goes on with the rest.
    herd().execute(
        QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE UPDATE OF \"Most Recent Weight\" ON "
                       "\"LivestockData\" WHEN old.\"Tag No\" = 'K43' BEGIN SELECT RAISE(ABORT, 'no'); END"));
    // One refused animal does not fail the step: it is reported in notes and the next animals are
    // still written.
    ASSERT_TRUE(FillMostRecentWeights(AddBackslash(m_herd), notes));
    EXPECT_EQ(notes, QStringList{QStringLiteral("Error 180: cannot update the most recent weight for Tag No: K43")});
    // B7 is checked on its own to show that an animal other than the refused one got its weight.
    EXPECT_EQ(value(QStringLiteral("SELECT \"Most Recent Weight\" FROM \"LivestockData\" WHERE \"Tag No\" = 'B7'")),
              QStringLiteral("500"));
}

// Each animal's most recent weight from its own latest weighing, with keys kept as text and
// as older programs' integers: the key is matched exactly (not without case, not with a
// blank more, not kept as bytes), the latest date as the engine orders stored values wins
// (an undated weighing first, text by its characters, bytes last) and of one day the
// weighing entered last; a latest weighing without a weight falls back to the animal's own
// weights, one of 0 clears the weight.
class LatestWeighings : public UpgradeFixture {
protected:
    void expectEachAnimalsLatestWeighing()
    {
        Database& db = herd();
        // The twelve animals begin with 999 (A6 with NULL), so every animal must be rewritten,
        // even to NULL. The own weights set the fallback: T1b has only a birth weight (40), T3
        // only a weaning weight (250), and T4 all three, of which the yearling weight (370) is
        // used.
        db.execute(QStringLiteral(
            "INSERT INTO \"LivestockData\" (\"Animal ID\", \"Tag No\", \"Birth Weight\", \"Weaning Weight\", "
            "\"Yearling Weight\", \"Most Recent Weight\") VALUES "
            "('A1', 'T1', NULL, NULL, NULL, 999), ('a1', 'T1b', 40, NULL, NULL, 999), "
            "('12', 'T2', NULL, NULL, NULL, 999), ('A3', 'T3', NULL, 250, NULL, 999), "
            "('A4', 'T4', 30, 260, 370, 999), ('A5', 'T5', 30, NULL, NULL, 999), "
            "('A6', 'T6', NULL, NULL, NULL, NULL), ('A7', 'T7', NULL, NULL, NULL, 999), "
            "('A8', 'U8', NULL, NULL, NULL, 999), ('A9', 'U9', NULL, NULL, NULL, 999), "
            "('B1', 'V1', NULL, NULL, NULL, 999), ('B2', 'V2', NULL, NULL, NULL, 999)"));
        // Weighing cases. A1's latest date wins whatever the entry order (150). On one day, 12's
        // weighing entered last wins (220). A3's latest has no weight and falls back to its
        // weaning weight (250). A5's weight of 0 clears the weight. Z9 is in no animal's row. A8's
        // undated weighing loses to the dated one. A9's "6/1/2021" sorts after "2021-12-31" by its
        // characters. B1's byte-valued date sorts after any text. The key "B2 " with a blank and
        // the byte-valued key both miss B2.
        db.execute(QStringLiteral(
            "INSERT INTO \"RateOfGain\" (\"Rate Of Gain ID\", \"Animal ID\", \"Date_Weighed\", \"Weight\") VALUES "
            "(1, 'A1', '2021-01-01', 100), (2, 'A1', '2021-06-01', 150), (3, 'A1', '2021-03-01', 200), "
            "(4, '12', '2021-05-05', 210), (5, '12', '2021-05-05', 220), (6, '12', '2021-04-05', 230), "
            "(7, 'A3', '2020-01-01', 300), (8, 'A3', '2020-02-01', NULL), "
            "(9, 'A5', '2020-02-01', 0), (10, 'A6', '2020-02-01', 123.456), (11, 'Z9', '2030-01-01', 5), "
            "(12, 'A8', NULL, 111), (13, 'A8', '2019-01-01', 112), "
            "(14, 'A9', '6/1/2021', 113), (15, 'A9', '2021-12-31', 114), "
            "(16, 'B1', X'32303939', 115), (17, 'B1', '2099-01-01', 116), "
            "(18, 'B2 ', '2021-01-01', 117), (19, X'4232', '2022-01-01', 118)"));
        QStringList notes;
        ASSERT_TRUE(FillMostRecentWeights(AddBackslash(m_herd), notes));
        EXPECT_TRUE(notes.isEmpty()) << notes;
        // Rows are ordered by tag so the line is stable. A weight with a fraction, as A6's
        // 123.456, comes back rounded to two places (123.46). T1b keeps 40, which shows that A1's
        // weighings do not reach a1 through case.
        EXPECT_EQ(
            value(QStringLiteral("SELECT group_concat(\"Tag No\" || '=' || coalesce(\"Most Recent Weight\", '-'), ' ') "
                                 "FROM (SELECT * FROM \"LivestockData\" ORDER BY \"Tag No\")")),
            QStringLiteral("T1=150.0 T1b=40.0 T2=220.0 T3=250.0 T4=370.0 T5=- T6=123.46 T7=- U8=112.0 U9=113.0 "
                           "V1=115.0 V2=-"));
    }
};

TEST_F(LatestWeighings, TextKeys)
{
    // Runs the shared weighings with the fixture's keys as they are.
    expectEachAnimalsLatestWeighing();
}

TEST_F(LatestWeighings, IntegerKeys)
{
    // integerKeys() runs before the same rows go in, and the expected line stays the same.
    integerKeys();
    expectEachAnimalsLatestWeighing();
}

TEST_F(UpgradeFixture, NewListTablesFillOnlyEmptyLists)
{
    Database& db = herd();
    // BreedList is left empty so the step fills it. ColourList keeps one row of its own, so the
    // step must leave it alone.
    db.execute(QStringLiteral("DELETE FROM \"BreedList\""));
    db.execute(QStringLiteral("DELETE FROM \"ColourList\""));
    db.execute(QStringLiteral("INSERT INTO \"ColourList\" (\"Colour ID\", \"Colour\") VALUES ('1', 'Blue roan')"));
    const QString shippedBreeds = QStringLiteral("SELECT count(*) FROM \"BreedList\"");
    ASSERT_TRUE(AddNewListTables(AddBackslash(m_herd)));
    // Only checks that the shipped breeds arrived, not how many. The colour list ends with the
    // single row it already had.
    EXPECT_NE(value(shippedBreeds), QStringLiteral("0"));
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(\"Colour\") FROM \"ColourList\"")),
              QStringLiteral("Blue roan"));
    // A second run finds the lists filled.
    const QString breeds = value(shippedBreeds);
    // A second run on the filled lists leaves the breed count as it was, so the shipped rows are
    // not added twice.
    ASSERT_TRUE(AddNewListTables(AddBackslash(m_herd)));
    EXPECT_EQ(value(shippedBreeds), breeds);
}

TEST_F(UpgradeFixture, CommonTablesKeepReportsWhoseFileIsMissing)
{
    // Starts both the program's common tables and the shipped update tables from empty report
    // lists, so only the rows below take part in the merge.
    Database& common = RequireDatabase(path(QStringLiteral("Common")));
    Database& updates = RequireDatabase(path(QStringLiteral("UpdateCommonTables")));
    common.execute(QStringLiteral("DELETE FROM \"ReportsList\""));
    updates.execute(QStringLiteral("DELETE FROM \"ReportsList\""));
    common.execute(QStringLiteral("INSERT INTO \"ReportsList\" VALUES ('No file name', NULL), "
                                  "('Moved installation', '/gone/Herd report.srw'), ('Calving', '/old/calving.srw')"));
    updates.execute(QStringLiteral("INSERT INTO \"ReportsList\" VALUES ('CALVING', '/new/Calving.srw'), "
                                   "('Weaning', '/new/Weaning.srw')"));
    // Afterwards the row with no path is gone. The old "Calving" row does not survive beside the
    // shipped "CALVING" one, which brings its new path. "Moved installation" is kept although its
    // path is stale, and "Weaning" is added.
    ASSERT_TRUE(MergeCommonTables()) << m_messages.errors();
    Statement rows(common, QStringLiteral("SELECT \"Report Name\" || '=' || \"Report Path\" FROM \"ReportsList\" "
                                          "ORDER BY \"Report Name\""));
    QStringList got;
    // The ORDER BY is a plain text order, so "CALVING" sorts before "Moved installation".
    while (rows.step())
        got << rows.text(0);
    EXPECT_EQ(got, (QStringList{"CALVING=/new/Calving.srw", "Moved installation=/gone/Herd report.srw",
                                "Weaning=/new/Weaning.srw"}));
}

// A list whose shipped rows cannot be copied fails the step, said so, instead of being
// taken for done.
TEST_F(UpgradeFixture, AListThatCannotBeFilledFailsTheStep)
{
    herd().execute(QStringLiteral("DELETE FROM \"BreedList\""));
    // Every insert into BreedList aborts, so copying the shipped rows into the emptied list cannot
    // succeed.
    herd().execute(QStringLiteral("CREATE TRIGGER \"refuse\" BEFORE INSERT ON \"BreedList\" BEGIN "
                                  "SELECT RAISE(ABORT, 'refused'); END"));
    // The step returns false, and its last error names the list it could not fill.
    EXPECT_FALSE(AddNewListTables(AddBackslash(m_herd)));
    ASSERT_FALSE(m_messages.errors().isEmpty());
    EXPECT_TRUE(m_messages.errors().last().startsWith(
        QStringLiteral("Error: cannot copy the default values of the list: \"BreedList\"")))
        << m_messages.errors();
}

// The defaults to the new fields give every animal what the record rule gives it when the
// animal is edited and saved (SetDerivedFields), value by value, an animal marked dead
// staying dead: texts of spaces alone, sexes in other spellings, dates in the other forms
// the store reads and dates it cannot read (stored ones of no real day among them), a
// gestation period kept as a fraction.
TEST_F(UpgradeFixture, NewFieldDefaultsAreTheRecordRulesValues)
{
    // Twenty-four columns, in the order each row of animals below gives its values.
    const QString columns = QStringLiteral(
        "\"Animal ID\", \"Tag No\", \"Sex\", \"Dam ID\", \"Sire ID\", \"Dead\", \"Date of Death\", \"Twin\", "
        "\"Replacement\", \"Culled\", \"Orphan\", \"Date of Birth\", \"MonthOfBirth\", \"YearOfBirth\", "
        "\"Image Number\", \"Date Bred\", \"Gestation Period\", \"Date Preg Checked\", \"Days From Conception\", "
        "\"Expected Calving Date\", \"Date Purchased\", \"Purchased\", \"Date Sold\", \"Sold\"");
    // A non-breaking space, used as A09's Sire ID: a blank that is not an ASCII space.
    const QString nbsp = QString(QChar(0xA0));
    const QVariant null;
    // One row per animal, matched by position to columns. Every row must hold exactly 24 values,
    // one for each placeholder.
    const QList<QVariantList> animals = {
        {"A01", "T01", "F",  null,         null, null, null, null, null,         null, null, "2019-04-02",
         null,  null,  null, "2020-03-01", 283,  null, null, null, "2019-05-01", null, null, null},
        {"A02", "T02", "F", "A01", "-1", "N",          null, "N",          "N",  "N", "N",          null,
         4,     2018,  9,   null,  283,  "2020-06-01", 60,   "2020-01-01", null, "N", "2021-03-04", "N"},
        {"A03", "T03", "F",  null,         null, null, null, null,         null, null, null, null,
         null,  null,  null, "2020-03-01", null, null, null, "2020-12-08", null, null, null, null},
        {"A04", "T04", " F ", null,       null, null,         null, null, null, null, null, null,
         null,  null,  null,  "3/1/2020", 280,  "2020-06-01", 60,   null, null, null, null, null},
        {"A05", "T05", "f", null,         null, null, null, null,         null, null, null, null,
         null,  null,  7,   "2020-03-01", 283,  null, null, "2020-12-08", null, null, null, null},
        {"A06", "T06", null, null, null, null, null, null, null, null, null, null,
         null,  null,  9,    null, null, null, null, null, null, null, null, null},
        {"A07", "T07", "  ", null, null, null, null, null, null, null, null, null,
         null,  null,  9,    null, null, null, null, null, null, null, null, null},
        {"A08", "T08", "B",  null, null, "y ", null, null, null, null, null, "2015-05-01",
         null,  null,  null, null, null, null, null, null, null, null, null, null},
        {"A09", "T09", "M",  " ",  nbsp, "N",  "5/1/21", " ",  "Y",  "",   "x",  "12/31/1999",
         null,  null,  null, null, null, null, null,     null, null, null, null, null},
        {"A10", "T10", "S",  "A01", null, null, "2021-02-30", null, null, null, null, "garbage",
         5,     2000,  null, null,  null, null, null,         null, "  ", "N",  null, null},
        {"A11",
         "T11",
         "S",
         null,
         null,
         "N",
         " 2021-05-01 ",
         null,
         null,
         null,
         null,
         "2020-07-04 10:30:00",
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         "2021-02-03",
         "N",
         "2021-01-01T08:00:00",
         null},
        {"A12",
         "T12",
         "M",
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         "2020-07-04 junk",
         1,
         1,
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         null,
         "2021-01-01 junk",
         null},
        {"A13", "T13", "F",  null,         null,  null,         null, null, null, null, null, null,
         null,  null,  null, "2020-03-01", 282.6, "2020-06-01", 60,   null, null, null, null, null},
        {"A14", "T14", "F",  null, null, null,         null, null,         null, null, null, null,
         null,  null,  null, null, 283,  "2020-06-01", null, "2021-01-01", null, null, null, null},
        {"A15", "T15", "X", null, null, "Yes", null, null, null, null, null, "02/29/2020",
         null,  null,  2,   null, null, null,  null, null, null, null, null, null},
        {"A16", "T16",        "F",  null,         null,         null, "2020-02-29", null,
         null,  null,         null, "0999-12-31", null,         null, null,         "2021-13-01",
         283,   "2021-00-10", 60,   null,         "2019-02-29", null, "9999-12-31", null},
    };
    QStringList marks;
    // One placeholder for each of the 24 columns.
    for (int i = 0; i < 24; ++i)
        marks << QStringLiteral("?");
    for (const QVariantList& animal : animals)
        herd().execute(QStringLiteral("INSERT INTO \"LivestockData\" (%1) VALUES (%2)")
                           .arg(columns, marks.join(QStringLiteral(", "))),
                       animal);
    // An old modification time everywhere, so the check further down can see that the step rewrote
    // it on every row.
    herd().execute(QStringLiteral("UPDATE \"LivestockData\" SET \"Date Last Modified\" = '2001-01-01T00:00:00'"));

    // The same herd in another folder, each animal edited and saved there with the rule.
    const QString reference = path(QStringLiteral("Reference"));
    // The herd folder is closed before its database file is copied as the reference herd.
    ts::Session::instance().closeFolder(m_herd);
    ASSERT_TRUE(QDir().mkpath(reference));
    ASSERT_TRUE(QFile::copy(m_herd + QStringLiteral("/Tables.sqlite"), reference + QStringLiteral("/Tables.sqlite")));
    {
        ts::Table rows(reference, QStringLiteral("LivestockData.DB"));
        rows.open();
        ts::Field& dead = rows.fieldByName(QStringLiteral("Dead"));
        // Deadness is read before the edit, ignoring case and blanks, so A08's "y " counts as
        // dead. It is put back as Y after SetDerivedFields, giving the reference the same "dead
        // stays dead" rule the step is expected to keep.
        for (rows.first(); !rows.eof(); rows.next()) {
            const bool wasDead = dead.asString().trimmed().compare(QLatin1String("Y"), Qt::CaseInsensitive) == 0;
            rows.edit();
            ASSERT_TRUE(SetDerivedFields(rows)) << m_messages.errors();
            if (wasDead)
                dead.setValue(QStringLiteral("Y"));
            rows.post();
        }
        rows.close();
    }

    // The window is widened by a second on each side, so a stamp stored to whole seconds still
    // falls inside it.
    const QDateTime started = QDateTime::currentDateTime().addSecs(-1);
    ASSERT_TRUE(SetNewFieldDefaults(AddBackslash(m_herd))) << m_messages.errors();
    const QDateTime ended = QDateTime::currentDateTime().addSecs(1);
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors();

    // Each row becomes one string of its values, joined by "|". Every value carries its type name,
    // so the same text stored as another type, such as 283 as an integer against a fraction, still
    // differs. Date Last Modified is skipped because each herd was stamped at its own time.
    auto rowsOf = [](ts::Database& db) {
        QStringList out;
        ts::Statement st(db, QStringLiteral("SELECT * FROM \"LivestockData\" ORDER BY rowid"));
        const int lastModified = st.columnIndex(QStringLiteral("Date Last Modified"));
        while (st.step()) {
            QStringList values;
            for (int c = 0; c < st.columnCount(); ++c)
                if (c != lastModified)
                    values << (st.isNull(c) ? QStringLiteral("<null>")
                                            : st.text(c) + QLatin1Char(':') + st.value(c).typeName());
            out << values.join(QLatin1Char('|'));
        }
        return out;
    };
    const QStringList upgraded = rowsOf(herd());
    const QStringList expected = rowsOf(RequireDatabase(reference));
    // The reference is a file copy of the same rows, so ordering by rowid pairs each upgraded
    // animal with its own reference row.
    ASSERT_EQ(upgraded.size(), animals.size());
    for (int i = 0; i < upgraded.size(); ++i)
        EXPECT_EQ(upgraded[i], expected[i]) << animals[i].first().toString();

    // Every animal is marked modified by the step.
    ts::Statement modified(herd(), QStringLiteral("SELECT \"Date Last Modified\" FROM \"LivestockData\""));
    while (modified.step()) {
        const QDateTime at = QDateTime::fromString(modified.text(0), Qt::ISODate);
        EXPECT_TRUE(at >= started && at <= ended) << modified.text(0);
    }
    // A few of the values by themselves, so that the rule's own results are seen.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(\"Animal ID\" || '=' || coalesce(\"Expected Calving Date\", "
                                   "'-') || '/' || coalesce(\"Image Number\", '-'), ' ') FROM \"LivestockData\" "
                                   "WHERE \"Animal ID\" IN ('A01', 'A02', 'A03', 'A04', 'A05', 'A06', 'A13')")),
              QStringLiteral("A01=2020-12-09/0 A02=2021-01-10/0 A03=-/0 A04=2020-12-06/0 A05=2020-12-08/7 A06=-/4 "
                             "A13=2020-12-09/0"));
    // A08's "y " stays dead. A09 becomes dead from its readable "5/1/21", and its blank parents
    // become -1. A10's date of death, 2021-02-30, is no real day, so it stays alive and its month
    // is cleared by the unreadable birth date. A11's padded death date and time-bearing dates are
    // read, giving Purchased Y, Sold Y and month 7. A12's "junk" dates clear Sold and the month.
    EXPECT_EQ(value(QStringLiteral("SELECT group_concat(\"Animal ID\" || '=' || \"Dead\" || \"Dam ID\" || \"Sire ID\" "
                                   "|| \"Twin\" || \"Culled\" || \"Orphan\" || coalesce(\"Purchased\", '-') || "
                                   "coalesce(\"Sold\", '-') || coalesce(\"MonthOfBirth\", '-'), ' ') FROM "
                                   "\"LivestockData\" WHERE \"Animal ID\" IN ('A08', 'A09', 'A10', 'A11', 'A12')")),
              QStringLiteral("A08=Y-1-1NNN--5 A09=Y-1-1NNx--12 A10=NA01-1NNNN-- A11=Y-1-1NNNYY7 A12=N-1-1NNN---"));
}
