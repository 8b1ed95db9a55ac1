/*
 * Checks the two databases chosen for OK, supplies the screen's fixed message texts, and merges
 * one pick list into the same list of another database. CheckCopyListsDatabases tests in a set
 * order: a blank source, a blank destination, the same description, then the same folder. CopyList
 * walks the source from its first row. Each entry the destination already has (looked up by
 * description) only has its empty fields filled; any other entry is appended under a key of the
 * destination. Each row is posted before the next is read, and on a failure the pending edit is
 * cancelled and the list is named in the report.
 */
#include "screens/copylists/pCopyLists.h"

#include "database/pCommonDB.h"
#include "database/pRecordKeys.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/tablestore/TableStore.h"

#include <QDir>
#include <QFileInfo>

using Platform::TableStore::LocateOption;

namespace {

// The screen name that ShowError is given as the source of each report.
const QString kSource = QStringLiteral("frmCopyLists");

QString folderKey(const QString& folder)
{
    // QFileInfo::canonicalFilePath is empty for a path that does not exist, so the absolute path
    // stands in for it. cleanPath then drops trailing separators and "." parts, so "/herds/a/" and
    // "/herds/./a" give the same key.
    const QFileInfo info(QDir::fromNativeSeparators(folder));
    const QString canonical = info.canonicalFilePath();
    return QDir::cleanPath(canonical.isEmpty() ? info.absoluteFilePath() : canonical);
}

} // namespace

CopyListsRefusal CheckCopyListsDatabases(const QString& source, const QString& destination, const QString& sourceFolder,
                                         const QString& destinationFolder)
{
    if (source.isEmpty())
        return CopyListsRefusal::NoSource;
    if (destination.isEmpty())
        return CopyListsRefusal::NoDestination;
    // Descriptions are compared without regard to case, so "North" and "NORTH" count as one
    // database.
    if (source.compare(destination, Qt::CaseInsensitive) == 0)
        return CopyListsRefusal::SameDatabase;
    // The folder test runs only when both folders are known. Names are compared without regard to
    // case only on Windows, where the file system ignores case.
    if (!sourceFolder.isEmpty() && !destinationFolder.isEmpty()
        && folderKey(sourceFolder)
                   .compare(folderKey(destinationFolder),
#ifdef Q_OS_WIN
                            Qt::CaseInsensitive
#else
                            Qt::CaseSensitive
#endif
                            )
               == 0)
        return CopyListsRefusal::SameDatabase;
    return CopyListsRefusal::None;
}

QString CopyListsRefusalMessage(CopyListsRefusal refusal)
{
    // None, like any value that has no case here, falls through to the empty string.
    switch (refusal) {
    case CopyListsRefusal::NoSource:
        return QStringLiteral("The Source databases cannot be blank.\rPlease select a Source database.");
    case CopyListsRefusal::NoDestination:
        return QStringLiteral("The Destination databases cannot be blank.\rPlease select a Destination database.");
    case CopyListsRefusal::SameDatabase:
        return QStringLiteral("The Source and Destination databases must be different.\r"
                              "Please select a different Source or Destination database.");
    case CopyListsRefusal::None:
        break;
    }
    return {};
}

QString NoListsSelectedMessage()
{
    return QStringLiteral(
        "There are no lists selected.\rPlease select the list(s) that you want to copy by clicking on "
        "the Selected check box for each item in the list or by pressing the \"Select All\" button "
        "above the list.");
}

QString CopyListsQuestion(const QString& source, const QString& destination)
{
    return QStringLiteral("Are you sure you want to copy the selected list(s)\rfrom: \"") + source
           + QStringLiteral("\"\rto: \"") + destination + QStringLiteral("\"?");
}

QString CopyListFailedMessage(const QString& listName)
{
    return QStringLiteral("Error: cannot copy the \"") + listName + QStringLiteral("\" to the destination database.");
}

QString CopyListsFailedMessage()
{
    return QStringLiteral("Error: cannot copy the selected list(s) to the destination database.");
}

QString UpgradeDestinationFailedMessage()
{
    return QStringLiteral(
        "Error: cannot update the destination database.\r\nPlease contact Tolvane Development for support.");
}

QString CopyListsDoneMessage()
{
    return QStringLiteral("Successfully copied the selected lists.");
}

QString CancelCopyListsQuestion()
{
    return QStringLiteral("Are you sure you want to cancel the changes and close this screen?");
}

QString CopyingListsProgressCaption()
{
    return QStringLiteral("Copying selected list(s)...");
}

QString CopyListsOpenFailedMessage()
{
    return QStringLiteral("Error: cannot initialize the \"Copy Lists\" screen.");
}

bool CopyList(Platform::TableStore::Table& source, Platform::TableStore::Table& destination, const QString& idFieldName,
              const QString& descriptionFieldName, const QString& listName, const DestinationKeys& keys)
{
    // Discards a half-made append or edit so the destination is not left editing. A cancel that
    // fails is swallowed so it cannot replace the report of the first failure.
    const auto cancel = [&] {
        Platform::quietly("pCopyLists", "a cancel after a failure the caller reports", [&] {
            if (destination.isEditing())
                destination.cancel();
        });
    };
    // Failures that have no Outcome of their own use a default one.
    const auto fail = [&](const Platform::Outcome& cause = {}) {
        cancel();
        ShowError(CopyListFailedMessage(listName), kSource, cause.evenIfTold());
        return false;
    };
    try {
        // The walk starts at the first row wherever the source was positioned, so the whole list
        // is merged.
        for (source.first(); !source.eof(); source.next()) {
            const QString description = source.fieldByName(descriptionFieldName).asString();
            // Blank and whitespace-only descriptions are skipped, because they could neither be
            // matched nor told apart.
            if (description.trimmed().isEmpty())
                continue;
            // "Angus" and "ANGUS" are one entry.
            if (destination.locate(descriptionFieldName, description, LocateOption::CaseInsensitive)) {
                // Only what the destination's entry lacks is filled in.
                if (!CopyFieldValues(&source, &destination, false, true, true))
                    return fail();
            } else {
                Platform::Outcome taken;
                const QString counter = NextID(keys.idTable, QStringLiteral("ID"), taken);
                // An empty prefix or a counter of "0" yields no usable key, so no row is appended
                // and the NextID outcome is reported.
                if (keys.prefix.isEmpty() || counter == QLatin1String("0"))
                    return fail(taken);
                destination.append();
                // The new entry is the source's (not the table's defaults), under a key
                // of the destination.
                if (!CopyFieldValues(&source, &destination, true, true, true))
                    return fail();
                // The key is the prefix followed by the counter: for example, prefix "AB" and
                // counter "17" give "AB17".
                destination.fieldByName(idFieldName).setValue(keys.prefix + counter);
            }
            // Posting each row before the next locate lets a later source entry such as "angus",
            // coming after "Angus", find this row and only fill its blanks.
            if (const Platform::Outcome posted = PostDataSet(&destination); !posted) {
                cancel();
                ShowError(CopyListFailedMessage(listName), kSource, posted.evenIfTold());
                return false;
            }
        }
        return true;
    } catch (...) {
        cancel();
        Platform::reportFailure("CopyList", CopyListFailedMessage(listName));
        return false;
    }
}
