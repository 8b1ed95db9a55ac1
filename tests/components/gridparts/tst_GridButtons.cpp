// The grid navigator and grid toolbar: the layout of their buttons, what each button
// does to the grid, enabling after rebinding, the repeat of Prior and Next, the keys,
// the hints and the exports through the file-dialog seam.

#include "tests/components/gridparts/GridPartsFixture.h"

#include "components/tvnGridNavigator.h"
#include "components/tvnGridToolbar.h"

#include "platform/core/AppFolder.h"
#include "platform/core/FileDialogs.h"
#include "platform/core/IniFile.h"
#include "platform/core/Messages.h"
#include "platform/grid/TreeList.h"

#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

using Platform::SortOrder;

namespace {

// Widths of the buttons not hidden, in index order, so the list matches the row the user sees.
std::vector<int> shownWidths(const GridButtonPanel& panel)
{
    std::vector<int> out;
    for (int i = 0; i < panel.buttonCount(); ++i)
        if (!panel.buttonAt(i)->isHidden())
            out.push_back(panel.buttonAt(i)->width());
    return out;
}

// One past the rightmost pixel of any shown button (right() is inclusive), or 0 when none is
// shown; compared with the panel width to check that the row fills it.
int rightEdge(const GridButtonPanel& panel)
{
    int edge = 0;
    for (int i = 0; i < panel.buttonCount(); ++i)
        if (!panel.buttonAt(i)->isHidden())
            edge = std::max(edge, panel.buttonAt(i)->geometry().right() + 1);
    return edge;
}

} // namespace

