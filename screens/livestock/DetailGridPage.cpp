/*
 * A page that shows one detail grid with its button bar and navigator, built from a
 * DetailGridPageInfo. setup must run first: it keeps a pointer to that info, adds the columns,
 * feeds the grid from the data set through a DataSetRowSource, sets the cell editors and commands,
 * and then adds the navigator and an optional filter button; initializeLayout later applies the
 * stored layout. The grid's editing signals go to listChosen, cellEdited and focusedColumnChanged,
 * which run the data module's rules inside runGuarded. The New, Save, Delete and Quick Entry
 * handlers first finish any open cell editor. Because only a pointer is kept, the info passed to
 * setup must outlive the page.
 */
#include "screens/livestock/DetailGridPage.h"
#include "ui_DetailGridPage.h"

#include "screens/livestock/LivestockIcons.h"
#include "screens/livestock/pLivestockData.h"

#include "screens/quickentry/fQuickEntryWizard.h"

#include "components/dxGridMenus.h"
#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "database/dLivestock.h"
#include "database/dLivestockLayouts.h"
#include "database/pAnimalRules.h"
#include "database/pCommonDB.h"
#include "database/pDetailRules.h"
#include "platform/core/GaugeAndFocus.h"

#include "platform/core/Messages.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"

#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridPrint.h"
#include "platform/tablestore/DataSet.h"

#include <QAbstractItemDelegate>
#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QToolButton>
#include <QTreeView>

#include <algorithm>

TDetailGridPage::TDetailGridPage(QWidget* parent) : QWidget(parent), ui(std::make_unique<Ui::TDetailGridPage>())
{
    ui->setupUi(this);
    // The bar's preview request is passed on with this page as its argument.
    connect(ui->gridButtons, &TGridButtonBar::previewRequested, this, [this] { emit previewRequested(this); });
}

TDetailGridPage::~TDetailGridPage() = default;

namespace {

// Widths before any layout file: each column shows its whole title and, for text, up to 20
// characters of its field (a medicine's name is not cut to "IBR-BVD-PI...").
void setStartingWidths(Platform::DataGrid* grid, Platform::TableStore::DataSet* dataSet)
{
    using Platform::TableStore::FieldType;
    const QFontMetrics cells(grid->cellFont());
    const QFontMetrics titles(grid->headerFont());
    for (int i = 0; i < grid->columnCount(); ++i) {
        Platform::GridColumn* c = grid->column(i);
        // The caption gets 24 pixels of padding, and a column never becomes narrower than it
        // already is.
        int width = std::max(c->width(), titles.horizontalAdvance(c->caption()) + 24);
        if (const Platform::TableStore::Field* f = dataSet ? dataSet->findField(c->fieldName()) : nullptr) {
            // A text field counts at most 20 characters: a 30-character field is sized for 20, and
            // an 8-character field with a 7-pixel average character gets 68 pixels.
            if (f->type() == FieldType::Alpha)
                width = std::max(width, std::min(f->size(), 20) * cells.averageCharWidth() + 12);
            else if (f->type() == FieldType::Date)
                width = std::max(width, cells.horizontalAdvance(QStringLiteral("12/31/2000")) + 12);
        }
        c->setWidth(width);
    }
}

} // namespace

Platform::DataGrid* TDetailGridPage::grid() const
{
    return ui->grid;
}

TGridButtonBar* TDetailGridPage::buttonBar() const
{
    return ui->gridButtons;
}

