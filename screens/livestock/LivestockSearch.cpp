/*
 * Wires search, locate and filter on the Livestock screen. LivestockSearches lists each Search
 * button with its search dataset, screen table, key and display fields and, for detail tables, the
 * page it sits on. LivestockLocates lists the navigators and the field their locate dialogs
 * search. A Search click builds recSearchParams from its row, posts pending edits and shows the
 * Search screen. It then makes the chosen animal current and, for detail searches, the chosen
 * record. When the animals' filter hides an animal, both search and locate say so instead of
 * reporting a plain failure, and the entry points do nothing when DM_Livestock is null.
 */
#include "screens/livestock/LivestockSearch.h"

#include "screens/livestock/DetailGridPage.h"
#include "screens/livestock/GridButtonBar.h"
#include "screens/livestock/LivestockIcons.h"
#include "screens/livestock/fLivestockData.h"
#include "screens/livestock/pLivestockData.h"

#include "components/pCommonDBDialogs.h"
#include "components/pDevExpress.h"

#include "database/FieldNames.h"
#include "database/dLivestock.h"
#include "database/pCommonDB.h"
#include "platform/core/ErrorReport.h"

#include "platform/core/Failure.h"
#include "platform/core/Messages.h"
#include "platform/dataaware/DBNavigator.h"
#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/LocateDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/tablestore/Database.h"
#include "platform/tablestore/Table.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QToolButton>

namespace ts = Platform::TableStore;

namespace {

// Source name passed with every error and post failure reported from this file.
const QString kSource = QStringLiteral("frmLivestockData");

// Null when the module is missing; a null DataSet or SourceDataSet makes the search functions
// return false before showing anything.
ts::DataSet* moduleDataSet(const char* name)
{
    return DM_Livestock ? DM_Livestock->findDataSet(QString::fromLatin1(name)) : nullptr;
}

// Empty when the animals table is closed or has no rows, so a chosen animal never equals it and a
// locate follows. It dereferences DM_Livestock, which its callers check first.
QString currentAnimal()
{
    ts::Table* animals = DM_Livestock->tblLivestockData;
    return animals->isActive() && !animals->isEmpty() ? animals->fieldByName(kAnimalID).asString() : QString();
}

// Makes the animal current; a failure is reported with the given text, or, when the animal
// exists but the animals are filtered, with why it cannot be shown.
bool locateAnimal(const QString& animalID, const QString& failure)
{
    ts::Table* animals = DM_Livestock->tblLivestockData;
    // A failed locate over a filtered table may only mean the animal is hidden. The count query
    // runs against the whole LivestockData table, outside the filter. When the table is
    // unfiltered, the database is not asked and the given failure text is shown.
    if (animals->locate(kAnimalID, animalID))
        return true;
    const bool exists =
        animals->isFiltered()
        && DM_Livestock->dbLivestock
                   ->scalar(QStringLiteral("SELECT COUNT(*) FROM \"LivestockData\" WHERE \"Animal ID\" = ?"),
                            {animalID})
                   .toInt()
               > 0;
    if (exists)
        Platform::messages().showInformation(AnimalFilteredOutSearchText());
    else
        ShowError(failure, kSource);
    return false;
}

} // namespace

// Each row holds the button object name, tooltip, search dataset, screen table, key field, display
// field, Search screen title and detail page grid. The animals' row has no page grid, so its
// button comes from the caller.
const std::vector<LivestockSearchInfo>& LivestockSearches()
{
    static const std::vector<LivestockSearchInfo> searches = {
        {"sbSearchLivestockRecords", "Search the entire livestock table", "tblLivestockDataSearch", "tblLivestockData",
         "Animal ID", "Tag No", "Livestock Records", nullptr},
        {"sbSearchMedicalRecords", "Search the entire medical records table", "qryMedicalRecordsSearch",
         "tblMedicalRecords", "Medical Record ID", "Medicine", "Medical Records", "dxDBGridMedRec"},
        {"sbSearchFeedRecords", "Search the entire feed records table", "qryFeedRecordsSearch", "tblFeedRecords",
         "Feed ID", "Type of Feed", "Feed Records", "dxDBGridFeedRec"},
        {"sbSearchExpenses", "Search the entire expenses table", "qryExpensesSearch", "tblExpenses", "Expense ID",
         "Description of Expense", "Expense Records", "dxDBGridExpenses"},
        {"spSearchRateOfGain", "Search the entire rate of gain table", "qryRateOfGainSearch", "tblRateOfGain",
         "Rate Of Gain ID", "Weight_Description", "Rate of Gain Records", "dxDBGridRateOfGain"},
        {"sbSearchMeasurements", "Search the entire measurements table", "qryMeasurementsSearch", "tblMeasurements",
         "Measurement ID", "Frame Score", "Measurement Records", "dxDBGridMeasurements"},
        {"sbSearchBreeding", "Search the entire breeding table", "qryBreedingDataSearch", "tblBreedingData",
         "BreedingDataID", "BreedingDate", "Breeding Records", "dxDBGridBreeding"},
        {"sbSearchTestRecords", "Search the entire test records table", "qryTestRecordsSearch", "tblTestRecords",
         "Test Record ID", "Test Description", "Test Records", "dxDBGridTestRec"},
    };
    return searches;
}

