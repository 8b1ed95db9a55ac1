/*
 * Drives a page of two animal grids, available and selected, between which the highlighted animals
 * are moved by the add and remove buttons, by a double-click or by Enter. setUp takes the
 * captions, callbacks and helper widgets, and setDataSets binds the two data sets to row sources
 * and grids. loadAvailable then loads the available list and builds each grid's columns once. Each
 * grid has a HighlightOrder that follows its selection model, so the IDs handed to
 * AddSelectedAnimals and RemoveSelectedAnimals come in the order the user highlighted the rows.
 * LinesFitter keeps a help text as tall as its wrapped lines.
 */
#include "screens/animallists/AnimalListsPage.h"
#include "ui_AnimalListsPage.h"

#include "screens/animallists/pAnimalListsPage.h"

#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"
#include "platform/widgets/GridGlyphs.h"

#include "database/FieldNames.h"
#include "database/pAnimalLists.h"
#include "database/pCommonDB.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridModel.h"
#include "platform/tablestore/Table.h"

#include <QAbstractButton>
#include <QEvent>
#include <QFontMetrics>
#include <QItemSelectionModel>
#include <QPlainTextEdit>
#include <QScreen>
#include <QSet>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTreeView>

#include <algorithm>
#include <cmath>

namespace ts = Platform::TableStore;

namespace {

// Captions of columns whose field names are run together.
QString columnCaption(const QString& field)
{
    // Any other field gets an empty caption.
    if (field == QLatin1String("MonthOfBirth"))
        return QStringLiteral("Month of Birth");
    if (field == QLatin1String("YearOfBirth"))
        return QStringLiteral("Year of Birth");
    return {};
}

} // namespace

// The source rows of a grid in the order they were highlighted.
struct AnimalListsPage::HighlightOrder {
    // Source rows in the order they were first highlighted. present holds the same rows for fast
    // lookup, so each row appears in rows only once.
    QList<int> rows;
    QSet<int> present;
    // Set while selectAll runs, so the selection handler records nothing then.
    bool ignore = false;
    void clear()
    {
        rows.clear();
        present.clear();
    }
};

GridsLook GridsLookFor(bool maximized)
{
    // The look offers the opposite of the current state: maximized grids offer to show the
    // instructions again.
    if (maximized)
        return {QStringLiteral("Show Instructions"), QStringLiteral("Show the instructions above the grids")};
    return {QStringLiteral("Maximize Grids"),
            QStringLiteral("Hide the instructions above the grids and maximize the height of the grids")};
}

QStringList QuickEntryAvailableColumns()
{
    return {QStringLiteral("Tag No"),
            QStringLiteral("Sex"),
            QStringLiteral("Current Pasture"),
            QStringLiteral("Group"),
            QStringLiteral("Date of Birth"),
            QStringLiteral("MonthOfBirth"),
            QStringLiteral("YearOfBirth"),
            QStringLiteral("Colour"),
            QStringLiteral("Tag Colour"),
            QStringLiteral("Breed"),
            QStringLiteral("Name"),
            QStringLiteral("Reference Tag No"),
            QStringLiteral("Registration No"),
            QStringLiteral("Tattoo No"),
            QStringLiteral("Dead"),
            QStringLiteral("Butchered"),
            QStringLiteral("Purchased"),
            QStringLiteral("Date Purchased"),
            QStringLiteral("Sold"),
            QStringLiteral("Date Sold"),
            QStringLiteral("Orphan"),
            QStringLiteral("Culled")};
}

// The available columns without the three number columns.
QStringList QuickEntrySelectedColumns()
{
    QStringList columns = QuickEntryAvailableColumns();
    for (const char* number : {"Reference Tag No", "Registration No", "Tattoo No"})
        columns.removeAll(QString::fromLatin1(number));
    return columns;
}

