#pragma once

#include "platform/dataaware/FieldBound.h"

#include <QCheckBox>

namespace Platform {

// A check box bound to a flag field: ticked stores valueChecked ("Y"), unticked
// valueUnchecked ("N"); an empty field shows unticked. A logical field stores true/false.
class DBCheckBox : public QCheckBox, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBCheckBox(QWidget* parent = nullptr);
    explicit DBCheckBox(const QString& caption, QWidget* parent = nullptr);

    QString valueChecked() const { return m_checked; }
    QString valueUnchecked() const { return m_unchecked; }
    void setValues(const QString& checked, const QString& unchecked);
    void setReadOnlyByDesign(bool on);

protected:
    void nextCheckState() override;

private:
    void reload();
    void updateState();

    QString m_checked = QStringLiteral("Y");
    QString m_unchecked = QStringLiteral("N");
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
