#pragma once
// The Copy Lists screen's rules, without widgets: the checks of OK with their texts, and
// the merge of one pick list into the same list of another herd database.

#include <QString>

namespace Platform::TableStore {
class DataSet;
class Table;
} // namespace Platform::TableStore

enum class CopyListsRefusal { None, NoSource, NoDestination, SameDatabase };

// Steps 1 to 3 of OK: both databases chosen and different. Two descriptions whose
// folders are one folder are the same database.
CopyListsRefusal CheckCopyListsDatabases(const QString& source, const QString& destination, const QString& sourceFolder,
                                         const QString& destinationFolder);
// The information text of a refusal (empty for None); lines end in a carriage return.
QString CopyListsRefusalMessage(CopyListsRefusal refusal);
QString NoListsSelectedMessage();
QString CopyListsQuestion(const QString& source, const QString& destination);
QString CopyListFailedMessage(const QString& listName);
QString CopyListsFailedMessage();
QString UpgradeDestinationFailedMessage();
QString CopyListsDoneMessage();
QString CancelCopyListsQuestion();
QString CopyingListsProgressCaption();
QString CopyListsOpenFailedMessage();

// Where the keys of new destination rows come from: the destination's own prefix and
// counter ("IDTable.db" of its folder).
struct DestinationKeys {
    QString prefix;
    Platform::TableStore::DataSet* idTable = nullptr;
};

// Merges the source list into the destination list (both open on the same list): a
// source entry whose description the destination has (without regard to case) only
// fills the destination entry's empty fields; any other entry is added with a key of
// the destination. Entries without a description are passed over. On a failure the
// list is named in the report ("Error: cannot copy the "<list>" to the destination
// database.") and the result is false; entries merged before it stay merged.
bool CopyList(Platform::TableStore::Table& source, Platform::TableStore::Table& destination, const QString& idFieldName,
              const QString& descriptionFieldName, const QString& listName, const DestinationKeys& keys);
