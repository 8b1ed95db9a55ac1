#include "database/upgrade/pConvertIDs.h"

#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "database/upgrade/UpgradeSupport.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/core/Progress.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

#include <algorithm>

using namespace Platform::TableStore;
using Upgrade::ContactLine;
using Upgrade::CRLF;

namespace {
const QString kDatabases = QStringLiteral("Databases.db");
const QString kPrefixField = QStringLiteral("DatabasePrefix");
} // namespace

QList<TIDField> IDFields(const QList<TTableDefinition>& definitions)
{
    QList<TIDField> fields;
    for (const TTableDefinition& table : definitions)
        for (const TFieldDefinition& f : table.Fields)
            // "Width" or "Paid" are no references: only the capitals mark an ID field.
            if (f.FieldName.contains(QLatin1String("ID"), Qt::CaseSensitive))
                fields.append({table.TableName, f.FieldNumber, f.FieldName, f.DataType});
    std::stable_sort(fields.begin(), fields.end(), [](const TIDField& a, const TIDField& b) {
        const int byTable = a.TableName.compare(b.TableName, Qt::CaseInsensitive);
        return byTable != 0 ? byTable < 0 : a.FieldNumber < b.FieldNumber;
    });
    return fields;
}

QString ConvertIDValue(const QString& value)
{
    const QString v = QLatin1Char('(') + value + QLatin1Char(')');
    // PadLeft never cuts: a value as wide as the padding stays whole. The engine works the
    // value out at each place it is named, so it is named as few times as will do (a table
    // copy converts every key of every row through this).
    return QStringLiteral("CASE WHEN %1 THEN coalesce(:prefix, '') || substr('000000000000000' || %2, "
                          "-max(:width, length(%2))) ELSE %2 END")
        .arg(KeyConversionDueSql(value), v);
}

QString ConvertedWholeNumberKeySql(const QString& column, const QString& value)
{
    // A number's text is of 1 to 10 characters from -999999999 to 9999999999; "-1" is -1.
    const QString n = QLatin1Char('(') + column + QLatin1Char(')');
    return QStringLiteral("CASE WHEN %1 BETWEEN -999999999 AND 9999999999 AND %1 <> -1 THEN coalesce(:prefix, '') "
                          "|| substr('000000000000000' || %1, -max(:width, length(%1))) ELSE (%2) END")
        .arg(n, value);
}

QString KeyConversionDueSql(const QString& value)
{
    // Neither null, empty, "-1" nor longer than 10 characters.
    return QStringLiteral("(length(%1) BETWEEN 1 AND 10 AND %1 <> '-1')")
        .arg(QLatin1Char('(') + value + QLatin1Char(')'));
}

int KeyPaddingWidth(const QString& prefix)
{
    return RecordKeyLength - int(prefix.size());
}

namespace {

// Whether the structure update converts every key due in its copies: each ID field of the
// definitions that the herd holds with keys due is a whole-number field the definitions
// make text (the update then rewrites it). Otherwise the steps between the structure
// update and ConvertIDs would see some keys converted and others not.
bool keysConvertWithStructures(const QString& databaseFolder, const QString& definitionsFolder)
{
    Database& herd = Upgrade::FolderStore(databaseFolder);
    for (const TIDField& field : IDFields(ReadTableDefinitions(definitionsFolder))) {
        if (!herd.hasTable(field.TableName))
            continue;
        const TableDef def = herd.tableDef(field.TableName);
        const int i = def.fieldIndex(field.FieldName);
        if (i < 0)
            continue;
        if (isIntegerType(def.fields[i].type)
            && field.DataType.trimmed().compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
            continue;
        const QString column = quoteIdentifier(def.fields[i].name);
        if (herd.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1")
                            .arg(sqlTableName(field.TableName), KeyConversionDueSql(column)))
                .isValid())
            return false;
    }
    return true;
}

} // namespace

QString KeyPrefixForUpgrade(const QString& commonFolder, const QString& description, const QString& databaseFolder,
                            const QString& definitionsFolder)
{
    try {
        if (!keysConvertWithStructures(databaseFolder, definitionsFolder))
            return {};
    } catch (...) {
        Platform::loggedQuietly("KeyPrefixForUpgrade", "the keys are taken as not converted with the structures");
        return {};
    }
    const QString common = Upgrade::WithoutSeparator(commonFolder);
    auto read = [&] {
        try {
            return GetDatabasePrefix(common, description);
        } catch (...) {
            Platform::loggedQuietly("KeyPrefixForUpgrade", "the database prefix is taken as none");
            return QString();
        }
    };
    QString prefix = read();
    if (prefix.isEmpty() && AssignDatabasePrefixes(commonFolder, false))
        prefix = read();
    return prefix;
}

