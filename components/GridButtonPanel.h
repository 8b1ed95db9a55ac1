#pragma once
// The panel mechanics shared by the grid navigator and the grid toolbar: a row of
// buttons acting on one grid or tree list (any GridView), their hints, their layout across the panel's width,
// the arrow keys and space moving and pressing the focused button, and the enabled
// state (the buttons work while the panel is enabled and bound to a grid).
//
// Width: a panel that a layout stretches (a horizontal size policy other than Fixed, as a
// panel aligned to an edge of its parent) lays its buttons out over the width it is
// given; a Fixed panel takes the width its buttons need.

#include "platform/widgets/GridGlyphs.h"

#include "platform/dataaware/RepeatButton.h"
#include "platform/grid/GridView.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <set>
#include <vector>

// Widths of `count` buttons of `buttonWidth` pixels in a row `width` wide: the pixels
// left over are given out one at a time along the row, at most one to a button (the
// first, third and fourth of four 25-pixel buttons in 103 pixels get 26, the second 25).
std::vector<int> SpreadButtonWidths(int width, int count, int buttonWidth);

class GridButtonPanel;

// One button of a panel (TNavButton, TGridToolbarButton): its index in the row, and the
// panel's focus mark.
class GridPanelButton : public Platform::RepeatButton {
    Q_OBJECT
public:
    int index() const { return m_index; }

protected:
    GridPanelButton(GridButtonPanel* panel, int index);
    // The focus rectangle 3 pixels inside the button while the panel has the focus and
    // this is its focused button, moved `pressedShift` pixels right and down while pressed.
    void paintFocusMark(int pressedShift);

private:
    GridButtonPanel* m_panel;
    int m_index;
};

class GridButtonPanel : public QWidget {
    Q_OBJECT
    Q_PROPERTY(bool Flat READ isFlat WRITE setFlat)
    Q_PROPERTY(QStringList Hints READ hints WRITE setHints)
    Q_PROPERTY(bool ConfirmDelete READ ConfirmDelete WRITE setConfirmDelete)
public:
    static constexpr int MinButtonSize = 25;

    // The grid the buttons act on (not owned; forgotten when it is destroyed).
    Platform::GridView* grid() const { return m_grid; }
    void setGrid(Platform::GridView* grid);

    // User hints, one line per button in button order; an empty line keeps the
    // button's default hint. Hints equal to the defaults are kept as none.
    QStringList hints() const { return m_hints; }
    void setHints(const QStringList& hints);
    // The built-in hints, one per button in button order.
    QStringList DefaultHints() const { return m_defaultHints; }

    bool isFlat() const { return m_flat; }
    void setFlat(bool flat);
    // Kept for forms that set it; no button reads it.
    bool ConfirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    int buttonCount() const { return int(m_buttons.size()); }
    GridPanelButton* buttonAt(int index) const { return m_buttons.at(size_t(index)); }
    // Width of a button slot after the last layout.
    int ButtonWidth() const { return m_buttonWidth; }
    int focusedIndex() const { return m_focused; }

    // Raises a size to what the shown buttons need (at least MinButtonSize square each);
    // a Fixed panel's width then drops to whole buttons.
    void CalcMinSize(int& width, int& height) const;
    // Sizes a Fixed panel to its buttons and places the shown buttons left to right over
    // the panel's height.
    void AdjustButtons();
    // Each button's hint: the user's line for it, else its default.
    void InitHints();
    // No grid or a disabled panel: every button disabled; otherwise enabled.
    void UpdateButtonsEnabled();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    explicit GridButtonPanel(QWidget* parent);

    struct ButtonInfo {
        const char* name; // objectName
        GridGlyph glyph;
        const char* defaultHint;
    };
    // The row of buttons of the panel's InitButtons, one `Button` (TNavButton,
    // TGridToolbarButton) per line, in button order.
    template <typename Button, typename Panel, size_t N>
    void addButtons(Panel* panel, const ButtonInfo (&buttons)[N])
    {
        for (const ButtonInfo& info : buttons)
            addButton(new Button(panel, buttonCount()), info);
    }
    // After InitButtons: hints, size, layout and enabled state.
    void finishButtons();

    bool isIndexVisible(int index) const;
    void setIndexVisible(const std::vector<bool>& visible);
    int visibleCount() const;
    // Whether a layout gives the panel its width (see the top of this file).
    bool isAligned() const;

    template <typename Button>
    std::set<Button> visibleSet() const
    {
        std::set<Button> out;
        for (int i = 0; i < buttonCount(); ++i)
            if (isIndexVisible(i))
                out.insert(Button(i));
        return out;
    }
    template <typename Button>
    void setVisibleSet(const std::set<Button>& buttons)
    {
        std::vector<bool> visible(size_t(buttonCount()), false);
        for (Button b : buttons)
            visible[size_t(b)] = true;
        setIndexVisible(visible);
    }

    // What a button does; called with the button's index.
    virtual void buttonClicked(int index) = 0;
    // The width of a button slot in a panel `width` wide with `count` shown buttons.
    virtual int slotWidth(int width, int count) const { return width / count; }
    // The narrowest the panel may be with `count` shown buttons.
    virtual int minimumWidth(int count) const { return count * MinButtonSize; }
    // Pixels a button is wider than its slot (the toolbar's drop-down arrow).
    virtual int extraWidth(int) const { return 0; }

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    friend class GridPanelButton;
    void addButton(GridPanelButton* button, const ButtonInfo& info);
    void buttonPressed(int index);
    void repaintButtons(int old, int now);
    // The size AdjustButtons gives a panel of this size, and the slot width it lays out.
    QSize fittedSize(int width, int height, int* buttonWidth = nullptr) const;

    std::vector<GridPanelButton*> m_buttons;
    std::vector<bool> m_visible;
    QStringList m_defaultHints;
    QPointer<Platform::GridView> m_grid;
    QMetaObject::Connection m_gridGone;
    QStringList m_hints;
    bool m_flat = false;
    bool m_confirmDelete = true;
    bool m_adjusting = false;
    int m_buttonWidth = 0;
    int m_focused = 0;
};
