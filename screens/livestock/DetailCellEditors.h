#pragma once
// The cell editors of a detail grid's column: a list column drops down its pick list laid
// out by the data module's grid layout (with the empty-list question), a pick-list column
// offers its fixed choice, a check column toggles "Y"/"N", and the other cells edit their
// field by its type (dates as month/day/year, numbers, text cut to the field's size).

#include "screens/livestock/DetailGridPages.h"

#include <QPointer>
#include <QStyledItemDelegate>

#include <functional>

namespace Platform {
class DataGrid;
class DBLookupCombo;
namespace TableStore {
class DataSet;
}
}

class TDetailCellEditor : public QStyledItemDelegate {
    Q_OBJECT
public:
    // base paints the cells (the grid's own delegate); list is the column's pick list.
    TDetailCellEditor(const DetailColumn& column, Platform::DataGrid* grid, Platform::TableStore::DataSet* list,
                      QAbstractItemDelegate* base, QObject* parent = nullptr);

    const DetailColumn& column() const { return m_column; }
    Platform::TableStore::DataSet* list() const { return m_list; }
    // Run, after the cell's editor is gone, when the user answers Yes to the empty-list question.
    void setEditList(std::function<void()> editList) { m_editList = std::move(editList); }
    // The list combo of the cell being edited; nullptr while none is.
    Platform::DBLookupCombo* openCombo() const;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;

signals:
    // A row of the list was chosen in the cell (the list is positioned on it, the cell holds it).
    void listChosen(const DetailColumn& column);
    // The user changed a cell of this column.
    void cellEdited(const DetailColumn& column);

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    const DetailColumn& m_column;
    Platform::DataGrid* m_grid;
    Platform::TableStore::DataSet* m_list;
    QAbstractItemDelegate* m_base;
    std::function<void()> m_editList;
    // Held as a widget: the line edit's events still arrive while the combo is being
    // destroyed, when it is no longer a list combo.
    mutable QPointer<QWidget> m_combo;
};