// Datasets are resolved by name on each call, so params built while the module is missing carry
// null datasets.
recSearchParams LivestockSearchParams(const LivestockSearchInfo& info)
{
    recSearchParams p;
    p.DataSet = moduleDataSet(info.dataSet);
    p.SourceDataSet = moduleDataSet(info.source);
    p.KeyField = QString::fromLatin1(info.keyField);
    p.DisplayField = QString::fromLatin1(info.displayField);
    p.Title = QString::fromLatin1(info.title);
    return p;
}

bool SearchLivestockRecords(const recSearchParams& params, const SearchScreenFunction& show)
{
    if (!DM_Livestock || !params.DataSet)
        return false;
    try {
        // Pending edits to the animals are posted first; when that fails, the Search screen is
        // never shown.
        if (!PostDataSetOrReport(DM_Livestock->tblLivestockData, kSource))
            return false;
        // A false from show ends the search with nothing moved.
        if (!show(params))
            return false;
        // Read from the search dataset's current row once the screen returns. Choosing the animal
        // that is already current succeeds without a locate.
        const QString chosen = params.DataSet->fieldByName(kAnimalID).asString();
        if (chosen == currentAnimal())
            return true;
        return locateAnimal(chosen, SearchedAnimalLocateFailedMessage());
    } catch (...) {
        Platform::loggedQuietly("SearchLivestockRecords", "the search ends without moving to an animal");
        return false;
    }
}

bool SearchDetailRecords(const recSearchParams& params, const SearchScreenFunction& show)
{
    if (!DM_Livestock || !params.DataSet || !params.SourceDataSet)
        return false;
    try {
        // Here the detail table's pending edits are posted, not the animals'.
        if (!PostDataSetOrReport(params.SourceDataSet, kSource))
            return false;
        if (!show(params))
            return false;
        const QString animal = params.DataSet->fieldByName(kAnimalID).asString();
        const QVariant key = params.DataSet->fieldByName(params.KeyField).value();
        // The animal is located only when it is not already current, and a failed locate stops
        // before the record is sought.
        if (animal != currentAnimal() && !locateAnimal(animal, SearchedRecordAnimalLocateFailedMessage()))
            return false;
        // The detail table follows its animal; the chosen row is then found among its rows,
        // also when it belonged to the animal that was current already.
        if (params.SourceDataSet->locate(params.KeyField, key))
            return true;
        // Reached when the key is not among the detail rows now shown for the animal.
        ShowError(SearchedRecordLocateFailedMessage(), kSource);
        return false;
    } catch (...) {
        Platform::loggedQuietly("SearchDetailRecords", "the search ends without moving to a record");
        return false;
    }
}

// Each navigator's object name with its first search field. Only the animals' row uses Tag No,
// which is how ConnectLivestockLocateDialogs tells it apart.
const std::vector<LivestockLocateInfo>& LivestockLocates()
{
    static const std::vector<LivestockLocateInfo> locates = {
        {"dbnLivestockData", "Tag No"},          {"dbnMedicalRecords", "Medicine"},
        {"dbnFeedRecords", "Type of Feed"},      {"dbnExpenses", "Description of Expense"},
        {"dbnRateOfGain", "Weight_Description"}, {"dbnMeasurements", "Date Measured"},
        {"dbnTestRecords", "Test Description"},
    };
    return locates;
}

bool AnimalOutsideFilterMatches(const QString& field, const QString& value, bool exact, bool startOnly,
                                bool caseSensitive)
{
    ts::Table* shown = DM_Livestock ? DM_Livestock->tblLivestockData : nullptr;
    // False for a missing, closed or unfiltered animals table and for an empty value. Without a
    // filter every animal is already searchable, so a miss is a real miss.
    if (!shown || !shown->isActive() || !shown->isFiltered() || value.isEmpty())
        return false;
    // Every animal, read as the dialog reads the shown ones.
    ts::Table all(shown->databaseName(), shown->tableName());
    all.open();
    const ts::Field* f = all.findField(field);
    if (!f)
        return false;
    // Exact wins over startOnly; when neither is set, the value may match anywhere in the text.
    const auto match = exact       ? Platform::LocateDialog::Match::Exact
                       : startOnly ? Platform::LocateDialog::Match::Start
                                   : Platform::LocateDialog::Match::Anywhere;
    // Both the raw value and its formatted text go to locateValueMatches, and the first hit
    // returns true. This runs only after the dialog found nothing among the shown rows, so a hit
    // is an animal the filter hides.
    for (const QVariant& v : all.columnValues(f->index()))
        if (Platform::locateValueMatches(v, f->formatValue(v), value, match, caseSensitive))
            return true;
    return false;
}

