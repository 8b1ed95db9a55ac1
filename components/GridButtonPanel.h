#pragma once
// The panel mechanics shared by the grid navigator and the grid toolbar: a row of
// buttons acting on one DataGrid, their hints, their layout across the panel's width,
// the arrow keys and space moving and pressing the focused button, and the enabled
// state (the buttons work while the panel is enabled and bound to a grid).

#include "platform/widgets/GridGlyphs.h"

#include "platform/dataaware/RepeatButton.h"
#include "platform/grid/DataGrid.h"

#include <QPointer>
#include <QStringList>
#include <QWidget>

#include <vector>

// Widths of `count` buttons sharing `width` pixels: each width / count, the pixels left
// over given one at a time to buttons spread along the row (the first, third and fourth
// of four buttons in 103 pixels get 26, the second 25).
std::vector<int> SpreadButtonWidths(int width, int count);

class GridButtonPanel;

// One button of a panel: draws the panel's focus mark when the panel has the focus.
class GridPanelButton : public Platform::RepeatButton {
    Q_OBJECT
public:
    GridPanelButton(GridButtonPanel* panel, int index);
    int index() const { return m_index; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    GridButtonPanel* m_panel;
    int m_index;
};

class GridButtonPanel : public QWidget {
    Q_OBJECT
public:
    static constexpr int MinButtonSize = 25;

    // The grid the buttons act on (not owned; forgotten when it is destroyed).
    Platform::DataGrid* grid() const { return m_grid; }
    void setGrid(Platform::DataGrid* grid);

    // User hints, one line per button in button order; an empty line keeps the
    // button's default hint.
    QStringList hints() const { return m_hints; }
    void setHints(const QStringList& hints);
    QStringList defaultHints() const;

    bool isFlat() const { return m_flat; }
    void setFlat(bool flat);
    // Kept for forms that set it; no button reads it.
    bool confirmDelete() const { return m_confirmDelete; }
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    int buttonCount() const { return int(m_buttons.size()); }
    GridPanelButton* buttonAt(int index) const { return m_buttons.at(size_t(index)); }
    // Width of a button slot after the last layout.
    int buttonWidth() const { return m_buttonWidth; }
    int focusedIndex() const { return m_focused; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    struct ButtonSpec {
        const char* name;   // objectName of the button
        GridGlyph glyph;
        const char* defaultHint;
        bool repeats;       // Prior and Next of the navigator
    };
    GridButtonPanel(const std::vector<ButtonSpec>& buttons, QWidget* parent);

    bool isIndexVisible(int index) const;
    void setIndexVisible(const std::vector<bool>& visible);
    int visibleCount() const;

    // What a button does; called with the button's index.
    virtual void buttonClicked(int index) = 0;
    // Pixels a button is wider than its slot (the toolbar's drop-down arrow).
    virtual int extraWidth(int) const { return 0; }
    virtual int minimumPanelWidth() const;

    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    // Lays the buttons out across the width (after a change of the extra widths).
    void adjustButtons();

private:
    friend class GridPanelButton;
    void updateButtonsEnabled();
    void initHints();
    void buttonPressed(int index);

    std::vector<ButtonSpec> m_specs;
    std::vector<GridPanelButton*> m_buttons;
    std::vector<bool> m_visible;
    QPointer<Platform::DataGrid> m_grid;
    QMetaObject::Connection m_gridGone;
    QStringList m_hints;
    bool m_flat = false;
    bool m_confirmDelete = true;
    int m_buttonWidth = 0;
    int m_focused = 0;
};
