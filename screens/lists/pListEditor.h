#pragma once
// The plain rules of the List Editor: the grid columns a list description stores, the
// drop-down editor a list gets, and the editor's messages.

#include <QString>
#include <QStringList>
#include <Qt>

#include <vector>

// One line of "GridSelection": field name, a tab, display width (characters), a tab, title.
struct ListGridColumn {
    QString field;
    int width = 0;
    QString title;
    bool operator==(const ListGridColumn&) const = default;
};

// The columns of a "GridSelection" text; blank lines are skipped, a missing width is
// 0 (the grid's own width) and a missing title is the field name.
std::vector<ListGridColumn> ParseGridSelection(const QString& text);

// The drop-down editor placed into the list grid for one list table.
struct ListDropDown {
    QString editorName; // dbcbFeedAmountUnits, dbcMedicineAmountUnits, dbcdRateOfGainUsageType
    QString field;
    QStringList items;
    bool fixedChoice = false; // the text must be one of the items
};

// The three lists with a drop-down editor, matched by table file name without case.
const std::vector<ListDropDown>& ListDropDowns();
// The editor for this table; nullptr for every other list.
const ListDropDown* ListDropDownFor(const QString& tableName);

// The list grid's own keys for its rows, pressed while no cell is being edited: Insert
// adds a row as the New button does, Ctrl+Delete removes one as the Delete button does.
// Shift+Insert and Ctrl+Insert stay paste and copy; Delete alone deletes nothing.
enum class ListGridKeyAction { None, NewRecord, DeleteRecord };
ListGridKeyAction ListGridKey(int key, Qt::KeyboardModifiers modifiers);

QString ListSaveFailedMessage(const QString& tableName);
QString ListDeleteQuestion();
QString ListEmptyMessage(const QString& listDescription);

// The editor's failure messages.
QString RecordRepairedMessage();
QString ListInsertFailedMessage(const QString& dataSetName);
QString ListEditorOpenFailedMessage();
