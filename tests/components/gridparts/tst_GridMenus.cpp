// The header and footer menus: each item changes the grid as its caption says, the
// footer kinds offered by field kind, the one manager, and a footer menu that outlives
// its grouping or its grid.

#include "tests/components/gridparts/GridPartsFixture.h"

#include "components/dxGridMenus.h"

#include "platform/core/Exception.h"

#include <QAction>
#include <QCursor>
#include <QMenu>
#include <QMouseEvent>

using Platform::GridColumn;
using Platform::GridModel;
using Platform::SortOrder;
using Platform::SummaryType;

namespace {

// Each test opens the header or footer menu of the shared popup menu manager at a point on a
// HerdGrid, triggers items looked up by object name, and checks the column, grid or summary state
// that results. Before each show, the fixture hides both menus, so whichever menu is visible
// afterwards shows what the clicked spot chose. The fixture releases the manager after every test.
// The cases cover captions with their checked and enabled states, the footer kinds enabled per
// field, group footers whose grouping changes while the menu is open, and a grid destroyed before
// an item fires. Last comes the manager's own instance requests 0 to 3.
QAction* find(QMenu* menu, const char* name)
{
    // findChild searches recursively by default, so items that sit under a submenu, such as the
    // alignment items below "&Alignment", are found as well.
    QAction* a = menu->findChild<QAction*>(QString::fromLatin1(name));
    // Throwing instead of returning nullptr turns a missing item into a test failure rather than a
    // crash on the following trigger() or isChecked().
    if (!a)
        throw std::runtime_error(std::string("no menu item ") + name);
    return a;
}

} // namespace

// Uses the base fixture's grid, source, col(), headerPoint(), footerPoint() and rowPoint().
class GridMenusTest : public HerdGrid {
protected:
    void TearDown() override
    {
        // The manager is released before the base teardown runs, while the grid it last served
        // still exists.
        ReleaseGridPopupMenuManager();
        HerdGrid::TearDown();
    }

    // Right-click at the point; the menu shown (nullptr when none).
    QMenu* rightClick(const QPoint& pos)
    {
        // Both menus are hidden first, so a menu left open by an earlier click cannot be taken for
        // the one this click shows.
        TdxDBGridPopupMenuManager* m = GetGridPopupMenuManager();
        m->headerMenu().menu()->hide();
        m->footerMenu().menu()->hide();
        // A false return means the spot has no menu, and the caller gets nullptr.
        if (!ShowGridPopupMenuAt(m, grid.get(), pos))
            return nullptr;
        // At most one menu is expected to be visible. The header menu is checked first.
        for (QMenu* menu : {m->headerMenu().menu(), m->footerMenu().menu()})
            if (menu->isVisible())
                return menu;
        return nullptr;
    }
    QMenu* header(const char* field) { return rightClick(headerPoint(field)); }
    QMenu* footer(const char* field) { return rightClick(footerPoint(field)); }
};

