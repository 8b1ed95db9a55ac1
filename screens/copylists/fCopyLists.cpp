/*
 * A modal dialog that copies the ticked code lists from one herd database into another.
 * ShowCopyListsScreen posts the livestock tables, builds the form and calls Prepare, which ticks
 * every row of the ListDescriptions table and fills both database combos with no choice made. The
 * user ticks rows in the grid's check column, whose delegate flips the row's "Selected" field
 * between "Y" and "N". OK checks the two databases, posts the last tick and queries the ticked
 * rows, asks for confirmation, then CopySelectedLists upgrades the destination and copies each
 * list table through CopyList with one shared set of destination keys. Cancel, Esc and the title
 * bar's close button all ask first, and done posts and closes every dataset.
 */
#include "screens/copylists/fCopyLists.h"
#include "ui_fCopyLists.h"

#include "screens/copylists/pCopyLists.h"

#include "components/pCommonDBDialogs.h"

#include "database/DatabaseNames.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pHerdDatabase.h"
#include "database/pRecordKeys.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/core/Progress.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/tablestore/TableStore.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTreeView>

#include <functional>

using Platform::TableStore::Query;
using Platform::TableStore::Table;

// Points at the dialog from just before Prepare until exec returns, and is reset to null on every
// exit of ShowCopyListsScreen; the QPointer also turns null if the form is destroyed.
QPointer<TfrmCopyLists> frmCopyLists;

namespace {

// The form name that ShowError and PostDataSetOrReport report under.
const QString kSource = QStringLiteral("frmCopyLists");
// Both the field that holds the tick ("Y" or "N") and the caption of its grid column.
const QString kSelected = QStringLiteral("Selected");

// The "Selected" column: a check box that one click ticks or clears.
class SelectedCheckDelegate : public QStyledItemDelegate {
public:
    // The model maps a view index to a row of the dataset; toggle is then called with that row
    // number. Neither the model nor the grid is owned by the delegate.
    SelectedCheckDelegate(Platform::GridModel* model, std::function<void(int)> toggle, QObject* parent)
        : QStyledItemDelegate(parent), m_model(model), m_toggle(std::move(toggle))
    {}
    // Paints the normal cell background with its text removed, then a check box centred in the
    // cell. Rows that map to no dataset row get only the background.
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QStyleOptionViewItem background = option;
        initStyleOption(&background, index);
        background.text.clear();
        const QWidget* widget = option.widget;
        QStyle* style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &background, painter, widget);
        if (m_model->sourceRow(index) < 0)
            return;
        QStyleOptionButton check;
        check.state =
            QStyle::State_Enabled
            | (index.data(Qt::EditRole).toString() == QLatin1String("Y") ? QStyle::State_On : QStyle::State_Off);
        const QRect box = style->subElementRect(QStyle::SE_CheckBoxIndicator, &check, widget);
        // Centres the box in the cell: a cell 80 pixels wide with a 13-pixel box starts the box 33
        // pixels in, since (80 - 13) / 2 = 33.
        check.rect = QRect(option.rect.x() + (option.rect.width() - box.width()) / 2,
                           option.rect.y() + (option.rect.height() - box.height()) / 2, box.width(), box.height());
        style->drawPrimitive(QStyle::PE_IndicatorCheckBox, &check, painter, widget);
    }
    // A left release inside the cell or the Space key flips the tick. Both return true even when
    // no dataset row matches, so the view never starts its own editing; all other events are left
    // to the view.
    bool editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override
    {
        if (event->type() == QEvent::MouseButtonRelease) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // The release has to land inside the cell, so pressing in the cell and dragging out
            // before releasing changes nothing.
            if (mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint())) {
                const int row = m_model->sourceRow(index);
                if (row >= 0)
                    m_toggle(row);
                return true;
            }
        }
        if (event->type() == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            if (key == Qt::Key_Space) {
                const int row = m_model->sourceRow(index);
                if (row >= 0)
                    m_toggle(row);
                return true;
            }
        }
        return false;
    }
    // No editor is ever created; the only way to change the value is the toggle above.
    QWidget* createEditor(QWidget*, const QStyleOptionViewItem&, const QModelIndex&) const override { return nullptr; }

