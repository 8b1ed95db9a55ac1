#pragma once

// The first paint of the animals grid: a grid over the data module's animals table with the
// visible columns of the Livestock screen's grid view, shown offscreen, timed from its creation
// until its first paint is done. Needs a QApplication and the herd database open.

struct GridPaintTimes {
    double firstPaintMs = 0;
    int rows = 0; // rows the grid shows
    bool painted = false;
};

GridPaintTimes MeasureAnimalsGridFirstPaint();

#include <memory>

namespace Platform {
class DataGrid;
class DataSetRowSource;
} // namespace Platform

// The animals grid as the Livestock screen's grid view shows it: the visible columns in
// their order, sorted by tag with the tag count in the footer. Not shown.
struct AnimalsGrid {
    AnimalsGrid();
    ~AnimalsGrid();
    std::unique_ptr<Platform::DataSetRowSource> source;
    std::unique_ptr<Platform::DataGrid> grid;
};
