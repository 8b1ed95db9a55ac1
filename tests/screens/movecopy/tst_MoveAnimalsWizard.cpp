// The move or copy animals wizard over two small herds: its texts and page rules as
// tables, Next's refusals (no destination, the current database by its description in
// any case or by its folder under another description, a missing folder), the options,
// Maximize Grids remembered, and Finish copying and moving with the backup, the
// destination's upgrade, the counter and the head counts, or stopping when the upgrade
// fails.

#include "tests/FormFixture.h"
#include "tests/database/movecopy/MoveCopyHerds.h"

#include "screens/animallists/AnimalListsPage.h"
#include "screens/movecopy/fMoveAnimalsToAnotherDatabase.h"
#include "screens/movecopy/pMoveAnimals.h"

#include "calculations/pPastureHeadCounts.h"

#include "database/pHerdDatabase.h"
#include "database/pUpdateVRK.h"

#include "platform/grid/DataGrid.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

using Platform::MessageKind;

TEST(MoveWizardRules, TextsOfMoveAndCopy)
{
    const MoveCopyTexts move = MoveCopyTextsFor(true);
    const MoveCopyTexts copy = MoveCopyTextsFor(false);
    EXPECT_EQ(move.caption, "Move Animals to Another Database");
    EXPECT_EQ(copy.caption, "Copy Animals to Another Database");
    EXPECT_EQ(copy.intro, "This wizard will guide you through the process of copying animal records in the current "
                          "database to another database.");
    EXPECT_EQ(move.progress, "Moving selected animal(s)...");
    EXPECT_EQ(SuccessMessage(copy, "Herd B"),
              "Successfully copied the selected animals to the database:\r\n\r\nHerd B");
    // Capitals in the question, small letters in the failure.
    EXPECT_EQ(
        ConfirmTransferQuestion(move.operationWord, "Herd B"),
        "Please confirm that you want to MOVE all the Selected Animals to the database:\r\n\r\nHerd B\r\n\r\nAre you sure?");
    EXPECT_EQ(TransferFailedMessage(copy.operationWord, "Herd B"),
              "Error: cannot copy the selected animals to the database: \r\n\r\nHerd B");
    EXPECT_EQ(GridsLookFor(true).caption, "Show Instructions");
    EXPECT_EQ(GridsLookFor(false).hint, "Hide the instructions above the grids and maximize the height of the grids");
}

class MoveWizard : public FormTest<TfrmMoveAnimalsToAnotherDatabase, MoveCopyHerds> {
protected:
    void SetUp() override
    {
        testApplication("test_screens_movecopy");
        MoveCopyHerds::SetUp();
        if (HasFatalFailure())
            return;
        Platform::setRememberedAnswersFileForTesting(path("answers.ini"));
    }
    void TearDown() override
    {
        SetUpgradeDatabase(nullptr);
        FormTest::TearDown();
    }

    TfrmMoveAnimalsToAnotherDatabase& open(bool move)
    {
        form = std::make_unique<TfrmMoveAnimalsToAnotherDatabase>();
        form->Prepare(move);
        form->resize(680, 447);
        form->show();
        QApplication::processEvents();
        return *form;
    }
    void chooseDestination(const QString& description)
    {
        auto* combo = child<QComboBox>("dbcDestinationDatabase");
        combo->setCurrentIndex(combo->findText(description));
    }
    // Page 0 to page 1 with every offered animal selected.
    void selectAllTo(const QString& description)
    {
        chooseDestination(description);
        click("bitbtnNext");
        ASSERT_EQ(form->currentPage(), 1) << m_messages.lastText().toStdString();
        click("bitbtnSelectAllAvailableAnimals");
        click("sbAdd");
    }
    QStringList backups() const { return QDir(path("Backup")).entryList({"*.zip"}, QDir::Files); }
    qint64 animals(const QString& folder) { return count(folder, "SELECT COUNT(*) FROM \"LivestockData\""); }

