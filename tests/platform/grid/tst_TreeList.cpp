#include "tests/platform/grid/GridHerdFixture.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/TreeList.h"

#include <QHeaderView>
#include <QListWidget>
#include <QPointer>
#include <QProxyStyle>
#include <QSignalSpy>
#include <QStyleOptionHeader>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeView>

#include <functional>

using namespace Platform;

namespace {

struct HerdTree {
    std::unique_ptr<MemoryRowSource> source = GridTest::makeHerd();
    TreeList tree;
    HerdTree()
    {
        tree.setObjectName("dxDBPedigreeTreeList");
        tree.setSource(source.get());
        for (const char* f : {"Tag No", "Sex", "Date of Birth", "Pasture"})
            tree.addColumn(f);
        tree.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
        tree.setKeyFieldName("Animal ID");
        tree.setParentFieldName("Dam ID");
    }
    QString tagOf(const QModelIndex& idx) const
    {
        return source->value(tree.treeModel()->sourceRow(idx), 1).toString();
    }
    QStringList childrenOf(const QModelIndex& parent) const
    {
        QStringList tags;
        for (int r = 0; r < tree.treeModel()->rowCount(parent); ++r)
            tags << tagOf(tree.treeModel()->index(r, 0, parent));
        return tags;
    }
};

// Keeps the sort arrow each header section was drawn with.
class HeaderArrowStyle : public QProxyStyle {
public:
    mutable QMap<int, QStyleOptionHeader::SortIndicator> arrows;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget) const override
    {
        if (element == CE_Header)
            if (const auto* header = qstyleoption_cast<const QStyleOptionHeader*>(option))
                arrows[header->section] = header->sortIndicator;
        QProxyStyle::drawControl(element, option, painter, widget);
    }
};

// The arrow the header of a view shows on the "Tag No" section (column 0).
QStyleOptionHeader::SortIndicator tagNoArrow(QTreeView* view)
{
    auto* style = new HeaderArrowStyle;
    QHeaderView* header = view->header();
    header->setStyle(style);
    header->resize(400, 30);
    header->grab();
    const QStyleOptionHeader::SortIndicator arrow = style->arrows.value(0, QStyleOptionHeader::None);
    header->setStyle(nullptr);
    delete style;
    return arrow;
}

} // namespace

class TreeListTest : public QObject {
    Q_OBJECT
private slots:
    void buildsTheTreeUnderTheParentField();
    void cutsLoopsOfParents();
    void followsTheCurrentRowAndRevealsParents();
    void collapseAllClosesEveryOpenNode();
    void layoutRoundTripAndPrint();
    void sortArrowPointsAsTheGridsDoes();
    void oneColumnChooserForGridAndTree();
    void headerAndColumnsFollowEachOther();
    void heldChangesEndInOneRebuildOnTheCurrentRow();
    void aHiddenTreeIsBuiltWhenFirstShownOrAskedFor();
    void eachRowHangsUnderTheFirstHolderOfItsParentKey();
    void keyLookUpsFollowEditedKeys();
};

void TreeListTest::buildsTheTreeUnderTheParentField()
{
    HerdTree h;
    TreeListModel* m = h.tree.treeModel();
    QCOMPARE(h.childrenOf({}), QStringList({"T01", "T06", "T10"})); // dams "-1": roots, sorted
    const QModelIndex t10 = m->index(2, 0);
    QCOMPARE(h.childrenOf(t10), QStringList({"T02", "t05"}));
    QCOMPARE(h.childrenOf(m->index(1, 0, t10)), QStringList({"T07"})); // grand-daughter
    // Sorting re-orders siblings.
    h.tree.sortBy(h.tree.columnByField("Tag No"), SortOrder::Descending);
    QCOMPARE(h.childrenOf({}), QStringList({"T10", "T06", "T01"}));
    // Regrouping under another parent field rebuilds at once.
    h.tree.setParentFieldName("Pasture");
    QCOMPARE(m->rowCount(), 8);
}

void TreeListTest::cutsLoopsOfParents()
{
    HerdTree h;
    h.source->setValue(0, 7, "000100000000003"); // T10's dam is her own daughter t05
    h.tree.treeModel()->rebuild();
    TreeListModel* m = h.tree.treeModel();
    QCOMPARE(m->nodeCount(), 8);
    int reachable = 0;
    for (const auto& p : m->depthFirst())
        reachable += p.first >= 0;
    QCOMPARE(reachable, 8); // every animal still shows once
}

