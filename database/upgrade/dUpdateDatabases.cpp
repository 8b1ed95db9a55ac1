/*
 * Brings a herd database's tables in line with the table definitions held in another store's
 * "Tables", "FieldDefinitions" and "Indexes" tables, logging each step. UpdateDatabaseStructures
 * writes the log header and runs TdmodUpdateDatabases::UpdateAllTables. For each defined table,
 * that method either creates the table (CreateNewTable) or compares its fields (GetFieldStatus)
 * and rebuilds it once with every change (UpdateTableStructure), after which AddIndexesToTable
 * settles the primary and secondary indexes. Integer ID fields that become text are converted with
 * the key prefix, either in the same copy or right after it. A failure is reported through report,
 * kept in m_lastError, and ends the run with false; TablesRebuiltByStructureUpdate and
 * DatabaseNeedsUpdate let callers judge the work beforehand.
 */
#include "database/upgrade/dUpdateDatabases.h"

#include "database/pCommonDB.h"
#include "database/pDatabaseInfo.h"
#include "database/upgrade/UpgradeSupport.h"
#include "database/upgrade/pConvertIDs.h"

#include "platform/core/AppFolder.h"
#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/FileVersion.h"
#include "platform/core/ProgramFolders.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Statement.h"
#include "platform/tablestore/StoreError.h"

#include <QFileInfo>

#include <algorithm>

#include <optional>

using namespace Platform::TableStore;
using Upgrade::CRLF;
using Upgrade::LogTimeText;

namespace {

// Caption of the overall progress bar, passed alongside the per-table caption in every progress
// call.
const QString kEntire = QStringLiteral("Entire process");

QString quoted(const QString& text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Same count and the same names position by position, ignoring case: ("ID","Name") matches
// ("id","name") but not ("Name","ID"), because order counts.
bool sameFields(const QStringList& a, const QStringList& b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i)
        if (a[i].compare(b[i], Qt::CaseInsensitive) != 0)
            return false;
    return true;
}

// Blanks around the name and its case are ignored, so " primary " is also taken as the primary
// index.
bool isPrimaryName(const QString& name)
{
    return name.trimmed().compare(QLatin1String("PRIMARY"), Qt::CaseInsensitive) == 0;
}

// The store keeps a size only for text and byte fields; a memo's size in the definitions
// says nothing about the stored field, so comparing it would rewrite every memo.
bool storeKeepsSize(FieldType type)
{
    return type == FieldType::Alpha || type == FieldType::Bytes;
}

// The Size column as a whole number; anything else (empty included) fails the table.
int wholeNumber(const QString& text, const QString& table)
{
    bool ok = false;
    // " 12 " gives 12; "12.5", "abc" or an empty Size throw a Usage error naming the table.
    const int n = text.trimmed().toInt(&ok);
    if (!ok)
        throw StoreError(StoreError::Kind::Usage, table, QStringLiteral("read the field definitions"),
                         QStringLiteral("the size \"%1\" is not a whole number").arg(text));
    return n;
}

// The validity checks the definition row gives the field.
void withChecks(FieldDef& field, const TFieldDefinition& definition)
{
    field.defaultValue = definition.Default;
    field.minValue = definition.Min;
    field.maxValue = definition.Max;
    // True only for "Yes" in any case with blanks around it; "Y", "No" or an empty Required give
    // false.
    field.required = definition.Required.trimmed().compare(QLatin1String("Yes"), Qt::CaseInsensitive) == 0;
    field.picture = definition.Picture;
}

// The field as the definition row describes it for an existing table. Throws StoreError
// when its Size is not a whole number.
FieldDef definedField(const TFieldDefinition& definition, const QString& table)
{
    FieldDef field;
    field.name = definition.FieldName;
    field.type = FieldType(FieldTypeFromName(definition.DataType));
    // The Size is parsed before it is zeroed, so even a memo's Size must be a whole number here or
    // the table fails.
    field.size = wholeNumber(definition.Size, table);
    if (!storeKeepsSize(field.type))
        field.size = 0;
    withChecks(field, definition);
    return field;
}

// The same properties are compared as are applied, so a field that matches is never
// rewritten.
bool fieldDiffers(const FieldDef& have, const FieldDef& wanted)
{
    // The wanted size is zero for every type but Alpha and Bytes, so size only decides the
    // comparison for those two types.
    return have.size != wanted.size || have.type != wanted.type || have.defaultValue != wanted.defaultValue
           || have.maxValue != wanted.maxValue || have.minValue != wanted.minValue || have.picture != wanted.picture
           || have.required != wanted.required;
}

// An index that AddIndexesToTable renames (a defined name missing, the first index on the
// same fields deleted and the defined one added) is left out of the table's rebuild: it
// would be made there only to be deleted again. Only where that index is sure to be the
// one deleted: the sole index on those fields, and no other defined index on them.
void leaveOutRenamedIndexes(TableDef& wanted, const QList<TIndexDefinition>& defined)
{
    for (const TIndexDefinition& definition : defined) {
        // Primary and unnamed definitions are never renamed, and a name the table already has is
        // compared by AddIndexesToTable rather than renamed, so these are skipped.
        if (isPrimaryName(definition.IndexName) || definition.IndexName.isEmpty()
            || wanted.findIndex(definition.IndexName))
            continue;
        const QStringList fields = IndexDef::splitFields(definition.FieldName);
        const auto sameAsThis = [&](const TIndexDefinition& other) {
            return sameFields(IndexDef::splitFields(other.FieldName), fields);
        };
        // With two definitions on the same fields, it is unclear which one the deletion would
        // serve, so the existing index stays in the rebuild.
        if (std::count_if(defined.begin(), defined.end(), sameAsThis) != 1)
            continue;
        qsizetype match = -1;
        int matches = 0;
        // Every match is counted instead of stopping at the first: indexes on (A) and on (a) both
        // match fields (A), giving matches == 2, so nothing is removed.
        for (qsizetype i = 0; i < wanted.indexes.size(); ++i)
            if (sameFields(wanted.indexes[i].fields, fields)) {
                match = i;
                ++matches;
            }
        // The primary index is never left out, just as AddIndexesToTable never deletes it.
        if (matches == 1 && !wanted.indexes[match].primary)
            wanted.indexes.removeAt(match);
    }
}

} // namespace

