// The Available and Selected lists of the list wizards over a small herd: which animals
// each loader offers (dead, sold, already selected, in and out of pastures, stays before
// and after a date), moving animals between the lists in the order they were highlighted,
// the count captions, and the attachment of the local store surviving a refill.

#include "tests/database/pasturerules/PastureHerd.h"

#include "database/pAnimalLists.h"
#include "database/pUpdateVRK.h"
#include "platform/core/ErrorLog.h"

#include <QDate>
#include <QFile>

#include <functional>
#include <set>

namespace {

using Ids = std::set<QString>;

// Collects the Animal ID of each record into a set, so comparisons ignore row order and repeated
// rows collapse into one id.
Ids idsOf(ts::DataSet& ds)
{
    Ids ids;
    for (int r = 0; r < ds.recordCount(); ++r)
        ids.insert(ds.valueAt(r, ds.fieldByName("Animal ID").index()).toString());
    return ids;
}

} // namespace

class AnimalLists : public PastureHerd {
protected:
    void SetUp() override
    {
        PastureHerd::SetUp();
        // If the base setup ended in a fatal failure, the rest of the setup is skipped.
        if (HasFatalFailure())
            return;
        // The lists live in the temporary tables, so each test requires them active before it
        // starts.
        ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    }

    ts::Query& available() { return *DM_Livestock->qryAvailableAnimals; }
    ts::Table& selected() { return *DM_Livestock->tblSelectedAnimals; }

    // Sets a stored flag straight, so an empty one can be had as well.
    void setFlag(const QString& id, const QString& field, const QVariant& value)
    {
        // The field name is spliced into the SQL text, while the value and ID are bound; a null
        // QVariant therefore stores NULL.
        herd().execute(QStringLiteral("UPDATE \"LivestockData\" SET \"%1\" = ? WHERE \"Animal ID\" = ?").arg(field),
                       {value, id});
    }
    QStringList selectedInStoredOrder()
    {
        QStringList ids;
        // Reads the local store directly, ordered by rowid, to see the order rows were written in
        // rather than the table's own sort order.
        ts::Query q(DM_Livestock->dbLocal->name(), "SELECT \"Animal ID\" FROM \"SelectedAnimals\" ORDER BY rowid");
        q.open();
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName("Animal ID").asString();
        return ids;
    }
};

TEST_F(AnimalLists, AvailableAnimalsByDeadSoldAndSelected)
{
    const QString plain = addAnimal("PLAIN");
    const QString dead = addAnimal("DEAD");
    const QString sold = addAnimal("SOLD");
    const QString emptyFlags = addAnimal("EMPTY");
    const QString chosen = addAnimal("CHOSEN");
    setFlag(dead, "Dead", "Y");
    setFlag(sold, "Sold", "Y");
    setFlag(emptyFlags, "Dead", QVariant());
    setFlag(emptyFlags, "Sold", QVariant());
    // chosen is selected before the loads so the restricted cases can be seen leaving it out.
    ASSERT_TRUE(AddSelectedAnimals({chosen}, &selected()));

    struct Case {
        const char* tag;
        bool restrict, includeDead, includeSold;
        Ids expected;
    };
    // restrict leaves out selected animals and the two flags add dead or sold ones back;
    // emptyFlags, with NULL in both flags, is offered in every case, so NULL counts as not dead
    // and not sold.
    const Case cases[] = {
        {"living, unsold, not selected; empty flags count as N", true, false, false, {plain, emptyFlags}},
        {"dead ones when asked", true, true, false, {plain, emptyFlags, dead}},
        {"sold ones when asked", true, false, true, {plain, emptyFlags, sold}},
        {"both", true, true, true, {plain, emptyFlags, dead, sold}},
        {"unrestricted: every animal, the selected one too",
         false,
         false,
         false,
         {plain, emptyFlags, dead, sold, chosen}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadAvailableAnimals(&available(), c.restrict, c.includeDead, c.includeSold)) << c.tag;
        EXPECT_EQ(idsOf(available()), c.expected) << c.tag;
    }
}

