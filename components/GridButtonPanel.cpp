#include "GridButtonPanel.h"

#include <QKeyEvent>
#include <QStyleOptionFocusRect>
#include <QStylePainter>

#include <algorithm>

std::vector<int> SpreadButtonWidths(int width, int count)
{
    if (count <= 0)
        return {};
    const int base = std::max(0, width) / count;
    const int remainder = std::max(0, width) - base * count;
    std::vector<int> widths(size_t(count), base);
    // The counter starts half way, so the extra pixels fall evenly along the row.
    int counter = count / 2;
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
    setFocusPolicy(Qt::NoFocus);
    setIconSize(QSize(16, 16));
    connect(this, &QAbstractButton::pressed, this, [this] { m_panel->buttonPressed(m_index); });
}

void GridPanelButton::paintEvent(QPaintEvent* event)
{
    Platform::RepeatButton::paintEvent(event);
    if (!m_panel->hasFocus() || m_panel->focusedIndex() != m_index)
        return;
    QStylePainter p(this);
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect().adjusted(3, 3, -3, -3);
    p.drawPrimitive(QStyle::PE_FrameFocusRect, option);
}

// ---------------------------------------------------------------- GridButtonPanel

GridButtonPanel::GridButtonPanel(const std::vector<ButtonSpec>& buttons, QWidget* parent)
    : QWidget(parent), m_specs(buttons), m_visible(buttons.size(), true)
{
    setFocusPolicy(Qt::TabFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    for (int i = 0; i < int(buttons.size()); ++i) {
        auto* b = new GridPanelButton(this, i);
        b->setObjectName(QString::fromLatin1(buttons[size_t(i)].name));
        b->setIcon(GridGlyphIcon(buttons[size_t(i)].glyph));
        b->setAutoRaise(m_flat);
        if (buttons[size_t(i)].repeats)
            b->setRepeating(true, 400, 100);
        connect(b, &Platform::RepeatButton::activated, this, [this, i] { buttonClicked(i); });
        m_buttons.push_back(b);
    }
    initHints();
    resize(sizeHint());
    adjustButtons();
    updateButtonsEnabled();
}

void GridButtonPanel::setGrid(Platform::DataGrid* grid)
{
    if (m_gridGone)
        disconnect(m_gridGone);
    m_grid = grid;
    if (grid)
        m_gridGone = connect(grid, &QObject::destroyed, this, [this] {
            m_grid = nullptr;
            updateButtonsEnabled();
        });
    updateButtonsEnabled();
}

void GridButtonPanel::updateButtonsEnabled()
{
    // Enabled again as soon as a grid is bound: a panel that once lost its grid
    // must not keep dead buttons after the screen binds it anew.
    const bool on = isEnabled() && m_grid;
    for (GridPanelButton* b : m_buttons)
        b->setEnabled(on);
}

void GridButtonPanel::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (event->type() == QEvent::EnabledChange)
        updateButtonsEnabled();
}

QStringList GridButtonPanel::defaultHints() const
{
    QStringList out;
    for (const ButtonSpec& s : m_specs)
        out << QString::fromLatin1(s.defaultHint);
    return out;
}

void GridButtonPanel::setHints(const QStringList& hints)
{
    m_hints = hints == defaultHints() ? QStringList() : hints;
    initHints();
}

void GridButtonPanel::initHints()
{
    const QStringList defaults = defaultHints();
    for (int i = 0; i < buttonCount(); ++i) {
        const QString user = i < m_hints.size() ? m_hints.at(i) : QString();
        m_buttons[size_t(i)]->setToolTip(user.isEmpty() ? defaults.at(i) : user);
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
    for (size_t i = 0; i < m_visible.size(); ++i)
        m_visible[i] = i < visible.size() && visible[i];
    if (!isIndexVisible(m_focused))
        for (int i = 0; i < buttonCount(); ++i)
            if (isIndexVisible(i)) {
                m_focused = i;
                break;
            }
    updateGeometry();
    if (!testAttribute(Qt::WA_Resized) || width() < minimumPanelWidth())
        resize(std::max(width(), sizeHint().width()), height());
    adjustButtons();
    update();
}

int GridButtonPanel::visibleCount() const
{
    return int(std::count(m_visible.begin(), m_visible.end(), true));
}

int GridButtonPanel::minimumPanelWidth() const
{
    int extra = 0;
    for (int i = 0; i < buttonCount(); ++i)
        if (isIndexVisible(i))
            extra += extraWidth(i);
    return std::max(1, visibleCount()) * MinButtonSize + extra;
}

QSize GridButtonPanel::sizeHint() const
{
    return QSize(minimumPanelWidth(), MinButtonSize);
}

QSize GridButtonPanel::minimumSizeHint() const
{
    return sizeHint();
}

void GridButtonPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    adjustButtons();
}

void GridButtonPanel::adjustButtons()
{
    const int count = std::max(1, visibleCount());
    int extra = 0;
    for (int i = 0; i < buttonCount(); ++i)
        if (isIndexVisible(i))
            extra += extraWidth(i);
    // The whole width is used: the slots share what the drop-down arrows leave.
    const std::vector<int> widths = SpreadButtonWidths(std::max(width(), minimumPanelWidth()) - extra, count);
    m_buttonWidth = widths.empty() ? 0 : widths.front();
    int x = 0;
    int slot = 0;
    for (int i = 0; i < buttonCount(); ++i) {
        GridPanelButton* b = m_buttons[size_t(i)];
        if (!isIndexVisible(i)) {
            b->hide();
            continue;
        }
        const int w = widths[size_t(slot++)] + extraWidth(i);
        b->setGeometry(x, 0, w, height());
        b->show();
        x += w;
    }
}

void GridButtonPanel::buttonPressed(int index)
{
    const int old = m_focused;
    m_focused = index;
    if (focusPolicy() & Qt::TabFocus && !hasFocus()) {
        setFocus(Qt::MouseFocusReason);
        return;
    }
    if (old != index) {
        m_buttons[size_t(old)]->update();
        m_buttons[size_t(index)]->update();
    }
}

void GridButtonPanel::keyPressEvent(QKeyEvent* event)
{
    const int old = m_focused;
    switch (event->key()) {
    case Qt::Key_Left:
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
        return;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    if (old != m_focused) {
        m_buttons[size_t(old)]->update();
        m_buttons[size_t(m_focused)]->update();
    }
}

void GridButtonPanel::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    m_buttons[size_t(m_focused)]->update();
}

void GridButtonPanel::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    m_buttons[size_t(m_focused)]->update();
}
