/*
 * Builds the four Quick Entry record pages from a static table of settings for each kind, and
 * wires each page's buttons and grid to that kind's temporary table. QuickEntryRecordPages()
 * supplies the settings. The constructor turns them into object names, instructions and list
 * buttons, and bind() later attaches the table and makes the grid's columns and drop-down editors
 * once. Each page keeps a reference to its row of the table, and listButtonFor pairs lookups with
 * list buttons by position. Editing a pick-list cell copies the chosen list row's defaults into
 * the record.
 */
#include "screens/quickentry/QuickEntryRecordPage.h"
#include "ui_QuickEntryRecordPage.h"

#include "screens/lists/fListEditor.h"

#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "platform/widgets/GridGlyphs.h"

#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pVRKCommon.h"
#include "platform/core/GaugeAndFocus.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/EmptyListCheck.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridModel.h"
#include "platform/tablestore/Table.h"

namespace ts = Platform::TableStore;

namespace {

// These getters are stored as function pointers in the page table and are called at bind time, so
// they see DM_VRKLists as it is then; each gives nullptr while that data module is absent.
ts::Table* medicineList()
{
    return DM_VRKLists ? DM_VRKLists->tblMedicineList : nullptr;
}
ts::Table* feedList()
{
    return DM_VRKLists ? DM_VRKLists->tblTypeOfFeedList : nullptr;
}
ts::Table* testDescriptionsList()
{
    return DM_VRKLists ? DM_VRKLists->tblTestDescriptionsList : nullptr;
}
ts::Table* testResultsList()
{
    return DM_VRKLists ? DM_VRKLists->tblTestResultsList : nullptr;
}
ts::Table* expensesList()
{
    return DM_VRKLists ? DM_VRKLists->tblExpensesList : nullptr;
}

// One entry per line of the memo, and the page sizes its memo by the count: a page with a meaning
// gets seven lines, and the test page, whose meaning is null, gets six.
QStringList instructions(const char* first, const char* meaning)
{
    QStringList lines{QString::fromUtf8(first), QString(), QStringLiteral("Important:"),
                      QStringLiteral("This information will be copied to every the animal in the Selected list on the "
                                     "first page of this wizard.")};
    if (meaning)
        lines << QString::fromUtf8(meaning);
    lines << QString() << QStringLiteral("Once all the data is correctly entered, press the Finish button.");
    return lines;
}

} // namespace

