/*
 * Opens, closes, creates and re-creates the herd databases named in the common Databases.db list,
 * and builds unused file names for animal pictures. A herd database is a folder.
 * CreateHerdDatabase adds a list row with a new folder and prefix, then fills that folder from
 * EmptyTables.zip. RecreateMissingHerdDatabase gives the current list row a new, filled folder.
 * OpenHerdDatabase first closes the current herd through CloseHerdDatabase, then connects
 * DM_Livestock's database to the folder, saves it in the settings, upgrades it and opens its
 * tables before the screens move to the first animal.
 */
#include "database/pHerdDatabase.h"

#include "database/DatabaseNames.h"
#include "database/ScreenHooks.h"
#include "database/dLivestock.h"
#include "database/dVRKLists.h"
#include "database/pCommonDB.h"
#include "database/pCommonZip.h"
#include "database/pUpdateVRK.h"
#include "database/pVRKCommon.h"
#include "platform/core/ErrorReport.h"
#include "platform/core/ProgramFolders.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/Table.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

using Platform::TableStore::DataSet;
using Platform::TableStore::LocateOption;
using Platform::TableStore::Table;

namespace {

const QString kSource = QStringLiteral("pHerdDatabase");

QString sep()
{
    return Platform::pathSeparator();
}

QString emptyTablesArchive()
{
    return GetCommonFolder() + sep() + QStringLiteral("EmptyTables.zip");
}

bool folderExists(const QString& path)
{
    // An empty path is no folder (QDir would take it for the current one).
    return !path.trimmed().isEmpty() && QFileInfo(path).isDir();
}

// Creates the new folder itself; false when it cannot be made. Never takes a folder
// that exists already.
bool makeNewFolder(const QString& folder)
{
    if (QFileInfo::exists(folder))
        return false;
    return QDir().mkdir(folder);
}

// Removes a folder this unit created, with whatever was extracted into it.
void removeCreatedFolder(const QString& folder)
{
    if (folder.isEmpty())
        return;
    Platform::TableStore::Session::instance().closeFolder(folder);
    QDir(folder).removeRecursively();
}

// Returns the module's tblDatabases, opened on demand, or null when the data module or the table
// does not exist; every caller treats null as a failure.
Table* databasesTable()
{
    if (!DM_Livestock || !DM_Livestock->tblDatabases)
        return nullptr;
    Table* t = DM_Livestock->tblDatabases;
    if (!t->isActive())
        t->open();
    return t;
}

// Descriptions name databases without regard to case (the start-up looks for
// "Main Database" so), so a second row may not differ only in case.
bool isListed(const QString& description)
{
    // Uses a separate Table on the list file, opened and closed here, and matches descriptions
    // case-insensitively.
    Table list(CommonDatabaseName, QStringLiteral("Databases.db"));
    list.open();
    const bool found = list.locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive);
    list.close();
    return found;
}

} // namespace

bool CloseHerdDatabase()
{
    try {
        if (!DM_Livestock)
            return false;
        // Pending edits are posted before any table is closed, for DM_VRKLists too when it exists.
        // A post that fails returns false with the herd still open.
        if (!PostTables(DM_Livestock, 0))
            return false;
        if (DM_VRKLists && !PostTables(DM_VRKLists, 0))
            return false;
        // Tables are closed group by group for tags 0, 2 and 3. The first group that fails stops
        // the closing while the database is still connected; the database itself is closed only
        // after every group has closed.
        for (int tag : {0, 2, 3})
            if (!OpenCloseTables(DM_Livestock, tag, false))
                return false;
        if (DM_VRKLists && !OpenCloseTables(DM_VRKLists, 0, false))
            return false;
        DM_Livestock->dbLivestock->close();
        return true;
    } catch (...) {
        Platform::loggedQuietly("CloseHerdDatabase", "the caller gets the database as not closed");
        return false;
    }
}

