#pragma once

#include "platform/dataaware/LookupListModel.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace Platform {

namespace TableStore {
class DataSet;
}

// How the cells of a grid column are edited. Set on the column; the grid's own delegate
// makes the editor. Every editor hands the row source the text as typed, which the source
// takes whole or refuses naming the field; an unchanged cell leaves its row as it is.
struct GridCellEditor {
    enum class Kind {
        Text,       // a line edit; dates as month/day/year
        PickList,   // a drop-down of choices: the items, then the values of the list's field
        LookupList, // a drop-down of the list's rows in columns; choosing one positions the list on it
        Check,      // a check box in place of "Y" and "N"
    };
    Kind kind = Kind::Text;
    // The editor widget's objectName (none when empty).
    QString name;

    // PickList: the choices; with fixedChoice nothing else can be typed.
    QStringList items;
    bool fixedChoice = false;

    // PickList and LookupList: the list and its field the cell stores.
    TableStore::DataSet* list = nullptr;
    QString listField;
    // LookupList: the drop-down's columns (the list field alone when empty) and rows shown.
    QList<LookupColumn> listColumns;
    int dropDownRows = 12;
    // "Medicine" in "The Medicine list is empty.": asked before an empty list drops down;
    // on Yes editList runs once the cell's editor is gone. Empty: no question.
    QString emptyListText;
    std::function<void()> editList;
    // LookupList: whether emptying the cell's text clears its value.
    bool textMayBeDeleted = true;

    // Text and PickList: no more characters than the row source's text field holds.
    bool limitToFieldSize = false;
};

} // namespace Platform
