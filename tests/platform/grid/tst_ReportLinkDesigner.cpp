// The report designer of a print link over the fixture herd grouped by pasture: OK writes
// every choice into the link and the next print shows it; Cancel and a list with no
// column ticked change nothing; the pedigree tree's link is designed the same way.

#include "tests/platform/grid/GridHerdFixture.h"
#include "tests/platform/grid/GridReadBack.h"

#include "platform/core/Messages.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridPrint.h"
#include "platform/grid/ReportLinkDesigner.h"
#include "platform/grid/TreeList.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

using namespace Platform;

namespace {

// The fixture herd shown in a grid with Animal ID hidden, grouped by Pasture, sorted by Tag No,
// with a count footer and a "Head 0" group summary, and one print link for it. source is declared
// first so it is destroyed after the grid that reads it.
struct PrintedHerd {
    std::unique_ptr<MemoryRowSource> source = GridTest::makeHerd();
    DataGrid grid;
    ComponentPrinter printer;
    GridPrintLink* link = nullptr;
    QTemporaryDir dir;

    PrintedHerd()
    {
        // Column names combine this object name with the field, as "dxDBVRKGridTagNo" for "Tag
        // No", and the print-column tests rely on that.
        grid.setObjectName("dxDBVRKGrid");
        grid.setSource(source.get());
        for (const char* f : {"Animal ID", "Tag No", "Sex", "Birth Weight", "Date of Birth", "Pasture"})
            grid.addColumn(f);
        grid.columnByField("Animal ID")->setVisible(false);
        grid.groupBy(grid.columnByField("Pasture"));
        grid.columnByField("Tag No")->setSortOrder(SortOrder::Ascending);
        grid.columnByField("Tag No")->setFooterSummaryType(SummaryType::Count);
        grid.columnByField("Tag No")->setFooterFormat("Count is 0");
        grid.setSummaryGroups(
            {{"Default", true, {{"Tag No", SummaryType::Count, "Head 0", grid.columnByField("Tag No")->name()}}}});
        grid.expandAll();
        printer.setPrintTitle("Pastorin Records");
        link = printer.addLink(&grid, "Pastorin Records: Grid View", "dxcplVRKGrid");
    }
    // The text of the first page as the preview paints it.
    QString firstPage(const QString& name)
    {
        const QString pdf = dir.filePath(name + ".pdf");
        // If the export fails the page text is empty, so the content checks that follow fail.
        if (!link->exportToPdf(pdf))
            return {};
        return GridTest::pdfPages(pdf).value(0);
    }
};

template <typename T>
T* part(QWidget& designer, const char* name)
{
    // Returns null when no child has that object name.
    return designer.findChild<T*>(QString::fromLatin1(name));
}

QListWidgetItem* columnItem(QListWidget* list, const QString& caption)
{
    // Matches the whole caption; returns the first match, or null if there is none.
    const auto found = list->findItems(caption, Qt::MatchExactly);
    return found.isEmpty() ? nullptr : found.first();
}

QStringList tickedColumns(QListWidget* list)
{
    QStringList ticked;
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->checkState() == Qt::Checked)
            ticked << list->item(i)->text();
    return ticked;
}

// What a link prints besides its rows, as one comparable text.
QString linkState(const GridPrintLink& l)
{
    const QMarginsF m = l.margins();
    return QStringList{l.reportTitle(),
                       l.effectivePrintTitle(),
                       l.reportTitleFont.toString(),
                       l.headerFont.toString(),
                       l.mainFont.toString(),
                       l.footerFont.toString(),
                       l.printColumns().join('|'),
                       QString::number(l.showHeaders()),
                       QString::number(l.showFooters()),
                       QString::number(l.showGroupFooters()),
                       QString::number(int(l.orientation())),
                       QStringLiteral("%1 %2 %3 %4").arg(m.left()).arg(m.top()).arg(m.right()).arg(m.bottom())}
        .join(" / ");
}

