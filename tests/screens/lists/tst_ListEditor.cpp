// The List Editor over the shipped "Main Database": adding a row with a key of the
// herd's prefix, the three drop-down editors, Back, the key-collision repair, deletes,
// the columns of a list description and the modal entry points.

#include "screens/lists/fListEditor.h"
#include "screens/lists/pListEditor.h"
#include "tests/FormFixture.h"

#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridModel.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTest>
#include <QTimer>
#include <QTreeView>

namespace ts = Platform::TableStore;

// Tests the List Editor's rules in two layers. The first three tests cover the free functions:
// parsing a list description's grid selection, looking up a drop-down editor by table name, and
// mapping grid keys to actions. The ListEditorTest fixture opens a saved herd, keeps its folder
// and four-character key prefix, and builds a TfrmListEditor. Most of its tests call Prepare with
// a list table name, or with an empty name for the first page, then press named buttons or type
// into grid cells. They check the outcome by querying the herd database with SQL and by reading
// the messages captured in m_messages.
TEST(ListEditorRules, GridSelectionLines)
{
    // The input mixes "\r\n" and "\n" endings and holds a blank line. The expected result shows
    // that blank lines are dropped and that tabs split each line into field, width and title. A
    // bare "Colour" line becomes {"Colour", 0, "Colour"}: the width defaults to 0 and the title to
    // the field name.
    const std::vector<ListGridColumn> columns = ParseGridSelection(
        QStringLiteral("Breed\t30\tBreed\r\n\r\nGestation Period\t12\tGestation Period (days)\nColour\n"));
    EXPECT_EQ(columns, (std::vector<ListGridColumn>{{"Breed", 30, "Breed"},
                                                    {"Gestation Period", 12, "Gestation Period (days)"},
                                                    {"Colour", 0, "Colour"}}));
    // An empty selection yields no columns rather than one empty column.
    EXPECT_TRUE(ParseGridSelection(QString()).empty());
}

TEST(ListEditorRules, DropDownEditorsByTableName)
{
    // An empty editor string in a case means the table must have no drop-down at all.
    struct Case {
        const char* table;
        const char* editor;
        const char* field;
        bool fixed;
    };
    // The lookup ignores the case of the table name, since "TYPEOFFEEDLIST.DB" and
    // "TypeOfFeedList.db" match alike. The extension is still needed: "TypeOfFeedList" alone
    // matches nothing. Only the rate-of-gain list is a fixed choice.
    const Case cases[] = {
        {"TYPEOFFEEDLIST.DB", "dbcbFeedAmountUnits", "Default Units", false},
        {"TypeOfFeedList.db", "dbcbFeedAmountUnits", "Default Units", false},
        {"medicinelist.db", "dbcMedicineAmountUnits", "Units", false},
        {"RateOfGainDescList.db", "dbcdRateOfGainUsageType", "Usage_Type", true},
        {"ColourList.DB", "", "", false},
        {"TypeOfFeedList", "", "", false},
    };
    for (const Case& c : cases) {
        const ListDropDown* d = ListDropDownFor(QString::fromLatin1(c.table));
        if (!*c.editor) {
            EXPECT_EQ(d, nullptr) << c.table;
            continue;
        }
        // ASSERT rather than EXPECT, so the dereferences below never run on a null result.
        ASSERT_NE(d, nullptr) << c.table;
        EXPECT_EQ(d->editorName, QString::fromLatin1(c.editor)) << c.table;
        EXPECT_EQ(d->field, QString::fromLatin1(c.field)) << c.table;
        EXPECT_EQ(d->fixedChoice, c.fixed) << c.table;
    }
    // The item lists are checked in full and in this order; TheThreeDropDownEditors compares the
    // combo's item count against them.
    EXPECT_EQ(ListDropDownFor("TypeOfFeedList.db")->items,
              (QStringList{"bu", "cc's", "each", "g", "gal", "Kg", "L", "lbs", "mg", "ml", "oz"}));
    EXPECT_EQ(ListDropDownFor("MedicineList.db")->items,
              (QStringList{"cc's", "dose", "each", "g", "gal", "L", "mg", "ml", "oz", "Treatment"}));
    EXPECT_EQ(
        ListDropDownFor("RateOfGainDescList.db")->items,
        (QStringList{"Calculate Adjusted Weaning Weight", "Calculate Adjusted Yearling Weight", "For reference"}));
}

