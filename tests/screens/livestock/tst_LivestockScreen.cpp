/*
 * Tests the Livestock data screen as the user sees it: its window, its pages and captions, the
 * navigator grid and pedigree tree, the detail grids with their print links and button bars, and
 * the splitters' limits. Each test creates animals with the fixture's addAnimal and opens the form
 * with show(). It then drives widgets found by object name, or the data module's tables, and
 * checks widget and dataset state. Settings that should persist are checked by calling restart()
 * between two show() calls. Tests with several cases call FreeLivestockScreen at the end of each
 * case, so the next show() builds a new form.
 */
#include "tests/screens/livestock/LivestockScreenFixture.h"

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/DetailGridPages.h"
#include "screens/livestock/GridButtonBar.h"
#include "screens/livestock/LivestockGridViewPage.h"
#include "screens/livestock/LivestockPedigreePage.h"

#include "components/dxGridMenus.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Pairs each page's object name with its tab text as "name=caption", in tab order, for example
// "tbshtGridView=Grid View". One list comparison then checks which pages exist, their order and
// their captions.
QStringList tabCaptions(const QTabWidget* tabs)
{
    QStringList captions;
    for (int i = 0; i < tabs->count(); ++i)
        captions << tabs->widget(i)->objectName() + "=" + tabs->tabText(i);
    return captions;
}

// Lists the field names of the shown columns in the order the user sees them, skipping hidden
// ones. A moved or hidden column therefore changes the result.
QStringList visibleFields(const Platform::DataGrid* grid)
{
    QStringList fields;
    for (Platform::GridColumn* c : grid->columnsInVisualOrder())
        if (c->isVisible())
            fields << c->fieldName();
    return fields;
}

// Walks header positions 0 to columnCount-1 and maps each to its logical column, so the list
// follows on-screen order. A negative logical index is skipped.
QStringList visibleFields(const Platform::TreeList* tree)
{
    QStringList fields;
    for (int i = 0; i < tree->columnCount(); ++i) {
        const int logical = tree->view()->header()->logicalIndex(i);
        if (logical >= 0 && tree->column(logical)->isVisible())
            fields << tree->column(logical)->fieldName();
    }
    return fields;
}

} // namespace

TEST_F(LivestockScreenTest, CannotBeClosedButTheProgramCan)
{
    // The screen sits in a maximized MDI sub-window with no close button. It refuses closing even
    // through closeAllSubWindows, so frmLivestockData keeps pointing to the same form.
    TfrmLivestockData& form = show();
    auto* sub = qobject_cast<QMdiSubWindow*>(form.parentWidget());
    ASSERT_TRUE(sub);
    EXPECT_TRUE(sub->isMaximized());
    EXPECT_EQ(form.windowTitle(), "Livestock Data");
    EXPECT_FALSE(sub->windowFlags().testFlag(Qt::WindowCloseButtonHint));

    EXPECT_FALSE(sub->close());
    m_area->closeAllSubWindows();
    EXPECT_EQ(frmLivestockData, &form);
    EXPECT_TRUE(sub->isVisible());

    // A second show brings back the one screen.
    show();
    // A second show() reuses the existing form and adds no sub-window.
    EXPECT_EQ(m_area->subWindowList().size(), 1);

    // The program's end closes it.
    EXPECT_TRUE(LivestockScreenCloseQuery());
    // Only FreeLivestockScreen, called after the close query, tears the screen down. It clears
    // both frmLivestockData and LivestockScreen(), and after that the main window may close.
    FreeLivestockScreen();
    EXPECT_EQ(frmLivestockData, nullptr);
    EXPECT_EQ(LivestockScreen(), nullptr);
    EXPECT_TRUE(m_main->close());
}

