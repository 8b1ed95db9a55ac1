#include "pConvertIDs.h"

#include "UpgradeSupport.h"
#include "dLivestock.h"
#include "pCommonDB.h"
#include "pRecordKeys.h"

#include "core/Cursor.h"
#include "core/Progress.h"
#include "tablestore/Database.h"
#include "tablestore/StoreError.h"
#include "tablestore/Table.h"

#include <algorithm>

using namespace Platform::TableStore;
using Upgrade::ContactLine;
using Upgrade::CRLF;

namespace {
const QString kSource = QStringLiteral("pConvertIDs");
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

bool AssignDatabasePrefixes(const QString& commonFolder)
{
    try {
        Database& common = Upgrade::FolderStore(commonFolder);
        if (common.fieldNumber(kDatabases, kPrefixField) < 1) {
            common.addField(kDatabases, FieldDef(kPrefixField, FieldType::Alpha, DatabasePrefixLength, false));
            // The module's view of the list was made on the table before the rebuild.
            if (DM_Livestock && DM_Livestock->tblDatabases && DM_Livestock->tblDatabases->isActive())
                RefreshDataSet(DM_Livestock->tblDatabases);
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
        ShowError(QStringLiteral("Error: cannot update the database prefixes.") + CRLF + ContactLine, kSource);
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
        ShowError(QStringLiteral("Error: cannot convert the IDs for table: \"") + field.TableName
                      + QStringLiteral("\"") + CRLF + ContactLine,
                  kSource);
        return false;
    }
}

bool ConvertTableIDs(const QString& table, const QStringList& fields, Database& herd, const QString& prefix)
{
    try {
        const int width = RecordKeyLength - int(prefix.size());
        QStringList sets, due;
        for (const QString& field : fields) {
            const QString column = quoteIdentifier(field);
            const QString convert =
                QStringLiteral("(%1 IS NOT NULL AND %1 <> '' AND %1 <> '-1' AND length(%1) <= 10)").arg(column);
            // PadLeft never cuts: a value as wide as the padding stays whole.
            sets << QStringLiteral("%1 = CASE WHEN %2 THEN coalesce(?1, '') || CASE WHEN length(%1) >= ?2 THEN %1 "
                                   "ELSE substr('000000000000000' || %1, -?2) END ELSE %1 END")
                        .arg(column, convert);
            due << convert;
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
        herd.execute(QStringLiteral("UPDATE %1 SET %2 WHERE %3").arg(sqlTableName(table), sets.join(QStringLiteral(", ")), where),
                     {prefix, width});
        for (const IndexDef& ix : onKeys)
            herd.addIndex(table, ix);
        return true;
    } catch (...) {
        ShowError(QStringLiteral("Error: cannot update the ID values for table: \"") + table + QStringLiteral("\"")
                      + CRLF + ContactLine,
                  kSource);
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
        ShowError(QStringLiteral("Error: cannot convert the internal IDs.") + CRLF + ContactLine, kSource);
        return false;
    }
}
