// The Copy Lists screen: the checks of OK, and the breed list of "Main Database" merged
// into a second herd made here (a breed of another case gains the gestation period it
// lacked, a new breed gets a key of the destination, the destination's other breeds stay,
// a list not ticked is left alone, the destination is upgraded first, a second run adds
// nothing).

#include "screens/copylists/fCopyLists.h"
#include "screens/copylists/pCopyLists.h"
#include "tests/FormFixture.h"

#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordKeys.h"
#include "database/pUpdateVRK.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace ts = Platform::TableStore;

// The rules run here without any form. When both databases are missing, the source is reported, as
// the "neither" case expects NoSource.
TEST(CopyListsRules, DatabasesChosenAndDifferent)
{
    // Real temporary folders are used, so the folder comparisons work on paths that exist.
    QTemporaryDir a, b;
    struct Case {
        const char* tag;
        const char* source;
        const char* destination;
        QString sourceFolder;
        QString destinationFolder;
        CopyListsRefusal refusal;
    };
    // Descriptions match without regard to case, as "Herd" and "HERD" show. Folders match after a
    // trailing separator or a detour through ".." is resolved, so each of those cases counts as
    // the same database.
    const Case cases[] = {
        {"no source", "", "B", {}, b.path(), CopyListsRefusal::NoSource},
        {"no destination", "A", "", a.path(), {}, CopyListsRefusal::NoDestination},
        {"neither", "", "", {}, {}, CopyListsRefusal::NoSource},
        {"same description", "Herd", "Herd", a.path(), a.path(), CopyListsRefusal::SameDatabase},
        {"same description in another case", "Herd", "HERD", a.path(), b.path(), CopyListsRefusal::SameDatabase},
        {"two descriptions, one folder", "A", "B", a.path(), a.path() + "/", CopyListsRefusal::SameDatabase},
        {"one folder written two ways", "A", "B", a.path(), a.path() + "/../" + QFileInfo(a.path()).fileName(),
         CopyListsRefusal::SameDatabase},
        {"different", "A", "B", a.path(), b.path(), CopyListsRefusal::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CheckCopyListsDatabases(QString::fromUtf8(c.source), QString::fromUtf8(c.destination), c.sourceFolder,
                                          c.destinationFolder),
                  c.refusal)
            << c.tag;
    // The messages break their lines with "\r", and the question quotes both descriptions.
    EXPECT_EQ(CopyListsRefusalMessage(CopyListsRefusal::SameDatabase),
              QStringLiteral("The Source and Destination databases must be different.\r"
                             "Please select a different Source or Destination database."));
    EXPECT_EQ(
        CopyListsQuestion(QStringLiteral("Main Database"), QStringLiteral("North")),
        QStringLiteral("Are you sure you want to copy the selected list(s)\rfrom: \"Main Database\"\rto: \"North\"?"));
}

// Each test opens the saved main herd and creates "Second Herd" as the program creates one. It
// then prepares and shows a fresh form. Messages from setup are cleared, so each test sees only
// its own.
class CopyListsTest : public FormTest<TfrmCopyLists> {
protected:
    void SetUp() override
    {
        testApplication("test_screens_copylists");
        InstalledProgram::SetUp();
        if (HasFatalFailure())
            return;
        // Modules start before the saved herd is opened, and the second herd is made after it.
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(&mainDescription, &mainFolder));
        ASSERT_TRUE(CreateHerdDatabase(QStringLiteral("Second Herd")));
        // An empty folder stops the test, because every later query opens the second store by this
        // folder.
        GetDatabasePath(QStringLiteral("Second Herd"), secondFolder);
        ASSERT_FALSE(secondFolder.isEmpty());
        m_messages.clear();
        form = std::make_unique<TfrmCopyLists>();
        // Prepare runs before show, as it does again for each fresh form later in the tests.
        form->Prepare();
        form->show();
    }
    // The result is dereferenced directly, so the folder must name a database the table-store
    // session already has.
    ts::Database& store(const QString& folder) { return *ts::Session::instance().findDatabase(folder); }
    // Chooses by shown text. findText gives -1 for text no item has, such as an empty string, and
    // index -1 leaves the combo with nothing chosen. So choose(x, QString()) leaves the
    // destination empty.
    void choose(const QString& source, const QString& destination)
    {
        auto* s = child<QComboBox>("dbcSourceDatabase");
        auto* d = child<QComboBox>("dbcDestinationDatabase");
        s->setCurrentIndex(s->findText(source));
        d->setCurrentIndex(d->findText(destination));
    }
    // Clicks the check box of a list in the grid, as a user does.
    void clickSelected(const QString& listDescription)
    {
        // Locating the list moves the table to its row, so recNo is the source row to map into the
        // view. The click goes to column 0 of that row.
        ts::Table* lists = form->tblListDescriptions();
        ASSERT_TRUE(lists->locate(QStringLiteral("ListDescription"), listDescription));
        auto* grid = child<Platform::DataGrid>("dbgLists");
        const QModelIndex cell = grid->model()->indexOfSourceRow(lists->recNo(), 0);
        grid->view()->scrollTo(cell);
        const QRect rect = grid->view()->visualRect(cell);
        // An invalid rectangle means the row is not on screen, and the click would miss.
        ASSERT_TRUE(rect.isValid()) << listDescription.toStdString();
        QTest::mouseClick(grid->view()->viewport(), Qt::LeftButton, {}, rect.center());
    }
    QString selected(const QString& listDescription)
    {
        // Reads the stored tick of a list from Common's ListDescriptions, "Y" or "N". This is read
        // straight from the store, not from the form's table.
        return store(GetCommonFolder())
            .scalar(QStringLiteral("SELECT \"Selected\" FROM \"ListDescriptions\" WHERE \"ListDescription\" = ?"),
                    {listDescription})
            .toString();
    }
    QVariant gestation(const QString& folder, const QString& breed)
    {
        // When the breed is absent, no row is found and the QVariant is invalid. Tests use that to
        // prove a spelling was not added.
        return store(folder).scalar(
            QStringLiteral("SELECT \"Gestation Period\" FROM \"BreedList\" WHERE \"Breed\" = ?"), {breed});
    }
    qint64 rows(const QString& folder, const char* table) { return store(folder).rowCount(QString::fromLatin1(table)); }

    QString mainDescription, mainFolder, secondFolder;
};