void TDetailGridPage::setup(const DetailGridPageInfo& info, Platform::TableStore::DataSet* dataSet,
                            Platform::ComponentPrinter* printer)
{
    // Only the pointer is kept; the accessors and command handlers below read the info through it.
    m_info = &info;
    Platform::DataGrid* g = ui->grid;
    g->setObjectName(QString::fromLatin1(info.grid));
    ui->gridButtons->setObjectName(g->objectName() + QStringLiteral("Buttons"));
    g->setKeyFieldName(QString::fromLatin1(info.keyField));
    g->beginUpdate();
    for (const DetailColumn& c : info.columns) {
        Platform::GridColumn* column =
            g->addColumn(QString::fromLatin1(c.field), c.caption ? QString::fromLatin1(c.caption) : QString(),
                         c.name ? g->objectName() + QString::fromLatin1(c.name) : QString());
        column->setVisible(!c.hidden);
        column->setReadOnly(c.readOnly);
        if (c.displayFormat)
            column->setDisplayFormat(QString::fromLatin1(c.displayFormat));
        // The count footer goes on the column whose field matches countField exactly, case
        // included, and starts out reading "Count is 0".
        if (info.countField && QLatin1String(info.countField) == QLatin1String(c.field)) {
            column->setFooterSummaryType(Platform::SummaryType::Count);
            column->setFooterFormat(QStringLiteral("Count is 0"));
        }
    }
    g->endUpdate();
    // Widths are set after endUpdate, once every column exists; the source and data set are
    // attached only afterwards.
    setStartingWidths(g, dataSet);
    m_dataSet = dataSet;
    // The row source is owned by the page.
    m_source = new Platform::DataSetRowSource(dataSet, this);
    g->setSource(m_source);
    // setupEditors and setupCommands read m_info and the grid's name, which are both set by now.
    setupEditors();
    setupCommands();
    ui->gridButtons->setup(info.buttons, g);
    // The bar holds up to twenty controls: the page's own ones sit as close as the grid
    // buttons, so the row fits a 1024-pixel screen beside the animals' list.
    ui->gridButtons->extraLayout()->setSpacing(ui->layCommands->spacing());
    AttachGridPopupMenus(g);
    if (printer)
        m_link = printer->addLink(g, {}, QString::fromLatin1(info.printLink));

    // The data source must exist before setupNavigator, which binds the navigator to it; filter
    // uses it too.
    m_dataSource = new Platform::DataSource(dataSet, this);
    setupNavigator();
    if (info.filterButton) {
        m_filterDialog = new Platform::FilterDialog(this);
        auto* button = new QToolButton(ui->gridButtons);
        button->setObjectName(QString::fromLatin1(info.filterButton));
        // Without a hint, the tooltip is built from the record noun: a noun "treatment" gives
        // "Filter the treatments".
        button->setToolTip(info.filterHint ? QString::fromLatin1(info.filterHint)
                                           : QStringLiteral("Filter the ")
                                                 + QString::fromLatin1(info.buttons.recordNoun) + QStringLiteral("s"));
        // No focus, so clicking the button leaves an open cell editor open.
        button->setFocusPolicy(Qt::NoFocus);
        ApplyLivestockIcon(button, LivestockIcon::Filter);
        ui->gridButtons->extraLayout()->addWidget(button);
        connect(button, &QToolButton::clicked, this, [this] { filter(); });
    }
}

void TDetailGridPage::setupNavigator()
{
    Platform::DBNavigator* nav = ui->dbnNavigator;
    // A page with no navigator name keeps the navigator hidden.
    nav->setVisible(m_info->navigator != nullptr);
    if (!m_info->navigator)
        return;
    using Button = Platform::DBNavigator::Button;
    nav->setObjectName(QString::fromLatin1(m_info->navigator));
    nav->setDataSource(m_dataSource);
    nav->setVisibleButtons({Button::Cancel, Button::SaveBookmark, Button::RestoreBookmark, Button::Locate});
    nav->setHint(Button::Cancel, QStringLiteral("Cancel changes made to current record"));
    nav->setHint(Button::SaveBookmark, QStringLiteral("Bookmark current record"));
    nav->setHint(Button::RestoreBookmark, QStringLiteral("Go back to saved bookmark"));
    nav->setHint(Button::Locate,
                 QStringLiteral("Locate a specific ") + QString::fromLatin1(m_info->buttons.recordNoun));
    nav->setRepeat(500, 100);
}

Platform::DBNavigator* TDetailGridPage::navigator() const
{
    // nullptr before setup and on pages without a navigator, even though the widget exists.
    return m_info && m_info->navigator ? ui->dbnNavigator : nullptr;
}

bool TDetailGridPage::filter()
{
    Platform::DataGrid* g = ui->grid;
    // The dialog and data source built in setup do the filtering; once it is applied, the grid is
    // shown as filtered.
    return ExecuteFilter(m_dataSource, m_filterDialog, [g] { ShowFilteredGrid(g, true); });
}