// Predicts, without changing anything, which stored tables UpdateTableStructure would rebuild:
// those with a defined field that is missing or that differs by fieldDiffers. Defined tables that
// are not yet stored are skipped, because they would be created rather than rebuilt.
QStringList TablesRebuiltByStructureUpdate(const QString& definitionsFolder, const QString& databaseFolder)
{
    const QList<TTableDefinition> tables = ReadTableDefinitions(definitionsFolder);
    Database& db = Upgrade::FolderStore(databaseFolder);
    QStringList rebuilt;
    for (const TTableDefinition& table : tables) {
        const QString stored = db.storedTableName(table.TableName);
        if (stored.isEmpty())
            continue;
        // A table whose definitions cannot be read, for example one with a Size of "abc", is left
        // out of the list without complaint; the update itself fails on it.
        Platform::quietly("dUpdateDatabases", "a definition the update cannot apply fails the update itself", [&] {
            const TableDef existing = db.tableDef(stored);
            for (const TFieldDefinition& definition : table.Fields) {
                const int i = existing.fieldIndex(definition.FieldName);
                if (i < 0 || fieldDiffers(existing.fields[i], definedField(definition, table.TableName))) {
                    // One differing field is enough; the break stops at it, so each table is
                    // listed at most once.
                    rebuilt << stored;
                    break;
                }
            }
        });
    }
    return rebuilt;
}