AnimalListsPage::AnimalListsPage(QWidget* parent)
    : QWidget(parent), ui(std::make_unique<Ui::AnimalListsPage>()),
      m_availableOrder(std::make_unique<HighlightOrder>()), m_selectedOrder(std::make_unique<HighlightOrder>())
{
    ui->setupUi(this);
    // The row sources start without a data set; setDataSets gives them theirs.
    m_availableRows = new Platform::DataSetRowSource(nullptr, this);
    m_selectedRows = new Platform::DataSetRowSource(nullptr, this);
    m_datAvailable = new Platform::DataSource(this);
    m_datAvailable->setObjectName(QStringLiteral("datAvailableAnimals"));
    m_filter = new Platform::FilterDialog(this);
    m_filter->setObjectName(QStringLiteral("fltdlgTemp"));

    const struct {
        QToolButton* button;
        GridGlyph glyph;
    } glyphs[] = {
        {ui->rxsbAvailGotoFirst, GridGlyph::First},     {ui->rxsbAvailGotoPrev, GridGlyph::Prior},
        {ui->rxsbAvailGotoNext, GridGlyph::Next},       {ui->rxsbAvailGotoLast, GridGlyph::Last},
        {ui->rxsbSelectGotoFirst, GridGlyph::First},    {ui->rxsbSelectGotoPrev, GridGlyph::Prior},
        {ui->rxsbSelectGotoNext, GridGlyph::Next},      {ui->rxsbSelectGotoLast, GridGlyph::Last},
        {ui->sbFilterAvailableList, GridGlyph::Filter},
    };
    for (const auto& g : glyphs) {
        g.button->setIcon(GridGlyphIcon(g.glyph));
        g.button->setIconSize(QSize(16, 16));
    }
    // Only the step buttons repeat while held; the first and last buttons act once per click.
    for (Platform::RepeatButton* b :
         {ui->rxsbAvailGotoPrev, ui->rxsbAvailGotoNext, ui->rxsbSelectGotoPrev, ui->rxsbSelectGotoNext})
        b->setRepeating(true, 75, 75);

    Platform::DataGrid* avail = ui->dbgAvailableAnimals;
    Platform::DataGrid* sel = ui->dbgSelectedAnimals;
    // Both grids identify their rows by the animal ID field, which highlightedIDs reads back.
    for (Platform::DataGrid* g : {avail, sel})
        g->setKeyFieldName(kAnimalID);
    trackHighlighting(avail, *m_availableOrder);
    trackHighlighting(sel, *m_selectedOrder);

    connect(ui->rxsbAvailGotoFirst, &Platform::RepeatButton::activated, avail, &Platform::DataGrid::gotoFirst);
    connect(ui->rxsbAvailGotoPrev, &Platform::RepeatButton::activated, avail, &Platform::DataGrid::gotoPrior);
    connect(ui->rxsbAvailGotoNext, &Platform::RepeatButton::activated, avail, &Platform::DataGrid::gotoNext);
    connect(ui->rxsbAvailGotoLast, &Platform::RepeatButton::activated, avail, &Platform::DataGrid::gotoLast);
    connect(ui->rxsbSelectGotoFirst, &Platform::RepeatButton::activated, sel, &Platform::DataGrid::gotoFirst);
    connect(ui->rxsbSelectGotoPrev, &Platform::RepeatButton::activated, sel, &Platform::DataGrid::gotoPrior);
    connect(ui->rxsbSelectGotoNext, &Platform::RepeatButton::activated, sel, &Platform::DataGrid::gotoNext);
    connect(ui->rxsbSelectGotoLast, &Platform::RepeatButton::activated, sel, &Platform::DataGrid::gotoLast);

    // Select-all goes through selectAll, so the highlight order is cleared and not recorded row by
    // row.
    connect(ui->bitbtnSelectAllAvailableAnimals, &QToolButton::clicked, this,
            [this] { selectAll(ui->dbgAvailableAnimals, *m_availableOrder); });
    connect(ui->bitbtnUnSelectAllAvailableAnimals, &QToolButton::clicked, avail, &Platform::DataGrid::clearSelection);
    connect(ui->bitbtnSelectAllSelectedAnimals, &QToolButton::clicked, this,
            [this] { selectAll(ui->dbgSelectedAnimals, *m_selectedOrder); });
    connect(ui->bitbtnUnSelectAllSelectedAnimals, &QToolButton::clicked, sel, &Platform::DataGrid::clearSelection);
    connect(ui->sbFilterAvailableList, &QToolButton::clicked, this, &AnimalListsPage::filterAvailable);

    connect(ui->sbAddAnimals, &QPushButton::clicked, this, &AnimalListsPage::addAnimals);
    connect(ui->sbRemoveAnimals, &QPushButton::clicked, this, &AnimalListsPage::removeAnimals);
    // A double-click or Enter in a grid moves its highlighted animals to the other list, just like
    // the buttons.
    connect(avail, &Platform::DataGrid::doubleClicked, this, &AnimalListsPage::addAnimals);
    connect(avail, &Platform::DataGrid::enterPressed, this, &AnimalListsPage::addAnimals);
    connect(sel, &Platform::DataGrid::doubleClicked, this, &AnimalListsPage::removeAnimals);
    connect(sel, &Platform::DataGrid::enterPressed, this, &AnimalListsPage::removeAnimals);
}