TEST_F(GridMenusTest, EachHeaderItemDoesWhatItSays)
{
    // Set before the sort checks below, which read the first shown row after sorting.
    grid->setCaseInsensitive(true);
    QMenu* menu = header("Tag No");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu, GetGridPopupMenuManager()->headerMenu().menu());
    QStringList captions;
    // Separators are recorded as "-", so the expected list also pins where the groups of items
    // break.
    for (QAction* a : menu->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Sort &Ascending", "Sort &Descending", "-", "&Group By This Column",
                                     "&Remove This Column", "Column &Selector...", "-", "&Alignment", "Best &Fit", "-",
                                     "Best Fit (All Columns)", "-", "Filter &Row", "&Clear Filter Row"}));

    // Sorting one column of an ungrouped grid removes every other column's sort.
    col("Sex")->setSortOrder(SortOrder::Ascending);
    // Each find(header(...)) reopens the menu, so checked and enabled states are read as they are
    // refreshed for the grid's current state.
    find(header("Tag No"), "pmnuiSortDescending")->trigger();
    EXPECT_EQ(col("Tag No")->sortOrder(), SortOrder::Descending);
    EXPECT_EQ(col("Sex")->sortOrder(), SortOrder::None);
    EXPECT_TRUE(find(header("Tag No"), "pmnuiSortDescending")->isChecked());
    find(header("Tag No"), "pmnuiSortAscending")->trigger();
    EXPECT_EQ(col("Tag No")->sortOrder(), SortOrder::Ascending);
    // The first shown row is mapped back to its source row. Column 1 there must hold T01 once Tag
    // No sorts ascending.
    EXPECT_EQ(source->value(grid->model()->sourceRowAt(0), 1).toString(), QStringLiteral("T01"));

    find(header("Sex"), "pmnuiGroupByThisColumn")->trigger();
    find(header("Pasture"), "pmnuiGroupByThisColumn")->trigger();
    EXPECT_EQ(col("Sex")->groupIndex(), 0);
    EXPECT_EQ(col("Pasture")->groupIndex(), 1);
    // A third Group By appends at the next level instead of replacing the earlier two.
    find(header("Date of Birth"), "pmnuiGroupByThisColumn")->trigger();
    EXPECT_EQ(col("Date of Birth")->groupIndex(), 2) << "the third grouping level";
    EXPECT_EQ(grid->groupCount(), 3);

    find(header("Birth Weight"), "pmnuiAlignRight")->trigger();
    // The mask drops the vertical bits, so only the horizontal alignment is compared.
    EXPECT_EQ(col("Birth Weight")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignRight);
    EXPECT_TRUE(find(header("Birth Weight"), "pmnuiAlignRight")->isChecked());
    find(header("Birth Weight"), "pmnuiAlignCenter")->trigger();
    EXPECT_EQ(col("Birth Weight")->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);

    // The column is widened first so that Best Fit has room to shrink it. A width below 400 is the
    // only proof that it ran.
    col("Weaning Weight")->setWidth(400);
    find(header("Weaning Weight"), "pmnuiBestFit")->trigger();
    EXPECT_LT(col("Weaning Weight")->width(), 400);
    col("Weaning Weight")->setWidth(400);
    col("Comments")->setWidth(400);
    // Triggered from the Tag No header, yet it must refit other columns too.
    find(header("Tag No"), "pmnuiBestFitAllColumns")->trigger();
    EXPECT_LT(col("Weaning Weight")->width(), 400);
    EXPECT_LT(col("Comments")->width(), 400);

    // Column Selector acts as a toggle. Its check mark follows whether the chooser is open, and a
    // second trigger closes it.
    find(header("Tag No"), "pmnuiColumnSelector")->trigger();
    EXPECT_TRUE(grid->isColumnChooserOpen());
    EXPECT_TRUE(find(header("Tag No"), "pmnuiColumnSelector")->isChecked());
    find(header("Tag No"), "pmnuiColumnSelector")->trigger();
    EXPECT_FALSE(grid->isColumnChooserOpen());

    // The filter row comes and goes; Clear empties it and is offered only while it filters.
    EXPECT_FALSE(find(header("Tag No"), "pmnuiFilterRow")->isChecked());
    find(header("Tag No"), "pmnuiFilterRow")->trigger();
    EXPECT_TRUE(grid->showFilterRow());
    EXPECT_TRUE(find(header("Tag No"), "pmnuiFilterRow")->isChecked());
    // Clear stays disabled while the filter row is shown but holds no text. Setting "T0" below
    // enables it.
    EXPECT_FALSE(find(header("Tag No"), "pmnuiClearFilterRow")->isEnabled());
    grid->setFilterRowText(col("Tag No"), QStringLiteral("T0"));
    ASSERT_TRUE(find(header("Tag No"), "pmnuiClearFilterRow")->isEnabled());
    find(header("Tag No"), "pmnuiClearFilterRow")->trigger();
    EXPECT_FALSE(grid->filterRowActive());
    find(header("Tag No"), "pmnuiFilterRow")->trigger();
    EXPECT_FALSE(grid->showFilterRow());

    // Removing a column only hides it. col() still finds it afterwards.
    find(header("Comments"), "pmnuiRemoveThisColumn")->trigger();
    EXPECT_FALSE(col("Comments")->isVisible());
}