// Each case gives the panel width, the button count and the base width. Spare pixels are width
// minus count times base.
TEST(SpreadButtonWidths, GivesTheSparePixelsOutAlongTheRow)
{
    struct Case {
        const char* tag;
        int width;
        int count;
        int buttonWidth;
        std::vector<int> expected;
    };
    // Rules the table pins. Spare pixels of 1 to 3 over four buttons land at set positions, not
    // from the left: 103 gives extras to buttons 0, 2 and 3, and 101 to button 2 only. Each button
    // gets at most one extra pixel, so 174 over six gives 156 in all. A width under count times
    // base shrinks nothing, and zero buttons give an empty list.
    const Case cases[] = {
        {"exact fit", 100, 4, 25, {25, 25, 25, 25}},
        {"three over: the counter runs 2, 3, 0, 1, 2", 103, 4, 25, {26, 25, 26, 26}},
        {"one over", 101, 4, 25, {25, 25, 26, 25}},
        {"two over", 102, 4, 25, {25, 26, 25, 26}},
        {"the toolbar's 24 over six buttons: one each, no more", 174, 6, 25, {26, 26, 26, 26, 26, 26}},
        {"the toolbar's four buttons", 174, 4, 25, {26, 26, 26, 26}},
        {"one button", 30, 1, 30, {30}},
        {"no room to spare", 60, 3, 25, {25, 25, 25}},
        {"no buttons", 50, 0, 25, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SpreadButtonWidths(c.width, c.count, c.buttonWidth), c.expected) << c.tag;
}

class GridNavigatorTest : public HerdGrid {};

TEST_F(GridNavigatorTest, LaysItsButtonsAcrossTheWidth)
{
    QWidget form;
    // Owned by form through the parent, hence new with no delete.
    auto& nav = *new TGridNavigator(&form);
    form.show();
    // The default size is four 25-pixel buttons, 25 high.
    EXPECT_EQ(nav.size(), QSize(100, 25));
    EXPECT_EQ(shownWidths(nav), (std::vector<int>{25, 25, 25, 25}));
    // A panel no layout stretches keeps to whole buttons.
    nav.resize(101, 25);
    EXPECT_EQ(nav.size(), QSize(100, 25));
    EXPECT_EQ(shownWidths(nav), (std::vector<int>{25, 25, 25, 25}));
    nav.resize(60, 10);
    EXPECT_EQ(nav.size(), QSize(100, 25)) << "never below four 25-pixel buttons";
    // 130 over four buttons is 32 each with integer division, so the panel snaps to 128 and keeps
    // height 30; Last starts at 3 × 32 = 96.
    nav.resize(130, 30);
    EXPECT_EQ(nav.size(), QSize(128, 30));
    EXPECT_EQ(nav.ButtonWidth(), 32);
    EXPECT_EQ(nav.button(TGridNavigator::nbLast)->geometry(), QRect(96, 0, 32, 30));

    // Stretched by a layout, it shares the width it is given.
    nav.setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // With the Expanding policy the odd 103 is kept and its three spare pixels are spread as in
    // the 103 case above, while ButtonWidth still reports the 25 base.
    nav.resize(103, 25);
    EXPECT_EQ(nav.size(), QSize(103, 25));
    EXPECT_EQ(shownWidths(nav), (std::vector<int>{26, 25, 26, 26}));
    EXPECT_EQ(nav.ButtonWidth(), 25);
    EXPECT_EQ(rightEdge(nav), 103);

    // With only First and Last shown, Last moves up against First, and the two still fill the
    // stretched width.
    nav.setVisibleButtons({TGridNavigator::nbFirst, TGridNavigator::nbLast});
    EXPECT_TRUE(nav.button(TGridNavigator::nbPrior)->isHidden());
    EXPECT_TRUE(nav.button(TGridNavigator::nbNext)->isHidden());
    EXPECT_EQ(nav.button(TGridNavigator::nbLast)->x(), nav.button(TGridNavigator::nbFirst)->width());
    EXPECT_EQ(rightEdge(nav), nav.width());
    EXPECT_EQ(nav.VisibleButtons(), (TGridNavigator::TButtonSet{TGridNavigator::nbFirst, TGridNavigator::nbLast}));

    // Back to Fixed, 75 over two buttons is 37 each, so the panel becomes 74; the size hint is two
    // base buttons, 50 by 25.
    nav.setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    nav.resize(75, 25);
    EXPECT_EQ(nav.size(), QSize(74, 25)) << "two buttons of 37";
    EXPECT_EQ(nav.sizeHint(), QSize(50, 25));
}

TEST_F(GridNavigatorTest, ButtonsMoveTheGridsFocusedRow)
{
    TGridNavigator nav;
    nav.setGrid(grid.get());
    grid->setCaseInsensitive(true);
    col("Tag No")->setSortOrder(SortOrder::Ascending); // T01 (row 4) first, T10 (row 0) last
    std::vector<TGridNavigator::TNavigateBtn> before, after;
    // Both signals are recorded, to check that each fires once per click: five of each.
    QObject::connect(&nav, &TGridNavigator::beforeAction, [&](TGridNavigator::TNavigateBtn b) { before.push_back(b); });
    QObject::connect(&nav, &TGridNavigator::clicked, [&](TGridNavigator::TNavigateBtn b) { after.push_back(b); });

    struct Step {
        TGridNavigator::TNavigateBtn button;
        const char* tag;
    };
    const Step steps[] = {{TGridNavigator::nbLast, "T10"},
                          {TGridNavigator::nbFirst, "T01"},
                          {TGridNavigator::nbNext, "T02"},
                          {TGridNavigator::nbNext, "T03"},
                          {TGridNavigator::nbPrior, "T02"}};
    for (const Step& s : steps) {
        nav.button(s.button)->click();
        // The grid's current row is mapped back to the source, and source column 1 is compared
        // with the expected tag.
        EXPECT_EQ(source->value(grid->currentSourceRow(), 1).toString(), QString::fromLatin1(s.tag));
    }
    EXPECT_EQ(before.size(), std::size(steps));
    EXPECT_EQ(after.size(), std::size(steps));
}

TEST_F(GridNavigatorTest, OnClickFiresWithoutAGridButBeforeActionDoesNot)
{
    TGridNavigator nav;
    // Enabled by hand, because an unbound navigator's buttons are disabled, as the rebinding test
    // shows.
    nav.setEnabled(true);
    int before = 0, clicked = 0;
    QObject::connect(&nav, &TGridNavigator::beforeAction, [&] { ++before; });
    QObject::connect(&nav, &TGridNavigator::clicked, [&] { ++clicked; });
    // Called directly with no grid bound: clicked is still emitted, but beforeAction is not.
    nav.ButtonClick(TGridNavigator::nbNext);
    EXPECT_EQ(before, 0);
    EXPECT_EQ(clicked, 1);
}

TEST_F(GridNavigatorTest, ButtonsComeBackWhenAGridIsBoundAgain)
{
    TGridNavigator nav;
    auto allEnabled = [&](bool on) {
        for (int i = 0; i < nav.buttonCount(); ++i)
            if (nav.buttonAt(i)->isEnabled() != on)
                return false;
        return true;
    };
    EXPECT_TRUE(allEnabled(false)) << "no grid";
    nav.setGrid(grid.get());
    EXPECT_TRUE(allEnabled(true)) << "bound";
    nav.setEnabled(false);
    EXPECT_TRUE(allEnabled(false)) << "panel disabled";
    nav.setEnabled(true);
    EXPECT_TRUE(allEnabled(true)) << "panel enabled again";

    // Destroying the grid must clear the navigator's pointer and disable its buttons; the next
    // check proves the pointer is null.
    grid.reset();
    EXPECT_EQ(nav.grid(), nullptr);
    EXPECT_TRUE(allEnabled(false)) << "grid freed";
    Platform::DataGrid other;
    nav.setGrid(&other);
    EXPECT_TRUE(allEnabled(true)) << "another grid bound";
    // Unbinding with nullptr disables the buttons just as freeing the grid did.
    nav.setGrid(nullptr);
    EXPECT_TRUE(allEnabled(false)) << "unbound";
}

// Held down, Next moves one row 400 ms after the press and one more every 100 ms while
// it stays down; the click on release moves once more and ends the repeat.
TEST_F(GridNavigatorTest, PriorAndNextRepeatWhileHeld)
{
    TGridNavigator nav;
    nav.setGrid(grid.get());
    grid->gotoFirst();
    TNavButton* next = nav.button(TGridNavigator::nbNext);
    EXPECT_TRUE(next->AllowRepeat());
    EXPECT_TRUE(nav.button(TGridNavigator::nbPrior)->AllowRepeat());
    EXPECT_FALSE(nav.button(TGridNavigator::nbFirst)->AllowRepeat());
    EXPECT_FALSE(nav.button(TGridNavigator::nbLast)->AllowRepeat());

    QTest::mousePress(next, Qt::LeftButton);
    EXPECT_EQ(grid->currentSourceRow(), 0) << "the press itself moves nothing";
    ASSERT_TRUE(next->RepeatTimer()->isActive());
    EXPECT_EQ(next->RepeatTimer()->interval(), 400);
    // repeatStep is called directly instead of waiting for the timer, so the test needs no real
    // time. After this first step the interval drops from 400 to 100.
    next->repeatStep(); // 400 ms
    EXPECT_EQ(grid->currentSourceRow(), 1);
    EXPECT_EQ(next->RepeatTimer()->interval(), 100);
    next->repeatStep(); // 500 ms
    EXPECT_EQ(grid->currentSourceRow(), 2);
    QTest::mouseRelease(next, Qt::LeftButton);
    // The release lands on the button, so it counts as a click: a third move, and the timer stops.
    EXPECT_EQ(grid->currentSourceRow(), 3) << "the release is a click";
    EXPECT_FALSE(next->RepeatTimer()->isActive());

    // A quick click moves one row, pressed by mouse or by code.
    QTest::mouseClick(nav.button(TGridNavigator::nbPrior), Qt::LeftButton);
    EXPECT_EQ(grid->currentSourceRow(), 2);
    nav.button(TGridNavigator::nbPrior)->click();
    EXPECT_EQ(grid->currentSourceRow(), 1);
    EXPECT_FALSE(nav.button(TGridNavigator::nbPrior)->RepeatTimer()->isActive());

    // Dragged off the button before the release: no more moves.
    QTest::mousePress(next, Qt::LeftButton);
    // A move with the left button held, to a point outside the button. The repeat step and the
    // release there must leave the focused row at 1.
    QMouseEvent away(QEvent::MouseMove, QPointF(-20, -20), next->mapToGlobal(QPointF(-20, -20)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(next, &away);
    next->repeatStep();
    QTest::mouseRelease(next, Qt::LeftButton, {}, QPoint(-20, -20));
    EXPECT_EQ(grid->currentSourceRow(), 1);
}

TEST_F(GridNavigatorTest, ArrowKeysMoveTheFocusMarkAndSpacePresses)
{
    TGridNavigator nav;
    nav.setGrid(grid.get());
    grid->gotoFirst();
    auto key = [&](int k) {
        QKeyEvent e(QEvent::KeyPress, k, Qt::NoModifier);
        QApplication::sendEvent(&nav, &e);
    };
    // Focus starts on First, and Left there stays put.
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbFirst);
    key(Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbFirst);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbNext);
    key(Qt::Key_Space);
    EXPECT_EQ(grid->currentSourceRow(), 1);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbLast) << "right arrow on the last button changes nothing";

    // With Prior hidden and focus on Last, Left moves to Next, and a second Left skips the hidden
    // Prior to land on First.
    nav.setVisibleButtons({TGridNavigator::nbFirst, TGridNavigator::nbNext, TGridNavigator::nbLast});
    key(Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbNext);
    key(Qt::Key_Left);
    EXPECT_EQ(nav.FocusedButton(), TGridNavigator::nbFirst) << "hidden Prior is skipped";
}