// Built once on the first call and kept for the program's run; every QuickEntryRecordPage holds a
// reference to its row, so a page must be built from a row of this vector, not from a copy that
// dies sooner. The rows are medical, feed, test, expense.
const std::vector<QuickEntryRecordPageInfo>& QuickEntryRecordPages()
{
    // The test page has no layout getter, so initializeGrid keeps its design layout. It alone has
    // two lookups, and its list buttons captioned TD and TR follow the same order as those
    // lookups, which listButtonFor relies on.
    static const std::vector<QuickEntryRecordPageInfo> pages = {
        {QuickEntryKind::Medical,
         "tbshtMedicalRecords",
         "dxDBGridMedRec",
         "Medical Record ID",
         "sbNewMedicalRecord",
         "sbDeleteMedicalRecord",
         "bitbtnSaveMedicalRecord",
         "rxsbMedRecGoto",
         "Prev",
         "dbnMedicalRecords",
         "Are you sure you want to delete the current medical record?",
         "Medicine",
         GetMedicalRecordsGridFileName,
         {{"Date Administered", "", false, {}},
          {"Medicine", "", false, {}},
          {"Amount", "", false, {}},
          {"Amount Units", "Units", false, {"cc's", "dose", "each", "g", "gal", "L", "ml", "Treatment"}},
          {"Unit_Cost", "", false, {}},
          {"Total_Cost", "", true, {}},
          {"Reason", "", false, {}}},
         {{"Medicine", medicineList, "Medicine", "Medicine"}},
         {{"sbMedicineList", "", "Edit the Medicine list", "MedicineList.DB"}},
         instructions("Add the appropriate medical records below.",
                      "This means that the amount entered is for each animal.")},
        {QuickEntryKind::Feed,
         "tbshtFeedRecords",
         "dxDBGridFeedRec",
         "Feed ID",
         "sbNewFeedRecord",
         "sbDeleteFeedRecord",
         "bitbtnSaveFeedRecords",
         "rxsbFeedRecGoto",
         "Prior",
         "dbnFeedRecords",
         "Are you sure you want to delete the current feed record?",
         "Type of Feed",
         GetFeedRecordsGridFileName,
         {{"Type of Feed", "", false, {}},
          {"Start Date", "", false, {}},
          {"End Date", "", false, {}},
          {"Number of Days Fed", "", true, {}},
          {"Amount Per Day", "", false, {}},
          {"Amount Units", "", false, {"gal", "L", "Kg", "lbs", "bu"}},
          {"Unit Price", "", false, {}},
          {"Cost Per Day", "", true, {}},
          {"Total Cost For Days Fed", "", true, {}}},
         {{"Type of Feed", feedList, "Type of Feed", "Type of Feed"}},
         {{"sbFeedList", "", "Edit the Type of Feed list", "TypeOfFeedList.DB"}},
         instructions("Add the appropriate feed records below.",
                      "This means that the amount and costs entered is for each animal.")},
        {QuickEntryKind::Test,
         "tbshtTestRecords",
         "dxDBGridTestRec",
         "Test Record ID",
         "sbNewTestRecord",
         "sbDeleteTestRecord",
         "bitbtnSaveTestRecord",
         "rxsbTestRecGoto",
         "Prior",
         "dbnTestRecords",
         "Are you sure you want to delete the current test record?",
         "Test Description",
         nullptr,
         {{"Date Tested", "", false, {}},
          {"Test Description", "", false, {}},
          {"Test Result", "", false, {}},
          {"Reason", "", false, {}},
          {"Test Record ID", "", false, {}, true},
          {"Animal ID", "", false, {}, true}},
         {{"Test Description", testDescriptionsList, "Test Description", "Test Descriptions"},
          {"Test Result", testResultsList, "Test Result", "Test Results"}},
         {{"sbTestDescriptionsList", "TD", "Edit the Test Descriptions list", "TestDescriptionsList.DB"},
          {"sbTestResultsList", "TR", "Edit the Test Results list", "TestResultsList.DB"}},
         instructions("Add the appropriate test records below.", nullptr)},
        {QuickEntryKind::Expense,
         "tbshtExpenses",
         "dxDBGridExpenses",
         "Expense ID",
         "sbNewExpenseRecord",
         "sbDeleteExpenseRecord",
         "bitbtnSaveExpenseRecord",
         "rxsbExpenseRecGoto",
         "Prior",
         "dbnExpenses",
         "Are you sure you want to delete the current expense record?",
         "Description of Expense",
         GetExpenseRecordsGridFileName,
         {{"Date", "", false, {}}, {"Description of Expense", "", false, {}}, {"Amount", "", false, {}}},
         {{"Description of Expense", expensesList, "Description of Expense", "Expense Descriptions"}},
         {{"sbExpenseList", "", "Edit the Expense Descriptions list", "ExpensesList.DB"}},
         instructions("Add the appropriate expenses below.", "This means that the amount entered is for each animal.")},
    };
    return pages;
}

// A linear search of the table; a kind with no row gives nullptr.
const QuickEntryRecordPageInfo* QuickEntryRecordPageOf(QuickEntryKind kind)
{
    for (const QuickEntryRecordPageInfo& p : QuickEntryRecordPages())
        if (p.kind == kind)
            return &p;
    return nullptr;
}

