#pragma once

#include "platform/dataaware/FieldLink.h"

#include <QPlainTextEdit>

namespace Platform {

// A memo bound to a text field: Enter starts a new line, typing edits the record.
class DBMemo : public QPlainTextEdit {
    Q_OBJECT
    // Set in the forms\' layouts; BindDataControls gives every control with one its source.
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBMemo(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink& link() { return m_link; }
    void setReadOnlyByDesign(bool on);

private:
    void reload();
    void updateState();
    void onTextChanged();

    FieldLink m_link;
    bool m_loading = false;
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
