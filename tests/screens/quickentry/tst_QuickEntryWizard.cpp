// The Quick Entry wizard offscreen over a small herd, driven by objectName: every kind
// from choosing the animals to "Process complete.", the rows and keys it writes, the
// questions of Next and Finish, a second opening starting empty, Maximize Grids.

#include "tests/FocusedKeys.h"
#include "tests/ShownFailures.h"
#include "tests/TestApplication.h"
#include "tests/database/animalrules/AnimalHerdFixture.h"

#include "screens/quickentry/QuickEntryRecordPage.h"
#include "screens/quickentry/fQuickEntryWizard.h"
#include "screens/quickentry/pQuickEntryWizard.h"

#include "screens/animallists/AnimalListsPage.h"

#include "database/pCommonZip.h"
#include "database/pQuickEntry.h"

#include "platform/dataaware/DBCheckBox.h"
#include "platform/dataaware/DBComboBox.h"
#include "platform/dataaware/DBDateEdit.h"
#include "platform/dataaware/DBEdit.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataSource.h"
#include "platform/grid/DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <QTreeView>

// Fixture over a herd of three unsold animals, A, B and C, plus one animal with a Date Sold that
// the wizard must leave out of its Available list. Each test opens the wizard through open() and
// drives it by objectName; TearDown deletes the form.
class QuickEntryWizard : public AnimalHerd {
protected:
    void SetUp() override
    {
        // The test application is named before the herd's own SetUp runs, so the herd is built
        // inside it.
        testApplication("test_screens_quickentry");
        AnimalHerd::SetUp();
        // A fatal failure in the base SetUp leaves no usable herd, so no animals are added and
        // gtest skips the test body.
        if (HasFatalFailure())
            return;
        // Only A, B and C go into ids. SOLD is added with a Date Sold so that later checks can
        // expect the Available list to count 3, not 4.
        for (const char* tag : {"A", "B", "C"})
            ids << addAnimal(tag);
        addAnimal("SOLD", {{"Date Sold", QDate(2005, 1, 1)}});
    }
    void TearDown() override
    {
        // The wizard's form is deleted before the herd's own teardown runs.
        delete frmQuickEntryWizard.data();
        AnimalHerd::TearDown();
    }

