#pragma once

#include "platform/dataaware/FieldBound.h"

#include <QLineEdit>

namespace Platform {

// A line edit bound to a field. Text fields take the text as typed (cut to the field's
// size); number fields show the field's display format and, while focused, its edit
// format, and take a typed text whole or refuse it, naming the field; date fields read month/day/year with two-digit
// years in 1950-2049. Typing puts the dataset into edit state and writes at once, so
// a post always sees what is shown. Read-only when the field or dataset is.
// Refused text stays for its correction: Tab, a click elsewhere, a post or a move of the
// record says why and brings the focus back with the text selected, until the text reads
// as a value or Escape shows the field as it is.
class DBEdit : public QLineEdit, public FieldBound {
    Q_OBJECT
    Q_PROPERTY(QString dataField READ dataField WRITE setDataField)
public:
    explicit DBEdit(QWidget* parent = nullptr);

    // Read-only by the form's choice, on top of the field's own.
    void setReadOnlyByDesign(bool on);

    // Shows the field's value again, dropping what was typed.
    void reset();

signals:
    // The focus went to another control of the window (not to a popup or another window),
    // after what was typed has been written: the forms' OnExit.
    void exited();

protected:
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Mode { Text, Number, Integer, Date, Other };
    Mode mode() const;
    void reload();
    void updateState();
    void onTextEdited(const QString& text);
    bool commitText(const QString& text, QString* refusal);
    void refuseTypedText(const QString& refusal);
    void setRefused(bool on);
    void sayWhyRefused();
    void takeFocus();
    void takeFocusBack();

    bool m_readOnlyByDesign = false;
    bool m_invalid = false; // the text shown is no value of the field
    QString m_refusal;      // why, in the user's words
    bool m_typing = false;  // typing since the field was last shown
    QVariant m_before;      // the field's value when the typing began
    bool m_takingBack = false;
};

} // namespace Platform
