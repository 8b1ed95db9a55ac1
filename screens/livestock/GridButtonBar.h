#pragma once
// The button bar every grid page of the Livestock screen carries: full expand, full
// collapse, best fit, customize columns, preview and first/prior/next/last. The buttons
// are made from a table of their names by role, so each is bound to what it does on its
// own page's grid, whatever its name.

#include <QWidget>

#include <array>

class QAbstractButton;
class QHBoxLayout;

namespace Platform {
class FlowLayout;
class GridView;
class RepeatButton;
} // namespace Platform

// The component names of one bar's buttons; nullptr where the page has no such button.
struct GridButtonNames {
    const char* fullExpand = nullptr;
    const char* fullCollapse = nullptr;
    const char* bestFit = nullptr;
    const char* customize = nullptr;
    const char* preview = nullptr;
    const char* first = nullptr;
    const char* prior = nullptr;
    const char* next = nullptr;
    const char* last = nullptr;
    // "medical record": the hints say "Move to the first medical record".
    const char* recordNoun = nullptr;
    // The preview button's hint.
    const char* previewHint = "Preview/Print the Grid";
};

class TGridButtonBar : public QWidget {
    Q_OBJECT
public:
    enum class Role { FullExpand, FullCollapse, BestFit, Customize, Preview, First, Prior, Next, Last };
    static constexpr int RoleCount = 9;

    explicit TGridButtonBar(QWidget* parent = nullptr);

    // Makes the buttons the names give, in role order, and binds them to the grid or tree.
    void setup(const GridButtonNames& names, Platform::GridView* view);

    QAbstractButton* button(Role role) const { return m_buttons[size_t(role)]; }
    // The layout after the buttons, where a page puts its own controls.
    QHBoxLayout* extraLayout() const { return m_extra; }

    // Where the column-customizing box opens: the middle of the screen, a little up and left.
    static QPoint customizeBoxPosition(const QRect& screen);

    // Prior and next repeat while held, every 75 ms.
    static constexpr int RepeatIntervalMs = 75;

signals:
    void previewRequested();

private:
    void build(const GridButtonNames& names);
    void act(Role role);

    std::array<QAbstractButton*, RoleCount> m_buttons{};
    Platform::GridView* m_view = nullptr;
    Platform::FlowLayout* m_layout = nullptr;
    QHBoxLayout* m_extra = nullptr;
};