TEST(ListEditorRules, ListGridKeys)
{
    struct Case {
        const char* tag;
        int key;
        Qt::KeyboardModifiers modifiers;
        ListGridKeyAction expected;
    };
    // KeypadModifier never changes the action. Adding Shift or Ctrl to Insert leaves the clipboard
    // keys alone, and Delete needs Ctrl without Shift.
    const Case cases[] = {
        {"Insert adds", Qt::Key_Insert, Qt::NoModifier, ListGridKeyAction::NewRecord},
        {"the keypad's Insert adds", Qt::Key_Insert, Qt::KeypadModifier, ListGridKeyAction::NewRecord},
        {"Ctrl+Delete deletes", Qt::Key_Delete, Qt::ControlModifier, ListGridKeyAction::DeleteRecord},
        {"the keypad's Ctrl+Delete deletes", Qt::Key_Delete, Qt::ControlModifier | Qt::KeypadModifier,
         ListGridKeyAction::DeleteRecord},
        {"Delete alone deletes nothing", Qt::Key_Delete, Qt::NoModifier, ListGridKeyAction::None},
        {"Shift+Insert stays paste", Qt::Key_Insert, Qt::ShiftModifier, ListGridKeyAction::None},
        {"Ctrl+Insert stays copy", Qt::Key_Insert, Qt::ControlModifier, ListGridKeyAction::None},
        {"Ctrl+Shift+Delete is no delete", Qt::Key_Delete, Qt::ControlModifier | Qt::ShiftModifier,
         ListGridKeyAction::None},
        {"a letter is typing", Qt::Key_A, Qt::NoModifier, ListGridKeyAction::None},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ListGridKey(c.key, c.modifiers), c.expected) << c.tag;
}

class ListEditorTest : public FormTest<TfrmListEditor> {
protected:
    // The order matters: the application and installed program come first, and the herd must be
    // open before the prefix can be read and the form created.
    void SetUp() override
    {
        testApplication("test_screens_lists");
        InstalledProgram::SetUp();
        // A fatal failure inside InstalledProgram::SetUp only returns from that function, so it is
        // checked here before going on.
        if (HasFatalFailure())
            return;
        QString description;
        startModules();
        ASSERT_NO_FATAL_FAILURE(openSavedHerd(&description, &folder));
        prefix = GetDatabasePrefix(GetCommonFolder(), description);
        // New keys are 15 characters long: this 4-character prefix plus 11 characters, which the
        // collision test takes with right(11).
        ASSERT_EQ(prefix.size(), 4);
        form = std::make_unique<TfrmListEditor>();
    }
    Platform::DataGrid* listGrid() { return child<Platform::DataGrid>("dbgCurrentList"); }
    ts::Database& herd() { return *DM_Livestock->dbLivestock; }
    qint64 rows(const char* table) { return herd().rowCount(QString::fromLatin1(table)); }
    // Types into a cell of the current list grid as a user does.
    void typeInto(const char* field, const QVariant& value)
    {
        Platform::DataGrid* g = listGrid();
        // The grid's view rows can be ordered apart from its source rows, so the current source
        // row is mapped to its view position before the index is built.
        const int row = g->model()->viewPositionOf(g->currentSourceRow());
        const QModelIndex index = g->model()->index(row, g->columnByField(QString::fromLatin1(field))->index());
        // setData with EditRole goes through the grid's model, the way a finished cell edit does;
        // a refusal fails the test and names the field.
        ASSERT_TRUE(g->model()->setData(index, value, Qt::EditRole)) << field;
    }
    // Uses the same row mapping as typeInto but writes nothing; it returns the cell so a delegate
    // can be asked for its editor.
    QModelIndex currentCell(const QString& field)
    {
        Platform::DataGrid* g = listGrid();
        return g->model()->index(g->model()->viewPositionOf(g->currentSourceRow()), g->columnByField(field)->index());
    }

    // The herd folder, passed to Prepare and EditLookupList.
    QString folder;
    // The four characters that every key created in this herd starts with.
    QString prefix;
};