    // "Alias Herd" names the source's folder; "Lost Herd" a folder that is gone.
    void addRowPointingAtSource()
    {
        ts::Table t(QStringLiteral("VRK_Common"), QStringLiteral("Databases.db"));
        t.open();
        for (const auto& [description, folder] : {std::pair{QStringLiteral("Alias Herd"), source + "/"},
                                                  std::pair{QStringLiteral("Lost Herd"), path("Lost")}}) {
            t.append();
            t.fieldByName("Description").setValue(description);
            t.fieldByName("Database Path").setValue(folder);
            t.fieldByName("DatabasePrefix").setValue(QStringLiteral("0098"));
            t.post();
        }
    }
};

TEST_F(MoveWizard, NextRefusesWhatIsNoOtherDatabase)
{
    addRowPointingAtSource();
    struct Case {
        const char* tag;
        const char* destination;
        const char* message;
    };
    const Case cases[] = {
        {"nothing chosen", "", "You must select destination database before proceeding or press the Cancel button."},
        {"the current one in other letters", "MAIN DATABASE",
         "The destination database you have selected is the same as the current database.\r\nPlease select a different database."},
        {"the current folder under another description", "Alias Herd",
         "The destination database you have selected is the same as the current database.\r\nPlease select a different database."},
        {"a folder that is gone", "Lost Herd", nullptr},
    };
    open(true);
    for (const Case& c : cases) {
        m_messages.clear();
        if (*c.destination == 0)
            child<QComboBox>("dbcDestinationDatabase")->setCurrentIndex(-1);
        else if (QString::fromLatin1(c.destination) == "MAIN DATABASE") {
            // The list holds it as "Main Database"; the rule must not depend on the letters.
            auto* combo = child<QComboBox>("dbcDestinationDatabase");
            combo->setCurrentIndex(combo->findText("Main Database"));
            combo->setItemText(combo->currentIndex(), "MAIN DATABASE");
        } else
            chooseDestination(QString::fromLatin1(c.destination));
        click("bitbtnNext");
        EXPECT_EQ(form->currentPage(), 0) << c.tag;
        const QString expected = c.message
                                     ? QString::fromLatin1(c.message)
                                     : QStringLiteral("The database path: \r\n%1\r\ndoes not exist for the database: "
                                                      "\r\nLost Herd.\r\nPlease select or create a different "
                                                      "database or press the Cancel button.")
                                           .arg(path("Lost"));
        EXPECT_EQ(m_messages.texts(MessageKind::Information), QStringList{expected}) << c.tag;
    }
    // The first page names the current database.
    EXPECT_EQ(child<QLabel>("lblDatabaseLabel1")->text(), "Main Database");
}

TEST_F(MoveWizard, OptionsDecideWhetherDeadAndSoldAnimalsAreOffered)
{
    run(source, "UPDATE \"LivestockData\" SET \"Dead\" = 'Y' WHERE \"Animal ID\" = ?", {key(2)});
    run(source, "UPDATE \"LivestockData\" SET \"Sold\" = 'Y' WHERE \"Animal ID\" = ?", {key(3)});
    struct Case {
        bool dead, sold;
        int offered;
    };
    const Case cases[] = {{false, false, 1}, {true, false, 2}, {false, true, 2}, {true, true, 3}};
    open(false);
    for (const Case& c : cases) {
        child<QCheckBox>("chkbIncludeDead")->setChecked(c.dead);
        child<QCheckBox>("chkbIncludeSold")->setChecked(c.sold);
        chooseDestination("Second Herd");
        click("bitbtnNext");
        ASSERT_EQ(form->currentPage(), 1);
        EXPECT_EQ(child<QLabel>("lblAvailableAnimalsCount")->text(),
                  QStringLiteral("Available Animals (%1)").arg(c.offered))
            << c.dead << c.sold;
        EXPECT_EQ(child<QLabel>("lblDestinationDatabaseLabel")->text(), "Second Herd");
        EXPECT_TRUE(child<QPushButton>("bitbtnFinish")->isEnabled());
        EXPECT_FALSE(child<QPushButton>("bitbtnNext")->isEnabled());
        click("bitbtnBack");
        EXPECT_EQ(form->currentPage(), 0);
        EXPECT_FALSE(child<QPushButton>("bitbtnBack")->isEnabled());
        EXPECT_TRUE(child<QPushButton>("bitbtnNext")->isEnabled());
        EXPECT_FALSE(child<QPushButton>("bitbtnFinish")->isEnabled());
    }
}