private:
    Platform::GridModel* m_model;
    std::function<void(int)> m_toggle;
};

} // namespace

// Builds and owns four datasets: the list descriptions, a query over the ticked lists, and the
// source and destination tables, which get a database and a table only while a copy runs. The grid
// shows the descriptions read-only, with a check column in front of the description.
TfrmCopyLists::TfrmCopyLists(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmCopyLists>()), m_listDescriptions(std::make_unique<Table>()),
      m_selectedLists(std::make_unique<Query>()), m_source(std::make_unique<Table>()), m_dest(std::make_unique<Table>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmCopyLists"));
    setWindowFlags((windowFlags() | Qt::MSWindowsFixedSizeDialogHint) & ~Qt::WindowContextHelpButtonHint);

    SetUpListDescriptionsTable(*m_listDescriptions);
    // These fields stay in the table, hidden from the grid, because the copy reads them from each
    // ticked row.
    for (const char* hidden : {"ListID", "ListTableName", "IDFieldName", "DescriptionFieldName"})
        m_listDescriptions->declareField(QString::fromLatin1(hidden)).setVisible(false);

    m_selectedLists->setName(QStringLiteral("qryListDescriptions"));
    m_selectedLists->setDatabaseName(CommonDatabaseName);
    // Only rows ticked "Y" are copied, in case-insensitive order of their descriptions.
    m_selectedLists->setSql(
        QStringLiteral("SELECT Lists.* FROM \"ListDescriptions\" Lists WHERE Lists.\"Selected\" = 'Y' "
                       "ORDER BY Lists.\"ListDescription\" COLLATE NOCASE"));
    m_source->setName(QStringLiteral("tblSource"));
    m_dest->setName(QStringLiteral("tblDest"));

    m_datListDescriptions = new Platform::DataSource(m_listDescriptions.get(), this);
    m_datListDescriptions->setObjectName(QStringLiteral("datListDescriptions"));
    m_rows = new Platform::DataSetRowSource(m_listDescriptions.get(), this);

    m_filter = AttachListDescriptionsNavigator(ui->wwDBNavigator1, m_datListDescriptions, this);

    Platform::DataGrid* grid = ui->dbgLists;
    grid->setShowGroupPanel(false);
    grid->setShowFooter(false);
    grid->setShowRowFooter(false);
    grid->setAutoSort(false);
    grid->setAutoSearch(false);
    grid->setCaseInsensitive(true);
    grid->setSource(m_rows);
    grid->setEditable(false);
    // The check column is as wide as the larger of eight average characters plus 10 and the header
    // text plus 24. With 7-pixel characters and a 50-pixel header that is max(66, 74) = 74.
    const int charWidth = QFontMetrics(grid->cellFont()).averageCharWidth();
    m_selectedColumn = grid->addColumn(kSelected, kSelected, QStringLiteral("dbgListsSelected"));
    m_selectedColumn->setWidth(
        std::max(charWidth * 8 + 10, QFontMetrics(grid->headerFont()).horizontalAdvance(kSelected) + 24));
    m_selectedColumn->setAlignment(Qt::AlignHCenter);
    Platform::GridColumn* description =
        grid->addColumn(QStringLiteral("ListDescription"), QStringLiteral("List Description"),
                        QStringLiteral("dbgListsListDescription"));
    description->setWidth(charWidth * 48);
    // The delegate draws the tick and turns clicks or Space into ToggleSelected on the dataset
    // row.
    grid->view()->setItemDelegateForColumn(m_selectedColumn->index(),
                                           new SelectedCheckDelegate(
                                               grid->model(), [this](int row) { ToggleSelected(row); }, this));

    // Keeps the focus on the check column, which is the only column that can change.
    connect(grid, &Platform::DataGrid::focusedColumnChanged, this, &TfrmCopyLists::dbgListsColEnter);
    connect(ui->bitbtnSelectAll, &QPushButton::clicked, this, [this] { SetAllListsSelected(true); });
    connect(ui->bitbtnUnSelectAll, &QPushButton::clicked, this, [this] { SetAllListsSelected(false); });
    connect(ui->bitbtnOK, &QPushButton::clicked, this, &TfrmCopyLists::bitbtnOKClick);
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &TfrmCopyLists::bitbtnCancelClick);
}