TEST_F(CopyListsTest, RefusesWhatCannotBeCopied)
{
    // Only two databases are offered: the saved main herd and the Second Herd made in SetUp.
    EXPECT_EQ(child<QComboBox>("dbcSourceDatabase")->count(), 2);
    // With nothing chosen, OK names the missing source first.
    click("bitbtnOK");
    EXPECT_EQ(m_messages.lastText(), CopyListsRefusalMessage(CopyListsRefusal::NoSource));
    choose(mainDescription, QString());
    click("bitbtnOK");
    EXPECT_EQ(m_messages.lastText(), CopyListsRefusalMessage(CopyListsRefusal::NoDestination));
    choose(mainDescription, mainDescription);
    click("bitbtnOK");
    EXPECT_EQ(m_messages.lastText(), CopyListsRefusalMessage(CopyListsRefusal::SameDatabase));
    choose(mainDescription, QStringLiteral("Second Herd"));
    // Unselect All writes "N" to the stored ticks at once, as the Breed row shows.
    click("bitbtnUnSelectAll");
    EXPECT_EQ(selected(QStringLiteral("Breed")), QStringLiteral("N"));
    click("bitbtnOK");
    EXPECT_EQ(m_messages.lastText(), NoListsSelectedMessage());
    // Nothing was asked, nothing upgraded.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_FALSE(QFileInfo::exists(QDir(secondFolder).filePath(QStringLiteral("DatabaseInfo.dat"))));

    // Cancel asks; the ticks stay stored, but the next opening selects every list.
    m_messages.queueAnswer(false);
    // Answering No to the Cancel question keeps the form open.
    click("bitbtnCancel");
    EXPECT_TRUE(form->isVisible());
    m_messages.queueAnswer(true);
    click("bitbtnCancel");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(selected(QStringLiteral("Breed")), QStringLiteral("N"));
    // A new form's Prepare ticks every list again, turning the stored Breed tick back to "Y".
    form = std::make_unique<TfrmCopyLists>();
    form->Prepare();
    EXPECT_EQ(selected(QStringLiteral("Breed")), QStringLiteral("Y"));
}