AnimalListsPage::~AnimalListsPage()
{
    // Both grids let go of their row sources before the page and its children are torn down.
    ui->dbgAvailableAnimals->setSource(nullptr);
    ui->dbgSelectedAnimals->setSource(nullptr);
}

Platform::DataGrid* AnimalListsPage::availableGrid() const
{
    return ui->dbgAvailableAnimals;
}

Platform::DataGrid* AnimalListsPage::selectedGrid() const
{
    return ui->dbgSelectedAnimals;
}

void AnimalListsPage::setUp(const AnimalListsSetup& setup)
{
    // Only the old button's connections to this page are dropped, so calling setUp again does not
    // stack click handlers.
    if (m_setup.maxGridsButton)
        disconnect(m_setup.maxGridsButton, nullptr, this, nullptr);
    m_setup = setup;
    if (setup.maxGridsButton)
        connect(setup.maxGridsButton, &QAbstractButton::clicked, this,
                [this] { SetGridsMaximized(m_setup.maxGridsButton->text() == GridsLookFor(false).caption); });
    ui->sbAddAnimals->setObjectName(setup.addButtonName);
    ui->sbRemoveAnimals->setObjectName(setup.removeButtonName);
    ui->sbAddAnimals->setText(setup.addCaption);
    ui->sbRemoveAnimals->setText(setup.removeCaption);
    // Empty hints keep the tooltips the form already has.
    if (!setup.selectAllSelectedHint.isEmpty())
        ui->bitbtnSelectAllSelectedAnimals->setToolTip(setup.selectAllSelectedHint);
    if (!setup.unSelectAllSelectedHint.isEmpty())
        ui->bitbtnUnSelectAllSelectedAnimals->setToolTip(setup.unSelectAllSelectedHint);
    // Only an instructions widget that is a QPlainTextEdit is fitted to its lines.
    if (auto* help = qobject_cast<QPlainTextEdit*>(setup.instructions))
        FitToItsLines(help);
}

namespace {

// Keeps a help text as high as its lines at its width: the plain-text layout lays out only
// what shows, so the lines are counted here, block by block, as the width wraps them.
class LinesFitter : public QObject {
public:
    // Parented to the help text, so it is deleted with it; it watches the help text's resize and
    // show events.
    explicit LinesFitter(QPlainTextEdit* help) : QObject(help), m_help(help) { help->installEventFilter(this); }
    void fit()
    {
        // Its width is known once it shows; a hidden page's text keeps the height it has.
        if (!m_help->isVisible())
            return;
        QTextDocument* doc = m_help->document();
        const int margin = int(doc->documentMargin());
        // The width left for text is the viewport less both document margins, but never below 20
        // pixels.
        const int width = std::max(20, m_help->viewport()->width() - 2 * margin);
        int lines = 0;
        for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
            // Each block is laid out afresh with the widget's font and the document's wrap
            // options, and the lines that width gives it are counted.
            QTextLayout layout(block.text(), m_help->font());
            layout.setTextOption(doc->defaultTextOption());
            layout.beginLayout();
            int n = 0;
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++n;
            }
            layout.endLayout();
            // An empty block still takes one line.
            lines += std::max(1, n);
        }
        const int height =
            QFontMetrics(m_help->font()).lineSpacing() * lines + 2 * margin + 2 * m_help->frameWidth() + 4;
        const int grown = height - m_help->height();
        // The height is set only when the height or the minimum differs, so a fit that already
        // matches changes nothing.
        if (height != m_help->height() || m_help->minimumHeight() != height)
            m_help->setFixedHeight(height);
        // The window grows with it, as far as the screen allows, so the animal lists keep
        // their room.
        QWidget* window = m_help->window();
        if (grown > 0 && window != m_help && window->isWindow()) {
            const QScreen* screen = window->screen();
            // Room is the distance from the window's frame to the bottom of the screen's available
            // area; without a screen, all of the growth is allowed. Example: grown 40 and room 25
            // make the window 25 pixels taller.
            const int room = screen ? screen->availableGeometry().bottom() - window->frameGeometry().bottom() : grown;
            if (room > 0)
                window->resize(window->width(), window->height() + std::min(grown, room));
        }
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == m_help && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
            fit();
        // Returns false, so the event still reaches the help text.
        return false;
    }

