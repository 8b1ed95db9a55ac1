/*
 * Helpers over the table store for a data module's datasets and the session's databases. Datasets
 * that share a tag form a group, which OpenCloseTables, PostTables and RefreshTables walk
 * together; each of them records the dataset it is on, so a failure report can name it. The
 * one-dataset, database and folder helpers catch their own failures and answer with a bool, a null
 * pointer or a Platform::Outcome, logging or reporting the failure instead of throwing.
 * RequireDatabase throws a StoreError instead. SqlCondition builds WHERE terms on the alias tbl,
 * with values bound to its placeholders.
 */
#include "database/pCommonDB.h"

#include "platform/core/ErrorReport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Session.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

#include <QDir>

using namespace Platform::TableStore;

SqlCondition SqlCondition::equals(const QString& field, const QVariant& value)
{
    // The NOCASE term lets the case-insensitive secondary indexes find the rows; the plain
    // term keeps the match exact.
    const QString column = QStringLiteral("tbl.") + quoteIdentifier(field);
    // The value is bound twice, once for each placeholder, in the order the placeholders appear.
    return SqlCondition(column + QStringLiteral(" = ? COLLATE NOCASE AND ") + column + QStringLiteral(" = ?"),
                        {value, value});
}

SqlCondition SqlCondition::isNull(const QString& field)
{
    // IS NULL has no placeholder, so no value is bound.
    return SqlCondition(QStringLiteral("tbl.") + quoteIdentifier(field) + QStringLiteral(" IS NULL"));
}

// ---- dataset groups ------------------------------------------------------------------

namespace {

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

bool isTable(const DataSet* ds)
{
    return dynamic_cast<const Table*>(ds) != nullptr;
}

} // namespace

bool OpenCloseTables(TDataModule* module, int tag, bool open)
{
    // A null module or one with no components returns false without reporting.
    if (!module || module->componentCount() == 0)
        return false;
    Platform::WaitCursor wait;
    QString current;
    try {
        const auto& all = module->dataSets();
        if (open) {
            for (DataSet* ds : all) {
                if (ds->tag() != tag)
                    continue;
                // Set before close, so a throw from close or open is reported under this dataset's
                // name.
                current = ds->name();
                // Every dataset of the group is closed first, even one that is already open.
                ds->close();
                // Left closed until it is used; a reopened group shows no stale rows.
                if (!module->isOpenedOnFirstUse(ds))
                    ds->open();
            }
        } else {
            // Closing walks the module's list backwards; only active datasets of the group are
            // closed.
            for (auto it = all.rbegin(); it != all.rend(); ++it) {
                DataSet* ds = *it;
                if (ds->tag() != tag || !ds->isActive())
                    continue;
                current = ds->name();
                ds->close();
            }
        }
        return true;
    } catch (...) {
        // The cursor is reset before the report, because the report comes while the WaitCursor is
        // still alive.
        Platform::resetCursor();
        Platform::reportFailure("OpenCloseTables",
                                QStringLiteral("Error: cannot %1 the %2 table in the data module: %3.")
                                        .arg(open ? QStringLiteral("open") : QStringLiteral("close"), quoted(current),
                                             quoted(module->name()))
                                    + QStringLiteral("\r\n\r\nPlease close down the application and try again."));
        return false;
    }
}

bool PostTables(TDataModule* module, int tag)
{
    // Nothing to post counts as done here, whereas OpenCloseTables and RefreshTables return false
    // for a null or empty module.
    if (!module || module->componentCount() == 0)
        return true;
    Platform::WaitCursor wait;
    QString current;
    Platform::Outcome posted;
    // The walk stops at the first failed post, so the tables after it in the group keep their
    // edits. posted keeps the last result, and stays a default success when no table of the group
    // is active.
    const Platform::Outcome walked = Platform::attempt([&] {
        for (DataSet* ds : module->dataSets()) {
            if (ds->tag() != tag || !isTable(ds) || !ds->isActive())
                continue;
            current = ds->name();
            posted = PostDataSet(ds);
            if (!posted)
                return;
        }
    });
    if (walked && posted)
        return true;
    // A throw during the walk is the cause; otherwise the cause is the post that failed.
    const Platform::Outcome& cause = walked ? posted : walked;
    // Told even after a record rule has told its refusal: the caller stops on this group.
    Platform::reportFailure("PostTables",
                            QStringLiteral("Error: cannot save the changes to the %1 table in the data module: %2.")
                                .arg(quoted(current), quoted(module->name())),
                            cause.told() ? Platform::Outcome::refused() : cause);
    return false;
}

bool RefreshTables(TDataModule* module, int tag)
{
    if (!module || module->componentCount() == 0)
        return false;
    Platform::WaitCursor wait;
    QString current;
    try {
        for (DataSet* ds : module->dataSets()) {
            // Only active datasets that are tables are refreshed, and each is closed and reopened
            // in list order.
            if (ds->tag() != tag || !isTable(ds) || !ds->isActive())
                continue;
            current = ds->name();
            ds->close();
            ds->open();
        }
        return true;
    } catch (...) {
        Platform::reportFailure("RefreshTables",
                                QStringLiteral("Error: cannot refresh the %1 table in the data module: %2.")
                                    .arg(quoted(current), quoted(module->name())));
        return false;
    }
}

