/*
 * Builds the shipped files of a program folder from a loaded Catalog. Layout::run drives the job.
 * Each store is first built by writeStore in a scratch folder inside the program folder, then
 * either zipped into an archive or renamed over the store file of its target folder. The common
 * store is the exception: when it already exists it is merged in place instead. writeStore creates
 * the tables, fills default rows through insertRows and storedValue, and numbers herd record keys
 * with templateKeys, recomputed from the whole catalog on each call so every store gets the same
 * numbering. Failures are gathered in a LayoutResult rather than stopping the run, except a
 * StoreError, which ends the remaining steps.
 */
#include "data/catalog/ProgramLayout.h"

#include "platform/core/FilePaths.h"
#include "platform/tablestore/TableStore.h"
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTemporaryDir>

#include <filesystem>
#include <system_error>

using namespace Platform::TableStore;

namespace ShippedData {

namespace {

// Lower-cased baseTableName; this form keys TemplateKeys::keys and recognizes the ID and
// list-description tables in writeStore.
QString tableKey(const QString& table)
{
    return baseTableName(table).toLower();
}

QString yesNo(bool yes)
{
    return yes ? QStringLiteral("Yes") : QStringLiteral("No");
}

// Path of the store file inside folder; every store of the layout uses the same file name, so
// stores are told apart only by their folder.
QString storeFile(const QString& folder)
{
    return folder + u'/' + QLatin1String(StoreFileName);
}

// A store file left by a killed process may have journal files beside it; they belong
// to the old file and must never be applied to a new one.
void removeStoreCompanions(const QString& storePath)
{
    for (const char* suffix : {"-wal", "-shm", "-journal"})
        QFile::remove(storePath + QLatin1String(suffix));
}

// Inserts rows into table t through one statement with a placeholder per column. Columns name
// catalog fields, matched case-insensitively by TableSpec::field, and each row holds its values in
// the same order. Every value passes through storedValue, so empty text becomes NULL and numbers
// take the field's type.
void insertRows(Database& db, const TableSpec& t, const QStringList& columns, const QList<QVariantList>& rows)
{
    if (rows.isEmpty())
        return;
    QStringList quoted;
    QStringList marks;
    QList<const FieldSpec*> fields;
    for (const QString& c : columns) {
        quoted.append(quoteIdentifier(t.field(c)->name));
        marks.append(QStringLiteral("?"));
        fields.append(t.field(c));
    }
    const QString sql =
        QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
            .arg(sqlTableName(t.table), quoted.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
    // All rows go in one transaction, so a StoreError part way through leaves none of them
    // committed.
    Transaction tr(db);
    for (const QVariantList& row : rows) {
        QVariantList values;
        for (int i = 0; i < row.size(); ++i)
            values.append(storedValue(*fields.at(i), row.at(i)));
        db.execute(sql, values);
    }
    tr.commit();
}

// The default rows of a table, with the record keys of the template numbering added.
void writeDefaultRows(Database& db, const TableSpec& t, const TemplateKeys& keys)
{
    // Tables without default rows are skipped; templateKeys also gives them no keys, under the
    // same conditions as below.
    if (t.rows.isEmpty())
        return;
    const QString keyField = t.recordKeyField();
    const QStringList rowKeys = keys.keys.value(tableKey(t.table));
    // Rows keep their own values when the table has no single A15 key, when its columns already
    // give the key, or when the key list does not match the row count; otherwise each row is
    // prefixed with its template key.
    if (keyField.isEmpty() || t.columns.contains(keyField, Qt::CaseInsensitive) || rowKeys.size() != t.rows.size()) {
        insertRows(db, t, t.columns, t.rows);
        return;
    }
    QList<QVariantList> rows;
    // With keys "000000000000004" and "000000000000005", the row {"Red"} becomes
    // {"000000000000004", "Red"}, and the key field is added as the first column.
    for (int i = 0; i < t.rows.size(); ++i)
        rows.append(QVariantList{rowKeys.at(i)} + t.rows.at(i));
    insertRows(db, t, QStringList{keyField} + t.columns, rows);
}

// Fills the three definition tables of TblDef, writing one row per herd table, per field and per
// index.
void writeDefinitionRows(const Catalog& catalog, Database& db)
{
    const TableSpec* tables = catalog.find(QStringLiteral("Tables.DB"));
    const TableSpec* fields = catalog.find(QStringLiteral("FieldDefinitions.DB"));
    const TableSpec* indexes = catalog.find(QStringLiteral("Indexes.DB"));
    QList<QVariantList> tableRows, fieldRows, indexRows;
    int tableId = 0;
    for (const TableSpec* t : catalog.inDatabase(QStringLiteral("herd"))) {
        // Table IDs run from 1 in the order of inDatabase, which after the catalog's sort is by
        // lower-case table name; the field and index rows use them to point at their table.
        ++tableId;
        tableRows.append({tableId, QStringLiteral("VRK_Livestock"), t->table});
        for (int i = 0; i < t->fields.size(); ++i) {
            const FieldSpec& f = t->fields.at(i);
            const bool isKey = t->primaryKey.contains(f.name, Qt::CaseInsensitive);
            // Field numbers start at 1 in definition order. Key fields get "*", the size is
            // written as text (0 for every type but A and M), and the type name comes from
            // dataTypeName.
            fieldRows.append({tableId, i + 1, f.name, isKey ? QStringLiteral("*") : QString(), dataTypeName(f.code),
                              QString::number(f.size), f.minValue, f.maxValue, f.defaultValue, f.picture,
                              yesNo(f.required)});
        }
        // Index IDs restart at 1 for each table: a table with a key and two indexes gets PRIMARY
        // as 1 and its indexes as 2 and 3. Field lists are joined with ";", which checkFields
        // forbids in field names.
        int indexId = 0;
        if (!t->primaryKey.isEmpty())
            indexRows.append({tableId, ++indexId, QStringLiteral("PRIMARY"), t->primaryKey.join(u';'), yesNo(true),
                              yesNo(true), yesNo(true), yesNo(false)});
        for (const IndexSpec& i : t->indexes)
            indexRows.append({tableId, ++indexId, i.name, i.fields.join(u';'), yesNo(false), yesNo(true), yesNo(false),
                              yesNo(false)});
    }
    insertRows(db, *tables, {"Table ID", "Database", "Table Name"}, tableRows);
    insertRows(db, *fields,
               {"Table ID", "Field Number", "Field Name", "Key", "Data Type", "Size", "Min", "Max", "Default",
                "Picture", "Required"},
               fieldRows);
    insertRows(
        db, *indexes,
        {"Table ID", "Index ID", "Index Name", "Field Name", "Unique", "Maintained", "Case Sensitive", "Descending"},
        indexRows);
}

// Column order of the list-description rows; it must match the order of the values built in
// listDescriptionRows.
const QStringList kListDescriptionColumns = {"ListID",   "ListDescription", "ListTableName",        "SortBy",
                                             "Selected", "IDFieldName",     "DescriptionFieldName", "GridSelection"};

// Runs one layout. It holds the catalog, the folder of the text files and the absolute program
// folder, collects errors and written paths in result_, and keeps the databases it opens directly
// in session_.
class Layout {
public:
    Layout(const Catalog& catalog, const QString& textFolder, const QString& programFolder)
        : catalog_(catalog), textFolder_(textFolder), program_(QDir(programFolder).absolutePath())
    {}

    LayoutResult run()
    {
        if (!catalog_.ok()) {
            result_.errors = catalog_.errors;
            if (result_.errors.isEmpty())
                result_.errors.append(QStringLiteral("The table catalog is empty."));
            return result_;
        }
        if (!QDir().mkpath(program_)) {
            result_.errors.append(QStringLiteral("Cannot create the program folder ") + program_);
            return result_;
        }
        // The scratch folder sits inside the program folder so that std::filesystem::rename moves
        // built stores within one file system; QTemporaryDir deletes it with its contents when run
        // returns.
        QTemporaryDir scratch(program_ + QStringLiteral("/.layout-XXXXXX"));
        if (!scratch.isValid()) {
            result_.errors.append(QStringLiteral("Cannot create a scratch folder in ") + program_);
            return result_;
        }
        scratch_ = scratch.path();
        // Each step records its own errors and lets the next one run; only a StoreError from the
        // store layer skips the steps after it.
        try {
            const QList<const TableSpec*> herd = catalog_.inDatabase(QStringLiteral("herd"));
            const QList<const TableSpec*> local = catalog_.inDatabase(QStringLiteral("local"));
            zipTables(herd, QStringLiteral("herd"), QStringLiteral("Common/EmptyTables.zip"));
            zipTables(local, QStringLiteral("local"), QStringLiteral("Common/Local.zip"));
            zipTables({catalog_.find(QStringLiteral("BreedingMethodList.DB"))}, QStringLiteral("breeding"),
                      QStringLiteral("UpdateCommonTables/BreedingMethodsList.zip"));
            placeStore(catalog_.inDatabase(QStringLiteral("tbldef")), QStringLiteral("TblDef"));
            placeStore(
                {catalog_.find(QStringLiteral("ListDescriptions.DB")), catalog_.find(QStringLiteral("ReportsList.db"))},
                QStringLiteral("UpdateCommonTables"));
            syncCommon();
            copyText(QStringLiteral("License.txt"));
            copyText(QStringLiteral("Readme.txt"));
        } catch (const StoreError& e) {
            result_.errors.append(e.message());
        }
        // Closes the databases opened by syncCommon before the scratch folder is removed; ok is
        // true only when no step added an error.
        session_.closeAll();
        result_.ok = result_.errors.isEmpty();
        return result_;
    }

private:
    // Creates scratch_/name if needed and returns its path.
    QString scratchFolder(const QString& name)
    {
        const QString folder = scratch_ + u'/' + name;
        QDir().mkpath(folder);
        return folder;
    }

    void buildStore(const QList<const TableSpec*>& tables, const QString& folder)
    {
        writeStore(catalog_, tables, folder);
    }

    // Builds the tables into a scratch store and zips that folder into archive, a path relative to
    // the program folder. A null entry, meaning a table catalog_.find did not find, cancels this
    // archive alone.
    void zipTables(const QList<const TableSpec*>& tables, const QString& scratchName, const QString& archive)
    {
        if (tables.contains(nullptr)) {
            result_.errors.append(QStringLiteral("A table of %1 is not defined.").arg(archive));
            return;
        }
        const QString folder = scratchFolder(scratchName);
        buildStore(tables, folder);
        const QString target = program_ + u'/' + archive;
        QDir().mkpath(QFileInfo(target).absolutePath());
        const Platform::Zip::Outcome zipped = Platform::Zip::zipFolder(folder, target, false);
        if (!zipped.ok)
            result_.errors.append(zipped.error);
        else
            result_.written.append(archive);
    }

    // Builds a store in the scratch folder and puts its file in place of the folder's.
    void placeStore(const QList<const TableSpec*>& tables, const QString& folderName)
    {
        if (tables.contains(nullptr)) {
            result_.errors.append(QStringLiteral("A table of %1 is not defined.").arg(folderName));
            return;
        }
        const QString folder = scratchFolder(folderName);
        buildStore(tables, folder);
        // Only the TblDef store holds definition rows; they are written after its empty tables
        // exist and before the file is moved.
        if (folderName == QLatin1String("TblDef")) {
            Database& db = session_.addDatabase(QStringLiteral("layout_tbldef"), folder);
            writeDefinitionRows(catalog_, db);
            // The folder is closed so the store file is complete and no longer held open when it
            // is renamed.
            session_.closeFolder(folder);
            session_.removeDatabase(QStringLiteral("layout_tbldef"));
        }
        const QString targetFolder = program_ + u'/' + folderName;
        QDir().mkpath(targetFolder);
        const QString target = storeFile(targetFolder);
        // Companions of the file being replaced would otherwise be taken as the journal of the new
        // file.
        removeStoreCompanions(target);
        std::error_code code;
        // A failure is recorded with the system's message; the built file then stays in the
        // scratch folder and is deleted with it.
        std::filesystem::rename(Platform::FileSystemPath(storeFile(folder)), Platform::FileSystemPath(target), code);
        if (code)
            result_.errors.append(
                QStringLiteral("Cannot replace %1: %2").arg(target, QString::fromStdString(code.message())));
        else
            result_.written.append(folderName + u'/' + QLatin1String(StoreFileName));
    }

    // The common store is the user's once the program has run: tables and fields are
    // added, the shipped list descriptions refreshed, the user's rows kept.
    void syncCommon()
    {
        const QString folder = program_ + QStringLiteral("/Common");
        QDir().mkpath(folder);
        // With no common store yet, a fresh one is built and moved in, as for the other stores.
        if (!QFileInfo::exists(storeFile(folder))) {
            const QString built = scratchFolder(QStringLiteral("common"));
            buildStore(catalog_.inDatabase(QStringLiteral("common")), built);
            removeStoreCompanions(storeFile(folder));
            std::error_code code;
            std::filesystem::rename(Platform::FileSystemPath(storeFile(built)),
                                    Platform::FileSystemPath(storeFile(folder)), code);
            if (code)
                result_.errors.append(QStringLiteral("Cannot write %1: %2")
                                          .arg(storeFile(folder), QString::fromStdString(code.message())));
            else
                result_.written.append(QStringLiteral("Common/") + QLatin1String(StoreFileName));
            return;
        }
        // An existing store is changed in place. Missing tables are created without default rows,
        // and tables the catalog does not know are left alone.
        Database& db = session_.addDatabase(QStringLiteral("layout_common"), folder);
        db.open();
        for (const TableSpec* t : catalog_.inDatabase(QStringLiteral("common"))) {
            const TableDef wanted = t->tableDef();
            if (!db.hasTable(t->table)) {
                db.createTable(wanted);
                continue;
            }
            const TableDef have = db.tableDef(t->table);
            // A table counts as unchanged only when it has the same number of fields, with the
            // same names in the same order (case ignored) and each sameDefinition. A field added
            // at the end or a renamed field both lead to restructure.
            bool same = have.fields.size() == wanted.fields.size();
            for (int i = 0; same && i < wanted.fields.size(); ++i)
                same = have.fields.at(i).name.compare(wanted.fields.at(i).name, Qt::CaseInsensitive) == 0
                       && have.fields.at(i).sameDefinition(wanted.fields.at(i));
            if (!same)
                db.restructure(t->table, wanted);
        }
        const TableSpec* lists = catalog_.find(QStringLiteral("ListDescriptions.DB"));
        {
            Transaction tr(db);
            // The shipped list descriptions replace every row of ListDescriptions. The delete is
            // committed first, and the new rows go in under their own transaction.
            db.execute(QStringLiteral("DELETE FROM %1").arg(sqlTableName(lists->table)));
            tr.commit();
        }
        insertRows(db, *lists, kListDescriptionColumns, listDescriptionRows(catalog_));
        session_.closeFolder(folder);
        session_.removeDatabase(QStringLiteral("layout_common"));
        result_.written.append(QStringLiteral("Common/") + QLatin1String(StoreFileName));
    }

    // Copies a text file from the text folder into the program folder through QSaveFile, which
    // replaces the target only on commit, so a failed write leaves the old file as it was.
    void copyText(const QString& name)
    {
        QFile source(textFolder_ + u'/' + name);
        if (!source.open(QIODevice::ReadOnly)) {
            result_.errors.append(QStringLiteral("Cannot read %1: %2").arg(source.fileName(), source.errorString()));
            return;
        }
        QSaveFile target(program_ + u'/' + name);
        if (!target.open(QIODevice::WriteOnly) || target.write(source.readAll()) < 0 || !target.commit()) {
            result_.errors.append(QStringLiteral("Cannot write %1: %2").arg(target.fileName(), target.errorString()));
            return;
        }
        result_.written.append(name);
    }

    const Catalog& catalog_;
    QString textFolder_;
    QString program_;
    // Path of the QTemporaryDir of the current run, set once it is valid.
    QString scratch_;
    // Databases opened on the program folder's stores; closeAll in run closes whatever is still
    // open.
    Session session_;
    LayoutResult result_;
};

} // namespace

// Pads the last counter to 11 digits, the same form as the numbers in the template keys; 42 gives
// "00000000042".
QString TemplateKeys::counterText() const
{
    return QString::number(lastCounter).rightJustified(11, u'0');
}

// Hands out template keys to the default rows of herd tables, with one counter running across all
// of them in catalog order. A table gets no entry when it has no default rows, no single A15 key,
// or columns that already give the key.
TemplateKeys templateKeys(const Catalog& catalog)
{
    TemplateKeys keys;
    for (const TableSpec* t : catalog.inDatabase(QStringLiteral("herd"))) {
        const QString keyField = t->recordKeyField();
        if (keyField.isEmpty() || t->rows.isEmpty() || t->columns.contains(keyField, Qt::CaseInsensitive))
            continue;
        QStringList list;
        for (int i = 0; i < t->rows.size(); ++i)
            list.append(QLatin1String(TemplateKeyPrefix)
                        + QString::number(++keys.lastCounter).rightJustified(11, u'0'));
        keys.keys.insert(tableKey(t->table), list);
    }
    return keys;
}

// One row per table with a list section, in the order of kListDescriptionColumns. Selected is
// always "Y", and IDFieldName is the table's record key field.
QList<QVariantList> listDescriptionRows(const Catalog& catalog)
{
    QList<QVariantList> rows;
    for (const TableSpec& t : catalog.tables) {
        if (!t.list)
            continue;
        const ListSpec& l = *t.list;
        rows.append({l.id, l.description, t.table, l.sortBy, QStringLiteral("Y"), t.recordKeyField(),
                     l.descriptionField, l.gridSelection()});
    }
    // Sorted by ListID as numbers, so 10 comes after 9; finish reports repeated ids.
    std::sort(rows.begin(), rows.end(),
              [](const QVariantList& a, const QVariantList& b) { return a.first().toInt() < b.first().toInt(); });
    return rows;
}

// Builds a new store file in folder holding the given tables.
void writeStore(const Catalog& catalog, const QList<const TableSpec*>& tables, const QString& folder)
{
    Session session;
    Database& db = session.addDatabase(QStringLiteral("layout"), folder);
    // Any earlier store file and its companions are deleted before open, so the store always
    // starts empty, even in a reused scratch folder.
    removeStoreCompanions(storeFile(folder));
    QFile::remove(storeFile(folder));
    db.open();
    // Computed from the whole catalog rather than from tables, so a herd table gets the same keys
    // in whichever store it is written, and the ID table's counter is the last key handed out.
    const TemplateKeys keys = templateKeys(catalog);
    for (const TableSpec* t : tables) {
        db.createTable(t->tableDef());
        // Only herd and common tables get their default rows; local and tbldef tables are left
        // empty here.
        if (t->database == QLatin1String("herd") || t->database == QLatin1String("common"))
            writeDefaultRows(db, *t, keys);
        // The ID table gets a single row holding the last counter, and the list-description table
        // gets the rows built from the catalog's list sections.
        if (tableKey(t->table) == QLatin1String("idtable"))
            insertRows(db, *t, {QStringLiteral("ID")}, {{keys.counterText()}});
        if (tableKey(t->table) == QLatin1String("listdescriptions"))
            insertRows(db, *t, kListDescriptionColumns, listDescriptionRows(catalog));
    }
    session.closeFolder(folder);
}

// Runs a single Layout; its scratch folder is gone and its databases are closed when this returns.
LayoutResult layOutProgramFolder(const Catalog& catalog, const QString& textFolder, const QString& programFolder)
{
    return Layout(catalog, textFolder, programFolder).run();
}

} // namespace ShippedData