TEST_F(MoveWizard, CopyThroughFinish)
{
    open(false);
    selectAllTo("Second Herd");
    m_messages.setDefaultAnswer(true);
    click("bitbtnFinish");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(m_messages.texts(MessageKind::Information).last(),
              "Successfully copied the selected animals to the database:\r\n\r\nSecond Herd");
    EXPECT_EQ(form->result(), QDialog::Accepted);
    EXPECT_EQ(animals(source), 3);
    EXPECT_EQ(animals(dest), 3);
    // The copied head counts were counted again in the destination: 2 cows and 1 bull, not
    // the fixture's 9. Counted in the source too, the two herds agree row for row.
    EXPECT_EQ(
        count(dest, "SELECT \"Number of Cows\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?", {key(9001)}),
        2);
    EXPECT_EQ(
        count(dest, "SELECT \"Number of Bulls\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?", {key(9002)}),
        1);
    ASSERT_TRUE(RecountPastureRecords(source, {key(9001), key(9002)}));
    for (int n : {1, 2, 3})
        EXPECT_EQ(animal(dest, key(n)), animal(source, key(n))) << n;
    // A backup of the current database, the destination brought up to date, its counter
    // past every key copied in.
    EXPECT_EQ(backups().size(), 1);
    EXPECT_TRUE(QFileInfo::exists(dest + "/DatabaseInfo.dat"));
    EXPECT_GE(count(dest, "SELECT CAST(\"ID\" AS INTEGER) FROM \"IDTable\""), 9002);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MoveWizard, MoveThroughFinishRecountsBothHerds)
{
    open(true);
    chooseDestination("Second Herd");
    click("bitbtnNext");
    // Only animal 1: pasture 1 keeps animal 2 in the source.
    AnimalListsPage* lists = form->animalLists();
    lists->availableGrid()->locateKey(key(1));
    click("sbAdd");
    m_messages.setDefaultAnswer(true);
    click("bitbtnFinish");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(animals(source), 2);
    EXPECT_EQ(animals(dest), 1);
    const auto total = [&](const QString& folder) {
        return count(folder,
                     "SELECT \"Total Number Pastured\" FROM \"PastureRecords\" WHERE \"Pasture Records ID\" = ?",
                     {key(9001)});
    };
    EXPECT_EQ(total(source), 1);
    EXPECT_EQ(total(dest), 1);
}

TEST_F(MoveWizard, FinishAsksAndStopsWhereTheUserSaysSo)
{
    open(true);
    chooseDestination("Second Herd");
    click("bitbtnNext");
    // Nothing selected: No stays.
    m_messages.queueAnswer(false);
    click("bitbtnFinish");
    EXPECT_EQ(m_messages.texts(MessageKind::Question).last(),
              "You have not selected any animals.\r\nDo you want to cancel your selection and close this wizard?");
    EXPECT_EQ(form->result(), 0);
    EXPECT_TRUE(form->isVisible());
    // The confirmation answered No, then No again: the wizard stays, nothing is moved.
    click("bitbtnSelectAllAvailableAnimals");
    click("sbAdd");
    m_messages.clear();
    m_messages.queueAnswer(false);
    m_messages.queueAnswer(false);
    click("bitbtnFinish");
    EXPECT_EQ(m_messages.texts(MessageKind::Question),
              (QStringList{ConfirmTransferQuestion("move", "Second Herd"), CancelSelectionQuestion()}));
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(animals(source), 3);
    EXPECT_TRUE(backups().isEmpty());
    // Cancel asks too.
    m_messages.queueAnswer(false);
    click("bitbtnCancel");
    EXPECT_TRUE(form->isVisible());
    m_messages.queueAnswer(true);
    click("bitbtnCancel");
    EXPECT_FALSE(form->isVisible());
}