TEST_F(LivestockScreenTest, PagesInTheirOrderWithTheirCaptions)
{
    TfrmLivestockData& form = show();
    EXPECT_EQ(tabCaptions(form.pgctlMain()),
              (QStringList{"tbshtVitalStats=Vital Stats", "tbshtPerformance=Performance", "tbshtMedicalRecords=Medical",
                           "tbshtFeedRecords=Feed", "tbshtExpenses=Expenses",
                           "tbshtPurchasing_Selling=Purchasing/Selling", "tbshtPictures=Pictures"}));
    EXPECT_EQ(tabCaptions(form.pgctlPerformance()),
              (QStringList{"tbshtBreeding=Breeding", "tbshtMaternalScoring=Maternal Scoring", "tbshtEPDs=EPDs",
                           "tbshtRateOfGain=Rate of Gain", "tbshtCompareADG=Compare ADG",
                           "tbshtMeasurements=Measurements", "tbshtTests=Tests", "tbshtCarcass=Carcass"}));
    EXPECT_EQ(tabCaptions(find<QTabWidget>("epgctlEPDs")),
              (QStringList{"tbshtEPDForCurrentAnimal=EPDs for Current Animal", "tbshtEPDComparison=EPD Comparison"}));
    EXPECT_EQ(tabCaptions(form.pgctlNavigation()), (QStringList{"tbshtGridView=Grid View", "tbshtPedigree=Pedigree"}));

    // The first pages at creation; the navigator as the settings say (0 at first: Grid View).
    EXPECT_EQ(form.pgctlMain()->currentWidget()->objectName(), "tbshtVitalStats");
    EXPECT_EQ(form.pgctlPerformance()->currentWidget()->objectName(), "tbshtBreeding");
    EXPECT_EQ(form.pgctlNavigation()->currentWidget()->objectName(), "tbshtGridView");

    // Every detail grid exists, bound to its table, with its print link.
    for (const DetailGridPageInfo& info : DetailGridPages()) {
        TDetailGridPage* page = form.detailPage(info.grid);
        ASSERT_TRUE(page) << info.grid;
        EXPECT_TRUE(page->grid()->source()) << info.grid;
        EXPECT_EQ(page->grid()->isEditable(), !info.readOnly) << info.grid;
        EXPECT_TRUE(form.printLink(info.printLink)) << info.printLink;
        EXPECT_GT(visibleFields(page->grid()).size(), 0) << info.grid;
        // Before any layout file each shown column has room for its whole title.
        for (Platform::GridColumn* c : page->grid()->columnsInVisualOrder())
            if (c->isVisible()) {
                // The width must cover the caption's text in the header font plus 12 pixels; for
                // example, a 60-pixel caption needs a column of at least 72 pixels.
                EXPECT_GE(c->width(), QFontMetrics(page->grid()->headerFont()).horizontalAdvance(c->caption()) + 12)
                    << c->name().toStdString();
            }
        // Right-clicking its titles opens the header menu.
        for (QWidget* w = page; w; w = w->parentWidget())
            for (QWidget* p = w->parentWidget(); p; p = p->parentWidget())
                if (auto* tabs = qobject_cast<QTabWidget*>(p); tabs && tabs->indexOf(w) >= 0) {
                    tabs->setCurrentWidget(w);
                    break;
                }
        // Processing events lets the newly shown pages lay out, so header section positions are
        // real before the click.
        QApplication::processEvents();
        QHeaderView* header = page->grid()->view()->header();
        ASSERT_GT(header->count(), 0) << info.grid;
        // Skips hidden leading columns so the click lands 4 pixels inside the first shown title.
        int shown = 0;
        while (shown < header->count() && header->isSectionHidden(header->logicalIndex(shown)))
            ++shown;
        const QPoint title(header->sectionViewportPosition(header->logicalIndex(shown)) + 4, 4);
        // The menu is hidden before the click, so its visibility afterwards can only come from
        // this right-click. It is hidden again so the next grid's check starts from a closed menu.
        GetGridPopupMenuManager()->headerMenu().menu()->hide();
        QTest::mouseClick(header->viewport(), Qt::RightButton, {}, title);
        EXPECT_TRUE(GetGridPopupMenuManager()->headerMenu().menu()->isVisible()) << info.grid;
        GetGridPopupMenuManager()->headerMenu().menu()->hide();
    }
    EXPECT_TRUE(form.printLink("dxcplVRKGrid"));
    EXPECT_TRUE(form.printLink("dxcplPedigreeList"));
}

