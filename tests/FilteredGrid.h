#pragma once
// A screen's filter button run with its filter dialog answered as a user answers it (a field,
// a value typed, OK), and what the grid over the filtered dataset shows then: its rows, its
// current row and its footers, and how many times it laid its rows out.

#include "components/pDevExpress.h"

#include "platform/dataaware/FilterDialog.h"
#include "platform/grid/DataGrid.h"
#include "platform/grid/GridColumn.h"
#include "platform/grid/GridModel.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <ostream>

struct GridShown {
    QStringList rows; // the field's text of each row, in the grid's order
    QString current;  // the field's text of the current row
    QStringList footers;
    bool operator==(const GridShown&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const GridShown& s)
{
    return out << "rows " << s.rows.join(',').toStdString() << ", current " << s.current.toStdString() << ", footers "
               << s.footers.join('|').toStdString();
}

inline GridShown shownBy(Platform::DataGrid* grid, const char* field)
{
    GridShown s;
    Platform::GridModel* model = grid->model();
    const Platform::GridColumn* column = grid->columnByField(QString::fromLatin1(field));
    if (!column)
        return s;
    for (int pos = 0; pos < model->filteredRowCount(); ++pos)
        s.rows << model->displayText(model->sourceRowAt(pos), column);
    if (grid->currentSourceRow() >= 0)
        s.current = model->displayText(grid->currentSourceRow(), column);
    for (const Platform::GridColumn* c : grid->columnsInVisualOrder())
        s.footers << grid->footerText(c);
    return s;
}

// Clicks the button; the dialog the button shows is answered with the value typed for the
// field. Gives how many times the grid laid its rows out.
inline int filterThroughDialog(QAbstractButton* button, const std::function<Platform::FilterDialog*()>& dialog,
                               Platform::DataGrid* grid, const char* field, const char* value)
{
    QSignalSpy laidOut(grid->model(), &QAbstractItemModel::modelReset);
    QTimer::singleShot(0, [dialog, field, value] {
        Platform::FilterDialog* d = dialog();
        if (!d || !d->isVisible()) {
            ADD_FAILURE() << "no filter dialog shown";
            if (QWidget* modal = QApplication::activeModalWidget())
                modal->close();
            return;
        }
        d->selectField(QString::fromLatin1(field));
        d->valueEdit()->setText(QString::fromLatin1(value));
        emit d->valueEdit()->textEdited(QString::fromLatin1(value));
        d->okButton()->click();
    });
    button->click();
    return int(laidOut.count());
}

// What the grid showed when the filter was followed by a reload of its rows and a move to its
// first row: what it must show without them.
inline GridShown shownAfterAReload(Platform::DataGrid* grid, bool expand, const char* field)
{
    RefreshGrid(grid, expand);
    grid->gotoFirst();
    return shownBy(grid, field);
}