void TDetailGridPage::initializeLayout()
{
    // Before setup there is no info to lay the grid out from.
    if (!m_info)
        return;
    Platform::DataGrid* g = ui->grid;
    InitializeGrid(g, m_info->readOnly);
    // A page that adds rows with New adds one when Tab leaves the last row's last cell.
    g->setAppendsOnTab(!m_info->readOnly && m_info->commands.newButton);
    // The file and section must be set before loadLayout reads them.
    g->setLayoutFileName(m_info->layoutFile());
    if (m_info->layoutSection)
        g->setLayoutSection(QString::fromLatin1(m_info->layoutSection));
    g->loadLayout();
    // A filter saved with the layout is cleared right after loading unless the page keeps stored
    // filters.
    if (!m_info->keepsStoredFilter)
        g->clearFilter();
}

// ---- editing -------------------------------------------------------------------------------

void TDetailGridPage::setupEditors()
{
    Platform::DataGrid* g = ui->grid;
    // Read-only pages keep the grid's default editors and connect none of the editing signals.
    if (m_info->readOnly)
        return;
    for (const DetailColumn& c : m_info->columns)
        if (Platform::GridColumn* column = g->columnByField(QString::fromLatin1(c.field)))
            column->setCellEditor(cellEditorOf(c));
    connect(g, &Platform::DataGrid::listChosen, this, &TDetailGridPage::listChosen);
    connect(g, &Platform::DataGrid::cellEdited, this, &TDetailGridPage::cellEdited);
    if (m_info->commands.daysFedOnColumnChange)
        connect(g, &Platform::DataGrid::focusedColumnChanged, this, &TDetailGridPage::focusedColumnChanged);
    if (m_info->commands.breeding) {
        // focusChanged fires for the whole application; only a move from outside the grid into it
        // or one of its editors counts as entering, so moving between cells does not.
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget* old, QWidget* now) {
            const auto inGrid = [this](QWidget* w) { return w && (w == ui->grid || ui->grid->isAncestorOf(w)); };
            if (inGrid(now) && !inGrid(old))
                gridEntered();
        });
    }
}

// A list column drops down its pick list laid out by the data module's grid layout (with the
// empty-list question), a pick-list column offers its fixed choice, a check column toggles
// "Y"/"N"; text never runs past its field's size.
Platform::GridCellEditor TDetailGridPage::cellEditorOf(const DetailColumn& c) const
{
    using Kind = Platform::GridCellEditor::Kind;
    Platform::GridCellEditor e;
    // Every kind of editor is held to its field's size.
    e.limitToFieldSize = true;
    switch (c.kind) {
    case DetailColumnKind::Plain:
        e.kind = Kind::Text;
        break;
    case DetailColumnKind::Check:
        e.kind = Kind::Check;
        break;
    case DetailColumnKind::PickList:
        e.kind = Kind::PickList;
        e.items = c.picks;
        break;
    case DetailColumnKind::List: {
        e.kind = Kind::LookupList;
        e.name =
            ui->grid->objectName() + QString::fromLatin1(c.field).remove(QLatin1Char(' ')) + QStringLiteral("Editor");
        // When no layout has this name, the editor gets no list, lookup field or columns.
        if (const GridLookupLayout* layout = FindGridLookupLayout(QString::fromLatin1(c.layout))) {
            e.list = GridLookupLayoutList(*layout);
            e.listField = QString::fromLatin1(layout->lookupField);
            for (const GridLookupColumn& column : layout->columns)
                e.listColumns.append({QString::fromLatin1(column.field), column.widthChars,
                                      column.title ? QString::fromLatin1(column.title) : QString()});
        }
        if (c.emptyListText)
            e.emptyListText = QString::fromLatin1(c.emptyListText);
        if (c.listButton) {
            // The list button sits in this page's bar once the screen has added it.
            e.editList = [this, button = QString::fromLatin1(c.listButton)] {
                if (auto* b = findChild<QAbstractButton*>(button))
                    b->click();
            };
        }
        e.textMayBeDeleted = c.textMayBeDeleted;
        break;
    }
    }
    return e;
}

void TDetailGridPage::listChosen(Platform::GridColumn* column)
{
    // Only a column whose editor has a list, on a page with a data set, can apply a close-up rule.
    Platform::TableStore::DataSet* list = column->cellEditor().list;
    if (!list || !m_dataSet)
        return;
    // Fields match case-insensitively, and every matching column with a close-up rule applies it,
    // each inside runGuarded.
    for (const DetailColumn& c : m_info->columns)
        if (c.closeUp != ListCloseUp::None
            && column->fieldName().compare(QLatin1String(c.field), Qt::CaseInsensitive) == 0)
            Platform::runGuarded("TDetailGridPage::listChosen",
                                 [&] { ApplyListCloseUp(c.closeUp, *list, *m_dataSet); });
}

