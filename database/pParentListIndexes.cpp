#include "database/pParentListIndexes.h"

#include "platform/tablestore/Database.h"

#include <QString>

namespace {

struct ListIndex {
    const char* name;
    const char* sql;
};

// The conditions are those of the lists' statements (SetDamLookupList, SetSireLookupList)
// term for term: the engine reads a partial index only for a statement whose conditions
// include the index's own. The names sort after "SI_TagNo", so that the table's datasets
// ordered by the tag number still find that index first.
const ListIndex kIndexes[] = {
    {"LivestockData.SI_TagNoListedCows", "CREATE INDEX \"LivestockData.SI_TagNoListedCows\" ON \"LivestockData\" "
                                         "(\"Tag No\", \"Date of Birth\", \"Animal ID\", \"Colour\") "
                                         "WHERE \"Sex\" = 'F' AND \"Show In Lists\" = 'Y'"},
    {"LivestockData.SI_TagNoListedBulls", "CREATE INDEX \"LivestockData.SI_TagNoListedBulls\" ON \"LivestockData\" "
                                          "(\"Tag No\", \"Date of Birth\", \"Animal ID\", \"Colour\") "
                                          "WHERE ((\"Sex\" = 'M') OR (\"Sex\" = 'B')) AND \"Show In Lists\" = 'Y'"},
};

} // namespace

void EnsureParentListIndexes(Platform::TableStore::Database& herd)
{
    if (!herd.hasTable(QStringLiteral("LivestockData")))
        return;
    for (const ListIndex& index : kIndexes) {
        const QString name = QString::fromLatin1(index.name);
        const QString sql = QString::fromLatin1(index.sql);
        const QVariant stored =
            herd.scalar(QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?"), {name});
        if (stored.toString() == sql)
            continue;
        Platform::TableStore::Transaction transaction(herd);
        if (stored.isValid())
            herd.execute(QStringLiteral("DROP INDEX \"%1\"").arg(name));
        herd.execute(sql);
        transaction.commit();
    }
}
