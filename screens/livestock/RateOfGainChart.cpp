#include "screens/livestock/RateOfGainChart.h"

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

TRateOfGainChart::TRateOfGainChart(QWidget* parent) : QChartView(parent)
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
    qint64 first, last;
    double low = 0, high = 0;
    if (points.isEmpty()) {
        last = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
        first = last - kDayMs;
    } else {
        low = high = points.front().y();
        for (const QPointF& p : points) {
            low = std::min(low, p.y());
            high = std::max(high, p.y());
        }
        first = qint64(points.front().x());
        last = qint64(points.back().x());
    }
    // One weighing, or weighings of one day, still get a day either side.
    if (first == last) {
        first -= kDayMs;
        last += kDayMs;
    }
    // The labels are whole days and whole weights: a short span gets fewer date ticks and at
    // least four units of weight, so no label is shown twice ("1, 1, 0, 0" on an empty chart).
    const qint64 days = (last - first + kDayMs / 2) / kDayMs;
    m_dates->setTickCount(int(std::clamp<qint64>(days + 1, 2, 5)));
    if (high - low < 4) {
        const double middle = (low + high) / 2;
        low = middle - 2;
        high = middle + 2;
        if (low < 0 && (points.isEmpty() || points.front().y() >= 0)) {
            high -= low;
            low = 0;
        }
    }
    m_dates->setRange(QDateTime::fromMSecsSinceEpoch(first), QDateTime::fromMSecsSinceEpoch(last));
    m_weights->setTickCount(5);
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
