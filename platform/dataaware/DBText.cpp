/*
 * Shows the bound field's display text in a plain-text label, optionally held at a fixed size that
 * grows to fit longer text but never shrinks.
 */
#include "platform/dataaware/DBText.h"

#include <QFontMetrics>

namespace Platform {

DBText::DBText(QWidget* parent) : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    connect(&m_link, &FieldLink::reload, this, &DBText::reload);
}

void DBText::keepRoomFor(const QString& widest)
{
    ensurePolished();
    m_widest = widest;
    // Taken before setFixedSize, which replaces the minimum size and would otherwise lose the
    // original floor.
    m_leastRoom = minimumSize();
    setFixedSize(roomFor(widest));
    reload();
}

QSize DBText::roomFor(const QString& text) const
{
    const QFontMetrics fm(font());
    const QMargins m = contentsMargins();
    // Width is the text's advance plus both content margins, twice margin(), and two pixels;
    // height is the font height plus the same margins.
    const QSize room(fm.horizontalAdvance(text) + m.left() + m.right() + 2 * margin() + 2,
                     fm.height() + m.top() + m.bottom() + 2 * margin());
    return room.expandedTo(m_leastRoom);
}

void DBText::reload()
{
    const auto* f = m_link.field();
    const QString shown = f ? f->displayText() : QString();
    if (!m_widest.isNull()) {
        const QSize need = roomFor(shown);
        // Grows only: expandedTo(size()) keeps the larger width and height, so a shorter text
        // never shrinks the label.
        if (need.width() > width() || need.height() > height())
            setFixedSize(need.expandedTo(size()));
    }
    setText(shown);
}

} // namespace Platform