TEST_F(LivestockScreenTest, NavigatorColumnsAndFooterCount)
{
    for (const char* tag : {"B1", "A7", "C3"})
        addAnimal(tag);
    TfrmLivestockData& form = show();
    Platform::DataGrid* grid = form.dxDBVRKGrid();
    EXPECT_EQ(visibleFields(grid), LivestockGridVisibleFields());
    // The shown columns match LivestockGridVisibleFields() exactly and in order, and that list
    // holds 23 fields.
    EXPECT_EQ(LivestockGridVisibleFields().size(), 23);
    // Every other field of the animals has a hidden column the user may show.
    Platform::GridColumn* name = grid->columnByField("Registration No");
    ASSERT_TRUE(name);
    EXPECT_FALSE(name->isVisible());
    // Hidden columns take the grid's name followed by the field without its space; here
    // Registration No gives dxDBVRKGridRegistrationNo.
    EXPECT_EQ(name->name(), "dxDBVRKGridRegistrationNo");
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 3");
    EXPECT_TRUE(grid->showGroupPanel());

    // The footer count follows an animal added after the screen opened.
    addAnimal("D9");
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 4");

    // Its filter row keeps the animals whose tag holds what is typed, the count follows;
    // emptied, every animal is back.
    ASSERT_TRUE(grid->showFilterRow());
    EXPECT_EQ(grid->filterRowDropDownRows(), 25);
    auto* tagFilter = qobject_cast<QLineEdit*>(grid->filterRowEditor(grid->columnByField("Tag No")));
    ASSERT_TRUE(tagFilter);
    // Typing "a" keeps only A7 of B1, A7, C3 and D9, so the count reads 1; the lower-case letter
    // matches the upper-case tag.
    tagFilter->setText("a");
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 1");
    tagFilter->clear();
    EXPECT_EQ(grid->footerText(grid->columnByField("Tag No")), "Count is 4");

    EXPECT_EQ(visibleFields(form.dxDBPedigreeTreeList()), PedigreeTreeVisibleFields());
    // Before any layout file a granddaughter's tag is shown whole under her dam and granddam.
    const QTreeView* treeView = form.dxDBPedigreeTreeList()->view();
    // The tag column must fit "00-00000" plus three indentation steps, the depth at which a
    // granddaughter sits.
    EXPECT_GE(form.dxDBPedigreeTreeList()->columnByField("Tag No")->width(),
              QFontMetrics(treeView->font()).horizontalAdvance("00-00000") + 3 * treeView->indentation());
    // Decided: the tree's nodes are never dragged to other parents.
    EXPECT_EQ(form.dxDBPedigreeTreeList()->view()->dragDropMode(), QAbstractItemView::NoDragDrop);
    EXPECT_FALSE(form.dxDBPedigreeTreeList()->view()->dragEnabled());
}

