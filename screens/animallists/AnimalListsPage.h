#pragma once
// The page of the list wizards (Quick Entry, pasture, move/copy) on which the user moves
// animals from the Available list to the Selected list: the two grids with their count
// captions, first/prior/next/last buttons, "Select All" and "Un-select All", the filter of
// the Available list, and Add and Remove between them.
//
// A wizard puts the page on its own notebook page, gives it what differs (setUp), binds
// the two datasets and calls initializeGrids() once the Available list is loaded, and
// ApplyGridFonts() for the user's grid font:
//
//     AnimalListsSetup s;
//     s.availableLayoutFile = GetQuickEntryAvailableFileName();
//     s.selectedLayoutFile = GetQuickEntrySelectedFileName();
//     s.availableColumns = QuickEntryAvailableColumns();
//     s.loadAvailable = [] { return LoadAvailableAnimals(DM_Livestock->qryAvailableAnimals, true, false, false); };
//     page->setUp(s);
//     page->setDataSets(DM_Livestock->qryAvailableAnimals, DM_Livestock->tblSelectedAnimals);
//     page->reloadAvailable();
//     page->initializeGrids();
//     page->ApplyGridFonts();
//
// Add and Remove (buttons, a double click or Enter in a grid) move the highlighted animals
// through the data module's list movers, report their failures, reload the Available list
// with the wizard's loader and update the captions; then animalsAdded/animalsRemoved.
//
// The page also does the two steps every wizard repeats around it: emptying the Selected
// list when the wizard opens (ResetSelectedAnimals) and Maximize Grids, which hides the
// wizard's instructions above the page and is remembered in a saved setting
// (SetGridsMaximized; the button toggles it).

#include <QPointer>
#include <QStringList>
#include <QVariantList>
#include <QWidget>

#include <functional>
#include <memory>

class QPlainTextEdit;
class QAbstractButton;

namespace Platform {
class DataGrid;
class DataSetRowSource;
class DataSource;
class FilterDialog;
namespace TableStore {
class DataSet;
class Table;
} // namespace TableStore
} // namespace Platform

namespace Ui {
class AnimalListsPage;
}

// What differs among the wizards that show the page.
struct AnimalListsSetup {
    // Object names and captions of Add and Remove ("sbAdd"/"Add" in the pasture and
    // move/copy wizards).
    QString addButtonName = QStringLiteral("sbAddAnimals");
    QString removeButtonName = QStringLiteral("sbRemoveAnimals");
    QString addCaption = QStringLiteral("&Add");
    QString removeCaption = QStringLiteral("&Remove");
    // Hints of "Select All" and "Un-select All" of the Selected list; empty keeps the page's.
    QString selectAllSelectedHint;
    QString unSelectAllSelectedHint;
    // The grids' layout files (Settings folder).
    QString availableLayoutFile;
    QString selectedLayoutFile;
    // The columns shown by default (field names, in order); the other animal columns exist
    // hidden and the layout file decides.
    QStringList availableColumns;
    QStringList selectedColumns;
    // Reloads the Available list with the wizard's loader and reports a failure itself.
    std::function<bool()> loadAvailable;
    // Sets the grids up the first time loadAvailable succeeds; initializeGrids when empty.
    std::function<void()> initializeGrids;
    // The wizard's Maximize Grids button, the instructions it hides and the saved setting
    // that keeps the state; none of them owned. The page connects the button.
    QAbstractButton* maxGridsButton = nullptr;
    QWidget* instructions = nullptr;
    bool* gridsMaximizedSetting = nullptr;
    // The form name the page's failures are reported under.
    QString errorSource = QStringLiteral("AnimalListsPage");
};

struct GridsLook {
    QString caption;
    QString hint;
};
// The caption and hint of the Maximize Grids button in each state.
GridsLook GridsLookFor(bool maximized);

class AnimalListsPage : public QWidget {
    Q_OBJECT
public:
    explicit AnimalListsPage(QWidget* parent = nullptr);
    ~AnimalListsPage() override;

    void setUp(const AnimalListsSetup& setup);
    const AnimalListsSetup& setup() const { return m_setup; }
    // The Available dataset (a query) and the Selected table; not owned.
    void setDataSets(Platform::TableStore::DataSet* available, Platform::TableStore::Table* selected);

    // Standard read-only look with multi-selection, the columns (once), the layout files
    // with their column filters cleared. The grids save their layouts to those files when
    // they are destroyed.
    void initializeGrids();
    // The font and colour the user chose for the grids, on both grids.
    void ApplyGridFonts();

    // Clears the Available highlighting, runs the wizard's loader, puts the Available grid
    // on its first row, fits its columns and updates the captions. The loader's result.
    bool reloadAvailable();
    // reloadAvailable; the first time it succeeds the grids are set up from the loaded
    // columns (the setup's initializeGrids) and the list is loaded again into them.
    bool loadAvailable();
    void UpdateAnimalListCaptions();

    // Empties the Selected table (and its highlighting) as a wizard opens; a failure is
    // reported as a warning and the wizard goes on.
    void ResetSelectedAnimals();
    // Hides or shows the instructions, sets the button's caption and hint and saves the
    // state. The button maximizes while it says "Maximize Grids" and restores otherwise.
    void SetGridsMaximized(bool maximized);

    // Add and Remove as the buttons do them.
    void addAnimals();
    void removeAnimals();

    // The keys of the highlighted rows in the order the user highlighted them (rows
    // highlighted at once, by Shift or Select All, in the grid's order).
    QVariantList highlightedAvailableIDs() const;
    QVariantList highlightedSelectedIDs() const;

    Platform::DataGrid* availableGrid() const;
    Platform::DataGrid* selectedGrid() const;

signals:
    void animalsAdded();
    void animalsRemoved();

private:
    struct HighlightOrder;
    void trackHighlighting(Platform::DataGrid* grid, HighlightOrder& order);
    QVariantList highlightedIDs(Platform::DataGrid* grid, const HighlightOrder& order) const;
    void selectAll(Platform::DataGrid* grid, HighlightOrder& order);
    void setUpColumns(Platform::DataGrid* grid, const QStringList& visible, const QString& layoutFile);
    void filterAvailable();

    std::unique_ptr<Ui::AnimalListsPage> ui;
    AnimalListsSetup m_setup;
    QPointer<Platform::TableStore::DataSet> m_available;
    QPointer<Platform::TableStore::Table> m_selected;
    Platform::DataSetRowSource* m_availableRows = nullptr;
    Platform::DataSetRowSource* m_selectedRows = nullptr;
    Platform::DataSource* m_datAvailable = nullptr;
    Platform::FilterDialog* m_filter = nullptr;
    bool m_gridsReady = false;
    std::unique_ptr<HighlightOrder> m_availableOrder;
    std::unique_ptr<HighlightOrder> m_selectedOrder;
};

// The default visible columns of the Quick Entry wizard's grids.
QStringList QuickEntryAvailableColumns();
QStringList QuickEntrySelectedColumns();

// Gives a read-only help text the height of all its lines at the width it has, and keeps it
// so when the width changes (the wizards' instructions above the animal lists).
void FitToItsLines(QPlainTextEdit* help);
