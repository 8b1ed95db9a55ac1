/*
 * Runs the Open Database dialog, where one herd database is picked by its description from the
 * common databases table through a lookup combo. SelectDatabase makes the single dialog on first
 * use, Prepare opens the table and puts the combo on the saved description, and after exec the
 * table's current row gives the out values. The list button runs the Database List Editor and then
 * refreshes the combo from the reopened table. Install hands an adapter to the herd database so it
 * can ask through this dialog, and Uninstall takes it back only when it is still the one
 * installed.
 */
#include "screens/databases/fSelectDatabase.h"
#include "ui_fSelectDatabase.h"

#include "screens/databases/fDatabaseListEditor.h"
#include "screens/databases/pDatabaseList.h"

#include "database/FieldNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/pVRKCommon.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/DataSource.h"
#include "platform/tablestore/Table.h"

#include <QApplication>
#include <QLineEdit>

using Platform::TableStore::LocateOption;
using Platform::TableStore::Table;

QPointer<TfrmSelectDatabase> frmSelectDatabase;

namespace {

// Null while the livestock data module does not exist, so every caller tests the result before
// using it.
Table* databases()
{
    return DM_Livestock ? DM_Livestock->tblDatabases : nullptr;
}

// Opening is skipped when the table is already active, so a second call changes nothing and leaves
// the current row where it is.
void openDatabases()
{
    if (Table* list = databases(); list && !list->isActive())
        list->open();
}

// Forwards the hook's call to the free SelectDatabase below; the leading :: picks that function
// over this member of the same name.
class SelectDatabaseAdapter : public SelectDatabaseHook {
public:
    bool SelectDatabase(QString& description, QString& path) override { return ::SelectDatabase(description, path); }
};
// The one adapter, with static lifetime; InstallSelectDatabaseDialog hands out its address, and
// Uninstall compares against it.
SelectDatabaseAdapter g_adapter;

} // namespace

TfrmSelectDatabase::TfrmSelectDatabase(QWidget* parent)
    : QDialog(parent), ui(std::make_unique<Ui::TfrmSelectDatabase>())
{
    ui->setupUi(this);
    setObjectName(QStringLiteral("frmSelectDatabase"));
    // A dialog border without the system buttons: OK or Cancel end it. A dialog border is not
    // resizable, and a window manager that offers maximize on any resizable window (openbox
    // does) then offers none.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    // Fixed at least at the layout's minimum size, so the dialog can be neither shrunk nor
    // enlarged.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    Platform::DBLookupCombo* combo = ui->dblcDatabasePath;
    // A drop-down list on the Description field that opens as the user types, with a single column
    // showing that field.
    combo->setStyle(Platform::DBLookupCombo::Style::DropDownList);
    combo->setDropDownOnTyping(true);
    combo->setLookupField(kDescription);
    combo->setColumns({{kDescription, 35, kDescription}});
    connect(ui->bitbtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->bitbtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(ui->sbDatabaseList, &QToolButton::clicked, this, &TfrmSelectDatabase::sbDatabaseListClick);
}

TfrmSelectDatabase::~TfrmSelectDatabase() = default;

void TfrmSelectDatabase::Prepare()
{
    openDatabases();
    Table* list = databases();
    Platform::DBLookupCombo* combo = ui->dblcDatabasePath;
    combo->setLookupTable(list);
    combo->refreshList();
    QString shown;
    // With no data module, or a saved description the table does not list, the combo text is left
    // empty.
    if (list && list->locate(kDescription, SavedSettings.DatabaseDescription, LocateOption::CaseInsensitive))
        shown = list->fieldByName(kDescription).asString();
    combo->lineEdit()->setText(shown);
    combo->setFocus();
}

void TfrmSelectDatabase::sbDatabaseListClick()
{
    ShowDatabaseListEditor();
    // The editor may have added, renamed or removed rows, and opening a database closes
    // and reopens the list.
    Platform::runGuarded("TfrmSelectDatabase::sbDatabaseListClick", openDatabases);
    ui->dblcDatabasePath->refreshList();
    // The combo shows the description of the row the table now stands on; a closed or empty table
    // leaves the text unchanged.
    if (Table* list = databases(); list && list->isActive() && !list->isEmpty())
        ui->dblcDatabasePath->lineEdit()->setText(list->fieldByName(kDescription).asString());
}

bool SelectDatabase(QString& description, QString& path)
{
    // Any exception, from the module test or from Prepare, ends in the failure message and false,
    // with the out values left as they came.
    try {
        {
            // The wait cursor lives only in this block, so it is gone before the dialog runs.
            Platform::WaitCursor wait;
            if (!DM_Livestock)
                throw std::runtime_error("no data module");
            // Kept between uses, so it belongs to no window that may go before it; it
            // runs application-modal.
            if (!frmSelectDatabase)
                frmSelectDatabase = new TfrmSelectDatabase();
            frmSelectDatabase->Prepare();
        }
        const bool ok = frmSelectDatabase->exec() == QDialog::Accepted;
        // Tested again because the QPointer turns null if the dialog was deleted while exec ran.
        if (frmSelectDatabase)
            frmSelectDatabase->hide();
        // Reopened in case the editor closed the table; the out values come from its current row
        // after OK and after Cancel alike, and are cleared when the table is empty.
        openDatabases();
        Table* list = databases();
        if (list && !list->isEmpty()) {
            description = list->fieldByName(kDescription).asString();
            path = list->fieldByName(QStringLiteral("Database Path")).asString();
        } else {
            description.clear();
            path.clear();
        }
        return ok;
    } catch (...) {
        // Puts the normal cursor back before the failure message is shown.
        Platform::resetCursor();
        Platform::reportFailure("SelectDatabase", SelectDatabaseOpenFailedMessage());
        return false;
    }
}

void InstallSelectDatabaseDialog()
{
    SetSelectDatabaseDialog(&g_adapter);
}

void UninstallSelectDatabaseDialog()
{
    // The hook is cleared only when it still points at this adapter, so a dialog installed by
    // someone else is kept.
    if (SelectDatabaseDialog() == &g_adapter)
        SetSelectDatabaseDialog(nullptr);
    // Deleting a null pointer does nothing in C++, so this also holds when the dialog was never
    // made.
    delete frmSelectDatabase.data();
}
