#include "platform/grid/GridBulk.h"

#include "platform/grid/GridColumn.h"
#include "platform/grid/GridFormat.h"
#include "platform/grid/GridModel.h"

#include "platform/core/Progress.h"

namespace Platform {

QString BulkColumn::text(int sourceRow) const
{
    if (values.empty() || !m_model || !m_model->source())
        return {};
    const QVariant& v = values[size_t(sourceRow)];
    if (m_ownFormat)
        return formatValue(v, kind, column->displayFormat());
    return m_model->source()->displayTextOf(column->field(), v);
}

std::vector<BulkColumn> readColumnsInBulk(const GridModel& model, const std::vector<GridColumn*>& columns)
{
    std::vector<BulkColumn> result(columns.size());
    const GridRowSource* src = model.source();
    std::vector<int> fields;
    std::vector<size_t> targets;
    for (size_t i = 0; i < columns.size(); ++i) {
        BulkColumn& b = result[i];
        b.column = columns[i];
        b.m_model = &model;
        b.kind = model.columnKind(columns[i]);
        b.m_ownFormat = !columns[i]->displayFormat().isEmpty();
        if (!src || columns[i]->field() < 0)
            continue;
        b.mask = b.m_ownFormat ? columns[i]->displayFormat() : src->fieldDisplayFormat(columns[i]->field());
        fields.push_back(columns[i]->field());
        targets.push_back(i);
    }
    if (!src || fields.empty())
        return result;
    std::vector<std::vector<QVariant>> values;
    src->fetchValues(fields, values);
    for (size_t k = 0; k < targets.size() && k < values.size(); ++k)
        result[targets[k]].values = std::move(values[k]);
    return result;
}

BulkProgress::BulkProgress(const QString& message, qint64 rows) : m_rows(rows)
{
    if (rows < progressRowThreshold || progressState().open)
        return;
    ShowProgressBar(message, 100);
    m_shown = true;
}

BulkProgress::~BulkProgress()
{
    if (m_shown)
        CloseProgressBar();
}

void BulkProgress::advance(qint64 done)
{
    if (!m_shown || m_rows <= 0)
        return;
    const int percent = int(std::min<qint64>(100, done * 100 / m_rows));
    while (m_percent < percent) {
        StepProgressBar();
        ++m_percent;
    }
}

} // namespace Platform
