#include "platform/grid/GridView.h"

#include "platform/grid/GridWidgets.h"

namespace Platform {

GridView::GridView(QWidget* parent) : QWidget(parent) {}

GridView::~GridView()
{
    deleteColumnChooser();
}

void GridView::sortBy(GridColumn* column, SortOrder order)
{
    if (column)
        model()->sortBy(column, order);
}

void GridView::addSort(GridColumn* column, SortOrder order)
{
    if (column)
        column->setSortOrder(order);
}

void GridView::showColumnChooser(const QPoint& globalPos)
{
    if (!m_chooser)
        m_chooser = new ColumnChooser(this, model());
    m_chooser->move(globalPos);
    m_chooser->show();
    m_chooser->raise();
}

void GridView::closeColumnChooser()
{
    if (m_chooser)
        m_chooser->close();
}

bool GridView::isColumnChooserOpen() const
{
    return m_chooser && m_chooser->isVisible();
}

void GridView::deleteColumnChooser()
{
    delete m_chooser;
}

QString GridView::layoutSection() const
{
    return m_layoutSection.isEmpty() ? objectName() : m_layoutSection;
}

} // namespace Platform
