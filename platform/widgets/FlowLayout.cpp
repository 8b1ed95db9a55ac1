/*
 * Keeps its items in a list and places them in rows. The measuring pass (heightForWidth) and the
 * placing pass (setGeometry) both go through arrange with one rule for breaking rows, so the
 * height reported for a width is the height later used. sizeHint assumes a single row and
 * minimumSize the widest item. The layout owns its items and deletes them when it is destroyed.
 */
#include "platform/widgets/FlowLayout.h"

#include <QWidget>

#include <algorithm>

namespace Platform {

FlowLayout::FlowLayout(QWidget* parent, int spacing) : QLayout(parent)
{
    setSpacing(spacing);
}

FlowLayout::~FlowLayout()
{
    // takeAt(0) returns null once the list is empty, which ends the loop.
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void FlowLayout::addItem(QLayoutItem* item)
{
    m_items.append(item);
}

void FlowLayout::addLayout(QLayout* layout)
{
    // The child layout is registered with this layout before it is stored as an ordinary item.
    addChildLayout(layout);
    addItem(layout);
}

int FlowLayout::count() const
{
    return int(m_items.size());
}

QLayoutItem* FlowLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items.at(index) : nullptr;
}

QLayoutItem* FlowLayout::takeAt(int index)
{
    return index >= 0 && index < m_items.size() ? m_items.takeAt(index) : nullptr;
}

Qt::Orientations FlowLayout::expandingDirections() const
{
    // Expands in no direction: each item keeps its hinted width.
    return {};
}

bool FlowLayout::hasHeightForWidth() const
{
    return true;
}

int FlowLayout::heightForWidth(int width) const
{
    return arrange(QRect(0, 0, width, 0), false);
}

QSize FlowLayout::minimumSize() const
{
    QSize size;
    for (const QLayoutItem* item : m_items)
        if (!item->isEmpty())
            size = size.expandedTo(item->minimumSize());
    const QMargins m = contentsMargins();
    return size + QSize(m.left() + m.right(), m.top() + m.bottom());
}

QSize FlowLayout::sizeHint() const
{
    // All in one row.
    int width = 0, height = 0, shown = 0;
    for (const QLayoutItem* item : m_items) {
        if (item->isEmpty())
            continue;
        const QSize hint = item->sizeHint();
        width += hint.width();
        height = std::max(height, hint.height());
        ++shown;
    }
    const QMargins m = contentsMargins();
    // Two shown items of 40 x 20 and 60 x 24 with spacing 2 and no margins give 40 + 2 + 60 = 102
    // by 24; there is one gap fewer than there are shown items.
    return {width + std::max(0, shown - 1) * spacing() + m.left() + m.right(), height + m.top() + m.bottom()};
}

void FlowLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    arrange(rect, true);
}

int FlowLayout::arrange(const QRect& rect, bool apply) const
{
    const QRect room = rect.marginsRemoved(contentsMargins());
    const int gap = std::max(0, spacing());
    // Row by row: the items that fit, each as wide as it asks and as high as the row.
    int y = room.y();
    int first = 0;
    while (first < m_items.size()) {
        int width = 0, height = 0, last = first;
        for (; last < m_items.size(); ++last) {
            const QLayoutItem* item = m_items.at(last);
            if (item->isEmpty())
                continue;
            const int w = item->sizeHint().width();
            // An item that does not fit starts the next row. The first item of a row is always
            // taken, even when it is wider than the room. With room 100, gap 2 and two items 50
            // wide, 50 + 2 + 50 = 102 > 100, so the second item goes down a row.
            if (width > 0 && width + gap + w > room.width())
                break;
            width += (width > 0 ? gap : 0) + w;
            height = std::max(height, item->sizeHint().height());
        }
        if (apply) {
            int x = room.x();
            for (int i = first; i < last; ++i) {
                QLayoutItem* item = m_items.at(i);
                if (item->isEmpty())
                    continue;
                // An item wider than the room is clipped to the room's width.
                const int w = std::min(item->sizeHint().width(), room.width());
                item->setGeometry(QRect(x, y, w, height));
                x += w + gap;
            }
        }
        y += height;
        first = last;
        // Rows are separated by the gap, but no gap follows the last row.
        if (first < m_items.size())
            y += gap;
    }
    // The result is measured from the top of rect, so it includes both margins: room starts below
    // the top margin, and the bottom margin is added here.
    return y - rect.y() + contentsMargins().bottom();
}

} // namespace Platform