TEST_F(ListEditorTest, AddsARowWithAKeyOfTheHerdsPrefix)
{
    // A lower-case table name still opens the list directly on page 1, and the label shows the
    // list's description, not its table name.
    form->Prepare(folder, QStringLiteral("colourlist.db"));
    ASSERT_EQ(form->currentPage(), 1);
    EXPECT_EQ(child<QLabel>("lblCurrentList")->text(), QStringLiteral("Colour"));
    EXPECT_FALSE(child<QPushButton>("bitbtnNext")->isEnabled());
    EXPECT_TRUE(child<QPushButton>("bitbtnBack")->isEnabled());
    const qint64 before = rows("ColourList.DB");

    // Only the colour is typed; the key column is left for the save to fill.
    click("sbNewRecord");
    typeInto("Colour", QStringLiteral("Lilac Spotted"));
    click("sbSaveRecord");
    // Any errors are joined into the failure message so a failed save shows why.
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(rows("ColourList.DB"), before + 1);
    const QString key =
        herd()
            .scalar(QStringLiteral("SELECT \"Colour ID\" FROM \"ColourList\" WHERE \"Colour\" = ?"), {"Lilac Spotted"})
            .toString();
    // A 15-character key starting with the prefix shows the key was generated for this herd.
    EXPECT_EQ(key.size(), 15);
    EXPECT_TRUE(key.startsWith(prefix)) << key.toStdString();
}

TEST_F(ListEditorTest, TheThreeDropDownEditors)
{
    struct Case {
        const char* table;
        const char* firstField;
        const char* editor;
        const char* field;
        const char* chosen;
    };
    const Case cases[] = {
        {"TypeOfFeedList.db", "Type of Feed", "dbcbFeedAmountUnits", "Default Units", "Kg"},
        {"MedicineList.db", "Medicine", "dbcMedicineAmountUnits", "Units", "dose"},
        {"RateOfGainDescList.db", "Rate of Gain Desc", "dbcdRateOfGainUsageType", "Usage_Type", "For reference"},
        {"ColourList.DB", "Colour", "", "", ""},
    };
    for (const Case& c : cases) {
        // The same form is prepared again for each case, so every list opens on a fresh Prepare.
        form->Prepare(folder, QString::fromLatin1(c.table));
        ASSERT_EQ(form->currentPage(), 1) << c.table;
        QString field;
        // boundDropDown returns the editor's object name and writes the bound field through its
        // pointer; the colour case expects an empty name and stops here.
        EXPECT_EQ(form->boundDropDown(&field), QString::fromLatin1(c.editor)) << c.table;
        if (!*c.editor)
            continue;
        EXPECT_EQ(field, QString::fromLatin1(c.field));

        click("sbNewRecord");
        // The list's name field is filled first, so the saved row has a name as well as its unit.
        typeInto(c.firstField, QStringLiteral("Test %1").arg(QString::fromLatin1(c.table)));
        const QModelIndex cell = currentCell(field);
        // The grid's delegate for the cell builds the same combo a user would get. A default style
        // option is enough for createEditor.
        QAbstractItemDelegate* delegate = listGrid()->view()->itemDelegateForIndex(cell);
        ASSERT_NE(delegate, nullptr);
        QWidget* editor = delegate->createEditor(listGrid()->view()->viewport(), QStyleOptionViewItem(), cell);
        auto* combo = qobject_cast<QComboBox*>(editor);
        ASSERT_NE(combo, nullptr) << c.table;
        EXPECT_EQ(combo->objectName(), QString::fromLatin1(c.editor));
        EXPECT_EQ(combo->count(), ListDropDownFor(QString::fromLatin1(c.table))->items.size());
        // The combo accepts free text unless the list is a fixed choice, and in this table only
        // the rate-of-gain list is.
        EXPECT_EQ(combo->isEditable(), !ListDropDownFor(QString::fromLatin1(c.table))->fixedChoice);
        combo->setCurrentIndex(combo->findText(QString::fromLatin1(c.chosen)));
        // setModelData writes the combo's choice into the model, as closing the editor in the view
        // would.
        delegate->setModelData(combo, listGrid()->model(), cell);
        // The editor was created outside the view's own editing, so it is deleted here rather than
        // left on the viewport for the next case.
        delete editor;
        click("sbSaveRecord");
        EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
        // After the save, the current record of the list table holds the chosen text.
        EXPECT_EQ(form->tblCurrentList()->fieldByName(field).asString(), QString::fromLatin1(c.chosen)) << c.table;
    }
}