private:
    QPlainTextEdit* m_help;
};

} // namespace

void FitToItsLines(QPlainTextEdit* help)
{
    // Every line of the wizard's help shows, however the dialog's width wraps them: no scroll
    // bar hides its last lines.
    if (help->property("fitsItsLines").toBool())
        return;
    // The property marks a help text as fitted, so a second call adds neither a second fitter nor
    // a second connection.
    help->setProperty("fitsItsLines", true);
    help->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* fitter = new LinesFitter(help);
    // Refits on every text change, besides the resize and show events the filter catches.
    QObject::connect(help, &QPlainTextEdit::textChanged, fitter, &LinesFitter::fit);
    fitter->fit();
}

void AnimalListsPage::setDataSets(ts::DataSet* available, ts::Table* selected)
{
    m_available = available;
    m_selected = selected;
    // The row sources feed the grids. m_datAvailable feeds the filter dialog, so filtering works
    // on the same available data set.
    m_availableRows->setDataSet(available);
    m_selectedRows->setDataSet(selected);
    m_datAvailable->setDataSet(available);
    m_filter->setDataSource(m_datAvailable);
    ui->dbgAvailableAnimals->setSource(m_availableRows);
    ui->dbgSelectedAnimals->setSource(m_selectedRows);
}

void AnimalListsPage::setUpColumns(Platform::DataGrid* grid, const QStringList& visible, const QString& layoutFile)
{
    InitializeGrid(grid, true);
    Platform::GridRowSource* source = grid->source();
    // Columns are built only once per grid: a grid that already has columns, or has no source, is
    // left as it is.
    if (grid->columnCount() == 0 && source) {
        // The columns shown first, in their order, then every other field hidden: the first
        // column is one the user sees, so moving to a row never scrolls to a hidden one.
        grid->beginUpdate();
        for (const QString& field : visible)
            if (source->fieldIndex(field) >= 0)
                grid->addColumn(field, columnCaption(field));
        for (int f = 0; f < source->fieldCount(); ++f) {
            const QString field = source->fieldName(f);
            // Example: visible = {Tag No, Sex} and a source with Tag No, Sex and Breed give Tag
            // No, then Sex, then Breed hidden. Fields the source marks as not visible get no
            // column at all.
            if (!visible.contains(field) && source->fieldVisible(f))
                grid->addColumn(field, columnCaption(field))->setVisible(false);
        }
        for (int i = 0; i < grid->columnCount(); ++i)
            grid->column(i)->setColor(GridReadOnlyColor());
        grid->endUpdate();
        grid->markDefaults();
        if (!layoutFile.isEmpty()) {
            grid->setLayoutFileName(layoutFile);
            grid->loadLayout();
        }
        grid->clearFilter();
    }
}

void AnimalListsPage::initializeGrids()
{
    setUpColumns(ui->dbgAvailableAnimals, m_setup.availableColumns, m_setup.availableLayoutFile);
    // The selected grid falls back to the available grid's columns when none are given for it.
    setUpColumns(ui->dbgSelectedAnimals,
                 m_setup.selectedColumns.isEmpty() ? m_setup.availableColumns : m_setup.selectedColumns,
                 m_setup.selectedLayoutFile);
}