void TDetailGridPage::cellEdited()
{
    // Breeding pages only: the due date is recalculated after each edit made while the row is
    // being edited.
    if (m_info->commands.breeding && m_dataSet && m_dataSet->isEditing())
        Platform::runGuarded("TDetailGridPage::cellEdited", [] { CalculateDueDate(); });
}

void TDetailGridPage::focusedColumnChanged()
{
    if (!m_dataSet || !m_dataSet->isActive())
        return;
    using State = Platform::TableStore::DataSet::State;
    Platform::runGuarded("TDetailGridPage::focusedColumnChanged", [this] {
        // The rule gets the editing and inserting state and both dates; the days-fed field is
        // written only when it returns a value, otherwise it is left as it is.
        const std::optional<double> days =
            DaysFedOnColumnChange(m_dataSet->isEditing(), m_dataSet->state() == State::Insert,
                                  m_dataSet->fieldByName(QStringLiteral("Start Date")).value(),
                                  m_dataSet->fieldByName(QStringLiteral("End Date")).value());
        if (days)
            m_dataSet->fieldByName(QStringLiteral("Number of Days Fed")).setValue(*days);
    });
}

void TDetailGridPage::gridEntered()
{
    // Nothing happens while the data module or its sire query does not exist.
    if (DM_Livestock && DM_Livestock->qryBredToSireLookup)
        SetSireLookupList(DM_Livestock->qryBredToSireLookup);
}

void TDetailGridPage::finishCellEditing()
{
    // The buttons take no focus, so the cell's editor is still open when one is clicked.
    ui->grid->finishCellEditing();
}

void TDetailGridPage::refreshListColumns(Platform::TableStore::DataSet* list)
{
    // When the open cell's list combo shows this very table, the combo refreshes its own list and
    // the table is not refreshed separately; otherwise an active table is refreshed.
    auto* combo = qobject_cast<Platform::DBLookupCombo*>(ui->grid->openCellEditor());
    if (list && combo && combo->lookupTable() == list)
        combo->refreshList();
    else if (list && list->isActive())
        Platform::runGuarded("TDetailGridPage::refreshListColumns", [list] { list->refresh(); });
}

void RefreshDetailListColumns(QWidget* screen, Platform::TableStore::DataSet* list)
{
    if (!screen || !list)
        return;
    // Every detail page anywhere below the screen is told, however deeply it is nested.
    for (TDetailGridPage* page : screen->findChildren<TDetailGridPage*>())
        page->refreshListColumns(list);
}

// ---- commands ------------------------------------------------------------------------------

QAbstractButton* TDetailGridPage::newButton() const
{
    // nullptr before setup and on pages without this command; the same holds for the other three
    // buttons.
    return m_info && m_info->commands.newButton ? ui->sbNew : nullptr;
}

QAbstractButton* TDetailGridPage::saveButton() const
{
    return m_info && m_info->commands.saveButton ? ui->bitbtnSave : nullptr;
}

QAbstractButton* TDetailGridPage::deleteButton() const
{
    return m_info && m_info->commands.deleteButton ? ui->sbDelete : nullptr;
}

QAbstractButton* TDetailGridPage::quickEntryButton() const
{
    return m_info && m_info->commands.quickEntryKind ? ui->bitbtnQuickEntry : nullptr;
}