// Every choice of the designer made, as a user makes them.
void designEverything(ReportLinkDesigner& d)
{
    // Replacing the picker avoids a modal font dialog, so each font button receives Courier 14.
    d.chooseFont = [](QFont& font, QWidget*) {
        font = QFont("Courier", 14);
        return true;
    };
    part<QLineEdit>(d, "edReportTitle")->setText("Spring Calves");
    part<QLineEdit>(d, "edPrintTitle")->setText("Lazy K Ranch");
    for (const char* button : {"btnTitleFont", "btnHeaderFont", "btnMainFont", "btnFooterFont"})
        part<QPushButton>(d, button)->click();
    auto* list = part<QListWidget>(d, "lstColumns");
    // Birth Weight first, Sex left out, the hidden Animal ID printed last.
    list->setCurrentItem(columnItem(list, "Birth Weight"));
    part<QPushButton>(d, "btnColumnUp")->click();
    part<QPushButton>(d, "btnColumnUp")->click();
    columnItem(list, "Sex")->setCheckState(Qt::Unchecked);
    // Animal ID is listed below the line among the hidden columns and becomes printable once it is
    // ticked.
    columnItem(list, "Animal ID")->setCheckState(Qt::Checked);
    part<QCheckBox>(d, "chkbFooters")->setChecked(false);
    part<QCheckBox>(d, "chkbGroupFooters")->setChecked(false);
    part<QRadioButton>(d, "rbLandscape")->setChecked(true);
    part<QDoubleSpinBox>(d, "spnLeftMargin")->setValue(25);
}

} // namespace

// Each private slot is a separate test case, and each builds its own fixture.
class ReportLinkDesignerTest : public QObject {
    Q_OBJECT
private slots:
    void opensOnWhatTheLinkPrints();
    void okWritesEveryChoiceAndThePrintShowsIt();
    void cancelAndNoTickedColumnChangeNothing();
    void asOnScreenFollowsTheGridAgain();
    void theTreeLinkIsDesignedTheSameWay();
    void visibleColumnsComeFirstAndAllAreTickedOrUntickedAtOnce();
};

void ReportLinkDesignerTest::opensOnWhatTheLinkPrints()
{
    PrintedHerd h;
    ReportLinkDesigner d(*h.link);
    QCOMPARE(part<QLineEdit>(d, "edReportTitle")->text(), QString("Pastorin Records: Grid View"));
    QCOMPARE(part<QLineEdit>(d, "edPrintTitle")->text(), QString("Pastorin Records"));
    QCOMPARE(part<QPushButton>(d, "btnMainFont")->text(), fontDescription(h.link->mainFont));
    QCOMPARE(fontDescription(QFont("Arial", 12, QFont::Bold)), QString("Arial, 12 pt, Bold"));
    // The screen's columns ticked in their order (the grouped Pasture is in its group
    // rows), then the others.
    auto* list = part<QListWidget>(d, "lstColumns");
    QCOMPARE(tickedColumns(list), (QStringList{"Tag No", "Sex", "Birth Weight", "Date of Birth"}));
    // Pasture is not ticked because the grouping shows it in the group rows, but it still takes a
    // row in the list.
    QCOMPARE(list->count(), 7); // the six columns and the line between the two parts
    QVERIFY(part<QCheckBox>(d, "chkbHeaders")->isChecked());
    QVERIFY(part<QCheckBox>(d, "chkbGroupFooters")->isChecked());
    QVERIFY(part<QRadioButton>(d, "rbPortrait")->isChecked());
    QCOMPARE(part<QDoubleSpinBox>(d, "spnTopMargin")->value(), 12.7);
}

void ReportLinkDesignerTest::okWritesEveryChoiceAndThePrintShowsIt()
{
    PrintedHerd h;
    // This is the baseline page: eight animals give "Count is 8", and one pasture's footer reads
    // "Head 3".
    const QString before = h.firstPage("before");
    QVERIFY2(before.contains("Head 3"), qPrintable(before)); // a group footer
    QVERIFY(before.contains("Count is 8"));

    ReportLinkDesigner d(*h.link);
    designEverything(d);
    part<QDialogButtonBox>(d, "btnbxDesigner")->button(QDialogButtonBox::Ok)->click();
    QCOMPARE(d.result(), int(QDialog::Accepted));

    GridPrintLink& l = *h.link;
    QCOMPARE(l.reportTitle(), QString("Spring Calves"));
    QCOMPARE(l.effectivePrintTitle(), QString("Lazy K Ranch"));
    // The print title is stored on the link alone, so the printer's title stays as it was.
    QCOMPARE(h.printer.printTitle(), QString("Pastorin Records")); // other links keep the printer's
    for (const QFont* f : {&l.reportTitleFont, &l.headerFont, &l.mainFont, &l.footerFont})
        QCOMPARE(f->pointSize(), 14);
    QStringList printed;
    for (const GridColumn* c : l.printedColumns())
        printed << c->caption();
    // Sex is missing because it was unticked, and the hidden Animal ID follows the visible
    // columns.
    QCOMPARE(printed, (QStringList{"Birth Weight", "Tag No", "Date of Birth", "Animal ID"}));
    QVERIFY(!l.showFooters() && !l.showGroupFooters() && l.showHeaders());
    QCOMPARE(l.orientation(), QPageLayout::Landscape);
    QCOMPARE(l.margins().left(), 25.0);

    const QString after = h.firstPage("after");
    QVERIFY2(after.contains("Lazy K Ranch") && after.contains("Spring Calves"), qPrintable(after));
    // Animal ID's value from the fixture, which appears only because the hidden column is now
    // printed.
    QVERIFY(after.contains("000100000000001")); // the hidden key printed
    QVERIFY(!after.contains("Head 3") && !after.contains("Count is 8"));
    // Titles wrap at their words on paper.
    QVERIFY2(after.indexOf("Weight") < after.indexOf("Tag") && !after.contains("Sex"), qPrintable(after));

    // The column titles can be left off too.
    ReportLinkDesigner again(*h.link);
    part<QCheckBox>(again, "chkbHeaders")->setChecked(false);
    // accept() has the same effect as clicking OK, including writing the choices into the link.
    again.accept();
    const QString bare = h.firstPage("noheaders");
    // With headers off the captions vanish while a row value such as "T07" still prints.
    QVERIFY2(!bare.contains("Weight") && bare.contains("T07"), qPrintable(bare));
}