TEST_F(LivestockScreenTest, GroupingByDamOrSireKeepsTheCurrentAnimal)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    const QString bull = addAnimal("Bull", {{"Sex", "B"}});
    // Two animals that are each other's dam must not hang the tree.
    const QString loopA = addAnimal("LoopA", {{"Sex", "F"}});
    const QString loopB = addAnimal("LoopB", {{"Sex", "F"}, {"Dam ID", loopA}});
    // LoopA's dam is then set to LoopB, which closes the cycle. The tree must still build all five
    // nodes.
    animals().locate("Animal ID", loopA);
    animals().edit();
    animals().fieldByName("Dam ID").setValue(loopB);
    animals().post();
    const QString calf = addAnimal("Calf", {{"Dam ID", cow}, {"Sire ID", bull}});

    TfrmLivestockData& form = show();
    Platform::TreeList* tree = form.dxDBPedigreeTreeList();
    EXPECT_EQ(tree->treeModel()->nodeCount(), 5);
    ASSERT_TRUE(animals().locate("Animal ID", calf));
    EXPECT_EQ(currentAnimal(), calf);

    // Grouping by sire rebuilds the tree on Sire ID but leaves the dataset on the calf. The calf's
    // parent row in the tree is then the bull's.
    find<QRadioButton>("rbGroupBySire")->click();
    EXPECT_EQ(tree->parentFieldName(), "Sire ID");
    EXPECT_EQ(currentAnimal(), calf);
    EXPECT_EQ(tree->currentSourceRow(), animals().recNo());
    ASSERT_GE(tree->currentParentRow(), 0);
    EXPECT_EQ(tree->source()->value(tree->currentParentRow(), tree->source()->fieldIndex("Animal ID")).toString(),
              bull);

    // Switching back to dam grouping keeps the calf current, and its parent row becomes the cow's.
    find<QRadioButton>("rbGroupByDam")->click();
    EXPECT_EQ(tree->parentFieldName(), "Dam ID");
    EXPECT_EQ(currentAnimal(), calf);
    EXPECT_EQ(tree->source()->value(tree->currentParentRow(), tree->source()->fieldIndex("Animal ID")).toString(), cow);
}

TEST_F(LivestockScreenTest, PedigreeTakesTheParentIndexAndGridViewGivesItBack)
{
    addAnimal("A1");
    TfrmLivestockData& form = show();
    const QString fieldsBefore = animals().indexFieldNames();
    const QString nameBefore = animals().indexName();
    // Index 0 first makes the following change to 1 a real page change, so the index switch runs
    // even if the navigator opened on Pedigree.
    form.pgctlNavigation()->setCurrentIndex(0); // Grid View
    form.pgctlNavigation()->setCurrentIndex(1); // Pedigree, grouped by dam
    // Pedigree orders the animals by the grouping field through SI_DamID or SI_SireID. Grid View
    // restores both the index name and the index field list taken before.
    EXPECT_EQ(animals().indexName(), "SI_DamID");
    form.pgctlNavigation()->setCurrentIndex(0);
    EXPECT_EQ(animals().indexName(), nameBefore);
    EXPECT_EQ(animals().indexFieldNames(), fieldsBefore);

    find<QRadioButton>("rbGroupBySire")->setChecked(true);
    form.pgctlNavigation()->setCurrentIndex(1);
    EXPECT_EQ(animals().indexName(), "SI_SireID");
}