void AnimalListsPage::ApplyGridFonts()
{
    const auto [font, color] = ChosenGridFont();
    SetGridFonts(ui->dbgAvailableAnimals, font, color);
    SetGridFonts(ui->dbgSelectedAnimals, font, color);
}

bool AnimalListsPage::loadAvailable()
{
    const bool loaded = reloadAvailable();
    // Columns are built only after the first successful load, once the source knows its fields;
    // the list is then loaded again so the new columns are filled and fitted. A failed load leaves
    // m_gridsReady false, so the next call tries again.
    if (loaded && !m_gridsReady) {
        if (m_setup.initializeGrids)
            m_setup.initializeGrids();
        else
            initializeGrids();
        m_gridsReady = true;
        reloadAvailable();
    }
    return loaded;
}

bool AnimalListsPage::reloadAvailable()
{
    Platform::DataGrid* grid = ui->dbgAvailableAnimals;
    // The selection and its order are cleared first, because the reload replaces the rows that the
    // recorded source-row numbers point at.
    grid->clearSelection();
    m_availableOrder->clear();
    bool loaded = false;
    try {
        // Without a loadAvailable callback, the list counts as not loaded.
        loaded = m_setup.loadAvailable ? m_setup.loadAvailable() : false;
        grid->gotoFirst();
        grid->bestFitAll();
    } catch (...) {
        Platform::loggedQuietly("AnimalListsPage::reloadAvailable", "the caller gets the list as not loaded");
        loaded = false;
    }
    UpdateAnimalListCaptions();
    return loaded;
}

void AnimalListsPage::UpdateAnimalListCaptions()
{
    ui->lblAvailableAnimalsCount->setText(AvailableAnimalsCaption(m_available));
    ui->lblSelectedAnimalsCount->setText(SelectedAnimalsCaption(m_selected));
}

void AnimalListsPage::ResetSelectedAnimals()
{
    ui->dbgSelectedAnimals->clearSelection();
    m_selectedOrder->clear();
    // Without a selected table, only the grid's selection and its order are cleared.
    if (!m_selected)
        return;
    // The table is closed while its rows are deleted in the database and is opened again
    // afterwards, even when the delete failed.
    m_selected->close();
    if (!DeleteRecords(m_selected->databaseName(), m_selected->tableName(), SqlCondition()))
        ShowError(SelectedListNotClearedMessage(), m_setup.errorSource);
    m_selected->open();
}

void AnimalListsPage::SetGridsMaximized(bool maximized)
{
    if (m_setup.instructions)
        m_setup.instructions->setVisible(!maximized);
    if (m_setup.maxGridsButton) {
        const GridsLook look = GridsLookFor(maximized);
        m_setup.maxGridsButton->setText(look.caption);
        m_setup.maxGridsButton->setToolTip(look.hint);
    }
    // The state is also written through the caller's setting pointer, when one was given.
    if (m_setup.gridsMaximizedSetting)
        *m_setup.gridsMaximizedSetting = maximized;
}

void AnimalListsPage::addAnimals()
{
    // On failure nothing is refreshed, and both grids keep their highlight and its order.
    if (!AddSelectedAnimals(highlightedAvailableIDs(), m_selected)) {
        ShowError(AddAnimalsFailedMessage(), m_setup.errorSource);
        return;
    }
    // The selected grid's highlight is dropped before the refresh; reloadAvailable then clears the
    // available grid's highlight as well.
    ui->dbgSelectedAnimals->clearSelection();
    m_selectedOrder->clear();
    RefreshGrid(ui->dbgSelectedAnimals, false);
    reloadAvailable();
    ui->dbgSelectedAnimals->gotoFirst();
    ui->dbgSelectedAnimals->bestFitAll();
    emit animalsAdded();
}

