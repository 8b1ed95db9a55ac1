#pragma once
// The Compare ADG page of the Livestock screen: every animal with its average daily gain,
// drawn as a horizontal bar on screen and on paper; "Hide zero values", "Hide Graph" and
// Go To Animal, which makes the highlighted animal the current one. Its own controls sit in
// a row above the detail grid page of the Compare ADG table (button bar and grid): in the
// bar they would make the page too wide for the navigator's widest setting.

#include <QVariant>
#include <QWidget>

#include <memory>

class QCheckBox;
class QAbstractButton;
class TDetailGridPage;

namespace Ui {
class TCompareADGPage;
}
namespace Platform {
class DataGrid;
class DataSource;
class DBNavigator;
class GridColumn;
namespace TableStore {
class DataSet;
}
} // namespace Platform

// Makes the animal with this "Animal ID" the current one of the animals (exact match);
// false, with the animals where they were, when they do not show it.
bool GoToAnimal(Platform::TableStore::DataSet& animals, const QVariant& animalId);

class TCompareADGPage : public QWidget {
    Q_OBJECT
public:
    explicit TCompareADGPage(QWidget* parent = nullptr);
    ~TCompareADGPage() override;

    // Before the screen sets up the grid page: the tables, the box's filter applied to the first
    // (the grid then lays out the rows the filter leaves, once). compareADG:
    // tblLivestockDataCompareADG; animals: tblLivestockData.
    void setTables(Platform::TableStore::DataSet* compareADG, Platform::TableStore::DataSet* animals);
    // After the screen has set up the grid page: the graph column, its footers and drawing.
    void setup();

    TDetailGridPage* gridPage() const;
    Platform::DataGrid* grid() const;
    // dxDBGridCompareADGADGGraph
    Platform::GridColumn* graphColumn() const;
    bool hideZeroValues() const;
    bool hideGraph() const;
    // "[Average Daily Gain] > 0" on the table, active while the box is ticked; throws when the
    // table refuses it.
    void applyHideZeroValues();

signals:
    // RefreshLivestockGrid of the screen: the table closed, the grid reloaded, the table reopened.
    void refreshRequested();

protected:
    void showEvent(QShowEvent* event) override;

private:
    // The box's filter applied; the grid reloaded.
    void chkbCompADGHideZeroValuesClick();
    // The graph column 130 pixels wide (hidden) or 400 (shown); then the screen refreshes the grid.
    void chkbCompADGHideADGGraphClick();
    // The highlighted animal made current; an information box when the animals do not show it.
    void sbGoToAnimalClick();

    bool drawsGraph(const Platform::GridColumn& column) const;
    double valueAt(int sourceRow) const;
    // The graph column never narrower than its minimum (a layout file, best fit or a drag).
    void keepGraphWidth();

    std::unique_ptr<Ui::TCompareADGPage> ui;
    Platform::TableStore::DataSet* m_table = nullptr;
    Platform::TableStore::DataSet* m_animals = nullptr;
    Platform::DataSource* m_source = nullptr;
    int m_minGraphWidth = 0;
};
