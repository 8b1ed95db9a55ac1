#pragma once

#include "platform/dataaware/CalculatorEngine.h"

#include <QDialog>

#include <memory>

class QLineEdit;
class QLabel;
class QPushButton;

namespace Ui {
class CalculatorDialog;
}

namespace Platform {

// The small calculator of the main window's toolbar: a modal dialog with the
// keys of a pocket calculator, the keyboard as well, and OK/Cancel. value()
// gives the number shown when OK was pressed; "Copy" puts it on the clipboard.
class CalculatorDialog : public QDialog {
    Q_OBJECT
public:
    explicit CalculatorDialog(QWidget* parent = nullptr);
    ~CalculatorDialog() override;

    double value() const { return m_engine.value(); }
    void setValue(double v);
    QString displayText() const;

    // The key with this caption ("7", "+", "=", "MC", "sqrt" ...), for tests and shortcuts.
    QPushButton* keyButton(const QString& caption) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;

private:
    void press(const QString& caption);
    void refresh();

    std::unique_ptr<Ui::CalculatorDialog> ui;
    CalculatorEngine m_engine;
    QLineEdit* m_display = nullptr;
    QLabel* m_memoryMark = nullptr;
};

} // namespace Platform