TEST_F(MoveWizard, AFailedUpgradeOfTheDestinationMovesNothing)
{
    SetUpgradeDatabase([](const QString&, const QString&, bool) { return false; });
    open(true);
    selectAllTo("Second Herd");
    m_messages.setDefaultAnswer(true);
    click("bitbtnFinish");
    EXPECT_EQ(m_messages.errors(), (QStringList{UpgradeFailedMessage(), TransferFailedMessage("move", "Second Herd")}));
    EXPECT_EQ(animals(source), 3);
    EXPECT_EQ(animals(dest), 0);
    EXPECT_TRUE(DM_Livestock->tblLivestockData->isActive());
}

TEST_F(MoveWizard, MaximizeGridsIsRememberedForTheNextOpening)
{
    SavedSettings.MoveAnimalsGrid = false;
    open(true);
    chooseDestination("Second Herd");
    click("bitbtnNext");
    EXPECT_TRUE(child<QWidget>("memSelectAnimals")->isVisible());
    // The instructions show every line, none behind a scroll bar.
    QApplication::processEvents();
    EXPECT_EQ(child<QPlainTextEdit>("memSelectAnimals")->verticalScrollBar()->maximum(), 0);
    click("bitbtnMaxGrids");
    EXPECT_FALSE(child<QWidget>("memSelectAnimals")->isVisible());
    EXPECT_EQ(child<QPushButton>("bitbtnMaxGrids")->text(), "Show Instructions");
    EXPECT_TRUE(SavedSettings.MoveAnimalsGrid);
    form.reset();
    open(false);
    EXPECT_EQ(child<QPushButton>("bitbtnMaxGrids")->text(), "Show Instructions");
    EXPECT_FALSE(child<QPushButton>("bitbtnMaxGrids")->isVisible()); // page 0 hides it
}

TEST_F(MoveWizard, TheDestinationListDropsDownWhileTyping)
{
    open(true);
    auto* combo = child<QComboBox>("dbcDestinationDatabase");
    combo->setFocus();
    combo->setCurrentIndex(-1);
    ASSERT_FALSE(combo->view()->isVisible());
    // The first letter drops the list down on the row it picks; Enter takes that row.
    QTest::keyClick(combo, Qt::Key_S);
    QApplication::processEvents();
    ASSERT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->view()->currentIndex().data().toString(), "Second Herd");
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentText(), "Second Herd");
    // Arrow keys and the like keep their usual meaning.
    combo->setCurrentIndex(0);
    QTest::keyClick(combo, Qt::Key_Down);
    QApplication::processEvents();
    EXPECT_FALSE(combo->view()->isVisible());
    EXPECT_EQ(combo->currentIndex(), 1);
}

// Every run offers every animal of the herd, also after a run whose animals were copied, the
// other herd opened, the local tables laid out again there (as the Quick Entry wizard's
// opening does) and this herd opened again: the Selected list the Available list leaves
// out is the one on disk, emptied at each opening.
TEST_F(MoveWizard, EveryRunOffersEveryAnimalAfterTheLocalTablesWereLaidOutAgain)
{
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        open(false);
        chooseDestination("Second Herd");
        click("bitbtnNext");
        ASSERT_EQ(form->currentPage(), 1);
        EXPECT_EQ(child<QLabel>("lblAvailableAnimalsCount")->text(), "Available Animals (3)");
        EXPECT_EQ(child<QLabel>("lblSelectedAnimalsCount")->text(), "Selected Animals (0)");
        form->animalLists()->availableGrid()->locateKey(key(1 + run));
        click("sbAdd");
        EXPECT_EQ(child<QLabel>("lblAvailableAnimalsCount")->text(), "Available Animals (2)");
        m_messages.setDefaultAnswer(true);
        click("bitbtnFinish");
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        form.reset();
        if (run == 0) {
            QString other = QStringLiteral("Second Herd"), otherFolder = dest;
            ASSERT_TRUE(OpenHerdDatabase(other, otherFolder));
            ASSERT_TRUE(RefillTempTables());
            QString main = QStringLiteral("Main Database"), mainFolder = source;
            ASSERT_TRUE(OpenHerdDatabase(main, mainFolder));
        }
    }
    EXPECT_EQ(animals(dest), 2);
}
