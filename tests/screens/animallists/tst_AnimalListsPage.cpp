// The shared Available/Selected page over a small herd, driven by objectName as a user
// does: highlighting with Ctrl-clicks, Add and Remove, Select All, the captions, the
// message when nothing is highlighted, and the names a wizard gives its buttons.

#include "tests/FilteredGrid.h"
#include "tests/TestApplication.h"
#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "screens/animallists/AnimalListsPage.h"

#include "database/pAnimalLists.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Every test starts from the same herd of A, B and C, all living, plus one animal with a Date of
// Death. Each test then builds its own page through openPage. The tags of the three living animals
// are kept so expected ID lists can name them.
class AnimalListsPageTest : public AnimalHerd {
protected:
    void SetUp() override
    {
        // The test application is named before the herd fixture sets up. A fatal failure in that
        // setup returns at once, so no animal is added to a herd that was never built.
        testApplication("test_screens_animallists");
        AnimalHerd::SetUp();
        if (HasFatalFailure())
            return;
        // Asserted, because every test reads the Available query or the SelectedAnimals table
        // handed to the page below.
        ASSERT_TRUE(DM_Livestock->SetTempTablesActive(true));
        a = addAnimal("A");
        b = addAnimal("B");
        c = addAnimal("C");
        // Only the animal's date matters, so its returned ID is discarded.
        const QString dead = addAnimal("DEAD", {{"Date of Death", QDate(2004, 1, 1)}});
        Q_UNUSED(dead);
    }
    void TearDown() override
    {
        // The page is destroyed before the herd fixture's teardown, because it was given the
        // fixture's data sets in openPage.
        page.reset();
        AnimalHerd::TearDown();
    }

    // Builds the page in the order setUp, setDataSets, reloadAvailable, initializeGrids. The
    // caller's setup supplies only the wizard-specific names, widgets and hints. The columns and
    // the loader are always overwritten with the quick-entry ones, so no test can change them.
    void openPage(const AnimalListsSetup& extra = {})
    {
        AnimalListsSetup s = extra;
        s.availableColumns = QuickEntryAvailableColumns();
        s.selectedColumns = QuickEntrySelectedColumns();
        // The loader is stored as a callable, not run here. The page runs it when reloadAvailable
        // is called just below.
        s.loadAvailable = [] { return LoadAvailableAnimals(DM_Livestock->qryAvailableAnimals, true, false, false); };
        page = std::make_unique<AnimalListsPage>();
        page->setUp(s);
        page->setDataSets(DM_Livestock->qryAvailableAnimals, DM_Livestock->tblSelectedAnimals);
        // Rows are loaded before initializeGrids, so the grids are initialized over a filled
        // Available query.
        ASSERT_TRUE(page->reloadAvailable());
        page->initializeGrids();
        page->resize(680, 300);
        page->show();
        // Letting events run gives the shown page its layout, which the click helper needs for
        // visual rectangles.
        QApplication::processEvents();
    }