void TreeListTest::followsTheCurrentRowAndRevealsParents()
{
    HerdTree h;
    h.tree.show();
    h.tree.collapseAll();
    h.source->setCurrentRow(3); // T07 under t05 under T10
    QCOMPARE(h.tree.currentSourceRow(), 3);
    QCOMPARE(h.source->value(h.tree.currentParentRow(), 1).toString(), QString("t05"));
    QCOMPARE(h.tree.currentParentChildCount(), 1);
    QVERIFY(h.tree.revealParentOfCurrent(15));
    QVERIFY(!h.tree.revealParentOfCurrent(0));
    h.tree.gotoFirst();
    QCOMPARE(h.source->currentRow(), 4); // T01
    QTest::keyClicks(h.tree.view(), "t1");
    QCOMPARE(h.source->currentRow(), 0);
}

void TreeListTest::collapseAllClosesEveryOpenNode()
{
    // However the nodes were opened, none stays open (the few opened one by one are closed
    // one by one, the rest at once).
    struct Case {
        const char* tag;
        std::function<void(HerdTree&)> open;
    };
    const Case cases[] = {
        {"shown as the current row", [](HerdTree& h) { h.source->setCurrentRow(3); }},
        {"opened by the user", [](HerdTree& h) { h.tree.view()->expand(h.tree.treeModel()->index(2, 0)); }},
        {"all opened", [](HerdTree& h) { h.tree.expandAll(); }},
        {"all opened, one closed by the user",
         [](HerdTree& h) {
             h.tree.expandAll();
             h.tree.view()->collapse(h.tree.treeModel()->index(2, 0));
         }},
        {"opened, rebuilt, then shown",
         [](HerdTree& h) {
             h.tree.expandAll();
             h.tree.treeModel()->rebuild();
             h.source->setCurrentRow(3);
         }},
    };
    for (const Case& c : cases) {
        HerdTree h;
        h.tree.show();
        c.open(h);
        std::function<int(const QModelIndex&)> openBelow = [&](const QModelIndex& parent) {
            int open = 0;
            for (int r = 0; r < h.tree.treeModel()->rowCount(parent); ++r) {
                const QModelIndex node = h.tree.treeModel()->index(r, 0, parent);
                open += (h.tree.view()->isExpanded(node) ? 1 : 0) + openBelow(node);
            }
            return open;
        };
        QVERIFY2(openBelow({}) > 0, c.tag);
        h.tree.collapseAll();
        QVERIFY2(openBelow({}) == 0, c.tag);
    }
}

void TreeListTest::layoutRoundTripAndPrint()
{
    QTemporaryDir dir;
    const QString file = dir.filePath("VRKLivestockTree.ini");
    {
        HerdTree h;
        h.tree.setLayoutSection("VRKLivestockTree");
        h.tree.columnByField("Sex")->setWidth(33);
        h.tree.columnByField("Pasture")->setVisible(false);
        h.tree.sortBy(h.tree.columnByField("Date of Birth"), SortOrder::Descending);
        QVERIFY(h.tree.saveLayout(file));
    }
    HerdTree other;
    other.tree.setLayoutSection("VRKLivestockTree");
    QVERIFY(other.tree.loadLayout(file));
    QCOMPARE(other.tree.columnByField("Sex")->width(), 33);
    QVERIFY(!other.tree.columnByField("Pasture")->isVisible());
    QCOMPARE(other.tree.columnByField("Date of Birth")->sortOrder(), SortOrder::Descending);
    QCOMPARE(other.tree.columnByField("Tag No")->sortOrder(), SortOrder::None);
    other.tree.restoreDefaults();
    QCOMPARE(other.tree.columnByField("Tag No")->sortOrder(), SortOrder::Ascending);
    QVERIFY(other.tree.columnByField("Pasture")->isVisible());

    const PrintTable table = printTableOf(other.tree);
    QCOMPARE(int(table.lines.size()), 8);
    QCOMPARE(table.lines[1].level, 1);
    GridPrintLink link;
    link.setView(&other.tree);
    link.setReportTitle("Pastorin Records: Pedigree View");
    QVERIFY(link.exportToPdf(dir.filePath("tree.pdf")));
}