// Reads the three definition tables in Table ID order. The field and index rows are sorted too, so
// each table's Fields and Indexes follow Field Number and Index ID order.
QList<TTableDefinition> ReadTableDefinitions(const QString& definitionsFolder)
{
    Database& defs = Upgrade::FolderStore(definitionsFolder);
    QList<TTableDefinition> tables;
    {
        Statement st(defs, QStringLiteral("SELECT \"Table ID\", \"Table Name\" FROM \"Tables\" ORDER BY \"Table ID\""));
        while (st.step())
            tables.append({int(st.integer(0)), st.text(1), {}, {}});
    }
    auto tableOf = [&](qint64 id) -> TTableDefinition* {
        for (TTableDefinition& t : tables)
            if (t.TableID == id)
                return &t;
        return nullptr;
    };
    {
        Statement st(defs,
                     QStringLiteral("SELECT \"Table ID\", \"Field Number\", \"Field Name\", \"Data Type\", \"Size\", "
                                    "\"Min\", \"Max\", \"Default\", \"Picture\", \"Required\" "
                                    "FROM \"FieldDefinitions\" ORDER BY \"Table ID\", \"Field Number\""));
        // A field row whose Table ID has no row in "Tables" is dropped, and the same holds for
        // index rows below.
        while (st.step())
            if (TTableDefinition* t = tableOf(st.integer(0)))
                t->Fields.append({int(st.integer(1)), st.text(2), st.text(3), st.text(4), st.text(5), st.text(6),
                                  st.text(7), st.text(8), st.text(9)});
    }
    {
        Statement st(defs, QStringLiteral("SELECT \"Table ID\", \"Index ID\", \"Index Name\", \"Field Name\" "
                                          "FROM \"Indexes\" ORDER BY \"Table ID\", \"Index ID\""));
        while (st.step())
            if (TTableDefinition* t = tableOf(st.integer(0)))
                t->Indexes.append({int(st.integer(1)), st.text(2), st.text(3)});
    }
    return tables;
}

bool DatabaseNeedsUpdate(const QString& infoFileName)
{
    try {
        // A missing info file, or one that cannot be read or compared (the catch below), counts as
        // needing the update; otherwise only an Older database does.
        if (!QFileInfo(infoFileName).isFile())
            return true;
        const TDatabaseInfo info = ReadDatabaseInfo(infoFileName);
        // A database a newer program wrote is not brought back to this program's older
        // table definitions (that would cut its newer fields); it is left as it is.
        return CompareDatabaseVersion(info.Version, GetFileVersion(Platform::applicationFilePath()))
               == TVersionAge::Older;
    } catch (...) {
        Platform::loggedQuietly("DatabaseNeedsUpdate", "the database is taken as needing the update");
        return true;
    }
}

// Returns false on any failure. The log file is written on every path: the failure or success line
// and its time are appended after whatever the module has logged.
bool UpdateDatabaseStructures(const QString& definitionsFolder, const QString& databaseFolder,
                              const QString& logFileName, const QString& keyPrefix)
{
    // The wait cursor lasts until the function returns, on every path.
    Platform::WaitCursor wait;
    TLogFile log;
    log.FileName = logFileName;
    const QString program = Platform::applicationFilePath();
    // The [Properties] section comes first; the blank line and "Update Log:" head the lines the
    // module adds.
    log.Lines << QStringLiteral("[Properties]") << QStringLiteral("Date Time=") + LogTimeText()
              << QStringLiteral("Application=") + program << QStringLiteral("Version=") + GetFileVersion(program)
              << QStringLiteral("Table Definitions Path=") + definitionsFolder
              << QStringLiteral("Database Path=") + databaseFolder << QString() << QStringLiteral("Update Log:");
    // A failed run keeps its log too: it is what tells how far it came.
    auto writeLog = [&] {
        Platform::quietly("dUpdateDatabases", "the update's own outcome is shown; its log is a record only",
                          [&] { log.WriteLog(0); });
    };
    try {
        TdmodUpdateDatabases module(log, keyPrefix);
        // AddBackslash gives both folders a trailing separator, which UpdateAllTables relies on
        // when it joins the database folder and the table name in its log line.
        if (!module.UpdateAllTables(AddBackslash(definitionsFolder), AddBackslash(databaseFolder))) {
            log.Lines << QString() << module.LastError() + QStringLiteral("  ") + LogTimeText();
            writeLog();
            return false;
        }
        log.Lines << QString()
                  << QStringLiteral("Successfully completed updating the table structures.  ") + LogTimeText();
        // Written outside writeLog, so a throwing write reaches the catch below, and the run then
        // ends with Error 90 and false.
        log.WriteLog(0);
        return true;
    } catch (...) {
        // Closed before reporting, whichever step threw.
        CloseProgressBar();
        const QString message =
            QStringLiteral("Error 90: cannot update the database structures.") + CRLF + Upgrade::ContactLine;
        Platform::reportFailure("UpdateDatabaseStructures", message);
        log.Lines << QString() << message + QStringLiteral("  ") + LogTimeText();
        writeLog();
        return false;
    }
}

