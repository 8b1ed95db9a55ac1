#pragma once
// The Livestock screen (frmLivestockData): the MDI child in which the user keeps the animals
// of the current herd database. A navigator on the left lists the animals as a grid or a
// pedigree tree; the pages on the right show the current animal and its detail records.
// The frame creates the pages, binds the views to the herd data module, loads the grid
// layouts and fonts, previews, keeps the keyboard rules and answers the data module's hooks.
//
//     ShowLivestockScreen(mdiArea);           // created on first use, then brought to front
//     if (frmLivestockData) frmLivestockData->RevealFoundPedigreeNode();

#include "database/ScreenHooks.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;
class QMdiSubWindow;
class QTabWidget;
class QWidget;
class TDetailGridPage;
class TLivestockGridViewPage;
class TLivestockPedigreePage;

namespace Ui {
class TfrmLivestockData;
}
namespace Platform {
class ComponentPrinter;
class DataGrid;
class DataSetRowSource;
class DataSource;
class GridPrintLink;
class GridView;
class TreeList;
} // namespace Platform

enum class GridExportKind;

class TfrmLivestockData : public QWidget, public LivestockScreenHooks {
    Q_OBJECT
public:
    // Builds the form and runs FormCreate; registers the screen's hooks with the data module.
    explicit TfrmLivestockData(QWidget* parent = nullptr);
    ~TfrmLivestockData() override;

    // ---- operations other parts of the program call
    bool PrepareLivestockCalculations() override;
    void RefreshLivestockGrid() override;
    void BindLivestockNavigators(bool bindBoth) override;
    void UnbindLivestockNavigators();
    void InitializeLivestockGrids();
    // The stored grid font on every grid, the tree and every print link.
    void ApplyLivestockGridFonts();
    void RevealFoundPedigreeNode();
    // Selects the Vital Stats page.
    void ResetPage();
    // Posts the pending tag-0 tables and stores the navigator page; closing is allowed.
    bool FormCloseQuery();
    // The tree under "Dam ID" or "Sire ID", the current animal kept.
    void SetPedigreeGrouping(const QString& parentFieldName);

    // ---- previews (each sets its own titles, then opens the modal preview)
    void PreviewGridView();
    void PreviewPedigree();
    void PreviewDetailGrid(TDetailGridPage* page);

    void SaveAndInsertAnimal();

    // ---- hooks of the data module
    bool ShowsCompareADGPage() const override;
    void GotoFirstAnimal() override;
    MainPage CurrentMainPage() const override;
    PerformancePage CurrentPerformancePage() const override;
    bool ShowsEPDComparisonPage() const override;
    void SetBreedingControlsEnabled(bool enabled) override;
    void ShowPictureFile(const QString& fileName) override;
    void SetCarcassPriceLabel(const QString& text) override;
    void CollapsePedigreeAndRefreshGrid() override;
    void CollapsePedigreeAfterPost() override;
    void RefreshRateOfGainChart() override;
    void ShowMaternalScore() override;

    // ---- components the main window and the data module reach by name
    // The grid view with its rows laid out in the animals' order of now (see holdGridViewRows).
    Platform::DataGrid* dxDBVRKGrid() const;
    Platform::TreeList* dxDBPedigreeTreeList() const;
    QTabWidget* pgctlNavigation() const;
    QTabWidget* pgctlMain() const;
    QTabWidget* pgctlPerformance() const;
    // Its grid view link prints the rows laid out in the animals' order of now.
    Platform::ComponentPrinter* dxComponentPrinter() const
    {
        showGridViewRows();
        return m_printer;
    }
    Platform::GridPrintLink* printLink(const QString& name) const;
    // The animals as the screen's controls see them (the locate dialogs search it).
    Platform::DataSource* animalsSource() const { return m_animalsSource; }
    TDetailGridPage* detailPage(const QString& gridName) const;

    // The animals table's order the grid view uses (index name, or index fields when the
    // table is ordered by fields); put back when the grid view is shown again.
    QString GridIndexName;
    QString GridIndexFieldNames;