// The tree and the flat grid show the same order with the same arrow.
void TreeListTest::sortArrowPointsAsTheGridsDoes()
{
    for (SortOrder order : {SortOrder::Ascending, SortOrder::Descending}) {
        HerdTree h;
        h.tree.sortBy(h.tree.columnByField("Tag No"), order);
        DataGrid grid;
        grid.setSource(h.source.get());
        grid.addColumn("Tag No");
        grid.sortBy(grid.columnByField("Tag No"), order);
        const auto gridArrow = tagNoArrow(grid.view());
        QCOMPARE(gridArrow, order == SortOrder::Ascending ? QStyleOptionHeader::SortUp : QStyleOptionHeader::SortDown);
        QCOMPARE(tagNoArrow(h.tree.view()), gridArrow);
    }
}

// The grid and the tree offer their hidden columns in the same chooser, through what both
// are to a screen: a column shown from it comes back on screen and leaves the list.
void TreeListTest::oneColumnChooserForGridAndTree()
{
    HerdTree h;
    DataGrid grid;
    grid.setObjectName("dxDBVRKGrid");
    grid.setSource(h.source.get());
    for (const char* f : {"Tag No", "Sex", "Date of Birth", "Pasture"})
        grid.addColumn(f);
    for (GridView* view : std::initializer_list<GridView*>{&grid, &h.tree}) {
        const QByteArray which = view->objectName().toLatin1();
        view->resize(500, 300);
        view->columnByField("Pasture")->setVisible(false);
        view->columnByField("Sex")->setVisible(false);
        view->columnByField("Sex")->setDisableCustomizing(true); // never offered
        QVERIFY2(!view->isColumnChooserOpen(), which);
        view->showColumnChooser(QPoint(100, 100));
        QVERIFY2(view->isColumnChooserOpen(), which);
        auto* list = view->findChild<QWidget*>("ColumnChooser")->findChild<QListWidget*>();
        QVERIFY2(list, which);
        QCOMPARE(list->count(), 1);
        QCOMPARE(list->item(0)->text(), QStringLiteral("Pasture"));
        emit list->itemDoubleClicked(list->item(0));
        GridColumn* pasture = view->columnByField("Pasture");
        QVERIFY2(pasture->isVisible(), which);
        QVERIFY2(!view->view()->header()->isSectionHidden(pasture->index()), which);
        QCOMPARE(list->count(), 0);
        view->closeColumnChooser();
        QVERIFY2(!view->isColumnChooserOpen(), which);
    }
}

// On the grid and the tree alike, a section the user resizes or drags sets its column's width
// or the columns' order, and a column's width, order or visibility set in code shows in the header.
void TreeListTest::headerAndColumnsFollowEachOther()
{
    HerdTree h;
    DataGrid grid;
    grid.setObjectName("dxDBVRKGrid");
    grid.setSource(h.source.get());
    for (const char* f : {"Tag No", "Sex", "Date of Birth", "Pasture"})
        grid.addColumn(f);
    for (GridView* view : std::initializer_list<GridView*>{&grid, &h.tree}) {
        const QByteArray which = view->objectName().toLatin1();
        view->resize(600, 300);
        QHeaderView* header = view->view()->header();
        GridColumn* sex = view->columnByField("Sex");
        GridColumn* pasture = view->columnByField("Pasture");

        header->resizeSection(sex->index(), 77);
        QCOMPARE(sex->width(), 77);
        header->moveSection(header->visualIndex(pasture->index()), 0);
        QCOMPARE(view->model()->visualOrder().front(), pasture->index());

        sex->setWidth(91);
        QCOMPARE(header->sectionSize(sex->index()), 91);
        view->model()->setVisualOrder({0, 1, 2, 3});
        QVERIFY2(header->visualIndex(pasture->index()) == 3, which);
        pasture->setVisible(false);
        QVERIFY2(header->isSectionHidden(pasture->index()), which);
        QCOMPARE(pasture->isVisible(), false);
    }
}