void TdmodUpdateDatabases::report(const QString& message)
{
    // Kept first, so LastError holds the message even if the report itself fails.
    m_lastError = message;
    CloseProgressBar();
    Platform::reportFailure("TdmodUpdateDatabases", message);
}

// Tables are processed in Table ID order. The first failure stops the run and leaves the earlier
// tables already updated; an exception from reading the definitions or reaching the store becomes
// Error 91.
bool TdmodUpdateDatabases::UpdateAllTables(const QString& definitionsFolder, const QString& databaseFolder)
{
    // Closes the progress window on every exit: the early false, the normal end and the catch.
    Upgrade::ProgressCloser closer;
    try {
        const QList<TTableDefinition> tables = ReadTableDefinitions(definitionsFolder);
        Database& db = Upgrade::FolderStore(databaseFolder);
        // With no defined tables, no progress window is shown and true is returned.
        if (!tables.isEmpty())
            ShowProgressBars(QStringLiteral("Updating table: ") + quoted(tables.first().TableName), kEntire,
                             int(tables.first().Fields.size()), int(tables.size()));
        for (int i = 0; i < tables.size(); ++i) {
            const TTableDefinition& table = tables[i];
            log(QStringLiteral("Table: ") + databaseFolder + table.TableName + QStringLiteral(",  ID: ")
                + QString::number(table.TableID));
            // Both branches report their own failure, so a false is simply passed up here.
            const bool ok = db.hasTable(table.TableName) ? UpdateTableStructure(db, table) : CreateNewTable(db, table);
            if (!ok)
                return false;
            // The captions move to the next table ahead of its work; no update is made after the
            // last table.
            if (i + 1 < tables.size())
                UpdateProgressBars(QStringLiteral("Updating table: ") + quoted(tables[i + 1].TableName), kEntire,
                                   int(tables[i + 1].Fields.size()), 0, 1);
        }
        return true;
    } catch (...) {
        report(QStringLiteral("Error 91: cannot update the database structures."));
        return false;
    }
}

TdmodUpdateDatabases::TFieldStatus TdmodUpdateDatabases::GetFieldStatus(const TableDef& existing,
                                                                        const FieldDef& wanted, int& fieldNumber)
{
    TFieldStatus status = fsError;
    // fieldNumber is 1-based and is 0 for a new field: a field stored at index 2 gives 3, and
    // UpdateTableStructure reads existing.fields[number - 1].
    fieldNumber = existing.fieldIndex(wanted.name) + 1;
    if (fieldNumber < 1) {
        fieldNumber = 0;
        status = fsNew;
    } else {
        status = fieldDiffers(existing.fields[fieldNumber - 1], wanted) ? fsChanged : fsUnchanged;
    }
    // texts[status] requires the enum values Changed, Unchanged, New and Error to be 0 to 3 in
    // this order.
    static const char* const texts[] = {", Changed", ", Unchanged", ", New", ", ERROR"};
    log(QStringLiteral("      dmodUpdateDatabases.GetFieldStatus, Field: ") + wanted.name
        + QLatin1String(texts[status]));
    return status;
}

