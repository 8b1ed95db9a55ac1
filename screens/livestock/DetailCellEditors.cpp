/*
 * A delegate for one column of a detail grid: it paints check columns as check boxes and creates,
 * fills and reads back the cell editor for every other kind. createEditor picks the widget by the
 * column's kind: a DBLookupCombo laid out from the named grid lookup layout for list columns, an
 * editable QComboBox for pick lists, a QLineEdit for the rest, and none for check columns, which
 * editorEvent toggles instead. setEditorData and setModelData move text between the cell and that
 * widget, going through the grid's refused-text store so text the model rejected comes back into
 * the editor. The list combo is remembered in m_combo, and its line edit is filtered so that
 * Return, Tab, Escape and losing focus close the cell.
 */
#include "screens/livestock/DetailCellEditors.h"

#include "database/dLivestockLayouts.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/DataSetRowSource.h"
#include "platform/grid/GridRowSource.h"
#include "platform/tablestore/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>
#include <QTreeView>

using Platform::DBLookupCombo;
using Platform::FieldKind;

namespace {

bool blankValue(const QVariant& v)
{
    // Blank means invalid, null or an empty string; a zero number or a "N" is not blank.
    return !v.isValid() || v.isNull() || (v.typeId() == QMetaType::QString && v.toString().isEmpty());
}

QString dateText(const QDate& d)
{
    // Month and day have no leading zeros, so March 5 shows as 3/5 followed by the four-digit
    // year; an invalid date gives an empty string.
    return d.isValid() ? d.toString(QStringLiteral("M/d/yyyy")) : QString();
}

// The size of a text field of the grid's table; 0 for other fields.
int textSize(Platform::DataGrid* grid, const char* field)
{
    // Only a grid fed by a DataSetRowSource has a table to look in; any other source, or a field
    // not found, gives 0, which callers treat as no length limit.
    auto* rows = qobject_cast<Platform::DataSetRowSource*>(grid->source());
    Platform::TableStore::DataSet* ds = rows ? rows->dataSet() : nullptr;
    const Platform::TableStore::Field* f = ds ? ds->findField(QString::fromLatin1(field)) : nullptr;
    return f && f->type() == Platform::TableStore::FieldType::Alpha ? f->size() : 0;
}

} // namespace

// The column is held by reference, so the DetailColumn must outlive this delegate; base is the
// grid's own delegate, which paints and sizes every cell this class does not draw itself.
TDetailCellEditor::TDetailCellEditor(const DetailColumn& column, Platform::DataGrid* grid,
                                     Platform::TableStore::DataSet* list, QAbstractItemDelegate* base, QObject* parent)
    : QStyledItemDelegate(parent), m_column(column), m_grid(grid), m_list(list), m_base(base)
{
}

DBLookupCombo* TDetailCellEditor::openCombo() const
{
    // m_combo becomes null once the combo is destroyed, and the cast also gives null while the
    // widget is no longer a list combo, so callers see nullptr in both cases.
    return qobject_cast<DBLookupCombo*>(m_combo.data());
}

void TDetailCellEditor::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    // Group and footer rows are never editable: they keep their own painting.
    if (m_column.kind != DetailColumnKind::Check || !(index.flags() & Qt::ItemIsEditable)) {
        m_base->paint(painter, option, index);
        return;
    }
    // A check box in place of "Y" and "N".
    QStyleOptionViewItem opt = option;
    // The cell's background and selection are drawn with the text cleared, so the stored "Y" or
    // "N" never shows behind the box.
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionViewItem check = opt;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
    // A square of the style's indicator width is centred in the cell; with a 16-pixel indicator
    // and a cell centred at x 50, the box spans x 42 to 57.
    check.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
    // Both check bits are cleared before one is set: only an exact "Y" draws checked, while "N", a
    // blank or any other text draws unchecked.
    check.state = (check.state & ~(QStyle::State_On | QStyle::State_Off))
        | (index.data(Qt::EditRole).toString() == QLatin1String("Y") ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
}

QSize TDetailCellEditor::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    return m_base->sizeHint(option, index);
}

