/*
 * Checks a pick list before it drops down. checkEmptyList opens a closed list through runGuarded,
 * then either lets the drop-down go ahead or asks emptyListQuestion and hands over to the caller's
 * editor.
 */
#include "platform/dataaware/EmptyListCheck.h"

#include "platform/dataaware/DataSource.h"

#include "platform/core/Messages.h"
#include "platform/tablestore/DataSet.h"

namespace Platform {

QString emptyListQuestion(const QString& listText)
{
    return QStringLiteral("The ") + listText + QStringLiteral(" list is empty.\r\nDo you want to edit the ") + listText
           + QStringLiteral(" list?");
}

bool checkEmptyList(TableStore::DataSet* list, const QString& listText, const std::function<void()>& editList)
{
    if (!list)
        return false;
    // A failed open has already been reported by runGuarded, so the check just gives false.
    if (!list->isActive() && !runGuarded("checkEmptyList", [list] { list->open(); }))
        return false;
    if (!list->isEmpty())
        return true;
    if (messages().askYesNo(emptyListQuestion(listText)) && editList)
        editList();
    return false;
}

} // namespace Platform