// A screen binding its views, loading their layouts and fonts while their rows are held
// sorts and builds the rows once, at the end, and the views then stand on the current row.
void TreeListTest::heldChangesEndInOneRebuildOnTheCurrentRow()
{
    std::unique_ptr<MemoryRowSource> source = GridTest::makeHerd();
    source->setCurrentRow(3); // T07 under t05 under T10
    TreeList tree;
    DataGrid grid;
    tree.show(); // a hidden tree waits for its showing (below)
    for (GridView* v : std::initializer_list<GridView*>{&tree, &grid})
        for (const char* f : {"Tag No", "Sex", "Pasture"})
            v->addColumn(f);
    tree.setKeyFieldName("Animal ID");
    QSignalSpy treeBuilds(tree.treeModel(), &QAbstractItemModel::modelReset);
    QSignalSpy gridBuilds(grid.model(), &GridModel::rowsRebuilt);
    for (GridView* v : std::initializer_list<GridView*>{&tree, &grid})
        v->model()->beginUpdate();
    tree.setSource(source.get());
    grid.setSource(source.get());
    tree.setParentFieldName("Dam ID");
    for (GridView* v : std::initializer_list<GridView*>{&tree, &grid}) {
        v->columnByField("Tag No")->setSortOrder(SortOrder::Descending);
        v->columnByField("Sex")->setSortOrder(SortOrder::Ascending);
    }
    QCOMPARE(grid.model()->rowCount(), 0); // nothing laid out while held
    for (GridView* v : std::initializer_list<GridView*>{&tree, &grid})
        v->model()->endUpdate();
    QCOMPARE(gridBuilds.count(), 1);
    QCOMPARE(treeBuilds.count(), 1);
    QStringList tags;
    for (int r : grid.model()->viewOrder())
        tags << source->value(r, 1).toString();
    QCOMPARE(tags, QStringList({"T10", "T07", "T06", "t05", "T04", "T03", "T02", "T01"}));
    HerdTree plain;
    plain.tree.sortBy(plain.tree.columnByField("Tag No"), SortOrder::Descending);
    const auto rootsOf = [](const TreeList& t, const MemoryRowSource& s) {
        QStringList out;
        for (int r = 0; r < t.treeModel()->rowCount(); ++r)
            out << s.value(t.treeModel()->sourceRow(t.treeModel()->index(r, 0)), 1).toString();
        return out;
    };
    QCOMPARE(rootsOf(tree, *source), rootsOf(plain.tree, *plain.source));
    QCOMPARE(grid.currentSourceRow(), 3);
    QCOMPARE(tree.currentSourceRow(), 3);
}

// A tree bound while hidden builds nothing until it is first shown or asked for its nodes;
// then it builds once, with the rows changed meanwhile and on the current row, and from then
// on it follows every change, shown or not.
void TreeListTest::aHiddenTreeIsBuiltWhenFirstShownOrAskedFor()
{
    struct Case {
        const char* tag;
        std::function<void(TreeList&)> reveal;
    };
    const Case cases[] = {
        {"shown",
         [](TreeList& t) {
             t.show();
             QCoreApplication::processEvents();
         }},
        {"asked for its nodes", [](TreeList& t) { t.treeModel(); }},
        {"asked for its current node", [](TreeList& t) { t.currentSourceRow(); }},
        {"printed", [](TreeList& t) { printTableOf(t); }},
    };
    for (const Case& c : cases) {
        HerdTree h; // bound while hidden
        QAbstractItemModel* shown = h.tree.view()->model();
        QSignalSpy builds(shown, &QAbstractItemModel::modelReset);
        h.source->appendRow({"000100000000009", "T08", "F", 70.0, {}, QDate(2004, 3, 1), "East", "000100000000004"});
        h.source->setCurrentRow(8);
        h.tree.refresh();
        h.tree.collapseAll();
        QVERIFY2(builds.isEmpty(), c.tag);
        QVERIFY2(shown->rowCount() == 0, c.tag);

        c.reveal(h.tree);
        QVERIFY2(builds.count() == 1, c.tag);
        QVERIFY2(h.tree.treeModel()->nodeCount() == 9, c.tag);
        QVERIFY2(h.tree.currentSourceRow() == 8, c.tag); // the new calf, under T07
        QVERIFY2(h.source->value(h.tree.currentParentRow(), 1).toString() == "T07", c.tag);

        h.tree.hide();
        h.source->setValue(8, 1, "T09");
        h.source->appendRow({"000100000000010", "T11", "M", 72.0, {}, QDate(2004, 4, 1), "East", "000100000000001"});
        QVERIFY2(h.tree.treeModel()->nodeCount() == 10, c.tag);
        QVERIFY2(h.tree.currentSourceRow() == 9, c.tag);
    }
}

namespace {
// The tree as text: each node's tag, its children in brackets.
QString treeText(const TreeList& tree, const GridRowSource& source, const QModelIndex& parent = {})
{
    QStringList nodes;
    const TreeListModel* m = tree.treeModel();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex node = m->index(r, 0, parent);
        const QString below = treeText(tree, source, node);
        nodes << source.value(m->sourceRow(node), 1).toString() + (below.isEmpty() ? QString() : "(" + below + ")");
    }
    return nodes.join(u',');
}
} // namespace