TEST_F(ListEditorTest, BackHighlightsTheEditedList)
{
    // An empty table name opens page 0, where Back has nothing to go back to.
    form->Prepare(folder, QString());
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_FALSE(child<QPushButton>("bitbtnBack")->isEnabled());
    ts::Table* descriptions = form->tblListDescriptions();
    // Locating is case-insensitive, and it makes Next open the Breed list.
    ASSERT_TRUE(descriptions->locate(QStringLiteral("ListTableName"), QStringLiteral("BreedList.db"),
                                     ts::LocateOption::CaseInsensitive));
    click("bitbtnNext");
    EXPECT_EQ(form->currentPage(), 1);
    EXPECT_EQ(child<QLabel>("lblCurrentList")->text(), QStringLiteral("Breed"));
    // The list description's columns: field, width, title.
    Platform::DataGrid* g = listGrid();
    // Only the two columns named in the Breed description's grid selection are shown. Column 1
    // takes its title, not the field name "Gestation Period".
    ASSERT_EQ(g->columnCount(), 2);
    EXPECT_EQ(g->column(1)->caption(), QStringLiteral("Gestation Period (days)"));

    click("sbNewRecord");
    typeInto("Breed", QStringLiteral("Zebu Cross Test"));
    // Moving the description table's cursor away checks that Back finds the edited list again
    // rather than staying where the cursor was left.
    descriptions->first(); // the user wanders off on page 0's data before going back
    click("bitbtnBack");
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_EQ(descriptions->fieldByName(QStringLiteral("ListDescription")).asString(), QStringLiteral("Breed"));
    // The new row was never saved with the button, so a count of 1 shows that Back posts the
    // pending insert.
    EXPECT_EQ(
        herd().scalar(QStringLiteral("SELECT COUNT(*) FROM \"BreedList\" WHERE \"Breed\" = 'Zebu Cross Test'")).toInt(),
        1)
        << "Back saves the list";
}

// The list grid: titles on two lines, Enter on to the next cell and from the last cell to
// the next row (the decision for editable grids); both grids' columns fill their width.
TEST_F(ListEditorTest, ListGridTitlesAndEnter)
{
    form->Prepare(folder, QStringLiteral("BreedList.db"));
    ASSERT_EQ(form->currentPage(), 1);
    // The form is shown and events processed so the header height and viewport width have real,
    // laid-out values.
    form->show();
    QApplication::processEvents();
    Platform::DataGrid* g = listGrid();
    EXPECT_EQ(g->titleLines(), 2);
    QHeaderView* header = g->view()->header();
    // A two-line title needs a header at least two font lines tall.
    EXPECT_GE(header->height(), 2 * header->fontMetrics().height());
    // The last column reaches the grid's right edge: no empty strip beside the columns.
    const int last = g->columnByField("Gestation Period")->index();
    EXPECT_EQ(header->sectionViewportPosition(last) + header->sectionSize(last), g->view()->viewport()->width());

    QTreeView* view = g->view();
    g->gotoFirst();
    g->setFocusedColumn(g->columnByField("Breed"));
    const int firstRow = g->currentSourceRow();
    // gotoFirst put the cursor on view row 0. The first Return moves from Breed to Gestation
    // Period on the same row; the second, from the last column, wraps to Breed on view row 1.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(g->focusedColumn(), g->columnByField("Gestation Period"));
    EXPECT_EQ(g->currentSourceRow(), firstRow);
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_EQ(g->focusedColumn(), g->columnByField("Breed"));
    EXPECT_EQ(g->model()->viewPositionOf(g->currentSourceRow()), 1);

    click("bitbtnBack");
    QApplication::processEvents();
    Platform::DataGrid* lists = child<Platform::DataGrid>("dbgLists");
    QHeaderView* listsHeader = lists->view()->header();
    // On page 0 the single column of the lists grid fills the viewport width as well.
    EXPECT_EQ(listsHeader->sectionViewportPosition(0) + listsHeader->sectionSize(0),
              lists->view()->viewport()->width());
    // The navigator above the lists keeps its buttons together.
    QWidget* navigator = child<QWidget>("dbnListDescriptions");
    // A navigator wider than its size hint would have its buttons spread apart.
    EXPECT_EQ(navigator->width(), navigator->sizeHint().width());
    form->hide();
}

