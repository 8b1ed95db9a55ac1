/*
 * Lays out a row of repeat buttons that act on one bound grid. It keeps their hints, visibility
 * and enabled state, and moves a keyboard focus mark between them. The panel keeps keyboard focus
 * itself: each button routes its press to buttonPressed and its activation to buttonClicked by
 * index. AdjustButtons sizes the panel through fittedSize and then places the shown buttons with
 * SpreadButtonWidths. Subclasses build the buttons with addButtons and must call finishButtons
 * afterwards.
 */
#include "components/GridButtonPanel.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

std::vector<int> SpreadButtonWidths(int width, int count, int buttonWidth)
{
    // No buttons means no widths; this also keeps the loop and the vector size from going
    // negative.
    if (count <= 0)
        return {};
    std::vector<int> widths(size_t(count), buttonWidth);
    const int remainder = std::max(0, width - count * buttonWidth);
    // The counter starts half way, so the extra pixels fall evenly along the row.
    int counter = count / 2;
    // The counter falls by the remainder at each button, and every time it goes below zero that
    // button gains a pixel and the counter is raised by count. With 4 buttons of 25 in 103 pixels,
    // the remainder is 3 and the counter starts at 2: it goes to -1 (widen, then 3), 0, -3 (widen,
    // then 1), -2 (widen, then 2).
    for (int i = 0; i < count && remainder > 0; ++i) {
        counter -= remainder;
        if (counter < 0) {
            counter += count;
            ++widths[size_t(i)];
        }
    }
    return widths;
}

// ---------------------------------------------------------------- GridPanelButton

GridPanelButton::GridPanelButton(GridButtonPanel* panel, int index)
    : Platform::RepeatButton(panel), m_panel(panel), m_index(index)
{
    // The buttons never take focus, so the arrow keys and space reach the panel's keyPressEvent.
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    // Pressed fires before the click, so the focus mark has already moved to this button by the
    // time it acts.
    connect(this, &QAbstractButton::pressed, this, [this] { m_panel->buttonPressed(m_index); });
}

void GridPanelButton::paintFocusMark(int pressedShift)
{
    if (!m_panel->hasFocus() || m_panel->focusedIndex() != m_index)
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    // The focus rectangle is drawn only on the panel's focused button while the panel has focus.
    option.rect = rect().adjusted(3, 3, -3, -3);
    if (isDown())
        option.rect.translate(pressedShift, pressedShift);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// ---------------------------------------------------------------- GridButtonPanel

GridButtonPanel::GridButtonPanel(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void GridButtonPanel::addButton(GridPanelButton* button, const ButtonInfo& info)
{
    // The index is the button's position in the row, so it matches its slot in m_visible and
    // m_defaultHints.
    const int index = buttonCount();
    button->setObjectName(QString::fromLatin1(info.name));
    button->setIcon(GridGlyphIcon(info.glyph));
    button->setAutoRaise(m_flat);
    connect(button, &Platform::RepeatButton::activated, this, [this, index] { buttonClicked(index); });
    m_buttons.push_back(button);
    m_visible.push_back(true);
    m_defaultHints << QString::fromLatin1(info.defaultHint);
}

void GridButtonPanel::finishButtons()
{
    InitHints();
    // Hints come first, then the size, so that AdjustButtons lays the buttons out at the fitted
    // size.
    resize(sizeHint());
    AdjustButtons();
    UpdateButtonsEnabled();
}

void GridButtonPanel::setGrid(Platform::GridView* grid)
{
    // The old grid's destroyed connection is dropped so that its destruction cannot clear a newly
    // bound grid.
    if (m_gridGone)
        disconnect(m_gridGone);
    m_grid = grid;
    if (grid)
        m_gridGone = connect(grid, &QObject::destroyed, this, [this] {
            m_grid = nullptr;
            UpdateButtonsEnabled();
        });
    UpdateButtonsEnabled();
}

void GridButtonPanel::UpdateButtonsEnabled()
{
    // Enabled again as soon as the panel is enabled and bound: a panel that was once
    // disabled or lost its grid must not keep dead buttons.
    const bool on = isEnabled() && m_grid;
    for (GridPanelButton* b : m_buttons)
        b->setEnabled(on);
}

void GridButtonPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        UpdateButtonsEnabled();
}

void GridButtonPanel::setHints(const QStringList& hints)
{
    // Storing defaults as an empty list means hints() reports only what the user changed.
    m_hints = hints == m_defaultHints ? QStringList() : hints;
    InitHints();
}

void GridButtonPanel::InitHints()
{
    for (int i = 0; i < buttonCount(); ++i) {
        // QStringList::value gives an empty string past the end, so a short hints list falls back
        // to the defaults.
        const QString user = m_hints.value(i);
        m_buttons[size_t(i)]->setToolTip(user.isEmpty() ? m_defaultHints.at(i) : user);
    }
}

void GridButtonPanel::setFlat(bool flat)
{
    if (flat == m_flat)
        return;
    m_flat = flat;
    for (GridPanelButton* b : m_buttons)
        b->setAutoRaise(flat);
}

bool GridButtonPanel::isIndexVisible(int index) const
{
    return index >= 0 && index < int(m_visible.size()) && m_visible[size_t(index)];
}

void GridButtonPanel::setIndexVisible(const std::vector<bool>& visible)
{
    // Entries missing from the given list hide their buttons.
    for (size_t i = 0; i < m_visible.size(); ++i)
        m_visible[i] = i < visible.size() && visible[i];
    // A hidden focused button hands the focus to the first shown one. If none is shown, m_focused
    // stays as it was.
    if (!isIndexVisible(m_focused))
        for (int i = 0; i < buttonCount(); ++i)
            if (isIndexVisible(i)) {
                m_focused = i;
                break;
            }
    updateGeometry();
    AdjustButtons();
    update();
}

int GridButtonPanel::visibleCount() const
{
    return int(std::count(m_visible.begin(), m_visible.end(), true));
}

bool GridButtonPanel::isAligned() const
{
    return sizePolicy().horizontalPolicy() != QSizePolicy::Fixed;
}

void GridButtonPanel::CalcMinSize(int& width, int& height) const
{
    // Counting at least one button avoids a division by zero when every button is hidden.
    const int count = std::max(1, visibleCount());
    width = std::max(width, minimumWidth(count));
    height = std::max(height, MinButtonSize);
    // A Fixed width drops to whole buttons: 103 pixels with 4 buttons becomes 100.
    if (!isAligned())
        width -= width % count;
}

QSize GridButtonPanel::fittedSize(int width, int height, int* buttonWidth) const
{
    const int count = std::max(1, visibleCount());
    CalcMinSize(width, height);
    const int slot = slotWidth(width, count);
    if (!isAligned())
        width = std::max(count * slot, minimumWidth(count));
    if (buttonWidth)
        *buttonWidth = slot;
    return QSize(width, height);
}

QSize GridButtonPanel::sizeHint() const
{
    // Starting from a zero size gives the smallest fitted size, for example 100 x 25 for four
    // buttons.
    return fittedSize(0, 0);
}

QSize GridButtonPanel::minimumSizeHint() const
{
    return sizeHint();
}

void GridButtonPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    AdjustButtons();
}

