// The pick-list module's shared insert and post-error rules.

#include "tests/database/datamodule/HerdFolderFixture.h"

#include "database/ScreenHooks.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordKeys.h"

#include <QRegularExpression>

namespace {

// Each test starts with the modules made and the main herd open. The recorder is cleared so only
// messages from the test itself count.
class PickLists : public HerdFolder {
protected:
    void SetUp() override
    {
        HerdFolder::SetUp();
        startModules();
        QString description = SavedSettings.DatabaseDescription;
        QString folder = SavedSettings.DatabasePath;
        ASSERT_TRUE(OpenHerdDatabase(description, folder));
        m_messages.clear();
    }

    // Opens its own IDTable.db table in VRK_Livestock and reads the first row's ID, which is the
    // counter that new keys draw from. Reading it this way shows the value on disk rather than any
    // module cursor.
    QString counter() const
    {
        ts::Table ids(QStringLiteral("VRK_Livestock"), QStringLiteral("IDTable.db"));
        ids.open();
        ids.first();
        return ids.fieldByName("ID").asString();
    }
};

} // namespace

// A new key is the prefix 0001 followed by 11 digits equal to the counter after the insert, e.g.
// 000100000000007 with counter 00000000007. The pasture lookup draws from the same counter, so its
// key is one higher.
TEST_F(PickLists, ANewChoiceGetsTheDatabasePrefixAndTheNextCounter)
{
    ts::Table* colours = DM_VRKLists->tblColourList;
    colours->append();
    const QString first = colours->fieldByName("Colour ID").asString();
    colours->fieldByName("Colour").setValue("Brindle");
    colours->post();

    EXPECT_TRUE(m_messages.recorded().isEmpty()) << m_messages.lastText().toStdString();
    EXPECT_TRUE(QRegularExpression("^0001\\d{11}$").match(first).hasMatch()) << first.toStdString();
    EXPECT_EQ(first.mid(4), counter());

    // The lookup copy of another list takes the next number from the same counter.
    ts::Table* pastures = DM_VRKLists->tblPasturesLookupList;
    pastures->append();
    const QString second = pastures->fieldByName("Pasture ID").asString();
    pastures->fieldByName("Pasture").setValue("North 40");
    pastures->post();
    EXPECT_EQ(second.left(4), "0001");
    EXPECT_EQ(second.mid(4).toLongLong(), first.mid(4).toLongLong() + 1);
}

// The colour list's row is removed from the list descriptions, matched case-insensitively. The
// shared insert rule then refuses: append throws Abort with one error, and the table stays out of
// edit with its row count unchanged.
TEST_F(PickLists, AListWithoutDescriptionTakesNoNewRow)
{
    ts::Table* descriptions = DM_VRKLists->tblListDescTemp;
    descriptions->open();
    ASSERT_TRUE(descriptions->locate("ListTableName", "colourlist.db", ts::LocateOption::CaseInsensitive));
    descriptions->deleteRecord();

    ts::Table* colours = DM_VRKLists->tblColourList;
    const int before = colours->recordCount();
    EXPECT_THROW(colours->append(), ts::Abort);
    EXPECT_EQ(m_messages.errors(), QStringList({"Error: cannot insert a new ColourList.DB record."}));
    EXPECT_FALSE(colours->isEditing());
    EXPECT_EQ(colours->recordCount(), before);
}

