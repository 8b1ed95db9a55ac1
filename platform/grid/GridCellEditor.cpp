// The editing part of the grid's delegate: the editor each column's GridCellEditor asks for.

#include "platform/grid/GridCellEditor.h"

#include "platform/grid/GridWidgets.h"

#include "platform/dataaware/DBLookupCombo.h"
#include "platform/dataaware/EmptyListCheck.h"
#include "platform/tablestore/DataSet.h"

#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

namespace Platform {

namespace {

// The text an editor opened with, to tell an untouched cell.
const char* const kShownText = "gridShownText";

using Kind = GridCellEditor::Kind;

// Runs the list editing once the cell's editor is gone.
std::function<void()> later(const std::function<void()>& editList)
{
    // An empty editList gives a callback that does nothing. Otherwise the call is queued with a
    // zero timer, so it runs after the current event has returned.
    return [editList] {
        if (editList)
            QTimer::singleShot(0, [editList] { editList(); });
    };
}

} // namespace

GridColumn* GridItemDelegate::columnOf(const QModelIndex& index) const
{
    DataGrid* grid = m_view->grid();
    return grid ? grid->column(index.column()) : nullptr;
}

bool GridItemDelegate::editsAsText(const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    if (!column)
        return false;
    // Check, PickList and LookupList columns always edit through this delegate. A Text column does
    // so only when its field is neither Boolean nor Other; those fall to the default Qt handling.
    if (column->cellEditor().kind != Kind::Text)
        return true;
    const FieldKind kind = m_view->grid()->model()->columnKind(column);
    return kind != FieldKind::Boolean && kind != FieldKind::Other;
}

int GridItemDelegate::maxLength(const GridColumn& column) const
{
    GridRowSource* source = m_view->grid()->source();
    // Zero means no limit. The field size applies only when the column asks for it, a source
    // exists and the column is bound to a field.
    return column.cellEditor().limitToFieldSize && source && column.field() >= 0 ? source->fieldTextSize(column.field())
                                                                                 : 0;
}

QWidget* GridItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                        const QModelIndex& index) const
{
    GridColumn* column = columnOf(index);
    // With no column, or for a Text column on a Boolean or Other field, the standard Qt editor is
    // used.
    if (!column || !editsAsText(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    switch (column->cellEditor().kind) {
    case Kind::Check:
        return nullptr; // toggled in place
    case Kind::PickList:
        return createPickList(parent, *column);
    case Kind::LookupList:
        return createLookupList(parent, *column);
    case Kind::Text:
        break;
    }
    auto* edit = new QLineEdit(parent);
    edit->setFrame(false);
    if (const int size = maxLength(*column); size > 0)
        edit->setMaxLength(size);
    if (!column->cellEditor().name.isEmpty())
        edit->setObjectName(column->cellEditor().name);
    return edit;
}

QWidget* GridItemDelegate::createPickList(QWidget* parent, const GridColumn& column) const
{
    const GridCellEditor& e = column.cellEditor();
    QStringList items = e.items;
    // The fixed items come first, then one entry per record of the list's field, read by position.
    // An inactive list, or a field the list lacks, adds nothing. A false result from the
    // empty-list check means no editor is made, so the cell does not open.
    if (e.list) {
        // An empty list offers to edit it instead of dropping down.
        if (!e.emptyListText.isEmpty() && !checkEmptyList(e.list, e.emptyListText, later(e.editList)))
            return nullptr;
        if (const TableStore::Field* field = e.list->isActive() ? e.list->findField(e.listField) : nullptr)
            for (int r = 0; r < e.list->recordCount(); ++r)
                items << e.list->valueAt(r, field->index()).toString();
    }
    auto* combo = new QComboBox(parent);
    if (!e.name.isEmpty())
        combo->setObjectName(e.name);
    combo->setEditable(!e.fixedChoice);
    combo->addItems(items);
    // Only an editable combo has a line edit, so a fixed choice gets no length limit.
    if (const int size = maxLength(column); size > 0 && combo->lineEdit())
        combo->lineEdit()->setMaxLength(size);
    return combo;
}

QWidget* GridItemDelegate::createLookupList(QWidget* parent, const GridColumn& column) const
{
    const GridCellEditor& e = column.cellEditor();
    auto* combo = new DBLookupCombo(parent);
    if (!e.name.isEmpty())
        combo->setObjectName(e.name);
    combo->setLookupField(e.listField);
    if (!e.listColumns.isEmpty())
        combo->setColumns(e.listColumns);
    combo->setStyle(DBLookupCombo::Style::DropDown);
    combo->setLookupTable(e.list);
    combo->setDropDownRows(e.dropDownRows);
    if (!e.emptyListText.isEmpty())
        combo->setEmptyListCheck(e.emptyListText, later(e.editList));
    // createEditor is const, but the signal connection and the event filter need a non-const
    // receiver.
    auto* self = const_cast<GridItemDelegate*>(this);
    DataGrid* grid = m_view->grid();
    // When the list closes, the column is found again by its name, so listChosen goes out only if
    // a column of that name exists at that moment. Committing on the choice puts the value in the
    // row before the editor closes.
    connect(combo, &DBLookupCombo::closeUp, self, [self, combo, grid, name = column.name()](bool chosen) {
        if (!chosen)
            return;
        emit self->commitData(combo);
        if (GridColumn* chosenColumn = grid->columnByName(name))
            emit grid->listChosen(chosenColumn);
    });
    // The line edit holds the focus, so its keys and focus loss are filtered here. m_combo
    // remembers this combo for eventFilter.
    combo->lineEdit()->installEventFilter(self);
    m_combo = combo;
    return combo;
}

void GridItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (!editsAsText(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    const QVariant v = index.data(Qt::EditRole);
    QString text;
    if (v.isValid() && !v.isNull()) {
        switch (m_view->grid()->model()->columnKind(columnOf(index))) {
        case FieldKind::Date:
        case FieldKind::DateTime:
            // An invalid date shows as empty. A valid date is written month/day/year without
            // leading zeros.
            text = v.toDate().isValid() ? v.toDate().toString(QStringLiteral("M/d/yyyy")) : QString();
            break;
        case FieldKind::Float:
        case FieldKind::Currency:
        case FieldKind::Integer:
        case FieldKind::AutoInc:
            // Numbers show with up to 15 significant digits and no fixed decimals, so 2.50 shows
            // as 2.5, and a very large value may show in exponent form.
            text = QString::number(v.toDouble(), 'g', 15);
            break;
        default:
            text = v.toString();
            break;
        }
    }
    // The text is stored before any refused text is put back. So a refused cell that is typed back
    // to its original text still counts as unchanged.
    editor->setProperty(kShownText, text);
    // A text the row refused comes back for its correction.
    const QString shown = m_view->takeRefusedText(index).value_or(text);
    if (auto* combo = qobject_cast<DBLookupCombo*>(editor)) {
        combo->lineEdit()->setText(shown);
        combo->lineEdit()->selectAll();
    } else if (auto* box = qobject_cast<QComboBox*>(editor)) {
        // The choice as stored; a fixed choice without it shows none.
        int at = box->findText(shown, Qt::MatchExactly | Qt::MatchCaseSensitive);
        // An exact, case-sensitive match is tried first. An editable box shows any other text as
        // typed. A fixed box falls back to a case-insensitive match, and otherwise to index -1,
        // which selects nothing.
        if (at < 0 && box->isEditable())
            box->setEditText(shown);
        else
            box->setCurrentIndex(at >= 0 ? at : box->findText(shown, Qt::MatchFixedString));
        // Typing replaces the choice, as in the text cells, rather than adding to it.
        if (box->lineEdit())
            box->lineEdit()->selectAll();
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        edit->setText(shown);
        edit->selectAll();
    }
}

void GridItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (!editsAsText(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    QString typed;
    // Each editor kind supplies its own text; any other editor writes nothing.
    if (auto* combo = qobject_cast<DBLookupCombo*>(editor))
        typed = combo->text();
    else if (auto* box = qobject_cast<QComboBox*>(editor))
        typed = box->currentText();
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        typed = edit->text();
    else
        return;
    GridColumn* column = columnOf(index);
    // The text is trimmed before it is compared and written, so leading and trailing spaces never
    // reach the field.
    const QString text = typed.trimmed();
    // An untouched cell leaves its row as it is.
    if (text == editor->property(kShownText).toString())
        return;
    // An emptied lookup cell whose text may not be deleted is dropped without a message and keeps
    // its old value.
    if (text.isEmpty() && column->cellEditor().kind == Kind::LookupList && !column->cellEditor().textMayBeDeleted)
        return;
    // Dates and numbers go to the field as typed: the source takes the whole text or refuses
    // it naming the field, never a part of it.
    if (model->setData(index, text.isEmpty() ? QVariant() : QVariant(text), Qt::EditRole))
        emit m_view->grid()->cellEdited(column);
    else if (!text.isEmpty())
        m_view->keepRefusedText(index, typed);
}

bool GridItemDelegate::paintCheck(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const GridColumn* column = columnOf(index);
    // Cells that cannot be edited keep their text.
    if (!column || column->cellEditor().kind != Kind::Check || !(index.flags() & Qt::ItemIsEditable))
        return false;
    // Returning false tells the caller to paint the cell normally. Here the background is drawn
    // without text, then a square check indicator of the style's indicator width, centered in the
    // cell.
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    opt.text.clear();
    QStyle* style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);
    QStyleOptionViewItem check = opt;
    const int side = style->pixelMetric(QStyle::PM_IndicatorWidth, &opt, opt.widget);
    check.rect = QRect(opt.rect.center().x() - side / 2, opt.rect.center().y() - side / 2, side, side);
    // Only the text "Y" checks the box; any other value, null included, shows it unchecked.
    check.state = (check.state & ~(QStyle::State_On | QStyle::State_Off))
                  | (index.data(Qt::EditRole).toString() == QLatin1String("Y") ? QStyle::State_On : QStyle::State_Off);
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &check, painter, opt.widget);
    return true;
}

bool GridItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    GridColumn* column = columnOf(index);
    if (!column || column->cellEditor().kind != Kind::Check || !(index.flags() & Qt::ItemIsEditable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // A left-button release inside the cell, or Space, toggles the box. A double click is taken
    // here so it does not start the view's own editing.
    bool toggle = false;
    if (event->type() == QEvent::MouseButtonRelease) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        toggle = mouse->button() == Qt::LeftButton && option.rect.contains(mouse->position().toPoint());
    } else if (event->type() == QEvent::KeyPress) {
        toggle = static_cast<QKeyEvent*>(event)->key() == Qt::Key_Space;
    } else if (event->type() == QEvent::MouseButtonDblClick) {
        return true;
    }
    if (!toggle)
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    // Any value other than "Y" counts as unchecked and becomes "Y". The event is consumed whether
    // or not the source accepts the new value.
    const bool checked = index.data(Qt::EditRole).toString() == QLatin1String("Y");
    if (model->setData(index, checked ? QStringLiteral("N") : QStringLiteral("Y"), Qt::EditRole))
        emit m_view->grid()->cellEdited(column);
    return true;
}

bool GridItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    // Only events of the last lookup combo's line edit are handled here; every other object goes
    // to the base filter.
    auto* combo = qobject_cast<DBLookupCombo*>(m_combo.data());
    if (!combo || object != combo->lineEdit())
        return QStyledItemDelegate::eventFilter(object, event);
    // The lookup combo's text has the focus, not the combo the view knows as the editor: its
    // keys and its leaving end the editing here.
    if (event->type() == QEvent::KeyPress && !combo->isDroppedDown()) {
        // While the list is dropped down, its keys go to the list. Return and Enter commit and
        // close. Tab and Backtab also commit, then move to the next or previous cell. Escape
        // closes without committing.
        auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
            emit commitData(combo);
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
        QTimer::singleShot(0, this, [this, guard] {
            if (!guard || guard->isDroppedDown() || QApplication::activeModalWidget())
                return;
            for (QWidget* w = QApplication::focusWidget(); w; w = w->parentWidget())
                if (w == guard)
                    return;
            emit commitData(guard);
            emit closeEditor(guard, QAbstractItemDelegate::NoHint);
        });
    }
    // Unhandled events still reach the line edit.
    return false;
}

} // namespace Platform