void ReportLinkDesignerTest::cancelAndNoTickedColumnChangeNothing()
{
    PrintedHerd h;
    const QString state = linkState(*h.link);
    const QString page = h.firstPage("before");
    {
        ReportLinkDesigner d(*h.link);
        designEverything(d);
        part<QDialogButtonBox>(d, "btnbxDesigner")->button(QDialogButtonBox::Cancel)->click();
        QCOMPARE(d.result(), int(QDialog::Rejected));
    }
    QCOMPARE(linkState(*h.link), state);
    QCOMPARE(h.firstPage("cancelled"), page);

    MessageRecorder messages;
    ReportLinkDesigner d(*h.link);
    // The dialog is shown so that isVisible can prove a refused OK keeps it open.
    d.show();
    designEverything(d);
    auto* list = part<QListWidget>(d, "lstColumns");
    // Every row is unticked, the line included, leaving no column to print.
    for (int i = 0; i < list->count(); ++i)
        list->item(i)->setCheckState(Qt::Unchecked);
    part<QDialogButtonBox>(d, "btnbxDesigner")->button(QDialogButtonBox::Ok)->click();
    // MessageRecorder collects the warning in place of showing a message box.
    QCOMPARE(messages.texts(MessageKind::Warning), QStringList{"Please tick at least one column to print."});
    QVERIFY(d.isVisible());
    QCOMPARE(linkState(*h.link), state);
}

void ReportLinkDesignerTest::asOnScreenFollowsTheGridAgain()
{
    PrintedHerd h;
    // Unknown names are dropped when the print columns are resolved, so only Sex and Tag No
    // remain, in that order.
    h.link->setPrintColumns({"dxDBVRKGridSex", "no such column", "dxDBVRKGridTagNo"});
    QCOMPARE(int(h.link->printedColumns().size()), 2); // a column the grid no longer has is passed over
    ReportLinkDesigner d(*h.link);
    auto* list = part<QListWidget>(d, "lstColumns");
    QCOMPARE(tickedColumns(list), (QStringList{"Sex", "Tag No"}));
    part<QPushButton>(d, "btnColumnsAsOnScreen")->click();
    QCOMPARE(tickedColumns(list), (QStringList{"Tag No", "Sex", "Birth Weight", "Date of Birth"}));
    d.accept();
    // An empty list means the link follows the grid's visible columns.
    QVERIFY(h.link->printColumns().isEmpty());
    // Following the screen: a column shown later prints too.
    h.grid.columnByField("Animal ID")->setVisible(true);
    // Five columns: the four visible before plus Animal ID; the grouped Pasture still does not
    // count.
    QCOMPARE(int(h.link->printedColumns().size()), 5);

    h.link->setPrintColumns({"gone"});
    // When no stored name resolves, the link falls back to the screen's columns rather than
    // printing nothing.
    QCOMPARE(int(h.link->printedColumns().size()), 5); // nothing left of the choice: the screen's columns
}