TfrmCopyLists::~TfrmCopyLists()
{
    // Clears the grid's source first, so the grid no longer refers to the row source while the
    // tables and the row source are torn down.
    ui->dbgLists->setSource(nullptr);
}

// Runs before each exec. It closes the query, ticks every list and refills both combos in
// case-insensitive order with nothing chosen, which leaves their texts empty until the user picks.
void TfrmCopyLists::Prepare()
{
    m_selectedLists->close();
    if (!m_listDescriptions->isActive())
        m_listDescriptions->open();
    // Every opening starts with every list selected.
    SetAllListsSelected(true);
    QStringList databases;
    FillDatabaseList(databases);
    databases.sort(Qt::CaseInsensitive);
    for (QComboBox* combo : {ui->dbcSourceDatabase, ui->dbcDestinationDatabase}) {
        // Blocks the combo's signals so that clearing and refilling it does not fire its change
        // handlers.
        const QSignalBlocker block(combo);
        combo->clear();
        combo->addItems(databases);
        combo->setCurrentIndex(-1);
    }
}

// Writes "Y" or "N" into every row, one edit and post per row. On the first post that fails, that
// row's edit is cancelled, the failure is reported and the loop stops; rows already posted keep
// the new value. The table ends on its first row.
void TfrmCopyLists::SetAllListsSelected(bool selected)
{
    Table* t = m_listDescriptions.get();
    if (!t->isActive())
        t->open();
    t->disableControls();
    // Controls are turned back on when this scope is left, whether by break, by the loop's end or
    // by an exception.
    const Platform::Tidy enable("TfrmCopyLists::SetAllListsSelected", [t] { t->enableControls(); });
    for (t->first(); !t->eof(); t->next()) {
        t->edit();
        t->fieldByName(kSelected).setValue(selected ? QStringLiteral("Y") : QStringLiteral("N"));
        if (const Platform::Outcome posted = PostDataSet(t); !posted) {
            t->cancel();
            Platform::reportFailure("TfrmCopyLists::SetAllListsSelected", QString(), posted);
            break;
        }
    }
    t->first();
}

// Flips one row's tick: "Y" becomes "N" and any other value becomes "Y". A closed table or a row
// number outside 0 to recordCount - 1 does nothing. A failed post cancels the edit and throws
// inside runGuarded.
void TfrmCopyLists::ToggleSelected(int sourceRow)
{
    Platform::runGuarded("TfrmCopyLists::ToggleSelected", [this, sourceRow] {
        Table* t = m_listDescriptions.get();
        if (!t->isActive() || sourceRow < 0 || sourceRow >= t->recordCount())
            return;
        t->setRecNo(sourceRow);
        const bool ticked = t->fieldByName(kSelected).asString() == QLatin1String("Y");
        t->edit();
        t->fieldByName(kSelected).setValue(ticked ? QStringLiteral("N") : QStringLiteral("Y"));
        if (const Platform::Outcome posted = PostDataSet(t); !posted) {
            t->cancel();
            posted.throwIfFailed();
        }
    });
}

void TfrmCopyLists::dbgListsColEnter(Platform::GridColumn* column)
{
    // Only the check box can be changed: the focus goes back to its column.
    if (column && column != m_selectedColumn)
        ui->dbgLists->setFocusedColumn(m_selectedColumn);
}