// The grid view hidden behind the pedigree shows the animals in its own order, on the current
// animal, when it is shown again or asked for (a print, an export), though the animals were
// ordered by dam and changed meanwhile.
TEST_F(LivestockScreenTest, GridViewBehindThePedigreeIsRightWhenShownOrAskedFor)
{
    const QString dam = addAnimal("T3", {{"Sex", "F"}});
    addAnimal("T1", {{"Dam ID", dam}});
    addAnimal("T2", {{"Dam ID", dam}});
    const struct {
        const char* tag;
        bool backToGridView;
    } cases[] = {{"shown again", true}, {"asked for while the pedigree shows", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        TfrmLivestockData& form = show();
        form.pgctlNavigation()->setCurrentIndex(0);
        form.pgctlNavigation()->setCurrentIndex(1);
        ASSERT_EQ(animals().indexName(), "SI_DamID");
        // Changed behind the grid view: a tag that now sorts first, and a new animal.
        ASSERT_TRUE(animals().locate("Animal ID", dam));
        animals().edit();
        animals().fieldByName("Tag No").setValue(QStringLiteral("T0"));
        animals().post();
        // The case flag is the tag's suffix, so the first case adds T150 and the second T151,
        // keeping tags unique. Compared as strings, both sort between T1 and T2; the first case's
        // animal stays in the table.
        const QString added = addAnimal(QStringLiteral("T15%1").arg(int(c.backToGridView)), {{"Dam ID", dam}});
        ASSERT_TRUE(animals().locate("Animal ID", added));

        if (c.backToGridView)
            form.pgctlNavigation()->setCurrentIndex(0);
        Platform::DataGrid* grid = form.dxDBVRKGrid();
        QStringList tags;
        const int tagField = grid->source()->fieldIndex("Tag No");
        // viewOrder gives source rows in display order. Matching their tags against a
        // case-insensitively sorted copy shows the grid sorted again after the changes, and the
        // size check shows the new animal is included.
        for (int r : grid->model()->viewOrder())
            tags << grid->source()->value(r, tagField).toString();
        QStringList sorted = tags;
        sorted.sort(Qt::CaseInsensitive);
        EXPECT_EQ(tags, sorted);
        EXPECT_EQ(tags.size(), animals().recordCount());
        EXPECT_EQ(tags.first(), "T0");
        // The grid's current row must match the dataset's, which sits on the added animal after
        // the locate.
        EXPECT_EQ(grid->currentSourceRow(), grid->source()->currentRow());
        EXPECT_EQ(grid->source()->value(grid->currentSourceRow(), grid->source()->fieldIndex("Animal ID")).toString(),
                  added);

        // Back in T3's place for the next case.
        ASSERT_TRUE(animals().locate("Animal ID", dam));
        animals().edit();
        animals().fieldByName("Tag No").setValue(QStringLiteral("T3"));
        animals().post();
        // Freeing the screen makes the next case's show() build a new form.
        FreeLivestockScreen();
    }
}

TEST_F(LivestockScreenTest, FastInsertsBindOnlyTheVisibleViewAndNoneAfterNew)
{
    addAnimal("A1");
    struct Case {
        const char* tag;
        bool fastInserts;
        bool gridBoundAfterNew;
        bool treeBoundAfterNew;
    };
    const Case cases[] = {{"both follow without Fast Inserts", false, true, true},
                          {"none follows a new animal in Fast Inserts", true, false, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        // The setting is written before show() and before the navigators are bound.
        SavedSettings.FastInserts = c.fastInserts;
        TfrmLivestockData& form = show();
        form.pgctlNavigation()->setCurrentIndex(0);
        // With Grid View current, binding always gives the grid its source, and gives the hidden
        // pedigree tree one only when Fast Inserts is off.
        form.BindLivestockNavigators(false);
        EXPECT_TRUE(form.dxDBVRKGrid()->source());
        EXPECT_EQ(form.dxDBPedigreeTreeList()->source() != nullptr, !c.fastInserts);

        // The New button puts the animals into Insert. With Fast Inserts neither view stays bound
        // during the insert; without it both do.
        find<QAbstractButton>("sbNewLivestockRecord")->click();
        EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
        EXPECT_EQ(form.dxDBVRKGrid()->source() != nullptr, c.gridBoundAfterNew);
        EXPECT_EQ(form.dxDBPedigreeTreeList()->source() != nullptr, c.treeBoundAfterNew);

        animals().fieldByName("Tag No").setValue(QString(c.tag).left(10));
        // Saving returns the animals to Browse, and the grid is bound again in both cases.
        find<QAbstractButton>("bitbtnSaveLivestockRecord")->click();
        EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
        EXPECT_TRUE(form.dxDBVRKGrid()->source());
        FreeLivestockScreen();
    }
}

TEST_F(LivestockScreenTest, EnteringTheNavigatorPostsTheAnimalOnce)
{
    addAnimal("A1");
    TfrmLivestockData& form = show();
    animals().edit();
    animals().fieldByName("Name").setValue("Daisy");
    QEvent enter(QEvent::Enter);
    // An Enter event on the grid's viewport posts the pending edit and keeps the typed name.
    QApplication::sendEvent(form.dxDBVRKGrid()->view()->viewport(), &enter);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    EXPECT_EQ(animals().fieldByName("Name").asString(), "Daisy");

    // Moving the mouse inside does not post again (a pending edit stays pending).
    animals().edit();
    animals().fieldByName("Name").setValue("Rose");
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(5, 5), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.dxDBVRKGrid()->view()->viewport(), &move);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Edit);
    animals().cancel();
}