    // Returns null when OpenQuickEntryWizard refuses, and reports the errors m_messages recorded.
    // The form is shown and events are processed so that isVisible checks and layout are settled
    // before the test drives it.
    TfrmQuickEntryWizard* open(QuickEntryKind kind)
    {
        TfrmQuickEntryWizard* form = OpenQuickEntryWizard(kind);
        EXPECT_NE(form, nullptr) << m_messages.errors().join("\n").toStdString();
        if (form) {
            form->show();
            QApplication::processEvents();
        }
        return form;
    }
    // Finds a widget by objectName. A missing widget fails the test without stopping it and gives
    // null, so callers that must go on check the result with ASSERT.
    template <class T>
    T* child(QWidget* form, const char* name)
    {
        T* w = form->findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // A button that cannot be found is reported by child and not clicked, so the test goes on to
    // its next check.
    void click(QWidget* form, const char* name)
    {
        if (auto* b = child<QAbstractButton>(form, name))
            b->click();
    }
    // Select All in the Available list, Add, Next.
    void selectEveryAnimalAndGoOn(TfrmQuickEntryWizard* form)
    {
        // Select All and then Add moves every available animal to the Selected list. Next then
        // leaves the selection page for the record page of the wizard's kind.
        click(form, "bitbtnSelectAllAvailableAnimals");
        click(form, "sbAddAnimals");
        click(form, "bitbtnNext");
    }
    // Both helpers send keys to whichever widget has focus, as a user's typing would.
    void type(const QString& text) { typeAtFocus(text); }
    void press(Qt::Key key) { pressAtFocus(key); }

    // Ids of A, B and C in the order they were added; they are used to check each animal's rows.
    QStringList ids;
};

TEST_F(QuickEntryWizard, AMedicalRecordForEverySelectedAnimal)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Medical);
    ASSERT_NE(form, nullptr);
    // The Available count is 3 because the sold animal is left out.
    EXPECT_EQ(form->windowTitle(), "Quick Entry Wizard: Medical Records");
    EXPECT_EQ(child<QLabel>(form, "lblAvailableAnimalsCount")->text(), "Available Animals (3)") << "not the sold one";
    // On the first page Back and Finish are disabled.
    EXPECT_FALSE(child<QPushButton>(form, "bitbtnBack")->isEnabled());
    EXPECT_FALSE(child<QPushButton>(form, "bitbtnFinish")->isEnabled());

    // Next with an empty Selected list is refused with a message, and the wizard stays on page 0.
    click(form, "bitbtnNext");
    EXPECT_EQ(m_messages.lastText(),
              "There are no animals in the selected list.\r\n"
              "To proceed, you must add animals to the Selected list or press the Cancel button.");
    EXPECT_EQ(form->currentPage(), 0);

    selectEveryAnimalAndGoOn(form);
    EXPECT_EQ(child<QLabel>(form, "lblSelectedAnimalsCount")->text(), "Selected Animals (3)");
    // Medical lands on page 2, which follows the rule used in EveryKindEndToEnd: the page is the
    // kind's value plus one.
    ASSERT_EQ(form->currentPage(), 2);
    EXPECT_TRUE(child<QPushButton>(form, "bitbtnFinish")->isEnabled());
    // Maximize Grids is hidden on this record page but shown on page 0, as the Back test checks.
    EXPECT_FALSE(child<QPushButton>(form, "bitbtnMaxGrids")->isVisible());

    // New opens a row in the temp table. The values are set on the table directly, and Save posts
    // them, so the table returns to Browse and the grid shows one row.
    click(form, "sbNewMedicalRecord");
    ts::Table* temp = DM_Livestock->tblTempMedicalRecords;
    temp->fieldByName("Medicine").setValue("Ivomec");
    temp->fieldByName("Amount").setValue(5.0);
    click(form, "bitbtnSaveMedicalRecord");
    EXPECT_EQ(temp->state(), ts::DataSet::State::Browse);
    EXPECT_EQ(child<Platform::DataGrid>(form, "dxDBGridMedRec")->model()->rowCount(), 1);

    // Clearing the messages first makes lastText and errors reflect only Finish. The queued Yes
    // answers its confirmation.
    m_messages.clear();
    m_messages.queueAnswer(true);
    click(form, "bitbtnFinish");
    EXPECT_TRUE(m_messages.errors().isEmpty()) << m_messages.errors().join("\n").toStdString();
    EXPECT_EQ(m_messages.lastText(), "Process complete.");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(Platform::progressState().windowsCreated, 1);
    // The single temp row is applied once to each of the three selected animals, which gives 3
    // rows.
    EXPECT_EQ(count("MedicalRecords", "\"Medicine\" = 'Ivomec' AND \"Amount\" = 5"), 3);
    // Every new key starts with the herd's prefix in its first four characters.
    EXPECT_EQ(count("MedicalRecords", "substr(\"Medical Record ID\", 1, 4) = ?", {prefix()}), 3);
    // Each selected animal gets exactly one row; the sold animal gets none.
    for (const QString& id : ids)
        EXPECT_EQ(count("MedicalRecords", "\"Animal ID\" = ?", {id}), 1);
}

