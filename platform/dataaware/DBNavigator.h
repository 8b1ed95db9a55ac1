#pragma once

#include "platform/dataaware/DataSource.h"
#include "platform/dataaware/FilterDialog.h"
#include "platform/dataaware/RepeatButton.h"
#include "platform/dataaware/SearchDialog.h"

#include "platform/tablestore/DataSet.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

namespace Platform {

class LocateDialog;

// The record navigator: a row of buttons acting on a data source. Which buttons
// show, in which order, and their hints are set per navigator. Prior and Next act
// when pressed and repeat while held (after 500 ms, then every 100 ms). Locate opens
// a locate dialog on the source (locateDialogCreated lets the screen set it up first);
// Search and Filter run the dialogs given to the navigator, or only signal.
class DBNavigator : public QWidget {
    Q_OBJECT
public:
    enum class Button {
        First,
        Prior,
        Next,
        Last,
        Insert,
        Delete,
        Edit,
        Post,
        Cancel,
        Refresh,
        SaveBookmark,
        RestoreBookmark,
        Locate,
        Search,
        Filter
    };

    explicit DBNavigator(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);

    // The buttons shown, in this order (all others hidden).
    void setVisibleButtons(const QList<Button>& buttons);
    QList<Button> visibleButtons() const { return m_order; }
    RepeatButton* button(Button b) const { return m_buttons.value(b); }
    void setHint(Button b, const QString& hint);
    QString hint(Button b) const;
    static QString defaultHint(Button b);

    // First delay and interval of the repeating buttons (Prior and Next).
    void setRepeat(int firstDelayMs, int intervalMs);
    void setConfirmDelete(bool on) { m_confirmDelete = on; }

    void setSearchDialog(SearchDialog* dialog) { m_searchDialog = dialog; }
    void setFilterDialog(FilterDialog* dialog) { m_filterDialog = dialog; }

    // What each button does, callable from code as well.
    void act(Button b);

    // The text of the delete confirmation.
    static QString deleteQuestion() { return QStringLiteral("Delete record?"); }

signals:
    // Before the locate dialog runs (the forms' "LocateDialogAfterCreateDialog").
    void locateDialogCreated(Platform::LocateDialog* dialog);
    // After the button's action (also when the action was refused).
    void clicked(Platform::DBNavigator::Button b);
    void searchRequested();
    void filterRequested();

private:
    void updateButtons();

    QPointer<DataSource> m_source;
    QList<QMetaObject::Connection> m_conns;
    QHash<Button, RepeatButton*> m_buttons;
    QList<Button> m_order;
    TableStore::Bookmark m_bookmark;
    QPointer<SearchDialog> m_searchDialog;
    QPointer<FilterDialog> m_filterDialog;
    bool m_confirmDelete = true;
};

inline size_t qHash(DBNavigator::Button b, size_t seed = 0)
{
    return ::qHash(int(b), seed);
}

} // namespace Platform
