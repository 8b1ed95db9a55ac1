/*
 * Keeps a check box in step with a field through its FieldLink. reload sets the tick from the
 * field, and updateState enables the box from the link and the design flag. A user's click goes
 * through nextCheckState, which writes the new flag first and ticks the box only when the write
 * succeeds.
 */
#include "platform/dataaware/DBCheckBox.h"

namespace Platform {

using TableStore::FieldType;

DBCheckBox::DBCheckBox(QWidget* parent) : DBCheckBox(QString(), parent) {}

DBCheckBox::DBCheckBox(const QString& caption, QWidget* parent) : QCheckBox(caption, parent)
{
    connect(&m_link, &FieldLink::reload, this, &DBCheckBox::reload);
    connect(&m_link, &FieldLink::stateChanged, this, &DBCheckBox::updateState);
    updateState();
}

void DBCheckBox::setValues(const QString& checked, const QString& unchecked)
{
    m_checked = checked;
    m_unchecked = unchecked;
    reload();
}

void DBCheckBox::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    updateState();
}

void DBCheckBox::updateState()
{
    // Disabled rather than hidden: the box still shows the stored flag.
    setEnabled(!m_readOnlyByDesign && m_link.canModify());
}

void DBCheckBox::reload()
{
    const auto* f = m_link.field();
    bool on = false;
    // A missing or null field shows unticked. A field that is not logical is ticked only when its
    // text equals valueChecked ignoring case, so "y" ticks as "Y" does, and any other text, not
    // only valueUnchecked, shows unticked.
    if (f && !f->isNull()) {
        if (f->type() == FieldType::Logical)
            on = f->asBoolean();
        else
            on = f->asString().compare(m_checked, Qt::CaseInsensitive) == 0;
    }
    setChecked(on);
}

void DBCheckBox::nextCheckState()
{
    const bool on = !isChecked();
    const auto* f = m_link.field();
    if (!f)
        return;
    const QVariant v = f->type() == FieldType::Logical ? QVariant(on) : QVariant(on ? m_checked : m_unchecked);
    // The base toggle is not called. If the link refuses the write, the box keeps showing the flag
    // the record holds.
    if (m_link.write(v))
        setChecked(on);
}

} // namespace Platform
