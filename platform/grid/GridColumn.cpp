/*
 * Holds one grid column's settings and reports each change to its owning model, along with the
 * kind of change. Setters for shown state return early on an equal value and notify only on a real
 * change. The read-only, grouping, sorting and customizing flags are stored without notice. Sort
 * and group positions live in the model; the column forwards its requests there and finds itself
 * in the model's lists.
 */
#include "platform/grid/GridColumn.h"

#include "platform/grid/GridModel.h"

#include <algorithm>

namespace Platform {

GridColumn::GridColumn(GridModel* owner, int index, QString name, QString fieldName)
    : m_owner(owner), m_index(index), m_name(std::move(name)), m_fieldName(std::move(fieldName))
{}

QString GridColumn::caption() const
{
    // Without a caption, the field name shows with underscores as spaces: weight_at_birth shows as
    // "weight at birth".
    if (!m_state.caption.isEmpty())
        return m_state.caption;
    QString words = m_fieldName;
    words.replace(QLatin1Char('_'), QLatin1Char(' '));
    return words;
}

void GridColumn::setCaption(const QString& caption)
{
    if (m_state.caption == caption)
        return;
    m_state.caption = caption;
    // Caption and width changes are reported as Visibility changes, like showing or hiding the
    // column.
    m_owner->columnChanged(this, GridModel::Change::Visibility);
}

void GridColumn::setWidth(int width)
{
    // Widths below 8 are raised to 8, so setting 0 gives 8, and setting 0 again sends no change.
    width = std::max(width, 8);
    if (m_state.width == width)
        return;
    m_state.width = width;
    m_owner->columnChanged(this, GridModel::Change::Visibility);
}

void GridColumn::setAlignment(Qt::Alignment alignment)
{
    // Only the horizontal bits are kept, so a purely vertical alignment becomes no alignment.
    alignment &= Qt::AlignHorizontal_Mask;
    if (m_state.alignment == alignment)
        return;
    m_state.alignment = alignment;
    m_owner->columnChanged(this, GridModel::Change::Appearance);
}

void GridColumn::setVisible(bool visible)
{
    if (m_state.visible == visible)
        return;
    m_state.visible = visible;
    m_owner->columnChanged(this, GridModel::Change::Visibility);
}

void GridColumn::setReadOnly(bool readOnly)
{
    m_state.readOnly = readOnly;
}

void GridColumn::setDisplayFormat(const QString& format)
{
    if (m_state.displayFormat == format)
        return;
    m_state.displayFormat = format;
    m_owner->columnChanged(this, GridModel::Change::Appearance);
}

void GridColumn::setAllowGrouping(bool allow)
{
    m_state.allowGrouping = allow;
}
void GridColumn::setAllowSorting(bool allow)
{
    m_state.allowSorting = allow;
}
void GridColumn::setDisableCustomizing(bool disable)
{
    m_state.disableCustomizing = disable;
}

void GridColumn::setColor(const QColor& color)
{
    if (m_state.color == color)
        return;
    m_state.color = color;
    m_owner->columnChanged(this, GridModel::Change::Appearance);
}

void GridColumn::setSortOrder(SortOrder order)
{
    m_owner->setColumnSort(this, order);
}

int GridColumn::sortIndex() const
{
    // The column's position in the model's sort order: 0 for the first sort column, -1 when the
    // column is not sorted.
    const auto cols = m_owner->sortColumns();
    const auto it = std::find(cols.begin(), cols.end(), this);
    return it == cols.end() ? -1 : int(it - cols.begin());
}

int GridColumn::groupIndex() const
{
    const auto cols = m_owner->groupColumns();
    const auto it = std::find(cols.begin(), cols.end(), this);
    return it == cols.end() ? -1 : int(it - cols.begin());
}

void GridColumn::setGroupIndex(int level)
{
    m_owner->setColumnGroup(this, level);
}

void GridColumn::setFooterSummaryType(SummaryType type)
{
    if (m_state.footerSummaryType == type)
        return;
    m_state.footerSummaryType = type;
    m_owner->columnChanged(this, GridModel::Change::Summary);
}

void GridColumn::setFooterSummaryField(const QString& fieldName)
{
    if (m_state.footerSummaryField == fieldName)
        return;
    m_state.footerSummaryField = fieldName;
    m_owner->columnChanged(this, GridModel::Change::Summary);
}

QString GridColumn::effectiveSummaryField() const
{
    // An empty summary field means the column's own field is summarized.
    return m_state.footerSummaryField.isEmpty() ? m_fieldName : m_state.footerSummaryField;
}

void GridColumn::setFooterFormat(const QString& format)
{
    if (m_state.footerFormat == format)
        return;
    m_state.footerFormat = format;
    m_owner->columnChanged(this, GridModel::Change::Summary);
}

} // namespace Platform
