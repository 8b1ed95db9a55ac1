#include "DBText.h"

namespace Platform {

DBText::DBText(QWidget* parent)
    : QLabel(parent)
{
    setTextFormat(Qt::PlainText);
    connect(&m_link, &FieldLink::reload, this, &DBText::reload);
}

void DBText::reload()
{
    const auto* f = m_link.field();
    setText(f ? f->displayText() : QString());
}

} // namespace Platform
