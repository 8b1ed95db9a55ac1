/*
 * Composes a DBEdit bound to the date field with a tool button and a drop-down frame that holds a
 * calendar. The edit owns the binding and reads typed dates. The calendar and its Today and Clear
 * buttons all write through chooseDate, which uses the edit's FieldLink and then resets the edit
 * so it shows what the record holds. The button follows the link's state and the read-only flag,
 * and the calendar is built the first time it is shown or asked for.
 */
#include "platform/dataaware/DBDateEdit.h"

#include "platform/dataaware/DropDownFrame.h"
#include "platform/dataaware/UserDate.h"

#include <QCalendarWidget>
#include <QFrame>
#include <QHBoxLayout>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace Platform {

DBDateEdit::DBDateEdit(QWidget* parent) : QWidget(parent)
{
    m_edit = new DBEdit(this);
    m_edit->setObjectName(QStringLiteral("edDate"));
    m_edit->setPlaceholderText(QStringLiteral("m/d/yyyy"));
    const DropDownFrame frame = BuildDropDownFrame(this, m_edit, QStringLiteral("btnCalendar"));
    m_button = frame.button;
    m_button->setText(QStringLiteral("..."));
    m_popup = frame.popup;
    connect(m_button, &QToolButton::clicked, this, &DBDateEdit::showCalendar);
    connect(&m_edit->link(), &FieldLink::stateChanged, this, &DBDateEdit::updateButton);
    updateButton();
}

QCalendarWidget* DBDateEdit::calendar()
{
    buildPopup();
    return m_calendar;
}

void DBDateEdit::buildPopup()
{
    // Built once; later calls reuse the same calendar and buttons.
    if (m_calendar)
        return;
    m_calendar = new QCalendarWidget(m_popup);
    m_calendar->setObjectName(QStringLiteral("calDate"));
    m_calendar->setGridVisible(true);
    auto* today = new QPushButton(tr("Today"), m_popup);
    today->setObjectName(QStringLiteral("btnToday"));
    auto* clearButton = new QPushButton(tr("Clear"), m_popup);
    clearButton->setObjectName(QStringLiteral("btnClear"));
    auto* popupLayout = new QVBoxLayout(m_popup);
    popupLayout->setContentsMargins(2, 2, 2, 2);
    popupLayout->addWidget(m_calendar);
    auto* row = new QHBoxLayout;
    row->addWidget(today);
    row->addStretch(1);
    row->addWidget(clearButton);
    popupLayout->addLayout(row);

    // A single click already chooses a date; activated also covers choosing from the keyboard.
    connect(m_calendar, &QCalendarWidget::activated, this, [this](const QDate& d) { chooseDate(d); });
    connect(m_calendar, &QCalendarWidget::clicked, this, [this](const QDate& d) { chooseDate(d); });
    connect(today, &QPushButton::clicked, this, [this] { chooseDate(QDate::currentDate()); });
    // The invalid QDate is what chooseDate turns into an empty value.
    connect(clearButton, &QPushButton::clicked, this, [this] { chooseDate(QDate()); });
}

void DBDateEdit::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    m_edit->setReadOnlyByDesign(on);
    updateButton();
}

void DBDateEdit::updateButton()
{
    m_button->setEnabled(!m_readOnlyByDesign && m_edit->link().canModify());
}

QDate DBDateEdit::date() const
{
    const auto r = parseUserDate(m_edit->text());
    // Empty text, or text that does not read as a date, gives a null date.
    return r.date.value_or(QDate());
}

bool DBDateEdit::chooseDate(const QDate& date)
{
    hideCalendar();
    // The popup is hidden even when nothing is written.
    if (m_readOnlyByDesign)
        return false;
    const bool ok = m_edit->link().write(date.isValid() ? QVariant(date) : QVariant());
    // The edit is reset whether or not the write succeeded. On failure it shows the field's stored
    // date again, dropping any refused typed text.
    m_edit->reset();
    if (ok)
        emit dateChosen(date);
    return ok;
}

void DBDateEdit::showCalendar()
{
    if (!m_button->isEnabled())
        return;
    buildPopup();
    const QDate d = date();
    // The calendar opens on the shown date or, when there is none, on today.
    m_calendar->setSelectedDate(d.isValid() ? d : QDate::currentDate());
    m_popup->adjustSize();
    ShowDropDownBelow(m_popup, this);
    m_calendar->setFocus();
}

void DBDateEdit::hideCalendar()
{
    m_popup->hide();
}

} // namespace Platform
