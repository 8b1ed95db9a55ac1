#pragma once
// The Available and Selected animal lists of the three list wizards (Quick Entry,
// pasture, move/copy): loading the Available query, moving animals between the lists
// and the two count captions.
//
// The Selected list is "SelectedAnimals.DB" of the local database. The statements that
// need both folders run on the herd's connection with the local store attached under
// LocalTablesAlias, so one statement reads the herd and the Selected list together:
//
//     LoadAvailableAnimals(DM_Livestock->qryAvailableAnimals, true, false, false);
//     AddSelectedAnimals(grid->highlightedKeys(), DM_Livestock->tblSelectedAnimals);
//
// A flag that is empty counts as "N": an animal with no "Dead" value is not dead.

#include <QString>
#include <QVariantList>

namespace Platform::TableStore {
class Database;
class DataSet;
class Query;
class Table;
} // namespace Platform::TableStore

// The schema name under which the local store is reachable from the herd's connection.
inline constexpr const char* LocalTablesAlias = "VRKLocal";

// Makes the local store (the local database's folder) reachable from this herd
// connection as VRKLocal."SelectedAnimals"; a stale attachment of another folder is
// replaced. Throws the store's error.
void AttachLocalTables(Platform::TableStore::Database& herd);
// Lets go of the local store on the herd's connection (before the local folder's files
// are deleted or replaced). Never fails.
void DetachLocalTables();

// Each loader closes the query, gives it its statement and opens it; a failure is written
// to the error log only and gives false. Every animal but dead and sold ones (unless
// included) and those already selected; with restrict false every animal.
bool LoadAvailableAnimals(Platform::TableStore::Query* query, bool restrict, bool includeDead, bool includeSold);
// The animals that are in no pasture now (no stay without a move-out date).
bool LoadUnpasturedAnimals(Platform::TableStore::Query* query, bool excludeSelected);
// The animals with a stay in the pasture record, once per stay. The limits are dates as
// month/day/year texts or empty: a stay moved in before fromDate is left out, one moved
// out after toDate too; a stay that has not ended is never left out by toDate. With
// openStaysOnly only the stays without a move-out date: the animals still in the pasture.
bool LoadPasturedAnimals(Platform::TableStore::Query* query, const QString& pastureRecordsID, const QString& fromDate,
                         const QString& toDate, bool excludeSelected, bool openStaysOnly = false);

// Copies the animals of these keys (in this order) from the herd's animals table into the
// Selected list in one statement; animals already there are skipped. With no key the
// information box "No animals are highlighted in the Available list. ..." and true, nothing changed. A failure is reported
// by the caller (false). The Selected table is re-read when open.
bool AddSelectedAnimals(const QVariantList& highlightedIDs, Platform::TableStore::Table* selected);
// Deletes these animals from the Selected list; with no key the information box and true.
bool RemoveSelectedAnimals(const QVariantList& highlightedIDs, Platform::TableStore::Table* selected);

// "Available Animals (12)" and "Selected Animals (3)": a closed or missing dataset counts 0.
QString AvailableAnimalsCaption(const Platform::TableStore::DataSet* available);
QString SelectedAnimalsCaption(const Platform::TableStore::DataSet* selected);
