// The data module's hooks into the Livestock screen: what the screen shows follows the
// animals and detail rows when another part of the program changes them.
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "database/pLivestockScreenHooks.h"
#include "screens/livestock/DetailGridPage.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/TreeList.h"

#include <QImage>
#include <QLabel>
#include <QProgressBar>
#include <QTreeView>

// Each animal is located in turn, and the walk ends back on the cow. This shows the breeding
// grid's enabled state is decided again on every move, not once when the screen opens. Sex F marks
// the cow and B the bull.
TEST_F(LivestockScreenTest, BreedingPageIsOpenToFemalesOnly)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    const QString bull = addAnimal("Bull", {{"Sex", "B"}});
    TfrmLivestockData& form = show();
    Platform::DataGrid* breeding = form.detailPage("dxDBGridBreeding")->grid();
    struct Case {
        const char* tag;
        QString animal;
        bool enabled;
    };
    for (const Case& c : {Case{"a cow", cow, true}, Case{"a bull", bull, false}, Case{"the cow again", cow, true}}) {
        SCOPED_TRACE(c.tag);
        ASSERT_TRUE(animals().locate("Animal ID", c.animal));
        EXPECT_EQ(breeding->isEnabled(), c.enabled);
    }
}

// Posting a carcass record with Weight Units set puts the unit into the label. Clearing the field
// and posting again falls back to the "wt" text, so the label follows each post of the carcass
// record.
TEST_F(LivestockScreenTest, CarcassPriceLabelFollowsTheWeightUnits)
{
    addAnimal("Steer", {{"Sex", "S"}});
    TfrmLivestockData& form = show();
    auto* label = find<QLabel>("lblPricePerUnitLabel");
    ts::DataSet& carcass = *DM_Livestock->tblCarcassRecords;
    carcass.append();
    carcass.fieldByName("Weight Units").setValue("lbs");
    carcass.post();
    EXPECT_EQ(label->text(), "Price ($/lbs)");
    carcass.edit();
    carcass.fieldByName("Weight Units").clear();
    carcass.post();
    EXPECT_EQ(label->text(), "Price ($/wt)");
    (void)form;
}

TEST_F(LivestockScreenTest, PicturesLoadOnlyWhileThePicturesPageShows)
{
    // A real 40x30 JPEG is written to the fixture's temporary directory, so the stored path points
    // to a file that can be loaded.
    const QString file = m_tmp.filePath("cow.jpg");
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(Qt::darkGreen);
    ASSERT_TRUE(image.save(file, "JPG"));
    addAnimal("Cow", {{"Sex", "F"}});
    TfrmLivestockData& form = show();
    auto* picture = find<QLabel>("jpgiPicture");

    ts::DataSet& pictures = *DM_Livestock->tblPictures;
    pictures.append();
    pictures.fieldByName("Path").setValue(file);
    pictures.post();
    EXPECT_TRUE(picture->pixmap().isNull()); // the page is hidden

    // Making Pictures the current page draws the already posted picture without another post.
    form.pgctlMain()->setCurrentWidget(find("tbshtPictures"));
    EXPECT_FALSE(picture->pixmap().isNull());

    // Clearing the path and posting empties the picture again while the page shows.
    pictures.edit();
    pictures.fieldByName("Path").clear();
    pictures.post();
    EXPECT_TRUE(picture->pixmap().isNull());
}