TEST_F(GridNavigatorTest, UserHintsReplaceTheDefaultsLineByLine)
{
    TGridNavigator nav;
    EXPECT_EQ(nav.button(TGridNavigator::nbPrior)->toolTip(), QStringLiteral("Go to the prior record"));
    // An empty line keeps that button's default hint; only the non-empty second line replaces
    // Prior's tip.
    nav.setHints({QString(), QStringLiteral("Back one animal")});
    EXPECT_EQ(nav.button(TGridNavigator::nbFirst)->toolTip(), QStringLiteral("Go to the first record"));
    EXPECT_EQ(nav.button(TGridNavigator::nbPrior)->toolTip(), QStringLiteral("Back one animal"));
    // Setting hints equal to the defaults stores an empty list and brings back the default tips.
    nav.setHints(nav.DefaultHints());
    EXPECT_TRUE(nav.hints().isEmpty());
    EXPECT_EQ(nav.button(TGridNavigator::nbPrior)->toolTip(), QStringLiteral("Go to the prior record"));
}

// Adds a toolbar named GridToolbar1 on a form named frmViews, bound to the herd grid. It also sets
// up recorders for messages and file dialogs, plus a temporary application folder that TearDown
// clears.
class GridToolbarTest : public HerdGrid {
protected:
    void SetUp() override
    {
        HerdGrid::SetUp();
        ASSERT_TRUE(dir.isValid());
        Platform::setApplicationFolderForTesting(dir.path());
        window.setObjectName(QStringLiteral("frmViews"));
        bar = new TGridToolbar(&window);
        bar->setObjectName(QStringLiteral("GridToolbar1"));
        bar->setGrid(grid.get());
    }
    void TearDown() override { Platform::setApplicationFolderForTesting({}); }