// The wanted definition starts as a copy of the existing one, so stored fields the definitions do
// not name are kept; every change is then applied in one restructure, and the indexes are settled
// afterwards by AddIndexesToTable.
bool TdmodUpdateDatabases::UpdateTableStructure(Database& db, const TTableDefinition& table)
{
    log(QStringLiteral("  dmodUpdateDatabases.UpdateTableStructure: ") + table.TableName);
    // Holds the field being worked on, or the joined changed names during the rebuild, for the
    // Error 92 message.
    QString fieldName;
    try {
        const TableDef existing = db.tableDef(table.TableName);
        TableDef wanted = existing;
        QStringList changed;
        QList<FieldRewrite> keys; // converted in the same copy
        for (const TFieldDefinition& definition : table.Fields) {
            fieldName = definition.FieldName;
            const FieldDef field = definedField(definition, table.TableName);
            int number = 0;
            switch (GetFieldStatus(existing, field, number)) {
            case fsNew:
                log(QStringLiteral("    Add Field, strFieldName = ") + field.name);
                wanted.fields << field;
                changed << field.name;
                break;
            case fsChanged: {
                log(QStringLiteral("    Change Field, strFieldName = ") + field.name
                    + QStringLiteral(", FieldByName(strFieldName) = ") + QString::number(number));
                // Index field lists still hold the stored name; those equal to it, ignoring case,
                // are switched to the defined name below so that the indexes follow the field.
                const QString oldName = wanted.fields[number - 1].name;
                // A key rewrite needs a key prefix, a field name containing "ID" (case-sensitive),
                // an integer stored type and an Alpha wanted type; for example, "Animal ID" going
                // from an integer type to Alpha 12 qualifies.
                if (!m_keyPrefix.isEmpty() && field.name.contains(QLatin1String("ID"), Qt::CaseSensitive)
                    && isIntegerType(existing.fields[number - 1].type) && field.type == FieldType::Alpha)
                    // A number's text is cut only past 10 characters when the field keeps as many.
                    keys << FieldRewrite{
                        field.name,
                        field.size == 0 || field.size >= 10
                            ? ConvertedWholeNumberKeySql(QStringLiteral("{column}"), QStringLiteral("{value}"))
                            : ConvertIDValue(QStringLiteral("{value}")),
                        {{QStringLiteral(":prefix"), m_keyPrefix},
                         {QStringLiteral(":width"), KeyPaddingWidth(m_keyPrefix)}}};
                // The definition replaces the field wholesale: name, type, size and checks.
                wanted.fields[number - 1] = field;
                for (IndexDef& ix : wanted.indexes)
                    for (QString& f : ix.fields)
                        if (f.compare(oldName, Qt::CaseInsensitive) == 0)
                            f = field.name;
                changed << field.name;
                break;
            }
            // Both leave the field as it is stored.
            case fsUnchanged:
            case fsError:
                break;
            }
            // One tick per defined field, whether it changed or not.
            UpdateProgressBars(QStringLiteral("Updating table: ") + quoted(table.TableName), kEntire, 0, 1, 0);
        }
        // Every change of the table in one rebuild: a table with many changed fields is
        // copied once, not once per field.
        if (!changed.isEmpty()) {
            fieldName = changed.join(QStringLiteral(", "));
            // Run only after all fields are known, because a changed field renames entries in the
            // index field lists.
            leaveOutRenamedIndexes(wanted, table.Indexes);
            // A table copied row by row has its keys converted right after, so that every
            // key of the database is converted when the update ends.
            if (!db.restructureInEngine(table.TableName, wanted, keys) && !keys.isEmpty()) {
                QStringList fields;
                for (const FieldRewrite& key : keys)
                    fields << key.field;
                // A failed conversion becomes a StoreError, so the catch reports Error 92 with the
                // changed field names.
                if (!ConvertTableIDs(table.TableName, fields, db, m_keyPrefix))
                    throw StoreError(StoreError::Kind::Usage, table.TableName, QStringLiteral("convert the keys"),
                                     QString());
            }
        }
    } catch (...) {
        report(QStringLiteral("Error 92: cannot update the database structures.") + CRLF + QStringLiteral("Table: ")
               + table.TableName + QStringLiteral(", Field: ") + fieldName);
        return false;
    }
    return AddIndexesToTable(db, table);
}

