/*
 * Configures and runs the platform's locate, search and filter dialogs for a data source, and sets
 * up a list-descriptions table and the navigator and filter dialog that go with it. The functions
 * that run a dialog catch every exception, log it quietly and report false. The setup functions
 * take a plain QObject, cast it to the dialog type they expect, and do nothing for any other
 * object.
 */
#include "components/pCommonDBDialogs.h"

#include "database/DatabaseNames.h"

#include "platform/core/Cursor.h"
#include "platform/core/Failure.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/dataaware/SearchDialog.h"
#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Table.h"

#include <QApplication>

using namespace Platform;

bool ExecuteLocateDialog(DataSource* dataSource, bool findFirst, QString& searchField, QString& fieldValue)
{
    // A null or inactive data source returns false without showing the dialog.
    if (!dataSource || !dataSource->isActive())
        return false;
    try {
        LocateDialog dialog(dataSource, QApplication::activeWindow());
        SetupLocateDialog(&dialog, searchField, findFirst);
        dialog.setFieldValue(fieldValue);
        auto copyBack = [&] {
            searchField = dialog.searchField();
            fieldValue = dialog.fieldValue();
        };
        // Three cases: with findFirst, the dialog is shown and the field and value are copied back
        // even when nothing is found; with an empty value, it is shown with Find First as the
        // default; otherwise findNext searches again without any dialog, leaving both strings
        // unchanged.
        if (findFirst) {
            const bool found = dialog.execute();
            copyBack();
            return found;
        }
        if (fieldValue.isEmpty()) {
            dialog.setDefaultButton(LocateDialog::DefaultButton::FindFirst);
            const bool found = dialog.execute();
            copyBack();
            // The dialog has already moved to the record it found: searching on from
            // there would pass over it.
            return found;
        }
        return dialog.findNext();
    } catch (...) {
        Platform::loggedQuietly("ExecuteLocateDialog", "the locate is taken as not found");
        return false;
    }
}

void SetupLocateDialog(QObject* dialog, const QString& searchField, bool findFirst)
{
    auto* d = qobject_cast<LocateDialog*>(dialog);
    if (!d)
        return;
    // An exact, case-insensitive match with messages turned off, so the caller reports a failed
    // search itself.
    d->setSortFieldsByName(true);
    d->setSearchField(searchField);
    d->setDefaultButton(findFirst ? LocateDialog::DefaultButton::FindFirst : LocateDialog::DefaultButton::FindNext);
    d->setMatch(LocateDialog::Match::Exact);
    d->setCaseSensitive(false);
    d->setShowMessages(false);
}

void SetupSearchDialog(QObject* dialog, TableStore::DataSet* shadowTable)
{
    auto* d = qobject_cast<SearchDialog*>(dialog);
    if (!d)
        return;
    // A null table keeps the dialog's current shadow table, and whichever table is set is
    // refreshed when open or opened otherwise, under runGuarded.
    if (shadowTable)
        d->setShadowSearchTable(shadowTable);
    if (TableStore::DataSet* shadow = d->shadowSearchTable())
        runGuarded("SetupSearchDialog", [shadow] { shadow->isActive() ? shadow->refresh() : shadow->open(); });
    d->setOptions(SearchDialog::Options(SearchDialog::OkCancel | SearchDialog::SearchByChoice
                                        | SearchDialog::GroupedControls | SearchDialog::StatusBar));
}

void ExecuteFilterDialog(QObject* dialog, DataSource* dataSource, const QString& defaultField)
{
    auto* d = qobject_cast<FilterDialog*>(dialog);
    if (!d)
        return;
    // A null source or empty field leaves what the dialog already holds.
    if (dataSource)
        d->setDataSource(dataSource);
    if (!defaultField.isEmpty())
        d->setDefaultField(defaultField);
    d->setDefaultFilterBy(FilterDialog::FilterBy::SmartFilter);
    d->setDefaultMatch(FilterMatch::Anywhere);
    d->setOptions(FilterDialog::Options(FilterDialog::ShowCaseSensitive | FilterDialog::OkCancel
                                        | FilterDialog::ViewSummary | FilterDialog::FieldOrder
                                        | FilterDialog::ValueRangePage | FilterDialog::NonMatching));
    d->setSortFieldsByName(true);
}

bool ExecuteFilter(DataSource* gridSource, FilterDialog* dialog, const std::function<void()>& refreshGrid)
{
    if (!dialog || !gridSource || !gridSource->dataSet() || !gridSource->dataSet()->isActive())
        return false;
    bool confirmed = false;
    try {
        // Called with no source and no field, so only the defaults and options are applied, and
        // the dialog keeps its own source and default field.
        ExecuteFilterDialog(dialog, nullptr, QString());
        if (!dialog->dataSource())
            dialog->setDataSource(gridSource);
        // A dialog whose default field is "Tag No" matches exactly; any other field matches
        // anywhere in the value.
        dialog->setDefaultMatch(dialog->defaultField() == QLatin1String("Tag No") ? FilterMatch::Exact
                                                                                  : FilterMatch::Anywhere);
        confirmed = dialog->execute();
        if (confirmed && refreshGrid)
            refreshGrid();
    } catch (...) {
        Platform::loggedQuietly("ExecuteFilter", "the filter is taken as not confirmed");
        confirmed = false;
    }
    // Runs after success and after a caught exception alike.
    resetCursor();
    return confirmed;
}

FilterDialog* AttachListDescriptionsNavigator(DBNavigator* navigator, DataSource* listDescriptions, QWidget* owner)
{
    using Button = DBNavigator::Button;
    // The dialog is parented to owner, handed to the navigator and returned to the caller.
    auto* filter = new FilterDialog(owner);
    filter->setObjectName(QStringLiteral("fltdlgListDescriptions"));
    filter->setDataSource(listDescriptions);
    filter->setDefaultField(QStringLiteral("ListDescription"));
    navigator->setDataSource(listDescriptions);
    // Only navigation, locate and filter buttons are shown.
    navigator->setVisibleButtons(
        {Button::First, Button::Prior, Button::Next, Button::Last, Button::Locate, Button::Filter});
    navigator->setFilterDialog(filter);
    return filter;
}

void SetUpListDescriptionsTable(Platform::TableStore::Table& table)
{
    table.setName(QStringLiteral("tblListDescriptions"));
    // The table is named, pointed at the common database and indexed on ListDescription, whose
    // display label gets a space.
    table.setDatabaseName(CommonDatabaseName);
    table.setTableName(QStringLiteral("ListDescriptions.DB"));
    table.setIndexFieldNames(QStringLiteral("ListDescription"));
    table.declareField(QStringLiteral("ListDescription")).setDisplayLabel(QStringLiteral("List Description"));
}