QWidget* TDetailCellEditor::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex& index) const
{
    // Check columns get no editor widget, so the view never opens one; editorEvent does their
    // toggling.
    if (m_column.kind == DetailColumnKind::Check)
        return nullptr;
    if (m_column.kind == DetailColumnKind::List) {
        auto* combo = new DBLookupCombo(parent);
        // The name is the grid's name, the field without spaces and "Editor": a grid named
        // dbgBreeding and a field "Bred To" give dbgBreedingBredToEditor.
        combo->setObjectName(m_grid->objectName() + QString::fromLatin1(m_column.field).remove(QLatin1Char(' '))
                             + QStringLiteral("Editor"));
        // When no layout has this name, the combo keeps its default lookup field and columns.
        const GridLookupLayout* layout = FindGridLookupLayout(QString::fromLatin1(m_column.layout));
        if (layout) {
            combo->setLookupField(QString::fromLatin1(layout->lookupField));
            QList<Platform::LookupColumn> columns;
            for (const GridLookupColumn& c : layout->columns)
                columns.append({QString::fromLatin1(c.field), c.widthChars,
                                c.title ? QString::fromLatin1(c.title) : QString()});
            combo->setColumns(columns);
        }
        combo->setStyle(DBLookupCombo::Style::DropDown);
        combo->setLookupTable(m_list);
        combo->setDropDownRows(12);
        if (m_column.emptyListText) {
            // The list editor opens once the question is answered and the drop-down stayed up.
            auto edit = m_editList;
            combo->setEmptyListCheck(QString::fromLatin1(m_column.emptyListText), [edit] {
                if (edit)
                    QTimer::singleShot(0, [edit] { edit(); });
            });
        }
        // createEditor is const, but connecting and emitting the delegate's signals need a
        // non-const object.
        auto* self = const_cast<TDetailCellEditor*>(this);
        // Dismissing the drop-down without a choice leaves the cell alone; a choice is written to
        // the model at once and reported so the page can apply the column's close-up rule.
        connect(combo, &DBLookupCombo::closeUp, self, [self, combo](bool chosen) {
            if (!chosen)
                return;
            emit self->commitData(combo);
            emit self->listChosen(self->m_column);
        });
        // The view's own filter sits on the combo, but the keys and focus loss arrive at its line
        // edit; eventFilter handles them there.
        combo->lineEdit()->installEventFilter(self);
        m_combo = combo;
        return combo;
    }
    Q_UNUSED(index);
    // 0 means the field has no known size and the editors get no length limit.
    const int maxLength = textSize(m_grid, m_column.field);
    if (m_column.kind == DetailColumnKind::PickList) {
        auto* combo = new QComboBox(parent);
        // Editable, so the user may type a value that is not among the picks.
        combo->setEditable(true);
        combo->addItems(m_column.picks);
        if (maxLength > 0)
            combo->lineEdit()->setMaxLength(maxLength);
        return combo;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    return edit;
}

namespace {

FieldKind kindOf(Platform::DataGrid* grid, const char* field)
{
    Platform::GridRowSource* source = grid->source();
    const int f = source ? source->fieldIndex(QString::fromLatin1(field)) : -1;
    return f >= 0 ? source->fieldKind(f) : FieldKind::Text;
}

QString editText(const QVariant& value, FieldKind kind)
{
    if (blankValue(value))
        return {};
    switch (kind) {
    case FieldKind::Date:
    case FieldKind::DateTime:
        return dateText(value.toDate());
    case FieldKind::Float:
    case FieldKind::Currency:
    case FieldKind::Integer:
        // Numbers are shown with up to 15 significant digits and no trailing zeros: a stored 2.50
        // shows as 2.5 and 1200 as 1200; integers also pass through double here.
        return QString::number(value.toDouble(), 'g', 15);
    default:
        return value.toString();
    }
}

} // namespace

void TDetailCellEditor::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const QVariant value = index.data(Qt::EditRole);
    // When the grid holds text the model refused for this cell, that text replaces the stored
    // value in the editor, so the user sees what they typed.
    const std::optional<QString> refused = m_grid->takeRefusedText(index);
    if (auto* combo = qobject_cast<DBLookupCombo*>(editor)) {
        // List and pick-list editors show the plain string; only the line edit formats the value
        // by the field's kind.
        combo->lineEdit()->setText(refused.value_or(value.toString()));
        combo->lineEdit()->selectAll();
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        box->setEditText(refused.value_or(value.toString()));
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(refused.value_or(editText(value, kindOf(m_grid, m_column.field))));
        edit->selectAll();
    }
}