TEST_F(AnimalLists, AddingKeepsTheHighlightOrderAndSkipsAnimalsAlreadySelected)
{
    const QString a = addAnimal("A"), b = addAnimal("B"), c = addAnimal("C");
    ASSERT_TRUE(AddSelectedAnimals({c, a}, &selected()));
    EXPECT_EQ(selectedInStoredOrder(), (QStringList{c, a}));
    // The row copied whole from the animal.
    ASSERT_TRUE(selected().locate("Animal ID", c));
    EXPECT_EQ(selected().fieldByName("Tag No").asString(), "C");

    // After c and a were added, adding b, a, c appends only b; a and c are skipped without a
    // message and the count stays 3.
    ASSERT_TRUE(AddSelectedAnimals({b, a, c}, &selected()));
    EXPECT_EQ(selectedInStoredOrder(), (QStringList{c, a, b}));
    EXPECT_EQ(selected().recordCount(), 3);
    EXPECT_TRUE(m_messages.recorded().isEmpty());

    ASSERT_TRUE(LoadAvailableAnimals(&available(), true, false, false));
    // All three animals are selected, so the restricted list is empty.
    EXPECT_TRUE(idsOf(available()).empty());

    // Removing a and c leaves b stored alone and offers a and c again.
    ASSERT_TRUE(RemoveSelectedAnimals({a, c}, &selected()));
    EXPECT_EQ(selectedInStoredOrder(), (QStringList{b}));
    ASSERT_TRUE(LoadAvailableAnimals(&available(), true, false, false));
    EXPECT_EQ(idsOf(available()), (Ids{a, c}));
}

TEST_F(AnimalLists, NothingHighlightedTellsTheUserAndChangesNothing)
{
    const QString a = addAnimal("A");
    ASSERT_TRUE(AddSelectedAnimals({a}, &selected()));
    // Cleared so only the messages from the two empty calls below are counted.
    m_messages.clear();

    // An empty highlight is not a failure: each call returns true and shows one information
    // message.
    EXPECT_TRUE(AddSelectedAnimals({}, &selected()));
    EXPECT_TRUE(RemoveSelectedAnimals({}, &selected()));
    ASSERT_EQ(m_messages.count(Platform::MessageKind::Information), 2);
    EXPECT_EQ(m_messages.recorded()[0].text,
              "No animals are highlighted in the Available list.\r\n"
              "Please highlight the appropriate record(s) in the Available list by holding the Ctrl key and clicking "
              "on them then press the Add button.");
    EXPECT_EQ(m_messages.recorded()[1].text,
              "No animals are highlighted in the Selected list.\r\n"
              "Please highlight the appropriate record(s) in the Selected list by holding the Ctrl key and clicking "
              "on them then press the Remove button.");
    EXPECT_EQ(selected().recordCount(), 1);
}