void ReportLinkDesignerTest::theTreeLinkIsDesignedTheSameWay()
{
    // Animal ID is the key and Dam ID the parent, so calves nest under their dams.
    auto source = GridTest::makeHerd();
    TreeList tree;
    tree.setObjectName("dxDBPedigreeTreeList");
    tree.setKeyFieldName("Animal ID");
    tree.setParentFieldName("Dam ID");
    tree.setSource(source.get());
    for (const char* f : {"Tag No", "Sex", "Date of Birth"})
        tree.addColumn(f);
    ComponentPrinter printer;
    GridPrintLink* link = printer.addLink(&tree, "Pastorin Records: Pedigree View", "dxcplPedigreeList");
    printer.setCurrentLink(link);

    // The zero-delay timer runs inside the modal loop that designCurrentLink starts, after the
    // designer has become the active modal widget. A failed check inside the lambda only leaves
    // the lambda, so the checks after designCurrentLink still run.
    QTimer::singleShot(0, [] {
        auto* d = qobject_cast<ReportLinkDesigner*>(QApplication::activeModalWidget());
        QVERIFY(d);
        auto* list = part<QListWidget>(*d, "lstColumns");
        QCOMPARE(tickedColumns(list), (QStringList{"Tag No", "Sex", "Date of Birth"}));
        columnItem(list, "Sex")->setCheckState(Qt::Unchecked);
        part<QLineEdit>(*d, "edReportTitle")->setText("Dams and calves");
        d->accept();
    });
    // This returns true because the dialog was accepted.
    QVERIFY(designCurrentLink(printer));
    QCOMPARE(link->reportTitle(), QString("Dams and calves"));
    const PrintTable table = printTableOf(tree, link->printedColumns());
    QCOMPARE(int(table.columns.size()), 2);
    QCOMPARE(table.columns[1].caption, QString("Date of Birth"));
    // One line for each of the fixture's eight animals.
    QCOMPARE(int(table.lines.size()), 8);
}

// The grid's visible columns, a line, the hidden and grouped ones; a column stays in its
// part when moved; Tick All and Untick All leave the line alone.
void ReportLinkDesignerTest::visibleColumnsComeFirstAndAllAreTickedOrUntickedAtOnce()
{
    PrintedHerd h;
    h.link->setPrintColumns({"dxDBVRKGridAnimalID", "dxDBVRKGridSex"});
    ReportLinkDesigner d(*h.link);
    auto* list = part<QListWidget>(d, "lstColumns");
    QStringList rows;
    for (int i = 0; i < list->count(); ++i)
        rows << (list->item(i)->flags() == Qt::NoItemFlags ? QStringLiteral("--") : list->item(i)->text());
    // The stored Sex comes first among the visible columns, with the rest in screen order. Below
    // the line are Animal ID, which is ticked, and Pasture.
    QCOMPARE(rows, (QStringList{"Sex", "Tag No", "Birth Weight", "Date of Birth", "--", "Animal ID", "Pasture"}));
    QCOMPARE(tickedColumns(list), (QStringList{"Sex", "Animal ID"}));

    // The last visible column does not move below the line, nor the first hidden above it.
    list->setCurrentRow(3);
    part<QPushButton>(d, "btnColumnDown")->click();
    QCOMPARE(list->item(3)->text(), QString("Date of Birth"));
    // Row 5 holds Animal ID, the first hidden column, so Up leaves it below the line.
    list->setCurrentRow(5);
    part<QPushButton>(d, "btnColumnUp")->click();
    QCOMPARE(list->item(5)->text(), QString("Animal ID"));

    // Tick All ticks the six columns but not the line.
    part<QPushButton>(d, "btnTickAll")->click();
    QCOMPARE(tickedColumns(list),
             (QStringList{"Sex", "Tag No", "Birth Weight", "Date of Birth", "Animal ID", "Pasture"}));
    // The '&' is removed because it only marks the keyboard mnemonic.
    QCOMPARE(part<QPushButton>(d, "btnTickAll")->text().remove('&'), QString("Tick All"));
    part<QPushButton>(d, "btnUntickAll")->click();
    QVERIFY(tickedColumns(list).isEmpty());
    QCOMPARE(part<QPushButton>(d, "btnUntickAll")->text().remove('&'), QString("Untick All"));
    columnItem(list, "Tag No")->setCheckState(Qt::Checked);
    d.accept();
    // Only the ticked column is stored, by its name, so the link stops following the screen.
    QCOMPARE(h.link->printColumns(), QStringList{"dxDBVRKGridTagNo"});
}

// QTEST_MAIN creates the application the widgets need. The .moc include is required because the
// test class with Q_OBJECT is declared in this .cpp file.
QTEST_MAIN(ReportLinkDesignerTest)
#include "tst_ReportLinkDesigner.moc"
