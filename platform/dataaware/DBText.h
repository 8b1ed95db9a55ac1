#pragma once

#include "platform/dataaware/FieldLink.h"

#include <QLabel>

namespace Platform {

// A read-only label showing a field's display text ("DBText" of the forms).
class DBText : public QLabel {
    Q_OBJECT
    // Set in the forms\' layouts; BindDataControls gives every control with one its source.
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBText(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }

    // Holds the label at a fixed size that shows `widest` (at least its minimum size): a text
    // that changes with every record then repaints the label alone, where a label that
    // follows its text lays out every page around it again. A longer text widens it.
    void keepRoomFor(const QString& widest);

private:
    void reload();
    QSize roomFor(const QString& text) const;
    FieldLink m_link;
    QString m_widest;
    QSize m_leastRoom;
};

} // namespace Platform