TEST_F(GridMenusTest, GroupByIsOfferedOnlyWhereTheGridAllowsIt)
{
    EXPECT_TRUE(find(header("Sex"), "pmnuiGroupByThisColumn")->isEnabled());
    // The menu still opens for a column that forbids grouping; only the item is disabled.
    col("Tag No")->setAllowGrouping(false);
    EXPECT_FALSE(find(header("Tag No"), "pmnuiGroupByThisColumn")->isEnabled());
}

TEST_F(GridMenusTest, FooterKindsFollowTheFieldKind)
{
    // Each case lists which of the four value kinds are enabled for the field. Count and None are
    // expected to be enabled for all four fields.
    struct Case {
        const char* field;
        bool sum, min, max, average;
    };
    // A text field, a date field, a weight and a comment field: the date allows only Minimum and
    // Maximum, and the weight allows all four.
    const Case cases[] = {
        {"Tag No", false, false, false, false},
        {"Date of Birth", false, true, true, false},
        {"Birth Weight", true, true, true, true},
        {"Comments", false, false, false, false},
    };
    for (const Case& c : cases) {
        QMenu* menu = footer(c.field);
        ASSERT_NE(menu, nullptr) << c.field;
        EXPECT_EQ(find(menu, "pmnuiSummary")->isEnabled(), c.sum) << c.field;
        EXPECT_EQ(find(menu, "pmnuiMinimum")->isEnabled(), c.min) << c.field;
        EXPECT_EQ(find(menu, "pmnuiMaximum")->isEnabled(), c.max) << c.field;
        EXPECT_EQ(find(menu, "pmnuiAverage")->isEnabled(), c.average) << c.field;
        EXPECT_TRUE(find(menu, "pmnuiCount")->isEnabled()) << c.field;
        EXPECT_TRUE(find(menu, "pmnuiNone")->isEnabled()) << c.field;
    }
    QStringList captions;
    for (QAction* a : footer("Birth Weight")->actions())
        captions << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(captions, (QStringList{"Summary", "Minimum", "Maximum", "Count", "Average", "-", "None"}));
}

TEST_F(GridMenusTest, EachFooterItemSetsTheColumnsTotal)
{
    struct Case {
        const char* item;
        SummaryType type;
        // Worked from these weights: the sum of the seven values is 581.75. Count gives 8, so the
        // null row is counted. Average gives 581.75 / 7 = 83.107…, so the null is left out of the
        // divisor.
        const char* shown; // birth weights 80.5 92 71.25 88 76 (null) 79 95
    };
    const Case cases[] = {
        {"pmnuiSummary", SummaryType::Sum, "581.75"},     {"pmnuiMinimum", SummaryType::Min, "71.25"},
        {"pmnuiMaximum", SummaryType::Max, "95"},         {"pmnuiCount", SummaryType::Count, "8"},
        {"pmnuiAverage", SummaryType::Average, "83.107"}, {"pmnuiNone", SummaryType::None, ""},
    };
    for (const Case& c : cases) {
        find(footer("Birth Weight"), c.item)->trigger();
        EXPECT_EQ(col("Birth Weight")->footerSummaryType(), c.type) << c.item;
        const QString shown = grid->footerText(col("Birth Weight"));
        // startsWith tolerates further digits or formatting after the expected prefix. An empty
        // expectation, used for None, requires empty footer text.
        EXPECT_TRUE(*c.shown ? shown.startsWith(QString::fromLatin1(c.shown)) : shown.isEmpty())
            << c.item << " " << shown.toStdString();
        // After reopening, the item just chosen must carry the check mark.
        EXPECT_TRUE(find(footer("Birth Weight"), c.item)->isChecked()) << c.item;
    }
}

TEST_F(GridMenusTest, AFooterKindKeepsTheColumnsOwnSummaryField)
{
    // Tag No is given a summary field other than itself before any kind is chosen.
    col("Tag No")->setFooterSummaryField(QStringLiteral("Weaning Weight"));
    find(footer("Birth Weight"), "pmnuiSummary")->trigger();
    // Birth Weight, having no field of its own set, ends up summarising its own field.
    EXPECT_EQ(col("Birth Weight")->footerSummaryField(), QStringLiteral("Birth Weight"));
    find(footer("Tag No"), "pmnuiCount")->trigger();
    // Choosing Count on Tag No keeps the field set above instead of resetting it to the column's
    // own field.
    EXPECT_EQ(col("Tag No")->footerSummaryField(), QStringLiteral("Weaning Weight"));
    EXPECT_EQ(col("Tag No")->footerSummaryType(), SummaryType::Count);
}