TEST_F(LivestockScreenTest, PagesStayStillDuringStartUpAndWhileAnAnimalIsEdited)
{
    addAnimal("A1", {{"Calving Ease", 1}});
    addAnimal("A2", {{"Calving Ease", 2}});
    TfrmLivestockData& form = show();
    auto* ease = find<QProgressBar>("pbCalvingEase");
    animals().first();
    form.pgctlMain()->setCurrentWidget(find("tbshtPerformance"));
    form.pgctlPerformance()->setCurrentWidget(find("tbshtMaternalScoring"));
    EXPECT_EQ(ease->value(), 1); // the page change draws the current animal

    animals().next();
    EXPECT_EQ(ease->value(), 2);

    // With SuspendPageRefresh set, moving to the first animal leaves the bar at A2's value of 2.
    // The flag is cleared again before the edit check, so only the edit keeps the page still
    // there.
    SuspendPageRefresh = true;
    animals().first();
    EXPECT_EQ(ease->value(), 2);
    SuspendPageRefresh = false;

    // Changing a field during an edit does not redraw the page, so the bar keeps 2 rather than the
    // edited 3. Cancel discards the edit.
    animals().edit();
    animals().fieldByName("Calving Ease").setValue(3);
    EXPECT_EQ(ease->value(), 2);
    animals().cancel();
}

TEST_F(LivestockScreenTest, AnimalChangedElsewhereReloadsTheViews)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    addAnimal("Calf", {{"Dam ID", cow}});
    TfrmLivestockData& form = show();
    Platform::TreeList* tree = form.dxDBPedigreeTreeList();
    // The tree is expanded first so that its collapse after another module's insert can be seen.
    // Row 0 of the model is the cow, the calf's dam.
    tree->expandAll();
    const QModelIndex cowNode = tree->treeModel()->index(0, 0);
    ASSERT_TRUE(tree->view()->isExpanded(cowNode));

    // Another part of the program adds an animal through the data module.
    addAnimal("Newcomer");
    // An insert through the data module collapses the tree, and the grid footer rises from 2 to 3.
    EXPECT_FALSE(tree->view()->isExpanded(tree->treeModel()->index(0, 0)));
    Platform::DataGrid* grid = form.dxDBVRKGrid();
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 3");

    // ... and deletes one: the views stay bound and show what is left.
    DM_Livestock->tblLivestockData->deleteRecord();
    EXPECT_TRUE(grid->source());
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 2");
    EXPECT_EQ(tree->treeModel()->nodeCount(), 2);
}

TEST_F(LivestockScreenTest, FindNextMovesToTheAnimalAndShowsItInTheTree)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    const QString calf = addAnimal("Calf", {{"Dam ID", cow}});
    addAnimal("Other");
    TfrmLivestockData& form = show();
    animals().first();
    QString field, value = "Calf";
    // On success FindLivestockRecord writes back the field the value matched in, here Tag No. It
    // moves the dataset to the calf, puts the tree's current row on the same record, and expands
    // the calf's parent node so the calf can be seen.
    EXPECT_TRUE(FindLivestockRecord(false, field, value));
    EXPECT_EQ(field, "Tag No");
    EXPECT_EQ(currentAnimal(), calf);
    Platform::TreeList* tree = form.dxDBPedigreeTreeList();
    EXPECT_EQ(tree->currentSourceRow(), animals().recNo());
    ASSERT_GE(tree->currentParentRow(), 0);
    EXPECT_TRUE(tree->view()->isExpanded(tree->treeModel()->indexOfSourceRow(tree->currentParentRow())));

    // Once the screen is freed the search returns false and reports the message through the
    // fixture's message sink.
    FreeLivestockScreen();
    EXPECT_FALSE(FindLivestockRecord(false, field, value));
    EXPECT_EQ(m_messages.lastText(), "The Livestock screen is not active please close the program and try again.");
}

TEST_F(LivestockScreenTest, HooksDoNothingWithoutTheScreen)
{
    addAnimal("A1");
    // Every hook is called while frmLivestockData is null: each returns, the close query still
    // allows closing, and no error reaches m_messages.
    EXPECT_EQ(frmLivestockData, nullptr);
    RefreshPerformancePages(true);
    ShowPicture(true);
    CollapseLivestockTree();
    ResetLivestockScreenPage();
    BindLivestockNavigators(true);
    RevealFoundPedigreeNode();
    EXPECT_TRUE(LivestockScreenCloseQuery());
    EXPECT_TRUE(m_messages.errors().isEmpty());
}