// ---- one dataset ---------------------------------------------------------------------

Platform::Outcome PostDataSet(DataSet* dataSet)
{
    // A null dataset is refused rather than treated as nothing to post.
    if (!dataSet)
        return Platform::Outcome::refused();
    return Platform::attempt([&] {
        // A dataset that is closed or not in edit mode succeeds without doing anything.
        if (dataSet->isActive() && dataSet->isEditing())
            dataSet->post();
    });
}

bool PostDataSetOrReport(DataSet* dataSet, const QString& source)
{
    const Platform::Outcome posted = PostDataSet(dataSet);
    // The report names the dataset, or no name when it was null, and carries the outcome as its
    // cause.
    if (!posted)
        ShowError(QStringLiteral("Error: cannot save the current record of the following dataset: ")
                      + (dataSet ? dataSet->name() : QString()),
                  source, posted);
    return bool(posted);
}

Platform::Outcome RefreshDataSet(DataSet* dataSet)
{
    if (!dataSet)
        return Platform::Outcome::refused();
    return Platform::attempt([&] {
        dataSet->close();
        dataSet->open();
    });
}

Platform::Outcome ReopenDataSet(DataSet* dataSet, const QString& keyField)
{
    if (!dataSet)
        return Platform::Outcome::refused();
    // The key of the current record is read before the close, because the reopened dataset starts
    // on its first record.
    QString key;
    try {
        if (dataSet->isActive()) {
            const Field& f = dataSet->fieldByName(keyField);
            // A null key leaves the key empty, so no locate is tried after the reopen.
            if (!f.isNull())
                key = f.asString();
        }
    } catch (...) {
        Platform::loggedQuietly("ReopenDataSet", "the table reopens on its first record");
        key.clear();
    }
    const Platform::Outcome reopened = Platform::attempt([&] {
        dataSet->close();
        dataSet->open();
    });
    if (!reopened)
        return reopened;
    // A failed locate is swallowed and the result is still a success; the dataset then stays on
    // its first record.
    if (!key.isEmpty()) {
        Platform::quietly("pCommonDB", "staying on the first record is the answer when the record is gone",
                          [&] { dataSet->locate(keyField, key); });
    }
    return {};
}

bool DeleteCurrentRecord(DataSet* dataSet)
{
    if (!dataSet)
        return false;
    try {
        // An inactive or empty dataset returns true without deleting anything.
        if (dataSet->isActive() && !dataSet->isEmpty())
            dataSet->deleteRecord();
        return true;
    } catch (...) {
        Platform::loggedQuietly("DeleteCurrentRecord", "the caller gets the record as not deleted");
        return false;
    }
}

// ---- databases and folders -----------------------------------------------------------

Database* FindDatabase(const QString& nameOrFolder)
{
    // A blank name returns null without asking the session.
    if (nameOrFolder.trimmed().isEmpty())
        return nullptr;
    return Session::instance().findDatabase(nameOrFolder);
}

Database& RequireDatabase(const QString& nameOrFolder, const QString& table)
{
    Database* db = FindDatabase(nameOrFolder);
    // The thrown error carries the table name and the open action, so the message says which table
    // could not find its database.
    if (!db)
        throw StoreError(StoreError::Kind::MissingFolder, table, QStringLiteral("open"),
                         QStringLiteral("no database or folder \"%1\"").arg(nameOrFolder));
    return *db;
}

bool ConnectDatabase(Database& database, const QString& folder)
{
    try {
        // The close comes first, so a blank or missing folder returns false with the database left
        // closed.
        database.close();
        if (folder.trimmed().isEmpty() || !QDir(folder).exists())
            return false;
        database.setFolder(folder);
        database.open();
        return true;
    } catch (...) {
        Platform::loggedQuietly("ConnectDatabase", "the caller gets the database as not connected");
        return false;
    }
}

bool ConnectDatabase(const QString& databaseName, const QString& folder)
{
    try {
        // A throw from the name lookup is caught below and also answers false.
        Database& db = Session::instance().database(databaseName);
        return ConnectDatabase(db, folder);
    } catch (...) {
        Platform::loggedQuietly("ConnectDatabase", "the caller gets the database as not connected");
        return false;
    }
}

bool SetPrivateFolder(const QString& folder)
{
    try {
        return Session::instance().setPrivateFolder(folder);
    } catch (...) {
        Platform::loggedQuietly("SetPrivateFolder", "the caller gets the folder as not set");
        return false;
    }
}

bool ListTables(const QString& database, QStringList& list)
{
    // The list is cleared first, so any failure leaves it empty.
    list.clear();
    try {
        Database* db = FindDatabase(database);
        if (!db)
            return false;
        list = db->tables();
        return true;
    } catch (...) {
        Platform::loggedQuietly("ListTables", "the caller gets no tables");
        list.clear();
        return false;
    }
}

// ---- field types ---------------------------------------------------------------------

QString FieldTypeName(int code)
{
    // These three only pass through to the table store's conversions between field type codes,
    // names and keywords.
    return fieldTypeName(code);
}

int FieldTypeFromName(const QString& name)
{
    return fieldTypeFromName(name);
}

FieldType ParadoxTypeName(const QString& keyword)
{
    return fieldTypeFromKeyword(keyword);
}