TEST_F(LivestockScreenTest, NavigatorTabAndHiddenColumnSurviveARestart)
{
    addAnimal("A1");
    TfrmLivestockData& first = show();
    first.pgctlNavigation()->setCurrentIndex(0);
    // Different columns are hidden in the grid and the tree, so each view's layout is checked to
    // be stored on its own. After the restart Sex is still shown in the grid.
    first.dxDBVRKGrid()->columnByField("Colour")->setVisible(false);
    first.dxDBPedigreeTreeList()->columnByField("Sex")->setVisible(false);
    restart();
    // restart() stores the navigator page, here 0 for Grid View.
    EXPECT_EQ(SavedSettings.LivestockNavigatorTabIndex, 0);

    TfrmLivestockData& second = show();
    EXPECT_EQ(second.pgctlNavigation()->currentWidget()->objectName(), "tbshtGridView");
    EXPECT_FALSE(second.dxDBVRKGrid()->columnByField("Colour")->isVisible());
    EXPECT_TRUE(second.dxDBVRKGrid()->columnByField("Sex")->isVisible());
    EXPECT_FALSE(second.dxDBPedigreeTreeList()->columnByField("Sex")->isVisible());

    // A stored page other than 0 or 1 opens on Pedigree.
    second.pgctlNavigation()->setCurrentIndex(1);
    restart();
    // Writing 7 after the restart and before show() leaves an out-of-range page in the settings,
    // and the form opens on Pedigree for it.
    SavedSettings.LivestockNavigatorTabIndex = 7;
    EXPECT_EQ(show().pgctlNavigation()->currentWidget()->objectName(), "tbshtPedigree");
}

TEST_F(LivestockScreenTest, OnlyTheFeedGridKeepsItsStoredFilter)
{
    addAnimal("A1");
    TfrmLivestockData& first = show();
    for (const char* grid : {"dxDBGridFeedRec", "dxDBGridMedRec"})
        first.detailPage(grid)->grid()->setFilter({{"Animal ID", Platform::GridFilterCondition::Op::NotNull, {}}});
    restart();
    TfrmLivestockData& second = show();
    EXPECT_TRUE(second.detailPage("dxDBGridFeedRec")->grid()->filterActive());
    EXPECT_FALSE(second.detailPage("dxDBGridMedRec")->grid()->filterActive());
}

TEST_F(LivestockScreenTest, EachPreviewCarriesItsOwnTitles)
{
    addAnimal("Red 12");
    TfrmLivestockData& form = show();
    struct Seen {
        QString link, report, print;
        bool pdf;
    };
    std::vector<Seen> seen;
    // PreviewExecute is replaced, so each preview button records what it would show. It stores the
    // printer's current link, that link's report title, the printer's title, and whether exporting
    // the link to a PDF wrote a non-empty file.
    form.PreviewExecute = [&](Platform::ComponentPrinter& printer) {
        const QString file = m_tmp.filePath(QString("preview%1.pdf").arg(seen.size()));
        Platform::GridPrintLink* link = printer.currentLink();
        seen.push_back({link->objectName(), link->reportTitle(), printer.printTitle(),
                        link->exportToPdf(file) && QFileInfo(file).size() > 0});
    };
    const char* buttons[] = {"sbPreviewADG", "sbMedRecPreviewGrid", "sbPreviewVRKGrid", "sbPreviewVRKTree",
                             "sbBreedingPreviewGrid"};
    for (const char* b : buttons)
        find<QAbstractButton>(b)->click();
    ASSERT_EQ(seen.size(), 5u);
    // Entry i matches button i because both arrays use the same order. Titles about one animal end
    // with its tag, here Red 12, after two spaces.
    const Seen expected[] = {
        {"dxcplCompareADG", "Average Daily Gain Comparison", "Average Daily Gain Comparison", true},
        {"dxcplMedRec", "Pastorin Medical Records for:  Red 12", "Pastorin Records", true},
        {"dxcplVRKGrid", "Pastorin Records: Grid View", "Pastorin Records", true},
        {"dxcplPedigreeList", "Pastorin Records: Pedigree View", "Pastorin Records", true},
        {"dxcplBreeding", "Pastorin Breeding Records for:  Red 12", "Pastorin Records", true},
    };
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(buttons[i]);
        EXPECT_EQ(seen[i].link, expected[i].link);
        EXPECT_EQ(seen[i].report, expected[i].report);
        EXPECT_EQ(seen[i].print, expected[i].print);
        EXPECT_TRUE(seen[i].pdf);
    }
}

