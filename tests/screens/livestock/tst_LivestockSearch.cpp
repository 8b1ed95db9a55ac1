// Search and filter on the Livestock screen: a search that finds a treatment of another
// animal makes that animal current and its row focused; searching the animals; an animal
// outside the animals' filter is told as such; the animals' filter matches the tag exactly
// in any case. The Search screen is stood in for by a choice of row.

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/LivestockSearch.h"
#include "screens/livestock/pLivestockData.h"
#include "tests/FilteredGrid.h"
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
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

// After the filter dialog's OK the animals' grid and each detail grid lay their rows out once
// and show what a reload of the rows would show: the filtered rows, the first of them current
// (the dataset's record too), the same footers.
TEST_F(LivestockSearch, AFilterIsLaidOutOnceOnTheFirstRowItLeaves)
{
    addAnimal("A1", {{"Sex", "F"}});
    addAnimal("B2", {{"Sex", "M"}});
    addAnimal("A3", {{"Sex", "F"}});
    ts::DataSet& medical = *DM_Livestock->tblMedicalRecords;
    for (const char* medicine : {"Ivomec", "Penicillin", "Ivomec Plus"}) {
        medical.append();
        medical.fieldByName("Medicine").setValue(medicine);
        medical.post();
    }
    ts::DataSet& breeding = *DM_Livestock->tblBreedingData;
    for (const char* method : {"Natural", "AI", "Natural"}) {
        breeding.append();
        breeding.fieldByName("BreedingMethod").setValue(method);
        breeding.post();
    }
    TfrmLivestockData& screen = show();
    struct Case {
        const char* button;
        const char* grid; // a detail page's grid; none: the animals' grid
        const char* field;
        const char* value;
        QStringList rows;
    };
    const Case cases[] = {
        {"sbFilterLivestock", nullptr, "Sex", "F", {"A1", "A3"}},
        {"sbFilterMedicalRecords", "dxDBGridMedRec", "Medicine", "ivo", {"Ivomec", "Ivomec Plus"}},
        {"sbFilterBreeding", "dxDBGridBreeding", "BreedingMethod", "Natural", {"Natural", "Natural"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        TDetailGridPage* page = c.grid ? screen.detailPage(QString::fromLatin1(c.grid)) : nullptr;
        ASSERT_TRUE(animals().locate("Tag No", "A3")); // the animal with the records
        Platform::DataGrid* grid = page ? page->grid() : screen.dxDBVRKGrid();
        const char* shownField = page ? c.field : "Tag No";
        const auto dialog = [page]() -> Platform::FilterDialog* {
            return page ? page->filterDialog()
                        : frmLivestockData->findChild<Platform::FilterDialog*>("fltdlgLivestockData");
        };
        EXPECT_EQ(filterThroughDialog(find<QAbstractButton>(c.button), dialog, grid, c.field, c.value), 1);
        const GridShown shown = shownBy(grid, shownField);
        QStringList rows = shown.rows;
        rows.sort();
        EXPECT_EQ(rows, c.rows);
        ASSERT_FALSE(shown.rows.isEmpty());
        EXPECT_EQ(shown.current, shown.rows.front());
        ts::DataSet* ds = page ? dialog()->dataSource()->dataSet() : &animals();
        EXPECT_EQ(ds->fieldByName(QString::fromLatin1(shownField)).asString(), shown.current);
        EXPECT_EQ(shown, shownAfterAReload(grid, page != nullptr, shownField));
    }
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
}

// The animals' locate dialog starts on "Tag No", exact and in any case, with Find First;
// a tag that only an animal outside the animals' filter has is told as such.
TEST_F(LivestockSearch, TheAnimalsLocateFindsTheTagAndTellsWhenTheFilterHidesIt)
{
    const QString a = addAnimal("Alpha");
    const QString b = addAnimal("Bravo");
    show();
    ASSERT_TRUE(animals().locate("Animal ID", a));
    auto* nav = find<Platform::DBNavigator>("dbnLivestockData");
    struct Seen {
        QString field;
        Platform::LocateDialog::Match match = Platform::LocateDialog::Match::Anywhere;
        bool caseSensitive = true;
        Platform::LocateDialog::DefaultButton button = Platform::LocateDialog::DefaultButton::FindNext;
    } seen;
    QString typed;
    // Connected after the screen's set-up, so it sees the dialog as the user gets it.
    QObject::connect(nav, &Platform::DBNavigator::locateDialogCreated, [&](Platform::LocateDialog* d) {
        seen = {d->searchField(), d->match(), d->caseSensitive(), d->defaultButton()};
        QTimer::singleShot(0, d, [d, &typed] {
            d->setFieldValue(typed);
            d->findFirstButton()->click();
        });
    });

    typed = "bravo";
    nav->act(Platform::DBNavigator::Button::Locate);
    EXPECT_EQ(seen.field, "Tag No");
    EXPECT_EQ(seen.match, Platform::LocateDialog::Match::Exact);
    EXPECT_FALSE(seen.caseSensitive);
    EXPECT_EQ(seen.button, Platform::LocateDialog::DefaultButton::FindFirst);
    EXPECT_EQ(currentAnimal(), b);

    animals().setFilter("[Tag No] = 'Bravo'");
    animals().setFiltered(true);
    const int before = m_messages.count(Platform::MessageKind::Information);
    typed = "alpha";
    nav->act(Platform::DBNavigator::Button::Locate);
    EXPECT_EQ(currentAnimal(), b);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Information), before + 1);
    EXPECT_EQ(m_messages.lastText(), AnimalOutsideFilterLocateText());

    // A tag no animal has: nothing more is said.
    typed = "charlie";
    nav->act(Platform::DBNavigator::Button::Locate);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Information), before + 1);
    EXPECT_TRUE(m_messages.errors().isEmpty());
}
