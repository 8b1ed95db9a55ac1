/*
 * Holds the one list of detail grid pages that the Livestock screen builds its pages from, and
 * looks pages up in it. DetailGridPages() builds the list once as a function-local static, in the
 * order the screen loads the page layouts. Each entry is filled positionally up to the button
 * names and columns and by designated initializers after that. DetailGridPageOfGrid finds an entry
 * by its grid's object name and hands out a pointer into that static list. DetailPreviewTitle
 * turns an entry's print title into the report title for one animal.
 */
#include "screens/livestock/DetailGridPages.h"

#include "database/pVRKCommon.h"

namespace {

// Short aliases for the column kinds, so that the designated initializers in the page rows below
// stay on one line each.
constexpr auto List = DetailColumnKind::List;
constexpr auto PickList = DetailColumnKind::PickList;
constexpr auto Check = DetailColumnKind::Check;
// "$,0.00##;-$,0.00##" in the grid mask language: thousands separated, two to four decimals.
const char* const kCostFormat = "$#,##0.00##;-$#,##0.00##";
// Shared by the three unit pick lists of the Measurements page (Pelvis, Hip Height and Scrotal),
// so they always offer the same choices.
const QStringList kLengthUnits = {"cm", "in"};

} // namespace

// Returns a reference to a static built on the first call and never rebuilt. References and the
// pointers that DetailGridPageOfGrid returns into it stay valid for the rest of the program. Each
// row fills the fields positionally in this order: page widget, grid, table, key field, layout
// file getter, layout section (nullptr: the grid's name), print link, print title, titleWithTagNo,
// readOnly, keepsStoredFilter, count field, button names, columns. After those come the filter
// button, the filter hint, the commands and the navigator. In the button names, the tenth string
// is the record noun that the hints and delete texts are built from. The fourth name, column
// customizing, is given only on the Compare ADG page.
const QList<DetailGridPageInfo>& DetailGridPages()
{
    // A positional DetailColumn fills field, caption, hidden and name in that order. So {"Tag
    // Colour", nullptr, true} is a hidden column, and {"Average Daily Gain", nullptr, false,
    // "ADGGraph"} gets its own column name. Only the Feed row keeps the stored filter when its
    // layout loads. Only Compare ADG is read-only, has no tag number in its title and has no
    // commands, so none of its buttons are looked up. Rate of Gain, Measurements and Breeding set
    // no quickEntryKind, so they get no Quick Entry button. Measurements alone sets
    // reloadAfterDelete to false. Breeding's Bred To list has neither a list button nor an
    // empty-list text, so it gets no empty-list check.
    static const QList<DetailGridPageInfo> pages = {
        {"tbshtMedicalRecords", "dxDBGridMedRec", "tblMedicalRecords", "Medical Record ID",
         GetMedicalRecordsGridFileName, "VRKMedicalRecordsGrid", "dxcplMedRec",
         "Pastorin Medical Records for:  ", true, false, false, "Medicine",
         {"sbMedRecGridFullExpand", "sbMedRecGridFullCollapse", "sbMedRecGridResizeColumns", nullptr,
          "sbMedRecPreviewGrid", "rxsbMedRecGotoFirst", "rxsbMedRecGotoPrev", "rxsbMedRecGotoNext",
          "rxsbMedRecGotoLast", "medical record"},
         {{"Date Administered"},
          {.field = "Medicine", .kind = List, .layout = "dxDBGrLayoutMedRec", .emptyListText = "Medicine",
           .listButton = "sbMedicineList", .closeUp = ListCloseUp::Medicine},
          {"Amount"},
          {.field = "Amount Units", .kind = PickList,
           .picks = {"cc's", "dose", "each", "g", "gal", "L", "ml", "Treatment"}},
          {.field = "Unit_Cost", .displayFormat = kCostFormat},
          {.field = "Total_Cost", .readOnly = true},
          {"Reason"}},
         "sbFilterMedicalRecords", nullptr,
         {.newButton = "sbNewMedicalRecord", .saveButton = "bitbtnSaveMedicalRecord",
          .deleteButton = "sbDeleteMedicalRecord", .quickEntryKind = 1,
          .quickEntryButton = "bitbtnQuickEntryMedicalRecords",
          .quickEntryHint = "Open the Quick Entry Wizard to add Medical records to multiple animals"},
         "dbnMedicalRecords"},
        // The Feed grid's collapse button carries the name of an expand button; its role binds it.
        {"tbshtFeedRecords", "dxDBGridFeedRec", "tblFeedRecords", "Feed ID", GetFeedRecordsGridFileName,
         "VRKFeedRecordsGrid", "dxcplFeedRec", "Pastorin Feed Records for:  ", true, false, true, "Type of Feed",
         {"sbFeedRecGridFullExpand", "ssbFeedRecGridFullExpand", "sbFeedRecGridResizeColumns", nullptr,
          "sbFeedRecPreviewGrid", "rxsbFeedRecGotoFirst", "rxsbFeedRecGotoPrior", "rxsbFeedRecGotoNext",
          "rxsbFeedRecGotoLast", "feed record"},
         {{.field = "Type of Feed", .kind = List, .layout = "dxDBGrLayoutFeedRec", .emptyListText = "Type of Feed",
           .listButton = "sbFeedList", .closeUp = ListCloseUp::TypeOfFeed},
          {"Start Date"},
          {"End Date"},
          {"Number of Days Fed"},
          {"Amount Per Day"},
          {.field = "Amount Units", .kind = PickList, .picks = {"gal", "L", "Kg", "lbs", "bu"}},
          {"Unit Price"},
          {.field = "Cost Per Day", .readOnly = true, .displayFormat = kCostFormat},
          {.field = "Total Cost For Days Fed", .readOnly = true}},
         "sbFilterFeedRecords", nullptr,
         {.newButton = "sbNewFeedRecord", .saveButton = "bitbtnSaveFeedRecords", .deleteButton = "sbDeleteFeedRecord",
          .quickEntryKind = 2, .quickEntryButton = "BitBtn1",
          .quickEntryHint = "Open the Quick Entry Wizard to add Feed records to multiple animals",
          .daysFedOnColumnChange = true},
         "dbnFeedRecords"},
        {"tbshtExpenses", "dxDBGridExpenses", "tblExpenses", "Expense ID", GetExpenseRecordsGridFileName,
         "VRKExpenseRecordsGrid", "dxcplExpenses", "Pastorin Expense Records for:  ", true, false, false, nullptr,
         {"sbExpenseRecGridFullExpand", "sbExpenseRecGridFullCollapse", "sbExpenseRecGridResizeColumns", nullptr,
          "sbExpenseRecPreviewGrid", "rxsbExpenseRecGotoFirst", "rxsbExpenseRecGotoPrior",
          "rxsbExpenseRecGotoNext", "rxsbExpenseRecGotoLast", "expense record"},
         {{"Date"},
          {.field = "Description of Expense", .kind = List, .layout = "dxDBGrLayoutExpenseRec",
           .emptyListText = "Expense Descriptions", .listButton = "sbExpenseList", .textMayBeDeleted = true,
           .closeUp = ListCloseUp::ExpenseDescription},
          {"Amount"}},
         "sbFilterExpenses", nullptr,
         {.newButton = "sbNewExpenseRecord", .saveButton = "bitbtnSaveExpenseRecord",
          .deleteButton = "sbDeleteExpenseRecord", .quickEntryKind = 4, .quickEntryButton = "BitBtn3",
          .quickEntryHint = "Open the Quick Entry Wizard to add Expense records to multiple animals"},
         "dbnExpenses"},
        {"pnlRateOfGainGrid", "dxDBGridRateOfGain", "tblRateOfGain", "Rate Of Gain ID", GetRateOfGainGridFileName,
         "VRKRateOfGainGrid", "dxcplRateOfGain", "Pastorin Rate of Gain Records for:  ", true, false, false, nullptr,
         {"sbRateOfGainGridFullExpand", "sbRateOfGainGridFullCollapse", "sbRateOfGainGridResizeColumns", nullptr,
          "sbRateOfGainPreviewGrid", "rxsbRateOfGainGotoFirst", "rxsbRateOfGainGotoPrior",
          "rxsbRateOfGainGotoNext", "rxsbRateOfGainGotoLast", "weight record"},
         {{"Date_Weighed"},
          {.field = "Weight_Description", .kind = List, .layout = "dxDBGrLayoutRateOfGain",
           .listButton = "sbEditWeightDescList", .textMayBeDeleted = true},
          {"Weight"},
          {"Weight_Units"},
          {"Days_From_Birth", "Days From 1st Weigh-in"}},
         "sbFilterRateOfGain", "Filter the rate of gain records",
         {.newButton = "sbNewWeight", .saveButton = "bitbtnSaveWeights", .deleteButton = "sbDeleteWeight",
          .save = DetailSaveRule::RateOfGain},
         "dbnRateOfGain"},
        // Its navigator dbnCompADG sits in the Compare ADG page's own bar.
        {"pnlCompareADGGrid", "dxDBGridCompareADG", "tblLivestockDataCompareADG", "Animal ID",
         GetCompareADGGridFileName, nullptr, "dxcplCompareADG", "Average Daily Gain Comparison", false, true, false,
         "Tag No",
         {"sbCompADGGridFullExpand", "sbCompADGGridFullCollapse", "sbCompADGGridResizeColumns",
          "sbCompADGColumnsCustomizing", "sbPreviewADG", "rxsbCompADGGotoFirst", "rxsbCompADGGotoPrior",
          "rxsbCompADGGotoNext", "rxsbCompADGGotoLast", "animal", "Preview/Print the Compare ADGs chart"},
         {{"Tag No"}, {"Tag Colour", nullptr, true}, {"Name", nullptr, true}, {"Breed", nullptr, true},
          {"Group", nullptr, true}, {"Sex", nullptr, true}, {"Colour", nullptr, true},
          {"Birth Weight", nullptr, true}, {"Birth Weight Units", nullptr, true},
          {"Avg Daily Gain Wt Units", nullptr, true}, {"Most Recent Weight", nullptr, true},
          {"Current Pasture", nullptr, true}, {"Date of Birth", nullptr, true},
          {"Average Daily Gain", nullptr, false, "ADGGraph"}},
         "sbFilterADG", "Filter the livestock records to compare ADGs"},
        {"tbshtMeasurements", "dxDBGridMeasurements", "tblMeasurements", "Measurement ID",
         GetMeasurementsGridFileName, nullptr, "dxcplMeasurements", "Pastorin Measurement Records for:  ", true,
         false, false, nullptr,
         {"sbMeasureGridFullExpand", "sbMeasureGridFullCollapse", "sbMeasureGridResizeColumns", nullptr,
          "sbMeasurePreviewGrid", "rxsbMeasureGotoFirst", "rxsbMeasureGotoPrior", "rxsbMeasureGotoNext",
          "rxsbMeasureGotoLast", "measurement record"},
         {{"Measurement ID", nullptr, true},
          {"Animal ID", nullptr, true},
          {"Date Measured"},
          {.field = "Frame Score", .kind = List, .layout = "dxDBGrLayoutFrameScore", .emptyListText = "Frame Score",
           .listButton = "sbFrameScoreList"},
          {"Pelvis"},
          {.field = "Pelvis Units", .kind = PickList, .picks = kLengthUnits},
          {"Hip Height"},
          {.field = "Hip Height Units", .kind = PickList, .picks = kLengthUnits},
          {"Scrotal"},
          {.field = "Scrotal Units", .kind = PickList, .picks = kLengthUnits}},
         "sbFilterMeasurements", nullptr,
         {.newButton = "sbNewMeasurementRecord", .saveButton = "bitbtnSaveMeasurementRecord",
          .deleteButton = "sbDeleteMeasurementRecord", .reloadAfterDelete = false},
         "dbnMeasurements"},
        {"tbshtTests", "dxDBGridTestRec", "tblTestRecords", "Test Record ID", GetTestRecordsGridFileName, nullptr,
         "dxcplTestRec", "Pastorin Test Records for:  ", true, false, false, nullptr,
         {"sbTestRecGridFullExpand", "sbTestRecGridFullCollapse", "sbTestRecGridResizeColumns", nullptr,
          "sbTestRecPreviewGrid", "rxsbTestRecGotoFirst", "rxsbTestRecGotoPrior", "rxsbTestRecGotoNext",
          "rxsbTestRecGotoLast", "test record"},
         {{"Date Tested"},
          {.field = "Test Description", .kind = List, .layout = "dxDBGrLayoutTestDesc",
           .emptyListText = "Test Descriptions", .listButton = "sbTestDescriptionsList"},
          {.field = "Test Result", .kind = List, .layout = "dxDBGrLayoutTestResults", .emptyListText = "Test Results",
           .listButton = "sbTestResultsList"},
          {"Reason"},
          {"Test Record ID", nullptr, true},
          {"Animal ID", nullptr, true}},
         "sbFilterTestRecords", nullptr,
         {.newButton = "sbNewTestRecord", .saveButton = "bitbtnSaveTestRecord", .deleteButton = "sbDeleteTestRecord",
          .quickEntryKind = 3, .quickEntryButton = "BitBtn2",
          .quickEntryHint = "Open the Quick Entry Wizard to add Test Records to multiple animals"},
         "dbnTestRecords"},
        // Its Filter button filters the breeding records, like every page's its own table.
        {"tbshtBreeding", "dxDBGridBreeding", "tblBreedingData", "BreedingDataID", GetBreedingDataGridFileName,
         nullptr, "dxcplBreeding", "Pastorin Breeding Records for:  ", true, false, false, nullptr,
         {"sbBreadingGridFullExpand", "sbBreedingGridFullCollapse", "sbBreedingGridResizeColumns", nullptr,
          "sbBreedingPreviewGrid", "rxsbBreedingGotoFirst", "rxsbBreedingGotoPrior", "rxsbBreedingGotoNext",
          "rxsbBreedingGotoLast", "breeding record"},
         {{"BreedingDataID", nullptr, true},
          {"Animal ID", nullptr, true},
          {"BreedingDate", "Breeding Date"},
          {"LastDateExposed", "Last Date Exposed"},
          {.field = "BreedingMethod", .caption = "Breeding Method", .kind = List,
           .layout = "dxDBGrLayoutBreedingMethod", .listButton = "sbEditBreedingMethodList"},
          {.field = "BredToSireTagNo", .caption = "Bred To", .kind = List, .layout = "dxDBGrLayoutBredToSire",
           .textMayBeDeleted = true, .closeUp = ListCloseUp::BredToSire},
          {"DueDate", "Due Date"},
          {.field = "Calved", .kind = Check}},
         "sbFilterBreeding", nullptr,
         {.newButton = "sbNewBreedingRecord", .saveButton = "bitbtnSaveBreedingRecord",
          .deleteButton = "sbDeleteBreedingRecord", .save = DetailSaveRule::Breeding, .breeding = true},
         "dbnBreedingData"},
    };
    // The caller gets a const reference. Nothing can add or reorder pages at run time.
    return pages;
}

// A linear search over the eight rows, comparing the whole grid name case-sensitively against each
// row's Latin-1 grid name. It returns the first match, or nullptr for an unknown name; an empty
// name matches no row.
const DetailGridPageInfo* DetailGridPageOfGrid(const QString& gridName)
{
    // Iterating by reference is what makes the returned address point into the static list rather
    // than at a loop copy.
    for (const DetailGridPageInfo& info : DetailGridPages())
        if (gridName == QLatin1String(info.grid))
            return &info;
    return nullptr;
}

QString DetailPreviewTitle(const DetailGridPageInfo& info, const QString& tagNo)
{
    // The print titles are plain ASCII literals, so Latin-1 decoding reproduces them exactly.
    const QString title = QString::fromLatin1(info.printTitle);
    // For Medical Records and tag "123" this gives "Pastorin Medical Records for:  123", with the
    // two spaces kept from the literal. Compare ADG always gives "Average Daily Gain Comparison",
    // whatever tag is passed, and an empty tag leaves just the prefix.
    return info.titleWithTagNo ? title + tagNo : title;
}