TEST_F(CopyListsTest, MergesTheTickedListsIntoTheUpgradedDestination)
{
    // The source: Angus with its gestation period, a breed the destination lacks, a colour.
    ts::Database& source = store(mainFolder);
    // The source's Angus gets 281, so a filled period exists to be carried over.
    source.execute(QStringLiteral("UPDATE \"BreedList\" SET \"Gestation Period\" = 281 WHERE \"Breed\" = 'Angus'"));
    source.execute(
        QStringLiteral("INSERT INTO \"BreedList\" (\"Breed ID\", \"Breed\", \"Gestation Period\") VALUES (?, ?, ?)"),
        {QStringLiteral("000100000099999"), QStringLiteral("Speckle Park"), 286});
    source.execute(QStringLiteral("INSERT INTO \"ColourList\" (\"Colour ID\", \"Colour\") VALUES (?, ?)"),
                   {QStringLiteral("000100000099998"), QStringLiteral("Source Only Colour")});
    // The destination: "ANGUS" without a gestation period, and a breed of its own.
    ts::Database& dest = store(secondFolder);
    // The destination's Angus becomes "ANGUS" with no period. The merge must match breeds without
    // regard to case and fill only the empty period.
    dest.execute(QStringLiteral(
        "UPDATE \"BreedList\" SET \"Breed\" = 'ANGUS', \"Gestation Period\" = NULL WHERE \"Breed\" = 'Angus'"));
    dest.execute(
        QStringLiteral("INSERT INTO \"BreedList\" (\"Breed ID\", \"Breed\", \"Gestation Period\") VALUES (?, ?, ?)"),
        {QStringLiteral("000200000077777"), QStringLiteral("Dest Only Breed"), 280});
    // Counts taken before the copy. Later checks compare against them.
    const qint64 destBreeds = rows(secondFolder, "BreedList");
    const qint64 destColours = rows(secondFolder, "ColourList");
    const qint64 sourceBreeds = rows(mainFolder, "BreedList");

    // Every list starts ticked; the colours are cleared with one click on their box.
    EXPECT_EQ(selected(QStringLiteral("Colour")), QStringLiteral("Y"));
    // One click on the box in column 0 flips the stored tick from "Y" to "N".
    clickSelected(QStringLiteral("Colour"));
    EXPECT_EQ(selected(QStringLiteral("Colour")), QStringLiteral("N"));
    choose(mainDescription, QStringLiteral("Second Herd"));
    m_messages.queueAnswer(true);
    click("bitbtnOK");
    // The first question asked is the confirmation naming both descriptions.
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question).value(0),
              CopyListsQuestion(mainDescription, QStringLiteral("Second Herd")));
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(m_messages.lastText(), CopyListsDoneMessage());
    // After the done message the form closes.
    EXPECT_FALSE(form->isVisible());

    // Upgraded before anything was copied.
    EXPECT_TRUE(QFileInfo::exists(QDir(secondFolder).filePath(QStringLiteral("DatabaseInfo.dat"))));
    // "ANGUS" now carries the source's 281, and no second row spelt "Angus" was added.
    EXPECT_EQ(gestation(secondFolder, QStringLiteral("ANGUS")).toInt(), 281);
    EXPECT_FALSE(gestation(secondFolder, QStringLiteral("Angus")).isValid());
    // The destination's own breed keeps its value.
    EXPECT_EQ(gestation(secondFolder, QStringLiteral("Dest Only Breed")).toInt(), 280);
    EXPECT_EQ(gestation(secondFolder, QStringLiteral("Speckle Park")).toInt(), 286);
    // Exactly one row more: Speckle Park, the only source breed the destination lacked. The
    // source's own breed count is unchanged.
    EXPECT_EQ(rows(secondFolder, "BreedList"), destBreeds + 1);
    EXPECT_EQ(rows(mainFolder, "BreedList"), sourceBreeds);
    // The new breed's key is the destination's: its prefix and its counter, which covers it.
    const QString key =
        dest.scalar(QStringLiteral("SELECT \"Breed ID\" FROM \"BreedList\" WHERE \"Breed\" = 'Speckle Park'"))
            .toString();
    // The prefix is looked up in Common for the destination's description.
    const QString prefix = GetDatabasePrefix(GetCommonFolder(), QStringLiteral("Second Herd"));
    EXPECT_EQ(key.size(), RecordKeyLength);
    // The key starts with the destination's prefix, so the source's key was not reused.
    EXPECT_TRUE(key.startsWith(prefix)) << key.toStdString() << " " << prefix.toStdString();
    // Both sides are strings of RecordCounterLength characters, so the string comparison orders
    // them like the counters. The IDTable counter must be at or past the new key's counter.
    EXPECT_GE(dest.scalar(QStringLiteral("SELECT \"ID\" FROM \"IDTable\"")).toString().right(RecordCounterLength),
              key.right(RecordCounterLength));
    // The colours were not ticked.
    EXPECT_EQ(rows(secondFolder, "ColourList"), destColours);
    // Colour was not ticked, so the source-only colour is absent and the colour count is
    // unchanged.
    EXPECT_FALSE(
        dest.scalar(QStringLiteral("SELECT 1 FROM \"ColourList\" WHERE \"Colour\" = 'Source Only Colour'")).isValid());
    // The current herd is open again.
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());

    // The same copy again adds nothing.
    form = std::make_unique<TfrmCopyLists>();
    // A fresh form ticks every list again, Colour included.
    form->Prepare();
    choose(mainDescription, QStringLiteral("Second Herd"));
    m_messages.queueAnswer(true);
    click("bitbtnOK");
    EXPECT_EQ(m_messages.lastText(), CopyListsDoneMessage());
    // The breeds stay at one more, because each source breed is now found in the destination.
    EXPECT_EQ(rows(secondFolder, "BreedList"), destBreeds + 1);
    // The colours grow by one, the source-only colour, because Colour was ticked this time.
    EXPECT_EQ(rows(secondFolder, "ColourList"), destColours + 1);
}