TEST_F(AnimalLists, AFailureOtherThanADuplicateIsNotSwallowed)
{
    const QString a = addAnimal("A");
    // The trigger aborts every insert into SelectedAnimals, a failure other than a duplicate, so
    // the add must return false and leave the list empty.
    DM_Livestock->dbLocal->execute("CREATE TRIGGER refuse BEFORE INSERT ON \"SelectedAnimals\" "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    EXPECT_FALSE(AddSelectedAnimals({a}, &selected()));
    EXPECT_EQ(selected().recordCount(), 0);
}

TEST_F(AnimalLists, UnpasturedAndPasturedAnimalsByTheirStays)
{
    // open's stay has no end; ended left on 6/1/2003; early stayed in 2002; never has no stay;
    // chosen left on 7/1/2003 and is selected.
    const QString open = addAnimal("OPEN"), ended = addAnimal("ENDED"), never = addAnimal("NEVER"),
                  early = addAnimal("EARLY"), chosen = addAnimal("CHOSEN");
    const QString record = addRecord("North");
    addStay(open, QDate(2003, 5, 1));
    addStay(ended, QDate(2003, 5, 1), QDate(2003, 6, 1));
    addStay(early, QDate(2002, 1, 1), QDate(2002, 3, 1));
    addStay(chosen, QDate(2003, 5, 1), QDate(2003, 7, 1));
    ASSERT_TRUE(AddSelectedAnimals({chosen}, &selected()));

    // An animal with an open stay is not offered as unpastured; with the restriction chosen is
    // left out too, and without it chosen is back.
    ASSERT_TRUE(LoadUnpasturedAnimals(&available(), true));
    EXPECT_EQ(idsOf(available()), (Ids{ended, never, early}));
    ASSERT_TRUE(LoadUnpasturedAnimals(&available(), false));
    EXPECT_EQ(idsOf(available()), (Ids{ended, never, early, chosen}));

    struct Case {
        const char* tag;
        const char* from;
        const char* to;
        bool excludeSelected;
        Ids expected;
    };
    // Dates are month/day/year text. With both limits, open (in 5/1/2003, still open) and ended
    // (out 6/1/2003) qualify, while chosen left on 7/1/2003, after 6/30/2003.
    const Case cases[] = {
        {"no limits", "", "", false, {open, ended, early, chosen}},
        {"no limits, selected left out", "", "", true, {open, ended, early}},
        {"moved in on or after the first limit", "5/1/2003", "", false, {open, ended, chosen}},
        {"dates compared as dates, not as text", "12/31/2002", "", false, {open, ended, chosen}},
        {"moved out by the last limit; an open stay is kept", "", "6/1/2003", false, {open, ended, early}},
        {"both limits", "5/1/2003", "6/30/2003", false, {open, ended}},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(LoadPasturedAnimals(&available(), record, c.from, c.to, c.excludeSelected)) << c.tag;
        EXPECT_EQ(idsOf(available()), c.expected) << c.tag;
    }

    // Only the animals still in the pasture: the ones that left are not offered.
    ASSERT_TRUE(LoadPasturedAnimals(&available(), record, "", "", false, true));
    EXPECT_EQ(idsOf(available()), (Ids{open}));
    ASSERT_TRUE(LoadPasturedAnimals(&available(), record, "", "6/1/2003", false, true));
    EXPECT_EQ(idsOf(available()), (Ids{open}));

    // One row per stay.
    addStay(open, QDate(2004, 1, 1), QDate(2004, 2, 1));
    ASSERT_TRUE(LoadPasturedAnimals(&available(), record, "", "", true));
    EXPECT_EQ(available().recordCount(), 4);
    ASSERT_TRUE(LoadPasturedAnimals(&available(), record, "", "", true, true));
    EXPECT_EQ(idsOf(available()), (Ids{open})) << "its ended stay is not listed again";

    // An unreadable date makes the load return false while showing no error message.
    EXPECT_FALSE(LoadPasturedAnimals(&available(), record, "13/45/2003", "", true));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << "the loaders log only";
}

TEST_F(AnimalLists, AFailedLoadIsLoggedInTheListsOwnWords)
{
    struct Case {
        const char* tag;
        std::function<bool()> load;
        QString logged;
    };
    // A null dataset makes each loader fail; the expected text is matched at the end of the log's
    // first line, trimmed, so leading spaces do not matter.
    const Case cases[] = {
        {"available", [] { return LoadAvailableAnimals(nullptr, true, false, false); },
         "  Error: cannot Load Animals Available.  [LoadAvailableAnimals]"},
        {"in no pasture", [] { return LoadUnpasturedAnimals(nullptr, true); },
         "  Error: cannot Load Animals Available.  [LoadUnpasturedAnimals]"},
        {"in the pasture", [] { return LoadPasturedAnimals(nullptr, QStringLiteral("1"), {}, {}, true); },
         "  Error: cannot Load Animals Pastured.  [LoadPasturedAnimals]"},
    };
    for (const Case& c : cases) {
        // Removing the log first makes its first line the one this load wrote.
        QFile::remove(Platform::errorLogFileName());
        EXPECT_FALSE(c.load()) << c.tag;
        QFile log(Platform::errorLogFileName());
        ASSERT_TRUE(log.open(QIODevice::ReadOnly)) << c.tag;
        const QString first = QString::fromUtf8(log.readLine()).trimmed();
        EXPECT_TRUE(first.endsWith(c.logged.trimmed())) << c.tag << ": " << qPrintable(first);
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << "the loaders log only";
}

TEST_F(AnimalLists, Captions)
{
    // Closed datasets and a null pointer all give a count of 0.
    available().close();
    selected().close();
    EXPECT_EQ(AvailableAnimalsCaption(&available()), "Available Animals (0)");
    EXPECT_EQ(SelectedAnimalsCaption(&selected()), "Selected Animals (0)");
    EXPECT_EQ(SelectedAnimalsCaption(nullptr), "Selected Animals (0)");
    selected().open();
    const QString a = addAnimal("A");
    addAnimal("B");
    ASSERT_TRUE(AddSelectedAnimals({a}, &selected()));
    ASSERT_TRUE(LoadAvailableAnimals(&available(), true, false, false));
    // A is selected, so the restricted available list holds only B: both captions show 1.
    EXPECT_EQ(AvailableAnimalsCaption(&available()), "Available Animals (1)");
    EXPECT_EQ(SelectedAnimalsCaption(&selected()), "Selected Animals (1)");
}

TEST_F(AnimalLists, TheRefillOfTheLocalFolderSeesAnEmptySelectedList)
{
    const QString a = addAnimal("A");
    ASSERT_TRUE(AddSelectedAnimals({a}, &selected()));
    ASSERT_TRUE(LoadAvailableAnimals(&available(), true, false, false));
    EXPECT_TRUE(idsOf(available()).empty());

    // The temporary tables are deactivated before the local folder is refilled, and the local
    // database reopened before reactivating; afterwards the selected list is empty and A is
    // offered again.
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(false));
    ASSERT_TRUE(UpdateLocalTables());
    DM_Livestock->dbLocal->open();
    ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
    EXPECT_EQ(selected().recordCount(), 0);
    ASSERT_TRUE(LoadAvailableAnimals(&available(), true, false, false));
    EXPECT_EQ(idsOf(available()), (Ids{a}));
}