QuickEntryRecordPage::QuickEntryRecordPage(const QuickEntryRecordPageInfo& info, QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::QuickEntryRecordPage>()), m_info(info)
{
    ui->setupUi(this);
    setObjectName(QString::fromLatin1(info.pageName));
    ui->memoInstructions->setPlainText(info.instructions.join(QLatin1Char('\n')));
    const QFontMetrics metrics(ui->memoInstructions->font());
    // One line spacing per instruction line plus 12, with no allowance for wrapping; seven lines
    // at a 15-pixel spacing give 117 pixels.
    ui->memoInstructions->setFixedHeight(metrics.lineSpacing() * int(info.instructions.size()) + 12);

    ui->sbNew->setObjectName(QString::fromLatin1(info.newButton));
    ui->sbDelete->setObjectName(QString::fromLatin1(info.deleteButton));
    ui->bitbtnSave->setObjectName(QString::fromLatin1(info.saveButton));
    ui->dbnRecords->setObjectName(QString::fromLatin1(info.navigator));
    ui->dxDBGridRecords->setObjectName(QString::fromLatin1(info.gridName));
    // Each move button is named prefix plus suffix: rxsbMedRecGoto and Prev give
    // rxsbMedRecGotoPrev, while the feed page's Prior gives rxsbFeedRecGotoPrior.
    const QString nav = QString::fromLatin1(info.navPrefix);
    const struct {
        Platform::RepeatButton* button;
        QString suffix;
        GridGlyph glyph;
    } moves[] = {
        {ui->rxsbGotoFirst, QStringLiteral("First"), GridGlyph::First},
        {ui->rxsbGotoPrior, QString::fromLatin1(info.priorName), GridGlyph::Prior},
        {ui->rxsbGotoNext, QStringLiteral("Next"), GridGlyph::Next},
        {ui->rxsbGotoLast, QStringLiteral("Last"), GridGlyph::Last},
    };
    for (const auto& m : moves) {
        m.button->setObjectName(nav + m.suffix);
        m.button->setIcon(GridGlyphIcon(m.glyph));
        m.button->setIconSize(QSize(16, 16));
    }
    // Only Prior and Next are set repeating, with 75 as both timings; First and Last are not.
    ui->rxsbGotoPrior->setRepeating(true, 75, 75);
    ui->rxsbGotoNext->setRepeating(true, 75, 75);

    // The list buttons go first in the panel.
    int at = 0;
    // Each list button is inserted at the next index from 0, so the buttons keep the order of
    // listButtons ahead of the panel's designed buttons. An empty caption gets the
    // customize-columns glyph instead of text.
    for (const RecordListButton& b : info.listButtons) {
        auto* button = new QToolButton(this);
        button->setObjectName(QString::fromLatin1(b.name));
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setMinimumSize(24, 24);
        if (*b.caption) {
            button->setText(QString::fromUtf8(b.caption));
        } else {
            button->setIcon(GridGlyphIcon(GridGlyph::CustomizeColumns));
            button->setIconSize(QSize(16, 16));
        }
        // The pointer refers to a string literal in the page table, so the lambda's copy of it
        // stays valid.
        const char* table = b.table;
        connect(button, &QToolButton::clicked, this, [this, table] { editList(table); });
        ui->layoutButtons->insertWidget(at++, button);
        m_listButtons.push_back(button);
    }

    // The row source and the data source start with no data set; bind() gives both the temporary
    // table.
    m_rows = new Platform::DataSetRowSource(nullptr, this);
    m_source = new Platform::DataSource(this);
    using Button = Platform::DBNavigator::Button;
    ui->dbnRecords->setDataSource(m_source);
    // The navigator shows only Cancel, the two bookmark buttons and Locate, since the record moves
    // have their own buttons.
    ui->dbnRecords->setVisibleButtons({Button::Cancel, Button::SaveBookmark, Button::RestoreBookmark, Button::Locate});
    const QString locateField = QString::fromUtf8(info.locateField);
    connect(ui->dbnRecords, &Platform::DBNavigator::locateDialogCreated, this,
            [locateField](Platform::LocateDialog* dialog) { SetupLocateDialog(dialog, locateField, true); });

    Platform::DataGrid* grid = ui->dxDBGridRecords;
    connect(ui->rxsbGotoFirst, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoFirst);
    connect(ui->rxsbGotoPrior, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoPrior);
    connect(ui->rxsbGotoNext, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoNext);
    connect(ui->rxsbGotoLast, &Platform::RepeatButton::activated, grid, &Platform::DataGrid::gotoLast);
    connect(ui->sbNew, &QToolButton::clicked, this, &QuickEntryRecordPage::newRecord);
    connect(ui->sbDelete, &QToolButton::clicked, this, &QuickEntryRecordPage::deleteRecord);
    connect(ui->bitbtnSave, &QPushButton::clicked, this, &QuickEntryRecordPage::saveRecords);
}

