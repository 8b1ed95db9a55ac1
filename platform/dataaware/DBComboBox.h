#pragma once

#include "platform/dataaware/FieldLink.h"

#include <QComboBox>

namespace Platform {

// A combo bound to a field with fixed items: "lbs"/"Kg", or coded items that show a
// description and store a code ("F" shown "Female"). As a drop-down list only the
// items can be chosen; as a drop-down (setFreeText) any text may be typed and the
// items are suggestions.
class DBComboBox : public QComboBox {
    Q_OBJECT
    // Set in the forms\' layouts; BindDataControls gives every control with one its source.
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    DataSource* dataSource() const { return m_link.dataSource(); }
    void setDataSource(DataSource* source) { m_link.setDataSource(source); }
    QString dataField() const { return m_link.fieldName(); }
    void setDataField(const QString& name) { m_link.setFieldName(name); }
    FieldLink& link() { return m_link; }

    // Items that store what they show.
    void setItems(const QStringList& items);
    // An item that shows one text and stores another.
    void addCodedItem(const QString& shown, const QString& stored);
    void setFreeText(bool on);
    void setReadOnlyByDesign(bool on);

    // The value the current choice stores.
    QString storedValue() const;

private:
    void reload();
    void updateState();
    void onActivated(int index);
    void onTextEdited(const QString& text);

    FieldLink m_link;
    bool m_loading = false;
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