bool CheckDatabaseListed(QString& description, const QString& path)
{
    bool listed = false;
    // The lookup runs inside Platform::attempt, and its outcome goes to the log below when the
    // database is not found listed.
    const Platform::Outcome read = Platform::attempt([&] {
        Table list(CommonDatabaseName, QStringLiteral("Databases.db"));
        list.open();
        // An empty description is never looked up, so it always ends in the warning. On a match
        // the argument takes the list's own spelling: "main database" becomes "Main Database" when
        // that is the stored text.
        if (!description.isEmpty()
            && list.locate(QStringLiteral("Description"), description, LocateOption::CaseInsensitive)) {
            description = list.fieldByName(QStringLiteral("Description")).asString();
            listed = true;
        }
    });
    if (listed)
        return true;
    // The warning below is the one the user sees; a list that could not be read is told
    // there as a database not listed.
    Platform::loggedQuietly("CheckDatabaseListed", "told as a database not listed", read);
    Platform::messages().showWarning(QStringLiteral("The following database is not in the database list:\r\n\r\n"
                                                    "Description: %1\r\n"
                                                    "Database Path: %2\r\n\r\n"
                                                    "Please select a different database to open.")
                                         .arg(description, path));
    return false;
}

bool OpenHerdDatabase(QString& description, QString& path)
{
    // The dialog is asked only when either value is missing. Its choice is copied back only when
    // it accepts, so a cancelled dialog leaves both arguments unchanged.
    if (description.isEmpty() || path.isEmpty()) {
        SelectDatabaseHook* dialog = SelectDatabaseDialog();
        if (!dialog)
            return false;
        QString d = description;
        QString p = path;
        if (!dialog->SelectDatabase(d, p))
            return false;
        description = d;
        path = p;
    }

    // The folder is checked before the module is touched, so a missing folder leaves the herd that
    // is open now as it is.
    if (!folderExists(path)) {
        Platform::messages().showWarning(QStringLiteral("The following database does not exist:\r\n\r\n"
                                                        "Description: %1\r\n"
                                                        "Database Path: %2\r\n\r\n"
                                                        "Please select a different database to open.")
                                             .arg(description, path));
        return false;
    }

    try {
        if (!DM_Livestock)
            return false;
        // The current herd is closed before the new connection; the result of the close is not
        // checked here.
        CloseHerdDatabase();

        if (!ConnectDatabase(*DM_Livestock->dbLivestock, path)) {
            ShowError(QStringLiteral("Error: cannot initialize the database."), kSource);
            return false;
        }

        // The path and description are saved before the upgrade, so they stay saved even when the
        // upgrade or the opening of the tables fails afterwards.
        SavedSettings.DatabasePath = path;
        SavedSettings.DatabaseDescription = description;
        SaveSettings();

        // A database whose upgrade failed is not opened: the upgrade has left its tables
        // as they were, and the program must not work on them with half the changes.
        if (!RunUpgradeDatabase(description, path, true)) {
            ShowError(QStringLiteral("Error: cannot update the database."), kSource);
            // After a failed upgrade the connection is closed again, so no herd stays connected to
            // the module.
            DM_Livestock->dbLivestock->close();
            return false;
        }

        // The group operation has reported which table failed; a database whose
        // tables are not open is not open.
        if (!DM_Livestock->OpenDatabaseTables())
            return false;

        // These screen hooks run only after the tables are open. The Livestock grid is refreshed
        // only while it shows the compare ADG page, and then the first animal becomes current.
        if (PastureScreenHooks* pastures = PastureScreen())
            pastures->PostPastureTables(true);
        if (LivestockScreenHooks* livestock = LivestockScreen()) {
            if (livestock->ShowsCompareADGPage())
                livestock->RefreshLivestockGrid();
            livestock->GotoFirstAnimal();
        }
        // A herd is loaded: the Livestock pages follow the current animal from now on,
        // also when the start-up's own loading failed and this herd was opened by hand.
        SuspendPageRefresh = false;
        return true;
    } catch (...) {
        Platform::loggedQuietly("OpenHerdDatabase", "the caller gets the database as not opened");
        return false;
    }
}