bool AssignDatabasePrefixes(const QString& commonFolder, bool reportFailure)
{
    try {
        Database& common = Upgrade::FolderStore(commonFolder);
        if (common.fieldNumber(kDatabases, kPrefixField) < 1) {
            common.addField(kDatabases, FieldDef(kPrefixField, FieldType::Alpha, DatabasePrefixLength, false));
            // The module's view of the list was made on the table before the rebuild.
            if (DM_Livestock && DM_Livestock->tblDatabases && DM_Livestock->tblDatabases->isActive())
                Platform::loggedQuietly("AssignDatabasePrefixes",
                                        "the database list is opened again by the next reader that finds it closed",
                                        RefreshDataSet(DM_Livestock->tblDatabases));
        }
        Table databases(Upgrade::WithoutSeparator(commonFolder), kDatabases);
        databases.open();
        for (databases.first(); !databases.eof(); databases.next()) {
            if (!databases.fieldByName(kPrefixField).asString().trimmed().isEmpty())
                continue;
            const QString prefix = NewDatabasePrefix(Upgrade::WithoutSeparator(commonFolder));
            if (prefix.isEmpty())
                throw StoreError(StoreError::Kind::Usage, kDatabases, QStringLiteral("assign a prefix"),
                                 QStringLiteral("no free prefix"));
            databases.edit();
            databases.fieldByName(kPrefixField).setValue(prefix);
            databases.post();
        }
        databases.close();
        return true;
    } catch (...) {
        if (reportFailure)
            Platform::reportFailure("AssignDatabasePrefixes",
                                    QStringLiteral("Error: cannot update the database prefixes.") + CRLF + ContactLine);
        else
            Platform::loggedQuietly("AssignDatabasePrefixes", "the caller takes the database prefix as none");
        return false;
    }
}

bool ConvertIDFieldType(const TIDField& field, Database& herd)
{
    try {
        if (field.DataType.trimmed().compare(QLatin1String("Alpha"), Qt::CaseInsensitive) == 0)
            return true;
        TableDef def = herd.tableDef(field.TableName);
        const int number = def.fieldIndex(field.FieldName) + 1;
        if (number < 1)
            throw StoreError(StoreError::Kind::Usage, field.TableName, QStringLiteral("convert a key field"),
                             QStringLiteral("no field %1").arg(field.FieldName));
        if (def.fields[number - 1].type == FieldType::Alpha)
            return true;
        // A reference may be empty; only the key itself is required.
        def.fields[number - 1] = FieldDef(def.fields[number - 1].name, FieldType::Alpha, RecordKeyLength, number == 1);
        herd.restructureInEngine(field.TableName, def);
        return true;
    } catch (...) {
        Platform::reportFailure("ConvertIDFieldType", QStringLiteral("Error: cannot convert the IDs for table: \"")
                                                          + field.TableName + QStringLiteral("\"") + CRLF
                                                          + ContactLine);
        return false;
    }
}

bool ConvertTableIDs(const QString& table, const QStringList& fields, Database& herd, const QString& prefix)
{
    try {
        QStringList sets, due;
        for (const QString& field : fields) {
            const QString column = quoteIdentifier(field);
            sets << column + QStringLiteral(" = ") + ConvertIDValue(column);
            due << KeyConversionDueSql(column);
        }
        if (sets.isEmpty())
            return true;
        const QString where = due.join(QStringLiteral(" OR "));
        if (!herd.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 LIMIT 1").arg(sqlTableName(table), where)).isValid())
            return true;
        // The indexes on the keys are made afresh after the rows are rewritten: one sorted
        // build instead of moving every entry of a large table.
        QList<IndexDef> onKeys;
        for (const IndexDef& ix : herd.tableDef(table).indexes)
            for (const QString& f : ix.fields)
                if (fields.contains(f, Qt::CaseInsensitive)) {
                    onKeys << ix;
                    break;
                }
        for (const IndexDef& ix : onKeys)
            herd.deleteIndex(table, ix.name);
        // ":prefix" comes first in the text, ":width" second.
        herd.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                         .arg(sqlTableName(table), sets.join(QStringLiteral(", ")), where),
                     {prefix, KeyPaddingWidth(prefix)});
        for (const IndexDef& ix : onKeys)
            herd.addIndex(table, ix);
        return true;
    } catch (...) {
        Platform::reportFailure("ConvertTableIDs", QStringLiteral("Error: cannot update the ID values for table: \"")
                                                       + table + QStringLiteral("\"") + CRLF + ContactLine);
        return false;
    }
}

bool ConvertIDs(const recConvertIDsParams& params)
{
    Platform::WaitCursor wait;
    Upgrade::ProgressCloser closer;
    try {
        if (!AssignDatabasePrefixes(params.CommonFolder))
            return false;
        const QString prefix =
            GetDatabasePrefix(Upgrade::WithoutSeparator(params.CommonFolder), params.DatabaseDescription);
        const QList<TIDField> fields = IDFields(ReadTableDefinitions(params.TableDefinitionsFolder));
        Database& herd = Upgrade::FolderStore(params.DatabaseFolder);
        ShowProgressBar(QStringLiteral("Updating IDs..."), int(fields.size()));
        // All or nothing: a database is never left with half its keys converted.
        Transaction transaction(herd);
        // Each table's fields are made able to hold the keys, then converted in one pass.
        for (int i = 0; i < fields.size();) {
            const QString table = fields[i].TableName;
            QStringList names;
            for (; i < fields.size() && fields[i].TableName == table; ++i) {
                if (!ConvertIDFieldType(fields[i], herd))
                    return false;
                names << fields[i].FieldName;
                StepProgressBar();
            }
            if (!ConvertTableIDs(table, names, herd, prefix))
                return false;
        }
        transaction.commit();
        return true;
    } catch (...) {
        Platform::reportFailure("ConvertIDs",
                                QStringLiteral("Error: cannot convert the internal IDs.") + CRLF + ContactLine);
        return false;
    }
}