// New starts the row in the name, not in the column where the last edit ended: a medicine's
// name typed at once is its name, not its units.
TEST_F(ListEditorTest, ANewMedicineTypedAtOnceIsItsName)
{
    form->Prepare(folder, QStringLiteral("MedicineList.db"));
    ASSERT_EQ(form->currentPage(), 1);
    // Real key events and index widgets are used below, so the form must be visible.
    form->show();
    QApplication::processEvents();
    Platform::DataGrid* g = listGrid();
    QTreeView* view = g->view();
    // Types a name into the new row's current cell as a user does, then Enter.
    const auto typeName = [&](const QString& name) {
        QTest::keyClick(view, name.at(0).toLatin1());
        QWidget* editor = view->indexWidget(view->currentIndex());
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            editor = combo->lineEdit();
        ASSERT_TRUE(editor);
        QTest::keyClicks(editor, name.mid(1));
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // Enter commits the cell once the key is done
    };
    const auto named = [this](const char* name) {
        return herd()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"MedicineList\" WHERE \"Medicine\" = ?"), {name})
            .toInt();
    };
    click("sbNewRecord");
    typeName("Wormer");
    click("sbSaveRecord");
    ASSERT_EQ(named("Wormer"), 1);
    // The last edit ends in the Units column.
    g->setFocusedColumn(g->columnByField("Units"));

    click("sbNewRecord");
    EXPECT_EQ(g->focusedColumn(), g->columnByField("Medicine"));
    typeName("Vaccine4");
    click("sbSaveRecord");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(named("Vaccine4"), 1);
    // No nameless medicine exists, so "Vaccine4" did not land in the Units column of a row with a
    // null name.
    EXPECT_EQ(herd().scalar(QStringLiteral("SELECT COUNT(*) FROM \"MedicineList\" WHERE \"Medicine\" IS NULL")).toInt(),
              0);
    form->hide();
}

TEST_F(ListEditorTest, AListWithoutColumnsOrOrderShowsEveryFieldByItsKey)
{
    Platform::TableStore::Database& common = *FindDatabase(QStringLiteral("VRK_Common"));
    // Clearing GridSelection and SortBy in the common database's list descriptions leaves the form
    // nothing to choose columns or sort order from.
    common.execute(QStringLiteral("UPDATE \"ListDescriptions\" SET \"GridSelection\" = NULL, \"SortBy\" = NULL "
                                  "WHERE \"ListTableName\" = 'ColourList.DB'"));
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    ASSERT_EQ(form->currentPage(), 1);
    // With no selection, the grid has one column per table field and the table is given no index
    // fields.
    EXPECT_EQ(listGrid()->columnCount(), form->tblCurrentList()->fieldCount());
    EXPECT_TRUE(form->tblCurrentList()->indexFieldNames().isEmpty());
}

TEST_F(ListEditorTest, AKeyCollisionIsRepairedAndTheUserAskedToTryAgain)
{
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    const qint64 before = rows("ColourList.DB");
    // The counter falls behind the keys in use: the next key is taken already.
    const QString used = herd().scalar(QStringLiteral("SELECT MAX(\"Colour ID\") FROM \"ColourList\"")).toString();
    ASSERT_FALSE(used.isEmpty());
    // The counter is set one below that number, and the same row's key is rewritten to this herd's
    // prefix plus those 11 characters. The key made from the counter's next value is then the one
    // in use, as the comment above states.
    herd().execute(QStringLiteral("UPDATE \"IDTable\" SET \"ID\" = ?"), {used.right(11).toLongLong() - 1});
    herd().execute(QStringLiteral("UPDATE \"ColourList\" SET \"Colour ID\" = ? WHERE \"Colour ID\" = ?"),
                   {prefix + used.right(11), used});

    click("sbNewRecord");
    typeInto("Colour", QStringLiteral("Roan Test"));
    click("sbSaveRecord");
    // Exactly one error is shown. It starts with the repair message, no row is added and the
    // insert is cancelled.
    ASSERT_EQ(m_messages.errors().size(), 1);
    EXPECT_TRUE(m_messages.errors().front().startsWith(QStringLiteral(
        "An error occurred when trying to save the current record.\r\nThis error was corrected so please try again.")));
    EXPECT_EQ(rows("ColourList.DB"), before);
    EXPECT_FALSE(form->tblCurrentList()->isEditing()) << "the record is cancelled";

    // Messages are cleared so that the second attempt is judged only by its own output; its
    // success shows the repair took effect.
    m_messages.clear();
    click("sbNewRecord");
    typeInto("Colour", QStringLiteral("Roan Test"));
    click("sbSaveRecord");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(rows("ColourList.DB"), before + 1);
}