    template <class T>
    T* child(const char* name)
    {
        // A missing child is a non-fatal failure naming the widget, and nullptr is returned to the
        // caller.
        T* w = page->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    QString caption(const char* label) { return child<QLabel>(label)->text(); }

    // A click on the row of that tag; with Ctrl the user highlights one more animal.
    void click(Platform::DataGrid* grid, const QString& tag, Qt::KeyboardModifiers modifiers = Qt::ControlModifier)
    {
        // Scans the grid's row source for the tag. It then maps that source row through the model
        // to a view index in the Tag No column, since view rows need not follow source rows.
        Platform::GridRowSource* source = grid->source();
        const int field = source->fieldIndex("Tag No");
        for (int r = 0; r < source->rowCount(); ++r)
            if (source->value(r, field).toString() == tag) {
                QTreeView* view = grid->view();
                const QModelIndex index = grid->model()->indexOfSourceRow(r, grid->columnByField("Tag No")->index());
                // Scrolling first makes visualRect give an on-screen rectangle, so the click lands
                // on the row.
                view->scrollTo(index);
                QTest::mouseClick(view->viewport(), Qt::LeftButton, modifiers, view->visualRect(index).center());
                return;
            }
        // Reached only when no source row carries the tag. No click is made.
        ADD_FAILURE() << "no row " << tag.toStdString();
    }
    QStringList selectedInStoredOrder()
    {
        QStringList ids;
        // Ordering by rowid returns the rows in the order they were inserted. That lets tests
        // check the order in which Add stored the animals.
        ts::Query q(DM_Livestock->dbLocal->name(), "SELECT \"Animal ID\" FROM \"SelectedAnimals\" ORDER BY rowid");
        q.open();
        for (q.first(); !q.eof(); q.next())
            ids << q.fieldByName("Animal ID").asString();
        return ids;
    }

    std::unique_ptr<AnimalListsPage> page;
    QString a, b, c;
};

TEST_F(AnimalListsPageTest, AddAndRemoveByTheButtons)
{
    openPage();
    // Two tests later expect the Available caption to be "(3)" after SetUp adds four animals, so
    // the animal with a Date of Death is the one left out.
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (3)") << "the dead animal is not offered";
    EXPECT_EQ(caption("lblSelectedAnimalsCount"), "Selected Animals (0)");

    // The focused first row counts as highlighted, as in the grid a plain click replaces it.
    click(page->availableGrid(), "C", Qt::NoModifier);
    // After the plain click on C, a Ctrl-click on A extends the highlight. The IDs come back in
    // highlighting order, C then A, not in tag order.
    click(page->availableGrid(), "A");
    EXPECT_EQ(page->highlightedAvailableIDs(), (QVariantList{c, a}));
    child<QPushButton>("sbAddAnimals")->click();
    EXPECT_EQ(selectedInStoredOrder(), (QStringList{c, a})) << "in the order highlighted";
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (1)");
    EXPECT_EQ(caption("lblSelectedAnimalsCount"), "Selected Animals (2)");
    // A successful Add records no message of any kind.
    EXPECT_TRUE(m_messages.recorded().isEmpty());

    // Select All and Unselect All on the Selected side change only the highlight count, 2 then 0,
    // not the stored rows.
    child<QToolButton>("bitbtnSelectAllSelectedAnimals")->click();
    EXPECT_EQ(page->selectedGrid()->selectedCount(), 2);
    child<QToolButton>("bitbtnUnSelectAllSelectedAnimals")->click();
    EXPECT_EQ(page->selectedGrid()->selectedCount(), 0);
    // A plain click leaves only C highlighted, so Remove takes C back. Available goes from 1 to 2
    // and Selected from 2 to 1.
    click(page->selectedGrid(), "C", Qt::NoModifier);
    child<QPushButton>("sbRemoveAnimals")->click();
    EXPECT_EQ(selectedInStoredOrder(), (QStringList{a}));
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (2)");
    EXPECT_EQ(caption("lblSelectedAnimalsCount"), "Selected Animals (1)");
}

TEST_F(AnimalListsPageTest, SelectAllAndADoubleClickAddEveryAnimal)
{
    openPage();
    child<QToolButton>("bitbtnSelectAllAvailableAnimals")->click();
    EXPECT_EQ(page->highlightedAvailableIDs().size(), 3);
    // The grid's signal is emitted directly, without a mouse event. With all three highlighted it
    // moves every animal, leaving Available at 0.
    emit page->availableGrid()->doubleClicked();
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (0)");
    EXPECT_EQ(caption("lblSelectedAnimalsCount"), "Selected Animals (3)");
}

// After the filter dialog's OK the Available grid lays its rows out once and shows what a
// reload of the rows would show: the filtered rows, the first of them current, the same footers.
TEST_F(AnimalListsPageTest, AFilterIsLaidOutOnceOnTheFirstRowItLeaves)
{
    // E is added before D, so the expected E, D order after filtering is insertion order, not tag
    // order.
    addAnimal("E", {{"Colour", QStringLiteral("Red")}});
    addAnimal("D", {{"Colour", QStringLiteral("Red")}});
    openPage();
    Platform::DataGrid* grid = page->availableGrid();
    // The page owns the filter dialog under this name. The lambda hands it to the shared filter
    // helper.
    Platform::FilterDialog* dialog = child<Platform::FilterDialog>("fltdlgTemp");
    EXPECT_EQ(filterThroughDialog(
                  child<QToolButton>("sbFilterAvailableList"), [dialog] { return dialog; }, grid, "Colour", "Red"),
              1);
    const GridShown shown = shownBy(grid, "Tag No");
    EXPECT_EQ(shown.rows, (QStringList{"E", "D"})) << "in the order they were added";
    EXPECT_EQ(shown.current, "E");
    // The data set's own cursor is on E too, not only the view's current row.
    EXPECT_EQ(DM_Livestock->qryAvailableAnimals->fieldByName("Tag No").asString(), "E");
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (2)");
    // The state after the filter must match a fresh reload of the rows: the same rows, the same
    // current row and the same footers.
    EXPECT_EQ(shown, shownAfterAReload(grid, false, "Tag No"));
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(AnimalListsPageTest, AddWithNothingHighlightedOnlyTellsTheUser)
{
    openPage();
    // Unselect All clears even the focused first row. Add therefore has nothing to take.
    child<QToolButton>("bitbtnUnSelectAllAvailableAnimals")->click();
    child<QPushButton>("sbAddAnimals")->click();
    // Exactly one message, of kind Information, and no error. Selected stays at 0.
    ASSERT_EQ(m_messages.count(), 1);
    EXPECT_EQ(m_messages.recorded()[0].kind, Platform::MessageKind::Information);
    EXPECT_TRUE(m_messages.lastText().startsWith("No animals are highlighted in the Available list."));
    EXPECT_EQ(caption("lblSelectedAnimalsCount"), "Selected Animals (0)");
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

TEST_F(AnimalListsPageTest, AFailingAddIsReported)
{
    openPage();
    // The trigger aborts every insert into SelectedAnimals, so the Add fails inside the database.
    DM_Livestock->dbLocal->execute("CREATE TRIGGER refuse BEFORE INSERT ON \"SelectedAnimals\" "
                                   "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    click(page->availableGrid(), "B", Qt::NoModifier);
    child<QPushButton>("sbAddAnimals")->click();
    EXPECT_EQ(m_messages.errors(), QStringList{"Error: cannot add animals to the selected list."});
    // B is still counted among the three Available animals, so the failed Add took nothing out of
    // the list.
    EXPECT_EQ(caption("lblAvailableAnimalsCount"), "Available Animals (3)");
}

TEST_F(AnimalListsPageTest, AWizardNamesItsButtonsAndHints)
{
    AnimalListsSetup s;
    // These override the default names and captions. The default button name sbAddAnimals must
    // then be absent from the page.
    s.addButtonName = "sbAdd";
    s.removeButtonName = "sbRemove";
    s.addCaption = "Add";
    s.removeCaption = "Remove";
    s.selectAllSelectedHint = "Highlight all the animals in the Current Pasture";
    openPage(s);
    EXPECT_EQ(child<QPushButton>("sbAdd")->text(), "Add");
    EXPECT_EQ(child<QPushButton>("sbRemove")->text(), "Remove");
    EXPECT_EQ(page->findChild<QPushButton*>("sbAddAnimals"), nullptr);
    EXPECT_EQ(child<QToolButton>("bitbtnSelectAllSelectedAnimals")->toolTip(),
              "Highlight all the animals in the Current Pasture");
    // The default columns: shown in their order, the rest hidden.
    Platform::GridColumn* tag = page->availableGrid()->columnByField("Tag No");
    ASSERT_NE(tag, nullptr);
    EXPECT_TRUE(tag->isVisible());
    EXPECT_EQ(page->availableGrid()->visualIndex(tag), 0);
    // Animal ID is a column of the grid but is hidden.
    EXPECT_FALSE(page->availableGrid()->columnByField("Animal ID")->isVisible());
    EXPECT_EQ(page->selectedGrid()->columnByField("Registration No")->isVisible(), false);
    // The field MonthOfBirth is shown under its own caption.
    EXPECT_EQ(page->availableGrid()->columnByField("MonthOfBirth")->caption(), "Month of Birth");
}

TEST_F(AnimalListsPageTest, ResetEmptiesTheSelectedListAndMaximizeTogglesTheWizardsInstructions)
{
    // A plain widget plays the wizard here. It owns the label and the button handed to the page,
    // and it is destroyed at the end of the test with them.
    QWidget wizard;
    auto* instructions = new QLabel("instructions", &wizard);
    auto* button = new QPushButton(&wizard);
    bool remembered = false;
    AnimalListsSetup s;
    s.maxGridsButton = button;
    s.instructions = instructions;
    // The page writes the maximized state through this pointer, and the loop below reads it back.
    s.gridsMaximizedSetting = &remembered;
    openPage(s);
    wizard.show();

    // addAnimals is called without a button click, after all three living animals are highlighted.
    page->availableGrid()->selectAll();
    page->addAnimals();
    ASSERT_EQ(selectedInStoredOrder().size(), 3);
    // ResetSelectedAnimals empties the stored list but leaves the table active, with no error.
    page->ResetSelectedAnimals();
    EXPECT_TRUE(selectedInStoredOrder().isEmpty());
    EXPECT_TRUE(DM_Livestock->tblSelectedAnimals->isActive());
    EXPECT_TRUE(m_messages.errors().isEmpty());

    // Starting from not maximized: the button offers Maximize Grids and the instructions are
    // visible.
    page->SetGridsMaximized(false);
    EXPECT_EQ(button->text(), "Maximize Grids");
    EXPECT_TRUE(instructions->isVisible());
    // The wizard's button goes back and forth, the setting following it.
    for (bool maximized : {true, false, true}) {
        button->click();
        EXPECT_EQ(remembered, maximized);
        EXPECT_EQ(instructions->isVisible(), !maximized);
        EXPECT_EQ(button->text(), maximized ? "Show Instructions" : "Maximize Grids");
        // The expected hint comes from GridsLookFor for the same state, so the tool tip and that
        // table cannot drift apart.
        EXPECT_EQ(button->toolTip(), GridsLookFor(maximized).hint);
    }
}