    // Opens the modal preview of the printer's current link; tests put their own here.
    std::function<void(Platform::ComponentPrinter&)> PreviewExecute;

signals:
    // After the preparations of a newly opened herd: the pages that show calculations
    // (maternal score ranges, the EPD comparison) reload what they show.
    void calculationsPrepared();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // ---- the top bar's animal commands
    void sbNewLivestockRecordClick();
    // Posts the animal and its custom fields, binds the views again; true when both are stored.
    bool bitbtnSaveLivestockRecordClick();
    void sbDeleteLivestockRecordClick();

    void FormCreate();
    void connectControls();
    void pgctlNavigationChange();
    void pgctlMainChange();
    void pgctlPerformanceChange();
    void epgctlEPDsChange();
    // The top bar's four buttons move the grid view or the pedigree tree, whichever shows.
    enum class AnimalMove { First, Prior, Next, Last };
    void gotoAnimal(AnimalMove move);
    void setSource(Platform::GridView* view, bool bound);
    bool navigatorShowsGridView() const;
    void postOnEnteringNavigator();
    void runPreview(Platform::GridPrintLink* link, const QString& reportTitle, const QString& printTitle);
    bool keyPreview(QObject* watched, QEvent* event);

    std::unique_ptr<Ui::TfrmLivestockData> ui;
    TLivestockGridViewPage* m_gridView = nullptr;
    TLivestockPedigreePage* m_pedigree = nullptr;
    QList<TDetailGridPage*> m_detailPages;
    QList<QWidget*> m_breedingControls; // the Breeding grid, its New and Save
    bool m_breedingEnabled = true;
    // The commands that add, save or delete rows of the herd's tables: disabled while those
    // tables are closed (the open database removed in the Database List Editor).
    QList<QWidget*> m_tableCommands;
    bool m_tablesOpen = true;
    void updateTableCommands();
    Platform::ComponentPrinter* m_printer = nullptr;
    Platform::GridPrintLink* m_gridLink = nullptr;
    Platform::GridPrintLink* m_treeLink = nullptr;
    Platform::DataSetRowSource* m_animals = nullptr;
    Platform::DataSource* m_animalsSource = nullptr;
    bool m_posting = false;
    // Hidden behind the pedigree, the grid view lays its rows out when it shows again or is
    // asked for: the pedigree's order by parent would sort every animal for a view not seen.
    void holdGridViewRows();
    void showGridViewRows() const;
    mutable bool m_gridRowsHeld = false;
};

// The screen while it exists (nullptr before it is first shown and after it is freed).
extern TfrmLivestockData* frmLivestockData;

// Creates the screen in the MDI area when it does not exist, shows it maximized. False
// (reported) when it cannot be made.
bool ShowLivestockScreen(QMdiArea* mdiArea);
// The Go To buttons of the other screens: puts the Livestock table on the animal, brings
// the screen to front (through the main window's Livestock button when there is one: it
// posts and marks itself down; else in the MDI area of `from`'s sub-window) on its first
// page. False when the animal cannot be found ("Error: cannot locate the current animal."
// shown under `source`).
bool ShowAnimalOnLivestockScreen(QWidget* from, const QString& animalID, const QString& source);
// Each does nothing while the screen does not exist.
void ResetLivestockScreenPage();
void BindLivestockNavigators(bool bindBoth);
void UnbindLivestockNavigators();
void ApplyLivestockGridFonts();
void RevealFoundPedigreeNode();
// The screen's closing when the program ends: FormCloseQuery; true when it may close.
bool LivestockScreenCloseQuery();
// Frees the screen before the data modules go (its grids store their layouts).
void FreeLivestockScreen();

// ---- the main window's commands that act on this screen
// Find First (findFirst) or Find Next on the animals with the remembered field and value;
// a found animal is made visible in the pedigree tree. Without the screen it says so.
// True when an animal was found.
bool FindLivestockRecord(bool findFirst, QString& searchField, QString& fieldValue);
// View > Refresh: repaints, binds the views again and reloads their rows.
void RefreshLivestockScreen();
// File > Print/Preview: the grid view's or the pedigree tree's preview button.
void PreviewLivestockGridView();
void PreviewLivestockPedigree();
// File > Export Grid View: the grid view written to the file chosen in the save dialog,
// which opens in the Export folder.
void ExportLivestockGridView(GridExportKind kind);
// Page setup of the printing component's current link.
void LivestockPageSetup();
// The report designer of the printing component's current link.
void LivestockReportDesigner();