// The Medicine column drops down the names of the medicine list; a chosen medicine fills the
// row's cost and units from the list; an empty list asks to edit it and drops nothing down.
TEST_F(QuickEntryWizard, TheMedicineColumnDropsDownTheMedicineList)
{
    ts::Table& medicines = *DM_VRKLists->tblMedicineList;
    // The medicine list table may already be open from the herd; it is opened only when it is not.
    if (!medicines.isActive())
        medicines.open();
    // Deletes the first row until none is left. The list is emptied once before the test's two
    // medicines go in, and again later to reach the empty-list case.
    const auto emptyList = [&] {
        while (!medicines.isEmpty()) {
            medicines.first();
            medicines.deleteRecord();
        }
    };
    emptyList();
    // Two medicines with different costs and units, so the lookup has something to tell apart:
    // Penicillin must give 4.0 and "cc".
    for (const auto& [name, cost, units] : {std::tuple{"Ivomec", 2.5, "ml"}, std::tuple{"Penicillin", 4.0, "cc"}}) {
        medicines.append();
        medicines.fieldByName("Medicine").setValue(QString::fromLatin1(name));
        medicines.fieldByName("Unit_Cost").setValue(cost);
        medicines.fieldByName("Units").setValue(QString::fromLatin1(units));
        medicines.post();
    }
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Medical);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    auto* grid = child<Platform::DataGrid>(form, "dxDBGridMedRec");
    QTreeView* view = grid->view();
    // Moves the current cell to the Medicine column of the current row and opens its editor. It
    // gives the editor widget, or null when no editor opened.
    const auto editMedicine = [&] {
        const QModelIndex cell = view->currentIndex().siblingAtColumn(grid->columnByField("Medicine")->index());
        view->setCurrentIndex(cell);
        view->edit(cell);
        return view->indexWidget(cell);
    };
    ts::Table* temp = DM_Livestock->tblTempMedicalRecords;

    click(form, "sbNewMedicalRecord");
    auto* combo = qobject_cast<QComboBox*>(editMedicine());
    ASSERT_TRUE(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemText(i);
    EXPECT_EQ(offered, (QStringList{"Ivomec", "Penicillin"}));
    combo->setCurrentIndex(combo->findText("Penicillin"));
    // Committing the choice fills the row from the list: Unit_Cost 4.0 and the list's Units into
    // the temp field "Amount Units".
    grid->finishCellEditing();
    EXPECT_EQ(temp->fieldByName("Medicine").asString(), "Penicillin");
    EXPECT_DOUBLE_EQ(temp->fieldByName("Unit_Cost").asFloat(), 4.0);
    EXPECT_EQ(temp->fieldByName("Amount Units").asString(), "cc");
    // The row is saved before the list is emptied, so the next New starts a fresh row.
    click(form, "bitbtnSaveMedicalRecord");

    emptyList();
    click(form, "sbNewMedicalRecord");
    m_messages.clear();
    // The question about editing the empty list is answered No. No editor opens, and exactly one
    // question is recorded.
    m_messages.queueAnswer(false);
    EXPECT_FALSE(editMedicine());
    EXPECT_EQ(m_messages.texts(Platform::MessageKind::Question),
              QStringList{"The Medicine list is empty.\r\nDo you want to edit the Medicine list?"});
}

TEST_F(QuickEntryWizard, EveryKindEndToEnd)
{
    // Each case sets these fields on the kind's temp table; the check is a WHERE clause that must
    // match one row per selected animal.
    struct Case {
        QuickEntryKind kind;
        std::map<QString, QVariant> fields;
        const char* table;
        const char* check;
    };
    const Case cases[] = {
        {QuickEntryKind::PurchasingSelling, {{"Sold To", "Smith"}}, "LivestockData", "\"Sold To\" = 'Smith'"},
        {QuickEntryKind::Medical, {{"Medicine", "Ivomec"}}, "MedicalRecords", "\"Medicine\" = 'Ivomec'"},
        {QuickEntryKind::Feed, {{"Type of Feed", "Hay"}}, "FeedRecords", "\"Type of Feed\" = 'Hay'"},
        {QuickEntryKind::Test, {{"Test Description", "BVD"}}, "TestRecords", "\"Test Description\" = 'BVD'"},
        {QuickEntryKind::Expense, {{"Amount", 12.5}}, "Expenses", "\"Amount\" = 12.5"},
    };
    for (const Case& c : cases) {
        const QuickEntryKindInfo& info = QuickEntryInfo(c.kind);
        TfrmQuickEntryWizard* form = open(c.kind);
        ASSERT_NE(form, nullptr) << info.caption;
        EXPECT_EQ(form->windowTitle(), QString::fromUtf8(info.caption));
        selectEveryAnimalAndGoOn(form);
        // The page for a kind is its enum value plus one, after the selection page at 0.
        ASSERT_EQ(form->currentPage(), static_cast<int>(c.kind) + 1) << info.caption;
        ts::Table* temp = QuickEntryTempTable(c.kind);
        // The purchasing and selling page has no New button; its single temp record is put
        // straight into edit. Every other kind starts a row with its page's New button.
        if (c.kind != QuickEntryKind::PurchasingSelling)
            click(form, QuickEntryRecordPageOf(c.kind)->newButton);
        else
            temp->edit();
        for (const auto& [name, value] : c.fields)
            temp->fieldByName(name).setValue(value);
        m_messages.clear();
        m_messages.queueAnswer(true);
        click(form, "bitbtnFinish");
        EXPECT_EQ(m_messages.lastText(), "Process complete.")
            << info.caption << m_messages.errors().join("\n").toStdString();
        // Three matches, one for each selected animal. For PurchasingSelling these are the
        // animals' own LivestockData rows, and the sold animal does not match.
        EXPECT_EQ(count(c.table, c.check), 3) << info.caption;
        // The form is deleted in each round so that the next kind opens a new one.
        delete frmQuickEntryWizard.data();
    }
}