// Each row hangs under the first row (in the source's order) that holds its parent key, by the
// key's text or number, wherever the rows of one parent lie; a row whose parent key no row holds,
// or whose parent is filtered out, is a root.
void TreeListTest::eachRowHangsUnderTheFirstHolderOfItsParentKey()
{
    const QVariant none;
    struct Case {
        const char* tag;
        FieldKind kind;
        std::vector<std::vector<QVariant>> rows; // key, tag, parent key
        QString hiddenTag;                       // filtered out of the grid's rows
        QString tree;
    };
    const Case cases[] = {
        {"text keys",
         FieldKind::Text,
         {{"A1", "T1", none},
          {"A2", "T2", "A1"},
          {"A3", "T3", "A1"},
          {"A4", "T4", "A9"},
          {"A1", "T5", "A3"}, // holds A1 too: the first holder keeps the calves
          {"A6", "T6", "A1"},
          {"A7", "T7", "A3"},
          {"A8", "T8", "A3"}},
         {},
         "T1(T2,T3(T5,T7,T8),T6),T4"},
        {"number keys",
         FieldKind::Integer,
         {{1, "T1", -1},
          {2, "T2", 1},
          {3, "T3", 1},
          {4, "T4", 9},
          {1, "T5", 3},
          {6, "T6", 1},
          {7, "T7", 3},
          {8, "T8", 3}},
         {},
         "T1(T2,T3(T5,T7,T8),T6),T4"},
        {"calves of one dam together and apart",
         FieldKind::Text,
         {{"A7", "T7", "A3"},
          {"A8", "T8", "A3"},
          {"A2", "T2", "A1"},
          {"A5", "T5", "A3"},
          {"A3", "T3", "A1"},
          {"A1", "T1", none},
          {"A6", "T6", "A3"}},
         {},
         "T1(T2,T3(T5,T6,T7,T8))"},
        {"a dam filtered out",
         FieldKind::Text,
         {{"A1", "T1", none}, {"A3", "T3", "A1"}, {"A5", "T5", "A3"}, {"A6", "T6", "A3"}, {"A2", "T2", "A1"}},
         "T3",
         "T1(T2),T5,T6"},
    };
    for (const Case& c : cases) {
        MemoryRowSource source({{"Animal ID", c.kind, true, {}, {}},
                                {"Tag No", FieldKind::Text, true, {}, {}},
                                {"Dam ID", c.kind, true, {}, {}}});
        source.setRows(c.rows);
        TreeList tree;
        tree.setSource(&source);
        tree.addColumn("Tag No");
        tree.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
        tree.setKeyFieldName("Animal ID");
        tree.setParentFieldName("Dam ID");
        if (!c.hiddenTag.isEmpty())
            tree.model()->setFilter({{"Tag No", GridFilterCondition::Op::NotEqual, c.hiddenTag}});
        QVERIFY2(treeText(tree, source) == c.tree, qPrintable(QString(c.tag) + ": " + treeText(tree, source)));
    }
}

// The key look-up of the rows follows keys edited one by one, many of them, the first holder of
// each key still answering for it.
void TreeListTest::keyLookUpsFollowEditedKeys()
{
    MemoryRowSource source({{"Animal ID", FieldKind::Text, true, {}, {}}, {"Tag No", FieldKind::Text, true, {}, {}}});
    std::vector<std::vector<QVariant>> rows;
    for (int r = 0; r < 300; ++r)
        rows.push_back({QString("K%1").arg(r % 250), QString("T%1").arg(r)});
    source.setRows(rows);
    source.setEditable(true);
    GridModel model;
    model.setSource(&source);
    model.addColumn("Tag No");
    QCOMPARE(model.findSourceRow("Animal ID", "K10"), 10);
    for (int r = 0; r < 300; r += 2)
        source.setValue(r, 0, QString("N%1").arg(r % 7)); // many keys gone, a few held many times
    source.setValue(1, 0, QVariant());
    const auto firstHolder = [&](const QString& key) {
        for (int r = 0; r < source.rowCount(); ++r)
            if (source.value(r, 0).toString() == key)
                return r;
        return -1;
    };
    QStringList keys;
    for (int k = 0; k < 250; ++k)
        keys << QString("K%1").arg(k);
    for (int k = 0; k < 7; ++k)
        keys << QString("N%1").arg(k);
    for (const QString& key : keys)
        QVERIFY2(model.findSourceRow("Animal ID", key) == firstHolder(key), qPrintable(key));
    QCOMPARE(model.findSourceRow("Animal ID", QVariant()), 1);
}

QTEST_MAIN(TreeListTest)
#include "tst_TreeList.moc"