// The steps run in this order: resolve the folders, refuse bad database pairs, make sure at least
// one list is ticked, ask, copy. Each refusal or "no" leaves the dialog open, and so does a failed
// copy; only a successful copy closes it.
void TfrmCopyLists::bitbtnOKClick()
{
    const QString source = ui->dbcSourceDatabase->currentText();
    const QString destination = ui->dbcDestinationDatabase->currentText();
    QString sourceFolder;
    QString destinationFolder;
    // Folders are looked up only when both names are chosen, and any lookup failure is swallowed
    // with the folders left empty, for CheckCopyListsDatabases to judge.
    Platform::quietly("fCopyLists", "the folders stay empty and the copy is refused as for unknown databases", [&] {
        if (!source.isEmpty() && !destination.isEmpty()) {
            GetDatabasePath(source, sourceFolder);
            GetDatabasePath(destination, destinationFolder);
        }
    });
    const CopyListsRefusal refusal = CheckCopyListsDatabases(source, destination, sourceFolder, destinationFolder);
    if (refusal != CopyListsRefusal::None) {
        Platform::messages().showInformation(CopyListsRefusalMessage(refusal));
        return;
    }
    bool any = false;
    const bool checked = Platform::runGuarded("TfrmCopyLists::bitbtnOKClick", [this, &any] {
        // Posts any tick still being edited, so that the query below counts it.
        PostDataSet(m_listDescriptions.get()).throwIfFailed();
        m_selectedLists->close();
        m_selectedLists->open();
        any = !m_selectedLists->isEmpty();
        m_selectedLists->close();
    });
    if (!checked)
        return;
    if (!any) {
        Platform::messages().showInformation(NoListsSelectedMessage());
        return;
    }
    if (!Platform::messages().askYesNo(CopyListsQuestion(source, destination)))
        return;
    if (CopySelectedLists(source, destination, sourceFolder, destinationFolder)) {
        Platform::messages().showInformation(CopyListsDoneMessage());
        m_confirmedClose = true;
        accept();
    }
}

// The source database name is not used; the folders and the destination name decide. It returns
// true only if every ticked list was copied after a successful upgrade.
bool TfrmCopyLists::CopySelectedLists(const QString&, const QString& destination, const QString& sourceFolder,
                                      const QString& destinationFolder)
{
    bool copied = false;
    {
        // The wait cursor lasts for this inner block, so it is gone before the result is returned.
        Platform::WaitCursor wait;
        try {
            m_source->close();
            m_source->setDatabaseName(sourceFolder);
            m_dest->close();
            m_dest->setDatabaseName(destinationFolder);
            // The lists are read before the upgrade: its merge of the common tables
            // may rewrite the "Selected" flags of "ListDescriptions.DB".
            struct ListToCopy {
                QString description, tableName, idField, descriptionField;
            };
            // A snapshot of the ticked lists, taken before the upgrade, which is the set that gets
            // copied.
            std::vector<ListToCopy> lists;
            m_selectedLists->close();
            m_selectedLists->open();
            for (m_selectedLists->first(); !m_selectedLists->eof(); m_selectedLists->next()) {
                const auto text = [this](const char* f) {
                    return m_selectedLists->fieldByName(QString::fromLatin1(f)).asString();
                };
                lists.push_back({text("ListDescription"), text("ListTableName"), text("IDFieldName"),
                                 text("DescriptionFieldName")});
            }
            m_selectedLists->close();

            // The herd tables are reopened right after the upgrade, whatever its result.
            const bool upgraded = RunUpgradeDatabase(destination, destinationFolder, false);
            // The upgrade may have closed the current herd database; it is reopened
            // whether the upgrade went through or not.
            if (DM_Livestock)
                DM_Livestock->OpenDatabaseTables();
            if (!upgraded) {
                ShowError(UpgradeDestinationFailedMessage(), kSource);
            } else {
                Platform::loggedQuietly("CopySelectedLists", "the lists read before the upgrade are the ones copied",
                                        RefreshDataSet(m_listDescriptions.get()));
                // Every list is copied with one key setup: the destination's prefix and its
                // IDTable, which stays open for the whole loop and is closed once afterwards.
                DestinationKeys keys;
                keys.prefix = GetDatabasePrefix(GetCommonFolder(), destination);
                Table idTable(destinationFolder, QStringLiteral("IDTable.db"));
                keys.idTable = &idTable;
                const int count = int(lists.size());
                // The progress bar is shown only for three or more lists; stepping and closing it
                // are called either way.
                if (count > 2)
                    ShowProgressBar(CopyingListsProgressCaption(), count);
                copied = true;
                // Each list opens the table of the same name in both folders. The first list that
                // fails stops the loop, and the lists copied before it remain in the destination.
                for (const ListToCopy& list : lists) {
                    m_source->close();
                    m_source->setTableName(list.tableName);
                    m_source->open();
                    m_dest->close();
                    m_dest->setTableName(list.tableName);
                    m_dest->open();
                    if (!CopyList(*m_source, *m_dest, list.idField, list.descriptionField, list.description, keys)) {
                        copied = false;
                        break;
                    }
                    StepProgressBar();
                }
                m_source->close();
                m_dest->close();
                idTable.close();
                // The destination's counter covers every key handed out, whatever happened.
                UpdateMaxID(destinationFolder, QString(), QStringLiteral("IDTable.db"), QStringLiteral("ID"));
                // When the destination is the open herd database its lists show the new entries.
                if (DM_VRKLists)
                    RefreshTables(DM_VRKLists, 0);
            }
        } catch (const std::exception&) {
            // An exception from any step, the upgrade and the snapshot included, makes the result
            // false and is reported as a failed copy.
            copied = false;
            CloseProgressBar();
            Platform::reportFailure("CopySelectedLists", CopyListsFailedMessage());
        }
        CloseProgressBar();
        // A failure to close the query is ignored.
        Platform::quietly("fCopyLists", "the copy's outcome is shown; the list closes with the window",
                          [&] { m_selectedLists->close(); });
    }
    return copied;
}