TEST_F(QuickEntryWizard, ASecondOpeningStartsEmptyAndBackKeepsTheData)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Expense);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    click(form, "sbNewExpenseRecord");
    DM_Livestock->tblTempExpenses->fieldByName("Amount").setValue(7.0);
    click(form, "bitbtnSaveExpenseRecord");
    // Back returns to the selection page, where Maximize Grids is shown again.
    click(form, "bitbtnBack");
    EXPECT_EQ(form->currentPage(), 0);
    EXPECT_TRUE(child<QPushButton>(form, "bitbtnMaxGrids")->isVisible());
    // Going back and on again leaves the saved expense row in the temp table.
    click(form, "bitbtnNext");
    EXPECT_EQ(DM_Livestock->tblTempExpenses->recordCount(), 1) << "Back and Next keep what was entered";

    // Cancel is confirmed with Yes: the form closes and no expense is written.
    m_messages.queueAnswer(true);
    click(form, "bitbtnCancel");
    EXPECT_EQ(m_messages.lastText(), "Are you sure you want to cancel the changes and close this wizard?");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count("Expenses"), 0);

    // A new opening starts with an empty Selected list, all three animals available and an empty
    // temp table.
    form = open(QuickEntryKind::Expense);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(child<QLabel>(form, "lblSelectedAnimalsCount")->text(), "Selected Animals (0)");
    EXPECT_EQ(child<QLabel>(form, "lblAvailableAnimalsCount")->text(), "Available Animals (3)");
    EXPECT_EQ(DM_Livestock->tblTempExpenses->recordCount(), 0);
}

TEST_F(QuickEntryWizard, FinishAnsweredNoAppliesNothing)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Test);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    click(form, "sbNewTestRecord");
    DM_Livestock->tblTempTestRecords->fieldByName("Test Result").setValue("Negative");

    // The first No answers the NOTE warning that the data goes to ALL selected animals, which is
    // the message recorded second to last. The second No answers the close question, so the form
    // stays open.
    m_messages.queueAnswer(false);
    m_messages.queueAnswer(false);
    click(form, "bitbtnFinish");
    EXPECT_EQ(m_messages.lastText(), "Do you want to close the Quick Entry Wizard now?");
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(m_messages.recorded()[m_messages.count() - 2].text.startsWith(
        "NOTE: The information you have entered will be applied to ALL the animals you have selected.  The only way"));

    // No to applying and Yes to closing: the form closes, and no test record is written.
    m_messages.queueAnswer(false);
    m_messages.queueAnswer(true);
    click(form, "bitbtnFinish");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count("TestRecords"), 0);
}

