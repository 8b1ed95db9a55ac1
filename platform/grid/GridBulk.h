#pragma once

#include "platform/grid/GridTypes.h"

#include <QString>
#include <QVariant>

#include <vector>

namespace Platform {

class GridColumn;
class GridModel;

// One column of an export or a printout with the values of every source row, read
// in one pass over the source (not cell by cell in view order, which misses the
// dataset's read-ahead window on a sorted grid).
struct BulkColumn {
    const GridColumn* column = nullptr;
    FieldKind kind = FieldKind::Text;
    // The column's display format, else the field's own (money, times): the mask
    // the grid shows the values with.
    QString mask;
    std::vector<QVariant> values; // by source row; empty when the column has no field

    // The text the grid shows for a source row.
    QString text(int sourceRow) const;
    // Every source row's text at once, as an index into texts, which gets each distinct
    // text once: a column repeats its values (sexes, pastures, dates, weights), and each
    // value is formatted once instead of once per row. Empty when the column has no values.
    std::vector<int> textsByRow(std::vector<QString>& texts) const;

private:
    friend std::vector<BulkColumn> readColumnsInBulk(const GridModel&, const std::vector<GridColumn*>&);
    const GridModel* m_model = nullptr;
    bool m_ownFormat = false;
};

std::vector<BulkColumn> readColumnsInBulk(const GridModel& model, const std::vector<GridColumn*>& columns);

// The progress window of a long export or printout, through the progress seam: it
// shows only when the work is more than a moment's (rows at least progressRowThreshold)
// and no other operation holds the window; it closes when it ends.
class BulkProgress {
public:
    BulkProgress(const QString& message, qint64 rows);
    ~BulkProgress();
    BulkProgress(const BulkProgress&) = delete;
    BulkProgress& operator=(const BulkProgress&) = delete;

    // done of the rows are through; the bar moves in whole percents.
    void advance(qint64 done);
    bool shown() const { return m_shown; }

    static constexpr qint64 progressRowThreshold = 2000;

private:
    qint64 m_rows;
    int m_percent = 0;
    bool m_shown = false;
};

} // namespace Platform
