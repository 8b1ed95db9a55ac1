#pragma once

#include "platform/dataaware/FieldLink.h"

namespace Platform {

// What every data-aware control has: its link to one field of a data source. The control
// names the field in its dataField property, set in the forms' layouts; BindDataControls
// gives every control with one its source.
class FieldBound {
public:
    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink& link() { return m_link; }

protected:
    FieldBound() = default;
    ~FieldBound() = default;

    FieldLink m_link;
};

} // namespace Platform
