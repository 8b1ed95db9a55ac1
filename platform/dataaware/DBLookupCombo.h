#pragma once

#include "platform/dataaware/FieldBound.h"
#include "platform/dataaware/LookupListModel.h"

#include <QWidget>

#include <functional>

class QFrame;
class QLineEdit;
class QTableView;
class QToolButton;

namespace Platform {

// Why a drop-down-list combo did not keep a typed text: it is not in the named list, and
// how to add it there.
QString notInListMessage(const QString& text, const QString& listName, const QString& listButtonHint);

// A combo over a pick-list dataset: the drop-down is a grid of several columns of
// the list; choosing a row stores the row's lookup field in the bound field and
// leaves the list positioned on that row (close-up handlers read it). Typing
// completes the text from the list. In drop-down-list style only list values are
// taken; in drop-down style any text is stored and notInList() tells about text the
// list does not hold. Unbound (no data field), choosing only moves the list.
// With a display field the text shows that field of the row whose lookup field holds
// the stored value (a score list stores the score and shows its description).
class DBLookupCombo : public QWidget, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    enum class Style { DropDown, DropDownList };

    explicit DBLookupCombo(QWidget* parent = nullptr);
    ~DBLookupCombo() override;

    TableStore::DataSet* lookupTable() const { return m_model.dataSet(); }
    void setLookupTable(TableStore::DataSet* list);
    QString lookupField() const { return m_lookupField; }
    void setLookupField(const QString& field);
    QString displayField() const { return m_displayField.isEmpty() ? m_lookupField : m_displayField; }
    void setDisplayField(const QString& field);
    // The drop-down's columns; without them the lookup field alone is shown.
    void setColumns(const QList<LookupColumn>& columns);
    QList<LookupColumn> columns() const { return m_model.columns(); }
    void setStyle(Style s);
    Style style() const { return m_style; }
    void setDropDownRows(int rows) { m_rows = rows; }
    // Typing drops the list down (the typed keys still go to the text).
    void setDropDownOnTyping(bool on) { m_dropOnTyping = on; }
    void setReadOnlyByDesign(bool on);

    // The empty-list check made before every drop-down (see checkEmptyList).
    void setEmptyListCheck(const QString& listText, std::function<void()> editList);
    // In drop-down-list style a typed text the list lacks is not kept: with the list's name
    // ("Pasture") and its list button's hint the user is told so, and how to add it, when
    // the text is taken (the combo left, or Enter).
    void setNotInListHelp(const QString& listName, const QString& listButtonHint);

    QString text() const;
    QLineEdit* lineEdit() const { return m_edit; }
    QToolButton* dropButton() const { return m_button; }
    QTableView* listView() const { return m_view; }

    // Drops the list down (dropDown() first, then the empty-list check); false when it stayed up.
    bool showDropDown();
    bool isDroppedDown() const;
    // Closes the list; with choose, the highlighted row is taken.
    void closeDropDown(bool choose);
    // Takes the list row as if the user chose it; false when it could not be stored.
    bool chooseRow(int row);
    // Reloads the list's rows (after the list was edited elsewhere).
    void refreshList();

signals:
    // The focus came into the combo from another control (its own list does not count).
    void entered();
    // The focus left the combo for another control of the window.
    void exited();
    void dropDown();
    // The list closed; chosen when a row was taken. Typed text that matches a row
    // exactly is taken on leaving as if chosen, and says so here too.
    void closeUp(bool chosen);
    void notInList(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void reload();
    void updateState();
    void onTextEdited(const QString& text);
    void onEditingFinished();
    int findRow(const QString& value, bool prefix) const;
    QVariant rowValue(int row) const;
    QString rowText(int row) const;
    int rowOfValue(const QVariant& value) const;
    bool store(int row, const QString& text);

    LookupListModel m_model;
    // The rows are read again as the user types and the list repaints: each kind logged once.
    mutable FailureTally m_valueReads{"DBLookupCombo::rowValue", "the row's value is taken as empty"};
    mutable FailureTally m_textReads{"DBLookupCombo::rowText", "the row's text is taken as empty"};
    QString m_lookupField;
    QString m_displayField;
    Style m_style = Style::DropDown;
    int m_rows = 8;
    bool m_readOnlyByDesign = false;
    QString m_emptyListText;
    QString m_listName;
    QString m_listButtonHint;
    std::function<void()> m_editList;
    QLineEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QTableView* m_view = nullptr;
    bool m_typed = false;
    bool m_closing = false;
    bool m_dropOnTyping = false;
    bool m_focusInside = false;
};

} // namespace Platform