TEST_F(QuickEntryWizard, MaximizeGridsIsRememberedAndTogglesBack)
{
    // Starting from false makes the toggle, and the saved setting it writes, observable.
    SavedSettings.QuickEntryMaximizeGrid = false;
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Feed);
    ASSERT_NE(form, nullptr);
    auto* button = child<QPushButton>(form, "bitbtnMaxGrids");
    auto* memo = child<QPlainTextEdit>(form, "memoSelectAnimals");
    EXPECT_TRUE(memo->isVisible());
    // One click hides the instructions memo, changes the button to offer showing them, and stores
    // true in the saved setting.
    button->click();
    EXPECT_EQ(button->text(), "Show Instructions");
    EXPECT_FALSE(memo->isVisible());
    EXPECT_TRUE(SavedSettings.QuickEntryMaximizeGrid);
    m_messages.queueAnswer(true);
    click(form, "bitbtnCancel");

    // The reopened wizard starts maximized from the setting. A second click brings back the
    // original text, the tooltip and the memo.
    form = open(QuickEntryKind::Feed);
    ASSERT_NE(form, nullptr);
    button = child<QPushButton>(form, "bitbtnMaxGrids");
    EXPECT_EQ(button->text(), "Show Instructions");
    button->click();
    EXPECT_EQ(button->text(), "Maximize Grids");
    EXPECT_EQ(button->toolTip(), "Hide the instructions above the grids and maximize the height of the grids");
    EXPECT_TRUE(child<QPlainTextEdit>(form, "memoSelectAnimals")->isVisible());
}

// The font the user chose for the grids is on both animal lists and on every record page.
TEST_F(QuickEntryWizard, EveryGridTakesTheUsersGridFont)
{
    // A size of 13 is used so the font can be told apart from the default.
    SavedSettings.GridFontName = QStringLiteral("Courier");
    SavedSettings.GridFontSize = 13;
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Expense);
    ASSERT_NE(form, nullptr);
    // The two animal-list grids, plus one grid for each QuickEntryRecordPage. Six in all means
    // four record pages are found.
    QList<Platform::DataGrid*> grids{form->animalLists()->availableGrid(), form->animalLists()->selectedGrid()};
    for (QuickEntryRecordPage* page : form->findChildren<QuickEntryRecordPage*>())
        grids << page->grid();
    ASSERT_EQ(grids.size(), 6);
    for (Platform::DataGrid* grid : grids) {
        EXPECT_EQ(grid->cellFont().pointSize(), 13) << grid->objectName().toStdString();
        EXPECT_EQ(grid->headerFont().pointSize(), 13) << grid->objectName().toStdString();
    }
}

TEST_F(QuickEntryWizard, TheCalculatorTellsWhatIsWrong)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::PurchasingSelling);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    ts::Table* temp = DM_Livestock->tblTempPurchasingSellingData;
    temp->edit();
    // A negative weight next to a price of 500 makes the calculator refuse and say why.
    temp->fieldByName("Purchase Weight").setValue(-2.0);
    temp->fieldByName("Purchase Price").setValue(500.0);
    click(form, "sbCalcPurchasePricePerWeight");
    EXPECT_TRUE(m_messages.lastText().startsWith("The \"Purchase Weight\" field cannot be negative."));
    temp->edit();
    temp->fieldByName("Purchase Weight").setValue(400.0);
    click(form, "sbCalcPurchasePricePerWeight");
    // 500 divided by 400 gives a price per weight of 1.25.
    EXPECT_DOUBLE_EQ(temp->fieldByName("Purchase Price Per Weight").asFloat(), 1.25);
}