void TDetailGridPage::setupCommands()
{
    const DetailPageCommands& c = m_info->commands;
    // The noun falls back to "record" when the page names none.
    const QString noun = QString::fromLatin1(m_info->buttons.recordNoun ? m_info->buttons.recordNoun : "record");
    // A button without an object name is hidden and reported as false, so only visible buttons get
    // an icon and a handler.
    const auto name = [](QAbstractButton* b, const char* objectName, const QString& hint) {
        b->setVisible(objectName != nullptr);
        if (!objectName)
            return false;
        b->setObjectName(QString::fromLatin1(objectName));
        b->setToolTip(hint);
        return true;
    };
    if (name(ui->sbNew, c.newButton, NewDetailRecordHint(noun))) {
        ApplyLivestockIcon(ui->sbNew, LivestockIcon::New);
        connect(ui->sbNew, &QToolButton::clicked, this, &TDetailGridPage::newRecord);
    }
    if (name(ui->sbDelete, c.deleteButton, DeleteDetailRecordHint(noun))) {
        ApplyLivestockIcon(ui->sbDelete, LivestockIcon::Delete);
        connect(ui->sbDelete, &QToolButton::clicked, this, &TDetailGridPage::deleteRecord);
    }
    if (name(ui->bitbtnSave, c.saveButton, SaveDetailRecordHint(noun))) {
        ApplyLivestockIcon(ui->bitbtnSave, LivestockIcon::Save);
        connect(ui->bitbtnSave, &QPushButton::clicked, this, &TDetailGridPage::saveRecord);
    }
    // Quick Entry shows only when the page has both a quick-entry kind and a button name; without
    // a hint its tooltip is empty.
    if (name(ui->bitbtnQuickEntry, c.quickEntryKind ? c.quickEntryButton : nullptr,
             c.quickEntryHint ? QString::fromLatin1(c.quickEntryHint) : QString()))
        connect(ui->bitbtnQuickEntry, &QPushButton::clicked, this, &TDetailGridPage::quickEntry);
    // A push button asks for the width of a dialog's button; in a crowded bar it may give
    // that up, down to what its caption needs.
    for (QPushButton* b : {ui->bitbtnSave, ui->bitbtnQuickEntry}) {
        b->setSizePolicy(QSizePolicy::Minimum, b->sizePolicy().verticalPolicy());
        // The minimum width is the caption plus two average characters and 8 pixels: a 60-pixel
        // caption with 6-pixel characters gives 80.
        b->setMinimumWidth(b->fontMetrics().horizontalAdvance(b->text()) + 2 * b->fontMetrics().averageCharWidth() + 8);
    }
}

void TDetailGridPage::addAnimalBar(QWidget* bar)
{
    // The bar goes at position 1 of the page's layout, right after its first item.
    ui->layPage->insertWidget(1, bar);
}

void TDetailGridPage::bringToFront()
{
    // Each level whose parent is a stacked widget inside a tab widget selects its tab, so every
    // enclosing tab, outer and inner, ends up showing this page.
    for (QWidget* w = this; w; w = w->parentWidget()) {
        auto* stack = qobject_cast<QStackedWidget*>(w->parentWidget());
        if (auto* tabs = stack ? qobject_cast<QTabWidget*>(stack->parentWidget()) : nullptr)
            tabs->setCurrentWidget(w);
    }
}

void TDetailGridPage::newRecord()
{
    if (!m_dataSet)
        return;
    finishCellEditing();
    // The data module's before-insert rule refuses the row while the herd has no animal.
    if (!Platform::runGuarded("TDetailGridPage::newRecord", [this] { m_dataSet->append(); }))
        return;
    bringToFront();
    // Focus goes to the grid's view so typing lands in the new row.
    SetFocusSafely(ui->grid->view());
}

void TDetailGridPage::saveRecord()
{
    finishCellEditing();
    // The page's save rule decides how the current record is saved.
    SaveDetailRecord(m_info->commands.save, m_dataSet);
}

void TDetailGridPage::deleteRecord()
{
    if (!m_dataSet)
        return;
    finishCellEditing();
    const QString noun = QString::fromLatin1(m_info->buttons.recordNoun);
    // An inactive or empty table only gets an information message; no question is asked.
    if (!m_dataSet->isActive() || m_dataSet->isEmpty()) {
        Platform::messages().showInformation(NoDetailRecordsText(noun));
        return;
    }
    // No is the default: a hurried Enter must not delete the record.
    if (!Platform::messages().askYesNoDefaultNo(DeleteDetailRecordQuestion(noun)))
        return;
    DeleteCurrentRecord(m_dataSet);
    if (m_info->commands.reloadAfterDelete)
        RefreshGrid(ui->grid, true);
}

void TDetailGridPage::quickEntry()
{
    finishCellEditing();
    ShowQuickEntryWizard(*m_info->commands.quickEntryKind);
    // Refreshing the table again picks up the records the wizard wrote; its outcome is only
    // logged, and the grid is refreshed either way.
    Platform::loggedQuietly("TDetailGridPage::quickEntry",
                            "the records are written; the grid shows them on its next refresh",
                            RefreshDataSet(m_dataSet));
    RefreshGrid(ui->grid, true);
}