// A table with no index at all first gets a primary key on the first defined index's fields,
// whatever that definition is named. Then each named secondary definition is added when its name
// is missing, or deleted and re-added when its fields differ; one that matches is left as it is.
bool TdmodUpdateDatabases::AddIndexesToTable(Database& db, const TTableDefinition& table)
{
    log(QStringLiteral("    dmodUpdateDatabases.AddIndexesToTable: ") + table.TableName);
    try {
        TableDef current = db.tableDef(table.TableName);
        if (current.indexes.isEmpty() && !table.Indexes.isEmpty()) {
            log(QStringLiteral("      Add Primary Index, Field Name = ") + table.Indexes.first().FieldName);
            db.addIndex(table.TableName, IndexDef::primaryKey(IndexDef::splitFields(table.Indexes.first().FieldName)));
            // Re-read after each change, so the later lookups see the indexes as they now are.
            current = db.tableDef(table.TableName);
        }
        for (const TIndexDefinition& definition : table.Indexes) {
            const QString& name = definition.IndexName;
            const QStringList fields = IndexDef::splitFields(definition.FieldName);
            const IndexDef* named = isPrimaryName(name) || name.isEmpty() ? nullptr : current.findIndex(name);
            std::optional<IndexDef> found;
            // A failed lookup is taken as no match: the index is then added without deleting
            // anything first.
            try {
                found = db.findIndexForFields(table.TableName, fields);
            } catch (...) {
                Platform::loggedQuietly("TdmodUpdateDatabases::AddIndexesToTable",
                                        "the index is taken as missing and added");
                found.reset();
            }
            bool changedIndexes = false;
            if (isPrimaryName(name) || name.isEmpty()) {
                // The primary index is never deleted or re-made here.
            } else if (!named) {
                // The same fields under another name: renamed by deleting and adding. The
                // primary index is never deleted, whatever its fields.
                if (found && !found->primary && sameFields(found->fields, fields))
                    db.deleteIndex(table.TableName, found->name);
                log(QStringLiteral("      Add Secondary Index = ") + name + QStringLiteral(", Field Name = ")
                    + definition.FieldName);
                db.addIndex(table.TableName, IndexDef(name, fields, true));
                changedIndexes = true;
            } else if (!sameFields(named->fields, fields)) {
                log(QStringLiteral("      Delete and Re-Add Secondary Index = ") + name
                    + QStringLiteral(", Field Name = ") + definition.FieldName);
                db.deleteIndex(table.TableName, named->name);
                db.addIndex(table.TableName, IndexDef(name, fields, true));
                changedIndexes = true;
            }
            if (changedIndexes)
                current = db.tableDef(table.TableName);
            UpdateProgressBars(QStringLiteral("Adding indexes for table: ") + quoted(table.TableName), kEntire, 0, 1,
                               0);
        }
        return true;
    } catch (...) {
        report(QStringLiteral("Error 93: cannot update the database structures."));
        return false;
    }
}

// The whole definition is built first and created with one createTable call, so nothing is made
// when a Size fails to parse.
bool TdmodUpdateDatabases::CreateNewTable(Database& db, const TTableDefinition& table)
{
    log(QStringLiteral("  dmodUpdateDatabases.CreateNewTable: ") + table.TableName);
    try {
        TableDef def;
        def.name = table.TableName;
        for (const TFieldDefinition& definition : table.Fields) {
            const FieldType type = ParadoxTypeName(definition.DataType);
            const bool sized = type == FieldType::Alpha || type == FieldType::Memo || type == FieldType::FormattedMemo;
            // Only Alpha both counts as sized and is kept by the store, so only its Size is
            // parsed; memos and every other type get 0 without their Size being read.
            const int size = sized && storeKeepsSize(type) ? wholeNumber(definition.Size, table.TableName) : 0;
            log(QStringLiteral("    Add Field: ") + definition.FieldName + QStringLiteral(", Field Type: ")
                + definition.DataType);
            // With its checks, as an existing table gets them: else the next run of the upgrade
            // (after a kill) would find the fields changed and add them then.
            FieldDef field(definition.FieldName, type, size, false);
            withChecks(field, definition);
            def.fields << field;
            UpdateProgressBars(QStringLiteral("Creating table: ") + quoted(table.TableName), kEntire, 0, 1, 0);
        }
        // The first index definition gives the primary key whatever its name. A first definition
        // with an ordinary name is therefore also added as a secondary index in the loop below.
        if (!table.Indexes.isEmpty()) {
            log(QStringLiteral("      Add Primary Index, Field Name = ") + table.Indexes.first().FieldName);
            def.indexes << IndexDef::primaryKey(IndexDef::splitFields(table.Indexes.first().FieldName));
        }
        for (const TIndexDefinition& definition : table.Indexes) {
            // Unnamed and "PRIMARY" definitions are covered by the primary key above.
            if (definition.IndexName.isEmpty() || isPrimaryName(definition.IndexName))
                continue;
            log(QStringLiteral("    Add Secondary Index = ") + definition.IndexName + QStringLiteral(", Field Name = ")
                + definition.FieldName);
            def.indexes << IndexDef(definition.IndexName, IndexDef::splitFields(definition.FieldName), true);
            UpdateProgressBars(QStringLiteral("Creating index for table: ") + quoted(table.TableName), kEntire, 0, 1,
                               0);
        }
        db.createTable(def);
        return true;
    } catch (...) {
        report(QStringLiteral("Error 93: cannot update the database structures."));
        return false;
    }
}
