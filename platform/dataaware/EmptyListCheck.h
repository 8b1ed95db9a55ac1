#pragma once

#include <QString>

#include <functional>

namespace Platform {

namespace TableStore {
class DataSet;
}

// "The Colour list is empty." + CR LF + "Do you want to edit the Colour list?"
QString emptyListQuestion(const QString& listText);

// The check made when a pick list is about to drop down: opens the list when it is
// closed; when it has rows gives true (drop it down). When it is empty asks the
// question through the message seam and, on Yes, runs editList; gives false either way.
bool checkEmptyList(TableStore::DataSet* list, const QString& listText, const std::function<void()>& editList);

} // namespace Platform
