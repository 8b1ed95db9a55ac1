#include "RateOfGainChart.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/Field.h"

#include <QChart>
#include <QDateTimeAxis>
#include <QGraphicsLayout>
#include <QLineSeries>
#include <QValueAxis>

#include <algorithm>
#include <cmath>

using Platform::TableStore::DataSet;

namespace {

constexpr qint64 kDayMs = 24LL * 60 * 60 * 1000;

QDate dateOf(const QVariant& v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString(), Qt::ISODate);
}

} // namespace

QList<QPointF> RateOfGainPoints(const DataSet& weighings)
{
    QList<QPointF> points;
    if (!weighings.isActive())
        return points;
    const auto* dateField = weighings.findField(QStringLiteral("Date_Weighed"));
    const auto* weightField = weighings.findField(QStringLiteral("Weight"));
    if (!dateField || !weightField)
        return points;
    const int rows = weighings.recordCount();
    points.reserve(rows);
    for (int r = 0; r < rows; ++r) {
        const QDate date = dateOf(weighings.valueAt(r, dateField->index()));
        const QVariant weight = weighings.valueAt(r, weightField->index());
        bool ok = false;
        const double w = weight.isNull() ? 0.0 : weight.toDouble(&ok);
        if (!date.isValid() || !ok || !std::isfinite(w))
            continue;
        points << QPointF(double(QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch()), w);
    }
    std::stable_sort(points.begin(), points.end(), [](const QPointF& a, const QPointF& b) { return a.x() < b.x(); });
    return points;
}

TRateOfGainChart::TRateOfGainChart(QWidget* parent)
    : QChartView(parent)
{
    // The view's own chart: setChart() would release, not free, the one the view made.
    QChart* chart = this->chart();
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setPlotAreaBackgroundVisible(false);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->setAnimationOptions(QChart::NoAnimation);

    m_series = new QLineSeries(chart);
    QPen pen(Qt::red);
    pen.setWidth(2);
    m_series->setPen(pen);
    m_series->setPointsVisible(false);
    m_series->setPointLabelsVisible(false);
    chart->addSeries(m_series);

    m_dates = new QDateTimeAxis(chart);
    m_dates->setFormat(QStringLiteral("M/d/yyyy"));
    m_dates->setTickCount(5);
    chart->addAxis(m_dates, Qt::AlignBottom);
    m_series->attachAxis(m_dates);
    m_weights = new QValueAxis(chart);
    m_weights->setLabelFormat(QStringLiteral("%.0f"));
    chart->addAxis(m_weights, Qt::AlignLeft);
    m_series->attachAxis(m_weights);

    setRenderHint(QPainter::Antialiasing, true);
    redraw();
}

void TRateOfGainChart::setDataSet(DataSet* weighings)
{
    m_weighings = weighings;
    redraw();
}

void TRateOfGainChart::redraw()
{
    const QList<QPointF> points = m_weighings ? RateOfGainPoints(*m_weighings) : QList<QPointF>();
    m_series->replace(points);
    if (points.isEmpty()) {
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        m_dates->setRange(today.addDays(-1), today);
        m_weights->setRange(0, 1);
        layOutNow();
        return;
    }
    double low = points.front().y(), high = low;
    for (const QPointF& p : points) {
        low = std::min(low, p.y());
        high = std::max(high, p.y());
    }
    // One weighing, or weighings of one day, still get a day and a weight either side.
    qint64 first = qint64(points.front().x()), last = qint64(points.back().x());
    if (first == last) {
        first -= kDayMs;
        last += kDayMs;
    }
    if (low == high) {
        low -= 1;
        high += 1;
    }
    m_dates->setRange(QDateTime::fromMSecsSinceEpoch(first),
                      QDateTime::fromMSecsSinceEpoch(last));
    m_weights->setRange(low, high);
    m_weights->applyNiceNumbers();
    layOutNow();
}

void TRateOfGainChart::layOutNow()
{
    // The axes' new labels lay the chart out now, so it paints once, not once before and
    // once after its layout catches up.
    if (QGraphicsLayout* layout = chart()->layout())
        layout->activate();
}