    // Export menu actions are looked up by object name.
    QAction* item(const char* name) { return bar->exportMenu()->findChild<QAction*>(QString::fromLatin1(name)); }

    QTemporaryDir dir;
    QWidget window;
    TGridToolbar* bar = nullptr;
    Platform::MessageRecorder messages;
    Platform::FileDialogRecorder dialogs;
};

// Every slot is 25 pixels and one more of what is spare; the Export button's arrow makes
// it 15 wider than its slot.
TEST_F(GridToolbarTest, LaysOutItsButtonsInSlotsOfOneButton)
{
    window.show();
    // Five 26-pixel slots start at 0, 26, ... 130; the Export button is 26 + 15 = 41 wide, so the
    // right edge is 130 + 41 = 171, inside the bar's 174.
    EXPECT_EQ(bar->size(), QSize(174, 25));
    EXPECT_EQ(bar->ButtonWidth(), 25);
    EXPECT_EQ(shownWidths(*bar), (std::vector<int>{26, 26, 26, 26, 26, 41}));
    EXPECT_EQ(rightEdge(*bar), 171);
    // No toolbar button auto-repeats, unlike Prior and Next on the navigator.
    for (int i = 0; i < bar->buttonCount(); ++i)
        EXPECT_FALSE(bar->buttonAt(i)->isRepeating()) << i;

    bar->resize(120, 25);
    EXPECT_EQ(bar->width(), 174) << "never narrower";

    bar->setVisibleButtons({TGridToolbar::nbFullExpand, TGridToolbar::nbFullCollapse, TGridToolbar::nbCustomizeColumns,
                            TGridToolbar::nbResizeColumns});
    // Hiding two buttons leaves the width at 174; the shown four keep their 26-pixel slots.
    EXPECT_EQ(bar->width(), 174);
    EXPECT_EQ(shownWidths(*bar), (std::vector<int>{26, 26, 26, 26}));
    EXPECT_TRUE(bar->button(TGridToolbar::nbExport)->isHidden());

    // Stretched by a layout, the slots stay one button wide.
    bar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    bar->setVisibleButtons({TGridToolbar::nbFullExpand, TGridToolbar::nbExport});
    // Even 300 wide, the two shown buttons keep 26 and 41 instead of sharing the extra width.
    bar->resize(300, 25);
    EXPECT_EQ(bar->width(), 300);
    EXPECT_EQ(shownWidths(*bar), (std::vector<int>{26, 41}));
}

