/*
 * Ties one control to one field. setDataSource rewires the link to the source's signals and passes
 * them on as reload and stateChanged, narrowed to this field. write and writeText go through edit
 * and runGuarded with m_writing set, so the change signals that the write itself raises do not
 * reload the control. holdRefusedText registers a check on the dataset, and releaseRefusedText
 * removes it; the destructor, a new source and a replaced dataset all release it.
 */
#include "platform/dataaware/FieldLink.h"

#include "platform/tablestore/DataSet.h"
#include "platform/tablestore/PendingText.h"

namespace Platform {

FieldLink::FieldLink(QObject* parent) : QObject(parent) {}

FieldLink::~FieldLink()
{
    releaseRefusedText();
}

void FieldLink::setDataSource(DataSource* source)
{
    if (m_source == source)
        return;
    // Any held check belongs to the old source's dataset, so it is dropped before the connections
    // are rebuilt.
    releaseRefusedText();
    for (const auto& c : m_conns)
        disconnect(c);
    m_conns.clear();
    m_source = source;
    if (source) {
        m_conns << connect(source, &DataSource::recordChanged, this, [this] {
            if (!m_writing)
                emit reload();
        });
        m_conns << connect(source, &DataSource::fieldChanged, this, [this](const QString& name) {
            // Names match case-insensitively: a change to "tag no" reloads a control bound to "Tag
            // No".
            if (!m_writing && name.compare(m_fieldName, Qt::CaseInsensitive) == 0)
                emit reload();
        });
        m_conns << connect(source, &DataSource::stateChanged, this, &FieldLink::stateChanged);
        m_conns << connect(source, &DataSource::dataSetReplaced, this, [this] {
            releaseRefusedText();
            emit stateChanged();
        });
        // When the source goes away, the control is told to recheck its state and reload.
        m_conns << connect(source, &QObject::destroyed, this, [this] {
            emit stateChanged();
            emit reload();
        });
    }
    emit stateChanged();
    emit reload();
}

void FieldLink::setFieldName(const QString& name)
{
    if (m_fieldName == name)
        return;
    m_fieldName = name;
    emit stateChanged();
    emit reload();
}

TableStore::Field* FieldLink::field() const
{
    if (!m_source || !m_source->isActive() || m_fieldName.isEmpty())
        return nullptr;
    return m_source->dataSet()->findField(m_fieldName);
}

bool FieldLink::canModify() const
{
    const TableStore::Field* f = field();
    if (!f)
        return false;
    if (f->isReadOnly() || f->kind() != TableStore::Field::Kind::Data)
        return false;
    return !m_source->dataSet()->isReadOnly();
}

bool FieldLink::edit()
{
    if (!canModify())
        return false;
    return m_source->edit();
}

bool FieldLink::write(const QVariant& value)
{
    // The edit may insert (an empty dataset): the control keeps what is being typed.
    m_writing = true;
    bool ok = edit();
    // The field is looked up only after a successful edit; a refused edit leaves ok false and
    // nothing is written.
    TableStore::Field* f = ok ? field() : nullptr;
    ok = f && runGuarded("FieldLink::write", [&] { f->setValue(value); });
    m_writing = false;
    return ok;
}

bool FieldLink::writeText(const QString& text, QString* refusal)
{
    m_writing = true;
    bool ok = edit();
    TableStore::Field* f = ok ? field() : nullptr;
    bool taken = false;
    ok = f && runGuarded("FieldLink::writeText", [&] { taken = f->setTypedText(text, refusal); });
    m_writing = false;
    // Both must hold: runGuarded can succeed while setTypedText rejects the text, and that case
    // gives false with *refusal filled.
    return ok && taken;
}

void FieldLink::holdRefusedText(std::function<void()> sayWhy)
{
    releaseRefusedText();
    TableStore::DataSet* dataSet = m_source ? m_source->dataSet() : nullptr;
    if (!dataSet)
        return;
    // The check runs sayWhy and always answers false.
    m_heldCheck = TableStore::AddPendingTextCheck(dataSet, [sayWhy = std::move(sayWhy)] {
        sayWhy();
        return false;
    });
    // A dataset freed while the text is held takes the check with it.
    m_heldGone = connect(dataSet, &QObject::destroyed, this, &FieldLink::releaseRefusedText);
}

void FieldLink::releaseRefusedText()
{
    // A zero id means nothing is held. Disconnecting an unset connection does nothing, so release
    // can be called any number of times.
    if (m_heldCheck)
        TableStore::RemovePendingTextCheck(m_heldCheck);
    disconnect(m_heldGone);
    m_heldCheck = 0;
}

} // namespace Platform
