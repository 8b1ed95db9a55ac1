// Search and filter on the Livestock screen: a search that finds a treatment of another
// animal makes that animal current and its row focused; searching the animals; an animal
// outside the animals' filter is told as such; the animals' filter matches the tag exactly
// in any case. The Search screen is stood in for by a choice of row.

#include "LivestockScreenFixture.h"
#include "DetailGridPage.h"
#include "LivestockSearch.h"

#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataGrid.h"

#include <QAbstractButton>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

namespace {

// The Search screen as the user leaves it with "Go to Record" on the row whose field holds the value.
SearchScreenFunction choose(const QString& field, const QVariant& value)
{
    return [field, value](const recSearchParams& p) {
        p.DataSet->close();
        p.DataSet->open();
        return p.DataSet->locate(field, value);
    };
}

const LivestockSearchInfo& searchOf(const char* button)
{
    for (const LivestockSearchInfo& s : LivestockSearches())
        if (qstrcmp(s.button, button) == 0)
            return s;
    throw std::runtime_error(button);
}

} // namespace

using LivestockSearch = LivestockScreenTest;

TEST_F(LivestockSearch, ATreatmentOfAnotherAnimalMakesThatAnimalCurrentAndItsRowFocused)
{
    const QString a = addAnimal("A");
    const QString b = addAnimal("B");
    ts::Table& medical = *DM_Livestock->tblMedicalRecords;
    ASSERT_TRUE(animals().locate("Animal ID", b));
    if (!medical.isActive())
        medical.open();
    medical.append();
    medical.fieldByName("Medicine").setValue("Ivomec");
    medical.post();
    medical.append();
    medical.fieldByName("Medicine").setValue("Penicillin");
    medical.post();
    const QString treatment = medical.fieldByName("Medical Record ID").asString();
    TfrmLivestockData& screen = show();
    ASSERT_TRUE(animals().locate("Animal ID", a));
    EXPECT_NO_THROW(find<QAbstractButton>("sbSearchMedicalRecords"));

    EXPECT_TRUE(SearchDetailRecords(LivestockSearchParams(searchOf("sbSearchMedicalRecords")),
                                    choose("Medical Record ID", treatment)));
    EXPECT_EQ(currentAnimal(), b);
    EXPECT_EQ(medical.fieldByName("Medical Record ID").asString(), treatment);
    Platform::DataGrid* grid = screen.detailPage("dxDBGridMedRec")->grid();
    EXPECT_EQ(grid->currentKey().toString(), treatment);
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(LivestockSearch, SearchingTheAnimals)
{
    const QString a = addAnimal("A");
    const QString b = addAnimal("B");
    show();
    ASSERT_TRUE(animals().locate("Animal ID", a));
    const recSearchParams params = LivestockSearchParams(searchOf("sbSearchLivestockRecords"));
    EXPECT_TRUE(SearchLivestockRecords(params, choose("Animal ID", b)));
    EXPECT_EQ(currentAnimal(), b);
    EXPECT_TRUE(SearchLivestockRecords(params, choose("Animal ID", b))) << "the current animal: nothing changes";
    EXPECT_FALSE(SearchLivestockRecords(params, [](const recSearchParams&) { return false; }));
    EXPECT_EQ(currentAnimal(), b);

    // Outside the animals' filter: said so, no advice to restart.
    animals().setFilter("[Tag No] = 'B'");
    animals().setFiltered(true);
    EXPECT_FALSE(SearchLivestockRecords(params, choose("Animal ID", a)));
    EXPECT_TRUE(m_messages.errors().isEmpty());
    EXPECT_TRUE(m_messages.lastText().contains("the animals are filtered")) << m_messages.lastText().toStdString();
    EXPECT_EQ(currentAnimal(), b);
}

TEST_F(LivestockSearch, TheAnimalsFilterMatchesTheTagExactlyInAnyCase)
{
    addAnimal("A1");
    addAnimal("A12");
    addAnimal("B1");
    TfrmLivestockData& screen = show();
    QTimer::singleShot(0, [] {
        auto* dialog = frmLivestockData->findChild<Platform::FilterDialog*>("fltdlgLivestockData");
        ASSERT_NE(dialog, nullptr);
        dialog->valueEdit()->setText("a1");
        dialog->okButton()->click();
    });
    find<QAbstractButton>("sbFilterLivestock")->click();
    EXPECT_TRUE(animals().isFiltered());
    EXPECT_EQ(animals().recordCount(), 1);
    EXPECT_EQ(currentTag(), "A1");
    EXPECT_EQ(screen.dxDBVRKGrid()->model()->rowCount(), 1);
}