TEST_F(GridToolbarTest, ButtonsActOnTheGrid)
{
    // Grouped and expanded, so the first model row is a node that collapse and expand can act on.
    grid->groupBy(col("Pasture"));
    grid->expandAll();
    bar->button(TGridToolbar::nbFullCollapse)->click();
    EXPECT_EQ(grid->view()->visualRect(grid->model()->index(0, 0)).isValid(), true);
    EXPECT_FALSE(grid->view()->isExpanded(grid->model()->index(0, 0)));
    bar->button(TGridToolbar::nbFullExpand)->click();
    EXPECT_TRUE(grid->view()->isExpanded(grid->model()->index(0, 0)));

    // At 300 pixels Tag No is wider than the resize leaves it; the test only checks that the width
    // shrinks.
    col("Tag No")->setWidth(300);
    bar->button(TGridToolbar::nbResizeColumns)->click();
    EXPECT_LT(col("Tag No")->width(), 300);

    bar->button(TGridToolbar::nbCustomizeColumns)->click();
    EXPECT_TRUE(grid->isColumnChooserOpen());

    // Preview gets no grid check here; the test only requires that clicked reports it.
    std::vector<TGridToolbar::TGridToolbarBtn> clicked;
    QObject::connect(bar, &TGridToolbar::clicked, [&](TGridToolbar::TGridToolbarBtn b) { clicked.push_back(b); });
    bar->button(TGridToolbar::nbPreviewGrid)->click();
    EXPECT_EQ(clicked, (std::vector<TGridToolbar::TGridToolbarBtn>{TGridToolbar::nbPreviewGrid}));
}