TEST_F(GridMenusTest, GroupFooterMenuChangesTheGroupTotalAndSurvivesARegroup)
{
    // One summary group named Default, with one item that sums Birth Weight and is tied to that
    // column by name.
    grid->setSummaryGroups(
        {{QStringLiteral("Default"),
          true,
          {{QStringLiteral("Birth Weight"), SummaryType::Sum, QString(), col("Birth Weight")->name()}}}});
    grid->setShowRowFooter(true);
    grid->groupBy(col("Pasture"));
    grid->expandAll();
    // Events are processed after grouping and expanding so that rowPoint can find a group footer
    // row on screen.
    QApplication::processEvents();
    const QPoint spot = rowPoint(GridModel::RowKind::GroupFooter, "Birth Weight");
    // The test stops unless the spot has a non-negative y, before clicking there.
    ASSERT_GE(spot.y(), 0);
    QMenu* menu = rightClick(spot);
    ASSERT_EQ(menu, GetGridPopupMenuManager()->footerMenu().menu());
    EXPECT_TRUE(GetGridPopupMenuManager()->footerMenu().isGroupFooter());
    EXPECT_TRUE(find(menu, "pmnuiSummary")->isChecked());
    find(menu, "pmnuiMaximum")->trigger();
    // The choice goes to the group's item. The column's own footer kind stays None.
    EXPECT_EQ(grid->summaryGroups().front().items.front().type, SummaryType::Max);
    EXPECT_EQ(col("Birth Weight")->footerSummaryType(), SummaryType::None) << "the grid footer is left alone";

    // The grouping changes while the menu is open: the choice then changes nothing.
    menu = rightClick(rowPoint(GridModel::RowKind::GroupFooter, "Birth Weight"));
    grid->setSummaryGroups({});
    grid->clearGrouping();
    // The menu still refers to a group item removed just above. Triggering it must not bring a
    // summary group back.
    find(menu, "pmnuiCount")->trigger();
    EXPECT_TRUE(grid->summaryGroups().empty());
}

TEST_F(GridMenusTest, AMenuOutlivesItsGrid)
{
    QMenu* menu = footer("Birth Weight");
    ASSERT_NE(menu, nullptr);
    // The grid is destroyed while its footer menu was the last one shown.
    grid.reset();
    find(menu, "pmnuiSummary")->trigger(); // nothing to change, nothing touched
    // The footer menu no longer holds the destroyed grid.
    EXPECT_EQ(GetGridPopupMenuManager()->footerMenu().grid(), nullptr);
}

TEST_F(GridMenusTest, OnlyHeadersAndFootersHaveMenus)
{
    grid->groupBy(col("Pasture"));
    grid->expandAll();
    QApplication::processEvents();
    // With a grouping in place, a data row, a group row and a point two pixels in from the right
    // edge, halfway down, give no menu.
    EXPECT_EQ(rightClick(rowPoint(GridModel::RowKind::Data, "Tag No")), nullptr);
    EXPECT_EQ(rightClick(rowPoint(GridModel::RowKind::Group, "Tag No")), nullptr);
    EXPECT_EQ(rightClick(QPoint(grid->width() - 2, grid->height() / 2)), nullptr);
}

