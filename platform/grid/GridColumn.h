#pragma once

#include "platform/grid/GridCellEditor.h"
#include "platform/grid/GridTypes.h"

#include <QColor>
#include <QString>

namespace Platform {

class GridModel;

// One column of a grid or tree list, bound to a field of the row source by name.
// Changing a property tells the owning model, which re-sorts, regroups, recomputes
// or repaints as the property needs (held back inside beginUpdate/endUpdate).
class GridColumn {
public:
    struct State {
        QString caption;
        int width = 80;
        Qt::Alignment alignment = Qt::AlignLeft;
        bool visible = true;
        bool readOnly = false;
        QString displayFormat;
        bool allowGrouping = true;
        bool allowSorting = true;
        bool disableCustomizing = false;
        SortOrder sortOrder = SortOrder::None;
        SummaryType footerSummaryType = SummaryType::None;
        QString footerSummaryField;
        QString footerFormat;
        QColor color;
        bool operator==(const State&) const = default;
    };

    GridColumn(GridModel* owner, int index, QString name, QString fieldName);

    int index() const { return m_index; }
    const QString& name() const { return m_name; }
    const QString& fieldName() const { return m_fieldName; }
    // Field index in the row source; -1 when the source has no such field.
    int field() const { return m_field; }

    // Without a title of its own a column is titled by its field's name in words:
    // "Date_Weighed" reads "Date Weighed".
    QString caption() const;
    void setCaption(const QString& caption);
    int width() const { return m_state.width; }
    void setWidth(int width);
    Qt::Alignment alignment() const { return m_state.alignment; }
    void setAlignment(Qt::Alignment alignment);
    bool isVisible() const { return m_state.visible; }
    void setVisible(bool visible);
    bool isReadOnly() const { return m_state.readOnly; }
    void setReadOnly(bool readOnly);
    const QString& displayFormat() const { return m_state.displayFormat; }
    void setDisplayFormat(const QString& format);
    bool allowGrouping() const { return m_state.allowGrouping; }
    void setAllowGrouping(bool allow);
    bool allowSorting() const { return m_state.allowSorting; }
    void setAllowSorting(bool allow);
    // Not offered in the column chooser and not moved, grouped or hidden by the user.
    bool disableCustomizing() const { return m_state.disableCustomizing; }
    void setDisableCustomizing(bool disable);
    QColor color() const { return m_state.color; }
    void setColor(const QColor& color);
    // How the column's cells are edited (typed text unless set).
    const GridCellEditor& cellEditor() const { return m_editor; }
    void setCellEditor(GridCellEditor editor) { m_editor = std::move(editor); }

    SortOrder sortOrder() const { return m_state.sortOrder; }
    // Adds the column to the end of the grid's sorting (or changes its order there);
    // None takes it out. Other columns keep their sort.
    void setSortOrder(SortOrder order);
    int sortIndex() const;  // position among the sorted columns, -1 when not sorted
    int groupIndex() const; // grouping level, -1 when not grouped
    void setGroupIndex(int level);

    SummaryType footerSummaryType() const { return m_state.footerSummaryType; }
    void setFooterSummaryType(SummaryType type);
    // The field the footer totals; empty means the column's own field.
    const QString& footerSummaryField() const { return m_state.footerSummaryField; }
    void setFooterSummaryField(const QString& fieldName);
    QString effectiveSummaryField() const;
    const QString& footerFormat() const { return m_state.footerFormat; }
    void setFooterFormat(const QString& format);

    const State& state() const { return m_state; }
    const State& defaults() const { return m_defaults; }
    void setDefaults(const State& state) { m_defaults = state; }
    int defaultVisualIndex() const { return m_defaultVisualIndex; }
    void setDefaultVisualIndex(int index) { m_defaultVisualIndex = index; }
    int defaultGroupIndex() const { return m_defaultGroupIndex; }
    int defaultSortIndex() const { return m_defaultSortIndex; }
    void setDefaultPositions(int groupIndex, int sortIndex)
    {
        m_defaultGroupIndex = groupIndex;
        m_defaultSortIndex = sortIndex;
    }

private:
    friend class GridModel;
    GridModel* m_owner;
    int m_index;
    QString m_name;
    QString m_fieldName;
    int m_field = -1;
    State m_state;
    State m_defaults;
    GridCellEditor m_editor;
    int m_defaultVisualIndex = -1;
    int m_defaultGroupIndex = -1;
    int m_defaultSortIndex = -1;
};

} // namespace Platform