void ConnectLivestockLocateDialogs(QWidget& form)
{
    for (const LivestockLocateInfo& info : LivestockLocates()) {
        auto* nav = form.findChild<Platform::DBNavigator*>(QString::fromLatin1(info.navigator));
        // Navigators the form lacks are skipped, so any form holding some of them works.
        if (!nav)
            continue;
        const QString field = QString::fromLatin1(info.searchField);
        const bool animals = field == QLatin1String("Tag No");
        QObject::connect(
            nav, &Platform::DBNavigator::locateDialogCreated, &form, [field, animals](Platform::LocateDialog* dialog) {
                SetupLocateDialog(dialog, field, true);
                if (!animals)
                    return;
                // Only the animals' dialog reacts to notFound. The connection's context is the
                // dialog, so it ends with the dialog.
                QObject::connect(dialog, &Platform::LocateDialog::notFound, dialog, [dialog] {
                    // outside starts false, so the message appears only when the check runs and
                    // finds a hidden match.
                    bool outside = false;
                    Platform::runGuarded("ConnectLivestockLocateDialogs", [&] {
                        outside = AnimalOutsideFilterMatches(dialog->searchField(), dialog->fieldValue(),
                                                             dialog->match() == Platform::LocateDialog::Match::Exact,
                                                             dialog->match() == Platform::LocateDialog::Match::Start,
                                                             dialog->caseSensitive());
                    });
                    if (outside)
                        Platform::messages().showInformation(AnimalOutsideFilterLocateText());
                });
            });
    }
}

void ConnectLivestockSearch(TfrmLivestockData& form, QAbstractButton* searchAnimals, QAbstractButton* filterAnimals)
{
    ConnectLivestockLocateDialogs(form);
    for (const LivestockSearchInfo& info : LivestockSearches()) {
        QAbstractButton* button = nullptr;
        // The animals' row takes the caller's button. A detail row gets a new tool button on its
        // page's bar, or none when the form has no such page.
        if (!info.pageGrid) {
            button = searchAnimals;
        } else if (TDetailGridPage* page = form.detailPage(QString::fromLatin1(info.pageGrid))) {
            // Like the page's Filter button beside it, never narrower than its caption.
            auto* b = new QToolButton(page);
            b->setObjectName(QString::fromLatin1(info.button));
            b->setFocusPolicy(Qt::NoFocus);
            ApplyLivestockIcon(b, LivestockIcon::Search);
            page->buttonBar()->extraLayout()->addWidget(b);
            button = b;
        }
        // A null searchAnimals or a missing page skips the row.
        if (!button)
            continue;
        button->setToolTip(QString::fromUtf8(info.hint));
        // Pointer into the function-static vector, which lives for the whole program, so the click
        // lambda may keep it.
        const LivestockSearchInfo* row = &info;
        QObject::connect(button, &QAbstractButton::clicked, &form, [row] {
            const recSearchParams params = LivestockSearchParams(*row);
            // Both run with their default ShowSearchScreen, and their results are not used here.
            if (row->pageGrid)
                SearchDetailRecords(params);
            else
                SearchLivestockRecords(params);
        });
    }

    // Without a Filter button, no filter dialog is made.
    if (!filterAnimals)
        return;
    filterAnimals->setToolTip(QStringLiteral("Filter the livestock records"));
    // Created once, owned by the form and reused on every click.
    auto* dialog = new Platform::FilterDialog(&form);
    dialog->setObjectName(QStringLiteral("fltdlgLivestockData"));
    dialog->setDataSource(form.animalsSource());
    TfrmLivestockData* screen = &form;
    QObject::connect(filterAnimals, &QAbstractButton::clicked, &form, [screen, dialog] {
        if (!DM_Livestock)
            return;
        // The dialog runs first, and then the filter is applied to the animals source; its
        // callback hands the animals grid to ShowFilteredGrid.
        ExecuteFilterDialog(dialog, screen->animalsSource(), QStringLiteral("Tag No"));
        ExecuteFilter(screen->animalsSource(), dialog, [screen] { ShowFilteredGrid(screen->dxDBVRKGrid(), false); });
    });
}