TEST_F(GridMenusTest, RightButtonReleaseShowsTheMenu)
{
    // Hooks the menus onto the grid's mouse handling, so a real right-button press and release
    // reach the manager.
    AttachGridPopupMenus(grid.get());
    QHeaderView* h = grid->view()->header();
    // Events go to the header's viewport, so the grid point is converted into viewport
    // coordinates.
    const QPoint inHeader = h->viewport()->mapFrom(grid.get(), headerPoint("Sex"));
    QMouseEvent press(QEvent::MouseButtonPress, inHeader, h->viewport()->mapToGlobal(inHeader), Qt::RightButton,
                      Qt::RightButton, Qt::NoModifier);
    // The release carries NoButton as the held buttons, because the right button is no longer down
    // after it.
    QMouseEvent release(QEvent::MouseButtonRelease, inHeader, h->viewport()->mapToGlobal(inHeader), Qt::RightButton,
                        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(h->viewport(), &press);
    // The menu must be visible after the release alone, with no explicit show call, and bound to
    // the Sex column.
    QApplication::sendEvent(h->viewport(), &release);
    TdxDBGridPopupMenuManager* m = GetGridPopupMenuManager();
    EXPECT_TRUE(m->headerMenu().menu()->isVisible());
    EXPECT_EQ(m->headerMenu().column(), col("Sex"));
}

// Without a point given, the spot under the mouse cursor decides and the menu opens there.
TEST_F(GridMenusTest, AtTheMouseCursorTheMenuOfTheSpotUnderIt)
{
    TdxDBGridPopupMenuManager* m = GetGridPopupMenuManager();
    // Each case gives a point in the grid, the menu expected there and the column it must be bound
    // to.
    const struct {
        const char* tag;
        QPoint inGrid;
        TdxCustomDBGridPopupMenu* menu;
        const char* column;
    } cases[] = {
        {"a header", headerPoint("Sex"), &m->headerMenu(), "Sex"},
        {"a footer", footerPoint("Birth Weight"), &m->footerMenu(), "Birth Weight"},
    };
    for (const auto& c : cases) {
        m->headerMenu().menu()->hide();
        m->footerMenu().menu()->hide();
        const QPoint cursor = grid->mapToGlobal(c.inGrid);
        QCursor::setPos(cursor);
        // Stops the case where the cursor could not be moved, since the rest would test the wrong
        // spot.
        ASSERT_EQ(QCursor::pos(), cursor) << c.tag;
        EXPECT_TRUE(ShowGridPopupMenu(m, grid.get())) << c.tag;
        EXPECT_TRUE(c.menu->menu()->isVisible()) << c.tag;
        EXPECT_EQ(c.menu->column(), col(c.column)) << c.tag;
        // The menu opens at the cursor's global position itself.
        EXPECT_EQ(c.menu->menu()->pos(), cursor) << c.tag;
    }
    // Off the headers and footers: none.
    m->headerMenu().menu()->hide();
    m->footerMenu().menu()->hide();
    // The cursor is moved onto a data row: the call returns false, and no menu is shown.
    QCursor::setPos(grid->mapToGlobal(rowPoint(GridModel::RowKind::Data, "Tag No")));
    EXPECT_FALSE(ShowGridPopupMenu(m, grid.get()));
    EXPECT_FALSE(m->headerMenu().menu()->isVisible());
}

TEST(GridPopupMenuManager, OneInstanceAndNoneLost)
{
    gridPartsApplication();
    TdxDBGridPopupMenuManager* first = TdxDBGridPopupMenuManager::AccessInstance(1);
    // Repeated request 1 returns the same manager, and GetGridPopupMenuManager() hands out that
    // one too.
    EXPECT_EQ(TdxDBGridPopupMenuManager::AccessInstance(1), first);
    EXPECT_EQ(GetGridPopupMenuManager(), first);
    // Request 2 yields nullptr, and request 0 then yields nullptr too, so the following request 1
    // builds a second manager distinct from the first.
    EXPECT_EQ(TdxDBGridPopupMenuManager::AccessInstance(2), nullptr);
    EXPECT_EQ(TdxDBGridPopupMenuManager::AccessInstance(0), nullptr);
    TdxDBGridPopupMenuManager* second = TdxDBGridPopupMenuManager::AccessInstance(1);
    EXPECT_NE(second, nullptr);
    EXPECT_NE(second, first);
    try {
        // Any other request number throws a Platform::Error naming the request.
        TdxDBGridPopupMenuManager::AccessInstance(3);
        ADD_FAILURE() << "no exception";
    } catch (const Platform::Error& e) {
        EXPECT_EQ(e.message(), QStringLiteral("Illegal request 3 in AccessInstance"));
    }
    ReleaseGridPopupMenuManager(); // frees the forgotten one too (the leak checker would say)
    // After the release, request 0 finds no manager.
    EXPECT_EQ(TdxDBGridPopupMenuManager::AccessInstance(0), nullptr);
}
