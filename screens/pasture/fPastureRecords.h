#pragma once
// The Pasture screen (frmPastureRecords): the MDI child in which the pasture records (a
// pasture in a season with its dates, cost, head counts and comments) and the animals
// pastured in each are kept, and all animals in all pastures are looked at, grouped by
// pasture and season. The record rules (keys, dates, days, head counts, "Current
// Pasture") are those of database/pPastureRules and pCurrentPasture; this screen calls
// them and keeps its grids in step.
//
//     ShowPastureScreen(mdiArea);        // created on first use, then brought to front

#include "database/ScreenHooks.h"
#include "screens/pasture/pPastureScreen.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QMdiArea;
class QMenu;
class QTabWidget;
class QToolButton;

// What Find First and Find Next last searched on one list: the field and the value.
struct FindMemory {
    QString field;
    QString value;
};
// The screen's three searchable lists each remember their own search.
struct PastureFindMemory {
    FindMemory pastureRecords;
    FindMemory animalsPastured;
    FindMemory animalsInPastures;
};

namespace Ui {
class TfrmPastureRecords;
}
namespace Platform {
class ComponentPrinter;
class DataGrid;
class DataSetRowSource;
class DataSource;
class FilterDialog;
class GridPrintLink;
class LocateDialog;
} // namespace Platform

class TfrmPastureRecords : public QWidget, public PastureScreenHooks {
    Q_OBJECT
public:
    explicit TfrmPastureRecords(QWidget* parent = nullptr);
    ~TfrmPastureRecords() override;

    // PastureScreenHooks
    void SetAnimalsInPasturesStale(bool stale) override { AnimalsInPasturesStale = stale; }
    bool PostPastureTables(bool force) override;
    Platform::Outcome UpdatePastureCurrentPasture() override;
    void RefreshPasturesGrid() override;
    void RefreshAnimalsInCurrentPastureGrid() override;

    // Rewrites "Current Pasture" of every animal (progress window above 30 open stays).
    bool UpdateAllCurrentPastures();
    void ApplyPastureGridFonts();
    void InitializePastureGrids();
    // The animals-pastured rows and their grid read again (ShowPastureScreen).
    void RefreshAnimalsPastured();

    // View > Refresh: repaints and reads the pastures grid and the animals in pastures
    // again.
    void RefreshFromDatabase();
    // Find First (findFirst) or Find Next on the list the pages show: the pasture records
    // on Pasture Details, the animals pastured on Animals Pastured, else the animals in
    // pastures; each with its own remembered search. True when a row was found.
    bool FindRecord(bool findFirst, PastureFindMemory& memory);

    Platform::DataGrid* dxDBPasturesGrid() const;
    Platform::DataGrid* dxDBGridAnimalsInCurrentPasture() const;
    Platform::DataGrid* dxDBGridAnimalsInPastures() const;
    QTabWidget* pgctlPastureRecords() const;
    QTabWidget* pgctlPastureDetails() const;
    Platform::ComponentPrinter* componentPrinter() const { return m_printer; }

    // Opens the print preview of the printer's current link (tests look instead).
    std::function<void(Platform::ComponentPrinter&)> PreviewExecute;

protected:
    // Enter in an edit moves on to the next control (grids and the memo keep it).
    void keyPressEvent(QKeyEvent* event) override;

private:
    // Removes all or the moved-out animals of the current record.
    void DeletePastureAnimals(PastureAnimalsToDelete which);

    // The constructor's steps, in their order.
    void createDataSources();
    void bindDetailsPage();
    void createPrintLinks();
    // The grid toolbars and the record navigators.
    void setUpGridBars();
    void createFilterDialogs();
    void createDeleteAnimalsMenu();
    void setUpSplitter();

    void FormCreate();
    void CreateColumns();
    void connectControls();
    // A grid's First, Prior, Next and Last buttons.
    struct GridMoveButtons {
        QToolButton* first;
        QToolButton* prior;
        QToolButton* next;
        QToolButton* last;
    };
    void connectNavigation(const GridMoveButtons& buttons, Platform::DataGrid* grid);

    void sbInsertLivestockRecordClick();
    void sbSavePastureRecordClick();
    void sbSaveAnimalsPasturedClick();
    void sbDeleteLivestockRecordClick();
    void sbDeleteAnimalClick();
    void sbEditAnimalsPasturedClick();
    void sbGoToAnimalClick();
    void sbGoToPastureClick();
    void sbCalcNoOfAnimalsClick();
    void chkbCalcAnimalsInPastureAutomaticallyClick(bool checked);
    void dblcPastureDropDown();
    void dblcPastureCloseUp();
    void pgctlPastureRecordsChange();
    void previewGrid(PastureGrid grid);
    void filterGrid(Platform::DataGrid* grid, Platform::DataSource* source, Platform::FilterDialog* dialog);
    void reloadGroups(Platform::DataGrid* grid);

    QString currentPastureRecordsID() const;
    // Both pasture tables posted, as Save does; false (the failing post has said why)
    // when either could not be posted.
    bool postBothTables();

    std::unique_ptr<Ui::TfrmPastureRecords> ui;
    bool AnimalsInPasturesStale = true;
    // The pasture name shown when the list was dropped down.
    QString OldPastureName;
    Platform::DataSource* m_datPastureRecords = nullptr;
    Platform::DataSource* m_datAnimalsPastured = nullptr;
    Platform::DataSource* m_datAnimalsInPastures = nullptr;
    Platform::DataSetRowSource* m_pastureRows = nullptr;
    Platform::DataSetRowSource* m_animalsPasturedRows = nullptr;
    Platform::DataSetRowSource* m_animalsInPasturesRows = nullptr;
    Platform::FilterDialog* fltdlgPastureRecords = nullptr;
    Platform::FilterDialog* fltdlgAnimalsInPastures = nullptr;
    QMenu* pmDeleteAnimals = nullptr;
    Platform::ComponentPrinter* m_printer = nullptr;
    Platform::GridPrintLink* dxComponentPrinterPastures = nullptr;
    Platform::GridPrintLink* dxComponentPrinterAnimalsPast = nullptr;
    Platform::GridPrintLink* dxComponentPrinterAnimalsInPastures = nullptr;
};

// The screen while it exists (nullptr before it is first shown and after it is freed).
extern TfrmPastureRecords* frmPastureRecords;

// Creates the screen in the MDI area when it does not exist and shows it maximized;
// false (reported) when it cannot be shown.
bool ShowPastureScreen(QMdiArea* mdiArea);
// Each does nothing while the screen does not exist.
void ApplyPastureGridFonts();
bool PostPastureTables(bool force);
void FreePastureScreen();
// The main window's View > Refresh (nothing while the pasture records are not open).
void RefreshPastureScreen();
// The main window's Find First / Find Next; without the screen it says so. True when a
// row was found.
bool FindPastureRecord(bool findFirst, PastureFindMemory& memory);
