#pragma once
// The rate-of-gain chart of the Livestock screen (dbcRateOfGainChart, under the Rate of Gain
// grid): one red line of the current animal's weights over the dates they were taken, without
// markers, legend or title. It draws the rows of its own table on "RateOfGain.db", which follows
// the current animal; the screen redraws it when the animal changes while the page shows.

#include <QChartView>
#include <QList>
#include <QPointF>

namespace Platform::TableStore {
class DataSet;
}
class QDateTimeAxis;
class QLineSeries;
class QValueAxis;

// The weighings as points: x the date weighed (ms since the epoch of its local midnight, as the date axis reads it), y the
// weight, in date order (rows of one date in the table's order). Rows without a date or a
// weight are left out.
QList<QPointF> RateOfGainPoints(const Platform::TableStore::DataSet& weighings);

class TRateOfGainChart : public QChartView {
    Q_OBJECT
public:
    explicit TRateOfGainChart(QWidget* parent = nullptr);

    // tblRateOfGainChart (not owned).
    void setDataSet(Platform::TableStore::DataSet* weighings);
    // Draws the table's rows again (the table has followed the animal when the screen is told).
    void redraw();

    // Room for the dates and weights under the grid until the user moves the splitter.
    QSize sizeHint() const override { return {400, 220}; }

    QLineSeries* series() const { return m_series; }
    QDateTimeAxis* dateAxis() const { return m_dates; }
    QValueAxis* weightAxis() const { return m_weights; }

private:
    void layOutNow();
    Platform::TableStore::DataSet* m_weighings = nullptr;
    QLineSeries* m_series = nullptr;
    QDateTimeAxis* m_dates = nullptr;
    QValueAxis* m_weights = nullptr;
};