TEST_F(ListEditorTest, DeleteAsksAndAnEmptyListRefuses)
{
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    const qint64 before = rows("ColourList.DB");
    ASSERT_GT(before, 0);
    // The queued answer replies No to the confirmation, so the row count must not change; the next
    // queued Yes deletes one row.
    m_messages.queueAnswer(false);
    click("sbDeleteRecord");
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Are you sure you want to delete the current record?"));
    EXPECT_EQ(rows("ColourList.DB"), before);
    m_messages.queueAnswer(true);
    click("sbDeleteRecord");
    EXPECT_EQ(rows("ColourList.DB"), before - 1);

    // The table is emptied before Prepare, so the form reopens on an empty list.
    herd().emptyTable(QStringLiteral("ColourList.DB"));
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    m_messages.clear();
    click("sbDeleteRecord");
    // On an empty list, Delete asks no question and raises no error; it reports only an
    // informational text that names the list's description.
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("There are no records in the Colour list."));
    EXPECT_TRUE(m_messages.errors().isEmpty());
}

// Insert and Ctrl+Delete in the list grid: the same row, question and refusal as the New
// and Delete buttons; inside an open cell the keys stay the editor's.
TEST_F(ListEditorTest, InsertAndCtrlDeleteInTheListGridWorkAsNewAndDelete)
{
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    ASSERT_EQ(form->currentPage(), 1);
    form->show();
    QApplication::processEvents();
    QTreeView* view = listGrid()->view();
    const qint64 before = rows("ColourList.DB");
    const auto stored = [this](const char* colour) {
        return herd()
            .scalar(QStringLiteral("SELECT COUNT(*) FROM \"ColourList\" WHERE \"Colour\" = ?"), {colour})
            .toInt();
    };

    QTest::keyClick(view, Qt::Key_Insert);
    // Insert on the view acts as New and puts the list table straight into Insert state.
    ASSERT_EQ(form->tblCurrentList()->state(), ts::DataSet::State::Insert);
    typeInto("Colour", QStringLiteral("Keyed Brindle"));
    click("sbSaveRecord");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(rows("ColourList.DB"), before + 1);
    // A row added by Insert gets a key with the herd's prefix, just as one added by New.
    EXPECT_TRUE(
        herd()
            .scalar(QStringLiteral("SELECT \"Colour ID\" FROM \"ColourList\" WHERE \"Colour\" = ?"), {"Keyed Brindle"})
            .toString()
            .startsWith(prefix));
    // The current record must be the new row, so that Ctrl+Delete below acts on it.
    ASSERT_EQ(form->tblCurrentList()->fieldByName(QStringLiteral("Colour")).asString(),
              QStringLiteral("Keyed Brindle"));

    QTest::keyClick(view, Qt::Key_Delete);
    // Delete without Ctrl maps to no action, so no message at all is raised.
    EXPECT_EQ(m_messages.count(), 0) << "Delete alone deletes nothing";
    m_messages.queueAnswer(false);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("Are you sure you want to delete the current record?"));
    EXPECT_EQ(stored("Keyed Brindle"), 1) << "No keeps the row";
    m_messages.queueAnswer(true);
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(stored("Keyed Brindle"), 0);
    EXPECT_EQ(rows("ColourList.DB"), before);

    // A row inserted and not yet saved is dropped without a question.
    m_messages.clear();
    QTest::keyClick(view, Qt::Key_Insert);
    // Ctrl+Delete on an unsaved inserted row cancels it without asking, which leaves the table out
    // of editing.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_messages.count(), 0);
    EXPECT_FALSE(form->tblCurrentList()->isEditing());

    // In an open cell Insert is the editor's: no row is added under the user's typing.
    listGrid()->gotoFirst();
    listGrid()->setFocusedColumn(listGrid()->columnByField(QStringLiteral("Colour")));
    // Opening the editor on the first row's Colour cell gives Insert a focused cell editor to go
    // to.
    view->edit(view->currentIndex());
    QWidget* editor = view->indexWidget(view->currentIndex());
    ASSERT_NE(editor, nullptr);
    QTest::keyClick(editor, Qt::Key_Insert);
    EXPECT_NE(form->tblCurrentList()->state(), ts::DataSet::State::Insert);
    // Escape closes the open editor so that the empty-list check below starts from a closed cell.
    QTest::keyClick(editor, Qt::Key_Escape);

    herd().emptyTable(QStringLiteral("ColourList.DB"));
    form->Prepare(folder, QStringLiteral("ColourList.DB"));
    m_messages.clear();
    // Ctrl+Delete on an empty list gives the same refusal text as the Delete button.
    QTest::keyClick(view, Qt::Key_Delete, Qt::ControlModifier);
    EXPECT_EQ(m_messages.count(Platform::MessageKind::Question), 0);
    EXPECT_EQ(m_messages.lastText(), QStringLiteral("There are no records in the Colour list."));
    form->hide();
}