void GridButtonPanel::AdjustButtons()
{
    if (m_buttons.empty() || m_adjusting)
        return;
    const QSize size = fittedSize(width(), height(), &m_buttonWidth);
    if (size != this->size()) {
        // The resize would lay the buttons out again; this pass does it with the new size.
        m_adjusting = true;
        resize(size);
        m_adjusting = false;
    }
    // The widths are indexed by the shown slot, not by the button index. With nothing shown, the
    // one width computed is never used.
    const std::vector<int> widths = SpreadButtonWidths(size.width(), std::max(1, visibleCount()), m_buttonWidth);
    int x = 0;
    int slot = 0;
    for (int i = 0; i < buttonCount(); ++i) {
        GridPanelButton* b = m_buttons[size_t(i)];
        if (!isIndexVisible(i)) {
            b->hide();
            continue;
        }
        const int w = widths[size_t(slot++)];
        // A drop-down arrow widens the button, not its slot.
        b->setGeometry(x, 0, w + extraWidth(i), size.height());
        b->show();
        // The next button starts at the slot's width, so an extra width overlaps into the
        // following slot.
        x += w;
    }
}

void GridButtonPanel::repaintButtons(int old, int now)
{
    if (old == now)
        return;
    // Both buttons are repainted, so the mark leaves the old one and appears on the new one.
    m_buttons[size_t(old)]->update();
    m_buttons[size_t(now)]->update();
}

void GridButtonPanel::buttonPressed(int index)
{
    const int old = m_focused;
    m_focused = index;
    if (focusPolicy() & Qt::TabFocus && !hasFocus() && isEnabled()) {
        // Taking focus runs focusInEvent, which repaints the newly focused button. The old one
        // carried no mark because the panel had no focus.
        setFocus(Qt::MouseFocusReason);
        return;
    }
    repaintButtons(old, index);
}

void GridButtonPanel::keyPressEvent(QKeyEvent* event)
{
    const int old = m_focused;
    switch (event->key()) {
    case Qt::Key_Left:
        // Left and Right skip hidden buttons and stop at the ends of the row without wrapping.
        for (int i = m_focused - 1; i >= 0; --i)
            if (isIndexVisible(i)) {
                m_focused = i;
                break;
            }
        break;
    case Qt::Key_Right:
        for (int i = m_focused + 1; i < buttonCount(); ++i)
            if (isIndexVisible(i)) {
                m_focused = i;
                break;
            }
        break;
    case Qt::Key_Space:
        if (m_buttons[size_t(m_focused)]->isEnabled())
            m_buttons[size_t(m_focused)]->click();
        // Space neither moves the mark nor passes the key on.
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    repaintButtons(old, m_focused);
}

void GridButtonPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    // The focused button is repainted so its mark appears on focus in and disappears on focus out.
    if (!m_buttons.empty())
        m_buttons[size_t(m_focused)]->update();
}

void GridButtonPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    if (!m_buttons.empty())
        m_buttons[size_t(m_focused)]->update();
}
