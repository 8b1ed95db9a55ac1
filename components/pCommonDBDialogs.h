#pragma once
// The standard set-up of the locate, search and filter dialogs, and the run of a
// filter dialog over a grid's data.

#include <QString>

#include <functional>

class QObject;
class QWidget;

namespace Platform {
class DataSource;
class DBNavigator;
class FilterDialog;
namespace TableStore {
class DataSet;
class Table;
} // namespace TableStore
} // namespace Platform

// The main window's Find First (findFirst true) and Find Next on a data source.
// searchField and fieldValue come in as remembered and go back as the user left them.
// Find First shows the dialog and gives whether it found a record; Find Next searches
// on from the current record without the dialog, showing it only when there is no
// value yet. Never reports; a failure gives false.
bool ExecuteLocateDialog(Platform::DataSource* dataSource, bool findFirst, QString& searchField, QString& fieldValue);

// Every field selectable and sorted by name, the search field, Find First or Find
// Next as the default button, exact match, not case-sensitive, no messages. Does
// nothing unless the object is a locate dialog.
void SetupLocateDialog(QObject* dialog, const QString& searchField, bool findFirst);

// The shadow table (when given) becomes the dialog's, refreshed when open and opened
// when closed; OK/Cancel, search-by choice, grouped controls and status bar. Does
// nothing unless the object is a search dialog.
void SetupSearchDialog(QObject* dialog, Platform::TableStore::DataSet* shadowTable);

// Sets a filter dialog up without showing it: the data source when given, the default
// field when not empty, smart filter matching any part of a value, the case choice,
// OK/Cancel, summary, field order, range page and non-matching choice, fields by name.
// Does nothing unless the object is a filter dialog.
void ExecuteFilterDialog(QObject* dialog, Platform::DataSource* dataSource, const QString& defaultField);

// What the data module's ExecuteFilter does for a grid: false when there is no dialog,
// the grid has no data source or its dataset is closed; otherwise the dialog is set up
// (its own data source kept), proposes an exact match when its default field is
// "Tag No" and a match of any part otherwise, and runs; when the user confirms,
// refreshGrid shows the filtered grid on its first row. The cursor is the
// default arrow afterwards. Gives whether the user confirmed.
bool ExecuteFilter(Platform::DataSource* gridSource, Platform::FilterDialog* dialog,
                   const std::function<void()>& refreshGrid);

// The navigator over the list of pick lists (First, Prior, Next, Last, Locate, Filter) and
// its filter dialog, "fltdlgListDescriptions", on the list descriptions by default; the
// dialog belongs to owner and is given back.
Platform::FilterDialog* AttachListDescriptionsNavigator(Platform::DBNavigator* navigator,
                                                        Platform::DataSource* listDescriptions, QWidget* owner);

// The list of pick lists the List Editor and Copy Lists browse, "tblListDescriptions" on
// "ListDescriptions.DB" of the Common database, in the order of the description the user
// reads ("List Description"). Each hides its own other fields.
void SetUpListDescriptionsTable(Platform::TableStore::Table& table);