void AnimalListsPage::removeAnimals()
{
    if (!RemoveSelectedAnimals(highlightedSelectedIDs(), m_selected)) {
        ShowError(RemoveAnimalsFailedMessage(), m_setup.errorSource);
        return;
    }
    ui->dbgSelectedAnimals->clearSelection();
    m_selectedOrder->clear();
    RefreshGrid(ui->dbgSelectedAnimals, false);
    reloadAvailable();
    emit animalsRemoved();
}

QVariantList AnimalListsPage::highlightedAvailableIDs() const
{
    return highlightedIDs(ui->dbgAvailableAnimals, *m_availableOrder);
}

QVariantList AnimalListsPage::highlightedSelectedIDs() const
{
    return highlightedIDs(ui->dbgSelectedAnimals, *m_selectedOrder);
}

void AnimalListsPage::trackHighlighting(Platform::DataGrid* grid, HighlightOrder& order)
{
    Platform::GridModel* model = grid->model();
    // A model reset renumbers the rows, so the recorded order is dropped.
    connect(model, &QAbstractItemModel::modelReset, this, [&order] { order.clear(); });
    connect(grid->view()->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            [model, &order](const QItemSelection& selected, const QItemSelection& deselected) {
                if (order.ignore)
                    return;
                QSet<int> gone;
                // Deselected rows are mapped to source rows, taken out of present, and then
                // removed from rows in one pass.
                for (const QItemSelectionRange& range : deselected)
                    for (int r = range.top(); r <= range.bottom(); ++r) {
                        const int source = model->sourceRow(model->index(r, 0, range.parent()));
                        if (source >= 0 && order.present.remove(source))
                            gone.insert(source);
                    }
                if (!gone.isEmpty())
                    order.rows.removeIf([&gone](int row) { return gone.contains(row); });
                // Newly selected rows are appended once each, in the order the ranges give.
                // Example: highlighting 5, then 2, then 9 and deselecting 2 leaves {5, 9};
                // highlighting 2 again makes {5, 9, 2}.
                for (const QItemSelectionRange& range : selected)
                    for (int r = range.top(); r <= range.bottom(); ++r) {
                        const int source = model->sourceRow(model->index(r, 0, range.parent()));
                        if (source >= 0 && !order.present.contains(source)) {
                            order.present.insert(source);
                            order.rows << source;
                        }
                    }
            });
}

QVariantList AnimalListsPage::highlightedIDs(Platform::DataGrid* grid, const HighlightOrder& order) const
{
    QVariantList ids;
    Platform::GridRowSource* source = grid->source();
    const int field = source ? source->fieldIndex(kAnimalID) : -1;
    // Without a source or an animal ID field, the result is empty.
    if (field < 0)
        return ids;
    // The IDs of rows still highlighted come first, in highlight order, followed by highlighted
    // rows the order missed, in grid order. Example: order {9, 3} with grid highlight {3, 7, 9}
    // gives the IDs of 9, 3 and 7.
    const QList<int> inGridOrder = grid->selectedSourceRows();
    const QSet<int> highlighted(inGridOrder.begin(), inGridOrder.end());
    QSet<int> taken;
    for (int row : order.rows)
        if (highlighted.contains(row)) {
            ids << source->value(row, field);
            taken.insert(row);
        }
    for (int row : inGridOrder)
        if (!taken.contains(row))
            ids << source->value(row, field);
    return ids;
}

void AnimalListsPage::selectAll(Platform::DataGrid* grid, HighlightOrder& order)
{
    // Every row at once: the grid's order is the order.
    order.clear();
    // The flag keeps the handler from recording the rows one by one, so the grid's own order is
    // used.
    order.ignore = true;
    grid->selectAll();
    order.ignore = false;
}

void AnimalListsPage::filterAvailable()
{
    // There is nothing to filter until setDataSets has given an available data set.
    if (!m_available)
        return;
    ExecuteFilterDialog(m_filter, m_datAvailable, QStringLiteral("Tag No"));
    // After the filter runs, the available grid is shown filtered and the counts are updated.
    ExecuteFilter(m_datAvailable, m_filter, [this] { ShowFilteredGrid(ui->dbgAvailableAnimals, false); });
    UpdateAnimalListCaptions();
}