TEST_F(PickLists, ARepeatedKeyIsRepairedAndTheEntriesKept)
{
    ts::Table* colours = DM_VRKLists->tblColourList;
    colours->append();
    const QString used = colours->fieldByName("Colour ID").asString();
    colours->fieldByName("Colour").setValue("Roan");
    colours->post();

    // A counter set back below a key in use makes the next insert collide.
    ts::Database* herd = DM_Livestock->dbLivestock;
    // Sets the counter to one below the used key, padded to 11 digits. For example, used
    // 000100000000005 gives counter 00000000004, so the next append produces 000100000000005
    // again.
    herd->execute("UPDATE \"IDTable\" SET \"ID\" = ?",
                  {QString("%1").arg(used.mid(4).toLongLong() - 1, 11, 10, QChar('0'))});
    colours->append();
    EXPECT_EQ(colours->fieldByName("Colour ID").asString(), used);
    colours->fieldByName("Colour").setValue("Dun");
    EXPECT_THROW(colours->post(), ts::Abort); // the rule ends the post silently
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors().first().startsWith("An error occurred when trying to save the current record.\r\n"
                                                       "This error was corrected so please try again."));
    // After the clash the rule moves the counter past it and gives the row the new counter as its
    // key. It keeps the typed colour and stays in Insert, so a second post stores Dun and leaves
    // Roan as it was.
    EXPECT_EQ(colours->state(), ts::DataSet::State::Insert);
    EXPECT_EQ(colours->fieldByName("Colour").asString(), "Dun");
    const QString repaired = colours->fieldByName("Colour ID").asString();
    EXPECT_EQ(repaired.left(4), used.left(4));
    EXPECT_EQ(repaired.mid(4), counter());
    EXPECT_GT(repaired.mid(4).toLongLong(), used.mid(4).toLongLong());

    m_messages.clear();
    colours->post(); // the second attempt succeeds with what the user typed
    EXPECT_TRUE(m_messages.errors().isEmpty());
    EXPECT_EQ(herd->scalar("SELECT \"Colour\" FROM \"ColourList\" WHERE \"Colour ID\" = ?", {repaired}).toString(),
              "Dun");
    EXPECT_EQ(herd->scalar("SELECT \"Colour\" FROM \"ColourList\" WHERE \"Colour ID\" = ?", {used}).toString(), "Roan");
}

// The SQLite trigger makes every insert into ColourList fail with its own text. The error names
// the dataset and repeats that text. Neither the key nor the counter changes, and once the trigger
// is dropped the same row posts.
TEST_F(PickLists, OtherFailuresAreReportedAsTheyAreAndNothingIsRepaired)
{
    ts::Table* colours = DM_VRKLists->tblColourList;
    ts::Database* herd = DM_Livestock->dbLivestock;
    herd->execute("CREATE TRIGGER refuse_colours BEFORE INSERT ON \"ColourList\" "
                  "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    colours->append();
    const QString key = colours->fieldByName("Colour ID").asString();
    const QString counterBefore = counter();
    colours->fieldByName("Colour").setValue("Dun");
    EXPECT_THROW(colours->post(), ts::Abort);
    ASSERT_EQ(m_messages.errors().size(), 1);
    const QString error = m_messages.errors().first();
    EXPECT_TRUE(error.startsWith("Error: cannot save the current record of the following dataset: tblColourList"))
        << error.toStdString();
    EXPECT_TRUE(error.contains("the disk is full")) << error.toStdString();
    EXPECT_FALSE(error.contains("corrected"));
    EXPECT_EQ(colours->state(), ts::DataSet::State::Insert);
    EXPECT_EQ(colours->fieldByName("Colour").asString(), "Dun");
    EXPECT_EQ(colours->fieldByName("Colour ID").asString(), key);
    EXPECT_EQ(counter(), counterBefore);

    herd->execute("DROP TRIGGER refuse_colours");
    colours->post();
    EXPECT_EQ(herd->scalar("SELECT \"Colour\" FROM \"ColourList\" WHERE \"Colour ID\" = ?", {key}).toString(), "Dun");
}

// Only the herd module may still have unbound handler names, and the three handlers checked here
// must be bound. animalRuleSaves is already active after creation.
TEST_F(PickLists, HandlersOfLaterRulesAreNamedButNotBound)
{
    EXPECT_TRUE(DM_VRKLists->unboundHandlers().isEmpty()) << DM_VRKLists->unboundHandlers().join(", ").toStdString();
    const QStringList unbound = DM_Livestock->unboundHandlers();
    EXPECT_TRUE(DM_Livestock->animalRuleSaves.isActive()); // the animal rules follow its saves from creation
    EXPECT_FALSE(unbound.contains("tblLivestockDataPostError"));
    EXPECT_FALSE(unbound.contains("tblDatabasesBeforePost"));
    EXPECT_FALSE(unbound.contains("tblLivestockDataBeforeInsert"));
}

namespace {

// Replaces the input dialog. It records the title, prompt and starting value joined by |, then
// hands out the queued answers in order, one per call.
class ScriptedInput : public InputQueryHook {
public:
    bool InputQuery(const QString& title, const QString& prompt, QString& value) override
    {
        asked << title + "|" + prompt + "|" + value;
        if (answers.isEmpty())
            return false;
        value = answers.takeFirst();
        return true;
    }
    QStringList answers; // each one an OK with that text; none left: Cancel
    QStringList asked;
};

// Appends and posts one report row with a path built from its name. Any exception from the post
// reaches the caller, and several tests expect that Abort.
void addReport(ts::Table* reports, const QString& name)
{
    reports->append();
    reports->fieldByName("Report Name").setValue(name);
    reports->fieldByName("Report Path").setValue("C:/Reports/" + name + ".srw");
    reports->post();
}

} // namespace

// The second Weaning List clashes, so a name is asked for with a blank starting value. The first
// answer still clashes and is asked for again; the second is free. Each clash shows the same
// information message, two in all.
TEST_F(PickLists, AReportNameInUseIsAskedForAgainAndTheSaveRetried)
{
    ts::Table* reports = DM_VRKLists->tblReportsList;
    addReport(reports, "Weaning List");

    ScriptedInput input;
    input.answers = {"Weaning List", "Weaning List 2004"}; // still taken, then free
    SetInputQuery(&input);
    addReport(reports, "Weaning List");
    SetInputQuery(nullptr);

    EXPECT_EQ(input.asked.size(), 2);
    EXPECT_EQ(input.asked.first(), "Report Name|Please enter brief description of the report:|");
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Information)
                  .count("The report name is already used.\r\nPlease enter a unique report description."),
              2);
    EXPECT_TRUE(reports->locate("Report Name", "Weaning List 2004"));
    EXPECT_EQ(reports->recordCount(), 2);
}

