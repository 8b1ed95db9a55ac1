/*
 * Keeps a plain-text memo and its bound field in step: a field reload replaces the text, every
 * text change is written straight back through the link, and the link's state decides whether the
 * memo can be edited.
 */
#include "platform/dataaware/DBMemo.h"

namespace Platform {

DBMemo::DBMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
    connect(&m_link, &FieldLink::reload, this, &DBMemo::reload);
    connect(&m_link, &FieldLink::stateChanged, this, &DBMemo::updateState);
    connect(this, &QPlainTextEdit::textChanged, this, &DBMemo::onTextChanged);
    updateState();
}

void DBMemo::setReadOnlyByDesign(bool on)
{
    m_readOnlyByDesign = on;
    updateState();
}

void DBMemo::updateState()
{
    setReadOnly(m_readOnlyByDesign || !m_link.canModify());
}

void DBMemo::reload()
{
    const auto* f = m_link.field();
    const QString t = f ? f->asString() : QString();
    if (t == toPlainText())
        return;
    // While loading, onTextChanged ignores the textChanged that setPlainText raises, so loaded
    // text is never written back; a refused write at 166 reloads the field's value.
    m_loading = true;
    setPlainText(t);
    m_loading = false;
}

void DBMemo::onTextChanged()
{
    if (m_loading)
        return;
    if (!m_link.write(toPlainText()))
        reload();
}

} // namespace Platform