QuickEntryRecordPage::~QuickEntryRecordPage()
{
    // Detaches the grid from m_rows before the page's children, the grid and m_rows among them,
    // are deleted.
    ui->dxDBGridRecords->setSource(nullptr);
}

Platform::DataGrid* QuickEntryRecordPage::grid() const
{
    return ui->dxDBGridRecords;
}

// Matches the lookup by address to its index in m_info.lookups and returns the list button at the
// same index. With no match it falls back to the first button, and with no buttons to nullptr.
QToolButton* QuickEntryRecordPage::listButtonFor(const RecordLookupColumn& lookup) const
{
    for (size_t i = 0; i < m_info.lookups.size() && i < m_listButtons.size(); ++i)
        if (&m_info.lookups[i] == &lookup)
            return m_listButtons[i];
    return m_listButtons.empty() ? nullptr : m_listButtons.front();
}

// m_temp and both sources are rebound on every call. The columns and editors are made only while
// the grid has none, so a second bind keeps the first call's columns and does not connect
// cellEdited again.
void QuickEntryRecordPage::bind(ts::Table* temp)
{
    m_temp = temp;
    m_rows->setDataSet(temp);
    m_source->setDataSet(temp);
    Platform::DataGrid* grid = ui->dxDBGridRecords;
    grid->setSource(m_rows);
    grid->setKeyFieldName(QString::fromLatin1(m_info.keyField));
    if (grid->columnCount() > 0)
        return;
    grid->beginUpdate();
    for (const RecordColumn& c : m_info.columns) {
        Platform::GridColumn* column = grid->addColumn(QString::fromUtf8(c.field), QString::fromUtf8(c.caption));
        column->setReadOnly(c.readOnly);
        // Wide enough for its title; a layout file may say otherwise.
        column->setWidth(qMax(80, QFontMetrics(grid->headerFont()).horizontalAdvance(column->caption()) + 16));
        column->setVisible(!c.hidden);
    }
    // The drop-down columns: a pick list's values, or a fixed choice.
    for (const RecordColumn& c : m_info.columns) {
        // The last lookup whose field matches wins. A column with neither a lookup nor fixed items
        // keeps its plain editor, while medical's Amount Units, with items only, gets a fixed
        // list.
        const RecordLookupColumn* lookup = nullptr;
        for (const RecordLookupColumn& l : m_info.lookups)
            if (qstrcmp(l.field, c.field) == 0)
                lookup = &l;
        if (!lookup && c.items.isEmpty())
            continue;
        Platform::GridCellEditor editor;
        editor.kind = Platform::GridCellEditor::Kind::PickList;
        editor.items = c.items;
        if (lookup) {
            editor.list = lookup->list();
            editor.listField = QString::fromUtf8(lookup->listField);
            editor.emptyListText = QString::fromUtf8(lookup->listText);
            // The button is found now and captured, so the editor's editList action clicks this
            // page's matching list button, or does nothing when there is none.
            editor.editList = [button = listButtonFor(*lookup)] {
                if (button)
                    button->click();
            };
        }
        grid->columnByField(QString::fromUtf8(c.field))->setCellEditor(std::move(editor));
    }
    grid->endUpdate();
    connect(grid, &Platform::DataGrid::cellEdited, this, &QuickEntryRecordPage::fillPickListDefaults);
    grid->markDefaults();
}