TEST_F(GridToolbarTest, ExportsTheGridAndFollowsTheChosenFolder)
{
    struct Case {
        const char* item;
        const char* typed;
        const char* written;
        const char* suffix;
        const char* firstFilter;
    };
    // Each case gives the menu item, the name typed into the dialog, the file expected on disk,
    // the default suffix and the first filter. A bare name gains the suffix, while herd.txt keeps
    // its own.
    const Case cases[] = {
        {"mnuiExportToTextcsv", "herd", "herd.csv", "csv", "Text (csv) Files (*.csv)"},
        {"mnuiExportToTextTab", "herd.txt", "herd.txt", "txt", "Text (tab) Files (*.txt)"},
        {"mnuiExportToHTML", "herd", "herd.htm", "htm", "HTML Files (*.htm)"},
        {"mnuiExportToMicrosoftExcel", "herd", "herd.xlsx", "xlsx", "Excel Files (*.xlsx)"},
    };
    const QString exportFolder = dir.filePath(QStringLiteral("Export"));
    // The first dialog opens in the Export subfolder of the application folder, and each later one
    // in the folder of the previous export.
    QString expectedFolder = exportFolder;
    int n = 0;
    for (const Case& c : cases) {
        // Each export goes to a folder of its own; the next dialog opens there.
        const QString folder = dir.filePath(QStringLiteral("out%1").arg(++n));
        QDir().mkpath(folder);
        dialogs.queueAnswer(folder + u'/' + QString::fromLatin1(c.typed));
        // Cleared so that lastText reflects only this export.
        messages.clear();
        item(c.item)->trigger();
        const Platform::FileDialogRequest& r = dialogs.lastRequest();
        EXPECT_EQ(QDir(r.folder), QDir(expectedFolder)) << c.item;
        EXPECT_EQ(r.defaultSuffix, QString::fromLatin1(c.suffix)) << c.item;
        EXPECT_EQ(r.filters.value(0), QString::fromLatin1(c.firstFilter)) << c.item;
        EXPECT_EQ(r.filters.value(1), QStringLiteral("All Files (*.*)")) << c.item;
        const QString written = folder + u'/' + QString::fromLatin1(c.written);
        EXPECT_TRUE(QFile::exists(written)) << c.item;
        // The toolbar's message quotes the path and ends with a full stop.
        EXPECT_EQ(messages.lastText(),
                  QStringLiteral("Successfully saved the file: \"") + written + QStringLiteral("\"."));
        // The toolbar keeps the folder just written to, and the next case's dialog request is
        // checked against it.
        EXPECT_EQ(QDir(bar->ExportDir()), QDir(folder));
        expectedFolder = folder;
    }
    // T07 is a herd tag, so finding it shows that rows were written, not only the title line.
    QFile csv(dir.filePath(QStringLiteral("out1/herd.csv")));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    EXPECT_TRUE(csv.readAll().contains("T07"));
}