void TDetailCellEditor::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    // The old value is read before anything is written, for the unchanged-cell check below.
    const QVariant old = index.data(Qt::EditRole);
    QString text;
    if (auto* combo = qobject_cast<DBLookupCombo*>(editor))
        text = combo->text();
    else if (auto* box = qobject_cast<QComboBox*>(editor))
        text = box->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        text = edit->text();
    else
        return;
    // Surrounding spaces are dropped, so " 5 " counts the same as "5".
    text = text.trimmed();

    // Dates and numbers go to the field as typed: the store takes the whole text or refuses
    // it naming the field, never a part of it.
    const FieldKind kind = kindOf(m_grid, m_column.field);
    // Empty text becomes an invalid QVariant, which clears the field.
    const QVariant value = text.isEmpty() ? QVariant() : QVariant(text);
    if (text.isEmpty() && m_column.kind == DetailColumnKind::List && !m_column.textMayBeDeleted)
        return; // this list column's value is not deleted by emptying its text
    // An unchanged cell leaves the row as it is (no edit started for nothing).
    if (text == editText(old, kind))
        return;
    // cellEdited is emitted only when the model accepts; refused non-empty text is kept by the
    // grid for setEditorData to show again, while a refused empty text is dropped.
    if (model->setData(index, value, Qt::EditRole))
        emit const_cast<TDetailCellEditor*>(this)->cellEdited(m_column);
    else if (!text.isEmpty())
        m_grid->keepRefusedText(index, text);
}

bool TDetailCellEditor::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    // Other columns and cells that are not editable keep the standard delegate handling.
    if (m_column.kind != DetailColumnKind::Check || !(index.flags() & Qt::ItemIsEditable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // A toggle needs the left button released inside the cell's rectangle; the press itself
        // changes nothing.
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        // The double click is consumed so the view's own double-click handling never acts on a
        // check cell; the release that follows it still toggles.
        return true;
    }
    if (!toggle)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const bool checked = index.data(Qt::EditRole).toString() == QLatin1String("Y");
    // "Y" becomes "N", and anything else, blank included, becomes "Y"; the event counts as handled
    // even when the model refuses the value.
    if (model->setData(index, checked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole))
        emit cellEdited(m_column);
    return true;
}

bool TDetailCellEditor::eventFilter(QObject* object, QEvent* event)
{
    // With no list combo open, or for any other object, the standard filter handles the editors
    // the view installed it on.
    auto* combo = qobject_cast<DBLookupCombo*>(m_combo.data());
    if (!combo || object != combo->lineEdit())
        return QStyledItemDelegate::eventFilter(object, event);
    // The list combo's text has the focus, not the combo the view knows as the editor: its
    // keys and its leaving end the editing here.
    if (event->type() == QEvent::KeyPress && !combo->isDroppedDown()) {
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit commitData(combo);
            // Return and Enter commit and close, Tab and Backtab commit and move to the next or
            // previous cell, and Escape closes without committing.
            emit closeEditor(combo, QAbstractItemDelegate::SubmitModelCache);
            return true;
        case Qt::Key_Tab:
            emit commitData(combo);
            emit closeEditor(combo, QAbstractItemDelegate::EditNextItem);
            return true;
        case Qt::Key_Backtab:
            emit commitData(combo);
            emit closeEditor(combo, QAbstractItemDelegate::EditPreviousItem);
            return true;
        case Qt::Key_Escape:
            emit closeEditor(combo, QAbstractItemDelegate::RevertModelCache);
            return true;
        default:
            break;
        }
    } else if (event->type() == QEvent::FocusOut) {
        // Its own list, a question or the list editor keep the cell open; anything else ends it
        // once the combo has taken what was typed.
        QPointer<DBLookupCombo> guard = combo;
        // The check waits one pass of the event loop so that focus has settled on its new widget.
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || guard->isDroppedDown() || QApplication::activeModalWidget())
                return;
            QWidget* focus = QApplication::focusWidget();
            if (focus && (focus == guard || guard->isAncestorOf(focus)))
                return;
            // The walk up from the focused widget catches widgets whose parent chain reaches the
            // combo even when isAncestorOf does not.
            for (QWidget* w = focus; w; w = w->parentWidget())
                if (w == guard)
                    return;
            emit commitData(guard);
            emit closeEditor(guard, QAbstractItemDelegate::NoHint);
        });
    }
    // The line edit still receives every event, the ones acted on above included.
    return false;
}