// Each control of the purchasing and selling page shows a field of the record the Finish
// writes to every selected animal, and a typed value goes into that record.
TEST_F(QuickEntryWizard, ThePurchasingAndSellingControlsAreBoundToTheRecordFinishWrites)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::PurchasingSelling);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    QWidget* page = child<QWidget>(form, "tbshtPurchasingSelling");
    ts::Table* temp = DM_Livestock->tblTempPurchasingSellingData;
    ASSERT_TRUE(page && temp);
    QStringList fields;
    // Checks that the field exists in the temp table and that the control's source reads that
    // table, then notes the field. The ASSERT here leaves only the lambda, not the test.
    const auto check = [&](QWidget* control, Platform::DataSource* source, const QString& field) {
        SCOPED_TRACE(control->objectName().toStdString());
        EXPECT_NE(temp->findField(field), nullptr) << field.toStdString();
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->dataSet(), temp);
        fields << field;
    };
    for (auto* c : page->findChildren<Platform::DBCheckBox*>())
        check(c, c->dataSource(), c->dataField());
    for (auto* c : page->findChildren<Platform::DBDateEdit*>())
        check(c, c->dataSource(), c->dataField());
    for (auto* c : page->findChildren<Platform::DBLookupCombo*>())
        check(c, c->dataSource(), c->dataField());
    for (auto* c : page->findChildren<Platform::DBComboBox*>())
        check(c, c->dataSource(), c->dataField());
    // DBEdits whose parent is a DBDateEdit are part of a date control already checked above, so
    // they are skipped to avoid counting their field twice.
    for (auto* c : page->findChildren<Platform::DBEdit*>())
        if (!qobject_cast<Platform::DBDateEdit*>(c->parentWidget()))
            check(c, c->dataSource(), c->dataField());
    fields.sort();
    // removeDuplicates gives the number of entries it removed; 0 means no two controls share a
    // field.
    EXPECT_EQ(fields.removeDuplicates(), 0) << "two controls on one field";

    auto* weight = child<Platform::DBEdit>(form, "dbeSellingWeight");
    ASSERT_NE(weight, nullptr);
    // The selection is replaced by "612", and Tab leaves the control so that the typed value
    // reaches the Selling Weight field.
    weight->setFocus();
    weight->selectAll();
    QTest::keyClicks(weight, "612");
    QTest::keyClick(weight, Qt::Key_Tab);
    EXPECT_DOUBLE_EQ(temp->fieldByName("Selling Weight").asFloat(), 612);
}

// The price per weight names the unit chosen, and no unit while none is chosen (none is stored).
TEST_F(QuickEntryWizard, ThePricePerWeightNamesOnlyAChosenUnit)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::PurchasingSelling);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    QLabel* purchase = child<QLabel>(form, "lblPurchasePerUnits");
    QLabel* selling = child<QLabel>(form, "lblSellingPerUnits");
    ASSERT_TRUE(purchase && selling);
    // Both labels read "per weight unit" while no unit is chosen.
    EXPECT_EQ(purchase->text(), "per weight unit");
    EXPECT_EQ(selling->text(), "per weight unit");
    ts::Table* temp = DM_Livestock->tblTempPurchasingSellingData;
    temp->edit();
    // Choosing Kg as the purchase unit changes only the purchase label; the selling label keeps
    // its default.
    temp->fieldByName("Purchase Weight Units").setValue("Kg");
    EXPECT_EQ(purchase->text(), "per Kg");
    EXPECT_EQ(selling->text(), "per weight unit");
}

// New, then typing at once: on every record page the keys go into the new row's first cell.
// A row nothing was typed into is never stored or applied: New again and Save drop it, and
// Finish applies the typed row alone.
TEST_F(QuickEntryWizard, TypingAfterNewFillsTheNewRowAndBlankRowsAreNeverApplied)
{
    struct Case {
        QuickEntryKind kind;
        const char* typed;
        const char* table;
        const char* check;
    };
    // Typed is the text for the first editable column. For the date columns, 3/1/2026 must be
    // stored as 2026-03-01; LIKE lets a time part follow it.
    const Case cases[] = {
        {QuickEntryKind::Medical, "3/1/2026", "MedicalRecords", "\"Date Administered\" LIKE '2026-03-01%'"},
        {QuickEntryKind::Feed, "Oats", "FeedRecords", "\"Type of Feed\" = 'Oats'"},
        {QuickEntryKind::Test, "3/1/2026", "TestRecords", "\"Date Tested\" LIKE '2026-03-01%'"},
        {QuickEntryKind::Expense, "3/1/2026", "Expenses", "\"Date\" LIKE '2026-03-01%'"},
    };
    for (const Case& c : cases) {
        const QuickEntryRecordPageInfo& info = *QuickEntryRecordPageOf(c.kind);
        SCOPED_TRACE(info.gridName);
        TfrmQuickEntryWizard* form = open(c.kind);
        ASSERT_NE(form, nullptr);
        // The form is made the active window so that the focus New gives the grid is what
        // focusWidget reports.
        QApplication::setActiveWindow(form);
        selectEveryAnimalAndGoOn(form);
        auto* grid = child<Platform::DataGrid>(form, info.gridName);
        click(form, info.newButton);
        ASSERT_EQ(QApplication::focusWidget(), grid->view());
        EXPECT_EQ(grid->focusedColumn(), grid->firstEditableColumn());
        // Tab commits the typed cell before the next New.
        type(c.typed);
        press(Qt::Key_Tab);
        // Two more New clicks and a Save leave blank rows. They are dropped, so one row remains
        // and the table is back in Browse.
        click(form, info.newButton);
        click(form, info.newButton);
        click(form, info.saveButton);
        ts::Table* temp = QuickEntryTempTable(c.kind);
        EXPECT_EQ(temp->state(), ts::DataSet::State::Browse);
        EXPECT_EQ(temp->recordCount(), 1);
        // A blank row is again in progress at Finish, and the typed row alone is still applied: 3
        // rows in the table, all matching the check.
        click(form, info.newButton);
        m_messages.clear();
        m_messages.queueAnswer(true);
        click(form, "bitbtnFinish");
        EXPECT_EQ(m_messages.lastText(), "Process complete.") << m_messages.errors().join("\n").toStdString();
        EXPECT_EQ(count(c.table), 3);
        EXPECT_EQ(count(c.table, c.check), 3);
        delete frmQuickEntryWizard.data();
    }
}