TEST_F(LivestockScreenTest, GridButtonsAreBoundByRole)
{
    TfrmLivestockData& form = show();
    // The Feed grid's collapse button has an expand button's name; it still collapses.
    auto* bar = form.detailPage("dxDBGridFeedRec")->buttonBar();
    // Buttons are looked up by role, not by name. The Feed bar's FullCollapse role holds the
    // button named ssbFeedRecGridFullExpand.
    EXPECT_EQ(bar->button(TGridButtonBar::Role::FullCollapse)->objectName(), "ssbFeedRecGridFullExpand");
    EXPECT_EQ(bar->button(TGridButtonBar::Role::FullExpand)->objectName(), "sbFeedRecGridFullExpand");
    EXPECT_EQ(bar->button(TGridButtonBar::Role::Prior)->toolTip(), "Move to the prior feed record");
    EXPECT_EQ(find<QAbstractButton>("rxsbMedRecGotoPrev")->toolTip(), "Move to the prior medical record");
    EXPECT_EQ(find<QAbstractButton>("sbVRKGridResizeColumns")->toolTip(), "Resize the columns for best fit");
    EXPECT_EQ(TGridButtonBar::customizeBoxPosition(QRect(0, 0, 1280, 800)), QPoint(590, 300));
}

TEST_F(LivestockScreenTest, BreedingFilterFiltersTheBreedingRecords)
{
    addAnimal("Cow", {{"Sex", "F"}});
    ts::DataSet& breeding = *DM_Livestock->tblBreedingData;
    // Three breeding records are added: one AI and two Natural.
    for (const char* method : {"AI", "Natural", "Natural"}) {
        breeding.append();
        breeding.fieldByName("BreedingMethod").setValue(method);
        breeding.post();
    }
    TfrmLivestockData& form = show();
    TDetailGridPage* page = form.detailPage("dxDBGridBreeding");
    Platform::FilterDialog* dialog = page->filterDialog();
    ASSERT_TRUE(dialog);
    // The dialog's input is queued with a zero-delay timer, which runs from the event loop once
    // the filter button's click has opened the dialog. It selects BreedingMethod, types AI, emits
    // textEdited as typing would, and presses OK.
    QTimer::singleShot(0, dialog, [dialog] {
        dialog->selectField("BreedingMethod");
        dialog->valueEdit()->setText("AI");
        emit dialog->valueEdit()->textEdited("AI");
        dialog->okButton()->click();
    });
    find<QAbstractButton>("sbFilterBreeding")->click();
    // Afterwards the dialog is tied to the breeding table, and only the AI record remains in the
    // table and in the grid. The measurements table stays unfiltered, so the filter reaches only
    // its own table.
    EXPECT_EQ(dialog->dataSource()->dataSet(), &breeding);
    EXPECT_EQ(breeding.recordCount(), 1);
    EXPECT_EQ(page->grid()->model()->rowCount(), 1);
    EXPECT_EQ(DM_Livestock->tblMeasurements->isFiltered(), false);
}

