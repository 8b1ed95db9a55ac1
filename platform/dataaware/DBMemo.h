#pragma once

#include "platform/dataaware/FieldBound.h"

#include <QPlainTextEdit>

namespace Platform {

// A memo bound to a text field: Enter starts a new line, typing edits the record.
class DBMemo : public QPlainTextEdit, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBMemo(QWidget* parent = nullptr);

    void setReadOnlyByDesign(bool on);

private:
    void reload();
    void updateState();
    void onTextChanged();

    bool m_loading = false;
    bool m_readOnlyByDesign = false;
};

} // namespace Platform