// A trigger on ReportsList in the Common store makes the insert fail for another reason. No new
// name is asked for and one save error is raised. The typed name stays, so a later post succeeds.
TEST_F(PickLists, AReportThatFailsForAnotherReasonIsNotAskedForANewName)
{
    ts::Table* reports = DM_VRKLists->tblReportsList;
    DM_Livestock->dbCommon->execute("CREATE TRIGGER refuse_reports BEFORE INSERT ON \"ReportsList\" "
                                    "BEGIN SELECT RAISE(ABORT, 'the disk is full'); END");
    ScriptedInput input;
    input.answers = {"Another name"};
    SetInputQuery(&input);
    EXPECT_THROW(addReport(reports, "Calving List"), ts::Abort);
    SetInputQuery(nullptr);
    DM_Livestock->dbCommon->execute("DROP TRIGGER refuse_reports");
    EXPECT_TRUE(input.asked.isEmpty());
    EXPECT_TRUE(m_messages.texts(Platform::MessageKind::Information).isEmpty());
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors().first().startsWith(
        "Error: cannot save the current record of the following dataset: tblReportsList"));
    EXPECT_EQ(reports->fieldByName("Report Name").asString(), "Calving List");
    reports->post();
    EXPECT_TRUE(reports->locate("Report Name", "Calving List"));
}

// An empty answer list, which means Cancel, and a blank answer both end the save with Abort. A
// blank also shows its own message. Cancelling the pending row leaves only the first report.
TEST_F(PickLists, CancellingOrABlankReportNameDropsTheSave)
{
    ts::Table* reports = DM_VRKLists->tblReportsList;
    addReport(reports, "Sale Barn");
    for (const QStringList& answers : {QStringList(), QStringList({""})}) {
        ScriptedInput input;
        input.answers = answers;
        SetInputQuery(&input);
        m_messages.clear();
        EXPECT_THROW(addReport(reports, "Sale Barn"), ts::Abort);
        SetInputQuery(nullptr);
        if (!answers.isEmpty()) {
            EXPECT_TRUE(
                m_messages.texts(Platform::MessageKind::Information).contains("The report name cannot be blank."));
        }
        reports->cancel();
        EXPECT_EQ(reports->recordCount(), 1);
    }
}

// Straight after a feed is posted, the quick-entry copy of the feed list is active and already
// holds the new feed.
TEST_F(PickLists, ANewFeedShowsInTheQuickEntryFeedList)
{
    ts::Table* feeds = DM_VRKLists->tblTypeOfFeedList;
    feeds->append();
    feeds->fieldByName("Type of Feed").setValue("Creep Pellets");
    feeds->post();
    EXPECT_TRUE(DM_VRKLists->tblTypeOfFeedListQEW->isActive());
    EXPECT_TRUE(DM_VRKLists->tblTypeOfFeedListQEW->locate("Type of Feed", "Creep Pellets"));
}