QString DescriptionInListText(const QString& description)
{
    return QStringLiteral("The Database Description \"%1\" is already in the database list.\r\n"
                          "Please enter a different description.")
        .arg(description);
}

bool CreateHerdDatabase(const QString& description)
{
    // The folder name and the created flag live outside the try, so the catch can remove only a
    // folder this call has made.
    QString folder;
    bool folderCreated = false;
    Table* databases = nullptr;
    try {
        databases = databasesTable();
        if (!databases)
            return false;

        if (isListed(description)) {
            Platform::messages().showInformation(DescriptionInListText(description));
            return false;
        }

        folder = NewDatabaseFolderName();
        const QString prefix = NewDatabasePrefix(GetCommonFolder());
        // Without a prefix of its own the database's keys would collide with another's.
        if (prefix.isEmpty()) {
            ShowError(QStringLiteral("Error: cannot add the database \"%1\" to the database list.").arg(description),
                      kSource);
            return false;
        }

        // The row is appended and filled before the folder is made, so when the folder cannot be
        // made, cancelling the row is all the tidying needed.
        databases->append();
        databases->fieldByName(QStringLiteral("Description")).setValue(description);
        databases->fieldByName(QStringLiteral("Database Path")).setValue(folder);
        databases->fieldByName(QStringLiteral("DatabasePrefix")).setValue(prefix);

        // makeNewFolder refuses a path that exists already, so a name that is already taken fails
        // here instead of sharing another database's folder.
        if (!makeNewFolder(folder)) {
            databases->cancel();
            ShowError(QStringLiteral("Error: cannot create database path: ") + folder, kSource);
            return false;
        }
        folderCreated = true;

        // A row that is not in the list makes no database: no folder may stay behind
        // and no caller may read the unposted row as the new database.
        if (const Platform::Outcome posted = PostDataSet(databases); !posted) {
            // The row is cancelled only if the failed post left it in edit mode.
            if (databases->isEditing())
                databases->cancel();
            removeCreatedFolder(folder);
            ShowError(QStringLiteral("Error: cannot add the database \"%1\" to the database list.").arg(description),
                      kSource, posted.evenIfTold());
            return false;
        }

        // Unzipping runs only after the row is posted. When it fails, the archive path is shown,
        // and the posted row and the folder are kept.
        if (const Platform::Outcome unzipped = UnzipAll(folder, emptyTablesArchive()); !unzipped) {
            ShowError(QStringLiteral("Error: uncompressing file.  \r\n") + emptyTablesArchive(), kSource, unzipped);
            return false;
        }
        return true;
    } catch (...) {
        Platform::loggedQuietly("CreateHerdDatabase", "the caller tells it in its own words");
        // Tidying happens only while the row is still being edited; once the row is posted,
        // neither the row nor the folder is touched here.
        if (databases && databases->isEditing()) {
            Platform::quietly("pHerdDatabase", "tidying after a failure the caller reports", [&] {
                databases->cancel();
                if (folderCreated)
                    removeCreatedFolder(folder);
            });
        }
        return false;
    }
}

bool RecreateMissingHerdDatabase()
{
    QString folder;
    Table* databases = nullptr;
    try {
        databases = databasesTable();
        // An empty list has no current row to give a new folder to, so nothing is done.
        if (!databases || databases->isEmpty())
            return false;

        folder = NewDatabaseFolderName();
        // The folder is made and filled before the row is edited, so the current row keeps its old
        // path until a filled folder exists.
        if (!makeNewFolder(folder)) {
            ShowError(QStringLiteral("Error: cannot create database path: ") + folder, kSource);
            return false;
        }
        if (const Platform::Outcome unzipped = UnzipAll(folder, emptyTablesArchive()); !unzipped) {
            removeCreatedFolder(folder);
            ShowError(QStringLiteral("Error: uncompressing file.  \r\n") + emptyTablesArchive(), kSource, unzipped);
            return false;
        }
        // Edits the current row of tblDatabases, whichever row that is; the failure message reads
        // the description from that same row.
        databases->edit();
        databases->fieldByName(QStringLiteral("Database Path")).setValue(folder);
        if (const Platform::Outcome posted = PostDataSet(databases); !posted) {
            if (databases->isEditing())
                databases->cancel();
            removeCreatedFolder(folder);
            ShowError(QStringLiteral("Error: cannot add the database \"%1\" to the database list.")
                          .arg(databases->fieldByName(QStringLiteral("Description")).asString()),
                      kSource, posted.evenIfTold());
            return false;
        }
        return true;
    } catch (...) {
        Platform::loggedQuietly("RecreateMissingHerdDatabase", "the caller tells it in its own words");
        Platform::quietly("pHerdDatabase", "tidying after a failure the caller reports", [&] {
            if (databases && databases->isEditing())
                databases->cancel();
        });
        // When no folder name has been taken yet, removeCreatedFolder returns at once on the empty
        // name.
        removeCreatedFolder(folder);
        return false;
    }
}