TEST_F(CopyListsTest, AFailedUpgradeCopiesNothingAndReopensTheHerd)
{
    // The upgrade is replaced by one that always fails. It is put back with nullptr right after
    // the click, so the checks and later tests use the program's own upgrade.
    SetUpgradeDatabase([](const QString&, const QString&, bool) { return false; });
    const qint64 destBreeds = rows(secondFolder, "BreedList");
    choose(mainDescription, QStringLiteral("Second Herd"));
    m_messages.queueAnswer(true);
    click("bitbtnOK");
    SetUpgradeDatabase(nullptr);
    EXPECT_EQ(m_messages.errors().value(0), UpgradeDestinationFailedMessage());
    // A failed upgrade leaves the form open and copies no breed. The current herd's tables are
    // active again.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(rows(secondFolder, "BreedList"), destBreeds);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(CopyListsTest, ShowCopyListsScreenRunsModally)
{
    // The fixture's form is released, so the only copy-lists form is the one ShowCopyListsScreen
    // makes.
    form.reset();
    bool shown = false;
    // The zero-delay timer fires once the modal loop is running. It checks that the global
    // frmCopyLists is visible and modal, queues Yes for the Cancel question and clicks Cancel.
    QTimer::singleShot(0, [&] {
        shown = !frmCopyLists.isNull() && frmCopyLists->isVisible() && frmCopyLists->isModal();
        if (frmCopyLists) {
            m_messages.queueAnswer(true);
            frmCopyLists->findChild<QPushButton*>(QStringLiteral("bitbtnCancel"))->click();
        }
    });
    EXPECT_TRUE(ShowCopyListsScreen());
    EXPECT_TRUE(shown);
    // The global pointer is null afterwards, so the form was destroyed when it closed.
    EXPECT_TRUE(frmCopyLists.isNull());
}