// Closes the dialog only after the user answers yes; a no leaves it open.
void TfrmCopyLists::bitbtnCancelClick()
{
    if (!Platform::messages().askYesNo(CancelCopyListsQuestion()))
        return;
    m_confirmedClose = true;
    QDialog::reject();
}

// Reject goes straight to the base close once a close has been confirmed; otherwise the user is
// asked first.
void TfrmCopyLists::reject()
{
    // Esc and the title bar's close button ask as Cancel does.
    if (m_confirmedClose)
        QDialog::reject();
    else
        bitbtnCancelClick();
}

// Every close, accepted or rejected, ends here. The last tick is posted, or its failure is
// reported, and then each dataset is closed on its own, so that one failure does not keep the
// others open.
void TfrmCopyLists::done(int result)
{
    PostDataSetOrReport(m_listDescriptions.get(), kSource);
    for (Platform::TableStore::DataSet* d : std::initializer_list<Platform::TableStore::DataSet*>{
             m_listDescriptions.get(), m_selectedLists.get(), m_source.get(), m_dest.get()}) {
        Platform::quietly("fCopyLists", "a window going away cannot report; the lists stay as last posted",
                          [&] { d->close(); });
    }
    QDialog::done(result);
}

// Returns true once the dialog has run, whether the lists were copied or the user cancelled. It
// returns false when the livestock tables cannot be posted, in which case no dialog is shown, or
// when building or running the dialog throws.
bool ShowCopyListsScreen()
{
    try {
        // The dialog is parented to the active modal window if there is one, otherwise to the
        // active window.
        QWidget* parent = QApplication::activeModalWidget();
        if (!parent)
            parent = QApplication::activeWindow();
        std::unique_ptr<TfrmCopyLists> form;
        {
            Platform::WaitCursor wait;
            // With no livestock data module there is nothing to post.
            if (DM_Livestock && !PostTables(DM_Livestock, 0))
                return false;
            form = std::make_unique<TfrmCopyLists>(parent);
            frmCopyLists = form.get();
            form->Prepare();
        }
        form->exec();
        frmCopyLists = nullptr;
        return true;
    } catch (...) {
        frmCopyLists = nullptr;
        // The wait cursor may still be set when the exception leaves its block, so it is reset
        // here before the failure is reported.
        Platform::resetCursor();
        Platform::reportFailure("ShowCopyListsScreen", CopyListsOpenFailedMessage());
        return false;
    }
}
