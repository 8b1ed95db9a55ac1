#pragma once

#include "platform/dataaware/FieldBound.h"

#include <QLabel>

namespace Platform {

// A read-only label showing a field's display text ("DBText" of the forms).
class DBText : public QLabel, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBText(QWidget* parent = nullptr);

    // Holds the label at a fixed size that shows `widest` (at least its minimum size): a text
    // that changes with every record then repaints the label alone, where a label that
    // follows its text lays out every page around it again. A longer text widens it.
    void keepRoomFor(const QString& widest);

private:
    void reload();
    QSize roomFor(const QString& text) const;
    QString m_widest;
    QSize m_leastRoom;
};

} // namespace Platform