void FillDatabaseList(QStringList& items)
{
    // The list is cleared first, so stale entries never survive a failed read. Rows whose
    // Description is empty are skipped.
    items.clear();
    Platform::quietly("pHerdDatabase", "the combo stays empty; the program can still run without a list", [&] {
        Table list(CommonDatabaseName, QStringLiteral("Databases.db"));
        list.open();
        for (list.first(); !list.eof(); list.next()) {
            const QString d = list.fieldByName(QStringLiteral("Description")).asString();
            if (!d.isEmpty())
                items << d;
        }
        list.close();
    });
}

void GetDatabasePath(const QString& description, QString& path)
{
    path.clear();
    const QVariant v = LookupFieldValue(CommonDatabaseName, QStringLiteral("Databases.db"),
                                        QStringLiteral("Description"), QStringLiteral("Database Path"),
                                        SqlCondition::equals(QStringLiteral("Description"), description));
    // path stays empty unless the lookup gives a valid, non-null value.
    if (v.isValid() && !v.isNull())
        path = v.toString();
}

void GetPicturesFolder(QString& folder)
{
    folder.clear();
    const QString candidate = GetApplicationFolder() + sep() + QStringLiteral("Pictures");
    // The Pictures folder under the application folder is made when it is missing; folder stays
    // empty when it neither exists nor can be made.
    if (QFileInfo(candidate).isDir() || QDir().mkdir(candidate))
        folder = candidate;
}

QString SafeFileNamePart(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        // Control characters below 32 and the nine characters Windows forbids in names become
        // underscores, so "12/34" gives "12_34".
        if (c.unicode() < 32 || QStringLiteral("/\\:*?\"<>|").contains(c))
            out += QLatin1Char('_');
        else
            out += c;
    }
    // Windows drops trailing dots and blanks, which would merge names.
    while (!out.isEmpty() && (out.endsWith(QLatin1Char('.')) || out.endsWith(QLatin1Char(' '))))
        out.chop(1);
    // Windows device names, alone or with any extension, get a leading underscore, as does an
    // empty result: "COM1" gives "_COM1", "aux.txt" gives "_aux.txt", and "..." gives "_".
    static const QRegularExpression reserved(QStringLiteral("^(CON|PRN|AUX|NUL|COM[1-9]|LPT[1-9])(\\..*)?$"),
                                             QRegularExpression::CaseInsensitiveOption);
    if (out.isEmpty() || reserved.match(out).hasMatch())
        out.prepend(QLatin1Char('_'));
    return out;
}

void NewPictureFileName(const QString& tagNo, QString& fileName)
{
    fileName.clear();
    QString folder;
    GetPicturesFolder(folder);
    if (folder.isEmpty())
        return;
    const QString base = folder + sep() + SafeFileNamePart(tagNo);
    fileName = base + QStringLiteral(".jpg");
    // Numbering starts at 1 after the plain name. Tag "A7" tries A7.jpg, then A7_1.jpg, A7_2.jpg
    // and so on, and keeps the first name that does not exist yet.
    for (int n = 1; QFileInfo::exists(fileName); ++n)
        fileName = base + QStringLiteral("_") + QString::number(n) + QStringLiteral(".jpg");
}
