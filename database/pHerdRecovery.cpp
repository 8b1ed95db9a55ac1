/*
 * For every database folder listed in the common database's "Databases.db", asks the table store
 * to roll back commits left half made, and shows an error for each folder where that fails.
 */
#include "database/pHerdRecovery.h"

#include "database/DatabaseNames.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/StoreRecovery.h"
#include "platform/tablestore/Table.h"

#include <QFileInfo>
#include <QStringList>

void RecoverHerdDatabases()
{
    QStringList folders;
    // A failure while reading the list is swallowed, and the folders read before it are still
    // handled below.
    Platform::quietly("RecoverHerdDatabases", "each herd is rolled back when its store is next opened", [&] {
        Platform::TableStore::Table list(CommonDatabaseName, QStringLiteral("Databases.db"));
        list.open();
        for (list.first(); !list.eof(); list.next())
            folders << list.fieldByName(QStringLiteral("Database Path")).asString();
        list.close();
    });
    // Blank paths and paths that are not existing folders are skipped without a message.
    for (const QString& folder : folders)
        if (!folder.trimmed().isEmpty() && QFileInfo(folder).isDir()
            && !Platform::TableStore::RecoverInterruptedCommits(folder))
            ShowError(QStringLiteral("Error: cannot roll back the changes a stopped program left in: ") + folder,
                      QStringLiteral("RecoverHerdDatabases"), false);
}
