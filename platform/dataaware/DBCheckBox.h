#pragma once

#include "platform/dataaware/FieldLink.h"

#include <QCheckBox>

namespace Platform {

// A check box bound to a flag field: ticked stores valueChecked ("Y"), unticked
// valueUnchecked ("N"); an empty field shows unticked. A logical field stores true/false.
class DBCheckBox : public QCheckBox {
    Q_OBJECT
    // Set in the forms\' layouts; BindDataControls gives every control with one its source.
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& caption, QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink& link() { return m_link; }

    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }
    void setValues(const QString& checked, const QString& unchecked);
    void setReadOnlyByDesign(bool on);

protected:
    void nextCheckState() override;

private:
    void reload();
    void updateState();

    FieldLink m_link;
    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
