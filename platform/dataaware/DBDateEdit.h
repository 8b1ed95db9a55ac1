#pragma once

#include "platform/dataaware/DBEdit.h"

#include <QDate>
#include <QWidget>

class QCalendarWidget;
class QFrame;
class QToolButton;

namespace Platform {

// A nullable date picker bound to a date field: the date is typed month/day/year
// (two-digit years read as 1950-2049) or chosen from a calendar; emptying the text
// or the calendar's Clear stores an empty date.
class DBDateEdit : public QWidget {
    Q_OBJECT
    // Set in the forms\' layouts; BindDataControls gives every control with one its source.
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBDateEdit(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_edit->dataSource(); }
    void setDataSource(DataSource* source) { m_edit->setDataSource(source); }
    QString dataField() const { return m_edit->dataField(); }
    void setDataField(const QString& name) { m_edit->setDataField(name); }
    void setReadOnlyByDesign(bool on);

    DBEdit* lineEdit() const { return m_edit; }
    // Made at its first use: a screen holds many date edits and shows few calendars.
    QCalendarWidget* calendar();

    // The date shown (null when empty).
    QDate date() const;
    // As if chosen in the calendar; a null date clears the field.
    bool chooseDate(const QDate& date);
    void showCalendar();
    void hideCalendar();

signals:
    void dateChosen(const QDate& date);

private:
    void updateButton();
    void buildPopup();

    DBEdit* m_edit = nullptr;
    QToolButton* m_button = nullptr;
    QFrame* m_popup = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
