#pragma once

#include "platform/dataaware/FieldBound.h"

#include <QComboBox>

namespace Platform {

// A combo bound to a field with fixed items: "lbs"/"Kg", or coded items that show a
// description and store a code ("F" shown "Female"). As a drop-down list only the
// items can be chosen; as a drop-down (setFreeText) any text may be typed and the
// items are suggestions. A coded item is chosen by typing its code as well ("B" chooses
// "Male (for breeding)"), in the combo and in its dropped-down list.
class DBComboBox : public QComboBox, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBComboBox(QWidget* parent = nullptr);

    // Items that store what they show.
    void setItems(const QStringList& items);
    // An item that shows one text and stores another.
    void addCodedItem(const QString& shown, const QString& stored);
    void setFreeText(bool on);
    void setReadOnlyByDesign(bool on);

    // The value the current choice stores.
    QString storedValue() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The coded item whose code is the typed text (without case); -1 when none is.
    int codedItemOf(const QString& typed) const;
    void reload();
    void updateState();
    void onActivated(int index);
    void onTextEdited(const QString& text);

    bool m_loading = false;
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