TEST_F(LivestockScreenTest, EnterMovesOnExceptInMemosAndGridsAndInsertAddsAnAnimal)
{
    const QString cow = addAnimal("Cow", {{"Sex", "F"}});
    TfrmLivestockData& form = show();
    // The Vital Stats page's tag number, the date of birth after it, and its comments.
    QLineEdit* first = find<QLineEdit>("dbeTagNo");
    // The date editor may pass focus to a proxy or hold an inner line edit; whichever takes focus
    // is the expected target.
    QWidget* second = find("dbdtDateOfBirth")->focusProxy() ? find("dbdtDateOfBirth")->focusProxy()
                                                            : find("dbdtDateOfBirth")->findChild<QLineEdit*>();
    auto* memo = find<QPlainTextEdit>("dbmComments");
    // The main window is made active so setFocus takes effect and focusWidget reports it.
    QApplication::setActiveWindow(m_main.get());
    first->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), first);
    QTest::keyClick(first, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), second);

    memo->setFocus();
    // In the memo, Return inserts a newline instead of moving focus. Cancel then drops that change
    // to the animal.
    QTest::keyClick(memo, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), memo);
    EXPECT_EQ(memo->toPlainText(), "\n");
    animals().cancel();

    // Enter in an editable grid goes to the next cell.
    DM_Livestock->tblMedicalRecords->append();
    DM_Livestock->tblMedicalRecords->fieldByName("Medicine").setValue("Ivomec");
    DM_Livestock->tblMedicalRecords->post();
    form.pgctlMain()->setCurrentWidget(find("tbshtMedicalRecords"));
    QTreeView* view = form.detailPage("dxDBGridMedRec")->grid()->view();
    view->setFocus();
    view->setCurrentIndex(view->model()->index(0, 0));
    // In the editable medical grid, Return moves from column 0 to column 1 and focus stays in the
    // grid.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(view->currentIndex().column(), 1);
    EXPECT_EQ(QApplication::focusWidget(), view);

    // Insert adds an animal on Vital Stats only.
    QTest::keyClick(view, Qt::Key_Insert);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Browse);
    form.ResetPage();
    first->setFocus();
    QTest::keyClick(first, Qt::Key_Insert);
    EXPECT_EQ(animals().state(), ts::DataSet::State::Insert);
    animals().cancel();
    EXPECT_EQ(currentAnimal(), cow);
}

TEST_F(LivestockScreenTest, SplitterKeepsTheNavigatorBetweenItsLimits)
{
    TfrmLivestockData& form = show();
    // Wide enough that the pages beside a 730-pixel navigator still show their whole bars.
    m_main->resize(1600, 800);
    QApplication::processEvents();
    auto* splitter = find<QSplitter>("splctlNavigator");
    QWidget* navigator = find("pnlNavigator");
    // Giving the navigator 100 pixels clamps it to 145, and giving it 1200 clamps it to 730.
    splitter->setSizes({100, 1500});
    EXPECT_EQ(navigator->width(), 145);
    splitter->setSizes({1200, 400});
    EXPECT_EQ(navigator->width(), 730);
    (void)form;
}

// The chart keeps at least 30 pixels and at most the Rate of Gain page's height less 150,
// also after the screen is made smaller.
TEST_F(LivestockScreenTest, SplitterKeepsTheRateOfGainChartBetweenItsLimits)
{
    TfrmLivestockData& form = show();
    form.pgctlPerformance()->setCurrentWidget(find("tbshtRateOfGain"));
    auto* splitter = find<QSplitter>("spctlRateOfGain");
    QWidget* chart = find("dbcRateOfGainChart");
    QWidget* page = find("tbshtRateOfGain");
    // total is the splitter's height without the handle. Giving all of it to the first pane pushes
    // the chart down to its 30-pixel floor, and giving it all to the chart stops it at the page
    // height less 150.
    for (const QSize screen : {QSize(1280, 800), QSize(1280, 600)}) {
        m_main->resize(screen);
        QApplication::processEvents();
        // The trace prints the page height, so a failure shows which upper limit was expected for
        // that screen size.
        SCOPED_TRACE(page->height());
        const int total = splitter->height() - splitter->handleWidth();
        splitter->setSizes({total, 0});
        EXPECT_EQ(chart->height(), 30);
        splitter->setSizes({0, total});
        EXPECT_EQ(chart->height(), page->height() - 150);
    }
}