TEST_F(ListEditorTest, ShowListEditorRunsOverTheOpenWizardAndRefreshesTheCombo)
{
    // The fixture's form is dropped, so only the editor that EditLookupList creates as
    // frmListEditor is involved.
    form.reset();
    QDialog wizard;
    wizard.setObjectName(QStringLiteral("frmQuickEntry"));
    // open() shows the dialog as window-modal without blocking, and the editor is then expected to
    // take it as its parent.
    wizard.open(); // a modal wizard asks for the list
    QApplication::processEvents();

    Platform::DBLookupCombo combo;
    combo.setLookupTable(DM_VRKLists->tblColourList);
    combo.setLookupField(QStringLiteral("Colour"));
    const int before = DM_VRKLists->tblColourList->recordCount();

    QString page, parent;
    // The zero-delay timer fires while EditLookupList is still running. The page and parent name
    // are copied into strings so they can be checked after the call returns. An ASSERT in the
    // lambda only leaves the lambda.
    QTimer::singleShot(0, [&] {
        ASSERT_TRUE(frmListEditor);
        page = QString::number(frmListEditor->currentPage());
        parent = frmListEditor->parentWidget() ? frmListEditor->parentWidget()->objectName() : QString();
        frmListEditor->findChild<QPushButton*>(QStringLiteral("sbNewRecord"))->click();
        // The value is set on the table field directly. Pressing Close then has to save the
        // pending row itself.
        frmListEditor->tblCurrentList()->fieldByName(QStringLiteral("Colour")).setValue(QStringLiteral("Dun Test"));
        frmListEditor->findChild<QPushButton*>(QStringLiteral("BitBtn_Close"))->click();
    });
    EXPECT_TRUE(EditLookupList(folder, &combo));
    EXPECT_EQ(page, QStringLiteral("1"));
    EXPECT_EQ(parent, QStringLiteral("frmQuickEntry"));
    // A null frmListEditor after the call shows that closing also ends that editor.
    EXPECT_EQ(frmListEditor, nullptr);
    // The combo's lookup table counts one more record, which it can only see if that table was
    // reopened after the save.
    EXPECT_EQ(DM_VRKLists->tblColourList->recordCount(), before + 1) << "closing saved, the combo's list reopened";
    wizard.close();
}

TEST_F(ListEditorTest, AComboWhoseListIsNotDescribedOpensOnTheFirstPage)
{
    form.reset();
    ts::Table other;
    // The combo's lookup table is a herd table, and no list description names it.
    other.setDatabaseName(folder);
    other.setTableName(QStringLiteral("LivestockData.DB"));
    Platform::DBLookupCombo combo;
    combo.setLookupTable(&other);
    QString page;
    QTimer::singleShot(0, [&] {
        // The editor opens on page 0, since there is no described list to go to; reject closes it
        // without any edit.
        page = QString::number(frmListEditor->currentPage());
        frmListEditor->reject();
    });
    // The call still returns true when the dialog is rejected.
    EXPECT_TRUE(EditLookupList(folder, &combo));
    EXPECT_EQ(page, QStringLiteral("0"));
}
