#pragma once

#include "platform/dataaware/DataSource.h"

#include "platform/tablestore/Field.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace Platform {

// The tie between one control and one field of a data source. The control asks it
// for the field and its value, asks it to write (which puts the dataset into edit
// state first), and reloads when it says the record changed. While the control
// writes, its own field change does not bounce back into it.
class FieldLink : public QObject {
    Q_OBJECT
public:
    explicit FieldLink(QObject* parent = nullptr);
    ~FieldLink() override;

    DataSource* dataSource() const { return m_source; }
    void setDataSource(DataSource* source);
    const QString& fieldName() const { return m_fieldName; }
    void setFieldName(const QString& name);

    // The bound field, or nullptr when the source is inactive or has no such field.
    TableStore::Field* field() const;
    bool isActive() const { return field() != nullptr; }
    bool isEditing() const { return m_source && m_source->isEditing(); }
    // The control may change the field: bound, writable field, writable dataset.
    bool canModify() const;

    // Puts the dataset into edit state; false when it cannot be edited.
    bool edit();
    // Writes a value (an invalid QVariant is null); false when refused (the
    // refusal's message, if any, has been shown).
    bool write(const QVariant& value);
    // Writes what the user typed, read whole by the field's type. A text that is no value
    // of it gives false and *refusal (shown by nobody); any other refusal has been shown.
    bool writeText(const QString& text, QString* refusal);

    // While the control shows typed text that is no value of the field, the record is neither
    // posted nor left: sayWhy tells the refusal and takes the focus back, and the post or
    // move ends silently. Held until released, the source replaced or the link gone.
    void holdRefusedText(std::function<void()> sayWhy);
    void releaseRefusedText();

signals:
    // Reload the control from the field (record moved, cancelled, field changed
    // by someone else, source replaced).
    void reload();
    // Read-only or active state may have changed.
    void stateChanged();

private:
    QPointer<DataSource> m_source;
    QString m_fieldName;
    QList<QMetaObject::Connection> m_conns;
    bool m_writing = false;
    int m_heldCheck = 0; // the refused text's check held on the dataset, 0 when none
    QMetaObject::Connection m_heldGone;
};

} // namespace Platform