// The panels work on any grid view: bound to a tree list, the toolbar opens and closes
// its nodes and exports its rows (a tree has no totals line), and the navigator moves its
// focused node.
TEST_F(GridToolbarTest, ToolbarAndNavigatorActOnATreeListToo)
{
    Platform::TreeList tree;
    tree.setObjectName(QStringLiteral("dxDBPedigreeTreeList"));
    tree.setSource(source.get());
    // Only two columns; using Dam ID as the parent field nests animals under their dams.
    for (const char* f : {"Tag No", "Sex"})
        tree.addColumn(QString::fromLatin1(f));
    tree.setKeyFieldName(QStringLiteral("Animal ID"));
    tree.setParentFieldName(QStringLiteral("Dam ID"));
    tree.resize(400, 300);
    tree.show();
    bar->setGrid(&tree);
    auto* nav = new TGridNavigator(&window);
    nav->setGrid(&tree);
    ASSERT_TRUE(bar->button(TGridToolbar::nbFullExpand)->isEnabled());

    // The first top-level node must have children, or the expand and collapse checks would prove
    // nothing.
    const QModelIndex cow = tree.treeModel()->index(0, 0);
    ASSERT_GT(tree.treeModel()->rowCount(cow), 0);
    bar->button(TGridToolbar::nbFullExpand)->click();
    EXPECT_TRUE(tree.view()->isExpanded(cow));
    bar->button(TGridToolbar::nbFullCollapse)->click();
    EXPECT_FALSE(tree.view()->isExpanded(cow));

    nav->button(TGridNavigator::nbFirst)->click();
    const int first = tree.currentSourceRow();
    // Next must move the focused node away from the one that First selected.
    nav->button(TGridNavigator::nbNext)->click();
    EXPECT_NE(tree.currentSourceRow(), first);

    const QString file = dir.filePath(QStringLiteral("tree.csv"));
    dialogs.queueAnswer(file);
    item("mnuiExportToTextcsv")->trigger();
    EXPECT_EQ(messages.lastText(), QStringLiteral("Successfully saved the file: \"") + file + QStringLiteral("\"."));
    QFile csv(file);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = csv.readAll().split('\n');
    EXPECT_EQ(lines.size(), 1 + 8 + 1) << "the title line, every animal, the end of the last line";
}

TEST_F(GridToolbarTest, TheSavedMessageTellsWhatTheWorkbookCouldNotHold)
{
    // A comment longer than a workbook cell holds is cut: the user hears of it.
    source->setValue(0, source->fieldIndex("Tag No"), QString(40000, u'7'));
    const QString file = dir.filePath(QStringLiteral("long.xlsx"));
    dialogs.queueAnswer(file);
    item("mnuiExportToMicrosoftExcel")->trigger();
    ASSERT_TRUE(QFile::exists(file));
    // After the quoted path and two CRLF pairs comes the count of cut texts; on failure the full
    // text is printed.
    EXPECT_TRUE(
        messages.lastText().startsWith(QStringLiteral("Successfully saved the file: \"") + file
                                       + QStringLiteral("\".\r\n\r\n1 text(s) longer than a spreadsheet cell holds")))
        << messages.lastText().toStdString();
}

TEST_F(GridToolbarTest, ACancelledDialogSaysNothingAndKeepsTheFolder)
{
    // No answer is queued, which the test treats as a cancelled dialog: one request, no message,
    // and the folder is left at start.
    bar->setExportDir(dir.filePath(QStringLiteral("start")));
    item("mnuiExportToTextcsv")->trigger();
    EXPECT_EQ(dialogs.count(), 1);
    EXPECT_EQ(messages.count(), 0);
    EXPECT_EQ(bar->ExportDir(), dir.filePath(QStringLiteral("start")));
}

// The folder of the last export is kept while the toolbar lives (one run): the next run's
// toolbar opens where its form says.
TEST_F(GridToolbarTest, TheNextRunOpensInTheFormsFolderNotInTheLastExportOne)
{
    const QString folder = dir.filePath(QStringLiteral("kept"));
    QDir().mkpath(folder);
    dialogs.queueAnswer(folder + QStringLiteral("/a.csv"));
    item("mnuiExportToTextcsv")->trigger();
    ASSERT_TRUE(QFile::exists(folder + QStringLiteral("/a.csv")));

    // A second form and toolbar with the same object names play the next run. Its folder is set
    // explicitly, and the dialog must open there, not in the kept folder.
    QWidget again;
    again.setObjectName(QStringLiteral("frmViews"));
    auto* second = new TGridToolbar(&again);
    second->setObjectName(QStringLiteral("GridToolbar1"));
    second->setGrid(grid.get());
    const QString start = dir.filePath(QStringLiteral("Export"));
    second->setExportDir(start);
    second->exportMenu()->findChild<QAction*>(QStringLiteral("mnuiExportToHTML"))->trigger();
    EXPECT_EQ(QDir(dialogs.lastRequest().folder), QDir(start));
}