// Finish with nothing entered on a record page says so and asks whether to exit: No keeps the
// wizard open, Yes closes it; nothing is applied either way.
TEST_F(QuickEntryWizard, FinishWithNothingEnteredSaysSo)
{
    TfrmQuickEntryWizard* form = open(QuickEntryKind::Medical);
    ASSERT_NE(form, nullptr);
    selectEveryAnimalAndGoOn(form);
    // New and Save with nothing typed, then New again, leaves no entered record.
    click(form, "sbNewMedicalRecord");
    click(form, "bitbtnSaveMedicalRecord");
    click(form, "sbNewMedicalRecord");
    // The exit question, the last one asked, gets the No queued last, so the wizard stays open.
    m_messages.queueAnswer(true);
    m_messages.queueAnswer(false);
    click(form, "bitbtnFinish");
    EXPECT_EQ(m_messages.lastText(),
              "You did not enter any medical records.\r\nDo you want to exit without applying any data?");
    EXPECT_TRUE(form->isVisible());
    // Yes to both questions closes the wizard, still without writing any medical record.
    m_messages.queueAnswer(true);
    m_messages.queueAnswer(true);
    click(form, "bitbtnFinish");
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(count("MedicalRecords"), 0);
}

// Tables that cannot be refilled are told once, with their reason: without the archive of
// the local tables, and with an archive that lacks them.
TEST_F(QuickEntryWizard, TablesThatCannotBeRefilledAreToldWithTheirReason)
{
    const QString archive = GetCommonFolder() + QDir::separator() + "Local.zip";
    ASSERT_TRUE(QFile::exists(archive));
    // A folder that holds only a text file; once zipped, it gives an archive without any of the
    // tables.
    ASSERT_TRUE(QDir().mkpath(path("NoTables")));
    QFile note(path("NoTables/Readme.txt"));
    ASSERT_TRUE(note.open(QIODevice::WriteOnly));
    note.write("no tables");
    note.close();
    // First with no archive at all, then with an archive that lacks the tables.
    for (const bool withArchive : {false, true}) {
        SCOPED_TRACE(withArchive ? "an archive without the tables" : "no archive");
        QFile::remove(archive);
        if (withArchive) {
            ASSERT_TRUE(ZipFolder(path("NoTables"), archive, false));
        }
        // Removing the error log and clearing the messages leaves only this opening's report for
        // the told-once check.
        QFile::remove(Platform::errorLogFileName());
        m_messages.clear();
        // The wizard does not open when its tables cannot be refilled.
        EXPECT_EQ(OpenQuickEntryWizard(QuickEntryKind::Medical), nullptr);
        expectToldOnceWithItsReason(m_messages, OpenTablesFailedMessage());
    }
}