void QuickEntryRecordPage::fillPickListDefaults(Platform::GridColumn* column)
{
    // Only columns with a lookup act; other columns, a lookup without a list table, and an unbound
    // page return at once.
    const RecordLookupColumn* lookup = nullptr;
    for (const RecordLookupColumn& l : m_info.lookups)
        if (column->fieldName() == QString::fromUtf8(l.field))
            lookup = &l;
    ts::Table* list = lookup ? lookup->list() : nullptr;
    if (!list || !m_temp)
        return;
    // The defaults of the chosen row; a failure here keeps the choice.
    Platform::quietly("QuickEntryRecordPage", "a failure here keeps the choice without its defaults", [&] {
        // Reads the value just stored in the edited field; an empty value fills nothing.
        const QString text = m_temp->fieldByName(column->fieldName()).asString();
        if (text.isEmpty())
            return;
        const int field = list->fieldByName(QString::fromUtf8(lookup->listField)).index();
        // A linear scan for the first row whose list field equals the value, ignoring case, so
        // "penicillin" matches "Penicillin". That row's fields, keyed by the list's field names,
        // are handed to FillPickListDefaults with the page's kind and the temporary table.
        for (int r = 0; r < list->recordCount(); ++r)
            if (list->valueAt(r, field).toString().compare(text, Qt::CaseInsensitive) == 0) {
                QVariantMap chosen;
                for (int f = 0; f < list->fieldCount(); ++f)
                    chosen.insert(list->field(f).fieldName(), list->valueAt(r, f));
                FillPickListDefaults(m_info.kind, QString::fromUtf8(lookup->field), chosen, *m_temp);
                break;
            }
    });
}

void QuickEntryRecordPage::initializeGrid()
{
    Platform::DataGrid* grid = ui->dxDBGridRecords;
    InitializeGrid(grid, false);
    // Tab past the last cell appends a row.
    grid->setAppendsOnTab(true);
    // Only pages with a layout getter load a saved layout; the test page keeps the design columns.
    if (m_info.layoutFile) {
        grid->setLayoutFileName(m_info.layoutFile());
        grid->loadLayout();
        grid->clearFilter();
    }
}

void QuickEntryRecordPage::newRecord()
{
    // No table bound, nothing to add.
    if (!m_temp)
        return;
    Platform::quietly("QuickEntryRecordPage", "the page stays as it was; New can be pressed again", [&] {
        if (!m_temp->isActive())
            m_temp->open();
        // Ends any cell edit on the current row before appending, so a value being typed stays on
        // its own row.
        ui->dxDBGridRecords->finishCellEditing();
        m_temp->append();
        // Typing goes at once into the new row's first cell that takes it.
        SetFocusSafely(ui->dxDBGridRecords);
    });
}

void QuickEntryRecordPage::saveRecords()
{
    // Posts any pending edit of the temporary table and reports a failure under the wizard's name.
    PostDataSetOrReport(m_temp, QStringLiteral("frmQuickEntryWizard"));
}

void QuickEntryRecordPage::deleteRecord()
{
    if (!m_temp)
        return;
    // Nothing is deleted unless the kind's question is answered Yes; the grid is refreshed after
    // the delete.
    if (!Platform::messages().askYesNo(QString::fromUtf8(m_info.deleteQuestion)))
        return;
    DeleteCurrentRecord(m_temp);
    RefreshGrid(ui->dxDBGridRecords, false);
}

void QuickEntryRecordPage::editList(const char* table)
{
    // Opens the List Editor on the named pick-list table in the database folder.
    ShowListEditor(GetDatabaseFolder(), QString::fromLatin1(table));
}
