// Copying field values, records between databases and whole tables.
#include "database/pCommonDB.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Query.h"
#include "platform/tablestore/StoreError.h"
#include "platform/tablestore/Table.h"

using namespace Platform::TableStore;

namespace {

// Clears a field's read-only flag for the copy when asked and puts it back in every case.
class ReadOnlyOverride {
public:
    // Reads the field's read-only flag before clearing it and puts that flag back in the
    // destructor. In CopyFieldValues the guard lives for one loop pass, so the flag comes back at
    // the end of that pass, on a continue and on a throw alike.
    ReadOnlyOverride(Field& field, bool clear) : m_field(field), m_was(field.isReadOnly())
    {
        if (clear)
            m_field.setReadOnly(false);
    }
    ~ReadOnlyOverride() { m_field.setReadOnly(m_was); }

private:
    Field& m_field;
    bool m_was;
};

// Cancels only when the dataset is in edit state. Any failure of the cancel itself is swallowed by
// Platform::quietly, so the caller still handles the failure that came first. The caller must pass
// a non-null dataset.
void cancelQuietly(DataSet* dataSet)
{
    Platform::quietly("pCommonDBCopy", "a cancel after a failure the caller reports", [&] {
        if (dataSet->isEditing())
            dataSet->cancel();
    });
}

// An empty condition adds no WHERE, so the statement covers every row. For example, the text
// tbl."Animal ID" = ? becomes " WHERE tbl."Animal ID" = ?".
QString whereLine(const SqlCondition& condition)
{
    return condition.isEmpty() ? QString() : QStringLiteral(" WHERE ") + condition.text;
}

} // namespace

bool CopyFieldValues(DataSet* source, DataSet* destination, bool overwrite, bool copyNulls, bool ignoreReadOnly)
{
    if (!source || !destination)
        return false;
    try {
        // A destination already in edit state, for example right after an append, keeps that
        // state, so an appended row is still posted as a new row.
        if (!destination->isEditing())
            destination->edit();
        for (int i = 0; i < destination->fieldCount(); ++i) {
            Field& to = destination->field(i);
            // Only fields of kind Data are written. Fields of any other kind are skipped, and so
            // are destination fields with no source field of the same name.
            if (to.kind() != Field::Kind::Data)
                continue;
            const Field* from = source->findField(to.fieldName());
            if (!from)
                continue;
            // With copyNulls false, a null source value never reaches the destination, even when
            // overwrite is true.
            if (!copyNulls && from->isNull())
                continue;
            // The guard must be made before the read-only test, so that with ignoreReadOnly the
            // flag is already cleared and the field is written. Without ignoreReadOnly a read-only
            // field stays as it is.
            ReadOnlyOverride guard(to, ignoreReadOnly);
            if (to.isReadOnly())
                continue;
            // With overwrite false only null destination fields are filled. For example, a
            // destination holding "A" and a source holding "B" leave "A" in place.
            if (overwrite || to.isNull())
                to.setValue(from->value());
        }
        return true;
    } catch (...) {
        // The failure is only logged here; the caller gets false and tells the user.
        Platform::loggedQuietly("CopyFieldValues", "the caller tells the record was not copied");
        cancelQuietly(destination);
        return false;
    }
}

bool CopyRecords(const QString& sourceDatabase, const QString& destinationDatabase, const QString& table,
                 const SqlCondition& condition, bool copyNulls, bool ignoreReadOnly)
{
    Platform::WaitCursor wait;
    try {
        // RequireDatabase throws when either name is unknown. That throw lands in the catch (...)
        // below, which reports the failure.
        Database& to = RequireDatabase(destinationDatabase, table);
        RequireDatabase(sourceDatabase, table);

        // Declared before the datasets so that they are gone before a rollback.
        Transaction transaction(to);
        // The source rows are read before the destination's are deleted, so a copy of a
        // folder onto itself keeps its rows instead of deleting them.
        Query rows(sourceDatabase,
                   QStringLiteral("SELECT tbl.* FROM %1 AS tbl").arg(sqlTableName(table)) + whereLine(condition));
        rows.setParams(condition.values);
        rows.open();
        // The delete uses the same condition and the same bound values as the select, so it
        // removes exactly the destination rows that the source's matching rows replace.
        to.execute(QStringLiteral("DELETE FROM %1 AS tbl").arg(sqlTableName(table)) + whereLine(condition),
                   condition.values);
        Table destination(destinationDatabase, table);
        destination.open();
        for (rows.first(); !rows.eof(); rows.next()) {
            destination.append();
            // Each row is copied with overwrite true into a freshly appended record.
            if (!CopyFieldValues(&rows, &destination, true, copyNulls, ignoreReadOnly)) {
                cancelQuietly(&destination);
                // Returning here skips the commit, so the transaction is never committed. This
                // failure is only logged, not reported.
                return false;
            }
            if (const Platform::Outcome posted = PostDataSet(&destination); !posted) {
                Platform::loggedQuietly("CopyRecords", "the caller tells the record was not copied", posted);
                cancelQuietly(&destination);
                return false;
            }
        }
        // Both datasets are closed before the commit, which ends the transaction.
        destination.close();
        rows.close();
        transaction.commit();
        return true;
    } catch (const Abort&) {
        return false;
    } catch (...) {
        Platform::reportFailure("CopyRecords", QStringLiteral("Error: cannot copy a record to the selected database."));
        return false;
    }
}

bool CopyTableData(DataSet* source, DataSet* destination, int keyFieldCount, bool replaceExisting, bool copyNulls,
                   bool ignoreReadOnly)
{
    if (!source || !destination)
        return false;
    try {
        if (!source->isActive())
            source->open();
        if (!destination->isActive())
            destination->open();
        // keyFieldCount is capped at 3. For example, 5 becomes 3. A count below 1, or above the
        // source's field count, turns key matching off, and every source row is then appended.
        const int keys = std::min(keyFieldCount, 3);
        const bool byKey = keys >= 1 && source->fieldCount() >= keys;
        for (source->first(); !source->eof(); source->next()) {
            bool found = false;
            if (byKey) {
                QStringList names;
                QVariantList values;
                for (int i = 0; i < keys; ++i) {
                    names << source->field(i).fieldName();
                    values << source->field(i).value();
                }
                // The search starts from the destination's first record. The names of the first
                // keys fields are joined with ';', and their values are matched without regard to
                // case.
                destination->first();
                found = destination->locate(names.join(QLatin1Char(';')), values, LocateOption::CaseInsensitive);
            }
            if (found && !replaceExisting)
                continue;
            // With replaceExisting true, the matching row is deleted and the source row is then
            // appended in its place.
            if (found)
                destination->deleteRecord();
            destination->append();
            if (!CopyFieldValues(source, destination, true, copyNulls, ignoreReadOnly)) {
                cancelQuietly(destination);
                return false;
            }
            if (const Platform::Outcome posted = PostDataSet(destination); !posted) {
                Platform::loggedQuietly("CopyTableData", "the caller tells the data was not copied", posted);
                cancelQuietly(destination);
                return false;
            }
        }
        return true;
    } catch (const Abort&) {
        // Any insert left open is cancelled on both failure paths. Only a failure other than Abort
        // is reported.
        cancelQuietly(destination);
        return false;
    } catch (...) {
        cancelQuietly(destination);
        Platform::reportFailure("CopyTableData", QStringLiteral("Error: cannot copy data to the selected database."));
        return false;
    }
}
